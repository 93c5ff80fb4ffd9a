// Expression evaluator: reduction of the pattern string to one operand.
//
// Each step finds the first kind of sub-pattern, in a fixed order, that
// occurs in the pattern, computes it from the operand table and shrinks it
// to one "o". Arithmetic is the exception to "leftmost first": it takes the
// first operator whose operands are its own by the usual binding (unary
// minus, then ^ right to left, then * / and then + -, left to right).
//
// Integer + - * wrap around at 32 bits; division and MOD by zero, the
// smallest integer divided by -1 and integer powers beyond 32 bits are
// refused with a warning instead of trapping.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "services/expression_tables.h"
#include "services/status.h"
#include "services/text_to_number.h"
#include "services/tokens.h"

namespace {

constexpr int int_max = std::numeric_limits<int>::max();
constexpr int int_min = std::numeric_limits<int>::min();

bool is_text(char type) { return type == 's' || type == 'u'; }

// Going through unsigned keeps the low 32 bits: 2147483647 + 1 arrives as 2147483648 and leaves as
// -2147483648.
int wrap(std::int64_t value) { return static_cast<int>(static_cast<std::uint32_t>(value)); }

// Counts c in the first `last` characters. With `last` set to the 1-based position of an "o", the
// count is that operand's number: in "o+o*o", position 3 gives 2.
int count_of(std::string_view pattern, char c, std::size_t last) {
  return static_cast<int>(
      std::count(pattern.begin(), pattern.begin() + static_cast<long>(last), c));
}

// Releases slot j: the later slots move down and their operands follow.
void release_slot(IoEvalTables& t, int j) {
  for (int s = j; s < t.num_slots; ++s) {
    t.slots[static_cast<std::size_t>(s - 1)] = t.slots[static_cast<std::size_t>(s)];
    t.lengths[static_cast<std::size_t>(s - 1)] = t.lengths[static_cast<std::size_t>(s)];
  }
  --t.num_slots;
  // The operand that owned slot j keeps its stale cell, because the test is strictly greater; the
  // caller must overwrite or remove that operand before the table is used again.
  for (int k = 1; k <= t.num_operands; ++k)
    if (is_text(t.type(k)) && t.cell(k) > j) --t.cell(k);
}

// Integer power: beyond 32 bits it is refused (false).
bool integer_power(int base, int exponent, int& result) {
  // Bases 1, -1 and 0 are settled without the loop, whose length would otherwise follow the
  // exponent up to two thousand million rounds.
  if (base == 1) {
    result = 1;
  } else if (base == -1) {
    result = exponent % 2 == 0 ? 1 : -1;
  } else if (base == 0) {
    // 0^0 is 1, and a negative power of 0 gives the largest integer instead of a failure.
    result = exponent > 0 ? 0 : exponent == 0 ? 1 : int_max;
  } else if (exponent <= 0) {
    result = exponent == 0 ? 1 : 0;
  } else {
    std::int64_t value = 1;
    for (int i = 0; i < exponent; ++i) {  // |base| >= 2: at most 32 rounds
      // Before each product `value` fits in 32 bits, so the product is at most 2^62 in size and
      // cannot overflow 64 bits. 2^31 is refused, while (-2)^31 is exactly int_min and passes.
      value *= base;
      if (value > int_max || value < int_min) return false;
    }
    result = static_cast<int>(value);
  }
  return true;
}

// Integer arithmetic; false with a warning for what has no 32-bit result.
bool integer_arithmetic(IoEvalTables& t, char op, int k, int a, int b, int& result, int& retstat) {
  switch (op) {
    case '+': result = wrap(static_cast<std::int64_t>(a) + b); return true;
    case '-': result = wrap(static_cast<std::int64_t>(a) - b); return true;
    case '*': result = wrap(static_cast<std::int64_t>(a) * b); return true;
    case '/':
      if (b == 0) {
        io_eval_error("Integer division by zero", t, k + 1, retstat);
        return false;
      }
      // The quotient would be 2147483648, one beyond int_max, and evaluating it in int is
      // undefined behaviour.
      if (a == int_min && b == -1) {
        io_eval_error("Integer division result out of INTEGER range", t, k, retstat);
        return false;
      }
      result = a / b;
      return true;
    default:
      if (!integer_power(a, b, result)) {
        io_eval_error("Integer power result out of INTEGER range", t, k, retstat);
        return false;
      }
      return true;
  }
}

float real_arithmetic(char op, float a, float b) {
  switch (op) {
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    case '/': return a / b;
    default: return static_cast<float>(std::pow(static_cast<double>(a), static_cast<double>(b)));
  }
}

// "o^o", "o/o", "o*o", "o-o", "o+o" at 1-based position p.
void io_eval_arithmetic(IoEvalTables& t, int p, int& retstat) {
  const char op = t.pattern[static_cast<std::size_t>(p)];
  const int k = count_of(t.pattern, 'o', static_cast<std::size_t>(p));
  IoEvalNumber left;
  IoEvalNumber right;
  io_eval_intreal(t, k, left, retstat);
  // Each conversion starts by setting retstat to done, so the second may run only if the first
  // succeeded; otherwise it would wipe out the failure.
  if (retstat == io_eval_done) io_eval_intreal(t, k + 1, right, retstat);
  if (retstat == io_eval_done) {
    if (left.kind == 'i' && right.kind == 'i') {
      int result = 0;
      if (integer_arithmetic(t, op, k, left.ivalue, right.ivalue, result, retstat))
        io_eval_set_number(t, k, 'i', result, 0.0f);
    } else if (left.kind == 'r' && right.kind == 'i' && op == '^') {
      io_eval_set_number(
          t, k, 'r', 0,
          static_cast<float>(std::pow(static_cast<double>(left.rvalue), right.ivalue)));
    } else {
      const float a = left.kind == 'i' ? static_cast<float>(left.ivalue) : left.rvalue;
      const float b = right.kind == 'i' ? static_cast<float>(right.ivalue) : right.rvalue;
      io_eval_set_number(t, k, 'r', 0, real_arithmetic(op, a, b));
    }
  }
  // Table and pattern shrink together: operand k + 1 leaves the one, the operator and the right
  // "o" leave the other. Operand k holds the result and its "o" stays. This also runs after a
  // failure, but retstat then ends the reduction.
  io_eval_opshrink(t, k + 1, 1);
  io_eval_compact(t, p + 1, 2);
}

// "-o" at 1-based position p.
void io_eval_negate(IoEvalTables& t, int p, int& retstat) {
  const int k = count_of(t.pattern, 'o', static_cast<std::size_t>(p - 1)) + 1;
  IoEvalNumber value;
  io_eval_intreal(t, k, value, retstat);
  if (retstat != io_eval_done) return;
  if (value.kind == 'i')
    io_eval_set_number(t, k, 'i', wrap(-static_cast<std::int64_t>(value.ivalue)), 0.0f);
  else
    io_eval_set_number(t, k, 'r', 0, -value.rvalue);
  t.pattern[static_cast<std::size_t>(p - 1)] = 'o';
  io_eval_compact(t, p + 1, 1);
}

// 0 stands for whatever is not an arithmetic operator, so a bracket, a comma or the pattern's end
// binds less than any operator.
int precedence(char c) {
  switch (c) {
    case '^': return 3;
    case '*':
    case '/': return 2;
    case '+':
    case '-': return 1;
    default: return 0;
  }
}

// One arithmetic step: the leftmost unary minus whose operand is complete,
// else the leftmost binary operator whose two operands no neighbouring
// operator binds more tightly. False when none is ready.
bool arithmetic_step(IoEvalTables& t, int& retstat) {
  const std::string& pat = t.pattern;
  const std::size_t n = pat.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    // A minus is binary only after a finished value, an "o" or a ")". In "o--o" the first is
    // binary and the second unary.
    const bool unary = pat[i] == '-' && (i == 0 || (pat[i - 1] != 'o' && pat[i - 1] != ')'));
    // An "o" followed by "(" is a text whose sub-string is still to be taken, as in "-o(o+o:o)",
    // so the minus waits. Negation comes before any power: -2^2 is computed as (-2)^2 = 4.
    if (unary && pat[i + 1] == 'o' && (i + 2 >= n || pat[i + 2] != '(')) {
      io_eval_negate(t, static_cast<int>(i) + 1, retstat);
      return true;
    }
  }
  for (std::size_t i = 0; i + 2 < n; ++i) {
    const int own = precedence(pat[i + 1]);
    if (pat[i] != 'o' || own == 0 || pat[i + 2] != 'o') continue;
    const bool right_to_left = pat[i + 1] == '^';
    const int before = i > 0 ? precedence(pat[i - 1]) : 0;
    const char after_char = i + 3 < n ? pat[i + 3] : ' ';
    const int after = precedence(after_char);
    if (after_char == '(') continue;
    // In "o+o*o" the plus yields to the tighter "*" after it. In "o-o-o" the first minus goes,
    // since the second finds an equal neighbour before it. For "^" the rule for equals is turned
    // round, so the last goes first and 2^3^2 is 2^9 = 512.
    if (before > own || (before == own && !right_to_left)) continue;
    if (after > own || (after == own && right_to_left)) continue;
    io_eval_arithmetic(t, static_cast<int>(i) + 1, retstat);
    return true;
  }
  return false;
}

// "o(o:o)" at position p: characters start to end of the text.
void io_eval_substring(IoEvalTables& t, int p, int k, int& retstat) {
  if (!is_text(t.type(k))) {
    io_eval_error("Operand not a character string", t, k, retstat);
    return;
  }
  int start = 0;
  int end = 0;
  io_eval_integer(t, k + 1, start, retstat);
  if (retstat == io_eval_done) io_eval_integer(t, k + 2, end, retstat);
  if (retstat != io_eval_done) {
    io_eval_write("         Character sub-string problem");
    return;
  }
  if (start < 1 || end > io_eval_slot_length) {
    io_eval_write("WARNING: Character sub-string limits outside 1 to 256");
    io_eval_write("         Character sub-string problem");
    retstat = io_eval_failed;
    return;
  }
  // Positions beyond the value's length but inside the slot are blanks.
  const int length = std::max(end - start + 1, 0);
  // An end before the start gives an empty text. The part is copied out first, because
  // io_eval_set_text blanks this same slot before it writes.
  auto& field = t.slots[static_cast<std::size_t>(t.cell(k) - 1)];
  const std::string part =
      length > 0 ? std::string(field.data() + (start - 1), static_cast<std::size_t>(length))
                 : std::string();
  io_eval_set_text(t, k, part, retstat);
  io_eval_opshrink(t, k + 1, 2);
  io_eval_compact(t, p + 1, 5);
}

// "o%o": the two texts joined, cut to 256 characters.
void io_eval_concatenate(IoEvalTables& t, int p, int k, int& retstat) {
  for (int operand : {k, k + 1}) {
    if (!is_text(t.type(operand))) {
      io_eval_error("Operand not a CHARACTER string", t, operand, retstat);
      io_eval_write("         Problem with character string concatenation (//)");
      return;
    }
  }
  std::string joined(t.text(k));
  joined += t.text(k + 1);
  io_eval_set_text(t, k, joined, retstat);
  t.type(k) = 's';
  io_eval_opshrink(t, k + 1, 1);
  io_eval_compact(t, p + 1, 2);
}

bool relation_holds(char op, int order) {
  switch (op) {
    case '}': return order >= 0;
    case '{': return order <= 0;
    case '>': return order > 0;
    case '<': return order < 0;
    case '=': return order == 0;
    default: return order != 0;
  }
}

// Compares the values directly instead of through an order, because a NaN has none: with one, each
// of these relations is false except "not equal".
bool real_relation(char op, float a, float b) {
  switch (op) {
    case '}': return a >= b;
    case '{': return a <= b;
    case '>': return a > b;
    case '<': return a < b;
    case '=': return a == b;
    default: return a != b;
  }
}

// Comparison of operands k and k + 1 by the pair of their types.
void io_eval_relational(IoEvalTables& t, int p, int k, int& retstat) {
  const char op = t.pattern[static_cast<std::size_t>(p)];
  const char a = t.type(k);
  const char b = t.type(k + 1);
  bool result = false;
  // Two text operands compare as text even when both could be read as numbers: for "u" operands 10
  // and 9 the first character decides, so 10 < 9 holds. A "u" operand is converted only when the
  // other side is a number or a logical.
  if (is_text(a) && is_text(b)) {
    result = relation_holds(op, io_eval_compare(t.text(k), t.text(k + 1)));
  } else if (a == 'r' || b == 'r') {
    const bool numeric = (a == 'r' || a == 'i' || a == 'u') && (b == 'r' || b == 'i' || b == 'u');
    float x = 0.0f;
    float y = 0.0f;
    if (!numeric) {
      io_eval_write("WARNING: Incompatible operand types for relational comparison");
      retstat = io_eval_failed;
    } else {
      io_eval_real(t, k, x, retstat);
      if (retstat == io_eval_done) io_eval_real(t, k + 1, y, retstat);
      result = real_relation(op, x, y);
    }
  } else if ((a == 'i' || a == 'u') && (b == 'i' || b == 'u')) {
    int x = 0;
    int y = 0;
    io_eval_integer(t, k, x, retstat);
    if (retstat == io_eval_done) io_eval_integer(t, k + 1, y, retstat);
    result = relation_holds(op, x < y ? -1 : x > y ? 1 : 0);
  } else if ((a == 'l' || a == 'u') && (b == 'l' || b == 'u')) {
    bool x = false;
    bool y = false;
    io_eval_logical(t, k, x, retstat);
    if (retstat == io_eval_done) io_eval_logical(t, k + 1, y, retstat);
    if (retstat == io_eval_done && op != '=' && op != '~') {
      io_eval_write("WARNING: Relational comparison not allowed on LOGICAL variables");
      retstat = io_eval_failed;
    }
    result = op == '=' ? x == y : x != y;
  } else {
    io_eval_write("WARNING: Incompatible operand types for relational comparison");
    retstat = io_eval_failed;
  }
  // Writing the logical releases the slot that a text operand k held, which may renumber the slot
  // of k + 1; the shrink below then releases that one by its new number.
  if (retstat == io_eval_done) io_eval_set_number(t, k, 'l', result ? 1 : 0, 0.0f);
  io_eval_opshrink(t, k + 1, 1);
  io_eval_compact(t, p + 1, 2);
}

// "!o" at position p.
void io_eval_not(IoEvalTables& t, int p, int& retstat) {
  // io_eval_eval tries this after the relations, so "!o=o" negates the outcome of the comparison.
  const int k = count_of(t.pattern, 'o', static_cast<std::size_t>(p - 1)) + 1;
  bool value = false;
  io_eval_logical(t, k, value, retstat);
  if (retstat != io_eval_done) return;
  io_eval_set_number(t, k, 'l', value ? 0 : 1, 0.0f);
  t.pattern[static_cast<std::size_t>(p - 1)] = 'o';
  io_eval_compact(t, p + 1, 1);
}

// "o&o", "o|o", "o@o", "o;o".
void io_eval_logop(IoEvalTables& t, int p, int k, int& retstat) {
  const char op = t.pattern[static_cast<std::size_t>(p)];
  bool a = false;
  bool b = false;
  // Both sides are converted whatever the first one says: a right operand that is no logical fails
  // the step even after a false left side of "&".
  io_eval_logical(t, k, a, retstat);
  if (retstat == io_eval_done) io_eval_logical(t, k + 1, b, retstat);
  if (retstat == io_eval_done) {
    const bool result = op == '&' ? a && b : op == '|' ? a || b : op == '@' ? a == b : a != b;
    io_eval_set_number(t, k, 'l', result ? 1 : 0, 0.0f);
  }
  io_eval_opshrink(t, k + 1, 1);
  io_eval_compact(t, p + 1, 2);
}

// Finds the first of the sub-patterns; p is 0 when none occurs.
struct Found {
  int p = 0;
  int k = 0;
};

// The order of `subs` ranks above the position in the pattern: an earlier entry wins even where a
// later one stands further left. io_eval_numop sets p to 0 on a miss, so a full miss returns 0.
template <std::size_t N>
Found first_of(const IoEvalTables& t, const std::string_view (&subs)[N]) {
  Found f;
  int n = 0;
  for (std::string_view sub : subs) {
    io_eval_numop(t, sub, f.p, f.k, n);
    if (f.p != 0) return f;
  }
  return f;
}

constexpr std::string_view relational_patterns[] = {"o}o", "o{o", "o>o", "o<o", "o=o", "o~o"};
// The list order is the binding order: in "o|o&o" the "&" is taken first, and "@" and ";" come
// last.
constexpr std::string_view logical_patterns[] = {"o&o", "o|o", "o@o", "o;o"};

}  // namespace

// Accepts "i" and those "u" texts that io_tokti can read; a real is not rounded but refused.
void io_eval_integer(IoEvalTables& t, int k, int& value, int& retstat) {
  retstat = io_eval_done;
  bool found = false;
  int status = st_good_value;
  if (t.type(k) == 'i') return void(value = t.cell(k));
  if (t.type(k) == 'u') io_tokti(t.text(k), found, value, status);
  if (!found) io_eval_error("Operand not an INTEGER", t, k, retstat);
}

void io_eval_real(IoEvalTables& t, int k, float& value, int& retstat) {
  retstat = io_eval_done;
  bool found = false;
  int status = st_good_value;
  if (t.type(k) == 'r') return void(value = t.real(k));
  if (t.type(k) == 'i') return void(value = static_cast<float>(t.cell(k)));
  if (t.type(k) == 'u') io_toktr(t.text(k), found, value, status);
  if (!found) io_eval_error("Operand not convertable to REAL", t, k, retstat);
}

// A "u" text counts only in the four spellings below; an "s" text is refused even if it reads
// TRUE.
void io_eval_logical(IoEvalTables& t, int k, bool& value, int& retstat) {
  retstat = io_eval_done;
  if (t.type(k) == 'l') return void(value = t.cell(k) != 0);
  if (t.type(k) == 'u') {
    const std::string word = io_upper(t.text(k).substr(0, 10));
    if (word == ".TRUE." || word == "TRUE") return void(value = true);
    if (word == ".FALSE." || word == "FALSE") return void(value = false);
  }
  io_eval_error("Operand not a LOGICAL", t, k, retstat);
}

void io_eval_intreal(IoEvalTables& t, int k, IoEvalNumber& value, int& retstat) {
  retstat = io_eval_done;
  int status = st_good_value;
  bool found = false;
  switch (t.type(k)) {
    case 'i':
      value.kind = 'i';
      value.ivalue = t.cell(k);
      return;
    case 'r':
      value.kind = 'r';
      value.rvalue = t.real(k);
      return;
    case 'u':
      // The integer reading comes first, so a "u" text that io_tokti accepts takes part in integer
      // arithmetic, where division drops the fraction.
      io_tokti(t.text(k), found, value.ivalue, status);
      if (found) return void(value.kind = 'i');
      io_toktr(t.text(k), found, value.rvalue, status);
      if (found) return void(value.kind = 'r');
      break;
    default: break;
  }
  io_eval_error("Operand not convertible to INTEGER nor REAL", t, k, retstat);
}

void io_eval_set_number(IoEvalTables& t, int k, char type, int ivalue, float rvalue) {
  if (is_text(t.type(k))) release_slot(t, t.cell(k));
  t.type(k) = type;
  t.cell(k) = ivalue;
  t.real(k) = rvalue;
}

// `text` must not view the slot of operand k, because that slot is blanked before the copy. On
// success the type becomes "s", so a former "u" text no longer converts to a number.
void io_eval_set_text(IoEvalTables& t, int k, std::string_view text, int& retstat) {
  const int length = std::min(static_cast<int>(text.size()), io_eval_slot_length);
  if (is_text(t.type(k))) {
    auto& field = t.slots[static_cast<std::size_t>(t.cell(k) - 1)];
    field.fill(' ');
    std::copy_n(text.begin(), length, field.begin());
    t.lengths[static_cast<std::size_t>(t.cell(k) - 1)] = length;
  } else {
    int slot = 0;
    if (!io_eval_new_slot(t, text, length, slot)) {
      retstat = io_eval_failed;
      return;
    }
    t.cell(k) = slot;
  }
  t.type(k) = 's';
}

void io_eval_opshrink(IoEvalTables& t, int first, int count) {
  // Slots go first, while types, cells and num_operands still describe the removed operands. Each
  // release renumbers the remaining cells, so the next round reads its current slot number.
  for (int k = first; k < first + count; ++k)
    if (is_text(t.type(k))) release_slot(t, t.cell(k));
  const auto shift = [&](auto& cells) {
    std::copy(cells.begin() + (first - 1 + count), cells.begin() + t.num_operands,
              cells.begin() + (first - 1));
  };
  shift(t.types);
  shift(t.cells);
  shift(t.reals);
  t.num_operands -= count;
}

// Changes the pattern alone; a caller that lowers the number of "o" characters must also remove
// the operands with io_eval_opshrink.
void io_eval_compact(IoEvalTables& t, int first, int count) {
  t.pattern.erase(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(count));
}

void io_eval_rfun(IoEvalTables& t, int n) {
  std::move(t.functions.begin() + n, t.functions.begin() + t.num_functions,
            t.functions.begin() + (n - 1));
  --t.num_functions;
}

void io_eval_numop(const IoEvalTables& t, std::string_view sub, int& p, int& k, int& n) {
  const std::size_t at = t.pattern.find(sub);
  if (at == std::string::npos) {
    p = k = n = 0;
    return;
  }
  p = static_cast<int>(at) + 1;
  // The counts include position p itself. For "f(o)" in "o+f(o)", p is 3, k is 1 and n is 1, so
  // the function's argument is operand k + 1.
  k = count_of(t.pattern, 'o', at + 1);
  n = count_of(t.pattern, 'f', at + 1);
}

int io_eval_compare(std::string_view a, std::string_view b) {
  const std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : ' ');
    const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : ' ');
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// Looks for a call with three or more finished arguments; p and count are left alone when found is
// false.
void io_eval_multif(const IoEvalTables& t, bool& found, int& p, int& count) {
  const std::string& pat = t.pattern;
  found = false;
  for (std::size_t at = pat.find("f(o,o,o"); at != std::string::npos;
       at = pat.find("f(o,o,o", at + 1)) {
    // Seven characters are matched so far, and each further argument adds two. In "f(o,o,o,o)" i
    // goes from 7 to 9, meets ")" and count becomes 4; in "f(o,o,o+o)" it stops at "+" and the
    // search moves on.
    std::size_t i = at + 7;
    int further = 0;
    while (i + 1 < pat.size() && pat[i] == ',' && pat[i + 1] == 'o') {
      ++further;
      i += 2;
    }
    // A reference counts only with its closing bracket.
    if (i < pat.size() && pat[i] == ')') {
      found = true;
      p = static_cast<int>(at) + 1;
      count = 3 + further;
      return;
    }
  }
}

void io_eval_eval(IoEvalTables& t, int& retstat) {
  retstat = io_eval_done;
  // A step must shorten the pattern or set a failing code, or this loop would not end. After each
  // one the search starts again from the first kind, since a reduction can complete a sub-pattern
  // higher in the order.
  while (retstat == io_eval_done && t.pattern.size() > 1) {
    bool multi = false;
    int multi_p = 0;
    int multi_count = 0;
    io_eval_multif(t, multi, multi_p, multi_count);
    int p = 0;
    int k = 0;
    int n = 0;
    if (io_eval_numop(t, "o(o:o)", p, k, n); p != 0) {
      io_eval_substring(t, p, k, retstat);
    } else if (multi) {
      io_eval_mfun(t, multi_p, multi_count, retstat);
    } else if (io_eval_numop(t, "f(o)", p, k, n); p != 0) {
      io_eval_1fun(t, retstat);
    } else if (io_eval_numop(t, "f(o,o)", p, k, n); p != 0) {
      io_eval_2fun(t, retstat);
    } else if (io_eval_numop(t, "(o)", p, k, n); p != 0) {
      // Calls are tried before this, because "f(o)" contains "(o)" and would lose its brackets.
      // The "(" turns into the "o" and the other two characters go; the operand table is
      // untouched.
      t.pattern[static_cast<std::size_t>(p - 1)] = 'o';
      io_eval_compact(t, p + 1, 2);
    } else if (arithmetic_step(t, retstat)) {
    } else if (io_eval_numop(t, "o%o", p, k, n); p != 0) {
      // Reached only when no arithmetic is ready, so in "o%o+o" the sum comes first and its number
      // is then refused as a text operand.
      io_eval_concatenate(t, p, k, retstat);
    } else if (const Found r = first_of(t, relational_patterns); r.p != 0) {
      io_eval_relational(t, r.p, r.k, retstat);
    } else if (io_eval_numop(t, "!o", p, k, n); p != 0) {
      io_eval_not(t, p, retstat);
    } else if (const Found l = first_of(t, logical_patterns); l.p != 0) {
      io_eval_logop(t, l.p, l.k, retstat);
    } else {
      // Two neighbouring operands arise, for instance, from "o(o)", which the bracket step turns
      // into "oo".
      io_eval_write(t.pattern.find("oo") != std::string::npos
                        ? "WARNING: Syntax error: Missing operator"
                        : "WARNING: Could not fully process statement");
      retstat = io_eval_failed;
    }
  }
  // Catches a single character that is no operand, and the empty pattern, for which the loop does
  // not run.
  if (retstat == io_eval_done && t.pattern != "o") {
    io_eval_write("WARNING: Could not fully process statement");
    retstat = io_eval_failed;
  }
}
