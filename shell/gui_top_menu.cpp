// The GUI top menu: the scientific interfaces as buttons, and its help text.
#include <array>
#include <string>
#include <string_view>

#include "diffraction/diffraction_interfaces.h"
#include "fitting/fitting_interfaces.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/value_input.h"
#include "imageproc/image_interfaces.h"
#include "plot/image_display.h"
#include "series/series_interfaces.h"
#include "services/io_state.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"
#include "shell/array_dimensions.h"
#include "shell/gui_submenus.h"
#include "shell/interfaces.h"

namespace {

// Every scientific interface takes the same 32 values of the shell state.
using VsoInterface = void (*)(std::string& file_name, VsoDataSet& current, VsoDataSet& memory,
                              int& status);

void run_interface(VsoInterface interface, VsoShellState& s, int& status) {
  interface(s.file_name, s.current, s.memory, status);
}

void run_koft(VsoShellState& s, int& status) {
  vso_gui_koft(s.file_name, s.current, s.memory, s.max_vec_values, s.max_vectors, s.num_vectors,
               s.str_vectors, s.end_vectors, s.vector_titles, vso_com_arrays.vectors, status);
}

constexpr int num_items = 15;

struct MenuItem {
  std::string_view item;
  std::string_view help;
};

// The last item is set from the caller on every entry.
constexpr std::array<MenuItem, num_items - 1> fixed_items = {{
    {"?", "?: This help text, describing the menu choices"},
    {"HELP", "HELP: Help text on this graphical menu"},
    {"2-D FITTING", "2-D FITTING: Versatile fitting of 2-D functions to data"},
    {"FILE SERIES", "FILE SERIES: Operations on a whole series of files"},
    {"IMAGE PROCESSING (GENERAL)",
     "IMAGE PROCESSING (GENERAL): Image I/O, display and manipulation"},
    {"KEYBOARD INTERFACE", "KEYBOARD INTERFACE: Classic VENSO command line interface"},
    {"MACROS / LOG FILE", "MACROS / LOG FILE: Create and run macros, and create log files"},
    {"KOFT (MULTIPLE 1-D FITTING)",
     "KOFT (MULTIPLE 1-D FITTING): Fit a 1-D model to every row of the data"},
    {"ON-LINE CRYSTALLOGRAPHY", "ON-LINE CRYSTALLOGRAPHY: Live input, display, and statistics"},
    {"POWDER DIFFRACTION (2-D)", "POWDER DIFFRACTION (2-D): Tilt determination and integration"},
    {"RECIPROCAL SPACE MAPPING", "RECIPROCAL SPACE MAPPING: Transform series of diff. images"},
    {"SAXS / GISAXS", "SAXS / GISAXS: Small Angle X-ray Scattering / Grazing Incidence"},
    {"SET-UP", "SET-UP: Control of general VENSO set-up options"},
    {"TEST", "TEST: Testing and simulation interface"},
}};

constexpr MenuItem exit_top_level{"EXIT VENSO", "EXIT VENSO: Finish VENSO session (au revoir)"};
constexpr MenuItem exit_nested{"EXIT MENU", "EXIT MENU: Return to keyboard menu"};

struct InterfaceItem {
  std::string_view item;
  VsoInterface interface;
};

// The interfaces that take the common argument list.
constexpr InterfaceItem interface_items[] = {
    {"2-D FITTING", vso_gui_2dfit},
    {"FILE SERIES", vso_gui_fs},
    {"IMAGE PROCESSING (GENERAL)", vso_gui_ip},
    {"ON-LINE CRYSTALLOGRAPHY", vso_gui_xtallography},
    {"POWDER DIFFRACTION (2-D)", vso_gui_pd},
    {"RECIPROCAL SPACE MAPPING", vso_gui_reciprocal},
    {"SAXS / GISAXS", vso_gui_saxs},
    {"SET-UP", vso_gui_setup},
    {"TEST", vso_gui_test},
};

// Kept between calls for the whole run.
struct TopMenuStore {
  bool first_interface = true;  // no interface chosen from this menu yet
  bool exit_answer = false;     // the last answers to the two questions
  bool reset_answer = false;
};
TopMenuStore top_menu_store;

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

}  // namespace

void vso_gui(VsoShellState& s, int& status) {
  constexpr const char* position = "Subroutine VSO_GUI V0.9";
  if (st_bad(position, status)) return;
  vso_check_dimensions(s.current.xmaxdat, s.current.ymaxdat, position, status);
  if (status != st_good_value) return;
  const MenuItem& exit_item = s.gui ? exit_top_level : exit_nested;
  std::array<std::string, num_items> items, helps;
  for (std::size_t i = 0; i < fixed_items.size(); ++i) {
    items[i] = std::string(fixed_items[i].item);
    helps[i] = std::string(fixed_items[i].help);
  }
  items.back() = std::string(exit_item.item);
  helps.back() = std::string(exit_item.help);
  const std::string title[1] = {"VENSO: SCIENTIFIC INTERFACES"};

  float gx1 = 0.0f, gy1 = 0.0f, gx2 = 1.0f, gy2 = 1.0f;
  gs_inq_guiregion(gx1, gy1, gx2, gy2, status);
  float mx1 = 0.0f, my1 = 0.0f, mx2 = 1.0f, my2 = 1.0f;
  gs_inq_message(mx1, my1, mx2, my2, status);
  const float my_middle = (my1 + my2) / 2.0f;

  bool draw = true;
  bool continue_menu = true;
  while (continue_menu) {
    if (draw) {
      gs_prompt(false, welcome_lines, mx1, my_middle, mx2, my2, status);
      gs_set_menulayout(1, 1, 20, 30, status);
      gs_menu(title, items, mx1, my1, mx2, my_middle, status);
      gs_update(status);
    }
    std::string chosen = "null";
    draw = true;
    int input_type = 0;
    float x = 0.0f, y = 0.0f;
    gs_inp_menuchoice(items, 2, input_type, chosen, x, y, status);
    // Nothing more can be read: the run ends as after a confirmed exit.
    if (io_dbdb.end_of_input) {
      st_def_system(status);
      break;
    }
    // Without graphics only typed input can choose, and none is coming.
    if (input_type == -1 && !s.graphics && !io_dbdb.inmacro) {
      io_write("WARNING: Without graphics the menu can only be answered from a macro", status);
      break;
    }
    const std::string_view choice(chosen.data(), static_cast<std::size_t>(slen(chosen)));

    bool interface_called = false;
    if (input_type == 2) {
      // The window changed: the page is drawn again.
    } else if (choice == "null") {
      draw = false;
    } else if (choice == exit_item.item && s.gui) {
      gs_prompt(false, exit_request, mx1, my1, mx2, my_middle, status);
      ask_yes_no("CONFIRM EXIT", "Enter \"YES\" to finish VENSO session",
                 "Click on \"YES\" or \"NO\"", top_menu_store.exit_answer);
      if (top_menu_store.exit_answer) continue_menu = false;
    } else if (choice == exit_item.item) {
      gs_prompt(false, control_returned, mx1, my1, mx2, my2, status);
      gs_update(status);
      continue_menu = false;
    } else if (choice == "?") {
      gs_message(helps, status);
    } else if (choice == "HELP") {
      // Entered from the keyboard loop with graphics off, the text is paged.
      vso_guihelp(s.graphics, status);
    } else if (choice == "MACROS / LOG FILE") {
      vso_gui_macros(status);
    } else if (choice == "KEYBOARD INTERFACE") {
      gs_prompt(false, keyboard_note, mx1, gy2, mx2, my2, status);
      const std::string transferred[1] = {"CONTROL TRANSFERRED TO TERMINAL WINDOW"};
      gs_fprompt(transferred, status);
      gs_update(status);
      VsoGuiFlagFor nested(s.gui, true);
      vso_keyboard(s, status);
      interface_called = true;
    } else if (choice == "KOFT (MULTIPLE 1-D FITTING)") {
      run_koft(s, status);
      interface_called = true;
    } else {
      for (const InterfaceItem& entry : interface_items) {
        if (choice != entry.item) continue;
        // Weak peaks are what on-line crystallography shows first.
        if (entry.item == "ON-LINE CRYSTALLOGRAPHY" && top_menu_store.first_interface)
          gs_set_imagescale(4, 0.0f, 0.0f, status);
        run_interface(entry.interface, s, status);
        interface_called = true;
        break;
      }
    }
    if (interface_called) top_menu_store.first_interface = false;
    if (io_dbdb.end_of_input) {
      st_def_system(status);
      break;
    }

    // A user escape only brings the user back here; the position recorded on
    // the way out is kept for the report.
    if (status == st_escape_value) status = st_good_value;
    st_out(status);
    if (status != st_good_value) {
      ask_yes_no("Bad \"status\": RESET \"status\" ?",
                 "YES: to reset \"status\" value, other exit program", "Enter YES or NO",
                 top_menu_store.reset_answer);
      if (top_menu_store.reset_answer)
        st_def_system(status);
      else
        continue_menu = false;
    }
  }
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
