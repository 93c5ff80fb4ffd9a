/*
 * Writes a list of lines one page at a time and lets keys move through it, change the page length
 * or search. io_text keeps its position in top, the 1-based number of the page's first line: a
 * pass of its loop writes the page, gets a command from read_command and moves top, until top
 * passes the last line, the rest fits or the status turns bad. search moves the same top to the
 * hits that io_search_token reports. The page length lives in io_dbdb, while the search text and
 * case setting stay in memory between calls.
 */
#include "services/pager.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "services/io_state.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_to_number.h"
#include "services/tokens.h"

namespace {

const std::string key_help[] = {
    "Upper of lower cases letters may be input:",
    "B = Backwards (Up) one \"page\"",
    "C = Case Sensitive searching, toggles between case sensitive searching or not",
    "D = Down (Forwards) one \"page\"",
    "E = End of text, go to end",
    "F = Forwards one \"page\" (default option)",
    "H = Help (this text, equivalent to \"?\")",
    "N = Number of lines per \"page\"",
    "    User is prompted for a number",
    "Q = Quit, exit OUTPUT",
    "S = Start of text, return to beginning",
    "U = Up (Backwards) one \"page\"",
    "> = Forward search (circular)",
    "< = Backwards search (circular)",
    "1, 2, 3, etc. A number followed by <RETURN> may",
    "  be used to go immediately to that line number.",
};

const std::string page_length_help[] = {
    "Enter the number of lines of text to be output in a \"page\" i.e. the",
    "number of lines between prompts to continue. e.g. For a normal",
    "terminal window with 24 lines, the value 23 displays maximum size",
    "\"pages\" while allowing all lines to be read. The value \"0\" may be",
    "input to disable this facility.",
};
const std::string page_length_error[] = {"Enter valid integer within given range"};
const std::string search_help[] = {"Enter key word or pattern to search for"};
const std::string search_error[] = {"Enter valid text"};
const std::string next_help[] = {"YES to continue search for next example of defined characters"};
const std::string next_error[] = {"Enter YES or NO"};

constexpr std::size_t key_field = 80;
constexpr std::size_t command_field = 10;
constexpr int marker_length = 132;

// Kept from call to call for the run.
struct PagerMemory {
  std::string search_text;
  bool case_sensitive = false;
} memory;

// Both ends are 1-based and included; with last below first, as for an empty list, nothing is
// written.
void write_lines(io_lines lines, int first, int last, int& status) {
  for (int i = first; i <= last; ++i) io_write(lines[static_cast<std::size_t>(i - 1)], status);
}

// One pager command: digits typed one by one (shown as typed), or one key;
// a printable key is shown and turned to upper case.
std::string read_command(bool& is_number, int& status) {
  int count = 0;
  std::string key = io_input_key(count, status).substr(0, key_field);
  std::string digits;
  // Digits are gathered until another key arrives, and that key is dropped: 1, 2, RETURN gives
  // "12". Digits after the tenth are shown but not kept.
  while (io_isdigit(key[0])) {
    if (digits.size() < command_field) digits.push_back(key[0]);
    io_writena(key.substr(0, 1), status);
    key = io_input_key(count, status).substr(0, key_field);
    if (status != st_good_value) break;
  }
  is_number = !digits.empty();
  std::string command = digits;
  if (!is_number) {
    command = key.substr(0, command_field);
    const unsigned char first = static_cast<unsigned char>(command[0]);
    // Escape sequences such as those of the arrow keys fail this test, so they are neither shown
    // nor upper-cased, and io_text can compare them as read.
    if (first >= 32 && first <= 126) {
      io_writena(command.substr(0, 1), status);
      command = io_upper(command);
    }
  }
  io_write(" ", status);
  return command.substr(0, static_cast<std::size_t>(slen(command)));
}

// Asks for a search text and searches from the top line, showing each
// occurrence found at the bottom of a page until the user stops.
void search(io_lines lines, bool forward, int& top, int& start_column, int& status) {
  std::string answer;
  io_inpc(false, "ENTER SEARCH TEXT", search_help, search_error, 1, answer, status);
  if (status != st_good_value) return;
  // An empty answer searches again for the last text.
  if (slen(answer) > 0) memory.search_text = answer;
  if (slen(memory.search_text) == 0) return;
  const int n = static_cast<int>(lines.size());
  for (;;) {
    bool found = false;
    int line = 0, column = 0;
    io_search_token(lines, n, memory.search_text, top, start_column, forward, true,
                    memory.case_sensitive, found, line, column, status);
    if (status != st_good_value) return;
    if (!found) {
      io_write("TOKEN NOT FOUND", status);
      return;
    }
    top = line;
    start_column = column + 1;
    write_lines(lines, std::max(line - io_dbdb.page_lines + 2, 1), line, status);
    // The marker line grows with the column, so a hit beyond 132 characters still has a place for
    // its "^".
    std::string marker(static_cast<std::size_t>(std::max(marker_length, column)), ' ');
    marker[static_cast<std::size_t>(column - 1)] = '^';
    io_write(marker, status);
    bool again = false;
    io_inpl(false, false, false, true, "SEARCH NEXT OCCURENCE", next_help, next_error, again,
            status);
    if (status != st_good_value || !again) return;
  }
}

}  // namespace

void io_text(io_lines lines, int& status) {
  if (st_bad("Subroutine IO_TEXT V0.5", status)) return;
  const int n = static_cast<int>(lines.size());
  // Input from a macro or the command stream has nobody to answer a page
  // prompt: the key read would take the next line of the input.
  if (!io_dbdb.paging || io_dbdb.inmacro) {
    write_lines(lines, 1, n, status);
    return;
  }
  int top = 1;
  int start_column = 1;
  bool show = true;
  while (top <= n && status == st_good_value) {
    // Read anew on each pass, because the N command stores its answer straight into
    // io_dbdb.page_lines.
    const int page = io_dbdb.page_lines;
    // A page length of 0 turns the paging off.
    if (page <= 0 || n - top <= page) {
      // With paging on, at most page + 1 lines are left here, so they go out without another
      // prompt.
      write_lines(lines, top, n, status);
      return;
    }
    // Skipped for one pass after the help, N or a search, so that the same page does not push
    // their output away.
    if (show) write_lines(lines, top, top + page - 1, status);
    // The share of the text up to the page's last line, cut to a whole number: 100 lines with top
    // 24 and a page of 23 give 46.
    const int percent = static_cast<int>(100.0f * static_cast<float>(top + page - 1) /
                                         static_cast<float>(n));
    show = true;
    char prompt[96];
    std::snprintf(prompt, sizeof prompt,
                  "---%02d%%---(This is NOT more)--- <RETURN> = Next \"page\" --- ? = help ------:",
                  percent);
    io_writena(prompt, status);
    bool is_number = false;
    const std::string command = read_command(is_number, status);
    if (status != st_good_value) return;
    if (is_number) {
      bool found = false;
      int line = 0;
      io_tokti(command, found, line, status);
      top = !found || line > n ? n - page : line <= 0 ? 1 : line;
    } else if (command == "B" || command == "U") {
      // top must stay at least 1: write_lines subtracts 1 from it to index, and io_search_token
      // refuses a start line below 1.
      top = std::max(top - page, 1);
    } else if (command == "C") {
      memory.case_sensitive = !memory.case_sensitive;
    } else if (command == "E") {
      top = n + page;
    } else if (command == "H" || command == "?") {
      for (const std::string& line : key_help) io_write(line, status);
      show = false;
    } else if (command == "N") {
      io_inpi(true, 0, 300, true, "NUMBER OF LINES OF TEXT PER \"PAGE\"", page_length_help,
              page_length_error, io_dbdb.page_lines, status);
      show = false;
    } else if (command == "Q") {
      // Any top beyond n ends the loop, so nothing more is written.
      top = n + 1;
    } else if (command == "S") {
      top = 1;
    } else if (command == "\x1b[A") {
      top = std::max(top - 1, 1);
    } else if (command == "\x1b[B") {
      top = top + 1;
    } else if (command == ">" || command == "<") {
      search(lines, command == ">", top, start_column, status);
      show = false;
    } else {
      top = top + page;
    }
  }
}

void io_search_token(io_lines lines, int num_lines, std::string_view search, int start_line,
                     int start_column, bool forward, bool wrap, bool case_sensitive, bool& found,
                     int& line_found, int& column_found, int& status) {
  static constexpr const char* position = "Subroutine IO_SEARCH_TOKEN V0.1";
  if (st_bad(position, status)) return;
  const int declared = static_cast<int>(lines.size());
  if (declared <= 0) {
    st_set(io_bad_xdim, position, status);
    return;
  }
  if (num_lines < 1 || num_lines > declared || start_line < 1 || start_line > num_lines) {
    st_set(io_bad_xregion, position, status);
    return;
  }
  // Cleared only after the checks, so a refused call leaves it as it was. An empty search text
  // returns with found false and no error; without a hit, line_found and column_found keep their
  // values.
  found = false;
  const auto in_case = [&](std::string_view text) {
    return case_sensitive ? std::string(text.substr(0, static_cast<std::size_t>(slen(text))))
                          : io_upper(text);
  };
  const std::string wanted = in_case(search);
  const int length = static_cast<int>(wanted.size());
  if (length == 0) return;
  const int examined = wrap ? num_lines + 1 : forward ? num_lines - start_line + 1 : start_line;
  int line = start_line;
  for (int i = 0; i < examined; ++i) {
    const std::string text = in_case(lines[static_cast<std::size_t>(line - 1)]);
    const int used = static_cast<int>(text.size());
    // start_column counts only in the first line examined; later lines are searched whole, from
    // column 1 forward or from their last character backward. For a text of 3 characters and s =
    // 10, the backward search accepts columns up to 8.
    const int s = i == 0 ? std::min(start_column, used) : forward ? 1 : used;
    int column = 0;
    if (forward) {
      const std::size_t at = text.find(wanted, static_cast<std::size_t>(std::max(s, 1) - 1));
      if (at != std::string::npos) column = static_cast<int>(at) + 1;
    } else if (s - length >= 0) {
      // The nearest occurrence ending at or before column s.
      const std::size_t at = text.rfind(wanted, static_cast<std::size_t>(s - length));
      if (at != std::string::npos) column = static_cast<int>(at) + 1;
    }
    if (column > 0) {
      found = true;
      line_found = line;
      column_found = column;
      return;
    }
    // The step is circular even without wrap; there the count in examined ends the loop before a
    // line beyond the end of the list is read.
    line = forward ? (line == num_lines ? 1 : line + 1) : (line == 1 ? num_lines : line - 1);
  }
}
