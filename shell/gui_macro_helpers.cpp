// The helpers behind the "MACROS / LOG FILE" menu: its help text, and the
// choice of the file to record a macro in, to log the session in, or to run
// a macro from. The recording, replay and log are the run-time services';
// a file that cannot be opened becomes a warning box, never a bad status.
#include <string>

#include "gui/file_selection.h"
#include "gui/messages.h"
#include "gui/value_input.h"
#include "services/macros.h"
#include "services/pager.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"
#include "shell/gui_macro_helpers.h"
#include "shell/shell_kept.h"

namespace {

// The text goes to the help window as it stands, one element to a line; the ruled lines give the
// width that the others keep within.
const std::string macros_help[] = {
    "-----------------------------------------------",
    "|                                             |",
    "|      WELCOME TO THE MACROS / LOG FILE       |",
    "|                    MENU                     |",
    "|                                             |",
    "-----------------------------------------------",
    "",
    "A macro is a file of the commands and values",
    "entered during a session, which can be run",
    "again to repeat the same analysis, e.g. on",
    "other files of a series. To create a simple",
    "macro:",
    "",
    "1. Click on \"CREATE MACRO\" and choose the file",
    "   which is to store the macro.",
    "",
    "2. Carry out the whole analysis of one file.",
    "   Always type values and commands rather",
    "   than accepting the defaults: the defaults",
    "   can change from one run to the next.",
    "",
    "3. Click on \"STOP MACRO\" to close the file.",
    "",
    "4. Edit the macro file: replace the name of",
    "   the input file by \"#IN\" and the name of",
    "   any output file by \"#OUT\". The macro can",
    "   then be run on a sequence of files.",
    "",
    "The commands of the menu:",
    "",
    "EXIT: Return to the previous menu.",
    "",
    "?: List the commands with a short help.",
    "",
    "HELP: This help text.",
    "",
    "CREATE MACRO: Choose a file and start",
    "recording the input of the session in it.",
    "",
    "STOP MACRO: Stop recording and close the",
    "macro file.",
    "",
    "RUN SEQUENCE: Run a macro on each file of a",
    "numbered sequence of files, \"#IN\" and \"#OUT\"",
    "standing for the input and output names.",
    "",
    "OPEN LOG: Choose a file and start writing a",
    "log of the session in it.",
    "",
    "CLOSE LOG: Stop writing the log and close",
    "the log file.",
    "",
    "More information on macros and the log file",
    "is given in the reference manual.",
    "",
    "-----------------------------------------------",
    "               END OF HELP TEXT",
    "-----------------------------------------------",
};

// Asks whether the proposed file is the one; on NO the file selection
// tool chooses another. False when no file was chosen.
bool confirm_or_choose(std::string_view prompt_head, std::string& file_name, bool& last_answer,
                       std::string_view purpose, io_lines titles, io_lines selection_help,
                       int& status) {
  // The name is shortened so that the prompt stays within 80 characters: "STORE MACRO IN: " takes
  // 16 and leaves 64 for the name. A prompt head must not be longer than 80, because the
  // subtraction is unsigned and would wrap round. The first help line gives the name in full.
  const std::string name(used_part(file_name));
  const std::string prompt = std::string(prompt_head) + name.substr(0, 80 - prompt_head.size());
  const std::string help[4] = {name, "is the default file for " + std::string(purpose) + ".",
                               "If this file is appropriate enter \"YES\". If you want",
                               "to use a different file, enter \"NO\"."};
  static const std::string error[1] = {"Enter \"YES\" or \"NO\""};
  // The previous answer is offered as the default. It is worked on in a copy, so a prompt that
  // ends with a bad status leaves the remembered answer alone.
  bool use_it = last_answer;
  gs_inpl(false, false, true, true, prompt, help, error, use_it, status);
  if (status != st_good_value) return false;
  // Remembered before the file selection starts: a NO followed by a cancelled selection still
  // makes NO the default next time.
  last_answer = use_it;
  if (use_it) return true;
  int result = 0;
  // The selection starts from the proposed name and works on a copy. The caller's name changes
  // only when the status is good and the result is 0; any other result counts as no file chosen.
  std::string chosen = name;
  gs_fileselection(titles, selection_help, 3, 0, result, chosen, status);
  if (status != st_good_value || result != 0) return false;
  file_name = chosen;
  return true;
}

// Turns a failed open into a warning box. The status is reset first because the same variable is
// handed to gs_fwarning; the reason for the failure is lost with it, so the text has to say which
// kind of file was meant.
void warn(const char* text, int& status) {
  st_def_system(status);
  const std::string line[1] = {text};
  gs_fwarning(line, status);
}

}  // namespace

// With a bad status on entry no help is shown and the status is passed back untouched.
void vso_gui_macroshelp(bool graphics, int& status) {
  if (status != st_good_value) return;
  gs_help_message(graphics, macros_help, status);
}

// `file_name` is both the proposal and the result. It takes the new choice before the open is
// tried, so a failed open does not bring the earlier name back.
void vso_open_outmacro(std::string& file_name, int& status) {
  if (st_bad("Subroutine VSO_OPEN_OUTMACRO V0.1", status)) return;
  // A reference into the kept storage, so the answer written by confirm_or_choose lasts until the
  // next call.
  bool& last_answer = vso_shell_kept().outmacro_last_answer;
  static const std::string titles[2] = {"SELECT OUTPUT FILE FOR", "STORING THE MACRO"};
  static const std::string help[3] = {
      "Use the file selection tool to select a directory and",
      "an output file to contain the macro. Normally the file",
      "should have the extension \".mac\"."};
  // False covers a cancelled selection as well as a bad status from the prompts. Neither brings a
  // warning, and a bad status goes back to the caller as it is.
  if (!confirm_or_choose("STORE MACRO IN: ", file_name, last_answer, "storing the macro", titles,
                         help, status))
    return;
  io_open_outmacro(true, false, file_name, status);
  // The status was good before the open, so a bad one here comes from the open itself.
  if (status != st_good_value) warn("PROBLEM OPENING FILE FOR THE MACRO", status);
}

// Unlike the macro routines, this one takes no name from the caller: the proposal and the new
// choice both live in the kept storage.
void vso_open_log(int& status) {
  if (st_bad("Subroutine VSO_OPEN_LOG V0.1", status)) return;
  bool& last_answer = vso_shell_kept().log_last_answer;
  std::string& log_name = vso_shell_kept().log_name;
  static const std::string titles[2] = {"SELECT OUTPUT FILE FOR", "SAVING THE LOG RECORD"};
  static const std::string help[3] = {
      "Use the file selection tool to select a directory and",
      "an output file to contain the log record. Normally the",
      "file should have the extension \".log\"."};
  if (!confirm_or_choose("SAVE LOG IN: ", log_name, last_answer, "saving the log", titles, help,
                         status))
    return;
  // The open gets a copy of the name, so a change made to it there does not reach the default kept
  // for next time.
  std::string name = log_name;
  io_open_logfile(false, name, status);
  if (status != st_good_value) warn("PROBLEM OPENING FILE FOR THE LOG", status);
}

// No YES or NO question comes first here: the file selection is shown each time, starting from the
// name passed in.
void vso_open_inmacro(std::string& file_name, int& status) {
  if (st_bad("Subroutine VSO_OPEN_INMACRO V0.1", status)) return;
  static const std::string titles[2] = {"SELECT MACRO FILE", "TO RUN"};
  static const std::string help[3] = {
      "Use the file selection tool to select a directory and",
      "a macro file to run. Normally the file should have the",
      "extension \".mac\"."};
  int result = 0;
  std::string chosen = file_name;
  gs_fileselection(titles, help, 1, 0, result, chosen, status);
  // A cancelled selection leaves `file_name` as it was and opens nothing.
  if (status != st_good_value || result != 0) return;
  // Stored before the open, so the caller holds the chosen name even when the macro cannot be
  // opened and only the warning box appears.
  file_name = chosen;
  io_open_inmacro(false, file_name, status);
  if (status != st_good_value) warn("PROBLEM OPENING MACRO FILE", status);
}
