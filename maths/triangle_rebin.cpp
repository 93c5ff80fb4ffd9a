// The triangle re-binning one triangle at a time; the vector kernels of rows
// and blocks are in triangle_rebin_row.cpp, triangle_rebin_affine.cpp and
// triangle_rebin_blocks.cpp.

#include "maths/triangle_rebin.h"

#include "maths/region_check.h"
#include "maths/triangle_rebin_kernel.h"

void ma_cal_trilines(float x1, float y1, float x2, float y2, float x3, float y3, float xl, float yl,
                     float area, float& lower_left, float& lower_right, float& upper_left,
                     float& upper_right, int& status) {
  using namespace ma_tri_detail;
  if (st_bad("Subroutine MA_CAL_TRILINES V0.3", status)) return;
  const Vertices by_x{{x1, x2, x3}, {y1, y2, y3}};
  const Vertices by_y{{y1, y2, y3}, {x1, x2, x3}};
  const Quadrants q = quadrants(by_x, by_y, triangle_area(by_x), xl, yl, area);
  lower_left = q.ll;
  lower_right = q.lr;
  upper_left = q.ul;
  upper_right = q.ur;
}

void ma_trirebin(float x1, float y1, float x2, float y2, float x3, float y3, float value,
                 float area, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                 int yendelm, int& xcount, int& ycount, float* array, int& status) {
  // Called twice per input pixel: the conditions of the shared check are
  // tested inline, and the shared check itself runs only to report a fault.
  const bool region_good = xmaxdat >= 1 && ymaxdat >= 1 && xstrelm >= 1 && xstrelm <= xendelm &&
                           xendelm <= xmaxdat && ystrelm >= 1 && ystrelm <= yendelm &&
                           yendelm <= ymaxdat;
  if (status != st_good_value || !region_good) [[unlikely]] {
    ma_region_ok("Subroutine MA_TRIREBIN V0.4", xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm,
                 yendelm, status);
    return;
  }
  ma_trirebin_kernel(x1, y1, x2, y2, x3, y3, value, area, xmaxdat, xstrelm, ystrelm, xendelm,
                     yendelm, xcount, ycount, array);
}
