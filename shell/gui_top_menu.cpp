// The GUI top menu: the scientific interfaces as buttons, and its help text.
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "diffraction/diffraction_interfaces.h"
#include "fitting/fitting_interfaces.h"
#include "gui/graphics_open.h"
#include "gui/interface_driver.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/value_input.h"
#include "imageproc/image_interfaces.h"
#include "plot/image_display.h"
#include "series/series_interfaces.h"
#include "services/data_set.h"
#include "services/io_state.h"
#include "services/reset_question.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"
#include "shell/gui_submenus.h"
#include "shell/interfaces.h"
#include "shell/shell_kept.h"

namespace {

// Every scientific interface takes the same 32 values of the shell state.
using VsoInterface = void (*)(std::string& file_name, VsoDataSet& current, VsoDataSet& memory,
                              int& status);

// Kept between calls for the whole run.
VsoShellKept::TopMenu& top_menu_store() { return vso_shell_kept().top_menu; }

// One call's own: the shell state and the page regions the menu is drawn in.
struct TopMenuCall {
  VsoShellState& s;
  float mx1 = 0.0f, my1 = 0.0f, mx2 = 1.0f, my2 = 1.0f;  // the message region
  float my_middle = 0.5f;                                 // its vertical middle
  float gy2 = 1.0f;                                       // the top of the GUI region
  int input_stops = 0;  // io_dbdb.input_stops after the last pass
};

TopMenuCall& call_of(GsPass& p) { return gs_kept<TopMenuCall>(p); }

const std::string welcome_lines[9] = {
    "", "WELCOME TO VENSO GUI", "", "SELECT SCIENTIFIC INTERFACE",
    "", "FROM GIVEN CHOICES",   "", "(OR CLICK ON \"HELP\" FOR INFORMATION)",
    ""};

const std::string keyboard_note[15] = {"",
                                       "NOTE: WITHIN THE KEYBOARD MENU MANY",
                                       "OPERATIONS PRODUCE OUTPUT IN THE MEMORY",
                                       "AND \"EXCHANGE\" MUST BE USED TO RECOVER",
                                       "THE RESULT. (THIS IS DONE AUTOMATICALLY",
                                       "WITHIN THE \"GRAPHICAL USER INTERFACE\").",
                                       "\"EXCHANGE\" IS USUALLY THE DEFAULT",
                                       "COMMAND AFTER SUCH OPERATIONS. HOWEVER",
                                       "\"SIMPLE\" COMMANDS PRODUCE OUTPUT IN THE",
                                       "CURRENT DATA ARRAY. \"PLOT\" OR \"IMAGE\"",
                                       "IS OFTEN THE DEFAULT COMMAND.  THE",
                                       "TABLES AT THE END OF THE REFERENCE MANUAL",
                                       "DESCRIBE THE OUTPUT OF ALL COMMANDS AND",
                                       "SHOULD BE USED WHEN THIS NOT CLEAR.",
                                       ""};

const std::string exit_request[7] = {std::string(43, '!'),
                                     "!!! REQUEST TO EXIT VENSO !!!",
                                     "!!!  ARE YOU REALLY SURE  !!!",
                                     std::string(43, '!'),
                                     "",
                                     "",
                                     ""};

const std::string control_returned[7] = {"", "", "CONTROL RETURNED TO", "", "KEYBOARD MENU",
                                         "", ""};

// Asks a yes/no question in the graphics under a status of its own, with
// the previous answer as the default.
void ask_yes_no(std::string_view prompt, std::string_view help_line, std::string_view error_line,
                bool& answer) {
  int question_status = st_good_value;
  const std::string help[1] = {std::string(help_line)};
  const std::string error[1] = {std::string(error_line)};
  gs_inpl(true, false, true, true, prompt, help, error, answer, question_status);
}

// The welcome in the upper half of the message region; the menu in its
// lower half.
void draw_welcome(GsPass& p, int& status) {
  const TopMenuCall& k = call_of(p);
  gs_prompt(false, welcome_lines, k.mx1, k.my_middle, k.mx2, k.my2, status);
}

void draw_top_menu(GsPass& p, std::span<const std::string> names, int& status) {
  const TopMenuCall& k = call_of(p);
  gs_set_menulayout(1, 1, 20, 30, status);
  gs_menu(p.titles, names, k.mx1, k.my1, k.mx2, k.my_middle, status);
  gs_update(status);
}

// A click beside the buttons chooses nothing: the page is drawn again.
void no_choice(GsPass&, int&) {}

// The top level asks before the session ends; a nested menu hands back to
// the keyboard loop that called it.
void exit_menu(GsPass& p, int& status) {
  const TopMenuCall& k = call_of(p);
  if (k.s.gui) {
    gs_prompt(false, exit_request, k.mx1, k.my1, k.mx2, k.my_middle, status);
    ask_yes_no("CONFIRM EXIT", "Enter \"YES\" to finish VENSO session",
               "Click on \"YES\" or \"NO\"", top_menu_store().exit_answer);
    if (top_menu_store().exit_answer) p.carry_on = false;
  } else {
    gs_prompt(false, control_returned, k.mx1, k.my1, k.mx2, k.my2, status);
    gs_update(status);
    p.carry_on = false;
  }
}

// Entered from the keyboard loop with graphics off, the text is paged.
void help(GsPass& p, int& status) { vso_guihelp(call_of(p).s.graphics, status); }

void macros(GsPass&, int& status) { vso_gui_macros(status); }

void keyboard(GsPass& p, int& status) {
  const TopMenuCall& k = call_of(p);
  gs_prompt(false, keyboard_note, k.mx1, k.gy2, k.mx2, k.my2, status);
  const std::string transferred[1] = {"CONTROL TRANSFERRED TO TERMINAL WINDOW"};
  gs_fprompt(transferred, status);
  gs_update(status);
  VsoGuiFlagFor nested(k.s.gui, true);
  vso_keyboard(k.s, status);
  top_menu_store().first_interface = false;
}

void koft(GsPass& p, int& status) {
  VsoShellState& s = call_of(p).s;
  vso_gui_koft(s.file_name, s.current, s.memory, s.max_vec_values, s.max_vectors, s.num_vectors,
               s.str_vectors, s.end_vectors, s.vector_titles, vso_com_arrays.vectors, status);
  top_menu_store().first_interface = false;
}

// The interfaces that take the common argument list.
template <VsoInterface interface>
void run_interface(GsPass& p, int& status) {
  VsoShellState& s = call_of(p).s;
  interface(s.file_name, s.current, s.memory, status);
  top_menu_store().first_interface = false;
}

// Weak peaks are what on-line crystallography shows first.
void xtallography(GsPass& p, int& status) {
  if (top_menu_store().first_interface) gs_set_imagescale(4, 0.0f, 0.0f, status);
  run_interface<vso_gui_xtallography>(p, status);
}

// The last item, the exit, is set from the caller on every entry.
constexpr std::array<GsItem, 15> top_items(GsItem exit_item) {
  return {{
      {"?", "?: This help text, describing the menu choices", gs_item_list, false, false},
      {"HELP", "HELP: Help text on this graphical menu", help, false, false},
      {"2-D FITTING", "2-D FITTING: Versatile fitting of 2-D functions to data",
       run_interface<vso_gui_2dfit>, false, false},
      {"FILE SERIES", "FILE SERIES: Operations on a whole series of files",
       run_interface<vso_gui_fs>, false, false},
      {"IMAGE PROCESSING (GENERAL)",
       "IMAGE PROCESSING (GENERAL): Image I/O, display and manipulation",
       run_interface<vso_gui_ip>, false, false},
      {"KEYBOARD INTERFACE", "KEYBOARD INTERFACE: Classic VENSO command line interface",
       keyboard, false, false},
      {"MACROS / LOG FILE", "MACROS / LOG FILE: Create and run macros, and create log files",
       macros, false, false},
      {"KOFT (MULTIPLE 1-D FITTING)",
       "KOFT (MULTIPLE 1-D FITTING): Fit a 1-D model to every row of the data", koft, false,
       false},
      {"ON-LINE CRYSTALLOGRAPHY",
       "ON-LINE CRYSTALLOGRAPHY: Live input, display, and statistics", xtallography, false,
       false},
      {"POWDER DIFFRACTION (2-D)",
       "POWDER DIFFRACTION (2-D): Tilt determination and integration",
       run_interface<vso_gui_pd>, false, false},
      {"RECIPROCAL SPACE MAPPING",
       "RECIPROCAL SPACE MAPPING: Transform series of diff. images",
       run_interface<vso_gui_reciprocal>, false, false},
      {"SAXS / GISAXS", "SAXS / GISAXS: Small Angle X-ray Scattering / Grazing Incidence",
       run_interface<vso_gui_saxs>, false, false},
      {"SET-UP", "SET-UP: Control of general VENSO set-up options",
       run_interface<vso_gui_setup>, false, false},
      {"TEST", "TEST: Testing and simulation interface", run_interface<vso_gui_test>, false,
       false},
      exit_item,
  }};
}
constexpr auto top_level_items = top_items(
    {"EXIT VENSO", "EXIT VENSO: Finish VENSO session (au revoir)", exit_menu, false, false});
constexpr auto nested_items =
    top_items({"EXIT MENU", "EXIT MENU: Return to keyboard menu", exit_menu, false, false});

// Without graphics only typed input can choose, and none is coming; with
// them the menu waits again, nothing redrawn.
bool no_answer(GsPass& p, int& status) {
  if (call_of(p).s.graphics) return true;
  io_write("WARNING: Without graphics the menu can only be answered from a macro", status);
  return false;
}

// The menu's own status rules, after every choice: a user escape only
// brings the user back here, the position recorded on the way out kept for
// the report; any other bad status is reported and the user decides
// whether the session goes on.
void after_choice(GsPass& p, int& status) {
  // A choice that failed chose nothing: nothing is drawn again.
  if (!p.dispatched) p.draw_data = p.draw_menu = false;
  if (status == st_escape_value) status = st_good_value;
  TopMenuCall& k = call_of(p);
  const bool stopped = io_dbdb.input_stops != k.input_stops;
  k.input_stops = io_dbdb.input_stops;
  // NO answered the question on a bad status further in (a keyboard menu or
  // a sub-menu of it), which told the error: the run ends with it.
  if (io_dbdb.reset_refused) {
    st_def_system(status);
    p.carry_on = false;
    return;
  }
  // An error met by a macro (or stream) that the keyboard loop gave this
  // menu, or one that stopped it: the keyboard loop reports it, stops the
  // input and asks, at the terminal, where a run left alone ends in order;
  // the window would wait for a click that never comes.
  if (status != st_good_value && !k.s.gui && (stopped || io_dbdb.inmacro)) {
    p.carry_on = false;
    return;
  }
  st_out(status);
  if (status == st_good_value) return;
  // A sequence, or a macro line that is no statement, ends there; a stopped
  // command stream ends the run.
  if (st_errorcode(status) == st_code_macro || io_dbdb.sequence_run) vso_stop_on_bad_status();
  if (io_dbdb.end_of_input) {
    st_def_system(status);
    p.carry_on = false;
    return;
  }
  // The line a macro or the command stream gives answers as at the
  // keyboard; one that is no answer stops the input, and a run left without
  // it ends there. A macro started from the menus hands the question to the
  // person at the screen.
  const int stops = io_dbdb.input_stops;
  bool reset = false, answered = false;
  if (io_dbdb.inmacro) {
    reset = io_reset_answered_yes("Subroutine VSO_GUI V0.9");
    answered = io_dbdb.input_stops == stops;
  }
  if (io_dbdb.end_of_input) {
    st_def_system(status);
    p.carry_on = false;
    return;
  }
  if (!answered) {
    ask_yes_no("Bad \"status\": RESET \"status\" ?",
               "YES: to reset \"status\" value, other exit program", "Enter YES or NO",
               top_menu_store().reset_answer);
    reset = top_menu_store().reset_answer;
  }
  if (reset) {
    st_def_system(status);
  } else {
    io_dbdb.reset_refused = true;
    p.carry_on = false;
  }
}

GsScreen make_screen() {
  GsScreen s{{}, draw_welcome, no_choice};
  s.draw_menu = draw_top_menu;
  s.no_answer = no_answer;
  s.after_pass = after_choice;
  return s;
}
const GsScreen top_screen = make_screen();

}  // namespace

void vso_gui(VsoShellState& s, int& status) {
  constexpr const char* position = "Subroutine VSO_GUI V0.9";
  if (!vso_dimensions_ok(position, s.current, status)) return;
  TopMenuCall call{s};
  call.input_stops = io_dbdb.input_stops;
  float gx1 = 0.0f, gy1 = 0.0f, gx2 = 1.0f;
  gs_inq_guiregion(gx1, gy1, gx2, call.gy2, status);
  gs_inq_message(call.mx1, call.my1, call.mx2, call.my2, status);
  call.my_middle = (call.my1 + call.my2) / 2.0f;
  GsPass pass(s.file_name, s.current, s.memory,
              s.gui ? std::span<const GsItem>(top_level_items)
                    : std::span<const GsItem>(nested_items),
              &call);
  pass.titles = {"VENSO: SCIENTIFIC INTERFACES"};
  gs_interface(top_screen, pass, status);
}

namespace {

// 105 lines of at most 46 characters.
std::array<std::string, 105> gui_help_text() {
  const std::string_view text[] = {
      "-----------------------------",
      "Welcome to the VENSO Main graphical menu",
      "-----------------------------",
      "",
      "The commands of this menu select interfaces",
      "to different areas of mathematical or",
      "scientific speciality. They are grouped so",
      "that each interface stays simple. More",
      "commands and file formats are available in",
      "the \"KEYBOARD\" interface, which is the",
      "older keyboard menu.",
      "",
      "INTERFACES",
      "----------",
      "",
      "\"?\": Lists the menu choices, each with a",
      "one-line description.",
      "",
      "\"HELP\": This context help, shown in a pager",
      "that scrolls up and down.",
      "",
      "\"FILE SERIES\": Operations on a whole series",
      "of numbered files: averages and sums,",
      "composite images and series integration.",
      "",
      "\"IMAGE PROCESSING (GENERAL)\": Image input,",
      "display and manipulation: arithmetic,",
      "filters, transforms and statistics.",
      "",
      "\"KEYBOARD INTERFACE\": The classic VENSO",
      "command line interface in the terminal",
      "window, with its full set of commands.",
      "",
      "\"MACROS / LOG FILE\": Create and run macros,",
      "and create log files of a session.",
      "",
      "\"KOFT (MULTIPLE 1-D FITTING)\": 1-D peak",
      "functions such as Gaussian, Lorentzian and",
      "Voigt with polynomial background,",
      "exponential decay or trigonometric",
      "functions, fitted repeatedly to a whole",
      "series of 1-D data sets.",
      "",
      "\"ON-LINE CRYSTALLOGRAPHY\": Live input of new",
      "images, display and peak statistics.",
      "",
      "\"POWDER DIFFRACTION (2-D)\": Calibration of",
      "the experimental geometry, detector tilt",
      "determination and integration of 2-D",
      "powder patterns.",
      "",
      "\"RECIPROCAL SPACE MAPPING\": Transforms a",
      "series of diffraction images into",
      "reciprocal space.",
      "",
      "\"TEST\": Testing and simulation interface.",
      "",
      "\"EXIT VENSO\": Finishes the VENSO session;",
      "it is left after confirmation.",
      "",
      "---------------",
      "END OF HELP TEXT",
      "---------------",
  };
  std::array<std::string, 105> lines;
  for (std::size_t i = 0; i < std::size(text); ++i) lines[i] = std::string(text[i]);
  return lines;
}

}  // namespace

void vso_guihelp(bool graphics, int& status) {
  if (st_bad("Subroutine VSO_GUIHELP V0.3", status)) return;
  static const std::array<std::string, 105> text = gui_help_text();
  gs_help_message(graphics, text, status);
}
