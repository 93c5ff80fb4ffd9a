// Line translation of the command language: comments, continuation lines,
// assignments (which leave the no-answer status), variable substitution and
// unquoting of an answer before it is used.
#pragma once

#include <string>

// Translates the line in place, cut to `capacity` characters; `length`
// receives its used length. return_code 0 an assignment or substitution was
// made, 1 the text is passed on unchanged, other values a refused statement.
void io_translate(int& length, std::string& line, int& return_code, int capacity, int& status);
