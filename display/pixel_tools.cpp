// The pixel tools of the DISPLAY menu: a table of the values round a clicked
// pixel, the information of a clicked pixel, the distance between two
// clicks, and the count of pixels at or above a threshold.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "display/display_kept.h"
#include "display/display_tools.h"
#include "formats/codecs/fixed_fields.h"
#include "gui/coordinate_input.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/value_input.h"
#include "maths/plane_geometry.h"
#include "maths/region_extremes.h"
#include "services/geometry_record.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

const std::string numbers_help[5] = {"Click on centre of region, for which intensity",
                                     "values are to be output. The intensity information",
                                     "of the 11 * 11 region centred on the clicked",
                                     "pixel will be output in the terminal window.",
                                     "When finished click in the text prompt box."};
const std::string pixel_help[4] = {"Click on coordinate to obtain information",
                                   "on position and intensity. If the experimental",
                                   "geometry has been defined, d-spacing information",
                                   "will also be output."};
const std::string distance_help[1] = {"Click on 2 X/Y coordinates"};
const std::string threshold_help[1] = {"Enter threshold value for counting pixels"};
const std::string real_error[1] = {"Enter valid real"};
// Seven characters wide, like the number fields in the table of vso_numbers, so that columns stay
// in line where a pixel has no value to show.
constexpr char point_column[] = "      .";

// One clicked point; false when the user ended (a click in the prompt box,
// a cancel: status good) or the input failed.
bool one_click(const VsoDataSet& c, io_lines help, float& x, float& y, int& status) {
  int given = 0;
  gs_inps_fcoordinates(c, {.prompt = "CLICK ON IMAGE PIXEL", .help = help, .max_points = 1}, given,
                       &x, &y, status);
  // A cancel is turned back into a good status here, so callers see only false and must tell a
  // cancel from a failure by the status.
  if (status == st_escape_value) {
    st_def_system(status);
    return false;
  }
  return status == st_good_value && given == 1;
}

// The pixel holding a data coordinate through axis values 1..n (n + 1 for
// a click on the far edge).
int pixel_of(int dimension, int n, const float* axis, float coordinate, int& status) {
  float p = 0.0f;
  ma_dc2pixc(dimension, n, axis, coordinate, p, status);
  // Pixel coordinates start at 0 on the near edge of pixel 1, so the fraction is dropped and 1
  // added: p = 2.7 lies in pixel 3, and p = n gives n + 1.
  return static_cast<int>(p) + 1;
}

float value_at(const VsoDataSet& c, int x, int y) {
  // Pixels count from 1 and rows are xmaxdat apart, whatever the region's width: with xmaxdat =
  // 100, pixel (3, 2) is element 100 + 2 = 102. Nothing is checked here, so callers must keep x
  // and y within the data.
  return c.data[static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(c.xmaxdat) +
                static_cast<std::size_t>(x - 1)];
}

// Mean over the window of half-width h round (ix, iy), clipped at pixel 1
// and at the region's end.
float window_mean(const VsoDataSet& c, int ix, int iy, int h) {
  double sum = 0.0;
  int n = 0;
  // Clipping shrinks the divisor along with the sum: for h = 1 an inner pixel averages 9 values,
  // but pixel (1, 1) of a larger region only 4.
  for (int y = std::max(1, iy - h); y <= std::min(c.yendelm, iy + h); ++y)
    for (int x = std::max(1, ix - h); x <= std::min(c.xendelm, ix + h); ++x) {
      sum += value_at(c, x, y);
      ++n;
    }
  return n > 0 ? static_cast<float>(sum / n) : 0.0f;
}

std::string g12(double v) { return fio_field_g(v, 12, 5, false); }

// The message region with its top lowered to max(bottom + 0.1, min(top, y)).
void lower_message_top(float y, float x1, float y1, float x2, float y2, int& status) {
  // The floor of 0.1 wins over the ceiling y, so a low y cannot turn the region upside down:
  // bottom 0.2 with y = 0.1 gives a top of 0.3.
  gs_set_message(x1, y1, x2, std::max(y1 + 0.1f, std::min(y, y2)), status);
}

}  // namespace

void vso_numbers(VsoDataSet& current, VsoDataSet&, int& status) {
  constexpr const char* position = "Subroutine VSO_NUMBERS V0.5";
  const VsoDataSet& c = current;
  if (!vso_region_ok(position, c, status)) return;
  while (status == st_good_value) {
    float x = 0, y = 0;
    if (!one_click(c, numbers_help, x, y, status)) return;
    io_write("INFO: Data coordinate = (" + g12(x) + "," + g12(y) + ")", status);
    // The pixel is not clamped here as it is in vso_pixelxy: a far-edge click gives xendelm + 1,
    // and the table then shows points for the columns beyond the region.
    const int ix = pixel_of(c.xmaxdat, c.xendelm, c.x_axis, x, status);
    const int iy = pixel_of(c.ymaxdat, c.yendelm, c.y_axis, y, status);
    io_write("      Pixel = (" + fio_field_i(ix, 5) + "," + fio_field_i(iy, 5) + ")", status);

    float lo = 1.7e38f, hi = -1.7e38f;
    for (int j = std::max(1, iy - 5); j <= std::min(c.yendelm, iy + 5); ++j)
      for (int i = std::max(1, ix - 5); i <= std::min(c.xendelm, ix + 5); ++i) {
        lo = std::min(lo, value_at(c, i, j));
        hi = std::max(hi, value_at(c, i, j));
      }
    // Whole numbers are used only when they fit seven columns with a gap and can tell the pixels
    // apart: 999999 and -99999 both take six characters, while values from 0.2 to 0.9 would all
    // print as 0 or 1.
    const bool exponent = hi > 999999.0f || lo < -99999.0f || hi - lo < 1.0f;
    std::string blank_row;
    for (int i = 0; i < 11; ++i) blank_row += point_column;

    // Rows run from high Y to low Y, so that Y grows upwards in the terminal.
    for (int j = iy + 5; j >= iy - 5 && status == st_good_value; --j) {
      // The integer layout parts its rows with an empty line; the exponent layout has the
      // exponents on a second line instead.
      if (!exponent && j != iy + 5) io_write("", status);
      if (j < c.ystrelm || j > c.yendelm) {
        io_write(blank_row, status);
        continue;
      }
      std::string first, second;
      for (int i = ix - 5; i <= ix + 5; ++i) {
        if (i < c.xstrelm || i > c.xendelm) {
          first += point_column;
          second += point_column;
        } else if (exponent) {
          // The ten characters are split six and four, then padded to seven each, so the exponent
          // stands below its mantissa and 11 columns take 77 characters.
          const std::string field = fio_field_e(value_at(c, i, j), 10, 3);
          first += " " + field.substr(0, 6);
          second += "   " + field.substr(6, 4);
        } else {
          // Rounding comes before the cast, which would cut 2.7 down to 2.
          first += fio_field_i(static_cast<long long>(fio_round_half_away(value_at(c, i, j))), 7);
        }
      }
      io_write(first, status);
      if (exponent) io_write(second, status);
    }
  }
}

void vso_pixelxy(VsoDataSet& current, VsoDataSet&, int& status) {
  constexpr const char* position = "Subroutine VSO_PIXELXY V0.6";
  const VsoDataSet& c = current;
  if (!vso_region_ok(position, c, status)) return;
  float mx1 = 0, my1 = 0, mx2 = 1, my2 = 1;
  // The message region is kept so that it can be put back after the loop, since showing the text
  // for a click may lower its top.
  gs_inq_message(mx1, my1, mx2, my2, status);
  float gx1 = 0, gy1 = 0, gx2 = 1, gy2 = 1;
  gs_inq_guiregion(gx1, gy1, gx2, gy2, status);
  // Without keys the d-spacings take 0.1 m and 1 Angstrom.
  VsoGeometry geometry;
  geometry.distance = 0.1f;
  geometry.wavelength = 1.0e-10f;
  vso_geometry_load(geometry, status);

  while (status == st_good_value) {
    float x = 0, y = 0;
    // Leaves by break, not return, so that the restore at the end is reached.
    if (!one_click(c, pixel_help, x, y, status)) break;
    // A click on the far edge reads the last pixel of the region.
    const int ix = std::clamp(pixel_of(c.xmaxdat, c.xendelm, c.x_axis, x, status), 1, c.xendelm);
    const int iy = std::clamp(pixel_of(c.ymaxdat, c.yendelm, c.y_axis, y, status), 1, c.yendelm);
    std::vector<std::string> lines = {
        "Data coordinate = (" + g12(x) + "," + g12(y) + ")",
        "Pixel = (" + fio_field_i(ix, 5) + "," + fio_field_i(iy, 5) + ")",
        "Pixel intensity = " + g12(value_at(c, ix, iy)),
        "Average 3*3 intensity = " + g12(window_mean(c, ix, iy, 1)),
        "Average 5*5 intensity = " + g12(window_mean(c, ix, iy, 2))};
    if (geometry.defined) {
      const float dx = (x - geometry.x_beam) * c.x_pixel_size;
      const float dy = (y - geometry.y_beam) * c.y_pixel_size;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float two_theta = std::atan(r / geometry.distance);
      // Bragg's law with half the scattering angle. For r = distance = 0.1 m, two_theta is 45
      // degrees and a wavelength of 1 Angstrom gives d = 1.307 Angstroms. At r = 0 the division
      // gives infinity, which the test in the loop catches.
      const float d = geometry.wavelength / (2.0f * std::sin(two_theta / 2.0f));
      for (int order = 1; order <= 3; ++order) {
        const std::string label = "d spacing (order = " + std::to_string(order) + ") = ";
        // On the beam centre there is no scattering angle to give a spacing.
        lines.push_back(std::isfinite(d) && d > 0.0f
                            ? label + fio_field_g(order * d * 1.0e10, 10, 5, true) + " Angstroms"
                            : label + "(none at the beam centre)");
      }
    }
    lower_message_top(gy2, mx1, my1, mx2, my2, status);
    gs_message(lines, status);
  }
  // A status of its own lets the restore be tried after an error and keeps it from altering the
  // status handed back.
  int restore = st_good_value;
  gs_set_message(mx1, my1, mx2, my2, restore);
}

void vso_distance(VsoDataSet& current, VsoDataSet&, int& status) {
  constexpr const char* position = "Subroutine VSO_DISTANCE V0.4";
  const VsoDataSet& c = current;
  if (!vso_dimensions_ok(position, c, status)) return;
  io_write("", status);
  float x[2] = {}, y[2] = {};
  int given = 2;
  gs_inps_fcoordinates(c,
                       {.prompt = "ENTER POINTS FOR DISTANCE CALCULATION",
                        .help = distance_help,
                        .draw = true,
                        .max_points = 2},
                       given, x, y, status);
  if (status == st_escape_value) return st_def_system(status);
  if (status != st_good_value) return;
  if (given < 2) {
    io_write("WARNING: Two points are needed to measure a distance", status);
    return;
  }
  float px[2] = {}, py[2] = {};
  for (int k = 0; k < 2; ++k) {
    // The distance is taken in pixel coordinates so that the scale of the data axes does not
    // enter; the axes are used up to xnumdat and ynumdat, not just to the region's end.
    ma_dc2pixc(c.xmaxdat, c.xnumdat, c.x_axis, x[k], px[k], status);
    ma_dc2pixc(c.ymaxdat, c.ynumdat, c.y_axis, y[k], py[k], status);
  }
  const float dx = px[1] - px[0], dy = py[1] - py[0];
  io_write("INFO: Distance between coordinates = " +
               fio_field_f(std::sqrt(dx * dx + dy * dy), 9, 2) + " pixels",
           status);
  // Scaling each component before the root allows for pixels that are not square. Steps of 3 and 4
  // pixels at 0.0001 m give 5.00 pixels and 0.5 millimetres.
  const float mx = dx * c.x_pixel_size, my = dy * c.y_pixel_size;
  io_write("INFO: Distance between coordinates = " +
               fio_field_g(1000.0f * std::sqrt(mx * mx + my * my), 14, 7, false) + " millimetres",
           status);
  io_write("", status);
}

void vso_saturated(VsoDataSet& current, VsoDataSet&, int& status) {
  constexpr const char* position = "Subroutine VSO_SATURATED V0.3";
  const VsoDataSet& c = current;
  if (!vso_region_ok(position, c, status)) return;
  float threshold = vso_display_kept().saturated_threshold;
  gs_inpr(false, 0.0f, 0.0f, true, "THRESHOLD VALUE (INCLUSIVE)", threshold_help, real_error,
          threshold, status);
  if (status != st_good_value) return;
  // Stored only after a good entry, so a failed prompt leaves the old threshold as the next
  // default.
  vso_display_kept().saturated_threshold = threshold;
  int count = 0;
  ma_saturated(c.xmaxdat, c.ymaxdat, c.data, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
               threshold, count, status);
  if (status != st_good_value) return;
  const std::string line[1] = {"INFO: Number of pixels equal and above threshold value = " +
                               fio_field_i(count, 12)};
  gs_fprompt(line, status);
  io_write(line[0], status);
}
