/*
 * Keeps the arguments of main and applies the options among them. io_set_args has to come first,
 * since io_mset_options would otherwise find an empty list and apply nothing. Two passes then run
 * over the same arguments: the first defines variables, the second chooses a macro or standard
 * input as the command stream, so the variables are defined before a macro is opened. A bad status
 * ends a pass and keeps the next one from starting; words a pass does not know are skipped.
 */
#include "services/runtime_options.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "services/io_state.h"
#include "services/macros.h"
#include "services/run_outcome.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_to_number.h"
#include "services/tokens.h"
#include "services/variables.h"

namespace {

std::vector<std::string>& program_args() {
  static std::vector<std::string> args;
  return args;
}

// The program name takes one slot, so options are looked for in the first 29 arguments, each cut
// to 80 characters.
constexpr int max_slots = 30;
constexpr int slot_length = 80;
constexpr std::size_t value_length = 256;

bool starts_with(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// The typed-variable option words; the type comes from the second letter.
constexpr std::string_view typed_words[] = {"-BVAR", "-CVAR", "-FVAR", "-IVAR",
                                            "-LVAR", "-RVAR", "-SVAR"};

// C and S fall through to the default and make strings; F is another spelling of R, and B of L.
char type_of(char letter) {
  switch (letter) {
    case 'I': return 'i';
    case 'R':
    case 'F': return 'r';
    case 'L':
    case 'B': return 'l';
    default: return 's';
  }
}

// Splits "name=value" after the option word; false when there is no "=" or,
// with `need_name`, when the name is empty.
bool name_and_value(std::string_view arg, std::size_t word_length, bool need_name,
                    std::string& name, std::string& value) {
  // The first "=" after the option word splits the argument, so a value may hold further ones. For
  // "-IVARcount=12" the word length is 5 and "=" is at 10, giving the name "count" and the value
  // "12".
  const std::size_t equals = arg.find('=', word_length);
  if (equals == std::string_view::npos) return false;
  if (need_name && equals == word_length) return false;
  name.assign(arg.substr(word_length, equals - word_length));
  const std::string_view rest = arg.substr(equals + 1);
  value.assign(rest.substr(0, std::min(static_cast<std::size_t>(slen(rest)), value_length)));
  return true;
}

// A quoted string value may run over the following arguments while its
// apostrophes are odd in number; the arguments joined are used up.
void join_quoted(const std::vector<std::string>& args, int n, int& i, std::string& value) {
  // The shell may split 'a b' into "'a" and "b'". The first has one apostrophe, an odd number, so
  // the next argument is added after a blank and the count becomes even. Since `i` is the caller's
  // loop index, joined arguments are not looked at again as options. If the arguments run out, the
  // value stays unclosed.
  if (value.empty() || value.front() != '\'') return;
  while (std::count(value.begin(), value.end(), '\'') % 2 == 1 && i + 1 < n) {
    ++i;
    value += ' ';
    value += args[static_cast<std::size_t>(i)];
  }
}

void define_typed(std::string_view name, char type, std::string value, int& status) {
  // Starts true because a string needs no conversion and must pass the check below.
  bool found = true;
  int ivalue = 0;
  bool lvalue = false;
  float rvalue = 0.0f;
  if (type == 'i')
    io_tokti(value, found, ivalue, status);
  else if (type == 'r')
    io_toktr(value, found, rvalue, status);
  else if (type == 'l')
    io_toktl(value, found, lvalue, status);
  if (!found) {
    io_write("WARNING: Could not convertvariable value to correct type", status);
    return;
  }
  // The size test keeps out a lone apostrophe, which is both the front and the back of its text.
  if (type == 's' && value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
    int length = static_cast<int>(value.size());
    io_quotedstring(length, value, status);
  }
  int retstat = 0;
  io_set_variable(name, type, ivalue, lvalue, rvalue, static_cast<int>(value.size()), value,
                  retstat, status);
}

// Defines the variables of -SYMBOL, -SYM and the typed options.
void variable_options(const std::vector<std::string>& args, int n, int& status) {
  std::string name;
  std::string value;
  for (int i = 1; i < n && status == st_good_value; ++i) {
    const std::string& arg = args[static_cast<std::size_t>(i)];
    // Upper case makes the option word match in either case, while the name is cut from `arg` and
    // keeps its own. Seven characters are enough for the longest word, -SYMBOL.
    const std::string head = io_upper(arg.substr(0, 7));
    int retstat = 0;
    // Tested before -SYM, which is also its beginning: otherwise "-SYMBOLx=1" would define "BOLx".
    if (starts_with(head, "-SYMBOL")) {
      if (name_and_value(arg, 7, true, name, value))
        io_set_variable(name, 'u', 0, false, 0.0f, static_cast<int>(value.size()), value, retstat,
                        status);
    } else if (starts_with(head, "-SYM")) {
      if (name_and_value(arg, 4, true, name, value))
        io_set_variable(name, 'u', 0, false, 0.0f, static_cast<int>(value.size()), value, retstat,
                        status);
    } else if (std::find(std::begin(typed_words), std::end(typed_words), head.substr(0, 5)) !=
               std::end(typed_words)) {
      if (!name_and_value(arg, 5, true, name, value)) continue;
      const char type = type_of(head[1]);
      if (type == 's') join_quoted(args, n, i, value);
      define_typed(name, type, value, status);
    }
  }
}

// A start-up macro or standard input as the command stream.
void input_options(const std::vector<std::string>& args, int n, int& status) {
  for (int i = 1; i < n && status == st_good_value; ++i) {
    const std::string& arg = args[static_cast<std::size_t>(i)];
    // Matches all-lower or all-upper spellings; "-Mac" is not taken.
    const std::string_view word = std::string_view(arg).substr(0, 4);
    if (word == "-mac" || word == "+mac" || word == "-MAC" || word == "+MAC") {
      // The file name follows the word directly: "-macstart.mac" opens "start.mac".
      std::string file = arg.substr(4);
      if (file.empty()) {
        file = "venso.mac";
        io_write("INFO: No macro file name specified; trying 'venso.mac'", status);
      }
      // Once a macro is open, or -com has set the same flag, later macro options are passed over.
      if (io_dbdb.inmacro) continue;
      // Cleared so that a nonzero value afterwards comes from this open; if it stays 0, the reason
      // falls back to ENOENT.
      errno = 0;
      io_open_inmacro(false, file, status);
      if (st_errorcode(status) == st_code_open) {
        // Said once; the run then starts as it would without the macro.
        const int reason = errno != 0 ? errno : ENOENT;
        st_def_system(status);
        io_write("WARNING: Macro file as specified on command file could not be opened", status);
        io_note_loss(IoLoss::input, file, io_reason_text(reason, false));
      } else if (io_dbdb.inmacro) {
        io_dbdb.startup_macro = true;
      }
    } else if (word == "-com" || word == "+com" || word == "-COM" || word == "+COM") {
      io_dbdb.inmacro = true;
      io_dbdb.stdin_commands = true;
    }
  }
}

}  // namespace

void io_set_args(int argc, char** argv) { program_args().assign(argv, argv + argc); }

void io_getargs(int max_slots, int length, int& count, std::vector<std::string>& args,
                int& status) {
  if (st_bad("Subroutine IO_GETARGS V0.6", status)) return;
  if (max_slots < 1) {
    st_set(io_bad_xdim, "Subroutine IO_GETARGS V0.6", status);
    return;
  }
  const std::vector<std::string>& all = program_args();
  // The full number is returned even when fewer slots are filled: 40 entries with max_slots 30
  // give a count of 40 and 30 texts. Callers must therefore bound their loops by args.size(), as
  // io_mset_options does.
  count = static_cast<int>(all.size());
  args.clear();
  for (int i = 0; i < count && i < max_slots; ++i)
    args.push_back(all[static_cast<std::size_t>(i)].substr(0, static_cast<std::size_t>(length)));
}

void io_mset_options(int& status) {
  if (st_bad("Subroutine IO_MSET_OPTIONS V0.8", status)) return;
  std::vector<std::string> args;
  int count = 0;
  io_getargs(max_slots, slot_length, count, args, status);
  if (status != st_good_value) return;
  const int n = std::min({count, max_slots, static_cast<int>(args.size())});
  variable_options(args, n, status);
  input_options(args, n, status);
}
