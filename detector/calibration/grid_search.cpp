// The grid-peak search command.
#include "detector/calibration/grid_search.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "detector/calibration/grid_peaks.h"
#include "detector/calibration/grid_walk.h"
#include "detector/calibration/peak_centring.h"
#include "detector/calibration/peak_distortions.h"
#include "detector/calibration/vignetting.h"
#include "detector/detector_kept.h"
#include "services/memory.h"
#include "services/number_text.h"
#include "services/number_text.h"
#include "services/prompts.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

using GridSearchState = VsoDetectorKept::GridSearchState;
// Runs the grid-peak command from the clicks to the distortions. The answers live in one kept
// state, so each call offers those of the call before. A loop takes three clicks and the search
// parameters, builds a pixel and a sub-pixel template from them and measures the starting peaks,
// and it repeats until all three are found. The walk then fills the peak arrays in its wrapped
// layout. The rotation brings them into grid order, and only after that can the vignetting
// correction and the distortion calculation use them. The status is passed through the steps, and
// grid_result decides whether the steps after the walk run.
GridSearchState& vso_com_gridsearch() { return vso_detector_kept().grid_search; }

// Sets the search answers for the first call from the format kept under #INPUT_FORMAT. A failed
// look-up counts as "None", which, like any format but IMAGEQUANT, leaves the state as it was
// initialised.
void first_defaults(GridSearchState& p, int& status) {
  std::string format;
  int length = 0, result = 0;
  io_inq_keyvalue("#INPUT_FORMAT", length, format, result, status);
  if (result != 0) format = "None";
  format = format.substr(0, static_cast<std::size_t>(slen(format)));
  if (format == "IMAGEQUANT") {
    // The number of sub-pixels and the progress frequency are not set here, so they keep their
    // initial values for this format too.
    p.distance = 3;
    p.ratio = 0.2f;
    p.sigma = 1.3f;
    p.vignetting = false;
  }
  // Cleared for every format, so that a later call keeps the user's answers instead of putting
  // these defaults back.
  p.first_call = false;
}

std::string fixed(float value, int width, int decimals) {
  return io_fixed_text(value, width, decimals);
}
std::string integer(long long value, int width) { return io_integer_text(value, width); }

// A general-format field of width w with d significant digits: fixed point
// and four trailing blanks for 0.1 <= |v| < 10^d, else 0.ddE+nn.
std::string general(float value, int w, int d) {
  // The size is judged without its sign; the sign comes back through the value itself or the "-"
  // of the exponent form.
  const double a = std::fabs(static_cast<double>(value));
  if (a == 0.0) return fixed(0.0f, w - 4, d - 1) + "    ";
  // Both limits are moved by half a unit of the last digit, so the form is chosen by the rounded
  // value. With d = 2 fixed point covers 0.0995 up to just below 99.5.
  if (a >= 0.1 - 0.5 * std::pow(10.0, -d - 1) && a < std::pow(10.0, d) - 0.5) {
    // k becomes the number of digits before the point after rounding, and d - k decimals remain.
    // With d = 2, 12.3 gives k = 2 and no decimals; 9.96 also gives k = 2, because it rounds to
    // 10.
    int k = 0;
    while (k < d && a >= std::pow(10.0, k) - 0.5 * std::pow(10.0, k - d)) ++k;
    return fixed(value, w - 4, d - k) + "    ";
  }
  // e is the exponent that brings the mantissa into 0.1 to 1. With d = 2, 123.4 gives e = 3 and
  // mantissa 12, written 0.12E+03.
  int e = static_cast<int>(std::floor(std::log10(a))) + 1;
  double mantissa = std::round(a / std::pow(10.0, e) * std::pow(10.0, d));
  // Rounding can carry into an extra digit: 99.7 with d = 2 gives mantissa 100 and e = 2, which
  // becomes 10 and e = 3, written 0.10E+03.
  if (mantissa >= std::pow(10.0, d)) {
    mantissa /= 10.0;
    ++e;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%s0.%0*.0fE%c%02d", value < 0 ? "-" : "", d, mantissa,
                e < 0 ? '-' : '+', e < 0 ? -e : e);
  std::string s = text;
  // Pads on the left to width w. A longer text is returned whole, so the field may grow but loses
  // no digits.
  return s.size() < static_cast<std::size_t>(w) ? std::string(w - s.size(), ' ') + s : s;
}

// Asks the four search parameters directly into the kept state. The limits given here are what the
// later code rests on: at least one sub-pixel and a search distance of at least one pixel, both of
// which the walk checks again.
void ask_parameters(GridSearchState& p, int& status) {
  static const std::string range[] = {"Value must be within given range"};
  static const std::string distance_help[] = {
      "Enter the maximum number of pixels which a search for a new peak centre",
      "may move away from the centre predicted from the peaks found before.",
      "This does not affect the search for the starting three peaks, but all",
      "other peaks."};
  static const std::string ratio_help[] = {
      "Enter the minimum ratio of the maximum cross-correlation value for a new",
      "\"peak\" divided by the maximum cross-correlation value of the last found",
      "peak. This is used to discriminate against noise: too low a value and",
      "noise may be counted as peaks, too high and true peaks may be discarded."};
  static const std::string sigma_help[] = {
      "Enter the approximate standard deviation width of the peaks in pixels.",
      "An approximate value works, but gives less good centre estimates (the",
      "average centre is right, but the variance is higher). After a first",
      "\"FIND PEAKS\" the command \"LEARN HOLE PROFILE\" gives an averaged profile",
      "in the \"memory\", which can be fitted with a 2-D Gaussian in the \"FIT\"",
      "sub-menu."};
  static const std::string subpixel_help[] = {
      "More takes longer, but can give more accurate results"};
  io_inpi(true, 1, 100, true, "MAXIMUM PEAK SEARCH DISTANCE (PIXELS)", distance_help, range,
          p.distance, status);
  io_inpr(true, 0.0f, 0.99f, true, "PEAK DETECTION RATIO", ratio_help, range, p.ratio, status);
  io_inpr(true, 0.0f, 100000.0f, true, "PEAK STANDARD DEVIATION WIDTH (PIXELS)", sigma_help,
          range, p.sigma, status);
  io_inpi(true, 1, 100, true, "NUMBER OF SUB-PIXELS", subpixel_help, range, p.subpixels, status);
}

void position_line(const char* text, float x, float y, int& status) {
  io_write(std::string(text) + fixed(x, 12, 5) + fixed(y, 12, 5), status);
}

}  // namespace

long long vso_template_size(float sigma, int subpixels) {
  const float width = static_cast<float>(subpixels) * 6.0f * sigma;
  // The limit is applied before the conversion, because converting a double outside the range of
  // the integer type is undefined. It also leaves room for the doubling and the added one.
  const double f = std::floor(static_cast<double>(width));
  // Sizes far beyond any template are held where they cannot wrap.
  const long long whole = f > 1.0e15 ? 1000000000000000LL : static_cast<long long>(f);
  const long long side = 2 * (whole / 2) + 1;
  return side < 3 ? 3 : side;
}

// Results are written only after the starting peaks are accepted and the progress question is
// answered; a return before that leaves the arrays, counts and grid_result as they came in. A bad
// status just after the walk returns with the arrays still in the search layout and in pixel
// coordinates.
void vso_calibrate2dgrid(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                         int yendelm, const float* data, const float* x_axis, const float* y_axis,
                         const std::string& title, const std::string& xlabel,
                         const std::string& ylabel, const std::string& zlabel, int display_size,
                         int max_xpeaks, int max_ypeaks, float& grid_spacing, float& x_pixel_size,
                         float& y_pixel_size, int& grid_result, int& num_found, int& nx, int& ny,
                         float* x_peaks, float* y_peaks, float* x_distortions,
                         float* y_distortions, int& status) {
  static constexpr const char* position = "Subroutine VSO_CALIBRATE2DGRID V0.8";
  if (st_bad(position, status)) return;
  GridSearchState& p = vso_com_gridsearch();
  if (p.first_call) first_defaults(p, status);

  // Declared outside the loop because the walk after it still reads both templates through bare
  // pointers.
  std::vector<float> pixel_template, sub_template;
  int n = 3, m = 3;
  float xs = 0, ys = 0, xr = 0, yr = 0, xu = 0, yu = 0, last_value = 0.0f;
  // Left by the break only when all three starting peaks are measured; the other ways out return
  // from the command. Both warnings lead back to new clicks.
  for (;;) {
    pixel_template.clear();
    sub_template.clear();
    vso_initgridsearch(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, data, x_axis,
                       y_axis, title, xlabel, ylabel, zlabel, display_size, xs, ys, xr, yr, xu,
                       yu, status);
    // An escape is a normal way out: the status is put back, and the caller's results have not
    // been touched yet.
    if (status == st_escape_value) {
      st_def_system(status);
      return;
    }
    if (status != st_good_value) return;
    // The walk stores the second click as column 2 and the third as row 2, and the grid order
    // counts columns to the right and rows upwards. Vectors pointing the other way would turn that
    // order round.
    if (xr < xs || yu < ys) {
      io_write("WARNING: The horizontal peak search vector must point to the right and", status);
      io_write("         the vertical peak search vector must point upwards", status);
      continue;
    }
    ask_parameters(p, status);
    // Only the sub-pixel side needs testing, since with at least one sub-pixel the pixel template
    // is no larger. Sigma 10 with 20 sub-pixels gives 1201, above 1001, and the questions come
    // again. The status is tested first, so a failed prompt ends the loop.
    long long big = 0;
    while (status == st_good_value &&
           (big = vso_template_size(p.sigma, p.subpixels)) > vso_max_template) {
      io_write("WARNING: The sub-pixel peak template would have " + integer(big, 1) + " x " +
                   integer(big, 1) + " elements, more than the",
               status);
      io_write("         " + integer(vso_max_template, 1) + " x " +
                   integer(vso_max_template, 1) +
                   " allowed: enter a smaller peak width or fewer sub-pixels",
               status);
      ask_parameters(p, status);
    }
    if (status != st_good_value) return;
    // The narrowing to int loses nothing, because the loop above has held both sides to
    // vso_max_template.
    n = static_cast<int>(vso_template_size(p.sigma, 1));
    m = static_cast<int>(vso_template_size(p.sigma, p.subpixels));
    // Two templates of up to 1001 x 1001 reals, about 4 MB each. A failed allocation is turned
    // into a status code here, so no exception reaches the caller.
    try {
      pixel_template.assign(static_cast<std::size_t>(n) * n, 0.0f);
      sub_template.assign(static_cast<std::size_t>(m) * m, 0.0f);
    } catch (const std::bad_alloc&) {
      return st_set(io_no_memory, position, status);
    }
    vso_caltemplate(n, n, n, n, p.sigma, 1, pixel_template.data(), status);
    vso_caltemplate(m, m, m, m, p.sigma, p.subpixels, sub_template.data(), status);

    bool found_start = false, found_right = false, found_upper = false;
    // Measures one starting peak in place: x and y go in as the click and come out as the centre.
    // last_value is shared by the three calls.
    auto centre = [&](float& x, float& y, bool& found) {
      // The search distance is a fixed 5 here, not p.distance, as the help text of that question
      // tells the user.
      vso_findcentre(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, data, n, n, n, n,
                     pixel_template.data(), m, m, m, m, p.subpixels, sub_template.data(), 5, x,
                     y, found, last_value, status);
    };
    // The upper peak is measured last, so its correlation value is the one left in last_value, and
    // the first peak of the walk is compared with it.
    centre(xs, ys, found_start);
    centre(xr, yr, found_right);
    centre(xu, yu, found_upper);
    if (status != st_good_value) return;
    if (found_start && found_right && found_upper) {
      io_write("INFO: Starting peaks found O.K.", status);
      position_line("INFO: Starting peak is at position ", xs, ys, status);
      position_line("INFO: Next first grid axis peak is at position ", xr, yr, status);
      position_line("INFO: Next second grid axis peak is at position ", xu, yu, status);
      break;
    }
    io_write("WARNING: Problem finding the starting peaks, please re-enter", status);
  }

  static const std::string progress_help[] = {"Number of peaks between progress report messages"};
  static const std::string range[] = {"Value must be within given range"};
  io_inpi(true, 1, 100000, true, "PROGRESS REPORT FREQUENCY (PEAKS)", progress_help, range,
          p.progress, status);
  if (status != st_good_value) return;
  io_write(" ", status);
  io_write("INFO: Starting peak search, this takes some time for big grids", status);
  float elapsed0 = 0.0f, cpu = 0.0f;
  // Only the difference of the elapsed times is reported; the processor time is asked for because
  // the call returns both.
  io_times(elapsed0, cpu, status);

  // From here on the earlier results are given up.
  for (std::size_t k = 0, all = static_cast<std::size_t>(max_xpeaks) * max_ypeaks; k < all; ++k)
    x_peaks[k] = vso_missing_peak;
  // Set to a failure before the walk, so that a walk which returns early on a bad status or
  // argument cannot be taken for a found grid.
  grid_result = 2;
  num_found = nx = ny = 0;
  // Holds plain pointers to the data and the two templates, so neither vector may be resized or
  // emptied until the walk has returned. The template sizes appear twice because the arrays are
  // declared exactly as large as they are used.
  const VsoGridSearch search{xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, data, n, n,
                             n, n, pixel_template.data(), m, m, m, m, p.subpixels,
                             sub_template.data(), p.distance, p.ratio};
  // The numbers of columns left of and rows below the starting peak; the rotation needs them to
  // unwrap the layout.
  int left = 0, down = 0;
  vso_find2dgrid(search, xs, ys, xr, yr, xu, yu, p.progress, max_xpeaks, max_ypeaks, last_value,
                 grid_result, nx, ny, num_found, left, down, x_peaks, y_peaks, status);
  float elapsed1 = 0.0f;
  io_times(elapsed1, cpu, status);
  io_write("INFO: Number of peaks found = " + integer(num_found, 6), status);
  // nx by ny counts grid positions and can exceed the number of peaks found, since positions in
  // the quadrants may be missing.
  io_write("INFO: Number of grid peaks (X/Y) = " + integer(nx, 6) + integer(ny, 6) + " (" +
               integer(static_cast<long long>(nx) * ny, 8) + ")",
           status);
  io_write("INFO: Time taken = " + general(elapsed1 - elapsed0, 10, 2) + " seconds", status);
  if (status != st_good_value) return;

  // A grid that failed is not rotated; its arrays keep the search layout in pixel coordinates.
  if (grid_result == 0) {
    // The distortion arrays are lent as work space, which works because they have the size of the
    // peak arrays and get their real contents only at the end.
    vso_findrotate(xmaxdat, ymaxdat, xendelm, yendelm, x_axis, y_axis, max_xpeaks, max_ypeaks,
                   nx, ny, left, down, x_peaks, y_peaks, x_distortions, y_distortions, status);
    // The rotation used them as scratch: nothing measured is left in them.
    for (int j = 1; j <= ny; ++j)
      for (int i = 1; i <= nx; ++i)
        x_distortions[vso_peak_index(max_xpeaks, i, j)] =
            y_distortions[vso_peak_index(max_xpeaks, i, j)] = 0.0f;
  }
  // The walk is over. The search record still holds the old template addresses and must not be
  // used below this point.
  pixel_template = {};
  sub_template = {};

  static const std::string spacing_help[] = {
      "In order to calibrate the absolute pixel sizes and spatial distortion the",
      "distance between the centres of adjacent holes of the grid must be given."};
  // Asked even when the grid was not found, so the answer is stored in grid_spacing in either
  // case.
  io_inpr(true, 1.0f, 1000000.0f, true, "GRID SPACING (CENTRE TO CENTRE IN microns)",
          spacing_help, range, grid_spacing, status);
  static const std::string vignetting_help[] = {
      "An off-axis hole in a mask of some thickness casts a shadow which changes",
      "the apparent size and centre of the hole. \"YES\" corrects this very",
      "largely, assuming that the mask is orthogonal to the beam and that the",
      "walls of the holes are perpendicular to its surface."};
  static const std::string yes_no[] = {"Enter YES or NO"};
  io_inpl(true, false, true, true, "CORRECT OFF-AXIS MASK VIGNETTING", vignetting_help, yes_no,
          p.vignetting, status);
  // Must come before the distortions, so that they are computed from the corrected centres. It
  // also needs the grid order made by the rotation.
  if (p.vignetting && grid_result == 0)
    vso_vignetting(xstrelm, ystrelm, xendelm, yendelm, max_xpeaks, max_ypeaks, nx, ny, x_peaks,
                   y_peaks, status);
  // With any other grid_result the pixel sizes and distortions keep the values the caller passed
  // in.
  if (grid_result == 0)
    vso_2ddistortion(max_xpeaks, max_ypeaks, nx, ny, x_peaks, y_peaks, grid_spacing,
                     x_pixel_size, y_pixel_size, x_distortions, y_distortions, status);
}
