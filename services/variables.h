// The variable table of the command language: up to 500 named, typed
// variables numbered in definition order, with their text values in one
// 5000-character store of at most 50 values.
//
// Type letters: "i" integer, "r" real, "l" logical, "s" character string,
// "u" symbol (text held as typed, its kind settled when an operation needs a
// number or a logical), "*" a string variable whose value was lost for want
// of room (it can only be removed).
//
// Names are case-sensitive, trailing blanks are not part of them, and only
// their first 32 characters count: a longer name is cut to 32 before it is
// stored and before every lookup, so it always names the same variable.
#pragma once

#include <string>
#include <string_view>

inline constexpr int io_max_variables = 500;
inline constexpr int io_max_varstrings = 50;
inline constexpr int io_varstore_length = 5000;
inline constexpr int io_varname_length = 32;

// A typed value of the command language: the type letter and the value in
// the member of its type (for "s" and "u" the text and its length).
struct IoValue {
  char type = ' ';
  int ivalue = 0;
  bool lvalue = false;
  float rvalue = 0.0f;
  int text_length = 0;
  std::string text;
};

// The number of the variable of that name, 0 when there is none (and with a
// bad status).
int io_var_number(std::string_view name, int& status);

// The current count always; for 1 <= number <= count the name, type letter
// and the value in the output of its type (a text in full, with its stored
// length) and return code 0; for "*" only the name and type. Any other
// number: return code 1 and nothing else set.
void io_inq_varnum(int number, int& count, int& retstat, std::string& name, char& type, int& ivalue,
                   bool& lvalue, float& rvalue, int& text_length, std::string& text, int& status);

// The same with the value in one record.
void io_inq_varnum(int number, int& count, int& retstat, std::string& name, IoValue& value,
                   int& status);

// The variable of that name as io_inq_varnum gives it; return code 1 when the
// name is not defined.
void io_inq_variable(std::string_view name, int& retstat, char& type, int& ivalue, bool& lvalue,
                     float& rvalue, int& text_length, std::string& text, int& status);

// The same with the value in one record.
void io_inq_variable(std::string_view name, int& retstat, IoValue& value, int& status);

// Defines a variable or gives it a new value; only the input of its type is
// read (for "s" and "u" the first text_length characters of `text`, blank
// padded when the text is shorter). Return code 0 done; 1 table full; 2 text
// store full even after compaction (an existing string variable then becomes
// "*"); 3 an existing variable of another type (a warning is written, nothing
// changes) or a 51st text value.
void io_set_variable(std::string_view name, char type, int ivalue, bool lvalue, float rvalue,
                     int text_length, std::string_view text, int& retstat, int& status);

// Removes a variable and its text value; the later variables move down one
// number. Return code 1 when the name is not defined.
void io_unset_variable(std::string_view name, int& retstat, int& status);
