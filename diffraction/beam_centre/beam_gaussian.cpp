// The 2-D Gaussian beam fit: box search from the click, start values, and the
// fits through the least-squares engine.
#include "diffraction/beam_centre/beam_gaussian.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "services/geometry_record.h"
#include "formats/codecs/fixed_fields.h"
#include "maths/least_squares.h"
#include "maths/profiles_1d.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Parameter order is shared by parameters, scales and constraints in vso_lsqgaussian and by p in
// vso_fungaussian; a change of order or count must be made in all of them.
constexpr int num_parameters = 7;

// x and y count from 1 and rows lie xmaxdat apart, so (1, 1) is data[0]. No bounds are checked:
// callers keep both within the region validated at entry.
float at(const float* data, int xmaxdat, int x, int y) {
  return data[static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(xmaxdat) +
              static_cast<std::size_t>(x - 1)];
}

// The growing box with its running maximum (the first in row order among
// equal values) and minimum. Growth adds only the new pixels, so a flat
// region costs the sum of the perimeters, not of the areas.
struct PeakBox {
  // Both corners are inclusive, in 1-based element numbers.
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  float maximum = -1.7e38f, minimum = 1.7e38f;
  int peak_x = 0, peak_y = 0;

  void take(float v, int x, int y) {
    // The tie-break is spelled out because growth reads pixels out of row order: a later ring may
    // hold an equal value in an earlier row. A NaN fails both comparisons here and leaves the
    // minimum unchanged below.
    if (v > maximum || (v == maximum && (y < peak_y || (y == peak_y && x < peak_x)))) {
      maximum = v;
      peak_x = x;
      peak_y = y;
    }
    minimum = std::min(minimum, v);
  }
  // Takes the pixels of x1..x2 by y1..y2 outside the old box ox1..ox2 by
  // oy1..oy2 (an empty old box takes them all).
  void take_new(const float* data, int xmaxdat, int ox1, int oy1, int ox2, int oy2) {
    for (int y = y1; y <= y2; ++y) {
      const bool old_row = y >= oy1 && y <= oy2;
      for (int x = x1; x <= x2; ++x) {
        if (old_row && x >= ox1 && x <= ox2) {
          // Jumps to the old box's last column, and the loop's increment then moves just past it.
          // Rereading the old pixels would do no harm to the extremes, only cost time.
          x = ox2;
          continue;
        }
        take(at(data, xmaxdat, x, y), x, y);
      }
    }
  }
  // Scans only the four edges of the present box. It is recomputed after each growth, since
  // yesterday's border has become interior; corners are read twice without effect on a maximum.
  float border_maximum(const float* data, int xmaxdat) const {
    float m = -1.7e38f;
    for (int x = x1; x <= x2; ++x) {
      m = std::max(m, at(data, xmaxdat, x, y1));
      m = std::max(m, at(data, xmaxdat, x, y2));
    }
    for (int y = y1; y <= y2; ++y) {
      m = std::max(m, at(data, xmaxdat, x1, y));
      m = std::max(m, at(data, xmaxdat, x2, y));
    }
    return m;
  }
};

// The block of up to 10 elements beside the box along one axis: before it
// when there is room within the region, else after it, else from the region
// start to the box start.
void beside(int box_start, int box_end, int region_start, int region_end, int& first, int& last) {
  // With region 1..100, a box 50..54 gives 40..49, and a box 5..9 has no room before it and gives
  // 10..19. With region 1..12, a box 4..8 gives 1..4; that last case includes the box's own first
  // element, so the block is never empty.
  if (box_start - 10 >= region_start) {
    first = box_start - 10;
    last = box_start - 1;
  } else if (box_end + 10 <= region_end) {
    first = box_end + 1;
    last = box_end + 10;
  } else {
    first = region_start;
    last = box_start;
  }
}

std::string g14(float v) { return fio_field_g(v, 14, 7, false); }

}  // namespace

void vso_fungaussian(bool, int, int, const float*, const bool*, int xstrelm, int ystrelm,
                     int xendelm, int yendelm, void*, void*, void*, void*, int, const float* p,
                     int xmaxmod, int, bool, int& termination, float* model, int&) {
  // Trial steps may bring a sigma to zero or below; the floor keeps the divisions finite.
  const float s1 = std::max(p[3], 0.001f);
  const float s2 = std::max(p[4], 0.001f);
  const float co = std::cos(p[5]);
  const float si = std::sin(p[5]);
  int table_status = st_good_value;
  for (int y = ystrelm; y <= yendelm; ++y) {
    float* row = model + static_cast<std::size_t>(y - ystrelm) * static_cast<std::size_t>(xmaxmod);
    // Pixel y spans y - 1 to y, so its centre lies at y - 0.5, in the same coordinates as the
    // fitted centre.
    const float dy = static_cast<float>(y) - 0.5f - p[1];
    for (int x = xstrelm; x <= xendelm; ++x) {
      const float dx = static_cast<float>(x) - 0.5f - p[0];
      const float tu = std::fabs(dx * co + dy * si) / s1;
      const float tv = std::fabs(dy * co - dx * si) / s2;
      float value = p[6];
      // Each axis is tested separately, so the cut is a rectangle along the rotated axes. At 4.5
      // sigma the profile is down to about 4e-5 of its peak.
      if (std::max(tu, tv) <= 4.5f)
        value += p[2] * ma_gaussian(tu, 1, table_status) * ma_gaussian(tv, 1, table_status);
      row[x - xstrelm] = value;
    }
  }
  termination = 0;
}

// The seven values carry start values in and fitted values out, and keep their start values if the
// status turns bad. Only an empty region is refused here, so the caller must keep the region
// inside the arrays.
void vso_lsqgaussian(int xmaxdat, int ymaxdat, const float* data, int first_x, int first_y,
                     int last_x, int last_y, float& x_centre, float& y_centre, float& intensity,
                     float& sigma_1, float& sigma_2, float& angle, float& background,
                     int& fit_result, float& mean_squares, int& status) {
  constexpr const char* position = "Subroutine VSO_LSQGAUSSIAN V0.6";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(vso_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(vso_bad_ydim, position, status);

  float parameters[num_parameters] = {x_centre, y_centre, intensity, sigma_1,
                                      sigma_2,  angle,    background};
  // Negative heights give the lower bound (the root is not defined there).
  const auto root_scale = [](float factor, float value) {
    return value > 0.0f ? std::max(1.0f, factor * std::sqrt(value)) : 1.0f;
  };
  // One scale per parameter, taken from the start values and kept for all passes. An intensity of
  // 400 gives 40, a background of 100 gives 30, a sigma of 6 gives 0.3, and a sigma of 1 gives the
  // floor of 0.1.
  const float scales[num_parameters] = {0.25f,
                                        0.25f,
                                        root_scale(2.0f, intensity),
                                        std::max(0.1f, sigma_1 / 20.0f),
                                        std::max(0.1f, sigma_2 / 20.0f),
                                        0.05f,
                                        root_scale(3.0f, background)};
  const int columns = last_x - first_x + 1;
  const int rows = last_y - first_y + 1;
  if (columns < 1 || rows < 1) return st_set(vso_bad_xregion, position, status);
  std::vector<float> model(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
  int constraints[num_parameters] = {};
  int calls = 0;
  float sum_squares = 0.0f;
  // Each pass starts from the parameters the previous one left; a bad status ends the series.
  for (int pass = 0; pass < 5 && status == st_good_value; ++pass) {
    // The last pass moves the centre alone, the shape held as found.
    if (pass == 4)
      for (int k = 2; k < num_parameters; ++k) constraints[k] = 1;
    ma_modelfit_own_units(0, vso_fungaussian, false, false, true, xmaxdat, ymaxdat, data,
                          nullptr, nullptr, first_x, first_y, last_x, last_y, 1, 300, 5e-5f,
                          100.0f, 5e-7f, nullptr, nullptr, nullptr, nullptr, num_parameters,
                          constraints, scales, columns, rows, false, parameters, model.data(),
                          fit_result, calls, sum_squares, status);
  }
  if (status != st_good_value) return;
  // A positive fit_result only warns: the values are still handed back, and the caller decides
  // whether to use them.
  if (fit_result > 0) io_write("WARNING: Problem fitting the Gaussian", status);
  x_centre = parameters[0];
  y_centre = parameters[1];
  intensity = parameters[2];
  sigma_1 = parameters[3];
  sigma_2 = parameters[4];
  angle = parameters[5];
  background = parameters[6];
  mean_squares = sum_squares / (static_cast<float>(columns) * static_cast<float>(rows));
  io_write("INFO: Number of function calls = " + fio_field_i(calls, 6), status);
}

// Works in stages: grow a box around the click, derive start values from it, fit a window around
// the peak, report. The status must be checked before result, which already reads 0 from the box
// search when the fit ends with a bad status.
void vso_beamgaussian(int xmaxdat, int ymaxdat, const float* data, int xstrelm, int ystrelm,
                      int xendelm, int yendelm, int x_pixel, int y_pixel, int& result,
                      float& x_centre, float& y_centre, int& status) {
  constexpr const char* position = "Subroutine VSO_BEAMGAUSSIAN V0.7";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(vso_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(vso_bad_ydim, position, status);
  if (xstrelm < 1 || xstrelm > xendelm || xendelm > xmaxdat)
    return st_set(vso_bad_xregion, position, status);
  if (ystrelm < 1 || ystrelm > yendelm || yendelm > ymaxdat)
    return st_set(vso_bad_yregion, position, status);

  // A click outside the region is moved to its nearest element. The region checks above must come
  // first, as clamp needs ordered limits.
  const int cx = std::clamp(x_pixel, xstrelm, xendelm);
  const int cy = std::clamp(y_pixel, ystrelm, yendelm);
  PeakBox box;
  box.x1 = std::max(xstrelm, cx - 1);
  box.x2 = std::min(xendelm, cx + 1);
  box.y1 = std::max(ystrelm, cy - 1);
  box.y2 = std::min(yendelm, cy + 1);
  // The old box 1..0 is empty, so the whole starting box is read.
  box.take_new(data, xmaxdat, 1, 1, 0, 0);
  // The heights are measured from the box minimum, so that a peak on a
  // background, or on negative data, is judged by how far it stands out;
  // a maximum on the border never passes.
  result = 1;
  for (;;) {
    const float border = box.border_maximum(data, xmaxdat);
    // With minimum 10 and border 50, a maximum of 80 passes (70 > 60) and one of 65 does not (55).
    // A flat box compares 0 > 0 and keeps growing.
    if (box.maximum - box.minimum > 1.5f * (border - box.minimum)) {
      result = 0;
      break;
    }
    // Checked after the peak test, so a box filling the whole region is still judged once. Until
    // then at least one side moves each round, which ends the loop.
    if (box.x1 <= xstrelm && box.x2 >= xendelm && box.y1 <= ystrelm && box.y2 >= yendelm) break;
    // The copy keeps the old limits for take_new, while box carries its running extremes on.
    const PeakBox old = box;
    box.x1 = std::max(xstrelm, box.x1 - 1);
    box.x2 = std::min(xendelm, box.x2 + 1);
    box.y1 = std::max(ystrelm, box.y1 - 1);
    box.y2 = std::min(yendelm, box.y2 + 1);
    box.take_new(data, xmaxdat, old.x1, old.y1, old.x2, old.y2);
  }
  // Finding no peak is reported through result alone; the status is not set and the centre stays
  // as it was.
  if (result != 0) {
    io_write("ERROR: Problem with finding initial parameters for the Gaussian fit", status);
    return;
  }

  int bgx1 = 0, bgx2 = 0, bgy1 = 0, bgy2 = 0;
  // Choosing a strip on each axis puts the block diagonally off a box corner: a box 50..54 on both
  // axes gives 40..49 by 40..49 where there is room. Its lowest pixel starts the background.
  beside(box.x1, box.x2, xstrelm, xendelm, bgx1, bgx2);
  beside(box.y1, box.y2, ystrelm, yendelm, bgy1, bgy2);
  float background = 1.78e38f;
  for (int y = bgy1; y <= bgy2; ++y)
    for (int x = bgx1; x <= bgx2; ++x) background = std::min(background, at(data, xmaxdat, x, y));

  const int px = box.peak_x, py = box.peak_y;
  float xc = static_cast<float>(px) - 0.5f;
  float yc = static_cast<float>(py) - 0.5f;
  // Can be zero or negative when the block is brighter than the box, which is why root_scale
  // accepts such values.
  float intensity = box.maximum - background;
  // Distance from the peak to the nearest box edge. A maximum on the border cannot pass the
  // search, so d is at least 1 and sigma_1 starts above zero.
  const int d = std::min({px - box.x1, box.x2 - px, py - box.y1, box.y2 - py});
  float sigma_1 = 0.7643896f * static_cast<float>(d);
  // Unequal sigmas give the angle something to act on: with equal ones, turning the axes leaves
  // the profile unchanged within the cut.
  float sigma_2 = 0.95f * sigma_1;
  float angle = 0.0f;

  // Six sigmas reach past the model's 4.5 sigma cut, so flat background is fitted too where the
  // region allows. For px = 100 and d = 3, sigma_1 is 2.293 and the window runs from 86 to 114.
  const int fx1 = std::max(xstrelm, static_cast<int>(static_cast<float>(px) - 6.0f * sigma_1));
  const int fx2 = std::min(xendelm, static_cast<int>(static_cast<float>(px) + 6.0f * sigma_1) + 1);
  const int fy1 = std::max(ystrelm, static_cast<int>(static_cast<float>(py) - 6.0f * sigma_1));
  const int fy2 = std::min(yendelm, static_cast<int>(static_cast<float>(py) + 6.0f * sigma_1) + 1);

  int fit_result = 0;
  float mean_squares = 0.0f;
  vso_lsqgaussian(xmaxdat, ymaxdat, data, fx1, fy1, fx2, fy2, xc, yc, intensity, sigma_1, sigma_2,
                  angle, background, fit_result, mean_squares, status);
  if (status != st_good_value) return;
  // A negative fit_result counts as fitted; a positive one is passed on, with the values still
  // printed but the caller's centre left alone.
  result = fit_result < 0 ? 0 : fit_result;

  io_write("INFO: X-centre = " + g14(xc) + " (pixels)", status);
  io_write("      Y-centre = " + g14(yc) + " (pixels)", status);
  io_write("      Gaussian peak intensity = " + g14(intensity), status);
  io_write("      Angle of first axis = " + g14(angle * 180.0f / vso_pi) + " (degrees)", status);
  io_write("      Sigma of first axis = " + g14(sigma_1) + " (pixels)", status);
  io_write("      Sigma of second axis = " + g14(sigma_2) + " (pixels)", status);
  io_write("      Background average intensity = " + g14(background), status);
  if (result == 0) {
    x_centre = xc;
    y_centre = yc;
  }
}
