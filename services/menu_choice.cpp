#include "services/menu_choice.h"

#include <array>
#include <string>

#include "services/io_state.h"
#include "services/macros.h"
#include "services/memory.h"
#include "services/pager.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

constexpr int max_words = 10;
constexpr std::size_t word_length = 32;
constexpr std::size_t joined_length = 256;
constexpr std::size_t compared_length = 80;

const std::string no_match_warning[] = {
    "WARNING: Entered text does not correspond to any of the available choices.",
    "Please enter a command from the menu.",
};

// The checks shared by the menu and the matching.
bool bad_choices(io_lines choices, int num_choices, const char* position, int& status) {
  if (choices.empty()) {
    st_set(io_bad_xdim, position, status);
    return true;
  }
  if (num_choices < 1 || num_choices > static_cast<int>(choices.size())) {
    st_set(io_bad_xregion, position, status);
    return true;
  }
  return false;
}

// The words of a text (at most 10, each cut to 32 characters) joined by
// single blanks, in upper case.
std::string joined_words(std::string_view entered, int& status) {
  std::array<std::string, max_words> words;
  bool all = false;
  int n = 0;
  io_tokens(entered, max_words, all, n, words, status);
  std::string joined;
  for (int i = 0; i < n; ++i) {
    if (i > 0) joined += ' ';
    joined += words[static_cast<std::size_t>(i)].substr(0, word_length);
  }
  return io_upper(joined.substr(0, joined_length));
}

}  // namespace

void io_command(std::string_view entered, io_lines choices, int num_choices, int& match_code,
                std::string& matched, int& status) {
  static constexpr const char* position = "Subroutine IO_COMMAND V0.4";
  if (st_bad(position, status)) return;
  if (bad_choices(choices, num_choices, position, status)) return;
  const std::string text = joined_words(entered, status);
  match_code = -1;
  if (text.empty()) {
    io_write("ERROR: Null command entered", status);
    return;
  }
  // Every beginning counts: a choice typed in full that begins another one
  // is ambiguous.
  for (int i = 0; i < num_choices; ++i) {
    const std::string choice =
        io_upper(std::string_view(choices[static_cast<std::size_t>(i)]).substr(0, compared_length));
    if (choice.compare(0, text.size(), text) != 0 || choice.size() < text.size()) continue;
    if (match_code == -1) {
      match_code = 0;
      // The item as the menu writes it: an item in mixed case is taken
      // typed in any case.
      matched = std::string(std::string_view(choices[static_cast<std::size_t>(i)]).substr(0, compared_length));
    } else {
      match_code = -2;
    }
  }
}

void io_menu(bool show_default, std::string_view prompt, io_lines help, io_lines errors,
             io_lines choices, int num_choices, std::string& command, int& status) {
  static constexpr const char* position = "Subroutine IO_MENU V0.5";
  if (st_bad(position, status)) return;
  if (bad_choices(choices, num_choices, position, status)) return;
  // A menu that offers "?" or "HELP" answers them itself ("?" is its HELP
  // when it offers HELP alone); otherwise the prompt shows the help lines.
  int code = -1;
  std::string unused;
  io_command("?", choices, num_choices, code, unused, status);
  const bool offers_question_mark = code == 0;
  if (code != 0) io_command("HELP", choices, num_choices, code, unused, status);
  const bool help_only = !offers_question_mark && code == 0;
  const int mode = code == 0 ? 1 : 11;
  const std::string error_line[] = {errors.empty() ? std::string(" ") : errors.front()};
  do {
    std::string answer = command;
    int length = 0;
    io_inps(show_default, prompt, help, error_line, mode, length, answer, status);
    if (status != st_good_value) return;
    if (help_only && used_part(answer) == "?") answer = "HELP";
    io_command(answer, choices, num_choices, code, command, status);
    if (code == -1) {
      const int used = slen(answer);
      if (used >= 2 && answer[0] == '$') {
        io_write("INFO: Sending the command to the operating system", status);
        int result = 0;
        io_system(answer.substr(1, static_cast<std::size_t>(used - 1)), result, status);
        command = "null";
        code = 0;
      } else if (used_part(answer) == "null" && !io_input_line_place().empty()) {
        // A recorded line that went to the operating system: replayed, it
        // chooses nothing, as it did then, and is not run again.
        command = "null";
        code = 0;
      } else {
        io_text(no_match_warning, status);
      }
    } else if (code == -2) {
      io_write("WARNING: Entered command is ambiguous. Please enter more letters.", status);
    }
    // A macro's or the command stream's line is not asked for again: the
    // lines after it were written for a menu that took it.
    if (code != 0 && io_stop_on_refused_line("is not a choice of this menu", position, status))
      return;
  } while (code != 0 && status == st_good_value);
  // The recorded macro gets the full command word, not the abbreviation.
  if (io_dbdb.outmacro_open) {
    io_backspace_outmacro(status);
    io_write_file(io_unit_outmacro, command, status);
  }
}
