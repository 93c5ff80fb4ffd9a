// Expression evaluator: the driver, the syntax conversion of multi-character
// operators to code characters, tokenizing into the operand table, and the
// operand report.
#include "services/expression_eval.h"

#include <algorithm>
#include <cstdio>

#include "services/expression_tables.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_to_number.h"
#include "services/tokens.h"
#include "services/variables.h"

namespace {

// A name listed here is written as "f" in the pattern when a "(" follows it. To be computed it
// also needs a row in one of the argument-count tables or a place in io_eval_mfun, so a new
// function must be entered in both places.
constexpr std::string_view function_names[] = {
    "ABS",  "ACOS", "AINT", "ANINT", "ASIN",  "ATAN", "ATAN2", "CHAR",     "COS",
    "COSH", "DIM",  "EXP",  "ICHAR", "INDEX", "INT",  "LEN",   "LEN_TRIM", "LGE",
    "LGT",  "LLE",  "LLT",  "LOG",   "LOG10", "MAX",  "MIN",   "MOD",      "NINT",
    "REAL", "SIGN", "SIN",  "SINH",  "SQRT",  "TAN",  "TANH",
};

// The code is a single character, so an operator takes one place in the pattern whatever its typed
// length.
struct Operator {
  std::string_view text;
  char code;
};

// Two-character symbols, tested on the text as typed.
constexpr Operator pair_operators[] = {
    {"**", '^'}, {"==", '='}, {"!=", '~'}, {"/=", '~'}, {">=", '}'}, {"<=", '{'}, {"//", '%'},
};

// Dotted words by length, tested on the upper-case copy.
constexpr Operator words6[] = {{".NEQV.", ';'}};
constexpr Operator words5[] = {{".AND.", '&'}, {".NOT.", '!'}, {".EQV.", '@'}};
constexpr Operator words4[] = {{".EQ.", '='}, {".NE.", '~'}, {".GT.", '>'}, {".LT.", '<'},
                               {".GE.", '}'}, {".LE.", '{'}, {".OR.", '|'}};

// The "-" is left out because it may belong to a number such as 1.5E-3; io_eval_tokens tests it
// separately.
constexpr std::string_view separators = "+*^!~&(){}|<>=/,:;%@";

// Gives the code of the word that starts at `at`, or 0 for none, so 0 cannot serve as a code. `at`
// must not lie beyond the end of `work`, as compare would then throw.
template <std::size_t N>
char match_word(const Operator (&words)[N], std::string_view work, std::size_t at) {
  for (const Operator& w : words)
    if (work.compare(at, w.text.size(), w.text) == 0) return w.code;
  return 0;
}

// Replaces every multi-character operator outside quoted texts by its code
// character, compacting the text. A dotted word that ends on the dot where
// the next one begins shares it: the later word's code takes the place.
void io_eval_syntax(int& length, std::string& text) {
  const std::size_t n = static_cast<std::size_t>(length);
  // The shortest two-operand expression with a two-character operator, such as 2**3, has four
  // characters, so shorter texts are passed on unchanged.
  if (n <= 3) return;
  const std::string source = text.substr(0, n);
  // The upper-case copy keeps the length, so one index serves both strings. Output is taken from
  // the source, which leaves the case of names and quoted texts as typed.
  std::string work = source;
  std::transform(work.begin(), work.end(), work.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  std::string out;
  bool doubled = false;
  bool inside = false;
  std::size_t i = 0;  // 0-based position of the character under test
  while (i + 1 < n) {
    const char c = source[i];
    if (c == '\'') {
      // The position is passed 1-based. The two flags carry the quote state from one call to the
      // next, so the quotes must be passed in order from the left.
      io_eval_string(length, source, static_cast<int>(i) + 1, doubled, inside);
      out += c;
      ++i;
      continue;
    }
    if (inside) {
      out += c;
      ++i;
      continue;
    }
    // Pairs are tried before a single character is copied; otherwise ">=" would go out as ">" and
    // "=" and not as the one code "}".
    const std::string_view pair = std::string_view(source).substr(i, 2);
    const auto symbol = std::find_if(std::begin(pair_operators), std::end(pair_operators),
                                     [pair](const Operator& o) { return o.text == pair; });
    if (symbol != std::end(pair_operators)) {
      out += symbol->code;
      i += 2;
      continue;
    }
    bool matched = false;
    const auto take = [&](char code, std::size_t word_length) {
      if (matched)
        out.back() = code;
      else
        out += code;
      matched = true;
      // Stopping on the closing dot lets the shorter word lists below be tested from that same
      // dot. The ++i at the end of the loop then steps over it: ".AND." at index 4 leaves i at 8
      // here and at 9 for the next round.
      i += word_length - 1;  // now on the closing dot
    };
    // These guards count the characters after i, so 5 means that six are left. They are worked out
    // anew for each list because a match moves i.
    if (n - 1 - i >= 5)
      if (const char code = match_word(words6, work, i)) take(code, 6);
    if (n - 1 - i >= 4)
      if (const char code = match_word(words5, work, i)) take(code, 5);
    if (n - 1 - i >= 3)
      if (const char code = match_word(words4, work, i)) take(code, 4);
    if (!matched) out += c;
    ++i;
  }
  // The loop stops one short of the end because it looks at two characters. The last one is copied
  // here, unless an operator has already consumed it and i equals n.
  if (i + 1 == n) out += source[n - 1];
  // The replacement touches the first n characters and leaves what follows them, so `length` tells
  // where the expression ends: "2**3" becomes "2^3" and length goes from 4 to 3.
  text.replace(0, n, out);
  length = static_cast<int>(out.size());
}

// A "-" that is the sign of an exponent (1.5E-3): inside the text, after
// "E" or "D" and before a digit.
bool io_evalexp(std::string_view text, std::size_t p) {
  // Both bounds come first because the neighbours on either side are read. In "1.5E-3" the "-" is
  // at p = 4, with "E" before it and "3" after it, so it stays in the number.
  return p > 0 && p + 1 < text.size() &&
         std::string_view("EeDd").find(text[p - 1]) != std::string_view::npos &&
         io_isdigit(text[p + 1]);
}

bool is_function_name(std::string_view token) {
  const std::string name = io_upper(token.substr(0, 32));
  return std::find(std::begin(function_names), std::end(function_names), name) !=
         std::end(function_names);
}

void conversion_warning(std::string_view kind, std::string_view token) {
  io_eval_write(std::string("WARNING: Problem converting token to ") + std::string(kind) + ":");
  io_eval_write(token);
}

// Appends an operand to the table.
void push_operand(IoEvalTables& t, char type, int cell, float real) {
  // Operand numbers start at 1. There is no bounds test here: the limit test at the top of
  // io_eval_token must have made sure of room. The cell holds an integer, a logical as 0 or 1, or
  // a slot number, depending on the type.
  const int k = ++t.num_operands;
  t.type(k) = type;
  t.cell(k) = cell;
  t.real(k) = real;
}

// Converts one operand token into the next entry of the operand table:
// a variable, a quoted literal, a logical, a real or an integer.
void io_eval_token(IoEvalTables& t, std::string_view token, int& retstat) {
  // Tested before anything else, so that no text slot is used up for an operand that has no room
  // in the table.
  if (t.num_operands == io_eval_max_operands) {
    io_eval_write("WARNING: Too many operands in the expression (at most 100)");
    retstat = io_eval_failed;
    return;
  }
  // A local status keeps the outcome of the lookup and the conversions away from the caller's
  // status; trouble is passed on through retstat.
  int status = st_good_value;
  int var_rc = 1;
  IoValue v;
  // Variables are looked up first, so a variable takes precedence over the literal readings below.
  // A var_rc of 0 means found.
  io_inq_variable(token, var_rc, v, status);
  if (var_rc == 0) {
    int slot = 0;
    // Text values need a slot of their own. A full slot table has already been reported by
    // io_eval_new_slot, so the return code is enough here.
    if ((v.type == 's' || v.type == 'u') && !io_eval_new_slot(t, v.text, v.text_length, slot)) {
      retstat = io_eval_failed;
      return;
    }
    push_operand(t, v.type, v.type == 'i' ? v.ivalue : v.type == 'l' ? (v.lvalue ? 1 : 0) : slot,
                 v.rvalue);
    return;
  }
  if (!token.empty() && token.front() == '\'') {
    // A lone quote is both first and last character, so the length has to be tested as well; the
    // substr below would otherwise get a wrapped-around count.
    if (token.size() < 2 || token.back() != '\'') {
      conversion_warning("a string value", token);
      retstat = io_eval_no_value;
      return;
    }
    const std::string_view inner = token.substr(1, token.size() - 2);
    int slot = 0;
    if (!io_eval_new_slot(t, inner, static_cast<int>(inner.size()), slot)) {
      retstat = io_eval_failed;
      return;
    }
    push_operand(t, 's', slot, 0.0f);
    return;
  }
  const std::string upper = io_upper(token);
  // The logical words must be tested before the numbers, because their dots would make them look
  // like reals.
  if (upper == ".TRUE." || upper == ".FALSE.") {
    push_operand(t, 'l', upper == ".TRUE." ? 1 : 0, 0.0f);
    return;
  }
  // A number: real when it holds a point or an exponent letter.
  const bool real = token.find_first_of(".dDeE") != std::string_view::npos;
  bool found = false;
  float rvalue = 0.0f;
  int ivalue = 0;
  // The variable that is not converted stays 0, so both can be handed to push_operand: "12" gives
  // type "i" with cell 12, "1E3" type "r" with real 1000.
  if (real) io_toktr(token, found, rvalue, status);
  else io_tokti(token, found, ivalue, status);
  if (!found) {
    conversion_warning(real ? "a real value" : "an integer value", token);
    retstat = io_eval_no_value;
    return;
  }
  push_operand(t, real ? 'r' : 'i', ivalue, rvalue);
}

// Splits the converted text at the operator characters into operands and
// function names and rewrites it as the pattern string.
void io_eval_tokens(IoEvalTables& t, int& length, std::string& text, int& retstat) {
  // This is a view into `text`, so `text` must not change until the last token is read. The
  // pattern grows separately and replaces it at the end.
  const std::string_view expr = std::string_view(text).substr(0, static_cast<std::size_t>(length));
  const std::size_t n = expr.size();
  t.pattern.clear();
  bool doubled = false;
  bool inside = false;
  std::size_t s = 0;  // 0-based start of the current token
  const auto operand = [&](std::string_view token) {
    io_eval_token(t, token, retstat);
    t.pattern += 'o';
  };
  // Example: "ABS(X)+2" becomes "f(o)+o", with ABS as function 1, X as operand 1 and 2 as operand
  // 2. The tables follow the order of the letters in the pattern, which is how later stages find
  // the entry for an "o" or "f".
  for (std::size_t p = 0; p < n && retstat == io_eval_done; ++p) {
    const char c = expr[p];
    if (c == '\'') {
      io_eval_string(length, expr, static_cast<int>(p) + 1, doubled, inside);
      // A quote does not end a token. It stays in it, so that io_eval_token can recognise the
      // literal, and separators between quotes are passed over.
      continue;
    }
    if (inside) continue;
    const bool separator =
        separators.find(c) != std::string_view::npos || (c == '-' && !io_evalexp(expr, p));
    if (!separator) continue;
    // Nothing lies between two adjacent separators, as in ")+", so no operand is entered there.
    if (s < p) {
      const std::string_view token = expr.substr(s, p - s);
      // A function name counts as one just before "(". Elsewhere the same word is an operand, and
      // another name before "(" is an operand too, as in the substring S(1:3).
      if (c == '(' && is_function_name(token.substr(0, static_cast<std::size_t>(slen(token))))) {
        if (t.num_functions == io_eval_max_functions) {
          io_eval_write("WARNING: Too many function references in the expression (at most 100)");
          retstat = io_eval_failed;
          break;
        }
        t.functions[static_cast<std::size_t>(t.num_functions++)] =
            io_upper(token.substr(0, static_cast<std::size_t>(slen(token))));
        t.pattern += 'f';
      } else {
        operand(token);
        if (retstat != io_eval_done) break;
      }
    }
    t.pattern += c;
    s = p + 1;
  }
  // The last token has no separator behind it to trigger its conversion.
  if (retstat == io_eval_done && s < n) operand(expr.substr(s));
  text = t.pattern;
  length = static_cast<int>(t.pattern.size());
}

std::string report_real(float value) {
  char line[64];
  std::snprintf(line, sizeof line, "         Operand value = %14.7E", static_cast<double>(value));
  return line;
}

}  // namespace

// Valid for types "s" and "u", whose cell is a 1-based slot number; for other types the cell is a
// value and must not be used as an index. The result is a view into the slot, so it changes when
// the slot is rewritten.
std::string_view IoEvalTables::text(int k) const {
  const int slot = cells[static_cast<std::size_t>(k - 1)];
  const auto& field = slots[static_cast<std::size_t>(slot - 1)];
  return {field.data(), static_cast<std::size_t>(text_length(k))};
}

// The clamp keeps views made with this length inside the slot.
int IoEvalTables::text_length(int k) const {
  const int slot = cells[static_cast<std::size_t>(k - 1)];
  return std::clamp(lengths[static_cast<std::size_t>(slot - 1)], 0, io_eval_slot_length);
}

// The status of the write is dropped, so output trouble does not disturb the evaluation.
void io_eval_write(std::string_view line) {
  int status = st_good_value;
  io_write(line, status);
}

// Takes the next unused slot and returns its 1-based number. When none is left, `slot` keeps its
// value and the caller has to set the return code.
bool io_eval_new_slot(IoEvalTables& t, std::string_view text, int length, int& slot) {
  if (t.num_slots == io_eval_max_slots) {
    io_eval_write("WARNING: Too many character strings in the expression (at most 20)");
    return false;
  }
  slot = ++t.num_slots;
  auto& field = t.slots[static_cast<std::size_t>(slot - 1)];
  field.fill(' ');
  // The copy is limited by the source, the slot and the given length, while the stored length may
  // exceed the source: "AB" with length 5 is kept as "AB" and three blanks.
  const std::size_t kept =
      std::min({text.size(), field.size(), static_cast<std::size_t>(std::max(length, 0))});
  std::copy_n(text.begin(), kept, field.begin());
  t.lengths[static_cast<std::size_t>(slot - 1)] = std::clamp(length, 0, io_eval_slot_length);
  return true;
}

// Shows operand k as it stands in the table, so call it before the entry is overwritten. It also
// sets the return code to failed.
void io_eval_error(std::string_view message, const IoEvalTables& t, int k, int& retstat) {
  io_eval_write("WARNING:");
  io_eval_write(message);
  const char type = t.types[static_cast<std::size_t>(k - 1)];
  const int cell = t.cells[static_cast<std::size_t>(k - 1)];
  char line[64];
  switch (type) {
    case 'i':
      io_eval_write("         Operand type is INTEGER");
      std::snprintf(line, sizeof line, "         Operand value = %14d", cell);
      io_eval_write(line);
      break;
    case 'l':
      io_eval_write("         Operand type is LOGICAL");
      io_eval_write(cell != 0 ? "         Operand value = .TRUE."
                              : "         Operand value = .FALSE.");
      break;
    case 'r':
      io_eval_write("         Operand type is REAL");
      io_eval_write(report_real(t.reals[static_cast<std::size_t>(k - 1)]));
      break;
    case 's':
    case 'u':
      io_eval_write(type == 's' ? "         Operand type is CHARACTER"
                                : "         Operand type is UNKNOWN");
      io_eval_write("         Operand value = ");
      io_eval_write(t.text(k));
      break;
    default: io_eval_write("         Operand type is incorrectly defined"); break;
  }
  retstat = io_eval_failed;
}

void io_evaluate(int& length, std::string& text, int& retstat, char& type, int& ivalue,
                 bool& lvalue, float& rvalue, int& text_length, std::string& text_value,
                 int& status) {
  // This return comes before retstat is set, so the outputs keep the caller's values.
  if (st_bad("Subroutine IO_EVALUATE V0.7", status)) return;
  retstat = io_eval_done;
  // A negative length counts as 0 and one beyond the text is cut, so the stages below can index
  // without further tests.
  length = std::clamp(length, 0, static_cast<int>(text.size()));
  if (length > io_eval_max_length) {
    io_eval_write("WARNING: Expression too long (at most 2000 characters)");
    retstat = io_eval_failed;
    return;
  }
  io_eval_syntax(length, text);
  IoEvalTables t;
  io_eval_tokens(t, length, text, retstat);
  if (retstat != io_eval_done) return;
  io_eval_eval(t, retstat);
  // Done before the return code is tested, so after a failed evaluation the text shows how far the
  // reduction got.
  text = t.pattern;
  length = static_cast<int>(t.pattern.size());
  if (retstat != io_eval_done) return;
  // After a successful reduction the result is operand 1. Outputs of the other types keep their
  // old values, so the caller must look at the type first.
  type = t.type(1);
  switch (type) {
    case 'i': ivalue = t.cell(1); break;
    case 'l': lvalue = t.cell(1) != 0; break;
    case 'r': rvalue = t.real(1); break;
    case 's':
    case 'u':
      text_value.assign(t.text(1));
      text_length = t.text_length(1);
      break;
    default: break;
  }
}

void io_evaluate(int& length, std::string& text, int& retstat, IoValue& value, int& status) {
  io_evaluate(length, text, retstat, value.type, value.ivalue, value.lvalue, value.rvalue,
              value.text_length, value.text, status);
}
