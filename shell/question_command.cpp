// "QUESTION": a macro puts a question to the user. The definition is read
// like any other input (so a replayed macro supplies it); the question itself
// is always asked of the user and its answer is never recorded. The answer
// becomes a command-language variable.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "graphics/primitives.h"
#include "graphics/workstations.h"
#include "gui/coordinate_input.h"
#include "gui/file_selection.h"
#include "gui/graphics_open.h"
#include "gui/message_boxes.h"
#include "gui/value_input.h"
#include "plot/styled_shapes.h"
#include "services/io_state.h"
#include "services/macros.h"
#include "services/menu_choice.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"
#include "services/tokens.h"
#include "services/variables.h"
#include "shell/macro_text.h"
#include "shell/shell_commands.h"
#include "shell/shell_kept.h"

namespace {

// The kind steers the code, but the definition keeps only the menu word in q.type; kind_of turns
// it back into a kind whenever one is needed.
enum class Kind { string, coordinate, input_file, integer, logical, output_file, real };

// One row of the type menu: the word that is offered and stored, its help line and the kind it
// selects.
struct DataType {
  const char* word;
  const char* help;
  Kind kind;
};

constexpr std::array<DataType, 7> data_types = {{
    {"CHARACTER STRING", "CHARACTER STRING: Input a line of text", Kind::string},
    {"GRAPHICAL COORDINATE", "GRAPHICAL COORDINATE: Input a coordinate by mouse click",
     Kind::coordinate},
    {"INPUT FILE", "INPUT FILE: Specify an input file name", Kind::input_file},
    {"INTEGER VALUE", "INTEGER VALUE: Input an integer value", Kind::integer},
    {"LOGICAL VALUE", "LOGICAL VALUE: Input a logical \"YES/NO\" value", Kind::logical},
    {"OUTPUT FILE", "OUTPUT FILE: Specify an output file name", Kind::output_file},
    {"REAL VALUE", "REAL VALUE: Input a real value", Kind::real},
}};

constexpr int max_help_lines = 100;
// Longest file name kept from the selection window; ask cuts a longer one to this length.
constexpr std::size_t string_length = 256;

// The definition, remembered for the whole run.
using Question = VsoShellKept::Question;

// Compares whole words, so q.type must hold a table word exactly; any other text counts as an
// integer.
Kind kind_of(const std::string& word) {
  for (const DataType& t : data_types)
    if (word == t.word) return t.kind;
  return Kind::integer;
}

// These three kinds share svalue and slength for both the default and the answer.
bool is_text(Kind k) {
  return k == Kind::string || k == Kind::input_file || k == Kind::output_file;
}

const std::string yes_no[1] = {"Enter \"YES\" or \"NO\""};
const std::string integer_error[1] = {"Enter valid integer value"};
const std::string real_error[1] = {"Enter valid real value"};
const std::string string_error[1] = {"Enter valid character string"};

// Fills the definition prompt by prompt, with the kind, the default choice and the range choice
// deciding which prompts appear. A replayed macro supplies the answers in this same order, so
// moving or adding a prompt would hand recorded answers to the wrong question.
void define(Question& q, int& status) {
  vso_record_macro_line("%!*\\");
  vso_record_macro_line("%!*\\ Definition of interactive input of a value");
  vso_record_macro_line("%!*\\ Data value type");
  {
    // Words and help lines are copied from the same table rows, which keeps the two lists in step
    // for the menu.
    std::array<std::string, data_types.size()> words, helps;
    for (std::size_t i = 0; i < data_types.size(); ++i) {
      words[i] = data_types[i].word;
      helps[i] = data_types[i].help;
    }
    const std::string help[1] = {"Enter one of available data types"};
    io_menu(true, "TYPE OF DATA VALUE TO DEFINE", helps, help, words,
            static_cast<int>(words.size()), q.type, status);
  }
  const Kind kind = kind_of(q.type);
  vso_record_macro_line("%!*\\ User prompt");
  {
    const std::string help[1] = {"Enter text to be presented to the user"};
    io_inpc(false, "ENTER USER PROMPT FOR VALUE INPUT", help, string_error, 1, q.prompt, status);
  }
  vso_record_macro_line("%!*\\ Give default");
  // A coordinate is asked neither for a default nor for the interface: ask_coordinate uses the
  // window whenever the graphics are open. The flag is cleared because the definition outlives the
  // command and may still hold YES from an earlier question.
  if (kind == Kind::coordinate) {
    q.give_default = false;
  } else {
    const std::string gui_help[1] = {"\"YES\": to present requests through GUI"};
    io_inpl(false, false, true, true, "USE GRAPHICAL USER INTERFACE", gui_help, yes_no,
            q.use_gui, status);
    const std::string default_help[1] = {"\"YES\": to output a default value to the user"};
    io_inpl(false, false, true, true, "GIVE USER DEFAULT VALUE", default_help, yes_no,
            q.give_default, status);
  }
  if (q.give_default) {
    vso_record_macro_line("%!*\\ Default value");
    const std::string help[1] = {"Enter the default value to be presented to the user"};
    // The default is stored in the field that later receives the answer, so ask can offer it and
    // then overwrite it without a second copy.
    if (kind == Kind::integer) {
      io_inpi(false, 0, 0, false, "ENTER DEFAULT VALUE FOR INTEGER", help, integer_error,
              q.ivalue, status);
    } else if (kind == Kind::real) {
      io_inpr(false, 0.0f, 0.0f, false, "ENTER DEFAULT VALUE FOR REAL", help, real_error,
              q.rvalue, status);
    } else if (kind == Kind::logical) {
      io_inpl(false, false, true, true, "ENTER DEFAULT VALUE FOR LOGICAL VALUE", help, yes_no,
              q.lvalue, status);
    } else if (is_text(kind)) {
      const std::string text_help[1] = {"Enter default character string for string or file name"};
      io_inps(false, "ENTER CHARACTER STRING OR FILE NAME", text_help, string_error, 1, q.slength,
              q.svalue, status);
    }
  }
  if (kind == Kind::integer || kind == Kind::real) {
    const std::string help[1] = {"\"YES\": to only allow values within a defined range"};
    io_inpl(false, false, true, true, "RESTRICT INPUT VALUE RANGE", help, yes_no,
            q.restrict_range, status);
  } else {
    // Cleared for the same reason as the default flag: a range set for an earlier number must not
    // carry over to a text, logical or coordinate question.
    q.restrict_range = false;
  }
  if (q.restrict_range) {
    vso_record_macro_line("%!*\\ Range limits");
    const std::string lower_help[1] = {"Enter the lower bound for accepted input"};
    const std::string upper_help[1] = {"Enter the upper bound for accepted input"};
    if (kind == Kind::integer) {
      io_inpi(false, 0, 0, false, "LOWER LIMIT OF RANGE FOR INTEGER", lower_help, integer_error,
              q.ilower, status);
      // The lower limit just entered bounds this prompt, so the range cannot come out empty: after
      // a lower limit of 5 the upper one may be 5 or more. The real branch below does the same
      // with q.rlower.
      io_inpi(true, q.ilower, 2147483647, false, "UPPER LIMIT OF RANGE FOR INTEGER", upper_help,
              integer_error, q.iupper, status);
    } else {
      io_inpr(false, 0.0f, 0.0f, false, "ENTER LOWER LIMIT OF INPUT RANGE FOR REAL", lower_help,
              real_error, q.rlower, status);
      io_inpr(true, q.rlower, 1.7e38f, false, "ENTER UPPER LIMIT OF INPUT RANGE FOR REAL",
              upper_help, real_error, q.rupper, status);
    }
  }

  // An escape earlier in the definition leaves the help text empty; the
  // status is good again from here on.
  int help_status = st_good_value;
  io_write("INFO: Enter help text or user escape (\\\\) to exit", help_status);
  vso_record_macro_line("%!*\\ Help text (up to 100 lines)");
  vso_read_text_lines(max_help_lines, "Enter user help text", q.help, status);
  vso_record_macro_line("%!*\\ Program variable");

  const std::string name_help[1] = {"Enter name of variable to define"};
  const std::string name_error[1] = {"Enter string"};
  if (kind == Kind::coordinate) {
    // A coordinate needs two variables: the X name goes to q.name, like the name of any other
    // kind, and the Y name to q.yname.
    io_inptoken(true, "X-COORDINATE VARIABLE NAME", name_help, name_error, 111, q.name, status);
    io_inptoken(true, "Y-COORDINATE VARIABLE NAME", name_help, name_error, 111, q.yname, status);
  } else {
    io_inptoken(true, "ENTER VARIABLE NAME", name_help, name_error, 111, q.name, status);
  }
  vso_record_macro_line("%!*\\");
  vso_record_macro_line("%!*\\ End of Definition");
  vso_record_macro_line("%!*\\");
}

// A coordinate: on the displayed data when the graphics are open, else as
// its two values typed at the terminal.
void ask_coordinate(Question& q, io_lines help, bool graphics, const VsoDataSet& d,
                    int& status) {
  // At the terminal the two values are asked one after the other without range or default; a
  // prompt "PEAK" appears as "PEAK (X-COORDINATE)" and then "PEAK (Y-COORDINATE)".
  if (!graphics) {
    io_inpr(false, 0.0f, 0.0f, false, q.prompt + " (X-COORDINATE)", help, real_error, q.rvalue,
            status);
    io_inpr(false, 0.0f, 0.0f, false, q.prompt + " (Y-COORDINATE)", help, real_error,
            q.ycoordinate, status);
    return;
  }
  int num_points = 1;
  // Local copies, so a selection that fails or yields no point leaves the kept coordinate as it
  // was.
  float x = q.rvalue, y = q.ycoordinate;
  gs_inps_fcoordinates(d, {.prompt = q.prompt, .help = help, .max_points = 1}, num_points, &x, &y,
                       status);
  if (status != st_good_value) return;
  // Ending the selection without a point is turned into an escape, so that vso_question handles it
  // as a question left unanswered.
  if (num_points < 1) {
    status = st_escape_value;
    return;
  }
  q.rvalue = x;
  q.ycoordinate = y;
  gs_mark(x, y, 2.0f, status);
  gs_update(status);
}

// The question itself, through the graphics window when `graphical`, else at
// the terminal. Returns the type letter of the answer.
char ask(Question& q, bool graphical, const VsoDataSet& d, int& status) {
  // The letter returned depends on the kind alone; whether an answer was given shows only in
  // status, which the caller must test before it uses the value.
  const Kind kind = kind_of(q.type);
  // The prompts need a help line even when none was given.
  static const std::string no_help[1] = {" "};
  const io_lines help = q.help.empty() ? io_lines(no_help) : io_lines(q.help);
  switch (kind) {
    case Kind::integer:
      if (graphical)
        gs_inpi(q.restrict_range, q.ilower, q.iupper, q.give_default, q.prompt, help,
                integer_error, q.ivalue, status);
      else
        io_inpi(q.restrict_range, q.ilower, q.iupper, q.give_default, q.prompt, help,
                integer_error, q.ivalue, status);
      return 'i';
    case Kind::real:
      if (graphical)
        gs_inpr(q.restrict_range, q.rlower, q.rupper, q.give_default, q.prompt, help,
                real_error, q.rvalue, status);
      else
        io_inpr(q.restrict_range, q.rlower, q.rupper, q.give_default, q.prompt, help,
                real_error, q.rvalue, status);
      return 'r';
    case Kind::logical:
      if (graphical)
        gs_inpl(false, false, true, q.give_default, q.prompt, help, yes_no, q.lvalue, status);
      else
        io_inpl(false, false, true, q.give_default, q.prompt, help, yes_no, q.lvalue, status);
      return 'l';
    // Returns 'r' because both halves of a coordinate are stored as real variables.
    case Kind::coordinate:
      // Whatever the definition says, only open graphics can show the data.
      ask_coordinate(q, help, dg_x11_open(), d, status);
      return 'r';
    case Kind::input_file:
    case Kind::output_file:
      if (graphical) {
        const std::string title[1] = {q.prompt};
        int result = 0;
        // The selection works on a copy, so a cancelled one does not disturb svalue.
        std::string name = q.svalue;
        gs_fileselection(title, help, kind == Kind::input_file ? 1 : 3, 0, result, name, status);
        // A nonzero result with a good status would otherwise pass for an answer; as an escape it
        // takes the same path as a refused prompt.
        if (status == st_good_value && result != 0) status = st_escape_value;
        if (status == st_good_value) {
          // The length is taken after the cut, so slength always describes the text that is really
          // kept.
          q.svalue = name.substr(0, string_length);
          q.slength = slen(q.svalue);
        }
        return 's';
      }
      // Without the window a file name is simply typed as a string, for input and output files
      // alike.
      io_inps(q.give_default, q.prompt, help, string_error, 1, q.slength, q.svalue, status);
      return 's';
    case Kind::string:
      if (graphical)
        gs_inps(q.give_default, q.prompt, help, string_error, 1, q.slength, q.svalue, status);
      else
        io_inps(q.give_default, q.prompt, help, string_error, 1, q.slength, q.svalue, status);
      return 's';
  }
  // Each kind returns inside the switch; this only gives the function a value on the remaining
  // path.
  return 'i';
}

// Uses a status of its own, because the notes on a stopped macro must appear even while the
// caller's status still holds an error.
void write_lines(std::initializer_list<const char*> lines) {
  int status = st_good_value;
  for (const char* line : lines) io_write(line, status);
}

}  // namespace

void vso_question(VsoDataSet& current, VsoDataSet&, int& status) {
  if (st_bad("Subroutine VSO_QUESTION V0.5", status)) return;
  Question& q = vso_shell_kept().question;
  // The type starts afresh for each question, while the other fields still hold what the previous
  // question left and serve as defaults where a prompt shows one.
  q.type = "INTEGER VALUE";
  define(q, status);
  // Leaving here is harmless to the macro state, as neither flag has been changed yet.
  if (status != st_good_value) return;

  // The user answers, not the macro, and the answer is not recorded.
  const bool saved_outmacro = io_dbdb.outmacro_open;
  // Not const, unlike the recording flag: a refused question clears it, so that the restore at the
  // end does not resume a macro whose unit has been closed.
  bool saved_inmacro = io_dbdb.inmacro;
  // From here to the two restoring lines at the end there must be no early return, or recording
  // and replay would stay switched off for the rest of the run.
  io_dbdb.outmacro_open = false;
  io_dbdb.inmacro = false;
  write_lines({" ", "NOTE: !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!",
               "              INTERACTIVE INPUT REQUIRED FOR THE MACRO",
               "      !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"});
  // With the graphics off the question is never put in the window.
  const bool graphical = q.use_gui && dg_x11_open();
  const Kind kind = kind_of(q.type);
  const char letter = ask(q, graphical, current, status);
  // Kept now because the branch below may reset status after an escape, and the later test could
  // then no longer tell a refusal from an answer.
  const bool answered = status == st_good_value;

  if (answered) {
    if (graphical) {
      const std::string line[1] = {"CONTINUING MACRO"};
      gs_fprompt(line, status);
      gs_update(status);
    }
  } else {
    st_out(status);
    // Only an escape is cleared; any other error stays in status and goes back to the caller.
    if (status == st_escape_value) st_def_system(status);
    // With stdin_commands set the unit is left open and the saved flag unchanged, so the input
    // state returns to what it was before the question.
    if (saved_inmacro && !io_dbdb.stdin_commands) {
      write_lines({" ", "NOTE: Macro terminated by user request.", " "});
      io_close_unit(io_unit_inmacro);
      saved_inmacro = false;
    }
    if (io_dbdb.sequence_run) {
      write_lines({" ", "NOTE: Sequence terminated by user request.", " "});
      // With the flag left on, the keyboard loop would issue "SEQUENCE" again and start the next
      // step of a run the user has just stopped.
      io_dbdb.sequence_run = false;
    }
    if (graphical) {
      // A fresh status, since the caller's may still hold the error that ended the question.
      int graphics_status = st_good_value;
      dg_clear(graphics_status);
      const std::string line[1] = {"MACRO ABORTED"};
      gs_fprompt(line, graphics_status);
    }
  }

  // A question left unanswered sets nothing: the variable keeps what it held
  // before, so a later run never takes a stale default for an answer.
  if (answered) {
    int retstat = 0;
    // All the values are handed over and the letter says which one counts. For a coordinate that
    // is rvalue, the X value; the second call stores Y under its own name.
    io_set_variable(q.name, letter, q.ivalue, q.lvalue, q.rvalue, q.slength, q.svalue, retstat,
                    status);
    if (kind == Kind::coordinate)
      io_set_variable(q.yname, 'r', 0, false, q.ycoordinate, 0, "", retstat, status);
  }
  // Reached by answered and unanswered questions alike: recording resumes as before, and replay
  // resumes unless the macro was ended above.
  io_dbdb.outmacro_open = saved_outmacro;
  io_dbdb.inmacro = saved_inmacro;
}
