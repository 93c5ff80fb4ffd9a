// "CALCULATOR": a reverse-Polish calculator on a stack of complex values,
// with a memory, four registers and storing into a command-language variable.
//
// The arithmetic of two values takes the top T as its first operand and the
// value L below it as the second: SUBTRACTION gives T - L, DIVISION T / L,
// POWER raises L to T. Angles are in degrees. Values are held in single
// precision and computed in double.
#include "shell/calculator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "services/io_state.h"
#include "services/menu_choice.h"
#include "services/pager.h"
#include "services/pi.h"
#include "services/prompts.h"
#include "services/reset_question.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_to_number.h"
#include "services/tokens.h"
#include "services/variables.h"
#include "shell/shell_kept.h"

namespace {

using Value = std::complex<float>;
using Wide = std::complex<double>;

// Runs a prompt loop in which each entry is either a number, pushed onto the stack, or a command
// word, looked up in a table and carried out on the top values. The table row gives the operands
// needed and the operation; carry_out checks the first, does the second and tells the loop whether
// to print the new top. Stack, memory, registers and the variable counter live in the shell's kept
// state, so they are still there when the calculator is entered again. The top of the stack is
// element depth - 1, and elements from depth upwards hold nothing of meaning.
constexpr int stack_capacity = VsoShellKept::Calculator::stack_capacity;
// The single-precision value of pi one unit in the last place below the
// nearest, as the degree conversions use it.
constexpr double calc_pi = static_cast<double>(vso_pi);
// Multiplying by this turns degrees into radians for the sine, cosine and tangent; dividing by it
// turns the arc functions' results back into degrees.
constexpr double radians_per_degree = calc_pi / 180.0;
constexpr double wavelength_energy = 12.39852;  // keV x Angstrom
// Turns a natural logarithm into one of base 10: ln 100 = 4.60517 times this gives 2.
constexpr double log10_of_e = 0.4342944819032518;

using CalcState = VsoShellKept::Calculator;

// Returns a reference to the kept state, so changes made through it last beyond the call.
CalcState& calc_state() { return vso_shell_kept().calculator; }

// Several words can lead to one operation, as SQRT and SQUARE ROOT do. A new value needs a case in
// carry_out; without one the command does nothing and shows no result.
enum class Op {
  help,
  add,
  subtract,
  multiply,
  divide,
  reciprocal,
  absolute,
  arc_cosine,
  arc_sine,
  arc_tangent,
  clear,
  cosine,
  duplicate,
  energy,
  exchange,
  leave,
  exponential,
  integer,
  ln,
  logarithm,
  maximum,
  show_memory,
  modulus,
  minimum,
  negation,
  pi,
  pop,
  power,
  push,
  recall,
  show_registers,
  recall_register,
  sine,
  square_root,
  show_stack,
  store,
  store_register,
  tangent,
  variable,
  wavelength
};

// One row for each word the user can enter. carry_out reads the operands without further tests, so
// needs must be at least the number of values that its case takes from the stack.
struct CalcCommand {
  const char* word;
  const char* help;  // nullptr: not listed
  int needs;         // stack values required
  Op op;
  bool result_shown;
  bool real_only;  // the imaginary part is ignored, with a warning
  int reg = 0;     // register of R1..R4, S1..S4
};

// In the order "?" lists them. VARIABLE and SYMBOL test the stack
// themselves, with a warning of their own.
const CalcCommand commands[] = {
    {"?", "?: List of available operators and commands", 0, Op::help, false, false},
    {"+", "+: Add top two elements of stack", 2, Op::add, true, false},
    {"-", "-: Subtract lower element of stack from top element", 2, Op::subtract, true, false},
    {"*", "*: Multiple top two elements of stack", 2, Op::multiply, true, false},
    {"/", "/: Divide top element of stack by lower element", 2, Op::divide, true, false},
    {"1/X", "1/X: Form reciprocal of top of stack", 1, Op::reciprocal, true, false},
    {"ABSOLUTE", "ABSOLUTE: Absolute value of top element: Sqrt(r**2 + i**2)", 1, Op::absolute,
     true, false},
    {"ACOSINE", "ACOSINE: Take Arc Cosine of top element of stack", 1, Op::arc_cosine, true, true},
    {"ARCCOSINE", "ARCCOSINE: Take Arc Cosine of top element of stack", 1, Op::arc_cosine, true,
     true},
    {"ARCSINE", "ARCSINE: Take Arc Sine of top element of stack", 1, Op::arc_sine, true, true},
    {"ARCTANGENT", "ARCTANGENT: Take Arc Tangent of top element of stack", 1, Op::arc_tangent, true,
     true},
    {"ASINE", "ASINE: Take Arc Sine of top element of stack", 1, Op::arc_sine, true, true},
    {"ATANGENT", "ATANGENT: Take Arc Tangent of top element of stack", 1, Op::arc_tangent, true,
     true},
    {"ADDITION", "ADDITION: Add top two elements of stack", 2, Op::add, true, false},
    {"CLEAR", "CLEAR: Clear stack (remove all elements)", 0, Op::clear, false, false},
    {"COSINE", "COSINE: Take cosine of top element of stack", 1, Op::cosine, true, false},
    {"DIVISION", "DIVISION: Divide top element of stack by lower element", 2, Op::divide, true,
     false},
    {"DUPLICATE", "DUPLICATE: Copy top of stack onto stack", 1, Op::duplicate, false, false},
    {"ENERGY", "ENERGY: Convert wavelength (Angstroms) to photon energy (KeV)", 1, Op::energy, true,
     false},
    {"EXCHANGE", "EXCHANGE: Swap top two elements of stack", 2, Op::exchange, true, false},
    {"EXIT", nullptr, 0, Op::leave, false, false},
    {"EXPONENTIAL", "EXPONENTIAL: e to the power of the top element of stack", 1, Op::exponential,
     true, false},
    {"INTEGER", "INTEGER: Truncate value to an integer", 1, Op::integer, true, false},
    {"LN", "LN: Take natural logarithm  of top element", 1, Op::ln, true, false},
    {"LOGARITHM", "LOGARITHM: Take logarithm base 10 of top element", 1, Op::logarithm, true, true},
    {"MAXIMUM", "MAXIMUM: Maximum of top two elements of the stack", 2, Op::maximum, true, false},
    {"MEMORY", "MEMORY: Output value of memory", 0, Op::show_memory, false, false},
    {"MODULUS", "MODULUS: Remainder when top of stack divided by lower value", 2, Op::modulus, true,
     false},
    {"MINIMUM", "MINIMUM: Minimum of top two elements of the stack", 2, Op::minimum, true, false},
    {"MULTIPLICATION", "MULTIPLICATION: Multiple top two elements of stack", 2, Op::multiply, true,
     false},
    {"NEGATION", "NEGATION: Multiple top element by -1.0", 1, Op::negation, true, false},
    {"PI", "PI: Ratio of circumference to diameter of a circle on stack", 0, Op::pi, true, false},
    {"POP", "POP: Remove top element from stack", 0, Op::pop, true, false},
    {"POWER", "POWER: Raise lower element to the power of the top element", 2, Op::power, true,
     false},
    {"PUSH", "PUSH: Duplicate top element (adds to stack)", 0, Op::push, false, false},
    {"QUIT", "QUIT: Exit calculator sub-menu", 0, Op::leave, false, false},
    {"R1", "R1: Place value from register 1 onto stack", 0, Op::recall_register, true, false, 1},
    {"R2", "R2: Place value from register 2 onto stack", 0, Op::recall_register, true, false, 2},
    {"R3", "R3: Place value from register 3 onto stack", 0, Op::recall_register, true, false, 3},
    {"R4", "R4: Place value from register 4 onto stack", 0, Op::recall_register, true, false, 4},
    {"RECALL", "RECALL: Place value from memory onto stack", 0, Op::recall, true, false},
    {"RECIPROCAL", "RECIPROCAL: 1/x, reciprocal of top element", 1, Op::reciprocal, true, false},
    {"REGISTERS", "REGISTERS: Values of current registers", 0, Op::show_registers, false, false},
    {"S1", "S1: Store top element in register 1", 1, Op::store_register, false, false, 1},
    {"S2", "S2: Store top element in register 2", 1, Op::store_register, false, false, 2},
    {"S3", "S3: Store top element in register 3", 1, Op::store_register, false, false, 3},
    {"S4", "S4: Store top element in register 4", 1, Op::store_register, false, false, 4},
    {"SINE", "SINE: Take sine of top element of stack", 1, Op::sine, true, false},
    {"SQUARE ROOT", "SQUARE ROOT: Replace top element by its square root", 1, Op::square_root, true,
     false},
    {"SQRT", "SQRT: Replace top element by its square root", 1, Op::square_root, true, false},
    {"STACK", "STACK: Shows contents of the stack", 0, Op::show_stack, false, false},
    {"STORE", "STORE: Save value of top element in memory", 1, Op::store, false, false},
    {"SUBTRACTION", "SUBTRACTION: Subtract lower element from top element", 2, Op::subtract, true,
     false},
    {"SYMBOL", "SYMBOL: (Same as the \"VARIABLE\" command)", 0, Op::variable, false, false},
    {"TANGENT", "TANGENT: Take tangent of top element of stack", 1, Op::tangent, true, true},
    {"VARIABLE", "VARIABLE: Store top of stack as a named program variable", 0, Op::variable, false,
     false},
    {"WAVELENGTH", "WAVELENGTH: Photon energy (keV) to wavelength (Angstroms)", 1, Op::wavelength,
     true, false},
};
constexpr int num_commands = static_cast<int>(std::size(commands));
// The count is repeated here so that a row added or lost by accident stops the build; an intended
// change to the table must change it too.
static_assert(num_commands == 57);

// The words alone, in table order, as the command matcher takes them. They are built on the first
// call and kept.
const std::array<std::string, num_commands>& command_words() {
  static const std::array<std::string, num_commands> words = [] {
    std::array<std::string, num_commands> w;
    for (int i = 0; i < num_commands; ++i) w[static_cast<std::size_t>(i)] = commands[i].word;
    return w;
  }();
  return words;
}

// Follows the table order and leaves out rows without help text, such as EXIT, which still works
// as a command.
const std::vector<std::string>& help_lines() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> l;
    for (const CalcCommand& c : commands)
      if (c.help != nullptr) l.emplace_back(c.help);
    return l;
  }();
  return lines;
}

// A number in a field of 14 characters with 7 significant digits.
std::string number_field(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%14.7g", static_cast<double>(value));
  return text;
}

// Real part first, then imaginary, each in its own field, so that values listed below each other
// line up.
std::string value_text(Value v) { return number_field(v.real()) + number_field(v.imag()); }

// Results are computed in double and rounded to single precision only here, when they go back to
// the stack.
Value narrow(Wide w) { return {static_cast<float>(w.real()), static_cast<float>(w.imag())}; }

// The real part truncated to an integer, when it has one in the 4-byte range.
bool integer_part(float value, std::int64_t& n) {
  const double t = std::trunc(static_cast<double>(value));
  // Written as a negated test so that NaN, for which both comparisons are false, is refused along
  // with values out of range. -3.7 passes as -3, while 3e9 is refused.
  if (!(t >= std::numeric_limits<int>::min() && t <= std::numeric_limits<int>::max())) return false;
  // The wider type lets the remainder of the smallest 4-byte integer by -1 be taken without
  // overflow.
  n = static_cast<std::int64_t>(t);
  return true;
}

// Stores the top value as a command-language variable: an integer when the
// value is one to within 1 part in 100000, else a real.
void store_variable(CalcState& s, int& status) {
  // The table asks for no operands for this command, so the empty stack has to be caught here.
  if (s.depth < 1) {
    io_write("WARNING: No value is defined", status);
    return;
  }
  int count = 0;
  int retstat = 0;
  IoValue unused;
  std::string name = "#VALUE";
  std::string ignored;
  // This first call is made for the count; the name it returns is discarded.
  io_inq_varnum(0, count, retstat, ignored, unused, status);
  if (count > 0) {
    // Offers the variables in turn as the default name, starting again after the last: with 3
    // variables a counter of 2 moves to 3, and a counter of 3 goes back to 1. With no variables
    // the default stays #VALUE.
    s.variable_counter = s.variable_counter + 1 > count ? 1 : s.variable_counter + 1;
    io_inq_varnum(s.variable_counter, count, retstat, name, unused, status);
  }
  static const std::string help[] = {"Enter name of internal variable to define"};
  static const std::string error[] = {"Enter string"};
  io_inptoken(true, "ENTER VARIABLE NAME", help, error, 111, name, status);
  if (status != st_good_value) return;
  // Only the real part is stored; an imaginary part is dropped without a message.
  const float r = s.stack[static_cast<std::size_t>(s.depth - 1)].real();
  bool as_integer = false;
  int n = 0;
  // Guards the conversion to int below: the largest single-precision value under the limit is
  // 2147483520, which fits. Larger values, infinities and NaN are stored as reals.
  if (std::fabs(static_cast<double>(r)) < std::numeric_limits<int>::max()) {
    const double nearest = std::round(static_cast<double>(r));
    n = static_cast<int>(nearest);
    // The tolerance is relative: 1000.005 is off by 0.005 / 1000.005, about 5e-6, and is stored as
    // 1000, while 0.3 is off by its whole size and stays real. Zero is tested first to avoid
    // dividing by it.
    as_integer = r == 0.0f || std::fabs(nearest - r) / std::fabs(static_cast<double>(r)) < 1.0e-5;
  }
  io_set_variable(name, as_integer ? 'i' : 'r', n, false, r, 0, "", retstat, status);
  // Continues the sequence from the variable actually named, which need not be the one offered.
  s.variable_counter = io_var_number(name, status);
}

// Carries out one command; true when its result line is to be shown.
bool carry_out(const CalcCommand& c, CalcState& s, bool& leave, int& status) {
  // Every direct use of at(0) and at(1) below depends on this test; a refused command leaves the
  // stack as it was.
  if (s.depth < c.needs) {
    io_write("Not enough operands for operator", status);
    return false;
  }
  // Counts down from the top: 0 is T and 1 is L. It returns a reference, so assigning to it
  // changes the stack, and it follows depth as that changes.
  const auto at = [&](int from_top) -> Value& {
    return s.stack[static_cast<std::size_t>(s.depth - 1 - from_top)];
  };
  const auto push = [&](Value v) { vso_pushstack(v, stack_capacity, s.depth, s.stack.data()); };
  // Two values become one: L is replaced and the stack drops by one.
  const auto reduce = [&](Value v) {
    // The result must be stored before depth drops, because at(1) is found from the present depth.
    at(1) = v;
    --s.depth;
  };
  // Only a warning: the operation goes on with the real part. The rows marked real_only all need
  // one value, so at(0) exists here.
  if (c.real_only && at(0).imag() != 0.0f)
    io_write("WARNING: Imaginary part of number will be ignored for this operation", status);
  // Copies in double precision, taken before any case overwrites the stack. An operand that the
  // row does not ask for is left at zero instead of being read.
  const Wide t = c.needs >= 1 ? Wide(at(0)) : Wide();
  const Wide l = c.needs >= 2 ? Wide(at(1)) : Wide();
  const double r = t.real();
  switch (c.op) {
    case Op::help:
      io_text(help_lines(), status);
      return false;
    case Op::add:
      reduce(narrow(t + l));
      return true;
    // Entering 3, then 10, then - gives 10 - 3 = 7, as the last value entered is the first
    // operand.
    case Op::subtract:
      reduce(narrow(t - l));
      return true;
    case Op::multiply:
      reduce(narrow(t * l));
      return true;
    // Entering 3, then 12, then / gives 12 / 3 = 4.
    case Op::divide:
      reduce(narrow(t / l));
      return true;
    // Here the operands are the other way round: entering 2, then 3, then POWER gives 2 to the
    // power 3, which is 8.
    case Op::power:
      reduce(narrow(std::pow(l, t)));
      return true;
    // Complex values have no order, so MAXIMUM and MINIMUM compare real parts and give a result
    // with no imaginary part.
    case Op::maximum:
      reduce(Value(static_cast<float>(std::max(r, l.real())), 0.0f));
      return true;
    case Op::minimum:
      reduce(Value(static_cast<float>(std::min(r, l.real())), 0.0f));
      return true;
    case Op::modulus: {
      std::int64_t top = 0, lower = 0;
      // Both operands are cut to integers first. With 17.9 on top of 5.2 the result is 17 % 5 = 2.
      if (!integer_part(at(0).real(), top) || !integer_part(at(1).real(), lower)) {
        io_write("WARNING: Value too large for an integer operation", status);
        return false;
      }
      // An integer remainder by zero is undefined in C++, so it is refused here, and both operands
      // stay on the stack. A lower value such as 0.4 is caught too, since it has already been cut
      // to 0.
      if (lower == 0) {
        io_write("WARNING: Lower value is 0: the remainder is undefined", status);
        return false;
      }
      // The sign follows the top value: -7 over 3 gives -1, not 2.
      reduce(Value(static_cast<float>(top % lower), 0.0f));
      return true;
    }
    case Op::exchange:
      std::swap(at(0), at(1));
      return true;
    case Op::reciprocal:
      at(0) = narrow(1.0 / t);
      return true;
    case Op::absolute:
      // The modulus of the complex value: 3 + 4i becomes 5.
      at(0) = Value(static_cast<float>(std::abs(t)), 0.0f);
      return true;
    case Op::arc_cosine:
      // Worked on the real number r, so 0.5 gives 60 degrees, and a value outside -1 to 1 gives
      // NaN instead of a complex angle.
      at(0) = Value(static_cast<float>(std::acos(r) / radians_per_degree), 0.0f);
      return true;
    case Op::arc_sine:
      at(0) = Value(static_cast<float>(std::asin(r) / radians_per_degree), 0.0f);
      return true;
    case Op::arc_tangent:
      at(0) = Value(static_cast<float>(std::atan(r) / radians_per_degree), 0.0f);
      return true;
    case Op::tangent:
      at(0) = Value(static_cast<float>(std::tan(r * radians_per_degree)), 0.0f);
      return true;
    case Op::cosine:
      // Unlike the tangent, cosine and sine take the whole complex value; the degree factor scales
      // both of its parts.
      at(0) = narrow(std::cos(t * radians_per_degree));
      return true;
    case Op::sine:
      at(0) = narrow(std::sin(t * radians_per_degree));
      return true;
    case Op::exponential:
      at(0) = narrow(std::exp(t));
      return true;
    case Op::ln:
      // The complex logarithm, so negative values are accepted: -1 gives 0 + 3.141593i.
      at(0) = narrow(std::log(t));
      return true;
    case Op::logarithm:
      // Uses the real part only, so a negative value gives NaN here, where LN would give a complex
      // result.
      at(0) = Value(static_cast<float>(std::log(r) * log10_of_e), 0.0f);
      return true;
    case Op::square_root:
      // The complex root: -4 gives 0 + 2i.
      at(0) = narrow(std::sqrt(t));
      return true;
    case Op::negation:
      at(0) = -at(0);
      return true;
    case Op::integer:
      // Truncates towards zero, so -2.7 becomes -2, and drops the imaginary part without a
      // warning. The value stays a float, so the 4-byte limit of MODULUS does not apply.
      at(0) = Value(std::trunc(at(0).real()), 0.0f);
      return true;
    case Op::energy:
    case Op::wavelength:
      // Tests the real part alone, so a purely imaginary value is refused as well.
      if (r == 0.0) {
        io_write(c.op == Op::energy ? "WARNING: Wavelength cannot be 0.0"
                                    : "WARNING: Energy cannot be 0.0",
                 status);
        return false;
      }
      // Energy times wavelength is constant, so one division serves both directions: 2 Angstroms
      // give 6.19926 keV, and 6.19926 keV give 2 Angstroms.
      at(0) = narrow(wavelength_energy / t);
      return true;
    case Op::clear:
      // Only the depth is reset; memory and registers keep their values.
      s.depth = 0;
      return false;
    case Op::duplicate:
      // The value is passed as a copy, so it survives the shift that a full stack makes before
      // storing it.
      push(at(0));
      return false;
    case Op::push:
      // This is where PUSH differs from DUPLICATE: on an empty stack it puts a zero instead of
      // being refused for lack of an operand.
      if (s.depth == 0) {
        s.depth = 1;
        s.stack[0] = Value();
      } else {
        push(at(0));
      }
      return false;
    case Op::pop:
      if (s.depth == 0) {
        io_write("The stack is empty !", status);
        return false;
      }
      --s.depth;
      // After the last value has gone there is no top to show, and true would make the caller read
      // below the stack.
      return s.depth > 0;
    case Op::pi:
      push(Value(static_cast<float>(calc_pi), 0.0f));
      return true;
    case Op::recall:
      push(s.memory);
      return true;
    case Op::recall_register:
      // Registers are numbered from 1 in the commands and from 0 in the array.
      push(s.registers[static_cast<std::size_t>(c.reg - 1)]);
      return true;
    case Op::store:
      s.memory = at(0);
      return false;
    case Op::store_register:
      s.registers[static_cast<std::size_t>(c.reg - 1)] = at(0);
      return false;
    case Op::show_memory:
      io_write("MEMORY: " + value_text(s.memory), status);
      return false;
    case Op::show_registers:
      for (int i = 1; i <= 4; ++i)
        io_write("REGISTER " + std::to_string(i) + ": " +
                     value_text(s.registers[static_cast<std::size_t>(i - 1)]),
                 status);
      return false;
    case Op::show_stack:
      if (s.depth == 0) io_write("The stack is empty", status);
      // Listed from the bottom up, so the top of the stack is the last line and has the highest
      // number.
      for (int i = 1; i <= s.depth; ++i) {
        char label[32];
        std::snprintf(label, sizeof label, "Element %2d = ", i);
        io_write(label + value_text(s.stack[static_cast<std::size_t>(i - 1)]), status);
      }
      return false;
    case Op::variable:
      store_variable(s, status);
      return false;
    case Op::leave:
      // Only ends the caller's loop; the stack is not cleared.
      leave = true;
      return false;
  }
  return false;
}

// The entry as a number: a real part, and an imaginary part when a second
// token is one too.
bool read_number(const std::string& answer, Value& value, int& status) {
  std::array<std::string, 10> tokens;
  bool all = false;
  int n = 0;
  // At most 10 tokens are taken, of which only the first two are looked at.
  io_tokens(answer, static_cast<int>(tokens.size()), all, n, tokens, status);
  bool found = false;
  float re = 0.0f;
  if (n >= 1) io_toktr(tokens[0], found, re, status);
  // An entry that does not begin with a number is left to be tried as a command.
  if (!found) return false;
  float im = 0.0f;
  bool found_im = false;
  if (n >= 2) io_toktr(tokens[1], found_im, im, status);
  // "3 4" gives 3 + 4i. A second token that is not a number is ignored, so "3 abc" gives 3.
  value = Value(re, found_im ? im : 0.0f);
  return true;
}

const std::string prompt_help[] = {
    "Enter a value to put it onto the stack or enter an operator to perform",
    "an operation on existing values on the stack. Enter ? for list of",
    "available operators and commands.",
};
const std::string prompt_error[] = {"Enter valid text"};
const std::string no_match[] = {
    "WARNING: Entered text does not correspond to any of the available choices.",
    "Please enter a command from the menu.",
};

}  // namespace

void vso_pushstack(std::complex<float> value, int capacity, int& depth,
                   std::complex<float>* stack) {
  // With no room at all, neither the depth nor the array is touched.
  if (capacity < 1) return;
  if (depth < capacity) {
    ++depth;
  } else {
    // Moves every value down one place to free the top: with a capacity of 3, pushing 4 onto 1, 2,
    // 3 leaves 2, 3, 4. Going upwards, each value is read before it is overwritten.
    for (int i = 1; i < capacity; ++i) stack[i - 1] = stack[i];
    depth = capacity;
  }
  stack[depth - 1] = value;
}

// Each pass of the loop handles one entry. A number is pushed without a result line; a command
// goes through the matcher and carry_out, which may set leave.
void vso_calculator(int& status) {
  if (st_bad("Subroutine  VSO_CALCULATOR V0.14", status)) return;
  CalcState& s = calc_state();
  bool leave = false;
  while (!leave) {
    std::string answer;
    io_inpc(false, "ENTER VALUE OR OPERATOR", prompt_help, prompt_error, 2, answer, status);
    // Neither of these ends the calculator: the prompt is simply given again. The end of the input
    // is tested separately, as asking again would then go on for ever.
    if (status == st_escape_value || status == st_noanswer_value) {
      st_def_system(status);
      // At the end of the input there is nothing more to calculate.
      if (io_dbdb.end_of_input) return;
      continue;
    }
    // Any other failure of the prompt is handed to the caller in status.
    if (status != st_good_value) return;
    const std::string entered = answer.substr(0, static_cast<std::size_t>(slen(answer)));
    if (entered.empty()) continue;
    // The four signs are turned into words before anything else, and the comparison below then
    // keeps a lone + or - from being tried as a number. Their own rows in the table still supply
    // the help lines.
    const std::string word = entered == "+"   ? "ADDITION"
                             : entered == "-" ? "SUBTRACTION"
                             : entered == "*" ? "MULTIPLICATION"
                             : entered == "/" ? "DIVISION"
                                              : entered;
    Value number;
    // Numbers are tried before commands, so a command word is matched only when the entry does not
    // read as a number.
    if (word == entered && read_number(entered, number, status)) {
      vso_pushstack(number, stack_capacity, s.depth, s.stack.data());
      continue;
    }
    int match = -1;
    std::string matched;
    // The matcher accepts shortened words; -1 means that nothing fits and -2 that more than one
    // word does. In both cases the stack is untouched and the prompt comes again.
    io_command(word, command_words(), num_commands, match, matched, status);
    if (match == -1) {
      io_text(no_match, status);
      continue;
    }
    if (match == -2) {
      io_write("WARNING: Entered command is ambiguous. Please enter more letters.", status);
      continue;
    }
    // The row is found by its full word, as returned in matched. The words in the table are all
    // different, so at most one row is carried out.
    for (const CalcCommand& c : commands) {
      if (matched != c.word) continue;
      // carry_out returns true only with at least one value on the stack, which makes the index
      // depth - 1 valid.
      if (carry_out(c, s, leave, status))
        io_write("RESULT: " + value_text(s.stack[static_cast<std::size_t>(s.depth - 1)]), status);
      break;
    }
    // Refusals such as too few operands only write a message, so they normally come back here with
    // a good status. An error status is put to the user, and after a yes the loop goes on with the
    // stack as the command left it.
    if (status == st_good_value) continue;
    st_out(status);
    // NO leaves with the error standing: the run ends with it.
    if (!io_reset_answered_yes("Subroutine VSO_CALCULATOR V0.14")) return;
    st_def_system(status);
  }
}
