// Helpers for tests that put variables into the command language's table.
#pragma once

#include <string>
#include <string_view>

#include "services/status.h"
#include "services/variables.h"

// Removes every variable, so each test starts from an empty table.
inline void clear_variables() {
  int status = st_good_value;
  for (;;) {
    int count = 0;
    int retstat = 0;
    std::string name;
    IoValue value;
    io_inq_varnum(1, count, retstat, name, value, status);
    if (retstat != 0) return;
    io_unset_variable(name, retstat, status);
  }
}

// Sets a variable of any type; returns the table's return code.
inline int set_var(std::string_view name, char type, int ivalue = 0, bool lvalue = false,
                   float rvalue = 0.0f, std::string_view text = {}) {
  int status = st_good_value;
  int retstat = -1;
  io_set_variable(name, type, ivalue, lvalue, rvalue, static_cast<int>(text.size()), text, retstat,
                  status);
  return retstat;
}

inline int set_int(std::string_view name, int value) { return set_var(name, 'i', value); }
inline int set_text(std::string_view name, std::string_view text, char type = 's') {
  return set_var(name, type, 0, false, 0.0f, text);
}

// A variable as the table gives it back.
struct VarValue : IoValue {
  int retstat = -1;
};

inline VarValue inq_var(std::string_view name) {
  int status = st_good_value;
  VarValue v;
  io_inq_variable(name, v.retstat, v, status);
  return v;
}

inline int var_count() {
  int status = st_good_value;
  int count = 0;
  int retstat = 0;
  std::string name;
  IoValue value;
  io_inq_varnum(0, count, retstat, name, value, status);
  return count;
}
