// "RUN SEQUENCE" of the macros / log file menu: one macro file run once for
// every file of a numbered series. Each step sets "##COUNT", "#IN" (the
// input file) and "#OUT" (the same name with the output extension), opens
// the macro for replay and returns; the menu calls again when the replay
// ends while the sequence flag is set.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/file_selection.h"
#include "gui/messages.h"
#include "gui/value_input.h"
#include "plot/background.h"
#include "services/file_names.h"
#include "services/numbered_file_names.h"
#include "services/io_state.h"
#include "services/macros.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"
#include "services/variables.h"
#include "shell/gui_macro_helpers.h"
#include "shell/shell_commands.h"
#include "shell/sequence_steps.h"
#include "shell/shell_kept.h"

namespace {

// One file selection; false when the user cancelled it.
bool select_file(std::initializer_list<std::string> title, std::initializer_list<std::string> help,
                 std::string& file_name, int& status) {
  const std::vector<std::string> title_lines(title), help_lines(help);
  int result = 0;
  gs_fileselection(title_lines, help_lines, 1, 0, result, file_name, status);
  return status == st_good_value && result == 0;
}

// Asks for the series and the output extension; false when nothing is to
// be started.
bool define_series(VsoFileSeries& s, std::string& macro_name, int& status) {
  const std::string notice[1] = {"AT PRESENT ONLY WORKS WITH #IN AND #OUT MACROS"};
  gs_fwarning(notice, status);
  if (!select_file({"SELECT MACRO FILE", "TO RUN"},
                   {"Use the file selection tool to select a directory",
                    "and a macro file to run.",
                    "Normally macro files end with theextension \".mac\"."},
                   macro_name, status))
    return false;
  if (!select_file({"SELECT FIRST INPUT", "FILE IN THE SEQUENCE"},
                   {"Use the file selection tool to select a directory",
                    "and the first file in the sequence."},
                   s.first_name, status))
    return false;
  if (!select_file({"SELECT LAST INPUT", "FILE IN THE SEQUENCE"},
                   {"Use the file selection tool to select", "the last file in the sequence."},
                   s.last_name, status))
    return false;

  int result = 0;
  std::string postfix;
  io_filesequence(s.first_name, s.last_name, result, s.first, s.last, s.direction, s.prefix,
                  s.variable_width, s.num_digits, postfix, s.extension, status);
  if (status != st_good_value) return false;
  if (result != 0) {
    const std::string warning[1] = {"COULD NOT DEDUCE REQUIRED FILE SEQUENCE"};
    gs_fwarning(warning, status);
    return false;
  }
  s.extension = postfix + s.extension;
  gs_background(status);

  // The step is asked as its size, so that a descending series (last number
  // below the first) can be run too; the direction is the series'.
  const int largest = std::max(std::abs(s.last - s.first), 1);
  s.increment = std::clamp(s.increment, 1, largest);
  {
    const std::string help[1] = {"Enter the step between input files"};
    const std::string error[1] = {"Enter an integer number"};
    gs_inpi(true, 1, largest, true, "FILE INCREMENT", help, error, s.increment, status);
  }
  {
    const std::string help[1] = {"Enter the extension for output files"};
    const std::string error[1] = {"Enter valid text string"};
    gs_inpc(true, "OUTPUT FILES EXTENSION", help, error, 11, s.output_extension, status);
  }
  s.counter = s.first;
  if (status == st_escape_value) {
    st_def_system(status);
    return false;
  }
  return status == st_good_value;
}

}  // namespace

void vso_gui_sequence(std::string& macro_name, int& status) {
  if (st_bad("Subroutine VSO_GUI_SEQUENCE V0.3", status)) return;
  VsoFileSeries& s = vso_file_series();
  if (!io_dbdb.sequence_run) {
    if (io_dbdb.outmacro_open) {
      vso_sequence_refused_in_macro(status);
      return;
    }
    if (!define_series(s, macro_name, status)) return;
    s.macro_name = macro_name;
    io_dbdb.sequence_run = true;
    vso_shell_kept().sequence_running = VsoSequenceKind::file_series;
  } else if (vso_shell_kept().sequence_running == VsoSequenceKind::counted_loop) {
    // A counted loop's macro that ended in this menu goes on with its loop.
    vso_sequence(macro_name, status);
    return;
  }
  vso_file_series_step(status);
}
