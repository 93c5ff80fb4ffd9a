// "CALIBRATION": the keyboard sub-menu, its run-long state, its command
// table and the handlers of the commands built so far.
#include "detector/calibration/calibration_menu.h"

#include <algorithm>
#include <array>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "detector/calibration/distortion_images.h"
#include "detector/calibration/grid_search.h"
#include "detector/calibration/hole_profile.h"
#include "detector/calibration/peak_distortions.h"
#include "detector/calibration/peak_review.h"
#include "detector/calibration/spline_fit.h"
#include "detector/detector_kept.h"
#include "detector/lut/lookup_table.h"
#include "detector/lut/lut_file.h"
#include "detector/response/decay.h"
#include "detector/response/flat_field.h"
#include "detector/response/linearise.h"
#include "detector/response/xrii_flat_field.h"
#include "detector/spline/distortion_function.h"
#include "detector/spline/spatial_correction.h"
#include "graphics/window_control.h"
#include "services/io_state.h"
#include "services/menu_choice.h"
#include "services/pager.h"
#include "services/prompts.h"
#include "services/reset_question.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

using CalibrationState = VsoDetectorKept::CalibrationState;
// Runs the calibration sub-menu: a loop reads a command word, finds it in a table and calls the
// handler there, which works on the current and memory data sets and on the state returned here.
// That state belongs to the detector's kept data, so peaks, fitted function and look-up table
// outlive a visit to the menu. Its flags order the work: peaks must be found before a fit, a
// function must be fitted or read before it is applied, and a table must be built or loaded before
// the fast correction. Handlers that lack what they need print a warning and suggest the command
// that supplies it. Each handler may also choose the default for the next prompt.
CalibrationState& vso_cal_state() { return vso_detector_kept().calibration; }

// What a handler receives from the menu loop, all by reference. The command member refers to the
// very string that the loop passes to io_menu, so assigning to it sets the next default; a handler
// that leaves it alone has its own word offered again.
struct CalCall {
  std::string& file_name;
  VsoDataSet& current;
  VsoDataSet& memory;
  std::string& command;  // the next default
};

using Handler = void (*)(CalCall&, int& status);

// Prints the warning without setting an error or a new default. The caller picks the default, as
// some set "EXIT" and others "FIT GRID PEAKS".
void refuse_function_b(int& status) {
  io_write("WARNING: No spatial calibration function exists present, you must \"FIT GRID\"",
           status);
  io_write("WARNING: to create a function.", status);
}

// Declared ahead because the command table names this handler, while its body needs the help
// column that is made from that table.
void list_commands(CalCall& c, int& status);
// Offers "?" next, and the list command offers "HELP" in turn, so a new user can step between the
// two with the default answer.
void help_text(CalCall& c, int& status) {
  vso_help_calibrate(status);
  c.command = "?";
}
// Empty on purpose: the loop itself tests for "EXIT" and "QUIT". The table still needs a handler
// to call for these two words.
void leave(CalCall&, int&) {}

void display_size(CalCall& c, int& status) {
  static const std::string help[] = {
      "Enter number of pixels to be displayed in \"FIND PEAKS\" (each dimension)"};
  static const std::string error[] = {"Enter integer with given range"};
  // The answer, from 50 to 5000, goes straight into the kept state, where the next peak search
  // reads it and later visits find it again.
  io_inpi(true, 50, 5000, true, "NUMBER OF PIXELS", help, error, vso_cal_state().display_size,
          status);
  c.command = "FIND PEAKS";
}

// Prints a notice and changes neither the state nor the default.
void kestrano(CalCall&, int& status) {
  io_write("WARNING: This option has been temporarily removed. Please request", status);
  io_write("         that it is re-instated, if you need it, by writing to the", status);
  io_write("         maintainers of this program.", status);
}

void input_function(CalCall& c, int& status) {
  CalibrationState& s = vso_cal_state();
  // The table belongs to the function being replaced, so it is marked undefined before the read.
  // The fast correction is then refused until a table is built or loaded again, even when the read
  // does not succeed.
  s.lut.lut_defined = false;
  vso_in_spatial(false, s.max_x, s.max_y, s.spline_file, s.return_state, s.function, status);
  // Both tests are needed: the file routine reports its own result in return_state, apart from the
  // general status.
  if (s.return_state == 0 && status == st_good_value) {
    s.function_defined = true;
    // A function from a file is taken to map distorted to ideal positions, whatever direction is
    // set for the measured peaks.
    s.function.distorted_to_ideal = true;
    c.command = "SPATIAL CORRECTION";
  } else {
    // The warning gets a status of its own, so an error from the read reaches the menu loop
    // unchanged.
    int own = st_good_value;
    io_write("WARNING: Interpolation function coefficients have not been input", own);
  }
}

void output_function(CalCall& c, int& status) {
  CalibrationState& s = vso_cal_state();
  // Set before the check, so "EXIT" is the next default whether or not there was a function to
  // save.
  c.command = "EXIT";
  if (!s.function_defined) return refuse_function_b(status);
  vso_out_spatial(s.function, s.max_x, s.max_y, status);
}

void spatial_correction(CalCall& c, int& status) {
  CalibrationState& s = vso_cal_state();
  // Function and memory are checked separately because the remedies differ: a missing function
  // leads to the fit, while missing memory arrays are made outside this sub-menu, hence "EXIT".
  if (!s.function_defined) {
    refuse_function_b(status);
    c.command = "FIT GRID PEAKS";
    return;
  }
  if (c.memory.data == nullptr) {
    io_write("WARNING: Memory arrays do not exist you must create them with \"DIMENSIONS\"",
             status);
    c.command = "EXIT";
    return;
  }
  VsoDataSet& cur = c.current;
  VsoDataSet& mem = c.memory;
  // Corrects the region of the current data into the memory arrays. Only the current data's
  // dimensions are passed, so the memory arrays must be laid out with the same ones.
  vso_corr_spatial(false, s.function, cur.xmaxdat, cur.ymaxdat, cur.x_axis, cur.y_axis, cur.data,
                   cur.xstrelm, cur.ystrelm, cur.xendelm, cur.yendelm, s.block_size, s.overload,
                   mem.x_axis, mem.y_axis, mem.data, status);
  c.command = "EXIT";
  if (status != st_good_value) return;
  // Reached only after a good correction, so a failed one does not get marked as a result. The
  // pixel sizes are set last, so those of the distortion function are the ones that stay, not
  // those of the input image.
  vso_result_in_memory(cur, mem);
  mem.x_pixel_size = s.function.x_pixel_size;
  mem.y_pixel_size = s.function.y_pixel_size;
}

// Shared refusal of the commands that need measured peaks; it makes "FIND PEAKS" the next default
// and leaves status as it is.
void refuse_peaks(CalCall& c, int& status) {
  io_write("WARNING: No peak centres have been found you must \"FIND PEAKS\"", status);
  c.command = "FIND PEAKS";
}

void find_peaks(CalCall& c, int& status) {
  CalibrationState& s = vso_cal_state();
  VsoDataSet& cur = c.current;
  // Unset: an escape at the clicks leaves the earlier peaks and flag alone.
  int result = -1;
  int num_found = 0;
  // Fills the kept position and distortion arrays directly, without a working copy, so a search
  // that starts and then fails overwrites the earlier peaks.
  vso_calibrate2dgrid(cur.xmaxdat, cur.ymaxdat, cur.xstrelm, cur.ystrelm, cur.xendelm,
                      cur.yendelm, cur.data, cur.x_axis, cur.y_axis, cur.title, cur.xlabel,
                      cur.ylabel, cur.zlabel, s.display_size, s.max_xpeaks, s.max_ypeaks,
                      s.grid_spacing, cur.x_pixel_size, cur.y_pixel_size, result, num_found,
                      s.x_num_peaks, s.y_num_peaks, s.x_peaks.data(), s.y_peaks.data(),
                      s.x_distortions.data(), s.y_distortions.data(), status);
  // Still -1 means that the search gave no result, so the flag, the counts and return_state stay
  // as they were and "FIND PEAKS" is offered again.
  if (result == -1) return;
  s.return_state = result;
  if (result == 0) {
    s.peaks_found = true;
    c.command = "DISPLAY DISTORTION";
    return;
  }
  // The arrays now hold a failed search: no peak command may use them, nor
  // counts beyond their dimensions.
  s.peaks_found = false;
  // With max_xpeaks at 100, a count of 130 becomes 100 and a count of -1 becomes 0.
  s.x_num_peaks = std::clamp(s.x_num_peaks, 0, s.max_xpeaks);
  s.y_num_peaks = std::clamp(s.y_num_peaks, 0, s.max_ypeaks);
}

// Computes the distortions anew from the kept peak positions, so a wrong grid spacing can be put
// right without another search.
void recalculate_distortion(CalCall& c, int& status) {
  CalibrationState& s = vso_cal_state();
  if (!s.peaks_found) return refuse_peaks(c, status);
  static const std::string help[] = {"Enter distance between adjacent peaks in microns"};
  static const std::string range[] = {"Value must be within given range"};
  // The spacing is stored in the kept state: it is also used by the next peak search and copied
  // into the next fitted function.
  io_inpr(true, 1.0f, 1000000.0f, true, "GRID SPACING (CENTRE TO CENTRE IN microns)", help,
          range, s.grid_spacing, status);
  vso_2ddistortion(s.max_xpeaks, s.max_ypeaks, s.x_num_peaks, s.y_num_peaks, s.x_peaks.data(),
                   s.y_peaks.data(), s.grid_spacing, c.current.x_pixel_size,
                   c.current.y_pixel_size, s.x_distortions.data(), s.y_distortions.data(),
                   status);
  c.command = "EXIT";
}

void inverse_distortion(CalCall& c, int& status) {
  CalibrationState& s = vso_cal_state();
  if (!s.peaks_found) return refuse_peaks(c, status);
  // Rewrites the peak arrays in place, so the direction flag must be turned over with them. The
  // next fit copies that flag into its function; a function fitted earlier keeps the direction it
  // was made with.
  vso_idealspace(s.max_xpeaks, s.max_ypeaks, s.x_num_peaks, s.y_num_peaks, s.x_peaks.data(),
                 s.y_peaks.data(), s.x_distortions.data(), s.y_distortions.data(), status);
  s.distortion_direction = !s.distortion_direction;
  io_write(s.distortion_direction
               ? "INFO: Distortion now defined from distorted grid to ideal grid"
               : "INFO: Distortion now defined from ideal grid to distorted grid",
           status);
  c.command = "FIT GRID PEAKS";
}

// Shared refusal of commands that write to the memory data set. The arrays are made in the main
// menu, so "EXIT" is the next default.
void refuse_memory(CalCall& c, int& status) {
  io_write("WARNING: Memory arrays do not exist you must create them with \"DIMENSIONS\"",
           status);
  c.command = "EXIT";
}

// The fit, the distortion images and the peak tools.

void fit_grid_peaks(CalCall& c, int& status) {
  CalibrationState& s = vso_cal_state();
  if (!s.peaks_found) return refuse_peaks(c, status);
  static const std::string help[] = {
      "Enter required maximum AVERAGE discrepancy between the calculated peak",
      "distortions and the values of the spline function at the corresponding",
      "positions. Note this is the AVERAGE value and does not mean the the",
      "function is better fitted for some peaks and worse for others. A value",
      "around the estimated error in calculated peak distortion should be",
      "about right."};
  static const std::string range[] = {"Value must be within given range"};
  io_inpr(true, 0.00001f, 1000.0f, true, "AVERAGE FIT DISCREPANCY (PIXELS)", help, range,
          s.fit_discrepancy, status);
  // An escape or an error at the prompt ends the command before anything of the fit has been
  // touched.
  if (status != st_good_value) return;
  const VsoDataSet& cur = c.current;
  // The fit works on a copy, so an error on the way leaves the kept function whole. The copy
  // replaces it once the fit has succeeded.
  VsoDistortionFunction fitted = s.function;
  // Axis values belong to pixel centres, so the limits go half a pixel further out to take in the
  // whole edge pixels. Axis values from 0.5 to 2047.5 give limits of 0.0 and 2048.0. Region bounds
  // count from 1, hence the -1 in the index.
  fitted.x_min = cur.x_axis[cur.xstrelm - 1] - 0.5f;
  fitted.y_min = cur.y_axis[cur.ystrelm - 1] - 0.5f;
  fitted.x_max = cur.x_axis[cur.xendelm - 1] + 0.5f;
  fitted.y_max = cur.y_axis[cur.yendelm - 1] + 0.5f;
  bool defined = s.function_defined;
  vso_vensogrid(s.max_xpeaks, s.max_ypeaks, s.x_num_peaks, s.y_num_peaks, s.fit_discrepancy,
                fitted.x_min, fitted.y_min, fitted.x_max, fitted.y_max, s.max_x, s.max_y,
                s.x_peaks.data(), s.y_peaks.data(), s.x_distortions.data(),
                s.y_distortions.data(), defined, fitted.x_distortion, fitted.y_distortion,
                status);
  if (status != st_good_value) return;
  // A fit can return with a good status and still no function. The flag is then cleared and the
  // kept function, though not overwritten, is refused by the other commands.
  s.function_defined = defined;
  if (!defined) return;
  // Units, spacing and direction are stored with the coefficients, because the pixel sizes or the
  // direction flag may change later while the function stays in use.
  fitted.x_pixel_size = cur.x_pixel_size;
  fitted.y_pixel_size = cur.y_pixel_size;
  fitted.grid_spacing = s.grid_spacing;
  fitted.distorted_to_ideal = s.distortion_direction;
  s.function = std::move(fitted);
  c.command = "OUTPUT SPATIAL FUNCTION";
}

void display_distortion(CalCall& c, int& status) {
  CalibrationState& s = vso_cal_state();
  if (!s.peaks_found) return refuse_peaks(c, status);
  // Passes the distortions without the peak positions: the picture is laid out by grid row and
  // column, not by place on the detector.
  vso_display2ddistortion(s.max_xpeaks, s.max_ypeaks, s.x_num_peaks, s.y_num_peaks,
                          s.x_distortions.data(), s.y_distortions.data(), status);
  c.command = "EXIT";
}

void transfer_distortion(CalCall& c, int& status) {
  CalibrationState& s = vso_cal_state();
  if (!s.peaks_found) return refuse_peaks(c, status);
  if (c.memory.data == nullptr) return refuse_memory(c, status);
  c.command = "EXIT";
  // The memory data set goes in whole, so its extent is left to the routine; here it is just
  // marked as defined, and that only after success.
  vso_dist2mem(s.max_xpeaks, s.max_ypeaks, s.x_num_peaks, s.y_num_peaks, s.x_distortions.data(),
               s.y_distortions.data(), c.memory, status);
  if (status == st_good_value) c.memory.defined = true;
}

// A result that is a function of the current pixels: defined, with their
// labels.
void mark_memory_result(CalCall& c) {
  c.memory.xlabel = c.current.xlabel;
  c.memory.ylabel = c.current.ylabel;
  c.memory.zlabel = c.current.zlabel;
  c.memory.defined = true;
}

void residuals_of_fit(CalCall& c, int& status) {
  CalibrationState& s = vso_cal_state();
  // Function, memory and peaks are checked in this order, and the first one missing decides the
  // warning and the next default.
  if (!s.function_defined) {
    refuse_function_b(status);
    c.command = "FIT GRID PEAKS";
    return;
  }
  if (c.memory.data == nullptr) return refuse_memory(c, status);
  // A function read from a file comes without measured peaks to compare.
  if (!s.peaks_found) return refuse_peaks(c, status);
  c.command = "EXIT";
  vso_residuals(s.max_xpeaks, s.max_ypeaks, s.x_num_peaks, s.y_num_peaks, s.x_peaks.data(),
                s.y_peaks.data(), s.x_distortions.data(), s.y_distortions.data(),
                s.function.x_distortion, s.function.y_distortion, c.memory, status);
  if (status != st_good_value) return;
  // The extent of the memory data is set to the end of its region, replacing any earlier extent,
  // larger or smaller.
  c.memory.xnumdat = c.memory.xendelm;
  c.memory.ynumdat = c.memory.yendelm;
  mark_memory_result(c);
}

void calculate_fitted_distortion(CalCall& c, int& status) {
  CalibrationState& s = vso_cal_state();
  // Needs a function but no measured peaks, so it also works with a function read from a file.
  if (!s.function_defined) {
    io_write("WARNING: No spatial calibration function exists present, you must \"FIT GRID "
             "PEAKS\"",
             status);
    io_write("WARNING: to create a function.", status);
    c.command = "FIT GRID PEAKS";
    return;
  }
  if (c.memory.data == nullptr) return refuse_memory(c, status);
  c.command = "EXIT";
  vso_cal_distortion(s.function, c.current, c.memory, status);
  if (status != st_good_value) return;
  // Here the extent can grow but not shrink: with 2048 columns in memory and a region ending at
  // 1024 it stays 2048, while a region ending at 3000 raises it to 3000.
  c.memory.xnumdat = std::max(c.memory.xnumdat, c.memory.xendelm);
  c.memory.ynumdat = std::max(c.memory.ynumdat, c.memory.yendelm);
  mark_memory_result(c);
}

void view_peaks(CalCall& c, int& status) {
  CalibrationState& s = vso_cal_state();
  if (!s.peaks_found) return refuse_peaks(c, status);
  vso_view2dpeaks(s.max_xpeaks, s.max_ypeaks, s.x_num_peaks, s.y_num_peaks, s.x_peaks.data(),
                  s.y_peaks.data(), s.x_distortions.data(), s.y_distortions.data(), status);
  c.command = "EXIT";
}

void destroy_peaks(CalCall& c, int& status) {
  CalibrationState& s = vso_cal_state();
  if (!s.peaks_found) return refuse_peaks(c, status);
  // Changes the kept arrays in place while peaks_found stays set, so the remaining peaks can be
  // displayed or fitted straight away.
  vso_destroypeaks(s.max_xpeaks, s.max_ypeaks, s.x_num_peaks, s.y_num_peaks, s.x_peaks.data(),
                   s.y_peaks.data(), s.x_distortions.data(), s.y_distortions.data(), status);
  c.command = "DISPLAY DISTORTION";
}

void save_peaks(CalCall& c, int& status) {
  CalibrationState& s = vso_cal_state();
  if (!s.peaks_found) return refuse_peaks(c, status);
  vso_save2dpeaks(s.max_xpeaks, s.max_ypeaks, s.x_num_peaks, s.y_num_peaks, s.x_peaks.data(),
                  s.y_peaks.data(), s.x_distortions.data(), s.y_distortions.data(), status);
  c.command = "EXIT";
}

// Works on the current data alone, so it needs no earlier peak search. The default is left alone,
// which lets the user repeat the command with one key.
void false_peak(CalCall& c, int& status) {
  VsoDataSet& cur = c.current;
  vso_falsepeak(cur.xmaxdat, cur.ymaxdat, cur.xstrelm, cur.ystrelm, cur.xendelm, cur.yendelm,
                cur.x_axis, cur.y_axis, cur.title, cur.xlabel, cur.ylabel, cur.zlabel, cur.data,
                status);
}

void learn_hole_profile(CalCall& c, int& status) {
  CalibrationState& s = vso_cal_state();
  // Both inputs are required: the peak positions tell where the holes lie in the current data, and
  // the memory takes the profile.
  if (!s.peaks_found) return refuse_peaks(c, status);
  if (c.memory.data == nullptr) return refuse_memory(c, status);
  vso_learnprofile(c.current, s.max_xpeaks, s.max_ypeaks, s.x_num_peaks, s.y_num_peaks,
                   s.x_peaks.data(), s.y_peaks.data(), c.memory, status);
  c.command = "EXIT";
}

// The flag selects the wording: true, from the fast correction, names building and loading a table
// as ways out, while false, from the store command, names building only. The next default is to
// build in both cases.
void refuse_table(bool a, CalCall& c, int& status) {
  io_write("WARNING: No spatial distortion look-up table is defined, you must use", status);
  if (a) {
    io_write("         \"LOOK-UP TABLE (SPATIAL DISTORTION)\" or", status);
    io_write("         \"LOAD LOOK-UP TABLE\"", status);
  } else {
    io_write("         \"LOOK-UP TABLE(SPATIAL DISTORTION)\"", status);
  }
  c.command = "LOOK-UP TABLE (SPATIAL DISTORTION)";
}

void build_table(CalCall& c, int& status) {
  CalibrationState& s = vso_cal_state();
  c.command = "EXIT";
  if (!s.function_defined) return refuse_function_b(status);
  const VsoDataSet& cur = c.current;
  // Storage is allocated once and then reused by later builds and loads. Its size comes from the
  // upper limits of the function and from the data dimensions; a refused allocation sets the
  // no-memory error.
  if (!s.lut.allocated() &&
      !s.lut.allocate(vso_lut_size(s.function.x_max, cur.xmaxdat),
                      vso_lut_size(s.function.y_max, cur.ymaxdat)))
    return st_set(io_no_memory, "Subroutine VSO_CALIBRATION V2.29", status);
  // Cleared before the build, so one that stops early leaves no table that the fast correction
  // would accept.
  s.lut.lut_defined = false;
  const VsoDistortionFunction& f = s.function;
  vso_sdlut(f.x_min, f.y_min, f.x_max, f.y_max, f.x_distortion, f.y_distortion, cur.xmaxdat,
            cur.ymaxdat, cur.x_axis, cur.y_axis, s.lut.xmax_lut, s.lut.ymax_lut, s.lut.xnum_lut,
            s.lut.ynum_lut, s.lut.x_shift.data(), s.lut.y_shift.data(), s.lut.fractions.data(),
            s.lut.lut_defined, status);
  if (s.lut.lut_defined) {
    // The pixel sizes are kept beside the table because the fast correction never looks at the
    // function, which may have been replaced or released by then.
    s.lut_x_pixel_size = f.x_pixel_size;
    s.lut_y_pixel_size = f.y_pixel_size;
  }
}

void fast_correction(CalCall& c, int& status) {
  CalibrationState& s = vso_cal_state();
  // Checks the table and not the function, so a table loaded from a file is enough.
  if (!s.lut.lut_defined) return refuse_table(true, c, status);
  if (c.memory.data == nullptr) return refuse_memory(c, status);
  VsoDataSet& cur = c.current;
  VsoDataSet& mem = c.memory;
  c.command = "EXIT";
  vso_corr_fast(s.lut_x_pixel_size, s.lut_y_pixel_size, s.lut, cur.xmaxdat, cur.ymaxdat,
                cur.x_axis, cur.y_axis, cur.data, cur.xstrelm, cur.ystrelm, cur.xendelm,
                cur.yendelm, s.overload, mem.x_axis, mem.y_axis, mem.data, status);
  if (status != st_good_value) return;
  vso_result_in_memory(cur, mem);
  // Set after the result has been marked, so the table's pixel sizes are the ones that remain.
  mem.x_pixel_size = s.lut_x_pixel_size;
  mem.y_pixel_size = s.lut_y_pixel_size;
}

void store_table(CalCall& c, int& status) {
  CalibrationState& s = vso_cal_state();
  if (!s.lut.lut_defined) return refuse_table(false, c, status);
  const VsoDataSet& cur = c.current;
  c.command = "EXIT";
  // The file name is the caller's own string, shared with the load command and kept by the caller
  // after this sub-menu ends.
  vso_out_dclut(c.file_name, s.lut_x_pixel_size, s.lut_y_pixel_size, s.lut, cur.xmaxdat,
                cur.ymaxdat, cur.xnumdat, cur.ynumdat, cur.data, s.return_state, status);
}

void load_table(CalCall& c, int& status) {
  CalibrationState& s = vso_cal_state();
  c.command = "FAST CORRECTION";
  // There may be no function to take a size from, unlike when a table is built, so the data
  // dimensions alone decide.
  if (!s.lut.allocated() && !s.lut.allocate(c.current.xmaxdat, c.current.ymaxdat))
    return st_set(io_no_memory, "Subroutine VSO_CALIBRATION V2.29", status);
  vso_inp_dclut(c.file_name, s.return_state, s.lut_x_pixel_size, s.lut_y_pixel_size, s.lut,
                c.current, s.flat_field_stored, status);
}

// The detector response commands work on the current data in place.
void flat_field(CalCall& c, int& status) {
  VsoDataSet& cur = c.current;
  c.command = "EXIT";
  vso_flatfield(cur.xmaxdat, cur.ymaxdat, cur.xstrelm, cur.ystrelm, cur.xendelm, cur.yendelm,
                cur.x_axis, cur.y_axis, cur.x_pixel_size, cur.y_pixel_size, cur.data, status);
}

void linearise(CalCall& c, int& status) {
  VsoDataSet& cur = c.current;
  c.command = "EXIT";
  vso_clinearise(cur.xmaxdat, cur.ymaxdat, cur.xstrelm, cur.ystrelm, cur.xendelm, cur.yendelm,
                 cur.data, status);
}

void xrii_flat_field(CalCall& c, int& status) {
  VsoDataSet& cur = c.current;
  c.command = "EXIT";
  vso_xriiflatfield(cur.xmaxdat, cur.ymaxdat, cur.xstrelm, cur.ystrelm, cur.xendelm,
                    cur.yendelm, cur.x_pixel_size, cur.y_pixel_size, cur.data, status);
}

void decay(CalCall& c, int& status) {
  VsoDataSet& cur = c.current;
  c.command = "EXIT";
  // Unlike the other response commands, this one also hands over the variances, with the flag for
  // their existence, and the number of rows in use.
  vso_decay(cur.xmaxdat, cur.ymaxdat, cur.ynumdat, cur.xstrelm, cur.ystrelm, cur.xendelm,
            cur.yendelm, cur.variances_exist, cur.data, cur.variances, status);
}

// One row of the menu. The word must match the user's choice exactly, as the loop compares whole
// strings, and run must not be null, as it is called without a test.
struct Command {
  const char* word;
  const char* help;
  Handler run;
};

// The words and help lines go to io_menu as two parallel lists made from these rows, so a word and
// its help belong in one row. The size must be raised with each new row; a size too large would
// leave null pointers that cannot become strings.
const std::array<Command, 30> commands{{
    {"?", "?: List of available commands", list_commands},
    {"CALCULATE FITTED DISTORTION",
     "CALCULATE FITTED DISTORTION: output in memory (for X or Y)",
     calculate_fitted_distortion},
    {"DECAY CORRECTION", "DECAY CORRECTION: Correct intenisty decay (Molecular Dynamics)",
     decay},
    {"DESTROY GRID PEAKS", "DESTROY GRID PEAKS: Set \"found\" peaks to missing peaks",
     destroy_peaks},
    {"DISPLAY DISTORTION", "DISPLAY DISTORTION: Create 2-D image in memory and display",
     display_distortion},
    {"EXIT", "EXIT: Exit fit sub-menu", leave},
    {"FALSE PEAK", "FALSE PEAK: Create false peak from existing peak positions", false_peak},
    {"FAST CORRECTION", "FAST CORRECTION: Using spatial distortion look-up table",
     fast_correction},
    {"FIND PEAKS", "FIND PEAKS: Measure centres of grid mask peaks", find_peaks},
    {"FIT GRID PEAKS", "FIT GRID PEAKS: Fit interpolation function to distortion",
     fit_grid_peaks},
    {"FLAT-FIELD CORRECTION", "FLAT-FIELD CORRECTION: Correct for source distribution, etc",
     flat_field},
    {"HELP", "HELP: User help text", help_text},
    {"INPUT SPATIAL FUNCTION", "INPUT SPATIAL FUNCTION: Recover from file distortion",
     input_function},
    {"INVERSE DISTORTED/IDEAL", "INVERSE DISTORTED/IDEAL: definition of distortion mapping",
     inverse_distortion},
    {"LEARN HOLE PROFILE", "LEARN HOLE PROFILE: Average sub-pixel hole profile",
     learn_hole_profile},
    {"LINEARISE INTENSITIES", "LINEARISE INTENSITIES: Correct intensities for non-linearity",
     linearise},
    {"LOAD LOOK-UP TABLE", "LOAD LOOK-UP TABLE: Input distortions LUT from a file",
     load_table},
    {"LOOK-UP TABLE (SPATIAL DISTORTION)",
     "LOOK-UP TABLE (SPATIAL DISTORTION): Create look-up table", build_table},
    {"OUTPUT SPATIAL FUNCTION", "OUTPUT SPATIAL FUNCTION: Save current distortion function",
     output_function},
    {"KESTRANO CORRECTION FILE", "KESTRANO CORRECTION FILE: Create KESTRANO calibration file",
     kestrano},
    {"QUIT", "QUIT: Exit fit sub-menu", leave},
    {"RE-CALCULATE DISTORTION", "RE-CALCULATE DISTORTION: More user choice on distortion",
     recalculate_distortion},
    {"RESIDUALS OF FIT", "RESIDUALS OF FIT: Fit minus measured distortion (in memory)",
     residuals_of_fit},
    {"SAVE PEAKS", "SAVE PEAKS: Output peak position to ASCII file", save_peaks},
    {"SIZE (IMAGE DISPLAY)", "SIZE (IMAGE DISPLAY): Change region size for \"FIND PEAKS\"",
     display_size},
    {"SPATIAL CORRECTION", "SPATIAL CORRECTION: Apply spatial correction function",
     spatial_correction},
    {"STORE LOOK-UP TABLE", "STORE LOOK-UP TABLE: Save distortions LUT in a file",
     store_table},
    {"TRANSFER DISTORTION", "TRANSFER DISTORTION: Save distortion values in memory",
     transfer_distortion},
    {"VIEW PEAKS", "VIEW PEAKS: Examine peak positions and distortions", view_peaks},
    {"XRII FLAT-FIELD", "XRII FLAT-FIELD: Theoretical flat-field calculation",
     xrii_flat_field},
}};

// One column of the command table, as the menu routine takes it.
std::vector<std::string> column(const char* Command::*field) {
  // The pointer to member selects the text to copy, word or help, so both lists come out in table
  // order and equally long.
  std::vector<std::string> texts;
  for (const Command& c : commands) texts.emplace_back(c.*field);
  return texts;
}
// Built at the first call and then shared, so the menu loop does not copy the table at each
// prompt.
const std::vector<std::string>& command_words() {
  static const std::vector<std::string> words = column(&Command::word);
  return words;
}
const std::vector<std::string>& command_helps() {
  static const std::vector<std::string> helps = column(&Command::help);
  return helps;
}

void list_commands(CalCall& c, int& status) {
  io_text(command_helps(), status);
  c.command = "HELP";
}

// The peak arrays, all or none: a refused allocation keeps nothing.
void allocate_arrays(int& status) {
  CalibrationState& s = vso_cal_state();
  // One factor is widened before the multiplication, so the product is formed in std::size_t and
  // not in int.
  const std::size_t n = static_cast<std::size_t>(s.max_xpeaks) * s.max_ypeaks;
  try {
    // All four arrays are allocated, and zeroed, before the first swap. Swapping cannot run out of
    // memory, so the kept arrays are either all new or all untouched.
    std::vector<float> xp(n), yp(n), xd(n), yd(n);
    s.x_peaks.swap(xp);
    s.y_peaks.swap(yp);
    s.x_distortions.swap(xd);
    s.y_distortions.swap(yd);
  } catch (const std::bad_alloc&) {
    st_set(io_no_memory, "Subroutine VSO_CALIBRATION V2.29", status);
    return;
  }
  // These dimensions are set with the arrays and passed to the routines that read, write and fit
  // the function.
  s.max_x = s.max_y = 200;
  s.arrays_allocated = true;
}

void release_arrays() {
  CalibrationState& s = vso_cal_state();
  // Clearing arrays_allocated makes the next entry allocate again before any command can run. The
  // look-up table is not touched, so the fast correction stays possible after the peaks and the
  // function are gone.
  s.peaks_found = s.arrays_allocated = s.function_defined = false;
  s.x_peaks = {};
  s.y_peaks = {};
  s.x_distortions = {};
  s.y_distortions = {};
  s.function = VsoDistortionFunction{};
}

}  // namespace

void vso_calibration(std::string& file_name, VsoDataSet& current, VsoDataSet& memory,
                     int& status) {
  if (st_bad("Subroutine  VSO_CALIBRATION V2.29", status)) return;
  static constexpr const char* position = "Subroutine VSO_CALIBRATION V2.29";
  if (!vso_dimensions_ok(position, current, status)) return;
  // An X start below 1 is an X fault even when the Y region is faulty too.
  if (current.xstrelm < 1) return st_set(vso_bad_xregion, position, status);
  if (!vso_full_region_ok(position, current, status)) return;

  CalibrationState& s = vso_cal_state();
  // Runs once per program run; afterwards the spacing and display size that the user has entered
  // are kept between visits.
  if (s.first_entry) {
    std::string format;
    int length = 0, result = 0;
    io_inq_keyvalue("#INPUT_FORMAT", length, format, result, status);
    // Without a stored input format the name becomes "None", which matches neither test below and
    // so gives the larger defaults, 5000 and 600. "IMAGEQUANT" gives 4000 and 400.
    if (result != 0) format = "None";
    format = format.substr(0, static_cast<std::size_t>(slen(format)));
    const bool small = format == "IMAGEQUANT" || format == "HAMAMATSU PHOTONICS";
    s.grid_spacing = small ? 4000.0f : 5000.0f;
    s.display_size = small ? 400 : 600;
    s.first_entry = false;
  }
  // True at the first visit and again after the user has had the arrays destroyed. If memory is
  // refused, the menu does not start.
  if (!s.arrays_allocated) {
    allocate_arrays(status);
    if (status != st_good_value) return;
  }

  // The first default is the furthest step that the kept state allows: a table comes before a
  // function, and a function before a new peak search.
  std::string command = s.lut.lut_defined        ? "FAST CORRECTION"
                        : s.function_defined ? "SPATIAL CORRECTION"
                                             : "FIND PEAKS";
  CalCall call{file_name, current, memory, command};
  static const std::string information[] = {
      "Enter one of available commands (\"HELP\" for help)"};
  bool going = true;
  while (going) {
    io_menu(true, "Calibration sub-menu: ENTER COMMAND", command_helps(), information,
            command_words(), static_cast<int>(commands.size()), command, status);
    // Tested before status, so that the end of a command script leaves quietly with a good status
    // and without the question about the arrays.
    if (io_dbdb.end_of_input) {
      // Nothing more can be read: leave as after "EXIT".
      st_def_system(status);
      return;
    }
    // An escape or an empty answer does not leave at once: it makes "EXIT" the default, and the
    // loop prompts again.
    if (status == st_escape_value || status == st_noanswer_value) {
      st_def_system(status);
      command = "EXIT";
    } else if (status == st_good_value) {
      dg_inp_resize(1, status);
      // The chosen word is copied because the handler overwrites command with the next default
      // while it runs.
      const std::string chosen = command;
      if (chosen == "EXIT" || chosen == "QUIT") going = false;
      // The word "null" is accepted silently: it has no row in the table, runs nothing and brings
      // no warning.
      bool known = chosen == "null";
      for (const Command& c : commands)
        if (chosen == c.word) {
          c.run(call, status);
          known = true;
          break;
        }
      if (!known) io_write("WARNING: Unknown command, please enter new command", status);
      // Input may also end at a prompt inside a handler. Any status this left is reset, and the
      // menu ends without asking further questions.
      if (io_dbdb.end_of_input) {
        st_def_system(status);
        return;
      }
    }
    st_out(status);
    // NO leaves with the error standing (nor is DESTROY asked): the run ends
    // with it.
    if (status != st_good_value) {
      // A yes clears the error and the loop goes on with the data and state as the handler left
      // them.
      if (!io_reset_answered_yes(position)) return;
      st_def_system(status);
    }
  }

  // The default answer is NO, so peaks and function are kept unless the user decides otherwise.
  bool destroy = false;
  static const std::string destroy_help[] = {
      "\"YES\" to destroy peak position and fit function arrays, and recuperate",
      "program memory. \"NO\" to save peak position and fit function arrays for",
      "later re-use."};
  static const std::string yes_no[] = {"Enter YES or NO"};
  io_inpl(true, false, true, true, "DESTROY DYNAMIC ARRAYS", destroy_help, yes_no, destroy,
          status);
  // An escape or an error at the question counts as NO. The flags and arrays are then left as they
  // are, and the next visit starts from them.
  if (status == st_good_value && destroy) release_arrays();
  // Running out of input at this last question is a normal end, so the caller gets a good status.
  if (io_dbdb.end_of_input) st_def_system(status);
}
