// The keyboard command loop: the main prompt, the report of a bad status and
// the warning and remedy of a command that cannot run.
#include <array>
#include <string>
#include <string_view>

#include "graphics/window_control.h"
#include "services/data_set.h"
#include "services/io_state.h"
#include "services/macros.h"
#include "services/menu_choice.h"
#include "services/reset_question.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"
#include "shell/command_table.h"
#include "shell/dispatcher.h"
#include "shell/interfaces.h"
#include "shell/shell_kept.h"

namespace {

// What the loop writes when a command cannot run, and the command it offers
// instead.
struct Precondition {
  std::array<std::string_view, 2> lines;  // the second may be empty
  std::string_view remedy;
  bool ends_macro;
};

constexpr Precondition preconditions[] = {
    {{"WARNING: No data exists at the moment, you must \"INPUT DATA\" or \"CREATE DATA\"", ""},
     "INPUT DATA",
     true},
    {{"WARNING: No data is stored in the memory at present, you must use \"STORE\"",
      "         or use \"EXCHANGE\" to put data into the memory"},
     "STORE",
     true},
    {{"WARNING: Memory is not defined throughout region of interest (ROI)",
      "         you can use \"REGION\" or \"ROI\" to re-define the ROI"},
     "REGION",
     true},
    {{"WARNING: Memory arrays do not exist you must create them with",
      "         \"DIMENSIONS\" (but this will destroy any stored data)"},
     "DIMENSIONS",
     true},
    {{"WARNING: Graphics system is turned off. You must \"EXIT\" and restart VENSO", ""},
     "EXIT",
     true},
    {{"WARNING: No variance arrays exist at the moment, you must \"EXIT\" and",
      "         restart with error arrays  defined"},
     "EXIT",
     false},
};

constexpr std::string_view frame_line =
    "WARNING---WARNING---WARNING---WARNING---WARNING---WARNING---WARNING--WARNING";

// Written under a status of its own: the run's status may be bad.
void write_framed(std::string_view middle) {
  int status = st_good_value;
  io_write(frame_line, status);
  io_write(" ", status);
  io_write(middle, status);
  io_write(" ", status);
  io_write(frame_line, status);
}

// Nothing more can be read (standard input that is not a terminal has
// ended): the run ends as after a confirmed exit.
bool input_ended(int& status) {
  if (!io_dbdb.end_of_input) return false;
  st_def_system(status);
  return true;
}

}  // namespace

void vso_stop_running_input(std::string_view macro_line, std::string_view stream_line,
                            std::string_view sequence_line) {
  if (io_dbdb.inmacro && !io_dbdb.end_of_input) {
    write_framed(io_dbdb.stdin_commands ? stream_line : macro_line);
    io_stop_input();
  }
  if (io_dbdb.sequence_run) {
    write_framed(sequence_line);
    io_dbdb.sequence_run = false;
  }
}

void vso_stop_on_bad_status() {
  vso_stop_running_input(
      "ERROR: Bad \"status\" occured during a macro. Macro automatically terminated.",
      "ERROR: Bad \"status\" occured in the command stream. The stream is stopped.",
      "ERROR: Bad \"status\" occured during a sequence. Sequence terminated.");
}

void vso_keyboard(VsoShellState& s, int& status) {
  constexpr const char* position = "Subroutine VSO_KEYBOARD V0.9";
  if (!vso_dimensions_ok(position, s.current, status)) return;
  std::string& display_command = vso_shell_kept().display_command;
  std::string& graphics_type = vso_shell_kept().graphics_type;
  if (!s.gui) graphics_type = "banner";
  const std::string guidance[2] = {"Please enter one of the available menu choices",
                                   "Enter ? for list of menu choices"};
  const auto& words = vso_key_words();
  const auto& helps = vso_key_helps();
  std::string command = "INPUT DATA";
  bool continue_loop = true;

  do {
    int precondition = vso_need_none;
    if (command.substr(0, static_cast<std::size_t>(slen(command))) == "null")
      command = display_command;
    // The menu's own read is no command's question, even in a keyboard menu
    // entered from a graphical one.
    const bool outer_command = io_dbdb.inside_command;
    io_dbdb.inside_command = false;
    io_menu(true, "Main menu: ENTER COMMAND", helps, guidance, words, vso_num_commands, command,
            status);
    io_dbdb.inside_command = outer_command;
    if (input_ended(status)) break;
    // Exposure and resize events that came while the terminal was read are
    // taken off the queue; the answer is not needed here.
    dg_inp_resize(1, status);
    if (status == st_noanswer_value && io_dbdb.sequence_run) {
      st_def_system(status);
      command = "SEQUENCE";
    }
    // Input that ends while the command asks leaves it not carried out.
    io_dbdb.inside_command = true;
    vso_keysub(helps, s, command, display_command, graphics_type, precondition, continue_loop,
               status);
    io_dbdb.inside_command = outer_command;
    // A statement typed at a prompt of the command used up the answer: the
    // command ended, which is no error.
    if (status == st_noanswer_value) st_def_system(status);
    if (input_ended(status)) break;
    if (io_dbdb.reset_refused) {
      // NO answered the question inside the command, which told the error:
      // the run ends with it, no line more read.
      st_def_system(status);
      break;
    }
    st_out(status);

    if (status != st_good_value) {
      // The question's answer is the next line of a macro or the command
      // stream; one that was stopped (a refused line, a failed input) is
      // answered at the terminal, or ends the run.
      // A macro line that is no statement (a faulty DO) leaves the macro's
      // own lines unreadable: it stops there.
      // A sequence's lines were written for each file of a run that
      // worked: it ends there, as its macro does.
      if (st_errorcode(status) == st_code_macro || io_dbdb.sequence_run) vso_stop_on_bad_status();
      if (!io_reset_answered_yes(position)) continue_loop = false;
      st_def_system(status);
      if (input_ended(status)) break;
    }

    if (precondition != vso_need_none) {
      const Precondition& p = preconditions[precondition - 1];
      for (std::string_view line : p.lines)
        if (!line.empty()) io_write(line, status);
      command = std::string(p.remedy);
      if (p.ends_macro) {
        vso_stop_running_input(
            "ERROR: Bad \"WARNING: occured during a macro. Macro automatically terminated.",
            "ERROR: Bad \"WARNING\" occured in the command stream. The stream is stopped.",
            "ERROR: Bad \"WARNING\" occured during a sequence. Sequence terminated.");
      }
    }
  } while (continue_loop);

  if (s.gui && !io_dbdb.reset_refused)
    io_write("INFO: Control transferred to graphics window", status);
}
