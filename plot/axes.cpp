// Axis frames, ticks and numbering.
#include "plot/axes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "graphics/attributes.h"
#include "graphics/primitives.h"
#include "graphics/transform.h"
#include "maths/statistics.h"
#include "plot/gs_codes.h"
#include "plot/plot_settings.h"
#include "plot/styled_shapes.h"
#include "services/number_to_text.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// log10(2) .. log10(9).
constexpr std::array<float, 8> log_multiples = {0.30103f,   0.4771213f, 0.60206f,  0.69897f,
                                                0.7781513f, 0.845098f,  0.90309f,  0.9542425f};

// Page units of character height per unit of height factor.
constexpr float number_height = 0.0166667f;

// Kernel text alignments.
constexpr int align_left = 1, align_centre = 2, align_right = 3;
constexpr int align_top = 1, align_base = 4, align_cap_half = 6;

// Ends a two-point tick across the axis at `along`.
void tick(bool horizontal, float along, float position, bool low, bool high, float length,
          int& status) {
  // A side whose flag is off contributes no length, so with both flags off the two points coincide
  // at `position`. A tick at position 2 with length 0.5 and only the low flag set runs from 1.5 to
  // 2.
  const float from = low ? position - length : position;
  const float to = high ? position + length : position;
  float x[2], y[2];
  if (horizontal) {
    x[0] = x[1] = along;
    y[0] = from;
    y[1] = to;
  } else {
    y[0] = y[1] = along;
    x[0] = from;
    x[1] = to;
  }
  dg_polyline(2, x, y, status);
}

// The decades a logarithmic range start..end covers whole, with the
// tolerance that lets a start just below a decade take it.
void decades(float start, float end, float tolerance, int& first, int& last) {
  // Truncation goes towards zero, which already rounds a negative start up, so only a start of 0
  // or more needs the tolerance added. With 0.9999, a start of 1.3 becomes 2.2999 and gives 2,
  // 2.00005 still gives 2, and -1.3 gives -1.
  first = static_cast<int>(start >= 0.0f ? std::trunc(start + tolerance) : std::trunc(start));
  // The mirror case: a positive end truncates down by itself, a negative one needs the tolerance
  // taken off. An end of 2.7 gives 2 and -0.5 gives -1. A range inside one decade, such as
  // 1.2..1.8, yields first 2 and last 1, so loops from first to last do not run.
  last = static_cast<int>(end >= 0.0f ? std::trunc(end) : std::trunc(end - tolerance));
}

// How the numbers of one axis are written. The inquiry in number_style fills the members by
// reference, so their order in that call matters more than their order here.
struct NumberStyle {
  bool draw = false;
  int font = 1, colour = 1;
  float height = 1, width = 1, spacing = 0;
  int field = 5, fraction = 2;
  bool shorten = true, constant = true;
};

// Reads the settings of the x or the y axis into one common form, so that the enumeration routines
// need no branch of their own. A failure shows only in `status`, which callers test before they
// use the result.
NumberStyle number_style(bool horizontal, int& status) {
  NumberStyle n;
  if (horizontal)
    gs_inq_xaxisenum(n.draw, n.font, n.colour, n.height, n.width, n.spacing, n.field, n.fraction,
                     n.shorten, n.constant, status);
  else
    gs_inq_yaxisenum(n.draw, n.font, n.colour, n.height, n.width, n.spacing, n.field, n.fraction,
                     n.shorten, n.constant, status);
  return n;
}

// Numbers on the low side hang below a horizontal axis or end left of a
// vertical one.
void number_alignment(bool horizontal, bool low, int& h, int& v) {
  if (horizontal) {
    h = align_centre;
    v = low ? align_top : align_base;
  } else {
    h = low ? align_right : align_left;
    v = align_cap_half;
  }
}

// Fetches the scale factors that turn page units into data units. Callers divide by them, so a
// factor must not be 0.
void scaling(float& sx, float& sy, int& status) {
  sx = 1.0f;
  sy = 1.0f;
  dg_inq_scaling(sx, sy, status);
}

}  // namespace

// Works in double and narrows to float only when storing the results. For 3..47, d is 4.4, p is 1
// and the step becomes 5; the first tick is 5 and the number trunc(42 / 5) + 1 = 9, giving ticks 5
// to 45. On an error the three results are left as they were.
void gs_cal_ticks(float minimum, float maximum, float& first, float& interval, int& number,
                  int& status) {
  constexpr const char* position = "Subroutine GS_CAL_TICKS V0.1";
  if (st_bad(position, status)) return;
  // Written as a negated comparison so that a NaN limit is refused as well as a reversed or empty
  // range.
  if (!(minimum < maximum)) return st_set(gs_bad_x_order, position, status);
  const double lo = minimum, hi = maximum;
  const double d = (hi - lo) / 10.0;
  const double p = ma_dmultiplier(d);
  const double n = d / p;
  // The limits lie 5% above 1, 2 and 5, so a range slightly over a round size keeps the finer
  // step. With n between 1 and 10 the range then spans between about 4 and 10.5 intervals.
  const double step = n <= 1.05 ? 1.0 : n <= 2.1 ? 2.0 : n <= 5.25 ? 5.0 : 10.0;
  const double iv = p * step;
  double f = std::round(lo / iv) * iv;
  // Rounding to the nearest multiple can land below the minimum. For 12..112 the interval is 10
  // and 12 rounds to 10, so the first tick moves up to 20. The small allowance keeps a tick that
  // is below the minimum by rounding error alone.
  if (lo - f > (hi - lo) / 10000.0) f += iv;
  first = static_cast<float>(f);
  interval = static_cast<float>(iv);
  // The added 0.00001 saves the last tick when the division comes out just short of a whole
  // number; the 1 counts the tick at f itself.
  number = static_cast<int>(std::trunc((hi - f) / iv + 0.00001)) + 1;
}

void gs_linticks(bool horizontal, float start, float end, float position, float first,
                 float interval, int number, int small_ticks, bool low_ticks, bool high_ticks,
                 float large_length, float small_length, int& status) {
  constexpr const char* where = "Subroutine GS_LINTICKS V0.1";
  if (st_bad(where, status)) return;
  if (!(start < end)) return st_set(gs_bad_x_order, where, status);
  if (number < 0 || small_ticks < 0 || small_ticks > 100)
    return st_set(gs_bad_integer, where, status);
  if (large_length < 0.0f || small_length < 0.0f) return st_set(gs_bad_real, where, status);
  if (horizontal)
    gs_line(start, position, end, position, status);
  else
    gs_line(position, start, position, end, status);
  // Each place is computed from the index instead of by repeated addition, so rounding errors do
  // not build up along the axis. The loop also stops at the first kernel error.
  for (int i = 0; i < number && status == st_good_value; ++i)
    tick(horizontal, first + static_cast<float>(i) * interval, position, low_ticks, high_ticks,
         large_length, status);
  if (small_ticks == 0) return;
  // n small ticks divide an interval into n + 1 parts: 4 ticks in an interval of 5 stand 1 apart.
  const float sub = interval / static_cast<float>(small_ticks + 1);
  // Starting at -1 fills the stretch before the first large tick, and running to `number` carries
  // the small ticks on past the last one. With start 3, first 5, interval 5 and 4 small ticks, j =
  // -1 offers 1, 2, 3 and 4, of which the range test keeps 3 and 4.
  for (int j = -1; j <= number && status == st_good_value; ++j) {
    const float base = first + static_cast<float>(j) * interval;
    for (int k = 1; k <= small_ticks && status == st_good_value; ++k) {
      const float at = base + static_cast<float>(k) * sub;
      if (at >= start && at <= end)
        tick(horizontal, at, position, low_ticks, high_ticks, small_length, status);
    }
  }
}

void gs_alogticks(bool horizontal, float start, float end, float position, bool low_ticks,
                  bool high_ticks, float large_length, float small_length, int& status) {
  constexpr const char* where = "Subroutine GS_ALOGTICKS V0.1";
  if (st_bad(where, status)) return;
  if (!(start < end)) return st_set(gs_bad_x_order, where, status);
  if (large_length < 0.0f || small_length < 0.0f) return st_set(gs_bad_real, where, status);
  if (horizontal)
    gs_line(start, position, end, position, status);
  else
    gs_line(position, start, position, end, status);
  int first = 0, last = 0;
  decades(start, end, 0.9999f, first, last);
  for (int d = first; d <= last && status == st_good_value; ++d)
    tick(horizontal, static_cast<float>(d), position, low_ticks, high_ticks, large_length,
         status);
  // Beyond this span the small ticks are left out and the axis keeps its line and decade ticks.
  if (last - first > 20) return;
  // The multiples in a partly covered decade belong to the decade below it, hence first - 1. For a
  // start of 0.5, first is 1, and j = 0 supplies 0.60206 to 0.9542425, the places of 4 to 9. A
  // range inside one decade gets its small ticks this way too, though it has no large one.
  for (int j = first - 1; j <= last + 1 && status == st_good_value; ++j)
    for (float m : log_multiples) {
      const float at = static_cast<float>(j) + m;
      if (at >= start && at <= end)
        tick(horizontal, at, position, low_ticks, high_ticks, small_length, status);
    }
}

void gs_cal_enumfield(float first, float interval, int fraction, int& decimals, int& status) {
  if (st_bad("Subroutine GS_CAL_ENUMFIELD V0.1", status)) return;
  int most = 0;
  // `first` and `interval` stand for the whole series, since each number is `first` plus a
  // multiple of `interval`. Both are converted with trailing zeros dropped, so the text length
  // shows the decimals in use.
  for (float value : {first, interval}) {
    bool converted = false;
    std::string text;
    io_vtoc(value, 40, fraction, false, true, false, converted, text, status);
    if (status != st_good_value) return;
    const std::size_t point = text.find('.');
    int count = 0;
    if (point != std::string::npos) {
      const std::size_t end = text.find_last_not_of(' ');
      // Counts the characters after the point up to the last one that is not blank: in "0.25" the
      // point is at 1 and the end at 3, giving 2. Text without a point counts 0.
      count = static_cast<int>(end - point);
    }
    most = std::max(most, count);
  }
  decimals = most;
}

// Sets the height and alignment itself before drawing, while font and colour must already have
// been chosen by the caller through gs_textstyle. Both settings stay in force afterwards.
void gs_expont(float x, float y, int number_style, int horizontal_alignment,
               int vertical_alignment, bool multiplier, float exponent, int, float, float,
               float height, int& status) {
  constexpr const char* where = "Subroutine GS_EXPONT V0.2";
  if (st_bad(where, status)) return;
  if (number_style != 1 && number_style != 2) return st_set(gs_bad_integer, where, status);
  if (!(height > 0.0f)) return st_set(gs_bad_real, where, status);
  if (exponent < -99.0f || exponent > 99.0f) return st_set(gs_bad_integer, where, status);
  dg_textheight(height, status);
  bool converted = false;
  std::string text;
  if (number_style == 1) {
    // The exponent is converted with at most one decimal, so this form suits whole decades; a
    // place such as 0.30103 would lose its further digits.
    std::string power;
    io_vtoc(exponent, 30, 1, false, true, false, converted, power, status);
    text = (multiplier ? "*10E" : "10E") + power;
  } else {
    // The power is taken in double and rounded to at most two decimals when converted, which hides
    // the error of the stored logarithms: 0.30103 comes out as 2.
    const float value = static_cast<float>(std::pow(10.0, static_cast<double>(exponent)));
    io_vtoc(value, 8, 2, false, true, true, converted, text, status);
  }
  dg_textalignment(horizontal_alignment, vertical_alignment, status);
  dg_text(x, y, text, status);
}

// Numbers are placed at their true coordinates, but their text is divided by a common power of ten
// when they are very large or small. That power is then written once beside the axis.
void gs_linaxenum(bool horizontal, float first, float interval, int number,
                  float numbering_position, bool numbers_low, int& status) {
  constexpr const char* where = "Subroutine GS_LINAXENUM V0.4";
  if (st_bad(where, status)) return;
  if (number < 0) return st_set(gs_bad_integer, where, status);
  const NumberStyle n = number_style(horizontal, status);
  if (status != st_good_value) return;
  // Too small a height is reported on the terminal and ends the numbering without setting an error
  // code here. The test comes before the one on n.draw, so the message appears even with the
  // numbers switched off.
  if (n.height <= 0.001f) {
    char line[80];
    std::snprintf(line, sizeof line, "ERROR: GS_LINAXENUM: scale_factor_char= %10.3f",
                  static_cast<double>(n.height));
    io_write(line, status);
    return;
  }
  const float h = n.height * number_height;
  float gx1 = 0, gy1 = 0, gx2 = 1, gy2 = 1;
  gs_inq_dgpp(gx1, gy1, gx2, gy2, status);
  if (!n.draw || status != st_good_value) return;
  float sx = 1, sy = 1;
  scaling(sx, sy, status);
  int ha = 0, va = 0;
  number_alignment(horizontal, numbers_low, ha, va);
  // The height is a page measure and is divided by the y factor for both axis directions.
  gs_textstyle(n.font, n.colour, h / sy, n.width, n.spacing, 3, ha, va, 0.0f, 1.0f, status);
  if (status != st_good_value) return;

  // A power of ten takes very large or small numbers out; an axis whose
  // numbers are all 0 has none to take.
  const float last = first + static_cast<float>(number - 1) * interval;
  // In an evenly spaced series the largest magnitude sits at one of the two ends, so the numbers
  // between need no look.
  const float largest = std::max(std::fabs(first), std::fabs(last));
  const bool scaled = largest > 0.0f && (largest > 9999.9f || largest < 0.1f);
  // For numbers 0 to 50000 the divisor is 10000: the axis shows 0 to 5 and the label carries
  // exponent 4. With a largest value of 0.05 the divisor is 0.01 and the exponent -2.
  const double divisor = scaled ? ma_dmultiplier(largest) : 1.0;

  int decimals = n.fraction;
  bool keep_point = true, drop_zeros = false;
  // Without shortening, every number keeps its point and n.fraction decimals. Shortened numbers
  // either share one count of decimals, so 0 and 0.25 are both written with two, or each drop
  // their own trailing zeros. The shared count is taken from the divided values because those are
  // what gets printed.
  if (n.shorten) {
    keep_point = false;
    if (n.constant)
      gs_cal_enumfield(static_cast<float>(first / divisor), static_cast<float>(interval / divisor),
                       n.fraction, decimals, status);
    else
      drop_zeros = true;
  }
  for (int i = 0; i < number && status == st_good_value; ++i) {
    // `v` stays undivided because it is also the coordinate of the text; only the converted copy
    // is scaled.
    const float v = first + static_cast<float>(i) * interval;
    bool converted = false;
    std::string text;
    io_vtoc(static_cast<float>(v / divisor), n.field, decimals, keep_point, drop_zeros, false,
            converted, text, status);
    // A number that does not convert, or converts to blanks, is passed over and the rest still
    // appear; a bad status ends the loop through its condition.
    if (status != st_good_value || !converted || text.find_first_not_of(' ') == std::string::npos)
      continue;
    if (horizontal)
      dg_text(v, numbering_position, text, status);
    else
      dg_text(numbering_position, v, text, status);
  }
  if (!scaled || status != st_good_value) return;
  // Rounding removes the error of log10, so the exponent is a whole number.
  const float exponent = std::round(static_cast<float>(std::log10(divisor)));
  // The label's place is given in page units from the gs_inq_dgpp rectangle: right of and below
  // its lower right corner for a horizontal axis, left of and above its upper left corner for a
  // vertical one. It must be converted, since text is placed in data coordinates.
  const float px = horizontal ? gx2 + 0.01f : gx1 - 0.05f;
  const float py = horizontal ? gy1 - 0.05f : gy2 + 0.01f;
  const float x = dg_pc2wc(true, px, status);
  const float y = dg_pc2wc(false, py, status);
  gs_expont(x, y, 1, align_left, align_base, true, exponent, n.font, n.width, n.spacing, h / sy,
            status);
}

void gs_alogaxenum(bool horizontal, int number_style_code, float start, float end,
                   float numbering_position, bool numbers_low, int& status) {
  if (st_bad("Subroutine GS_ALOGAXENUM V0.5", status)) return;
  const NumberStyle n = number_style(horizontal, status);
  if (status != st_good_value || !n.draw) return;
  const float h = n.height * number_height;
  float sx = 1, sy = 1;
  scaling(sx, sy, status);
  int ha = 0, va = 0;
  number_alignment(horizontal, numbers_low, ha, va);
  gs_textstyle(n.font, n.colour, h / sy, n.width, n.spacing, 3, ha, va, 0.0f, 1.0f, status);
  // `at` serves both as the coordinate along the axis and as the exponent, because one data unit
  // is one decade. At 1.30103, style 2 writes 20.
  const auto label = [&](float at) {
    const float x = horizontal ? at : numbering_position;
    const float y = horizontal ? numbering_position : at;
    gs_expont(x, y, number_style_code, ha, va, false, at, n.font, n.width, n.spacing, h / sy,
              status);
  };
  int first = 0, last = 0;
  decades(start, end, 0.9999f, first, last);
  for (int d = first; d <= last && status == st_good_value; ++d) label(static_cast<float>(d));
  if (last - first > 2 || status != st_good_value) return;

  int candidates = 0;
  // Runs over the same places as the small ticks of gs_alogticks, so each labelled multiple falls
  // on a small tick.
  for (int j = first - 1; j <= last + 1; ++j)
    for (float m : log_multiples) {
      const float at = static_cast<float>(j) + m;
      if (at >= start && at <= end) ++candidates;
    }
  // Fewer multiples are labelled the more of them there are room for.
  const int total = (last - first + 1) + candidates;
  using Set = std::array<bool, 10>;  // index m = 2..9
  // Chosen by the decades and multiples inside the range together. For 0..1 there are 2 decades
  // and 8 multiples, total 10, so 2, 3, 4 and 6 are labelled; for 0..2 the total is 19 and only 3
  // is left.
  const Set set = total < 6     ? Set{0, 0, 1, 1, 1, 1, 1, 1, 1, 1}
                  : total <= 7  ? Set{0, 0, 1, 1, 1, 1, 1, 1, 1, 0}
                  : total == 8  ? Set{0, 0, 1, 1, 1, 1, 1, 0, 1, 0}
                  : total <= 12 ? Set{0, 0, 1, 1, 1, 0, 1, 0, 0, 0}
                  : total <= 16 ? Set{0, 0, 1, 0, 1, 0, 1, 0, 0, 0}
                  : total <= 18 ? Set{0, 0, 1, 0, 1, 0, 0, 0, 0, 0}
                                : Set{0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
  for (int j = first - 1; j <= last + 1 && status == st_good_value; ++j)
    for (std::size_t k = 0; k < log_multiples.size() && status == st_good_value; ++k) {
      // log_multiples[0] belongs to 2, so k + 2 is the index into `set`, whose first two entries
      // are placeholders.
      const float at = static_cast<float>(j) + log_multiples[k];
      if (at >= start && at <= end && set[k + 2]) label(at);
    }
}

void gs_linaxis(bool horizontal, float start, float end, float position, float first,
                float interval, int number, bool low_ticks, bool high_ticks, bool numbers,
                bool numbers_low, int& status) {
  constexpr const char* where = "Subroutine GS_LINAXIS V0.1";
  if (st_bad(where, status)) return;
  if (!(start < end)) return st_set(gs_bad_x_order, where, status);
  if (number < 0) return st_set(gs_bad_integer, where, status);
  float gaps[5] = {};
  gs_inq_graphlayout(gaps[0], gaps[1], gaps[2], gaps[3], gaps[4], status);
  float sx = 1, sy = 1;
  scaling(sx, sy, status);
  int line_type = 1, colour = 1, small_ticks = 0;
  float width = 1, large = 0, small = 0;
  if (horizontal)
    gs_inq_haxesstyle(line_type, width, colour, large, small, small_ticks, status);
  else
    gs_inq_vaxesstyle(line_type, width, colour, large, small, small_ticks, status);
  // Ticks stand at right angles to the axis, so their page lengths are divided by the factor of
  // the other direction. The gap to the numbers below follows the same rule.
  const float across = horizontal ? sy : sx;
  // Must come before the ticks, which are drawn in whatever line style is current.
  gs_linestyle(line_type, width, colour, status);
  gs_linticks(horizontal, start, end, position, first, interval, number, small_ticks, low_ticks,
              high_ticks, large / across, small / across, status);
  if (!numbers) return;
  const float gap = horizontal ? gaps[1] / sy : gaps[0] / sx;
  gs_linaxenum(horizontal, first, interval, number,
               numbers_low ? position - gap : position + gap, numbers_low, status);
}

void gs_alogaxis(bool horizontal, int number_style_code, float start, float end, float position,
                 bool low_ticks, bool high_ticks, bool numbers, bool numbers_low, int& status) {
  constexpr const char* where = "Subroutine GS_ALOGAXIS V0.4";
  if (st_bad(where, status)) return;
  if (!(start < end)) return st_set(gs_bad_x_order, where, status);
  float gaps[5] = {};
  gs_inq_graphlayout(gaps[0], gaps[1], gaps[2], gaps[3], gaps[4], status);
  float sx = 1, sy = 1;
  scaling(sx, sy, status);
  int line_type = 1, colour = 1, small_ticks = 0;
  float width = 1, large = 0, small = 0;
  if (horizontal)
    gs_inq_haxesstyle(line_type, width, colour, large, small, small_ticks, status);
  else
    gs_inq_vaxesstyle(line_type, width, colour, large, small, small_ticks, status);
  // As in gs_linaxis, lengths are scaled by the factor of the direction across the axis.
  const float across = horizontal ? sy : sx;
  gs_linestyle(line_type, width, colour, status);
  gs_alogticks(horizontal, start, end, position, low_ticks, high_ticks, large / across,
               small / across, status);
  if (!numbers) return;
  const float gap = horizontal ? gaps[1] / sy : gaps[0] / sx;
  gs_alogaxenum(horizontal, number_style_code, start, end,
                numbers_low ? position - gap : position + gap, numbers_low, status);
}

// Takes the ranges, styles and log or linear choice first, then draws the x pair and the y pair of
// axes.
void gs_axisframe(int& status) {
  if (st_bad("Subroutine GS_AXISFRAME V0.6", status)) return;
  float x1 = 0, y1 = 0, x2 = 1, y2 = 1;
  gs_inq_dddr(x1, y1, x2, y2, status);
  int x_style = 0, y_style = 0;
  gs_inq_axesstyle(x_style, y_style, status);
  bool x_in = false, x_out = true, y_in = false, y_out = true;
  gs_inq_framestyle(x_in, x_out, y_in, y_out, status);
  bool x_linear = true, y_linear = true;
  gs_inq_axesloglin(x_linear, y_linear, status);
  if (status != st_good_value) return;

  bool automatic = true;
  float first = 0, interval = 1;
  int number = 0;
  if (x_linear) {
    gs_inq_xlticks(automatic, first, interval, number, status);
    if (automatic) {
      gs_cal_ticks(x1, x2, first, interval, number, status);
      // Stored with the automatic flag still true, so the next frame computes the ticks afresh,
      // while other code can read the values used here.
      gs_set_xlticks(true, first, interval, number, status);
    }
  }
  // Captures first, interval and number by reference. The y part below reuses these variables, so
  // both horizontal axes must be drawn before it starts.
  const auto horizontal_axis = [&](float at, bool low, bool high, bool numbers, bool below) {
    if (x_linear)
      gs_linaxis(true, x1, x2, at, first, interval, number, low, high, numbers, below, status);
    else
      gs_alogaxis(true, 2, x1, x2, at, low, high, numbers, below, status);
  };
  horizontal_axis(y1, x_out, x_in, true, true);
  // Inward ticks point up from the bottom axis but down from the top one, so the in and out flags
  // change places. Style 0 draws the top axis with numbers, style 2 without; any other value
  // leaves it out.
  if (x_style == 0 || x_style == 2) horizontal_axis(y2, x_in, x_out, x_style == 0, false);

  if (y_linear) {
    gs_inq_ylticks(automatic, first, interval, number, status);
    if (automatic) {
      gs_cal_ticks(y1, y2, first, interval, number, status);
      gs_set_ylticks(true, first, interval, number, status);
    }
  }
  const auto vertical_axis = [&](float at, bool low, bool high, bool numbers, bool left) {
    if (y_linear)
      gs_linaxis(false, y1, y2, at, first, interval, number, low, high, numbers, left, status);
    else
      gs_alogaxis(false, 2, y1, y2, at, low, high, numbers, left, status);
  };
  vertical_axis(x1, y_out, y_in, true, true);
  // The right axis mirrors the left one in the same way, with y_style deciding on its presence and
  // its numbers.
  if (y_style == 0 || y_style == 2) vertical_axis(x2, y_in, y_out, y_style == 0, false);
}
