// Statistics of the displayed data inside a clicked polygon.
//
// Over the n pixels whose centres lie inside or on the polygon, with sums
// S1 = sum(v) and S2 = sum(v^2) in double precision:
//   mean = S1 / n, rms = sqrt(S2 / n),
//   sigma = sqrt(max(0, S2 - n mean^2) / (n - 1)) (the mean when n < 2),
//   gain = sigma^2 / mean, integrated minus background = S1 - n m_prev,
// m_prev being the mean as it stood at the end of the previous call.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "display/display_kept.h"
#include "display/display_tools.h"
#include "formats/codecs/fixed_fields.h"
#include "graphics/devices.h"
#include "graphics/kernel_state.h"
#include "graphics/primitives.h"
#include "graphics/workstations.h"
#include "gui/coordinate_input.h"
#include "gui/graphics_open.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/region_input.h"
#include "maths/polygon.h"
#include "plot/styled_shapes.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"
#include "services/variables.h"

namespace {

constexpr int max_vertices = 199;

const std::string polygon_help[3] = {"Click on points to define an arbitrary polygon",
                                     "region, in which various statistics will be",
                                     "calculated."};


std::string g(double v) { return fio_field_g(v, 12, 5, true); }

}  // namespace

void vso_gstatistics(VsoDataSet& current, VsoDataSet&, int& status) {
  constexpr const char* position = "Subroutine VSO_GSTATISTICS V0.7";
  const VsoDataSet& c = current;
  if (!vso_dimensions_ok(position, c, status)) return;
  // An X start below 1 is an X fault even when the Y region is faulty too.
  if (c.xstrelm < 1) return st_set(vso_bad_xregion, position, status);
  if (!vso_full_region_ok(position, c, status)) return;

  float mx1 = 0, my1 = 0, mx2 = 1, my2 = 1;
  gs_inq_message(mx1, my1, mx2, my2, status);
  // One place beyond the clicked vertices closes the polygon.
  std::vector<float> vx(max_vertices + 1), vy(max_vertices + 1);
  int n = 0;
  gs_inps_fcoordinates(c,
                       {.prompt = "ENTER COORDINATES TO DEFINE POLYGON REGION",
                        .help = polygon_help,
                        .draw = true,
                        .max_points = max_vertices},
                       n, vx.data(), vy.data(), status);
  if (status == st_escape_value) return st_def_system(status);
  if (status != st_good_value || n < 2) return;
  if (n == 2) {
    const float x1 = std::min(vx[0], vx[1]), x2 = std::max(vx[0], vx[1]);
    const float y1 = std::min(vy[0], vy[1]), y2 = std::max(vy[0], vy[1]);
    vx = {x1, x1, x2, x2, 0.0f};
    vy = {y1, y2, y2, y1, 0.0f};
    n = 4;
  }
  vx[static_cast<std::size_t>(n)] = vx[0];
  vy[static_cast<std::size_t>(n)] = vy[0];
  if (dg_window_drawable()) {
    gs_linestyle(1, 1.0f, 3, status);
    dg_polyline(n + 1, vx.data(), vy.data(), status);
  }
  static const std::string wait[1] = {"PLEASE WAIT: CALCULATING POLYGON STATISTICS"};
  gs_fprompt(wait, status);
  gs_update(status);
  if (status != st_good_value) return;

  // Work space for the band structure: every edge may be split at every
  // level, and the pair list is as long as its 16-bit links allow.
  const int points = n + 1;
  const int quarter = points * (points + 1) + 1;
  std::vector<float> work(static_cast<std::size_t>(4 * quarter));
  constexpr int pairs = 32767;
  std::vector<std::int16_t> links(2 * static_cast<std::size_t>(pairs));
  if (ma_ga05a(points, 1, work.data(), 4 * quarter, links.data(), pairs, vx.data(), vy.data(),
               nullptr, nullptr, nullptr) != 0) {
    io_write("WARNING: The polygon is too complicated to be treated; nothing is calculated",
             status);
    return;
  }

  const auto [xlo, xhi] = std::minmax_element(vx.begin(), vx.begin() + n);
  const auto [ylo, yhi] = std::minmax_element(vy.begin(), vy.begin() + n);
  const float x_min = *xlo, x_max = *xhi, y_min = *ylo, y_max = *yhi;
  int i1 = 1, i2 = 1, j1 = 1, j2 = 1;
  gs_cal_wctopix(c.xendelm, c.x_axis, x_min, i1, status);
  gs_cal_wctopix(c.xendelm, c.x_axis, x_max, i2, status);
  gs_cal_wctopix(c.yendelm, c.y_axis, y_min, j1, status);
  gs_cal_wctopix(c.yendelm, c.y_axis, y_max, j2, status);
  if (status != st_good_value) return;

  long long count = 0;
  double sum = 0.0, squares = 0.0;
  float smallest = 1.7e38f, largest = -1.7e38f;
  for (int j = j1; j <= j2; ++j) {
    const float* row = c.data + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(c.xmaxdat);
    for (int i = i1; i <= i2; ++i) {
      float inside = 0.0f;
      ma_ga05b(c.x_axis[i - 1], c.y_axis[j - 1], inside, points, 1, work.data(), 4 * quarter,
               links.data(), pairs, vx.data(), vy.data(), nullptr, nullptr, nullptr);
      if (!(inside >= 0.0f)) continue;
      const float v = row[i - 1];
      ++count;
      sum += v;
      squares += static_cast<double>(v) * v;
      if (v < smallest) smallest = v;
      if (v > largest) largest = v;
    }
  }

  VsoDisplayKept::Polygon& kept = vso_display_kept().polygon;
  if (count > 0) kept.mean = sum / static_cast<double>(count);
  const double mean = kept.mean;
  const double sigma =
      count >= 2 ? std::sqrt(std::max(0.0, squares - static_cast<double>(count) * mean * mean) /
                             static_cast<double>(count - 1))
                 : mean;
  // With no pixel inside there is no root mean square; 0 is stored.
  const double rms = count > 0 ? std::sqrt(squares / static_cast<double>(count)) : 0.0;
  const double gain = mean != 0.0 ? sigma * sigma / mean : 0.0;
  const double background = sum - static_cast<double>(count) * kept.previous;

  std::vector<std::string> lines = {
      "Extremes of polygon (X/Y min, X/Y max) = ",
      fio_field_f(x_min, 10, 2) + fio_field_f(y_min, 10, 2) + fio_field_f(x_max, 10, 2) +
          fio_field_f(y_max, 10, 2),
      "Number of pixels inside polygon = " + fio_field_i(count, 8)};
  if (count >= 2) {
    lines.push_back("Smallest value = " + g(smallest) + " Largest value = " + g(largest));
    lines.push_back("Total intensity = " + g(sum) + " (square root = " + g(std::sqrt(std::fabs(sum))) +
                    ")");
    lines.push_back("Average intensity = " + g(mean));
    lines.push_back("Root Mean Square (RMS) value = " + g(rms));
    lines.push_back("Standard Deviation = " + g(sigma) + " Gain (?) = " + g(gain));
    lines.push_back("Integrated intensity minus previous average = " + g(background));
    lines.push_back("Square root of above = " + g(std::sqrt(std::fabs(background))));
  }
  // Not paged: the listing is written whole.
  int said = st_good_value;
  for (std::size_t k = 0; k < lines.size(); ++k)
    io_put((k == 0 ? "INFO: " : "      ") + std::string(used_part(lines[k])) + '\n', said);
  gs_set_message(mx1, my1, mx2, std::max(my1 + 0.1f, std::min(0.3f, my2)), status);
  gs_message(lines, status);

  const struct {
    const char* name;
    double value;
  } variables[] = {{"##MINIMUM", smallest}, {"##MAXIMUM", largest},
                   {"##MEAN", mean},        {"##RMS", rms},
                   {"##SIGMA", sigma},      {"##TOTAL", sum},
                   {"##INTEG_MINUS_BACK", background}};
  for (const auto& v : variables) {
    int retstat = 0;
    io_set_variable(v.name, 'r', 0, false, static_cast<float>(v.value), 0, "", retstat, status);
  }
  kept.previous = kept.mean;
  int restore = st_good_value;
  gs_set_message(mx1, my1, mx2, my2, restore);
}
