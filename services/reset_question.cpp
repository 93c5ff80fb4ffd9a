#include "services/reset_question.h"

#include <string>

#include "services/io_state.h"
#include "services/macros.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/text_to_number.h"

bool io_reset_answered_yes(const char* position) {
  if (io_dbdb.reset_refused) return false;
  static const std::string help[1] = {"YES: to reset \"status\" value, other exit program"};
  static const std::string error[1] = {"Enter YES or NO"};
  const bool answerable = !io_dbdb.end_of_input;
  const int stops_before = io_dbdb.input_stops;
  int question_status = st_good_value;
  bool reset = true;
  if (!io_dbdb.inmacro || io_dbdb.end_of_input) {
    io_inpl(false, false, true, true, "RESET \"status\"", help, error, reset, question_status);
  } else {
    // "?" or HELP shows the help, and the line after it answers.
    std::string answer = "YES";
    io_inptoken(true, "RESET \"status\"", help, error, 12, answer, question_status);
    if (question_status == st_good_value) {
      bool found = false;
      io_toktl(answer, found, reset, question_status);
      if (!found) {
        io_stop_on_refused_line("is no answer to \"RESET \"status\"\"", position,
                                question_status);
        reset = true;
      }
    }
  }
  // Nobody was left to answer: the error stands, whatever the default, and
  // a sub-menu that asked leaves rather than ask again for ever.
  if (io_dbdb.end_of_input) {
    if (answerable && io_dbdb.input_stops == stops_before) io_dbdb.reset_unanswered = true;
    return false;
  }
  if (!reset) io_dbdb.reset_refused = true;
  return reset;
}
