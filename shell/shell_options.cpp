/*
 * Settles the start-up choices: array sizes, variances, graphics, interface and shared memory. The
 * command line is read first, then graphics are opened or turned off, and only then are open
 * questions put, because the way of asking depends on whether a window was obtained. Sizes come
 * from the command line, or else from a form or terminal questions that start from the stored
 * keys. A running start-up macro ends the work before the questions. Sizes settled without a macro
 * are written back to the keys, where a later run finds them as its proposals.
 */
#include "shell/shell_options.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "gui/form_rows.h"
#include "gui/forms.h"
#include "gui/graphics_open.h"
#include "services/io_state.h"
#include "services/macros.h"
#include "services/prompts.h"
#include "services/runtime_options.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_to_number.h"
#include "services/array_dimensions.h"

namespace {

constexpr int max_args = 30;
constexpr int arg_length = 80;
// Caps the text handed to the integer decoder for each size and for the memory number.
constexpr std::size_t size_text_length = 20;

enum class Option { dimensions, variances, shared_memory, blank_data, no_graphics, keyboard };

// A word is tested on its first `length` characters; the first row that
// matches acts.
struct OptionWord {
  // Must equal the length of the row's words, since the cut word is compared with them whole.
  std::size_t length;
  std::array<const char*, 4> words;
  Option option;
};

// Case is matched as listed: "-dim" and "-DIM" are found, "-Dim" is not. Text after the compared
// characters is ignored, so "-variances" acts as "-var".
constexpr OptionWord option_words[] = {
    {4, {"-dim", "+dim", "-DIM", "+DIM"}, Option::dimensions},
    {4, {"-var", "+var", "-VAR", "+VAR"}, Option::variances},
    {4, {"-id=", "-ID=", nullptr, nullptr}, Option::shared_memory},
    {5, {"-data", "+data", "-DATA", "+DATA"}, Option::blank_data},
    {5, {"-nogr", "+nogr", "-NOGR", "+NOGR"}, Option::no_graphics},
    {9, {"-keyboard", "+keyboard", "-KEYBOARD", "+KEYBOARD"}, Option::keyboard},
    {4, {"-key", "+key", "-KEY", "+KEY"}, Option::keyboard},
};

const OptionWord* find_option(const std::string& word) {
  for (const OptionWord& row : option_words) {
    // A word shorter than the row's length is kept whole by substr and so matches nothing in that
    // row.
    const std::string start = word.substr(0, row.length);
    for (const char* w : row.words)
      if (w != nullptr && start == w) return &row;
  }
  return nullptr;
}

// Decodes "-dimNxM" ("x" or "X"); false when the word is passed over
// silently. `decoded` tells whether both sizes are integers above 0.
bool decode_dimensions(const std::string& word, int& x, int& y, bool& decoded, int& status) {
  // The search starts after the four characters of "-dim". In "-dim2048x1024" the separator is at
  // 8, so the X text is the 4 characters from position 4 and the Y text starts at 9.
  std::size_t p = word.find('x', 4);
  if (p == std::string::npos) p = word.find('X', 4);
  // With no separator, or with no text before it as in "-dimx512", the caller gets false and
  // writes no warning.
  if (p == std::string::npos || p == 4) return false;
  bool found_x = false, found_y = false;
  io_tokti(word.substr(4, std::min(p - 4, size_text_length)), found_x, x, status);
  io_tokti(word.substr(p + 1, size_text_length), found_y, y, status);
  // Zero and negative sizes count as not decoded, so "-dim0x512" brings the caller's warning.
  decoded = found_x && found_y && x > 0 && y > 0;
  return true;
}

const char* const graphics_help[] = {
    "WARNING: There was a problem opening the graphics output window. This may be a",
    "\t problem of the X-terminal not accepting graphics output from the host",
    "\t running VENSO. If this is the case it can be cured by using the xhost",
    "         command, e.g. when VENSO runs on the computer \"myhost\", enter:",
    "         xhost +myhost",
    "         on the local machine which is being used as an X-terminal.",
    "",
    "         If the problem does not seem to be linked to 'xhost' then check that",
    "         the \"DISPLAY\" variable is properly defined. You can enter:",
    "         printenv DISPLAY",
    "         (for users of the \"C\"-shell or \"T\"-shell) to check the current ",
    "         output destination.",
    "",
    "         e.g. if your X-terminal is called \"myxterm\", \"DISPLAY\" should be",
    "         \"myxterm:0\", which may be set by entering:",
    "         setenv DISPLAY myxterm:0",
    "",
    "         GRAPHICS OUTPUT and the \"GRAPHICS USER INTERFACE\" are UNAVAILABLE.",
    "",
};

const std::string size_help[] = {
    "Here you are asked to define the size of the program arrays.  These will",
    "be used to store data \"inside\" VENSO.  Normally you will want the arrays",
    "to be at least as large as the image data to be input. If the dimensions",
    "are larger this does little harm,  but is wasteful of system  resources.",
    "If the arrays are smaller then not all of  an image can be input at full",
    "resolution.  Some input options allow an image to  be re-binned on input",
    "or for a sub-region of the image to be input.",
};
const std::string size_error[] = {"Must be an integer in the defined range"};

const std::string variance_help[] = {
    "Arrays to hold estimates of data value  variances may be created or not.",
    "If error propagation is to be carried out these will be needed, but they",
    "double the program array requirements and  will  make  many  operations",
    "slower.  Unless you are going to need error progation  e.g. for weighted",
    "fitting, it is best to reply \"NO\".",
};
const std::string variance_error[] = {"You must enter \"YES\" or \"NO\""};

constexpr int max_prompted_size = 1000000;

// The Y size proposed for the X size answered: the shapes of common
// detectors, else square.
int proposed_y(int x) {
  struct Shape {
    int x, y;
  };
  static constexpr Shape shapes[] = {{1152, 1482}, {1200, 1200}, {1242, 1152},
                                     {2048, 2464}, {2304, 2964}, {2816, 2052}};
  // Only the X size is compared: 2048 proposes 2464, while 1024 is not in the table and proposes
  // 1024.
  for (const Shape& s : shapes)
    if (s.x == x) return s.y;
  return x;
}

// Asks again after an answer that was a command-language statement (it
// was carried out and left the no-answer value): the question still wants
// its answer.
template <typename Ask>
void ask_until_answered(Ask ask, int& status) {
  ask();
  while (status == st_noanswer_value) {
    // The status must be good again before the question is repeated; other bad values end the loop
    // and reach the caller.
    st_def_system(status);
    ask();
  }
}

void ask_sizes_at_terminal(bool ask_variances, int& xmaxdat, int& ymaxdat, bool& variances_exist,
                           int& status) {
  ask_until_answered(
      [&] {
        io_inpi(true, 1, max_prompted_size, true, "X DIMENSION FOR ARRAYS", size_help, size_error,
                xmaxdat, status);
      },
      status);
  if (status != st_good_value) return;
  // This replaces the Y size passed in, so the Y question proposes a value that follows the X
  // answer and not the stored key.
  ymaxdat = proposed_y(xmaxdat);
  ask_until_answered(
      [&] {
        io_inpi(true, 1, max_prompted_size, true, "Y DIMENSION FOR ARRAYS", size_help, size_error,
                ymaxdat, status);
      },
      status);
  // When the command line has already chosen variances, the question is left out and
  // variances_exist keeps its value.
  if (status != st_good_value || !ask_variances) return;
  ask_until_answered(
      [&] {
        io_inpl(false, false, false, true, "CREATE VARIANCE ARRAYS", variance_help,
                variance_error, variances_exist, status);
      },
      status);
}

}  // namespace

// data_defined, memory_exists and memory_id get no default here, so the caller must set them
// before the call. The other results are set once the entry status has been found good.
void vso_mset_options(int& xmaxdat, int& ymaxdat, bool& data_defined, bool& memory_exists,
                      bool& variances_exist, bool& graphics, bool& gui, bool& shared_memory,
                      int& memory_id, int& status) {
  if (st_bad("Subroutine VSO_MSET_OPTIONS V0.8", status)) return;
  // These sizes last only when a start-up macro is running and no usable size option was given;
  // otherwise the option or the stored keys replace them.
  xmaxdat = ymaxdat = 1000;
  variances_exist = false;
  graphics = true;
  gui = true;
  shared_memory = false;
  bool ask_sizes = true, ask_variances = true, open_graphics = true;

  int count = 0;
  std::vector<std::string> args;
  io_getargs(max_args, arg_length, count, args, status);
  if (status != st_good_value) return;
  // The smallest of the three counts bounds the loop, so the index stays inside args. Entry 0 is
  // passed over, and words that match no option are skipped without a message.
  const int n = std::min({count, max_args, static_cast<int>(args.size())});
  for (int i = 1; i < n; ++i) {
    const std::string& word = args[static_cast<std::size_t>(i)];
    const OptionWord* row = find_option(word);
    if (row == nullptr) continue;
    switch (row->option) {
      case Option::dimensions: {
        int x = 0, y = 0;
        bool decoded = false;
        if (!decode_dimensions(word, x, y, decoded, status)) break;
        if (decoded && !vso_dimensions_fit(x, y)) {
          // Refused, not wrapped: the sizes are asked as without the option.
          char line[96];
          std::snprintf(line, sizeof line,
                        "WARNING: Program arrays of %d x %d elements are too large", x, y);
          io_write(line, status);
        } else if (decoded) {
          // Only a decoded pair that fits turns the size question off. If the option is repeated,
          // the last usable pair wins.
          xmaxdat = x;
          ymaxdat = y;
          ask_sizes = false;
        } else {
          io_write("WARNING: Command line option to set program array sizes could not be",
                   status);
          io_write("         decoded successfully", status);
        }
        break;
      }
      case Option::variances:
        variances_exist = true;
        // Only the terminal questions heed this flag; the form still shows its variance row, with
        // YES as the starting value.
        ask_variances = false;
        break;
      case Option::shared_memory: {
        shared_memory = true;
        bool found = false;
        io_tokti(word.substr(4, size_text_length), found, memory_id, status);
        break;
      }
      case Option::blank_data: data_defined = true; break;
      case Option::no_graphics:
        // Turning graphics off also turns the GUI off, while the keyboard option below leaves
        // graphics on.
        gui = false;
        graphics = false;
        open_graphics = false;
        break;
      case Option::keyboard: gui = false; break;
    }
  }

  if (open_graphics) {
    gs_open_graphics(status);
    // A missing window is not fatal: the status is reset, the help is written and the run goes on
    // at the keyboard. Other failures still return below.
    if (status == dg_no_window) {
      st_def_system(status);
      gui = false;
      graphics = false;
      for (const char* line : graphics_help) io_write(line, status);
    }
    if (status != st_good_value) return;
  } else {
    io_write("INFO: The graphics system has been turned off by a command line option", status);
    // The style dialogues and settings still offer and keep sound values.
    gs_def_graphics(status);
  }

  // A start-up macro answers no size question and leaves the keys alone.
  bool inmacro = false;
  // Asked after graphics are settled, so a macro run also has its window or its graphics defaults.
  io_inq_inmacro(inmacro, status);
  if (inmacro) return;

  // Sizes from the command line skip the whole form or dialogue, so memory_exists and
  // variances_exist then stay as they are.
  if (ask_sizes) {
    xmaxdat = ymaxdat = 512;
    int result = 0;
    io_inq_ikeyvalue("DIM1_DATA", xmaxdat, result, status);
    io_inq_ikeyvalue("DIM2_DATA", ymaxdat, result, status);
    // Kept because the terminal questions write straight into these variables: input may end after
    // X was answered and Y already replaced by its proposal.
    const int stored_x = xmaxdat, stored_y = ymaxdat;
    const bool stored_variances = variances_exist;
    if (gui) vso_gui_sizes(xmaxdat, ymaxdat, memory_exists, variances_exist, status);
    else ask_sizes_at_terminal(ask_variances, xmaxdat, ymaxdat, variances_exist, status);
    // Input that ended before the questions were answered leaves the sizes
    // proposed; the run then goes on to end in order.
    if (status == st_escape_value && io_dbdb.end_of_input) {
      // Without the reset the bad status would be passed on to the key calls below and to the
      // caller.
      st_def_system(status);
      xmaxdat = stored_x;
      ymaxdat = stored_y;
      variances_exist = stored_variances;
    }
  }
  int result = 0;
  // Sizes given on the command line are stored as well, not just those answered.
  io_set_ikeyvalue("DIM1_DATA", xmaxdat, result, status);
  io_set_ikeyvalue("DIM2_DATA", ymaxdat, result, status);
}

void vso_gui_sizes(int& xmaxdat, int& ymaxdat, bool& memory_exists, bool& variances_exist,
                   int& status) {
  if (st_bad("Subroutine VSO_GUI_SIZES V0.2", status)) return;
  static const std::string title[] = {"DIMENSIONS OF PROGRAM ARRAYS",
                                      "(need to be big enough to store", "and work on data)"};
  static const std::string explanation[] = {
      "The program arrays store data \"inside\" VENSO: the current data, the",
      "memory, the mask, the axis values and, when asked for, the variances.",
      "Normally the arrays should be at least as large as the largest image",
      "to be input. Larger arrays do little harm, but waste computer memory.",
      "With smaller arrays not all of an image can be input at full",
      "resolution: a sub-region of the image may then be input, or the image",
      "re-binned on input.",
      "",
      "Click on \"X-DIMENSION\" to change the first (horizontal) dimension of",
      "the arrays, and on \"Y-DIMENSION\" to change the second (vertical)",
      "dimension.",
      "",
      "Memory arrays are needed for many operations: arithmetic between two",
      "data sets, filters and transforms whose results go to the memory, and",
      "the exchange of the data and the memory. They may be left out to save",
      "computer memory when the program is only used for simple display.",
      "",
      "Variance arrays are needed only when errors are to be propagated,",
      "e.g. for weighted fitting. Normally they are not needed: they double",
      "the memory taken by the program arrays and the time taken by many",
      "operations.",
      "",
      "Click on \"O.K.\" when the values are as required.",
  };
  // The order of the rows is fixed by the reads at the end, which take them by index: X, Y,
  // memory, variances.
  std::array<GsFormRow, 4> rows = {
      gs_integer_row("X-DIMENSION", "FIRST DIMENSION OF ARRAYS",
                     "Enter number of pixels \"horizontally\" for arrays", true, 1, 100000,
                     xmaxdat),
      gs_integer_row("Y-DIMENSION", "SECOND DIMENSION OF ARRAYS",
                     "Enter number of pixels \"vertically\" for arrays", true, 1, 100000,
                     ymaxdat),
      gs_logical_row("MEMORY", "CREATE MEMORY ARRAYS",
                     "Enter \"YES\" to be able to perform maths, etc.", memory_exists),
      gs_logical_row("VARIANCES", "CREATE VARIANCE ARRAYS",
                     "Enter \"YES\" for error propagation (slower)", variances_exist)};
  int result = 0;
  gs_form_rows(title, explanation, rows, result, status);
  if (status != st_good_value) return;
  // Leaving the form with -1 is turned into the escape status, and the return comes before the
  // assignments to the caller's values.
  if (result == -1) {
    status = st_escape_value;
    return;
  }
  // The four values are taken over together, only after the form ended with a good status and was
  // not left by escape.
  xmaxdat = rows[0].integer_value;
  ymaxdat = rows[1].integer_value;
  memory_exists = rows[2].logical_value;
  variances_exist = rows[3].logical_value;
}
