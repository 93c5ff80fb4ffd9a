// Line translation of the command language: comments, continuation lines,
// assignments (which leave the no-answer status), variable substitution and
// unquoting of an answer before it is used.
//
// A statement is the answer without its "!" comment (outside quotes), joined
// with its continuation lines (a last "&" asks for the next one; at most 20
// lines and 2000 characters). It is then one of: an assignment "name =
// expression", carried out, after which the status holds the no-answer
// value; exactly a variable's name, replaced by its value as text; a quoted
// text, unquoted; anything else, passed on unchanged.
#pragma once

#include <string>

inline constexpr int io_statement_lines = 20;
inline constexpr int io_statement_line_length = 132;
inline constexpr int io_statement_length = 2000;

// Translates the line in place, cut to `capacity` characters; `length`
// receives its length. return_code 0 an assignment or substitution was made,
// 1 the text is passed on unchanged, 2 a misplaced "=" or no name before it,
// other values those of the evaluator or the variable table.
void io_translate(int& length, std::string& line, int& return_code, int capacity, int& status);
