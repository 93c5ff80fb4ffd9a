// The variable commands of the keyboard language: "I2C", "LIST VARIABLES"
// and "UN-DEFINE VARIABLE". Their answers are the defaults of the next call.
#include <algorithm>
#include <string>

#include "services/number_to_text.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"
#include "services/variables.h"
#include "shell/shell_commands.h"
#include "shell/shell_kept.h"

namespace {

// Turns an integer into a text variable, lists the defined variables and removes one by name. The
// listing and the removal both call io_inq_varnum with number 0 to learn how many variables there
// are, then use positions from 1 up to that count. Prompted answers live in the shell's kept
// record through references, so they outlast the call. Each command returns at once on a bad
// status, and the prompting ones test it again before they change a variable.
constexpr int i2c_field_length = 20;

// The integer's digits, zero-padded on the left up to `characters` (never
// shortened); 0 characters give an empty text.
std::string i2c_text(int value, bool variable_length, int characters) {
  std::string text = io_itoc(value);
  // Variable length is decided first, so a character count of 0 empties the text only for fixed
  // length. With fixed length and 3 characters, 7 becomes "007" and 1234 stays "1234".
  if (variable_length) return text;
  if (characters == 0) return {};
  while (static_cast<int>(text.size()) < characters) text.insert(text.begin(), '0');
  return text;
}

// Cuts a text to a recorded length that need not fit it: for "abc", a length of 10 gives "abc" and
// -1 gives an empty text.
std::string used(const std::string& text, int length) {
  return text.substr(0, static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(text.size()))));
}

}  // namespace

void vso_i2c(int& status) {
  if (st_bad("Subroutine VSO_I2C V0.2", status)) return;
  VsoShellKept::I2c& kept = vso_shell_kept().i2c;
  int& value = kept.value;
  bool& variable_length = kept.variable_length;
  int& characters = kept.characters;
  std::string& name = kept.name;
  {
    const std::string help[1] = {"Enter integer value to convert"};
    const std::string error[1] = {"Enter a valid integer"};
    // The leading false switches the range check off, so the two zeros are not limits; the
    // character count below passes true and is held to 0 to 20.
    io_inpi(false, 0, 0, true, "ENTER INTEGER", help, error, value, status);
  }
  {
    const std::string help[1] = {"Enter whether the output should be of variable length"};
    const std::string error[1] = {"Enter \"YES\" or \"NO\""};
    io_inpl(false, false, true, true, "VARIABLE LENGTH OUTPUT", help, error, variable_length,
            status);
  }
  {
    const std::string help[1] = {"Enter number of characters for output"};
    const std::string error[1] = {"Enter a valid integer"};
    // Asked even after a "YES" to variable length; the answer is then kept but has no effect on
    // the text.
    io_inpi(true, 0, i2c_field_length, true, "ENTER NUMBER OF OUTPUT CHARACTERS", help, error,
            characters, status);
  }
  {
    const std::string help[1] = {"Enter name of variable to define"};
    const std::string error[1] = {"Enter string"};
    io_inptoken(true, "ENTER VARIABLE NAME", help, error, 111, name, status);
  }
  // Tested once after the four prompts, so an escape leaves the variable undefined although
  // answers already given stay in the kept record.
  if (status != st_good_value) return;
  const std::string text = i2c_text(value, variable_length, characters);
  int retstat = 0;
  io_set_variable(name, 's', 0, false, 0.0f, static_cast<int>(text.size()), text, retstat,
                  status);
}

void vso_listvariables(int& status) {
  if (st_bad("Subroutine VSO_LISTVARIABLES V0.2", status)) return;
  int count = 0;
  int retstat = 0;
  std::string name;
  IoValue v;
  // Number 0 asks for the count alone; `name` and `v` are not used until the loop fetches real
  // positions.
  io_inq_varnum(0, count, retstat, name, v, status);
  if (count == 0) {
    io_write("INFO: No program variables are presently defined", status);
    return;
  }
  io_write(" ", status);
  io_write("INFO: Variable Names / Data Types / Variable Values", status);
  for (int i = 1; i <= count; ++i) {
    io_inq_varnum(i, count, retstat, name, v, status);
    // A position that cannot be fetched is left out of the list and the rest still follow.
    if (retstat != 0) continue;
    // The type letter follows the name, so an integer N of 5 is listed as "N i = 5" and a
    // three-character text S as "S s(3) = abc", each after six blanks.
    std::string line = "      " + used(name, slen(name)) + " " + v.type;
    switch (v.type) {
      case 's':
        line += "(" + io_itoc(v.text_length) + ") = " + used(v.text, v.text_length);
        break;
      case 'i': line += " = " + io_itoc(v.ivalue); break;
      case 'r': line += " = " + io_rtoc(v.rvalue); break;
      case 'l': line += " = " + io_ltoc(v.lvalue); break;
      default: line += " = " + used(v.text, slen(v.text)); break;
    }
    io_write(line, status);
  }
}

void vso_undefine(int& status) {
  if (st_bad("Subroutine VSO_UNDEFINE V0.2", status)) return;
  int& number = vso_shell_kept().undefine.number;
  std::string& name = vso_shell_kept().undefine.name;
  int count = 0;
  int retstat = 0;
  IoValue v;
  std::string fetched;
  io_inq_varnum(0, count, retstat, fetched, v, status);
  if (count == 0) {
    io_write("WARNING: No variables are presently defined so you cannot \"UN-DEFINE\" any",
             status);
    return;
  }
  // A name not found last time stays the default; otherwise the variable
  // now holding the remembered number.
  if (number > count) number = 1;
  if (number > 0) {
    io_inq_varnum(number, count, retstat, fetched, v, status);
    name = fetched;
  }
  {
    const std::string help[1] = {"Enter name of variable to un-define"};
    const std::string error[1] = {"Enter string"};
    io_inptoken(true, "ENTER VARIABLE NAME", help, error, 111, name, status);
  }
  if (status != st_good_value) return;
  // Stored in the kept record before the test below, so a name not found leaves 0 there and the
  // next call skips the lookup and proposes that name again. After a removal the position stays,
  // and the next call proposes whichever variable then holds it.
  number = io_var_number(name, status);
  if (number == 0) {
    io_write("WARNING: Requested variable is not defined", status);
    return;
  }
  io_unset_variable(name, retstat, status);
}
