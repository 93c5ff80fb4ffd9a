// The command stream's line reader on arbitrary bytes, as `-com` feeds it:
// each line answers the question or menu in front of it, a refused answer
// is asked for once more, a second refusal or a line no menu offers stops
// the stream, and a stopped or ended stream answers every later question
// at once. The questions here are a menu, a number within a range, a yes or
// no and a text; they are asked until the stream ends, which it must within
// as many questions as it has lines (and one more).
#include <algorithm>
#include <cstdint>
#include <string>

#include "services/io_state.h"
#include "services/menu_choice.h"
#include "services/prompts.h"
#include "services/status.h"
#include "tests/fuzz/detector_fuzz_check.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // A command to the operating system is no answer this target checks.
  if (text.find('$') != std::string::npos) return 0;
  int status = fuzz_good_status();
  io_dbdb = IoDbdb{};
  io_dbdb.inmacro = io_dbdb.stdin_commands = true;
  fuzz_feed_stdin(text);
  const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  const std::string help[] = {"help"};
  const std::string errors[] = {"refused"};
  const std::string choices[] = {"ALPHA", "BETA", "GAMMA ONE", "GAMMA TWO"};
  std::size_t asked = 0;
  while (!io_dbdb.end_of_input) {
    // Questions beyond the lines would mean a line answered nothing.
    if (++asked > 4 * lines + 4) __builtin_trap();
    const int before = io_dbdb.input_stops;
    status = fuzz_good_status();
    switch (asked % 4) {
      case 0: {
        std::string command = "ALPHA";
        io_menu(true, "MENU", help, errors, choices, 4, command, status);
        if (status == st_good_value &&
            std::find(std::begin(choices), std::end(choices), command) == std::end(choices) &&
            command != "null")
          __builtin_trap();
        break;
      }
      case 1: {
        int value = 5;
        io_inpi(true, 1, 10, true, "NUMBER", help, errors, value, status);
        if (status == st_good_value && (value < 1 || value > 10)) __builtin_trap();
        break;
      }
      case 2: {
        bool value = true;
        io_inpl(false, false, true, true, "YES OR NO", help, errors, value, status);
        break;
      }
      default: {
        std::string value = "name";
        io_inpc(true, "TEXT", help, errors, 11, value, status);
        break;
      }
    }
    // A stop is counted, ends the stream and leaves the stop's own status.
    if (io_dbdb.input_stops != before &&
        (!io_dbdb.end_of_input || io_dbdb.input_stops != before + 1 ||
         st_errorcode(status) != st_code_stopped))
      __builtin_trap();
    if (st_errorcode(status) == st_code_stopped && io_dbdb.input_stops == before) __builtin_trap();
  }
  // Once ended, a question takes nothing and answers with the escape.
  status = fuzz_good_status();
  int value = 3;
  io_inpi(true, 1, 10, true, "NUMBER", help, errors, value, status);
  if (status != st_escape_value || value != 3) __builtin_trap();
  io_dbdb = IoDbdb{};
  fuzz_no_answers();
  return 0;
}
