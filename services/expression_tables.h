// The expression evaluator's working tables, shared by its three stages:
// tokenizing (expression_eval.cpp), reduction (expression_reduction.cpp) and
// the built-in functions (expression_functions.cpp). Not for other callers.
//
// The pattern string holds "o" for each operand, "f" for each function name
// and one code character per operator: + - * / ^, % concatenation, = ~ < >
// { (<=) } (>=), ! not, & and, | or, @ eqv, ; neqv, and ( ) , :. The n-th
// "o" from the left is operand n and the n-th "f" function name n; every
// reduction keeps this correspondence.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "services/expression_eval.h"

struct IoEvalTables {
  std::string pattern;

  // Operands in pattern order: a type letter and a value cell, read as an
  // integer, a logical (1 or 0) or, for "s" and "u", a slot number; reals in
  // their own cell.
  int num_operands = 0;
  std::array<char, io_eval_max_operands> types{};
  std::array<int, io_eval_max_operands> cells{};
  std::array<float, io_eval_max_operands> reals{};

  // String store: each "s" or "u" operand owns one slot (1-based numbers).
  int num_slots = 0;
  std::array<std::array<char, io_eval_slot_length>, io_eval_max_slots> slots{};
  std::array<int, io_eval_max_slots> lengths{};

  // Function names, upper case, in the order of the "f" characters.
  int num_functions = 0;
  std::array<std::string, io_eval_max_functions> functions;

  char& type(int k) { return types[static_cast<std::size_t>(k - 1)]; }
  int& cell(int k) { return cells[static_cast<std::size_t>(k - 1)]; }
  float& real(int k) { return reals[static_cast<std::size_t>(k - 1)]; }
  // The text of a "s" or "u" operand, as many characters as its length.
  std::string_view text(int k) const;
  int text_length(int k) const;
};

// A number or logical taken from an operand: kind "i" (integer) or "r".
struct IoEvalNumber {
  char kind = 'i';
  int ivalue = 0;
  float rvalue = 0.0f;
};

// Writes the operand report of operand k: "WARNING:", the message, its type
// and value. Sets the return code to 2.
void io_eval_error(std::string_view message, const IoEvalTables& t, int k, int& retstat);

// Writes one line of the evaluator's messages.
void io_eval_write(std::string_view line);

// Operand conversions; each sets the return code to 0, or reports and sets 2.
void io_eval_integer(IoEvalTables& t, int k, int& value, int& retstat);
void io_eval_real(IoEvalTables& t, int k, float& value, int& retstat);
void io_eval_logical(IoEvalTables& t, int k, bool& value, int& retstat);
void io_eval_intreal(IoEvalTables& t, int k, IoEvalNumber& value, int& retstat);

// Results replacing operand k. A text result reuses k's slot or takes a new
// one (return code 2 with a warning when the store is full); a number
// releases the slot k held.
void io_eval_set_number(IoEvalTables& t, int k, char type, int ivalue, float rvalue);
void io_eval_set_text(IoEvalTables& t, int k, std::string_view text, int& retstat);

// Takes a new slot for a text operand; false (with a warning) when all 20 are
// in use.
bool io_eval_new_slot(IoEvalTables& t, std::string_view text, int length, int& slot);

// Removes `count` operands from `first` on, releasing their slots.
void io_eval_opshrink(IoEvalTables& t, int first, int count);

// Removes `count` pattern characters from 1-based position `first` on.
void io_eval_compact(IoEvalTables& t, int first, int count);

// Removes function name n; the later names move down.
void io_eval_rfun(IoEvalTables& t, int n);

// Position (1-based, 0 when absent) of the first occurrence of `sub`, with
// the counts of "o" and "f" in positions 1 to p.
void io_eval_numop(const IoEvalTables& t, std::string_view sub, int& p, int& k, int& n);

// Text comparison over the two lengths, the shorter padded with blanks, by
// character code: negative, zero or positive.
int io_eval_compare(std::string_view a, std::string_view b);

// Reduction stage and the function stages it calls.
void io_eval_eval(IoEvalTables& t, int& retstat);
void io_eval_multif(const IoEvalTables& t, bool& found, int& p, int& count);
void io_eval_mfun(IoEvalTables& t, int p, int count, int& retstat);
void io_eval_1fun(IoEvalTables& t, int& retstat);
void io_eval_2fun(IoEvalTables& t, int& retstat);
