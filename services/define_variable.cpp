/*
 * Runs the dialogue that defines one variable of the command language: a name, a type word from a
 * menu, a value of that type, then the call that stores it. Answers for an existing variable start
 * from what is stored, read into one IoValue that travels from the inquiry through the value
 * prompt to io_set_variable. The table of type words links the menu text to the stored letter in
 * both directions. The number of the last variable is kept between calls, which is how successive
 * calls move through the variables. Each prompt must end with a good status before the next step
 * runs.
 */
#include "services/define_variable.h"

#include <algorithm>
#include <array>
#include <string>

#include "services/menu_choice.h"
#include "services/prompts.h"
#include "services/services_kept.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/variables.h"

namespace {

// One row per menu word. Synonyms are separate rows with the same letter, so a letter maps back to
// just one preferred word.
struct TypeWord {
  const char* word;
  const char* help;
  char letter;
};

// The first seven are offered; the eighth names a string variable whose
// value was lost.
constexpr TypeWord type_words[8] = {
    {"BOOLEAN VALUE", "BOOLEAN VALUE: (Same as \"LOGICAL (BOOLEAN) VALUE\")", 'l'},
    {"CHARACTER STRING VALUE", "CHARACTER STRING VALUE: Alpha-numeric character string value", 's'},
    {"FLOATING POINT (REAL) VALUE", "FLOATING POINT (REAL) VALUE: Floating point value", 'r'},
    {"INTEGER VALUE", "INTEGER VALUE: Store as an integer value", 'i'},
    {"LOGICAL (BOOLEAN) VALUE", "LOGICAL (BOOLEAN) VALUE: Logical \"true\" or \"false\" value",
     'l'},
    {"REAL VALUE", "REAL VALUE: (Same as \"FLOATING POINT (REAL) VALUE\")", 'r'},
    {"STRING VALUE", "STRING VALUE: (Same as \"CHARACTER STRING VALUE\")", 's'},
    {"INVALID (STRING)", "INVALID (STRING)", '*'},
};
// Sizes the help array and is the count given to io_menu, while the choices array holds all eight
// rows. A new type must go before the last row and raise this number.
constexpr int offered_types = 7;

// The type word shown for a stored type letter. A symbol ("u") is text, and
// is shown as a character string.
const char* shown_word(char letter) {
  // The rows are picked by position, so reordering the table changes what is shown here. For 'l'
  // the word is row 4, "LOGICAL (BOOLEAN) VALUE", not its synonym in row 0.
  switch (letter) {
    case 's':
    case 'u': return type_words[1].word;
    case 'r': return type_words[2].word;
    case 'i': return type_words[3].word;
    case 'l': return type_words[4].word;
    default: return type_words[7].word;
  }
}

// Needs the full table text: the comparison is exact, so an abbreviated or differently spelled
// word gives '*'.
char letter_of(const std::string& word) {
  for (const TypeWord& t : type_words)
    if (word == t.word) return t.letter;
  return '*';
}

constexpr int max_text_answer = 132;

}  // namespace

void io_variable(int& status) {
  if (st_bad("Subroutine IO_VARIABLE V0.7", status)) return;
  // A reference, so assigning to it changes the number kept for the next call.
  int& last_number = vso_services_kept().last_variable;

  // The default name: the variable after the last one defined, wrapping.
  int count = 0;
  int retstat = 0;
  std::string name = "#IN";
  IoValue v;
  io_inq_varnum(0, count, retstat, name, v, status);
  if (count > 0) {
    // With 3 variables, a last number of 1 offers 2, and 3 offers 1 again. A number left above the
    // count, after variables were removed, also goes back to 1.
    last_number = last_number + 1 > count ? 1 : last_number + 1;
    io_inq_varnum(last_number, count, retstat, name, v, status);
  }

  {
    const std::string help[1] = {"Enter name of internal variable to define"};
    const std::string error[1] = {"Enter string"};
    io_inptoken(true, "ENTER NAME OF VARIABLE", help, error, 111, name, status);
  }
  if (status != st_good_value) return;
  // Cut before the inquiry so that the lookup, the removal and the definition all use the same
  // name.
  name.resize(std::min<std::size_t>(name.size(), io_varname_length));

  // An existing variable offers its type and value as the defaults.
  v = IoValue();
  // The value was reset just before, so nothing read for the default name can appear as a default
  // for a different name typed here. A retstat of 0 means the variable was found.
  io_inq_variable(name, retstat, v, status);
  const bool exists = retstat == 0;
  std::string type_word;
  if (exists) {
    type_word = shown_word(v.type);
    std::string shown = type_word;
    shown.resize(30, ' ');
    io_write("INFO: Data type is: " + shown, status);
  }
  // Kept because the menu overwrites type_word. The comparison below needs both: a variable shown
  // as "LOGICAL (BOOLEAN) VALUE" and answered "BOOLEAN VALUE" has the same letter 'l' but another
  // word.
  const std::string old_word = type_word;

  {
    std::array<std::string, 8> choices;
    std::array<std::string, offered_types> help;
    for (std::size_t i = 0; i < choices.size(); ++i) choices[i] = type_words[i].word;
    for (std::size_t i = 0; i < help.size(); ++i) help[i] = type_words[i].help;
    const std::string error[1] = {"Choice one of the available data types"};
    io_menu(exists, "ENTER DATA TYPE OF VARIABLE", help, error, choices, offered_types, type_word,
            status);
  }
  if (status != st_good_value) return;
  const char letter = letter_of(type_word);

  // A synonym counts as a change, and so does a symbol taking any typed
  // value: the variable is then defined anew.
  if (exists && (type_word != old_word || v.type != letter)) {
    io_write("WARNING: Data type has been changed !", status);
    io_unset_variable(name, retstat, status);
  }

  // Each case fills just its own field of the value; the letter given to io_set_variable says
  // which one counts.
  switch (letter) {
    case 's': {
      const std::string help[1] = {"Enter character string value for variable to define"};
      const std::string error[1] = {"Enter string"};
      v.text.resize(std::min<std::size_t>(v.text.size(), max_text_answer));
      io_inps(exists, "ENTER CHARACTER STRING", help, error, 1, v.text_length, v.text, status);
      v.text.resize(std::min<std::size_t>(v.text.size(), max_text_answer));
      // Keeps the length within the text just cut: never negative and at most 132.
      v.text_length = std::clamp(v.text_length, 0, static_cast<int>(v.text.size()));
      break;
    }
    case 'r': {
      const std::string help[1] = {"Enter floating point value for variable"};
      const std::string error[1] = {"Enter valid floating point value"};
      io_inpr(false, 0.0f, 0.0f, exists, "ENTER FLOATING POINT VALUE", help, error, v.rvalue,
              status);
      break;
    }
    case 'i': {
      const std::string help[1] = {"Enter integer value for variable"};
      const std::string error[1] = {"Enter valid integer value"};
      io_inpi(false, 0, 0, exists, "ENTER INTEGER VALUE", help, error, v.ivalue, status);
      break;
    }
    // Of the offered types, 'l' is the one that arrives here.
    default: {
      const std::string help[1] = {"Enter logical/boolean value for variable"};
      const std::string error[1] = {"Enter \"YES\" or \"NO\""};
      io_inpl(false, false, true, exists, "ENTER LOGICAL (BOOLEAN) VALUE", help, error, v.lvalue,
              status);
      break;
    }
  }
  if (status != st_good_value) return;

  // Passes the chosen letter, not v.type, so a former symbol is stored as 's'.
  io_set_variable(name, letter, v.ivalue, v.lvalue, v.rvalue, v.text_length, v.text, retstat,
                  status);
  if (retstat == 1) {
    io_write("WARNING: Variable could not be defined as variable table is full", status);
  } else if (retstat == 2 || retstat == 3) {
    io_write("WARNING: Variable improperly defined owing to insufficient space in", status);
    io_write("         character string store", status);
  }
  // Restarts the sequence from the variable just named: after defining number 2 of 5, the next
  // call offers number 3.
  last_number = io_var_number(name, status);
}
