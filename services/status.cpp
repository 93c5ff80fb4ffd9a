/*
 * Keeps the one recorded error position and turns status numbers into a readable report. A reset
 * through st_def_system makes the status good and blanks the position; after that the first
 * st_save wins and later ones are ignored until the next reset. st_out splits a status into module
 * and code, looks both up in the constant tables below and writes the result line by line with
 * io_write. The first reset of the run also puts the input and macro state into its starting
 * condition through io_def_system.
 */
#include "services/status.h"

#include <cstdio>
#include <cstdlib>

#include "services/io_state.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

constexpr std::size_t position_length = 132;

// The text is a function-local static, so it is built on first use and is ready even for a caller
// running during static initialisation. It is kept at exactly position_length characters, and all
// blanks means that no position is recorded.
std::string& position_text() {
  static std::string text(position_length, ' ');
  return text;
}

bool first_reset = true;

struct ModuleName {
  int module;
  const char* name;
};

// The key is status / 10000, so 110017 finds entry 11. Numbers without an entry, such as 9, are
// reported by module_name as "UNKNOWN:".
constexpr ModuleName module_names[] = {
    {1, "IO: Input/Output and Status"},
    {2, "MA: Mathematics"},
    {3, "GR: Graphics"},
    {4, "NAG: NAG mathematics library"},
    {5, "DS: Data Storage"},
    {6, "GKS: Graphics Kernel System"},
    {7, "HDS: Hierarchical Data Storage system"},
    {8, "PHIGS: Programmers Hierarchical Interactive Graphics System"},
    {10, "ZELOPIN (ZEL): ZELOPIN graphics module"},
    {11, "VENSO (VSO): 2-D fitting module"},
    {12, "monitor (MON):  MONITOR module"},
    {13, "DG: \"Daro Graphics\""},
    {14, "GS: \"Graphics System\""},
    {15, "NIT: Nested Incomplete Transform module"},
    {16, "GENERATOR: Software generator module"},
    {17, "MORVEX: Cell Indexing Module"},
    {18, "FIO: File Input/Output Module"},
    {998, "SPECIAL: using standard status values"},
    {999, "SPECIAL: using non-standard status values"},
};

// Texts of the argument-fault kinds for the first dimension; "First" is
// replaced for dimensions 2 and 3, and dimension 4 has its own text.
struct KindText {
  const char* first;
  const char* fourth;
};

// Indexed by kind - 1, so the order must follow st_argkind. Each first text must begin with the
// five letters "First", because code_message cuts off exactly that many.
constexpr KindText kind_texts[12] = {
    {"First array dimension illegally defined",
     "Fourth or greater array dimension illegally defined"},
    {"First dimension data region illegally defined",
     "Fourth or greater dimension data region illegally defined"},
    {"First dimension internal array limit exceeded",
     "Fourth or greater dimension internal array limit exceeded"},
    {"First dimension: illegal relationship between two variables",
     "Fourth of greater dimension: illegal relationship between two variables"},
    {"First dimension: integer value out of acceptable range",
     "Fourth or greater dimension: integer value out of acceptable range"},
    {"First dimension: real value out of acceptable range",
     "Fourth or greater dimension: real value out of acceptable range"},
    {"First dimension: number of elements is not a power of two",
     "Fourth of greater dimension: number of elements is not a power of two"},
    {"First dimension: a value which must be even is not",
     "Fourth of greater dimension: a value which must be even is not"},
    {"First dimension: badly defined character variable",
     "Fourth of greater dimension: badly defined character variable"},
    {"First dimension external array limit exceeded",
     "Fourth or greater dimension external array limit exceeded"},
    {"First dimension: double value out of acceptable range",
     "Fourth or greater dimension: double value out of acceptable range"},
    {"First dimension: value out of acceptable range",
     "Fourth or greater dimension: value out of acceptable range"},
};

struct CodeText {
  int code;
  const char* text;
};

constexpr CodeText code_texts[] = {
    {1000, "Failed to open file: (file not found or bad file name ?)"},
    {1001, "Bad input: End of file found"},
    {1002, "Bad memory allocation: Memory allocation failed"},
    {1003, "Divide by zero encountered: result set to -1.7014117e38"},
    {1004, "Logarithm of zero or a negative number: result set to -38.0"},
    {1005, "Bad data in file input"},
    {1006, "Inversion (or similar) failed owing to singular or ill-conditioned matrix"},
    {1007, "Operation not possible owing to bad internal state (internal data-base)"},
    {1008, "Bad input: Error during READ statement"},
    {1009, "Unknown operating system/compiler characteristics (edit and re-compile)"},
    {1010, "Write to output file failed"},
    {1011, "Read from file failed (but not EOF)"},
    {1012, "Array element values not in required order"},
    {1013, "Syntax error from an input macro"},
    {1014, "Bad data has caused problem with algorithm"},
    {1015, "String of insufficient length for assignment"},
    {1016, "Problem encoutnered when closing a file"},
    {1017, "String of insufficient length for input"},
    {1018, "Input stopped: macro or command stream stopped"},
    {2001, "Failed to open X-11 window (use \"xhost+\" on X-server ?)"},
    {2002, "Illegal graphics workstation number access attempted"},
    {9999, "Other, undefined error (doesn't fit normal categories)"},
};

// The message of a code, empty when the code has none.
std::string code_message(int code) {
  // Twelve kinds of four dimensions fill codes 1 to 48; this undoes st_argcode. Code 18 gives kind
  // index 17 / 4 = 4 and dimension 17 % 4 + 1 = 2, hence "Second dimension: integer value out of
  // acceptable range".
  if (code >= 1 && code <= 48) {
    const int kind = (code - 1) / 4;
    const int dimension = (code - 1) % 4 + 1;
    const KindText& t = kind_texts[kind];
    if (dimension == 4) return t.fourth;
    std::string text = t.first;
    static constexpr const char* ordinal[] = {"First", "Second", "Third"};
    return ordinal[dimension - 1] + text.substr(5);
  }
  for (const CodeText& c : code_texts)
    if (c.code == code) return c.text;
  // Reached by code 0, by the gaps such as 49 to 999, and by special values that st_errorcode
  // passes through; st_out takes the empty text as "unknown".
  return {};
}

const char* module_name(int module) {
  for (const ModuleName& m : module_names)
    if (m.module == module) return m.name;
  return "UNKNOWN:";
}

bool position_blank() {
  return position_text().find_first_not_of(' ') == std::string::npos;
}

}  // namespace

int st_good() { return st_good_value; }

void st_def_system(int& status) {
  // The status must be good before io_def_system is called, since that routine returns at once on
  // any other value.
  status = st_good_value;
  position_text().assign(position_length, ' ');
  if (first_reset) {
    io_def_system(status);
    first_reset = false;
  }
}

void st_save(std::string_view position) {
  // Work whose output is kept keeps its position too.
  if (io_kept_output* kept = io_keeping()) {
    // The kept output follows the same rule of first position wins, but its text is cut to 132
    // characters without being padded. The shared position stays untouched on this path.
    if (kept->position.find_first_not_of(' ') == std::string::npos)
      kept->position.assign(position.substr(0, position_length));
    return;
  }
  if (!position_blank()) return;
  std::string& text = position_text();
  text.assign(position.substr(0, position_length));
  // Pads a short position back to the fixed length that st_inq_position promises.
  text.resize(position_length, ' ');
}

// The reference is to the live text, so a later reset or st_save shows through it; copy it to hold
// on to a position.
const std::string& st_inq_position() { return position_text(); }

int st_errorcode(int status) {
  if (status == st_good_value || status == st_escape_value ||
      status == st_noanswer_value)
    return status;
  // Widened before negating because the magnitude of the lowest int does not fit in an int.
  const long long magnitude = status < 0 ? -static_cast<long long>(status) : status;
  return static_cast<int>(magnitude % 10000);
}

void st_out(int status) {
  // The report is written under its own good status: the one being reported is usually not good,
  // and by the convention a routine entered with such a status does nothing.
  int wstatus = st_good_value;
  if (status == st_good_value) {
    // A good status with no recorded position is the normal case and prints nothing. A position
    // left beside a good status means some routine recorded a fault and the status was then lost
    // or overwritten.
    if (position_blank()) return;
    io_write(" ", wstatus);
    io_write("STATUS: The \"status\" value appears to be good, but an error position has", wstatus);
    io_write("been reported in:", wstatus);
    io_write(position_text(), wstatus);
    io_write("This is probably due to incorrect calling arguments", wstatus);
    return;
  }
  if (status == st_escape_value) {
    // The end of the input (or a stopped stream) answers every question
    // with the escape: the run's ending, told by its closing line.
    if (io_dbdb.end_of_input) return;
    io_write(" ", wstatus);
    io_write("STATUS: The \"status\" value is set to the user escape value", wstatus);
    return;
  }
  // For 110017 this gives module 11 and code 17. The no-answer value has no branch of its own:
  // st_errorcode returns it unchanged, so it is reported as an unknown module with an undefined
  // error.
  const int module = status / 10000;
  const int code = st_errorcode(status);
  // A stopped macro or stream was told where and why when it stopped.
  if (code == st_code_stopped) return;
  io_write(" ", wstatus);
  io_write("STATUS: The error was identified in module:", wstatus);
  io_write(module_name(module), wstatus);
  io_write(" ", wstatus);
  io_write("STATUS: Position where error condition was identified", wstatus);
  io_write(position_text(), wstatus);
  std::string message = code_message(code);
  // Without a text the raw number is the only clue left, so it is shown in full. Status 10049
  // comes here, as 49 lies past the argument faults; 19999 does not, as 9999 has its own text.
  if (message.empty()) {
    char value[16];
    // An int needs at most 11 characters, so the field is always 14 wide and fits the buffer with
    // its terminator.
    std::snprintf(value, sizeof value, "%14d", status);
    io_write(std::string("WARNING: Unknown value for the status variable; value = ") + value,
             wstatus);
  }
  io_write(" ", wstatus);
  io_write("STATUS: The error condition has been classified as:", wstatus);
  io_write(message.empty() ? std::string("Undefined error value") : message, wstatus);
}

void io_def_system(int& status) {
  // Does nothing but record the position when entered with a status that is not good, leaving all
  // the state below as it was.
  if (st_bad("Subroutine IO_DEF_SYSTEM V0.6", status)) return;
  io_dbdb.log_open = false;
  io_dbdb.outmacro_open = false;
  io_dbdb.inmacro = false;
  io_dbdb.sequence_run = false;
  io_dbdb.stdin_commands = false;
  io_dbdb.new_line = true;
  io_dbdb.next_char = 1;
  io_dbdb.last_char = 1;
  io_dbdb.paging = true;
  io_dbdb.page_lines = 16;
  // Refills the line with blanks at its full io_line_length, dropping whatever it held.
  io_dbinteractive.assign(io_line_length, ' ');
  // The variable table starts empty by static initialisation; this reset
  // runs once per process, so nothing more is needed for it here.
  io_def_separators(status);
}
