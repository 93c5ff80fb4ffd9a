// Expression evaluator: the 34 built-in functions, in three stages by the
// number of arguments: "f(o)", "f(o,o)" and MAX or MIN of three or more.
// The number of arguments is part of a name's meaning: a name used with a
// number its stage does not list is unknown there.
//
// Real functions are computed in double precision and rounded to single.
// INT and NINT of a real outside the integer range, and integer MOD by zero,
// are refused with a warning.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

#include "services/expression_tables.h"

namespace {

// Both types keep their value in a slot, so the character functions accept either.
bool is_text(char type) { return type == 's' || type == 'u'; }

// Keeps the low 32 bits, so a result outside the integer range wraps around: 2147483648 becomes
// -2147483648.
int wrap(std::int64_t value) { return static_cast<int>(static_cast<std::uint32_t>(value)); }
// The negation is done in 64 bits because -2147483648 has no positive counterpart in an int; its
// result here is -2147483648 again.
int wrapped_abs(int value) { return value < 0 ? wrap(-static_cast<std::int64_t>(value)) : value; }

// How a function takes its arguments.
enum class Takes { intreal, real, integer, character };

// The argument of a one-argument function, taken as its row says.
struct Argument {
  // Which member is filled depends on the row's Takes value: `text` for character, `number` for
  // the rest. The text is a view into the operand's slot, not a copy.
  IoEvalNumber number;
  std::string_view text;
};

using OneArgCompute = void (*)(IoEvalTables& t, int k, const Argument& a, int& retstat);
using RealMath = double (*)(double);

// A row sets one of `math` and `compute` and leaves the other null. io_eval_1fun tests `math`
// first and hands it the real value, so a row with `math` must use Takes::real.
struct OneArgFunction {
  std::string_view name;
  Takes takes;
  RealMath math;          // the real functions: the result is math(argument)
  OneArgCompute compute;  // the others
};

// A real converted to an integer after `round`; refused outside the range.
void to_integer(IoEvalTables& t, int k, double value, int& retstat) {
  // Written as a negated range test so that a NaN, for which both comparisons are false, is
  // refused too. Converting such a value to int would be undefined.
  if (!(value >= -2147483648.0 && value <= 2147483647.0)) {
    io_eval_error("Operand out of INTEGER range", t, k, retstat);
    return;
  }
  io_eval_set_number(t, k, 'i', static_cast<int>(value), 0.0f);
}

void set_real(IoEvalTables& t, int k, double value) {
  io_eval_set_number(t, k, 'r', 0, static_cast<float>(value));
}

// Rows are found by a search on the name, so their order is free. Names must be in upper case, as
// the tokenizer stores them that way.
const OneArgFunction one_arg_functions[] = {
    {"ABS", Takes::intreal, nullptr,
     [](IoEvalTables& t, int k, const Argument& a, int&) {
       if (a.number.kind == 'i')
         io_eval_set_number(t, k, 'i', wrapped_abs(a.number.ivalue), 0.0f);
       else
         io_eval_set_number(t, k, 'r', 0, std::fabs(a.number.rvalue));
     }},
    {"ACOS", Takes::real, [](double x) { return std::acos(x); }, nullptr},
    {"AINT", Takes::real, [](double x) { return std::trunc(x); }, nullptr},
    {"ANINT", Takes::real, [](double x) { return std::round(x); }, nullptr},
    {"ASIN", Takes::real, [](double x) { return std::asin(x); }, nullptr},
    {"ATAN", Takes::real, [](double x) { return std::atan(x); }, nullptr},
    {"CHAR", Takes::integer, nullptr,
     [](IoEvalTables& t, int k, const Argument& a, int& retstat) {
       // Keeps the low eight bits, so codes outside 0 to 255 fold back: 321 gives 65, and -1 gives
       // 255.
       const char c = static_cast<char>(static_cast<unsigned char>(a.number.ivalue & 0xFF));
       io_eval_set_text(t, k, std::string_view(&c, 1), retstat);
     }},
    {"COS", Takes::real, [](double x) { return std::cos(x); }, nullptr},
    {"COSH", Takes::real, [](double x) { return std::cosh(x); }, nullptr},
    {"EXP", Takes::real, [](double x) { return std::exp(x); }, nullptr},
    {"ICHAR", Takes::character, nullptr,
     [](IoEvalTables& t, int k, const Argument&, int&) {
       // Read from the slot and not from the argument's view, because an empty text has no first
       // character while its slot does. A slot filled by io_eval_new_slot holds a blank there.
       const char first = t.slots[static_cast<std::size_t>(t.cell(k) - 1)][0];
       // The byte is taken as signed, so codes above 127 come out negative: 200 gives -56.
       io_eval_set_number(t, k, 'i', static_cast<signed char>(first), 0.0f);
     }},
    {"INT", Takes::intreal, nullptr,
     [](IoEvalTables& t, int k, const Argument& a, int& retstat) {
       if (a.number.kind == 'i')
         io_eval_set_number(t, k, 'i', a.number.ivalue, 0.0f);
       else
         to_integer(t, k, std::trunc(static_cast<double>(a.number.rvalue)), retstat);
     }},
    {"LEN", Takes::character, nullptr,
     [](IoEvalTables& t, int k, const Argument& a, int&) {
       io_eval_set_number(t, k, 'i', static_cast<int>(a.text.size()), 0.0f);
     }},
    {"LEN_TRIM", Takes::character, nullptr,
     [](IoEvalTables& t, int k, const Argument& a, int&) {
       // The position found is 0-based, hence the + 1: "AB  " has its last non-blank at 1 and
       // gives 2. A blank or empty text finds nothing and gives 0.
       const std::size_t last = a.text.find_last_not_of(' ');
       io_eval_set_number(t, k, 'i',
                          last == std::string_view::npos ? 0 : static_cast<int>(last) + 1, 0.0f);
     }},
    {"LOG", Takes::real, [](double x) { return std::log(x); }, nullptr},
    {"LOG10", Takes::real, [](double x) { return std::log(x) * 0.4342944819032518; }, nullptr},
    {"NINT", Takes::intreal, nullptr,
     [](IoEvalTables& t, int k, const Argument& a, int& retstat) {
       if (a.number.kind == 'i') return io_eval_set_number(t, k, 'i', a.number.ivalue, 0.0f);
       // Working in double keeps the added half exact for large singles; in single precision
       // 8388609 + 0.5 would round up to 8388610.
       const double x = a.number.rvalue;
       // Halves go away from zero: 2.5 becomes 3.0 and gives 3, -2.5 becomes -3.0 and gives -3.
       to_integer(t, k, std::trunc(x >= 0.0 ? x + 0.5 : x - 0.5), retstat);
     }},
    {"REAL", Takes::intreal, nullptr,
     [](IoEvalTables& t, int k, const Argument& a, int&) {
       io_eval_set_number(
           t, k, 'r', 0,
           a.number.kind == 'i' ? static_cast<float>(a.number.ivalue) : a.number.rvalue);
     }},
    {"SIN", Takes::real, [](double x) { return std::sin(x); }, nullptr},
    {"SINH", Takes::real, [](double x) { return std::sinh(x); }, nullptr},
    {"SQRT", Takes::real, [](double x) { return std::sqrt(x); }, nullptr},
    {"TAN", Takes::real, [](double x) { return std::tan(x); }, nullptr},
    {"TANH", Takes::real, [](double x) { return std::tanh(x); }, nullptr},
};

// Takes operand k as `takes` says; false when it is refused (reported).
bool take_argument(IoEvalTables& t, int k, Takes takes, std::string_view name, Argument& a,
                   int& retstat) {
  // The real and integer cases set the kind themselves because their converters deliver a bare
  // value, whereas io_eval_intreal fills the whole record.
  switch (takes) {
    case Takes::intreal: io_eval_intreal(t, k, a.number, retstat); break;
    case Takes::real:
      a.number.kind = 'r';
      io_eval_real(t, k, a.number.rvalue, retstat);
      break;
    case Takes::integer:
      a.number.kind = 'i';
      io_eval_integer(t, k, a.number.ivalue, retstat);
      break;
    case Takes::character:
      if (!is_text(t.type(k))) {
        io_eval_error("Operand not convertible to CHARACTER string", t, k, retstat);
        io_eval_write("         Problem with " + std::string(name) + " function operand");
        return false;
      }
      a.text = t.text(k);
      break;
  }
  // The converters report refusal through retstat, so it must be io_eval_done on entry or a good
  // argument would count as refused.
  return retstat == io_eval_done;
}

// The kinds of two-argument functions.
enum class TwoArgs { real, same_kind, character };

struct TwoArgFunction {
  std::string_view name;
  TwoArgs takes;
};

// The kind fixes how the operands are checked: `real` converts both, `same_kind` wants two
// integers or two reals, and `character` wants two texts.
constexpr TwoArgFunction two_arg_functions[] = {
    {"ATAN2", TwoArgs::real},    {"DIM", TwoArgs::same_kind},  {"INDEX", TwoArgs::character},
    {"LGE", TwoArgs::character}, {"LGT", TwoArgs::character},  {"LLE", TwoArgs::character},
    {"LLT", TwoArgs::character}, {"MAX", TwoArgs::same_kind},  {"MIN", TwoArgs::same_kind},
    {"MOD", TwoArgs::same_kind}, {"SIGN", TwoArgs::same_kind},
};

// The last branch, reached by elimination, is SIGN. A new same_kind function therefore needs its
// own branch here and in real_pair, or it would be computed as SIGN.
void integer_pair(IoEvalTables& t, std::string_view name, int k, int a, int b, int& retstat) {
  int result = 0;
  if (name == "DIM") {
    // Compares before subtracting, since the difference may not fit an int: DIM(5,3) is 2 and
    // DIM(3,5) is 0.
    result = a > b ? wrap(static_cast<std::int64_t>(a) - b) : 0;
  } else if (name == "MAX") {
    result = std::max(a, b);
  } else if (name == "MIN") {
    result = std::min(a, b);
  } else if (name == "MOD") {
    if (b == 0) {
      // Reports operand k + 1, the divisor, and leaves operand k as it was.
      io_eval_error("Integer MOD by zero", t, k + 1, retstat);
      return;
    }
    // The remainder by -1 is 0 for any a, but -2147483648 % -1 would overflow, so it is not
    // computed. Otherwise the result has the sign of a: MOD(-7,3) is -1.
    result = b == -1 ? 0 : a % b;
  } else {
    // The size comes from a and the sign from b, with zero counted as positive: SIGN(5,-3) is -5
    // and SIGN(-5,0) is 5.
    const int magnitude = wrapped_abs(a);
    result = b < 0 ? wrap(-static_cast<std::int64_t>(magnitude)) : magnitude;
  }
  io_eval_set_number(t, k, 'i', result, 0.0f);
}

// MOD cuts the quotient toward zero, so its result follows the sign of a. For MOD(-7.5,2.0) the
// quotient -3.75 becomes -3, and -7.5 + 6 leaves -1.5.
void real_pair(IoEvalTables& t, std::string_view name, int k, float a, float b) {
  float result = 0.0f;
  if (name == "DIM")
    result = a - b > 0.0f ? a - b : 0.0f;
  else if (name == "MAX")
    result = a > b ? a : b;
  else if (name == "MIN")
    result = a < b ? a : b;
  else if (name == "MOD")
    result = a - b * std::trunc(a / b);
  else
    result = b < 0.0f ? -std::fabs(a) : std::fabs(a);
  io_eval_set_number(t, k, 'r', 0, result);
}

void character_pair(IoEvalTables& t, std::string_view name, int k) {
  const std::string_view a = t.text(k);
  const std::string_view b = t.text(k + 1);
  if (name == "INDEX") {
    // Positions count from 1 and 0 means not found: INDEX('ABCB','B') is 2. An empty second text
    // is found at the very start and gives 1.
    const std::size_t at = a.find(b);
    io_eval_set_number(t, k, 'i', at == std::string_view::npos ? 0 : static_cast<int>(at) + 1,
                       0.0f);
    return;
  }
  // One comparison serves the four relations through the sign of its result; the last branch is
  // LLT.
  const int order = io_eval_compare(a, b);
  const bool result = name == "LGE"   ? order >= 0
                      : name == "LGT" ? order > 0
                      : name == "LLE" ? order <= 0
                                      : order < 0;
  io_eval_set_number(t, k, 'l', result ? 1 : 0, 0.0f);
}

// Position of the reference, its first argument and its function number.
struct Reference {
  // The three numbers count from 1, hence the - 1 wherever they index the pattern or a table.
  int p = 0;
  int k = 0;
  int n = 0;
};

// Expects `sub` to occur in the pattern. The operands ahead of the reference are counted, so its
// first argument is the next one.
Reference find_reference(const IoEvalTables& t, std::string_view sub) {
  Reference r;
  int k = 0;
  io_eval_numop(t, sub, r.p, k, r.n);
  r.k = k + 1;
  return r;
}

// The reference at p becomes one "o" in place of its `count` arguments.
void close_reference(IoEvalTables& t, const Reference& r, int count) {
  // Keeps tables and pattern in step; the result must already be in operand k, which survives.
  // With "f(o,o)+o", p = 1 and count 2, one operand and the function name go, the "f" becomes "o",
  // and the five characters "(o,o)" are removed, leaving "o+o". The length 2 * count + 1 is made
  // up of the arguments, the commas between them and two brackets.
  io_eval_opshrink(t, r.k + 1, count - 1);
  io_eval_rfun(t, r.n);
  t.pattern[static_cast<std::size_t>(r.p - 1)] = 'o';
  io_eval_compact(t, r.p + 1, 2 * count + 1);
}

}  // namespace

void io_eval_1fun(IoEvalTables& t, int& retstat) {
  const Reference r = find_reference(t, "f(o)");
  // A reference into the function table, to be used before close_reference removes the entry.
  const std::string& name = t.functions[static_cast<std::size_t>(r.n - 1)];
  const auto f = std::find_if(std::begin(one_arg_functions), std::end(one_arg_functions),
                              [&](const OneArgFunction& g) { return g.name == name; });
  // A name known to the tokenizer can still end here, such as MAX with a single argument. The
  // pattern is left unreduced, and the return code tells the caller to stop.
  if (f == std::end(one_arg_functions)) {
    io_eval_write("ERROR: Unknown function");
    retstat = io_eval_failed;
    return;
  }
  Argument a;
  if (take_argument(t, r.k, f->takes, f->name, a, retstat)) {
    if (f->math != nullptr)
      set_real(t, r.k, f->math(static_cast<double>(a.number.rvalue)));
    else
      f->compute(t, r.k, a, retstat);
  }
  // Reached after a refused argument as well. The pattern is still reduced then, but operand k
  // holds no function result, so the caller must go by retstat.
  close_reference(t, r, 1);
}

void io_eval_2fun(IoEvalTables& t, int& retstat) {
  const Reference r = find_reference(t, "f(o,o)");
  const std::string& name = t.functions[static_cast<std::size_t>(r.n - 1)];
  const auto f = std::find_if(std::begin(two_arg_functions), std::end(two_arg_functions),
                              [&](const TwoArgFunction& g) { return g.name == name; });
  if (f == std::end(two_arg_functions)) {
    io_eval_write("ERROR: Unknown function");
    retstat = io_eval_failed;
    return;
  }
  const int k = r.k;
  switch (f->takes) {
    case TwoArgs::real: {
      float a = 0.0f;
      float b = 0.0f;
      io_eval_real(t, k, a, retstat);
      // The second operand is converted after the first has succeeded, so one fault is not
      // followed by a second warning.
      if (retstat == io_eval_done) io_eval_real(t, k + 1, b, retstat);
      if (retstat == io_eval_done)
        set_real(t, k, std::atan2(static_cast<double>(a), static_cast<double>(b)));
      break;
    }
    case TwoArgs::same_kind: {
      IoEvalNumber a;
      IoEvalNumber b;
      io_eval_intreal(t, k, a, retstat);
      if (retstat == io_eval_done) io_eval_intreal(t, k + 1, b, retstat);
      if (retstat != io_eval_done) break;
      // Mixed kinds are refused, not converted: MAX(1,2.0) fails here, while io_eval_mfun turns
      // MAX(1,2.0,3) into reals.
      if (a.kind != b.kind) {
        io_eval_write("WARNING: Differing data type for " + std::string(f->name) + " function");
        retstat = io_eval_failed;
      } else if (a.kind == 'i') {
        integer_pair(t, f->name, k, a.ivalue, b.ivalue, retstat);
      } else {
        real_pair(t, f->name, k, a.rvalue, b.rvalue);
      }
      break;
    }
    case TwoArgs::character:
      for (int operand : {k, k + 1}) {
        if (!is_text(t.type(operand))) {
          io_eval_error("Operand not a CHARACTER string", t, operand, retstat);
          // Leaves the loop over the operands, not the switch; the test of retstat below then
          // skips the computation.
          break;
        }
      }
      if (retstat == io_eval_done) character_pair(t, f->name, k);
      break;
  }
  close_reference(t, r, 2);
}

// The caller supplies the 1-based position of the "f" and the number of arguments, since the
// length of the reference varies and no fixed pattern can be searched for.
void io_eval_mfun(IoEvalTables& t, int p, int count, int& retstat) {
  Reference r;
  r.p = p;
  // Counts letters to find the table entries. In "o+f(o,o,o)" with p = 3 one "o" comes before the
  // "f", so the first argument is operand 2, and the "f" itself is counted, giving function 1.
  r.k = static_cast<int>(std::count(t.pattern.begin(), t.pattern.begin() + (p - 1), 'o')) + 1;
  r.n = static_cast<int>(std::count(t.pattern.begin(), t.pattern.begin() + p, 'f'));
  const std::string name = t.functions[static_cast<std::size_t>(r.n - 1)];
  if (name != "MAX" && name != "MIN") {
    io_eval_write("WARNING: Unknown multi-operand function: ");
    io_eval_write(name);
    retstat = io_eval_failed;
    close_reference(t, r, count);
    return;
  }
  // A single real among the arguments makes the whole comparison and the result real: MAX(1,2.5,2)
  // gives 2.5.
  const bool in_reals =
      std::any_of(t.types.begin() + (r.k - 1), t.types.begin() + (r.k - 1 + count),
                  [](char type) { return type == 'r'; });
  const bool largest = name == "MAX";
  int best_i = 0;
  float best_r = 0.0f;
  for (int j = r.k; j < r.k + count; ++j) {
    // Both values start at 0 and one is filled, so the two comparisons below can run side by side;
    // the unused best value stays 0.
    int vi = 0;
    float vr = 0.0f;
    if (in_reals)
      io_eval_real(t, j, vr, retstat);
    else
      io_eval_integer(t, j, vi, retstat);
    if (retstat != io_eval_done) {
      io_eval_write("         Problem with multi-operand function operand: " + name.substr(0, 3));
      return;
    }
    // The first argument starts the search, because a start at 0 would be wrong for negative
    // values: MAX(-5,-2,-9) goes from -5 to -2 and stays there.
    if (j == r.k || (largest ? vi > best_i : vi < best_i)) best_i = vi;
    if (j == r.k || (largest ? vr > best_r : vr < best_r)) best_r = vr;
  }
  // The result goes into the first argument's entry, the one that close_reference keeps.
  io_eval_set_number(t, r.k, in_reals ? 'r' : 'i', best_i, best_r);
  close_reference(t, r, count);
}
