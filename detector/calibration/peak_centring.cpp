// Start clicks, peak templates and the centre of one peak.
#include "detector/calibration/peak_centring.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "graphics/devices.h"
#include "graphics/kernel_state.h"
#include "graphics/workstations.h"
#include "gui/coordinate_input.h"
#include "gui/graphics_open.h"
#include "gui/message_boxes.h"
#include "maths/cross_correlation.h"
#include "maths/peaks_2d.h"
#include "maths/plane_geometry.h"
#include "maths/region_arithmetic.h"
#include "maths/region_check.h"
#include "maths/region_extremes.h"
#include "plot/graphs.h"
#include "plot/styled_shapes.h"
#include "services/status.h"

namespace {

// The marks and arrows need the window; without graphics the clicks are
// typed and nothing is drawn.

// One click on the shown part; no click given counts as an escape.
void click(const float* data, int xmaxdat, int ymaxdat, int x1, int y1, int x2, int y2,
           const float* x_axis, const float* y_axis, const std::string& title,
           const std::string& xlabel, const std::string& ylabel, const std::string& zlabel,
           const char* prompt, io_lines help, float& x, float& y, int& status) {
  int given = 1;
  gs_inps_fcoordinates(false, true, xmaxdat, ymaxdat, x1, y1, x2, y2, data, nullptr, x_axis,
                       y_axis, title, xlabel, ylabel, zlabel, prompt, help, false, 1, given, &x,
                       &y, status);
  // Only a good status is replaced, so an error from the input call reaches the caller unchanged,
  // and callers need to test nothing but the status.
  if (status == st_good_value && given < 1) status = st_escape_value;
}

}  // namespace

// The clicks arrive in axis coordinates and stay in local variables until all three are given. The
// drawing also uses axis coordinates, so the conversion to pixel coordinates comes last, and an
// early return leaves the six results untouched.
void vso_initgridsearch(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                        int yendelm, const float* data, const float* x_axis, const float* y_axis,
                        const std::string& title, const std::string& xlabel,
                        const std::string& ylabel, const std::string& zlabel, int display_size,
                        float& x_start, float& y_start, float& x_right, float& y_right,
                        float& x_upper, float& y_upper, int& status) {
  if (st_bad("Subroutine VSO_INITGRIDSEARCH V0.4", status)) return;
  // Half the display size goes to each side of the middle element, cut at the region. For a region
  // of 1 to 2048 and a size of 512, xc = 1024 and h = 256 show 768 to 1280, which is 513 elements.
  const int h = display_size / 2;
  const int xc = (xstrelm + xendelm) / 2, yc = (ystrelm + yendelm) / 2;
  const int x1 = std::max(xstrelm, xc - h), x2 = std::min(xendelm, xc + h);
  const int y1 = std::max(ystrelm, yc - h), y2 = std::min(yendelm, yc + h);
  // Asked once and used for every drawing step, while the clicks are requested either way.
  const bool drawn = dg_window_drawable();
  if (drawn)
    gs_2dimage(xmaxdat, ymaxdat, data, x_axis, y_axis, x1, y1, x2, y2, title, xlabel, ylabel,
               zlabel, status);

  static const std::string start_help[] = {
      "Click on peak to define starting point for the",
      "search. A reasonably central peak is best. The",
      "starting peak must be placed so that its row and",
      "its column contain no missing peaks, and neither",
      "do the row above it and the column to its left.",
      "(Missing peaks elsewhere are allowed.)"};
  float xs = 0, ys = 0, xr = 0, yr = 0, xu = 0, yu = 0;
  click(data, xmaxdat, ymaxdat, x1, y1, x2, y2, x_axis, y_axis, title, xlabel, ylabel, zlabel,
        "Click on centre of starting peak", start_help, xs, ys, status);
  if (status != st_good_value) return;
  if (drawn) {
    // Marks the accepted start before the next question, so the user can see which peak the two
    // vectors begin from.
    gs_mark(xs, ys, 1.0f, status);
    gs_update(status);
  }

  static const std::string right_help[] = {"Click on next peak to the right of the starting",
                                           "peak. This defines a horizontal search vector."};
  click(data, xmaxdat, ymaxdat, x1, y1, x2, y2, x_axis, y_axis, title, xlabel, ylabel, zlabel,
        "Click on centre of next peak right horizontally", right_help, xr, yr, status);
  if (status != st_good_value) return;
  if (drawn) {
    // The line style set here also serves the second arrow, which sets none of its own.
    gs_linestyle(1, 1.0f, 2, status);
    gs_arrow(xr, yr, xs, ys, 0, 1.0f, 1.0f, status);
    gs_update(status);
  }

  static const std::string upper_help[] = {"Click on next peak above the starting peak.",
                                           "This defines a vertical search vector."};
  click(data, xmaxdat, ymaxdat, x1, y1, x2, y2, x_axis, y_axis, title, xlabel, ylabel, zlabel,
        "Click on next peak vertically upwards (left most)", upper_help, xu, yu, status);
  if (status != st_good_value) return;
  if (drawn) {
    gs_arrow(xu, yu, xs, ys, 0, 1.0f, 1.0f, status);
    static const std::string back[] = {"CONTROL RETURNED TO TERMINAL WINDOW"};
    gs_fprompt(back, status);
    gs_update(status);
  }

  // Each coordinate is converted with the axis of its own direction, and the status is left for
  // the caller to test.
  ma_dc2pixc(xmaxdat, xendelm, x_axis, xs, x_start, status);
  ma_dc2pixc(ymaxdat, yendelm, y_axis, ys, y_start, status);
  ma_dc2pixc(xmaxdat, xendelm, x_axis, xr, x_right, status);
  ma_dc2pixc(ymaxdat, yendelm, y_axis, yr, y_right, status);
  ma_dc2pixc(xmaxdat, xendelm, x_axis, xu, x_upper, status);
  ma_dc2pixc(ymaxdat, yendelm, y_axis, yu, y_upper, status);
}

// Three passes over the template: clear it, put in a Gaussian of height 1, then scale and shift it
// by its own mean. Normalising by the measured mean rather than by a formula allows for the part
// of the Gaussian that the template edges cut off.
void vso_caltemplate(int x_dimension, int y_dimension, int x_size, int y_size, float sigma,
                     int subpixels, float* templ, int& status) {
  if (st_bad("Subroutine VSO_CALTEMPLATE V0.2", status)) return;
  // Clearing first means that a refused sigma leaves zeros, since the return below comes before
  // the scaling.
  ma_rvalue(x_dimension, y_dimension, 1, 1, x_size, y_size, 0.0f, templ, status);
  // Sigma is given in input pixels: 1.5 with 5 sub-pixels becomes a width of 7.5 template
  // elements.
  const float width = sigma * static_cast<float>(subpixels);
  // Half the size is the middle in continuous coordinates: size 5 gives 2.5, the centre of element
  // 3, and size 4 gives 2.0, the border between elements 2 and 3.
  ma_2gaussian(x_dimension, y_dimension, 1, 1, x_size, y_size, 1.0f,
               static_cast<float>(x_size) / 2.0f, static_cast<float>(y_size) / 2.0f, width,
               width, 0.0f, 4.0f, 1, templ, status);
  float mean = 0.0f;
  ma_rmean(x_dimension, y_dimension, templ, 1, 1, x_size, y_size, mean, status);
  if (status != st_good_value) return;
  const int elements = x_size * y_size;
  // Mean times elements is the sum, so the scale brings the sum to 1 and the shift takes 1 off
  // again in equal shares. Values 1, 1, 1, 5 get scale 1/8 and shift -1/4, giving three times
  // -0.125 and one 0.375, which add to zero.
  const float scale = 1.0f / (mean * static_cast<float>(elements));
  const float shift = -1.0f / static_cast<float>(elements);
  for (int j = 1; j <= y_size; ++j) {
    float* row = templ + ma_index(x_dimension, 1, j);
    for (int i = 0; i < x_size; ++i) row[i] = row[i] * scale + shift;
  }
}

// Works from coarse to fine: a search over whole pixels picks the pixel, and a sub-pixel climb
// starts from its middle. On input x and y are the expected position; they are overwritten only
// when both searches end with a good status.
void vso_findcentre(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                    const float* data, int xmaxtemplate, int ymaxtemplate, int x_size, int y_size,
                    const float* pixel_template, int xmaxsub, int ymaxsub, int x_subsize,
                    int y_subsize, int subpixels, const float* sub_template, int distance,
                    float& x, float& y, bool& found, float& peak_value, int& status) {
  static constexpr const char* position = "Subroutine VSO_FINDCENTRE V0.4";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1 || xmaxtemplate < 1) return ma_fail(ma_bad_xdim, position, status);
  if (ymaxdat < 1 || ymaxtemplate < 1) return ma_fail(ma_bad_ydim, position, status);
  if (xstrelm < 1 || xendelm > xmaxdat || xstrelm > xendelm)
    return ma_fail(ma_bad_xregion, position, status);
  if (ystrelm < 1 || yendelm > ymaxdat || ystrelm > yendelm)
    return ma_fail(ma_bad_yregion, position, status);
  if (subpixels < 1 || distance < 1) return ma_fail(ma_bad_xinteger, position, status);

  // The trial pixels lie symmetrically about the pixel holding the position.
  int kx = static_cast<int>(std::floor(x)) + 1, ky = static_cast<int>(std::floor(y)) + 1;
  // The search takes the trial range and returns the best pixel in kx and ky. With x = 10.3 and a
  // distance of 2, the start is pixel 11 and the trials run from 9 to 13.
  ma_centre(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, data, xmaxtemplate,
            ymaxtemplate, x_size, y_size, pixel_template, kx - distance, ky - distance,
            kx + distance, ky + distance, kx, ky, status);

  // Middle sub-pixel of the chosen pixel: kx = 11 with 5 sub-pixels gives 55 - 2 = 53, the middle
  // of 51 to 55. For an even number it is the one just below the middle, as 42 in 41 to 44 for 4
  // sub-pixels.
  int sx = subpixels * kx - subpixels / 2, sy = subpixels * ky - subpixels / 2;
  ma_bestcentre(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, data, xmaxsub, ymaxsub,
                x_subsize, y_subsize, subpixels, subpixels, sub_template, subpixels, subpixels,
                sx, sy, found, peak_value, status);
  if (status != st_good_value) return;
  const float s = static_cast<float>(subpixels);
  // Converts the sub-pixel number to its centre: 53 / 5 - 1 / 10 = 10.5. The result is therefore
  // quantised in steps of 1 / s, and it is written even when found is false, so callers must look
  // at found before using it.
  x = static_cast<float>(sx) / s - 1.0f / (2.0f * s);
  y = static_cast<float>(sy) / s - 1.0f / (2.0f * s);
}
