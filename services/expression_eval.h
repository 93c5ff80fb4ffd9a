// The expression evaluator of the command language.
//
// Operands: integers, reals (with ".", "D" or "E"), .TRUE. and .FALSE.,
// quoted texts ('it''s') and the variables of the variable table. Operators
// in symbol or dotted-word form: ^ or **; * /; + -; // (concatenation);
// == .EQ. /= != .NE. < .LT. <= .LE. > .GT. >= .GE.; .NOT. .AND. .OR. .EQV.
// .NEQV.; brackets, substrings S(i:j) and 34 built-in functions.
//
// Arithmetic binds as usual: unary minus tightest, then ^ (right to left),
// then * and / (left to right), then + and - (left to right); then
// concatenation, the relations, .NOT., and the logical operators.
#pragma once

#include <string>

#include "services/variables.h"

// Limits of one evaluation.
inline constexpr int io_eval_max_length = 2000;    // characters of an expression
inline constexpr int io_eval_max_operands = 100;   // operands
inline constexpr int io_eval_max_functions = 100;  // function references
inline constexpr int io_eval_max_slots = 20;       // text operands at one time
inline constexpr int io_eval_slot_length = 256;    // characters of a text value

// Return codes of io_evaluate.
inline constexpr int io_eval_done = 0;
inline constexpr int io_eval_failed = 2;    // the warnings have been written
inline constexpr int io_eval_no_value = 4;  // an operand token is no value

// Evaluates the first `length` characters of `text`, which serve as work
// space (on return they hold the reduced pattern). With return code 0 the
// type letter is set and the output of that type: "i" ivalue, "l" lvalue,
// "r" rvalue, "s" or "u" text_value and text_length; "*" nothing more.
// Faults are reported through warnings and the return code; the status is
// never changed.
void io_evaluate(int& length, std::string& text, int& retstat, char& type, int& ivalue,
                 bool& lvalue, float& rvalue, int& text_length, std::string& text_value,
                 int& status);

// The same with the value in one record.
void io_evaluate(int& length, std::string& text, int& retstat, IoValue& value, int& status);
