// "MACROS / LOG FILE": the GUI menu for recording and running macros, runs
// over a file series, and the log file.
#include <string>

#include "gui/graphics_open.h"
#include "gui/interface_driver.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "services/io_state.h"
#include "services/macros.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "shell/gui_macro_helpers.h"
#include "shell/gui_submenus.h"
#include "shell/shell_kept.h"

namespace {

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

// The file names offered next, kept between visits.
using MacrosKept = VsoShellKept::Macros;

void help(GsPass&, int& status) { vso_gui_macroshelp(true, status); }
void create_macro(GsPass& p, int& status) {
  vso_open_outmacro(gs_kept<MacrosKept>(p).record_name, status);
}
void stop_macro(GsPass& p, int& status) {
  io_close_outmacro(status);
  // RUN MACRO next proposes the macro just recorded.
  MacrosKept& k = gs_kept<MacrosKept>(p);
  k.replay_name = k.record_name;
}
void run_macro(GsPass& p, int& status) {
  vso_open_inmacro(gs_kept<MacrosKept>(p).replay_name, status);
}
void run_sequence(GsPass& p, int& status) {
  vso_gui_sequence(gs_kept<MacrosKept>(p).replay_name, status);
}
void open_log(GsPass&, int& status) { vso_open_log(status); }
void close_log(GsPass&, int& status) { io_close_logfile(status); }

const GsItem macros_items[] = {
    {"EXIT", "EXIT: Return to the main menu", gs_item_exit, false, false},
    {"?", "?: This help on the menu choices", gs_item_list, false, false},
    {"HELP", "HELP: Help text on the \"MACROS / LOG FILE\" menu", help, false, false},
    {"CREATE MACRO", "CREATE MACRO: Start recording a macro in a named file", create_macro,
     false, false},
    {"STOP MACRO", "STOP MACRO: Stop recording a macro", stop_macro, false, false},
    {"RUN MACRO", "RUN MACRO: Run a macro once", run_macro, false, false},
    {"RUN SEQUENCE", "RUN SEQUENCE: Run a macro repeatedly e.g. on a file sequence",
     run_sequence, false, false},
    {"OPEN LOG FILE", "OPEN LOG FILE: Open and starting recording a session log", open_log,
     false, false},
    {"CLOSE LOG FILE", "CLOSE LOG FILE: Stop recording a session log", close_log, false,
     false},
};

void draw(GsPass&, int& status) { gs_pprompt(page, status); }

// The page has nothing to click on: nothing is drawn again.
void click(GsPass& p, int&) { p.draw_data = p.draw_menu = false; }

GsScreen make_screen() {
  GsScreen s{{1, 1, 1, 3, 20, 9}, draw, click};
  s.series_item = "RUN SEQUENCE";
  return s;
}
const GsScreen screen = make_screen();

}  // namespace

void vso_gui_macros(int& status) {
  if (st_bad("Subroutine VSO_GUI_MACROS V0.4", status)) return;
  MacrosKept& kept = vso_shell_kept().macros;
  // The menu works on no data.
  std::string no_file;
  VsoDataSet no_current, no_memory;
  GsPass pass(no_file, no_current, no_memory, macros_items, &kept);
  pass.titles = {"MACROS/LOG FILE MENU"};
  pass.graphics_type.clear();
  gs_interface(screen, pass, status);
}
