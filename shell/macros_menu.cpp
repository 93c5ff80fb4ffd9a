// "MACROS / LOG FILE": the GUI menu for recording and running macros, runs
// over a file series, and the log file.
#include <string>

#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "services/io_state.h"
#include "services/macros.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "shell/gui_macro_helpers.h"
#include "shell/gui_submenus.h"

namespace {

const std::string menu_title[] = {"MACROS/LOG FILE MENU"};
const std::string items[] = {
    "EXIT",           "?",         "HELP",         "CREATE MACRO",
    "STOP MACRO",     "RUN MACRO", "RUN SEQUENCE", "OPEN LOG FILE",
    "CLOSE LOG FILE",
};
const std::string item_helps[] = {
    "EXIT: Return to the main menu",
    "?: This help on the menu choices",
    "HELP: Help text on the \"MACROS / LOG FILE\" menu",
    "CREATE MACRO: Start recording a macro in a named file",
    "STOP MACRO: Stop recording a macro",
    "RUN MACRO: Run a macro once",
    "RUN SEQUENCE: Run a macro repeatedly e.g. on a file sequence",
    "OPEN LOG FILE: Open and starting recording a session log",
    "CLOSE LOG FILE: Stop recording a session log",
};

// The full-page text behind the menu: 22 lines, every other one empty.
const std::string page[22] = {
    "", "WELCOME TO THE MACRO /",
    "", "LOG FILE GUI",
    "", "Macros can be created",
    "", "with \"CREATE MACRO\" and",
    "", "\"STOP MACRO\" and run",
    "", "with \"RUN SEQUENCE\".",
    "", "A log of the session",
    "", "can be created with",
    "", "\"OPEN LOG\" and \"CLOSE LOG\"",
    "", "",
    "", "",
};

bool landscape(int format) { return format == 1 || format == 3; }

// Nothing more can be read: the menu gives way, so that the run can end.
bool input_ended(int& status) {
  if (!io_dbdb.end_of_input) return false;
  st_def_system(status);
  return true;
}

}  // namespace

void vso_gui_macros(int& status) {
  if (st_bad("Subroutine VSO_GUI_MACROS V0.4", status)) return;
  // Kept between visits.
  static std::string record_name = "venso.mac";
  static std::string replay_name = "venso.mac";

  int format = 0;
  gs_inq_windowformat(format, status);
  bool draw = true;
  bool carry_on = true;
  while (carry_on && status == st_good_value) {
    if (draw) {
      gs_pprompt(page, status);
      gs_set_menulayout(1, landscape(format) ? 1 : 3, 20, 9, status);
      gs_fmenu(menu_title, items, status);
    }
    draw = true;
    std::string choice = "null";
    int input_type = 0;
    float x = 0.0f, y = 0.0f;
    gs_inp_menuchoice(items, 2, input_type, choice, x, y, status);
    if (input_ended(status)) return;
    // With no window to click in no choice can come: the menu gives way to
    // the one that called it.
    if (input_type == -1 && !io_dbdb.inmacro && !io_dbdb.sequence_run) return;
    // During a file-series run an empty event goes on with the next file.
    if (input_type == -1 && io_dbdb.sequence_run) {
      choice = "RUN SEQUENCE";
      input_type = 1;
    }
    if (input_type == 2) {
      // The window was exposed or resized: drawn again on the next pass.
    } else if (input_type == -2 || choice == "null") {
      draw = false;
    } else if (choice == "EXIT") {
      carry_on = false;
    } else if (choice == "?") {
      gs_message(item_helps, status);
    } else if (choice == "HELP") {
      vso_gui_macroshelp(true, status);
    } else if (choice == "CLOSE LOG FILE") {
      io_close_logfile(status);
    } else if (choice == "CREATE MACRO") {
      vso_open_outmacro(record_name, status);
    } else if (choice == "OPEN LOG FILE") {
      vso_open_log(status);
    } else if (choice == "RUN MACRO") {
      vso_open_inmacro(replay_name, status);
    } else if (choice == "RUN SEQUENCE") {
      vso_gui_sequence(replay_name, status);
    } else if (choice == "STOP MACRO") {
      io_close_outmacro(status);
      // RUN MACRO next proposes the macro just recorded.
      replay_name = record_name;
    }
    if (input_ended(status)) return;
    if (status == st_escape_value) st_def_system(status);
  }
}
