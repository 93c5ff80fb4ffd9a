// The status convention shared by every routine of the system.
//
// A routine takes `int& status` last. Entered with a status that is not good
// it records its position and does nothing; detecting an error it sets
// module * 10000 + code and records its position. Only the first position
// after a reset survives, so the report names the routine that failed first.
#pragma once

#include <string>
#include <string_view>

// Special values.
inline constexpr int st_good_value = static_cast<int>(0x80000001u);
inline constexpr int st_escape_value = 0x7FFFFFFF;
inline constexpr int st_noanswer_value = static_cast<int>(0x80000002u);

// Module bases: status = module base + code.
inline constexpr int st_mod_io = 1 * 10000;
inline constexpr int st_mod_ma = 2 * 10000;
inline constexpr int st_mod_vso = 11 * 10000;
inline constexpr int st_mod_dg = 13 * 10000;
inline constexpr int st_mod_gs = 14 * 10000;
inline constexpr int st_mod_fio = 18 * 10000;

// Argument-fault kinds; code = st_argcode(kind, dimension), dimension 1..4.
enum st_argkind : int {
  st_kind_dimension = 1,  // array dimension
  st_kind_region = 2,     // data region
  st_kind_internal = 3,   // internal array limit
  st_kind_relation = 4,   // relationship between two variables
  st_kind_integer = 5,    // integer out of range
  st_kind_real = 6,       // real out of range
  st_kind_power2 = 7,     // not a power of two
  st_kind_even = 8,       // must be even
  st_kind_text = 9,       // badly defined character variable
  st_kind_external = 10,  // external array limit
  st_kind_double = 11,    // double out of range
  st_kind_value = 12,     // value out of range
};
constexpr int st_argcode(int kind, int dimension) {
  return 4 * (kind - 1) + (dimension < 1 ? 1 : dimension > 4 ? 4 : dimension);
}

// General codes.
inline constexpr int st_code_open = 1000;       // failed to open a file
inline constexpr int st_code_eof = 1001;        // end of file
inline constexpr int st_code_malloc = 1002;     // memory allocation failed
inline constexpr int st_code_divzero = 1003;    // divide by zero (a warning)
inline constexpr int st_code_logzero = 1004;    // log of zero (a warning)
inline constexpr int st_code_baddata = 1005;    // bad data in file input
inline constexpr int st_code_singular = 1006;   // singular matrix
inline constexpr int st_code_badstate = 1007;   // bad internal state
inline constexpr int st_code_readerr = 1008;    // error during read
inline constexpr int st_code_os = 1009;         // unknown operating system
inline constexpr int st_code_write = 1010;      // write failed
inline constexpr int st_code_read = 1011;       // read failed (not EOF)
inline constexpr int st_code_order = 1012;      // values not in required order
inline constexpr int st_code_macro = 1013;      // macro syntax error
inline constexpr int st_code_algorithm = 1014;  // algorithm problem
inline constexpr int st_code_shortstr = 1015;   // string too short for assignment
inline constexpr int st_code_close = 1016;      // close failed
inline constexpr int st_code_shortin = 1017;    // string too short for input
inline constexpr int st_code_stopped = 1018;    // macro or command stream stopped (told)
inline constexpr int st_code_x11 = 2001;        // X-11 window not opened
inline constexpr int st_code_wkid = 2002;       // bad workstation number
inline constexpr int st_code_other = 9999;

// Returns the good value.
int st_good();

// Sets the status good and blanks the error position. The first call of the
// run also initialises the input, macro and variable state (io_def_system).
void st_def_system(int& status);

// Records a position text ("Subroutine NAME Vx.y") unless one is recorded;
// while the thread's output is kept (io_keep_output), in the kept output.
void st_save(std::string_view position);

// The recorded position, 132 characters, blank while none.
const std::string& st_inq_position();

// The code of a status whatever the module: |status| mod 10000; the good,
// escape and no-answer values are returned unchanged.
int st_errorcode(int status);

// Writes the report of a status on the terminal; never changes it.
void st_out(int status);

// Initialises the run-time services' input, macro and variable state.
void io_def_system(int& status);

// Convenience forms of the convention.
// True when the status is not good; then the position is recorded.
inline bool st_bad(std::string_view position, int& status) {
  if (status == st_good_value) return false;
  st_save(position);
  return true;
}
// Sets status to `value` (module base + code) and records the position.
inline void st_set(int value, std::string_view position, int& status) {
  status = value;
  st_save(position);
}

// The named values.
#include "services/status_codes.h"
