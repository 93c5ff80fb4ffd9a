// Imaging-plate decay correction.
#include "detector/response/decay.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "detector/detector_kept.h"
#include "services/prompts.h"
#include "services/row_blocks.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

using DecayState = VsoDetectorKept::DecayState;
// Hands out a reference to the kept state, not a copy, so an answer stored through it is still
// there when the correction is next run.
DecayState& vso_com_decay() { return vso_detector_kept().decay; }

// exp(-t / T), taken as 1 at t = 0 and 0 after it for T = 0.
double remaining(double t, double time_constant) {
  if (time_constant > 0.0) return std::exp(-t / time_constant);
  // A time constant of zero means the component vanishes at once. Keeping the value 1 at time zero
  // makes the two components of vso_decay_fraction still add up to 1 there, whatever the
  // constants.
  return t > 0.0 ? 0.0 : 1.0;
}

void write_lines(std::initializer_list<const char*> lines, int& status) {
  for (const char* line : lines) io_write(line, status);
}

// Returns false for any status other than good, so that callers can chain questions with || and
// stop at the first one that was left. The value is read and changed in place, which is why
// ask_decay passes local copies instead of the kept fields.
bool ask_real(float lower, float upper, const char* prompt, io_lines help, const char* error,
              float& value, int& status) {
  const std::string e[] = {error};
  io_inpr(true, lower, upper, true, prompt, help, e, value, status);
  return status == st_good_value;
}

}  // namespace

// Mean fraction of signal remaining when it was deposited evenly between t2 and t1 seconds before
// the reading. The mean is the exact integral of each exponential over the interval, weighted by
// p_fast and 1 - p_fast and divided by the interval length. With a single time constant of 100, t1
// = 0 and t2 = 100 it gives 100 * (1 - 0.368) / 100 = 0.632.
double vso_decay_fraction(double p_fast, double t_fast, double t_slow, double t1, double t2) {
  // An interval of no length, such as an exposure of 0 seconds, would divide zero by zero below,
  // so the decay is taken at the single time t1 instead.
  if (!(t2 > t1))
    return p_fast * remaining(t1, t_fast) + (1.0 - p_fast) * remaining(t1, t_slow);
  // T (exp(-t1/T) - exp(-t2/T)) tends to 0 with T, whatever t1.
  const auto part = [&](double time_constant) {
    if (!(time_constant > 0.0)) return 0.0;
    return time_constant * (remaining(t1, time_constant) - remaining(t2, time_constant));
  };
  return (p_fast * part(t_fast) + (1.0 - p_fast) * part(t_slow)) / (t2 - t1);
}

namespace {

// The questions of the correction on the kept answers: the decay model and
// the scanner's timing under full control, else the scan mode; then the
// exposure and the time to the scan. The time to scan one line comes back
// in `line_time`; false when the questions were left.
bool ask_decay(DecayState& s, double& line_time, int& status) {
  static const std::string yes_no[] = {"Enter \"YES\" or \"NO\""};
  static const std::string control_help[] = {
      "The default decay correction is set up for Fuji white or blue imaging",
      "plates read out by the Molecular Dynamics 400E scanner. The decay",
      "measurements were taken in the summer-mode operation of the experimental",
      "hall. For another scanner, another type of imaging plate, or data taken",
      "at a different temperature, the constants used to calculate the",
      "correction may need to be re-defined.",
      "Enter \"YES\" to define different decay fit constants, or scanner delay",
      "and read-out times."};
  // Each answer goes to a local copy first and reaches the kept state only once the status is
  // known to be good, so a question that is left does not disturb the value kept from before.
  bool full_control = s.full_control;
  io_inpl(true, false, true, true, "FULL USER CONTROL", control_help, yes_no, full_control,
          status);
  if (status != st_good_value) return false;
  s.full_control = full_control;

  if (full_control) {
    io_write("", status);
    write_lines({"The decay is approximated by the sum of two exponential decays. The",
                 "fraction of remaining signal t seconds after exposure F_t is defined by:", "",
                 "   F_t = P_fast * Exp(-t/T_fast)+ (1.0 - P_fast) * Exp(-t/T_slow)", "",
                 "where: P_fast is the proportion of the fast decay component",
                 "       T_fast is the time constant of the fast decay (in seconds)",
                 "       T_slow is the time constant of the slow decay (in seconds)", ""},
                status);
    const char* model_error = "Must be a valid real number within the given range";
    static const std::string p_help[] = {
        "Enter proportion that the fast decay makes to the intensity decay (P_fast)"};
    static const std::string tf_help[] = {
        "Enter time constant (in seconds) of the fast decay process (T_fast)"};
    static const std::string ts_help[] = {
        "Enter time constant (in seconds) of the slow decay process (T_slow)"};
    float p_fast = s.p_fast, t_fast = s.t_fast, t_slow = s.t_slow;
    if (!ask_real(0.0f, 1.0f, "PROPORTION FAST DECAY", p_help, model_error, p_fast, status) ||
        !ask_real(0.0f, 1.0e10f, "TIME CONSTANT OF FAST DECAY (SECONDS)", tf_help, model_error,
                  t_fast, status) ||
        !ask_real(0.0f, 1.0e10f, "TIME CONSTANT OF SLOW DECAY (SECONDS)", ts_help, model_error,
                  t_slow, status))
      return false;
    // The three model constants are stored together, after the last of them was accepted, so the
    // kept state does not mix new and old constants. Answers stored at this point stay even if a
    // later question is left.
    s.p_fast = p_fast;
    s.t_fast = t_fast;
    s.t_slow = t_slow;

    io_write("", status);
    write_lines({"The program calculates for each line in the image the average decay that",
                 "has taken place from the longest time from first exposure to the scan,",
                 "to the shortest time from the end of the exposure to the scan. To know",
                 "this it needs to know how long was the exposure, the time between the",
                 "exposure and the user start of the scan (both these questions are asked",
                 "later), the time from the user start of the scan (click with with the",
                 "mouse, or similar) to the physical scan of the first line of the image,",
                 "and the time to scan each line of the image. The time to scan each line",
                 "is calculated from the total time of the physical scan divided by the",
                 "number of scanned lines.", ""},
                status);
    const char* time_error = "Must be valid real number within given range";
    static const std::string start_help[] = {
        "Enter the number of seconds between the user request for the scan and",
        "the actual start of scanning the first line in the image"};
    static const std::string scan_help[] = {"Enter the number of seconds it takes to scan the image"};
    static const std::string lines_help[] = {
        "Enter the number of lines scanned in the time entered above"};
    static const std::string lines_error[] = {"Must be valid integer number within given range"};
    float start_up = s.start_up, scan_time = s.scan_time;
    if (!ask_real(0.0f, 1000.0f, "START-UP TIME (SECONDS)", start_help, time_error, start_up,
                  status) ||
        !ask_real(0.0f, 3600.0f, "IMAGE SCAN TIME (SECONDS)", scan_help, time_error, scan_time,
                  status))
      return false;
    s.start_up = start_up;
    s.scan_time = scan_time;
    int lines = s.scanned_lines;
    io_inpi(true, 1, 50000, true, "NUMBER OF SCANNED LINES", lines_help, lines_error, lines,
            status);
    if (status != st_good_value) return false;
    s.scanned_lines = lines;
    // The lower limit of 1 on the line count keeps this division defined. A scan of 600 seconds
    // over 2000 lines gives 0.3 seconds a line.
    line_time = static_cast<double>(s.scan_time) / s.scanned_lines;
  } else {
    static const std::string mode_help[] = {
        "Enter scan resolution mode: \"YES\" for 176 micron, \"NO\" for 88 micron"};
    bool mode_176 = s.mode_176;
    io_inpl(true, false, true, true, "176 MICRON SCAN (\"NO\" FOR 88 MICRON)", mode_help, yes_no,
            mode_176, status);
    if (status != st_good_value) return false;
    s.mode_176 = mode_176;
    // Seconds per scanned line for the two modes. Only the line time is chosen here: the decay
    // constants and the start-up time still come from the kept state, including values entered in
    // an earlier run under full control.
    line_time = mode_176 ? 0.1 : 0.2429;
  }

  static const std::string exposure_help[] = {"Enter the length of the exposure in seconds"};
  static const std::string elapse_help[] = {
      "Enter the time in seconds between the end of the exposure and the moment",
      "the scan was started by pressing the scan button on the computer. The",
      "delay between pressing the button and the physical start of the laser",
      "scan on the plate is known separately, as the start-up time."};
  float exposure = s.exposure, elapse = s.elapse;
  if (!ask_real(0.0f, 1.0e10f, "EXPOSURE LENGTH (SECONDS)", exposure_help,
                "Must be valid real number", exposure, status))
    return false;
  s.exposure = exposure;
  if (!ask_real(0.0f, 1.0e10f, "ELAPSE TIME (FROM END OF EXPOSURE TO SCAN, SECONDS)",
                elapse_help, "Must be valid real number", elapse, status))
    return false;
  s.elapse = elapse;

  return true;
}

// The factor of each row ystrelm..yendelm - 1: the mean remaining fraction
// of the region's last row over that of the row, the rows scanned from the
// last one of the image down; false, with a message, when the model leaves
// no signal to scale by.
bool decay_factors(const DecayState& s, double line_time, int ynumdat, int ystrelm, int yendelm,
                   std::vector<float>& factors, int& status) {
  // The shortest and longest times between exposure and the scan of the first line, measured from
  // the end and from the start of the exposure. An elapse of 300, a start-up of 10 and an exposure
  // of 60 seconds give a = 310 and b = 370.
  const double a = static_cast<double>(s.elapse) + s.start_up;
  const double b = a + s.exposure;
  // k counts the lines scanned before the row in question, so row ynumdat has k = 0 and row 1 has
  // k = ynumdat - 1. Both ends of the interval move by the same shift because the exposure length
  // is the same for every row. With 2000 rows at 0.1 seconds a line, row 1 is read 199.9 seconds
  // after row 2000.
  const auto mean_fraction = [&](int k) {
    const double shift = k * line_time;
    return vso_decay_fraction(s.p_fast, s.t_fast, s.t_slow, a + shift, b + shift);
  };
  const double reference = mean_fraction(ynumdat - yendelm);
  // Row yendelm is the reference, so its factor would be 1 and it is left out. A region of one row
  // therefore gives an empty list.
  const int rows = yendelm - ystrelm;  // rows ystrelm..yendelm - 1
  factors.assign(static_cast<std::size_t>(rows > 0 ? rows : 0), 0.0f);
  for (int j = ystrelm; j < yendelm; ++j) {
    // A row scanned later has lost more signal and is scaled up to the level of the reference row:
    // mean fractions of 0.50 for the reference and 0.40 for the row give 1.25.
    const double factor = reference / mean_fraction(ynumdat - j);
    // Catches a fraction that has dropped to zero: 0 / 0 gives NaN, a zero divisor gives infinity,
    // and a zero reference gives a factor of 0. Two time constants of 0 with any delay before the
    // scan end up here.
    if (!std::isfinite(factor) || !(factor > 0.0)) {
      io_write("ERROR: The decay model leaves no signal at these times; no correction", status);
      io_write("       has been applied", status);
      return false;
    }
    factors[static_cast<std::size_t>(j - ystrelm)] = static_cast<float>(factor);
  }
  return true;
}

}  // namespace

// Asks for the model and timing, works out one factor a row, then scales the region in place.
// Region limits are 1-based and inclusive, and xmaxdat is the distance between rows in the arrays.
// When the questions are left or the factors fail, data and variances stay untouched.
void vso_decay(int xmaxdat, int, int ynumdat, int xstrelm, int ystrelm, int xendelm,
               int yendelm, bool variances, float* data, float* variance_values, int& status) {
  static constexpr const char* position = "Subroutine VSO_DECAY V0.3";
  if (st_bad(position, status)) return;
  DecayState& s = vso_com_decay();
  double line_time = 0.0;
  if (!ask_decay(s, line_time, status)) return;
  // Factors for every row first, so that nothing is changed when the model
  // leaves no signal to scale by.
  std::vector<float> factors;
  if (!decay_factors(s, line_time, ynumdat, ystrelm, yendelm, factors, status)) return;

  const int width = xendelm - xstrelm + 1;
  const int block = row_block_rows(static_cast<std::size_t>(width) * sizeof(float));
  for_row_blocks(ystrelm, yendelm - 1, block, [&](int y0, int y1) {
    for (int y = y0; y <= y1; ++y) {
      const float f = factors[static_cast<std::size_t>(y - ystrelm)];
      // Turns 1-based pixel coordinates into an array offset; with xmaxdat = 1000, row 3 and
      // column 11 start at 2 * 1000 + 10 = 2010. The cast comes before the multiplication so that
      // the product is formed in std::size_t and not in int.
      const std::size_t start = static_cast<std::size_t>(y - 1) * xmaxdat + (xstrelm - 1);
      float* row = data + start;
      for (int i = 0; i < width; ++i) row[i] *= f;
      if (variances && variance_values != nullptr) {
        float* var = variance_values + start;
        // Scaling a value by f scales its variance by f squared, so a factor of 1.25 multiplies
        // the variance by 1.5625.
        const float f2 = f * f;
        for (int i = 0; i < width; ++i) var[i] *= f2;
      }
    }
  });

  // The first row of the region is scanned last, so with P_fast between 0 and 1 its factor is the
  // largest. With no rows to scale the reported factor is 1.
  const float largest = factors.empty() ? 1.0f : factors.front();
  char line[64];
  std::snprintf(line, sizeof line, "INFO: Maximum correction factor = %9.5f",
                static_cast<double>(largest));
  io_write(line, status);
}
