// The pixel-value view: a small region as cells filling the image display
// region, each with its value written in the middle when few enough.
#include <algorithm>
#include <string>

#include "graphics/colour_table.h"
#include "graphics/image_output.h"
#include "graphics/primitives.h"
#include "plot/colour_bar.h"
#include "plot/graphs.h"
#include "plot/gs_codes.h"
#include "plot/image_display.h"
#include "plot/styled_shapes.h"
#include "services/number_to_text.h"
#include "services/status.h"

namespace {
constexpr int most_written = 21;  // cells per side that still get their values
}

// Element numbers start at 1 and both ends of the region are included. The cells are drawn first
// and the values over them, so the text is not covered.
void gs_2dcellarray(int xmaxdat, int ymaxdat, const float* data, int xstrelm, int ystrelm,
                    int xendelm, int yendelm, int mode, float& minimum, float& maximum,
                    int& status) {
  static constexpr char position[] = "Subroutine GS_2DCELLARRAY V0.6";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(gs_bad_size, position, status);
  if (ymaxdat < 1) return st_set(gs_bad_size + 1, position, status);
  // The start must be strictly below the end, so a region has at least two cells in each
  // direction.
  if (xstrelm < 1 || xstrelm >= xendelm || xendelm > xmaxdat)
    return st_set(gs_bad_count, position, status);
  if (ystrelm < 1 || ystrelm >= yendelm || yendelm > ymaxdat)
    return st_set(gs_bad_count2, position, status);
  float x1 = 0, y1 = 0, x2 = 1, y2 = 1;
  gs_inq_idr(x1, y1, x2, y2, status);
  gs_cal_zrange(xmaxdat, ymaxdat, data, xstrelm, ystrelm, xendelm, yendelm, 1, mode, minimum,
                maximum, status);
  bool logarithmic = false;
  dg_inq_logzscaling(logarithmic, status);
  if (status != st_good_value) return;
  gs_cal_usablerange(logarithmic, minimum, maximum);
  const int nx = xendelm - xstrelm + 1, ny = yendelm - ystrelm + 1;
  dg_realcellarray(x1, y1, x2, y2, xmaxdat, ymaxdat, xstrelm, ystrelm, nx, ny, data, minimum,
                   maximum, status);
  // Both sides must be within the limit: a region of 22 by 3 cells is drawn without values.
  if (status != st_good_value || !gs_com_maskpixels.write_values || nx > most_written ||
      ny > most_written)
    return;
  const float dx = (x2 - x1) / static_cast<float>(nx), dy = (y2 - y1) / static_cast<float>(ny);
  int colour = 3;
  gs_inq_maskcolour(colour, status);
  // The height is bounded by the cell's width and its height, so the text shrinks with whichever
  // is tighter: a cell 10 wide and 3 high gives min(2, 1.5) = 1.5.
  gs_textstyle(1, colour, std::min(dx / 5.0f, dy / 2.0f), 1.0f, 0.0f, 0, 2, 6, 0.0f, 1.0f,
               status);
  for (int j = ystrelm; j <= yendelm && status == st_good_value; ++j) {
    // Half a cell is added to reach the middle; rows go from y1 towards y2 as j rises.
    const float y = y1 + dy / 2.0f + static_cast<float>(j - ystrelm) * dy;
    for (int i = xstrelm; i <= xendelm && status == st_good_value; ++i) {
      const float x = x1 + dx / 2.0f + static_cast<float>(i - xstrelm) * dx;
      std::string text(10, ' ');
      bool converted = false;
      // Rows are xmaxdat long whatever the region's width. With xmaxdat 10, element i = 3, j = 2
      // is at index 12. The cast makes the product wide enough for large images.
      io_vtoc(data[static_cast<std::ptrdiff_t>(j - 1) * xmaxdat + (i - 1)], 9, 2, true, true, true,
              converted, text, status);
      dg_text(x, y, text, status);
    }
  }
}
