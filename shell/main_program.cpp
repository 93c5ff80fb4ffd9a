/*
 * Runs the program from start to exit status. Start-up loads the defaults database, takes the
 * options, applies stored settings and allocates the arrays; then either the menus or the keyboard
 * loop works on the shared shell state until it returns. Shut-down saves the defaults, chooses the
 * exit status from the errors and losses noted during the run, closes the log and graphics, frees
 * the arrays and writes the trailer. The status variable passes through nearly every call, so it
 * is reset between stages wherever the next one must run despite an earlier failure.
 */
#include "shell/main_program.h"

#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "display/intensity_scaling.h"
#include "graphics/colour_table.h"
#include "graphics/window_control.h"
#include "graphics/workstations.h"
#include "gui/graphics_open.h"
#include "maths/region_arithmetic.h"
#include "plot/colours.h"
#include "plot/curve_styles.h"
#include "plot/image_display.h"
#include "plot/plot_settings.h"
#include "services/array_resize.h"
#include "services/file_names.h"
#include "services/io_state.h"
#include "services/pager.h"
#include "services/run_outcome.h"
#include "services/runtime_options.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"
#include "shell/array_resize_shell.h"
#include "shell/interfaces.h"
#include "shell/internal_memory.h"
#include "shell/logo.h"
#include "shell/program_arrays.h"
#include "shell/shell_kept.h"
#include "shell/shell_options.h"

namespace {

// True unless the defaults file's directory is missing.
bool home_directory_exists(const std::string& defaults_name, int& status) {
  std::string path, directory;
  int translated = 0;
  io_trans_path(defaults_name, translated, path, status);
  io_dirpath(path, directory, status);
  std::error_code error;
  // An untranslated path or an empty directory part counts as existing, so the save is still tried
  // and reports for itself. The error_code form of exists does not throw on a failed look-up but
  // answers false.
  return translated != 0 || directory.empty() || std::filesystem::exists(directory, error);
}

constexpr const char* defaults_file = "~/.venso.def";

// The position is the meaning: index plus 1 is the table number given to gs_set_lutchoice, so
// "GREY-SCALE" at index 2 selects table 3. Reordering would change what a stored name selects, and
// a changed spelling would no longer match it.
const std::array<const char*, 11> colour_table_names = {
    "COLOUR WHEEL", "GEOGRAPHICAL", "GREY-SCALE",        "INVERSE GREY-SCALE",
    "ORIGINAL",     "PSYCHOLOGIAL", "REPEATING",         "TEMPERATURE",
    "TRIAL",        "UPSIDE DOWN",  "BLACK-PURPLE-WHITE"};

// The count must not be negative: the cast would turn it into a huge length and the string
// constructor would throw.
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

std::vector<std::string> startup_text(const std::string& version) {
  return {
      blanks(22) + std::string(32, '-'),
      blanks(22) + "PROGRAM  VENSO  Version: " + version,
      blanks(22) + std::string(32, '_'),
      "",
      "VENSO: 2-D Detector Calibration/Correction; File re-formatting; 2-D Fitting",
      "",
      blanks(22) + "YOU CAN ALWAYS ENTER:   ? ",
      blanks(14) + "FOR FURTHER EXPLANATION OF REQUIRED INPUT",
      "",
      blanks(14) + "No commercial software used ! ",
      blanks(10) + "Readline replaced, now escape key works ! ",
      blanks(6) + "Mar image plate data vertical ordering reversed !",
      "",
      "See \"CHANGES\" (keyboard menu) for important changes",
      "",
  };
}

// Reads a two-character integer field of a curve-style text; a blank or
// unreadable field reads as 0.
int style_field(const std::string& text, std::size_t start) {
  if (start >= text.size()) return 0;
  const std::string field = text.substr(start, 2);
  char* end = nullptr;
  const long value = std::strtol(field.c_str(), &end, 10);
  // When strtol finds no number it leaves end at the start of the field. Leading blanks are
  // skipped, so " 3" gives 3, and reading stops at the first non-digit, so "1x" gives 1.
  return end == field.c_str() ? 0 : static_cast<int>(value);
}

}  // namespace

// Reads the stored settings first and applies them afterwards. The pixel sizes go straight into
// the caller's variables, with or without graphics; colour table, curve style and scaling are
// applied only with graphics and a good status.
void vso_inp_datastore(bool graphics, float& x_pixel_size, float& y_pixel_size, int& status) {
  if (st_bad("Subroutine VSO_INP_DATASTORE V0.4", status)) return;
  float minimum = 0.0f, maximum = 1.0f;
  bool log_scaling = false;
  int mode = 0;
  // The found variables start at 2 and count as found only at 0, so a query that leaves them alone
  // means "not stored". The result codes in retstat are not looked at.
  int length = 0, found_table = 2, found_mode = 2, found_style = 2, retstat = 0;
  std::string table, style;
  io_inq_keyvalue("COLOUR_TABLE", length, table, found_table, status);
  io_inq_ikeyvalue("Z_SCALING_MODE", mode, found_mode, status);
  io_inq_rkeyvalue("Z_SCALING_MINIMUM", minimum, retstat, status);
  io_inq_rkeyvalue("Z_SCALING_MAXIMUM", maximum, retstat, status);
  io_inq_lkeyvalue("Z_SCALING_LOG", log_scaling, retstat, status);
  io_inq_keyvalue("CURVE_STYLE_1", length, style, found_style, status);
  io_inq_rkeyvalue("X_PIXEL_SIZE", x_pixel_size, retstat, status);
  io_inq_rkeyvalue("Y_PIXEL_SIZE", y_pixel_size, retstat, status);
  if (status != st_good_value || !graphics) return;

  if (found_table == 0) {
    const std::string name = table.substr(0, static_cast<std::size_t>(slen(table)));
    for (std::size_t n = 0; n < colour_table_names.size(); ++n) {
      if (name != colour_table_names[n]) continue;
      int choice = 0, levels = 0;
      // The present choice is read for the sake of levels, which is handed back unchanged while
      // only the table number is replaced.
      gs_inq_lutchoice(choice, levels, status);
      gs_set_lutchoice(static_cast<int>(n) + 1, levels, status);
      gs_colours(status);
      break;
    }
  }
  // The stored style is three fields of two characters, at 0, 2 and 4: "12 3 1" gives 12, 3 and 1.
  // A shorter text gives 0 for the missing fields.
  if (found_style == 0)
    gs_set_curvestyle(1, style_field(style, 0), style_field(style, 2), style_field(style, 4),
                      status);
  // The mode decides for the whole group: stored limits and the logarithm flag have no effect
  // without it. Image display and graphs each get the same values, so the two agree from the
  // start.
  if (found_mode == 0) {
    gs_set_imagescale(mode, minimum, maximum, status);
    vso_set_graph_zrange(mode, minimum, maximum, status);
    dg_set_logzscaling(log_scaling, status);
    vso_set_graph_zlog(log_scaling, status);
  }
}

void vso_trailer(const std::string& version, int exit_status, int& status) {
  if (st_bad("Subroutine VSO_TRAILER V0.3", status)) return;
  io_write("", status);
  vso_logo(false, status);
  io_write("", status);
  io_write(std::string(78, '-'), status);
  // Any value other than clean or lost is worded as an error.
  const char* how = exit_status == io_exit_clean    ? " exited by user command"
                    : exit_status == io_exit_lost   ? " finished, but something was lost (exit status 2)"
                                                    : " exited after an error (exit status 1)";
  io_write("INFO: BYE: VENSO " + version + how, status);
  io_write("", status);
  io_write("INFO: (No commercial software is used within VENSO.)", status);
  io_write("      Smoothing spline surfaces are fitted with routines after FITPACK (P. Dierckx).",
           status);
  io_write(std::string(78, '-'), status);
  io_write("", status);
}

int venso(int argc, char** argv) {
  VsoShellState& s = vso_shell_kept().main_state;
  VsoComArrays& a = vso_com_arrays;
  // The callback captures nothing and fetches the shell state itself when called, so it does not
  // depend on the locals of this function.
  vso_set_array_resize([](int xmaxdat, int ymaxdat, int& st) {
    return vso_resize_program_arrays(vso_shell_kept().main_state, xmaxdat, ymaxdat, st);
  });
  int status = st_good_value;
  s.version = vso_version;
  io_set_args(argc, argv);
  io_mark_run_start();
  // A file-size limit (ulimit -f, a batch system's) makes a write fail with
  // its reason, told and counted like a full disc, instead of killing the
  // run with a half-written file left behind.
  std::signal(SIGXFSZ, SIG_IGN);

  // Start-up.
  s.current.defined = s.mask_allocated = s.memory.defined = false;
  st_def_system(status);
  io_mset_options(status);
  int retstat = 0;
  std::string defaults_name = defaults_file;
  io_load_database(defaults_name, retstat, status);
  // Only a positive result is worth a warning here; a negative one passes silently, whereas the
  // save at the end warns on any result but 0.
  if (status == st_good_value && retstat > 0)
    io_write("WARNING: Problem inputting internal database", status);
  io_write("", status);
  io_text(startup_text(s.version), status);
  vso_mset_options(a.current.xmaxdat, a.current.ymaxdat, s.current.defined, s.memory_exists,
                   s.current.variances_exist, s.graphics, s.gui, s.shared_memory, s.memory_id,
                   status);
  vso_def_internalmemory(status);
  vso_inp_datastore(s.graphics, s.current.x_pixel_size, s.current.y_pixel_size, status);
  if (s.graphics) {
    dg_window_title("VENSO GRAPHICS WINDOW", status);
    // The initial -1 belongs to neither branch, so if the query sets no format the graph position
    // is left alone. In both layouts 0.6271 lies 0.08 inside the short page side of 0.7071, as
    // 0.92 does inside 1.
    int format = -1;
    gs_inq_windowformat(format, status);
    if (format == 0 || format == 2)
      gs_set_gpp(0.08f, 0.3529f, 0.6271f, 0.92f, status);
    else if (format == 1 || format == 3)
      gs_set_gpp(0.08f, 0.15f, 0.92f, 0.6271f, status);
  }
  // An escape during start-up ends the run here, before the program arrays are allocated and
  // without saving the defaults.
  if (status == st_escape_value) {
    st_def_system(status);
    io_write("NOTE: \"User escape\" issued on start-up", status);
    io_write("      Exit from VENSO: Bye !", status);
    return 0;
  }
  const bool interface_gui = s.gui;
  // A run with the window: its menus and forms are answered from its input
  // or from the pointer.
  io_dbdb.pointer_input = s.graphics && dg_window_drawable();
  vso_arrays(a.current.xmaxdat, a.current.ymaxdat, s.max_vec_values, s.max_vectors, s.memory_exists,
             s.current.variances_exist, s.shared_memory, s.memory_id, s.mask_allocated, a, status);
  if (status != st_good_value && status != st_escape_value) {
    // Arrays refused (too large, or no memory): the run ends, in order.
    st_out(status);
    // The error is reported before the reset, and the reset comes before the trailer, which
    // returns without writing when the status is bad.
    st_def_system(status);
    vso_freearrays(s.memory_exists, s.current.variances_exist, s.mask_allocated, s.shared_memory,
                   s.memory_id, a, status);
    io_write("ERROR: The program arrays could not be allocated: enter smaller sizes", status);
    io_write("       (option -dimNxM) and start again", status);
    vso_trailer(s.version, io_exit_stopped, status);
    return io_exit_stopped;
  }
  if (status == st_good_value) {
    VsoDataSet& c = a.current;
    // The region starts as the whole array, counted from 1: with xmaxdat 512 it runs from element
    // 1 to 512.
    c.xnumdat = c.xendelm = c.xmaxdat;
    c.ynumdat = c.yendelm = c.ymaxdat;
    c.xstrelm = c.ystrelm = 1;
    if (c.defined) {
      vso_axes(c.xmaxdat, c.xmaxdat, 0.5f, 1.0f, c.x_axis, status);
      vso_axes(c.ymaxdat, c.ymaxdat, 0.5f, 1.0f, c.y_axis, status);
      // "Blank" data: the new blocks hold whatever the allocator left.
      ma_rvalue(c.xmaxdat, c.ymaxdat, 1, 1, c.xmaxdat, c.ymaxdat, 0.0f, c.data, status);
    }
  }
  ma_rvalue(s.max_vec_values, s.max_vectors, 1, 1, s.max_vec_values, s.max_vectors, 0.0f, a.vectors,
            status);
  if (status == st_good_value) {
    s.num_vectors = 0;
    // A start behind the end marks each vector as empty: with 100 values per vector the range is
    // 101 to 0.
    s.str_vectors.fill(s.max_vec_values + 1);
    s.end_vectors.fill(0);
  }
  io_write(std::string(78, '-'), status);
  if (interface_gui) {
    s.gui = true;
    // The top menu asks for a choice as a command's question does: input
    // that stops or ends there leaves the run with nobody to answer.
    io_dbdb.inside_command = true;
    vso_gui(s, status);
    io_dbdb.inside_command = false;
  } else {
    s.gui = false;
    vso_keyboard(s, status);
  }

  // Shut-down: the run ends in order, with its closing line, whatever the
  // status the loop left.
  if (status != st_good_value) {
    // The status is about to be reset, so the flag is what carries this error to vso_closing_line
    // and into the exit status.
    st_out(status);
    vso_shell_kept().unanswered_error = true;
  }
  status = st_good_value;
  // A home directory that does not exist has no place for the defaults:
  // the warning says so, without the opening routine's code.
  const bool home = home_directory_exists(defaults_name, status);
  if (home)
    io_save_database(defaults_name, retstat, status);
  else
    retstat = -1;
  // A missing home arrives here as -1 and gets the same warning, but no loss is noted, so it does
  // not by itself change the exit status.
  if (status == st_good_value && retstat != 0) {
    io_write("WARNING: Problem saving default values", status);
    // A run without a home has no defaults to keep; elsewhere they are lost.
    if (home) io_note_loss(IoLoss::output, defaults_file, "");
  }
  st_def_system(status);
  // Taken after the save, since a loss noted there can turn exit status 0 into 2, and before the
  // log is closed, since its last line quotes the result.
  const int exit_status = vso_closing_line(status);
  if (io_dbdb.log_open) {
    io_write_file(io_unit_log,
                  io_format("INFO: Log closed %s after %.1f s; exit status %d",
                            io_time_text().c_str(), io_run_seconds(), exit_status),
                  status);
    io_close_logfile(status);
  }
  st_def_system(status);
  if (s.graphics) gs_close_graphics(status);
  vso_freearrays(s.memory_exists, s.current.variances_exist, s.mask_allocated, s.shared_memory,
                 s.memory_id, a, status);
  st_def_system(status);
  vso_trailer(s.version, exit_status, status);
  return exit_status;
}

// Picks one line and one exit status; the first condition that holds wins, so errors outrank
// losses. The status is only passed to the write and has no say in the choice.
int vso_closing_line(int& status) {
  const VsoShellKept& kept = vso_shell_kept();
  std::string line;
  // The four error branches rely on this starting value; only the last two replace it.
  int exit_status = io_exit_stopped;
  // Stops are compared with those put down to input running out: with 2 and 1 this branch is
  // taken, with 1 and 1 the next one.
  if (io_dbdb.input_stops > io_dbdb.input_ran_out)
    line = "WARNING: Input was stopped by an error: the run ends with exit status 1";
  else if (io_dbdb.input_ran_out > 0)
    line = "WARNING: The input ran out inside a command: the run ends with exit status 1";
  else if (io_dbdb.reset_refused)
    line = "WARNING: An error was not reset: the run ends with exit status 1";
  else if (kept.unanswered_error || io_dbdb.reset_unanswered)
    line = "WARNING: An error was left unanswered: the run ends with exit status 1";
  else if (io_loss_count() > 0) {
    line = "WARNING: The run finished, but something was lost: exit status 2";
    exit_status = io_exit_lost;
  } else {
    line = "INFO: The run ends with exit status 0: every command ran, every output was written";
    exit_status = io_exit_clean;
  }
  // Losses are added to whichever line was chosen, so a run that ends with exit status 1 still
  // lists them.
  const std::string lost = io_losses_text();
  if (!lost.empty()) line += "; " + lost;
  io_write(line, status);
  return exit_status;
}
