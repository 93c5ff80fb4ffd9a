// The peak search command: its control form, the search, the peaks file
// and the statistics tables.
#include "graphics/workstations.h"
#include "series/peak_control.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "services/geometry_record.h"
#include "formats/codecs/fixed_fields.h"
#include "graphics/devices.h"
#include "gui/form_rows.h"
#include "gui/forms.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "plot/graphs.h"
#include "plot/page_control.h"
#include "series/peak_editing.h"
#include "series/series_kept.h"
#include "services/file_replace.h"
#include "services/memory.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

// Searches the region of interest of the current image for peaks and reports them as drawn marks,
// a text file and two tables. The settings live in the kept series state: they are filled from the
// stored keys on the first run, changed by an accepted form and then written back to the keys. The
// search puts its smoothed image in the memory data and its results in a VsoPeakList, which the
// drawing, the editor, the file writer and the statistics then share. The order matters, because
// the editor must finish before the list is saved and counted.
constexpr const char* position = "Subroutine VSO_GUI_PEAKSEARCH V0.17";

using PeakControl = VsoSeriesKept::PeakControl;
// Returns a reference into the kept state, so whatever the form changes is still there at the next
// search.
PeakControl& vso_pk_control() { return vso_series_kept().peak_control; }

// Must equal both the number of enumerators in Field and the number of rows in run_form. With too
// few rows the array would still compile, its last rows left without content.
constexpr int num_fields = 14;

// The enumerators index the form rows, so their order must be that of the rows in run_form. For
// example, spacing is 4 and the fifth row is "MIN. SPACING"; a row inserted without its enumerator
// would shift every later value into the wrong setting.
enum Field {
  blur, data_minimum, min_background, box, spacing, saturation, peak_sigma, bad_sigma,
  num_pixels, bad_weak, offset, gain, save_peaks, output_file
};

// Fills the kept settings and the caller's draw_bad, which is not part of the control record. The
// key names must match those in write_keys, or a saved value would not be found again.
void read_keys(PeakControl& c, bool& draw_bad, int& status) {
  VsoPeakSettings& s = c.settings;
  int r = 0;
  io_inq_ikeyvalue("PEAK_SEARCH_BLUR_SIZE", s.blur_size, r, status);
  io_inq_rkeyvalue("PEAK_SEARCH_DATA_LIMIT", s.data_minimum, r, status);
  io_inq_ikeyvalue("PEAK_SEARCH_BOX_SIZE", s.box_size, r, status);
  io_inq_ikeyvalue("PEAK_SEARCH_MIN_SPACING", s.min_spacing, r, status);
  // This key is read here but not written by write_keys, so a saturation value entered in the form
  // stays in the kept settings and does not alter the key.
  io_inq_rkeyvalue("#OVERLOAD_VALUE", s.saturation, r, status);
  io_inq_rkeyvalue("PEAK_SEARCH_PEAK_SIGMA", s.peak_sigma, r, status);
  io_inq_rkeyvalue("PEAK_SEARCH_BAD_SIGMA", s.bad_sigma, r, status);
  io_inq_ikeyvalue("PEAK_SEARCH_NUM_MINIMUM", s.min_candidates, r, status);
  io_inq_lkeyvalue("PEAK_SEARCH_DRAW_BAD", draw_bad, r, status);
  io_inq_rkeyvalue("PEAK_SEARCH_DET_OFFSET", s.detector_offset, r, status);
  io_inq_rkeyvalue("PEAK_SEARCH_DET_GAIN", s.detector_gain, r, status);
  io_inq_lkeyvalue("PEAK_SEARCH_OUTPUT", c.save_peaks, r, status);
  // Stops later searches from reading the keys again, which would replace the values the session
  // has kept.
  c.keys_read = true;
}

// Called from run_form once the form is accepted, so a cancelled form leaves the stored keys
// alone.
void write_keys(const PeakControl& c, bool draw_bad, int& status) {
  const VsoPeakSettings& s = c.settings;
  int r = 0;
  io_set_ikeyvalue("PEAK_SEARCH_BLUR_SIZE", s.blur_size, r, status);
  io_set_rkeyvalue("PEAK_SEARCH_DATA_LIMIT", s.data_minimum, r, status);
  io_set_ikeyvalue("PEAK_SEARCH_BOX_SIZE", s.box_size, r, status);
  io_set_ikeyvalue("PEAK_SEARCH_MIN_SPACING", s.min_spacing, r, status);
  io_set_rkeyvalue("PEAK_SEARCH_PEAK_SIGMA", s.peak_sigma, r, status);
  io_set_rkeyvalue("PEAK_SEARCH_BAD_SIGMA", s.bad_sigma, r, status);
  io_set_ikeyvalue("PEAK_SEARCH_NUM_MINIMUM", s.min_candidates, r, status);
  io_set_lkeyvalue("PEAK_SEARCH_DRAW_BAD", draw_bad, r, status);
  io_set_rkeyvalue("PEAK_SEARCH_DET_OFFSET", s.detector_offset, r, status);
  io_set_rkeyvalue("PEAK_SEARCH_DET_GAIN", s.detector_gain, r, status);
  io_set_lkeyvalue("PEAK_SEARCH_OUTPUT", c.save_peaks, r, status);
}

const std::string form_title[2] = {"CONTROL OF PEAK SEARCH VARIABLES",
                                   "(SAVED BETWEEN VENSO SESSIONS)"};

// Figures such as the 5 by 5 pixels and the 90% are plain text that no form field sets, so they
// must be edited by hand if the search changes.
const std::string form_info[] = {
    "The peak search finds Bragg peaks in the region of interest of the",
    "current image and estimates their intensities by a simple box",
    "integration above a local background.",
    "",
    "The image is first smoothed by a top-hat (box) filter of \"BLUR SIZE\"",
    "pixels square (1: no smoothing); the smoothed image is left in the",
    "\"memory\". Pixels of the smoothed image below \"DATA MINIMUM\", and",
    "masked pixels, are excluded.",
    "",
    "The image is searched in overlapping strips of rows. In each strip",
    "a background box of \"BOX SIZE\" columns slides along the strip; the",
    "mean and standard deviation of its background pixels are estimated",
    "iteratively, pixels more than \"PEAK SIGMA\" standard deviations above",
    "the mean being taken out as peak candidates, and pixels more than",
    "\"BAD SIGMA\" below it excluded. At least \"MIN BACKGROUND\" background",
    "pixels are needed for the statistics.",
    "",
    "A peak centre is a candidate pixel higher than its neighbours, with",
    "at least \"NUM PIXELS\" candidate pixels in the 5 by 5 pixels about",
    "it, and at least \"MIN. SPACING\" pixels from any other peak. The",
    "minimum spacing must be greater than the blur size.",
    "",
    "A peak whose surroundings rise above 90% of its height is \"bad\"",
    "(not isolated) and is not integrated. A peak whose centre reaches",
    "\"SATURATION\" is saturated. Good peaks are drawn as red crosses,",
    "saturated peaks as yellow crosses, bad saturated peaks as yellow",
    "asterisks, and bad non-saturated peaks as red asterisks when",
    "\"BAD WEAK\" is set.",
    "",
    "The intensity is the sum of the candidate pixels in a square about",
    "the centre less the mean background; its sigma is estimated from",
    "counting statistics with \"DET. GAIN\" and from the error of the",
    "background. \"DATA OFFSET\" is the detector's zero level.",
    "",
    "With \"SAVE PEAKS\" the X/Y positions, intensities, sigmas and",
    "D-spacings of the good peaks are written to \"OUTPUT FILE\", by",
    "default the name of the input file with the extension \".peaks\" in",
    "the current directory.",
};

// Shows the form until the blur size and spacing go together; false
// after "CANCEL" (nothing changed).
bool run_form(PeakControl& c, bool& draw_bad, std::string& output_name, int& status) {
  // The rows take their starting values through this reference. Nothing is written to the settings
  // until the loop below has ended, which is how a cancelled form leaves them unchanged.
  const VsoPeakSettings& s = c.settings;
  // Built once, outside the loop, so that the user's entries are still in the rows when the form
  // is shown again. The row limits cannot catch a bad pair: a blur of 9 and a spacing of 5 are
  // each within their own range.
  std::array<GsFormRow, num_fields> rows = {
      gs_integer_row("BLUR SIZE", "NUMBER OF PIXELS IN SMOOTHING",
                     "Enter size of top-hat smoothing box (pixels, 1: none)", true, 1, 9,
                     s.blur_size),
      gs_real_row("DATA MINIMUM", "MINIMUM ACCEPTED \"GOOD\" DATA VALUE",
                  "Enter the lowest value of a \"good\" pixel", true, 0.0f, 100000.0f,
                  s.data_minimum),
      gs_integer_row("MIN BACKGROUND", "MINIMUM NUMBER OF BACKGROUND PIXELS",
                     "Enter the minimum number of pixels for background statistics", true, 1,
                     10000, s.min_background),
      gs_integer_row("BOX SIZE", "SIZE OF BACKGROUND BOX",
                     "Enter the number of columns of the background box", true, 11, 51,
                     s.box_size),
      gs_integer_row("MIN. SPACING", "MINIMUM SPACING BETWEEN PEAKS",
                     "Enter minimum distance between peak centres (above the blur size)", true,
                     5, 30, s.min_spacing),
      gs_real_row("SATURATION", "DETECTOR SATURATION VALUE",
                  "Enter the value at which the detector saturates", true, 100.0f, 1.0e20f,
                  s.saturation),
      gs_real_row("PEAK SIGMA", "NUMBER OF SIGMA ABOVE MEAN",
                  "Enter the candidate threshold in standard deviations above the mean", true,
                  2.0f, 30.0f, s.peak_sigma),
      gs_real_row("BAD SIGMA", "NUMBER OF SIGMA BELOW MEAN",
                  "Enter the exclusion threshold in standard deviations below the mean", true,
                  5.0f, 30.0f, s.bad_sigma),
      gs_integer_row("NUM PIXELS", "MINIMUM NUMBER OF PIXELS IN A PEAK",
                     "Enter the candidate pixels needed in the 5 by 5 pixels about a centre",
                     true, 1, 25, s.min_candidates),
      gs_logical_row("BAD WEAK", "DRAW BAD BUT NON-SATURATED \"PEAKS\"",
                     "Enter \"YES\" to draw bad, non-saturated peaks", draw_bad),
      gs_real_row("DATA OFFSET", "DETECTOR OFFSET VALUE (DATA ZERO)",
                  "Enter the detector's zero level", true, 0.0f, 100000.0f, s.detector_offset),
      gs_real_row("DET. GAIN", "DETECTOR GAIN FACTOR",
                  "Enter the detector gain (counting statistics multiplier)", true, 0.01f,
                  10.0f, s.detector_gain),
      gs_logical_row("SAVE PEAKS", "SAVE PEAK X/Y/I IN ASCII FILE",
                     "Enter \"YES\" to save the peaks in a text file", c.save_peaks),
      gs_text_row("OUTPUT FILE", "NAME OF PEAK SEARCH OUTPUT FILE",
                  "Enter name of the peak search output file", gs_form_output_file,
                  output_name)};
  // Every row of this form is marked limited, the logical and file ones too.
  for (GsFormRow& r : rows) r.range = true;
  // Left in one of two ways: by returning false on a cancel or a bad status, or by breaking out
  // with a valid pair.
  for (;;) {
    int result = 0;
    gs_form_rows(form_title, form_info, rows, result, status);
    // A bad status and a cancel give the same false, so a caller that needs to tell them apart
    // must look at status.
    if (status != st_good_value || result == -1) return false;
    // The search refuses a spacing not above the blur size; the form asks again.
    if (rows[spacing].integer_value > rows[blur].integer_value) break;
    static const std::string pair[2] = {"\"MIN. SPACING\" MUST BE GREATER THAN \"BLUR SIZE\"",
                                        "CHANGE ONE OF THEM, OR CANCEL"};
    gs_fwarning(pair, status);
    if (status != st_good_value) return false;
  }
  // A writable name for the same settings that s refers to. Each value is taken from the row with
  // its own enumerator, and from its integer, real or logical member according to how that row was
  // made.
  VsoPeakSettings& n = c.settings;
  n.blur_size = rows[blur].integer_value;
  n.data_minimum = rows[data_minimum].real_value;
  n.min_background = rows[min_background].integer_value;
  n.box_size = rows[box].integer_value;
  n.min_spacing = rows[spacing].integer_value;
  n.saturation = rows[saturation].real_value;
  n.peak_sigma = rows[peak_sigma].real_value;
  n.bad_sigma = rows[bad_sigma].real_value;
  n.min_candidates = rows[num_pixels].integer_value;
  draw_bad = rows[bad_weak].logical_value;
  n.detector_offset = rows[offset].real_value;
  n.detector_gain = rows[gain].real_value;
  c.save_peaks = rows[save_peaks].logical_value;
  // A blank entry keeps the name the caller passed in, so output_name is not emptied by the form.
  if (!rows[output_file].text_value.empty()) output_name = rows[output_file].text_value;
  // Saved before the search runs, so the accepted settings are kept even if the search then fails.
  // The function still returns true if this changes status, which the caller tests separately.
  write_keys(c, draw_bad, status);
  return true;
}

// Puts the image back on the page after the form. With no open window or no defined data it does
// nothing, so the caller need not check first.
void redraw_image(const VsoDataSet& c, int& status) {
  if (!dg_window_open() || !c.defined) return;
  gs_mplot(true, c.xmaxdat, c.ymaxdat, c.data, c.mask, c.x_axis, c.y_axis, c.xstrelm, c.ystrelm,
           c.xendelm, c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel, status);
}

std::string count_line(const char* text, int n) { return text + fio_field_i(n, 6); }

}  // namespace

// Gives a bare name, which places the file in the current directory: "/data/run.1/img_001.tif"
// becomes "img_001.tif", then "img_001", then "img_001.peaks".
std::string vso_peaks_file_name(std::string_view input_name) {
  std::string_view base = input_name;
  // The directory has to go before the dot is looked for. In "/data/run.1/image" the last dot
  // belongs to the directory, and cutting there first would leave "/data/run".
  if (const std::size_t slash = base.find_last_of('/'); slash != std::string_view::npos)
    base.remove_prefix(slash + 1);
  // Cuts at the last dot alone, so "a.b.tif" gives "a.b.peaks".
  if (const std::size_t dot = base.find_last_of('.'); dot != std::string_view::npos)
    base = base.substr(0, dot);
  // The base is empty for an empty input name, for one ending in a slash, and for one such as
  // ".tif" whose only dot comes first.
  return base.empty() ? std::string("data.peaks") : std::string(base) + ".peaks";
}

bool vso_write_peaks_file(const std::string& file_name, const VsoPeakList& list,
                          int& status) {
  // Written beside the old file and put in its place only when whole: a
  // full disc keeps the old list, and a FIFO is refused, not waited on.
  IoReplacement replacement;
  bool not_regular = false;
  std::string reason;
  std::FILE* out = io_open_replacement_stream(file_name, "w", replacement, not_regular, reason);
  // This case gets a line of its own; for other failures to open, the false result is what the
  // caller's warning rests on.
  if (not_regular) io_write(io_not_regular_text(file_name), status);
  if (out == nullptr) return false;
  // The whole text is built in memory first, so a single write and a single length check cover the
  // file. Each record has fields of 10, 10, 12, 12 and 9 columns, with nothing added between them.
  std::string text = "      X         Y       INTENSITY      SIGMA    D (Angstroms) \n";
  for (int k = 0; k < list.num_peaks; ++k) {
    // The negated comparison also drops an intensity that is not a number, which a plain "less
    // than 0" test would let through. An intensity of exactly 0 is written.
    if (list.status[k] != vso_peak_good || !(list.intensity[k] >= 0.0f)) continue;
    fio_append_f(text, list.x[k], 10, 1);
    fio_append_f(text, list.y[k], 10, 1);
    fio_append_f(text, list.intensity[k], 12, 1);
    fio_append_f(text, list.sigma[k], 12, 1);
    fio_append_f(text, list.d[k], 9, 3);
    text += '\n';
  }
  // With an element size of 1, fwrite returns a count of bytes, so any short write makes the two
  // sizes differ.
  const bool whole = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  // Called after a short write as well, because the stream still has to be closed; whole tells it
  // whether the new file may take the place of the old.
  return io_close_replacement_stream(out, replacement, whole);
}

// Sorts the good peaks into two tables, by intensity over sigma and by D-spacing, and prints them.
// The list itself is not changed.
void vso_peak_statistics(const VsoPeakList& list, int& status) {
  // Lower bounds of the 16 printed rows. They must agree with the steps of 2, 3 and 5 used to
  // compute the row below, since the counting does not read this table.
  static constexpr float ratio_lower[16] = {0, 2, 4, 6, 8, 10, 13, 16, 19, 22, 25, 30, 35, 40, 45, 50};
  // Falling bounds: shell s runs from entry s down to entry s + 1, so 15 bounds make 14 shells.
  static constexpr float shell_bounds[15] = {1000.0f, 25.0f, 15.0f, 10.0f, 7.0f, 5.0f, 4.0f, 3.0f,
                                             2.5f,    2.0f,  1.8f,  1.7f,  1.6f, 1.5f, 0.0f};
  int ratio_count[16] = {};
  int shell_count[14] = {};
  double shell_sum[14] = {};
  double sum = 0.0;
  int contributing = 0;
  for (int k = 0; k < list.num_peaks; ++k) {
    // Keeps the division below away from a sigma that is zero, negative or not a number. Intensity
    // is not tested here, so a good peak with a negative one still counts.
    if (list.status[k] != vso_peak_good || !(list.sigma[k] > 0.0f)) continue;
    const double r = list.intensity[k] / list.sigma[k];
    sum += r;
    ++contributing;
    // Rows are numbered from 1 here, and 16 stands for ratios of 50 and above. A ratio of 17 gives
    // floor(7 / 3) + 6 = 8, index 7, whose lower bound is 16.
    int row = 16;
    if (r < 10.0) row = static_cast<int>(std::floor(r / 2.0)) + 1;
    else if (r < 25.0) row = static_cast<int>(std::floor((r - 10.0) / 3.0)) + 6;
    else if (r < 50.0) row = static_cast<int>(std::floor((r - 25.0) / 5.0)) + 11;
    // A negative ratio would fall before the table: -3 gives floor(-1.5) + 1 = -1, which is raised
    // to 1 and counted in the first row.
    ++ratio_count[std::max(row, 1) - 1];
    const float d = list.d[k];
    // Stays -1 when d is not a number, as every comparison then fails. Such a peak counts in the
    // average and the ratio table but in no shell.
    int shell = -1;
    // The two end shells are open: anything above 25 goes to the first, even beyond 1000, and
    // anything up to 1.5 to the last. In between, the larger bound belongs to the shell, so d =
    // 2.0 falls in shell 9, from 2.0 down to 1.8.
    if (d > 25.0f) shell = 0;
    else if (d <= 1.5f) shell = 13;
    else
      for (int s = 1; s < 13; ++s)
        if (d > shell_bounds[s + 1] && d <= shell_bounds[s]) shell = s;
    if (shell >= 0) {
      ++shell_count[shell];
      shell_sum[shell] += r;
    }
  }
  // No contributing peak: the average is shown as 0.
  io_write("INFO: Average I / Sigma(I) of found peaks = " +
               fio_field_f(contributing > 0 ? sum / contributing : 0.0, 10, 2),
           status);
  io_write("INFO: Number of peaks with given ranges of estimated I / sigma(I)", status);
  io_write("      Lower    Upper   Number", status);
  for (int row = 0; row < 16; ++row) {
    // The last row has no next bound to read, so a fixed 100000.0 is printed; the ratio itself is
    // not limited to that.
    const std::string upper =
        row == 15 ? fio_field_f(100000.0, 8, 1) : fio_field_f(ratio_lower[row + 1], 5, 1);
    io_write("     " + fio_field_f(ratio_lower[row], 5, 1) + " to " + upper + ": " +
                 fio_field_i(ratio_count[row], 5),
             status);
  }
  io_write("", status);
  io_write("INFO: Number of peaks within given resolution ranges and average I / sigma(I)",
           status);
  io_write("      Lower    Upper  Number <I/sigma(I)>", status);
  for (int s = 0; s < 14; ++s) {
    // 1000.0 needs six characters where the other bounds fit in five, hence the separate width.
    const std::string first =
        s == 0 ? fio_field_f(1000.0, 6, 1) : fio_field_f(shell_bounds[s], 5, 1);
    // An empty shell shows a mean of 0 and avoids dividing zero by zero.
    const double mean = shell_count[s] > 0 ? shell_sum[s] / shell_count[s] : 0.0;
    io_write("     " + first + " to " + fio_field_f(shell_bounds[s + 1], 5, 1) + ": " +
                 fio_field_i(shell_count[s], 6) + fio_field_f(mean, 8, 2),
             status);
  }
  io_write("", status);
}

// With show_form false the search runs at once on the kept settings and the default file name. The
// caller owns the list and draw_bad, and both carry the results back.
void vso_gui_peaksearch(bool edit, std::string_view input_name, bool show_form,
                        VsoDataSet& current, VsoDataSet& memory, VsoPeakList& list,
                        bool& draw_bad, int& status) {
  VsoDataSet& c = current;
  if (!vso_dimensions_ok(position, c, status)) return;
  // The search writes its smoothed image to this array, so the command stops here, before reading
  // keys or showing the form.
  if (memory.data == nullptr) {
    io_write("WARNING: The memory arrays do not exist: no room for the smoothed image", status);
    return;
  }
  PeakControl& control = vso_pk_control();
  // Worked out afresh from the input name on each call. A name typed in the form replaces it for
  // this search alone, while the choice to save is kept.
  std::string output_name = vso_peaks_file_name(input_name);
  if (!control.keys_read) read_keys(control, draw_bad, status);
  if (show_form) {
    const bool accepted = run_form(control, draw_bad, output_name, status);
    // Comes before the test of accepted, so the image returns after a cancel as well.
    redraw_image(c, status);
    if (!accepted || status != st_good_value) return;
  }
  static const std::string working[1] = {"WORKING: PEAK SEARCHING"};
  gs_fprompt(working, status);
  // Brings the message out before the search begins, since nothing else is drawn until the search
  // returns.
  gs_update(status);
  // Timed on a clock of its own: the elapsed time of the run in single
  // precision loses the milliseconds of a search once the run is long.
  const auto start = std::chrono::steady_clock::now();
  int overflow = 0;
  // The search is confined to the region limits of the current data, and the former contents of
  // the memory array are replaced.
  vso_peaksearch(c.x_pixel_size, c.y_pixel_size, 1, true, control.settings, c.xmaxdat,
                 c.ymaxdat, c.data, c.mask, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
                 memory.data, overflow, list, status);
  if (status != st_good_value) return;
  const double taken =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  io_write("INFO: Time taken for search = " + fio_field_f(taken, 7, 2) + " seconds", status);
  // After an overflow the drawing, editing and saving are passed over, so an existing peaks file
  // is not replaced by a partial list. The statistics below still run.
  if (overflow == 1) {
    io_write("WARNING: Peak search failed: too many peaks for peak arrays", status);
  } else {
    // The counts' image is named first: in a log of a night's run they are many.
    const std::size_t slash = input_name.find_last_of('/');
    const std::string own =
        used_text(slash == std::string_view::npos ? input_name : input_name.substr(slash + 1));
    if (!own.empty()) io_write("INFO: Peaks of image " + own + ":", status);
    // num_peaks counts every entry, bad ones included: 120 entries with 20 bad are reported as 100
    // found.
    io_write(count_line("INFO: Number of peaks found = ", list.num_peaks - list.num_bad), status);
    io_write(count_line("INFO: Number of saturated peaks found = ", list.num_saturated), status);
    io_write(count_line("INFO: Number of bad \"peaks\" found = ", list.num_bad), status);
    if (list.num_peaks > 0) vso_draw_peaks(draw_bad, list, status);
    // Runs before the save and the statistics, so that any change made to the list reaches both.
    if (edit) vso_editpeaks(draw_bad, current, memory, list, status);
    if (status != st_good_value) return;
    // The file is not opened unless saving was chosen. A failed save gives a warning, and the
    // statistics are still printed.
    if (control.save_peaks && !vso_write_peaks_file(output_name, list, status))
      io_write("WARNING: Problem outputing peak search results", status);
  }
  vso_peak_statistics(list, status);
}
