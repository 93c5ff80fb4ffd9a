// The progress bar: a panel with a title, a bar marked in tenths that
// fills from the left, and the percentage done under it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "graphics/kernel_state.h"
#include "graphics/primitives.h"
#include "graphics/transform.h"
#include "gui/graphics_open.h"
#include "gui/progress_bar.h"
#include "plot/gs_codes.h"
#include "plot/styled_shapes.h"
#include "services/status.h"

namespace {

struct GsProgressPanel {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int style = 0;
} gs_db_progress;

// A tick across the horizontal line at height y, from y - low to y + high.
void tick(float x, float y, float low, float high, int& status) {
  const float tx[2] = {x, x}, ty[2] = {y - low, y + high};
  dg_polyline(2, tx, ty, status);
}

// The bar's scale: its lower edge with large ticks at both ends and nine
// small ones between, on both sides of the edge.
void tenths(float left, float right, float y, float large, float small, int& status) {
  gs_line(left, y, right, y, status);
  tick(left, y, large, large, status);
  tick(right, y, large, large, status);
  const float step = (right - left) / 10.0f;
  for (int k = 1; k <= 9; ++k)
    tick(left + static_cast<float>(k) * step, y, small, small, status);
}

}  // namespace

void gs_progress(std::string_view title, float fraction, int& status) {
  if (st_bad("Subroutine GS_PROGRESS V0.1", status)) return;
  if (dg_db_system.open != 1) return;
  const GsProgressPanel& p = gs_db_progress;
  const float w = p.x2 - p.x1, h = p.y2 - p.y1;
  dg_unitytransform(true, status);
  const float bx1 = p.x1 + 0.05f * w, bx2 = p.x1 + 0.95f * w;
  const float by1 = p.y1 + 0.4f * h, by2 = p.y1 + 0.7f * h;
  gs_linestyle(1, 1.0f, 1, status);
  gs_fillstyle(1, 8, status);
  gs_rectangle(p.x1, p.y1, p.x2, p.y2, true, true, status);

  const float t = gs_doc_control.test_width;
  const float factor = t <= 0.063f ? 1.7f : t <= 0.083f ? 1.6f : t <= 0.1f ? 1.4f : 1.2f;
  const std::size_t end = title.find_last_not_of(' ');
  const int length = end == std::string_view::npos ? 0 : static_cast<int>(end + 1);
  const float height =
      std::min(0.25f * h, factor * (bx2 - bx1) / static_cast<float>(std::max(length, 15)));
  gs_textstyle(1, 1, height, 1.0f, 0.0f, 3, 2, 5, 0.0f, 1.0f, status);
  dg_text((p.x1 + p.x2) / 2.0f, p.y1 + 0.71f * h, title.substr(0, static_cast<std::size_t>(length)),
          status);

  gs_fillstyle(1, 2, status);
  gs_rectangle(bx1, by1, bx2, by2, true, true, status);
  tenths(bx1, bx2, by1, (by2 - by1) / 3.0f, (by2 - by1) / 4.0f, status);
  gs_fillstyle(1, 3, status);
  gs_rectangle(bx1, by1, bx1 + fraction * (bx2 - bx1), by2, true, true, status);

  // Never "100": the operation is not over while its bar is shown.
  const int percent = std::min(static_cast<int>(std::lround(fraction * 100.0f)), 99);
  char text[32];
  std::snprintf(text, sizeof text, "%2d %%  COMPLETE", percent);
  dg_text((p.x1 + p.x2) / 2.0f, p.y1 + 0.01f * h, text, status);
  dg_text(bx1, p.y1 + 0.01f * h, "0 %", status);
  dg_text(bx2, p.y1 + 0.01f * h, "100 %", status);
  gs_update(status);
  dg_unitytransform(false, status);
}

void gs_inq_progress(float& x1, float& y1, float& x2, float& y2, int& style, int& status) {
  if (st_bad("Subroutine GS_INQ_PROGRESS V0.1", status)) return;
  x1 = gs_db_progress.x1;
  y1 = gs_db_progress.y1;
  x2 = gs_db_progress.x2;
  y2 = gs_db_progress.y2;
  style = gs_db_progress.style;
}

void gs_set_progress(float x1, float y1, float x2, float y2, int style, int& status) {
  constexpr std::string_view position = "Subroutine GS_SET_PROGRESS V0.1";
  if (st_bad(position, status)) return;
  if (style != 0) return st_set(gs_bad_integer, position, status);
  if (!(x1 < x2)) return st_set(gs_bad_x_order, position, status);
  if (!(y1 < y2)) return st_set(gs_bad_y_order, position, status);
  gs_db_progress = {x1, y1, x2, y2, style};
}
