// The step logic of the two macro sequences, and the file series with its
// step: the keyboard "SEQUENCE" and the menu's "RUN SEQUENCE" both go on
// with whichever sequence is running.
#include "shell/sequence_steps.h"

#include <cstdio>
#include <string>

#include "services/file_names.h"
#include "services/io_state.h"
#include "services/macros.h"
#include "services/numbered_file_names.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"
#include "services/variables.h"
#include "shell/shell_kept.h"

namespace {

// The text goes in as type 's' with its length from slen. The retstat code is dropped, so a caller
// sees a failure only through status.
void set_text_variable(const char* name, const std::string& value, int& status) {
  int retstat = 0;
  io_set_variable(name, 's', 0, false, 0.0f, slen(value), value, retstat, status);
}

}  // namespace

void vso_sequence_refused_in_macro(int& status) {
  io_write("WARNING: The \"SEQUENCE\" command cannot be used within a macro. (It is", status);
  io_write("         used to repeately run a defined macro.)", status);
}

bool vso_sequence_ended(int counter, int first, int last, int step, int& status) {
  // With first 1, last 10 and step 3 the counters 1, 4, 7 and 10 run and 13 ends the loop. With a
  // negative step the test turns round. The third test serves a loop of one value, whatever its
  // step.
  const bool ended = (step > 0 && counter > last) || (step < 0 && counter < last) ||
                     (first == last && counter != last);
  if (!ended) return false;
  io_dbdb.sequence_run = false;
  io_write("INFO: *** END OF SEQUENCE ***", status);
  io_write(" ", status);
  return true;
}

void vso_sequence_count(int counter, int& status) {
  char line[48];
  // The fixed text takes 31 characters and an int at most 11, so the line fits the buffer with its
  // terminator.
  std::snprintf(line, sizeof line, "INFO: Sequence counter value = %8d", counter);
  io_write(" ", status);
  io_write(line, status);
  int retstat = 0;
  io_set_variable("##COUNT", 'i', counter, false, 0.0f, 0, "", retstat, status);
}

int vso_sequence_next(int counter, int first, int last, int step) {
  // A loop from 5 to 5 goes on to 6 even with step -1, and the end test then sees a counter that
  // differs from last.
  return first == last ? last + 1 : counter + step;
}

VsoFileSeries& vso_file_series() { return vso_shell_kept().file_series; }

void vso_file_series_step(int& status) {
  VsoFileSeries& s = vso_file_series();
  // The end is found on the call after the last file, before any variable is changed or macro
  // opened.
  if (vso_sequence_ended(s.counter, s.first, s.last, s.step(), status)) return;
  vso_sequence_count(s.counter, status);

  int result = 0;
  std::string input_name;
  io_filename(s.prefix, s.counter, !s.variable_width, s.num_digits, s.extension, result,
              input_name, status);
  if (status != st_good_value) return;
  // A bad status returns above with the sequence flag still set; a nonzero result under a good
  // status clears it.
  if (result != 0) {
    io_write("WARNING: The input file name could not be constructed properly", status);
    io_dbdb.sequence_run = false;
    return;
  }
  input_name.resize(static_cast<std::size_t>(slen(input_name)));
  set_text_variable("#IN", input_name, status);
  io_write("      Input file = " + input_name, status);

  std::string output_name;
  io_fileextension(input_name, s.output_extension, result, output_name, status);
  output_name.resize(static_cast<std::size_t>(slen(output_name)));
  set_text_variable("#OUT", output_name, status);
  io_write("      Output file = " + output_name, status);

  // The variables are set before the macro is opened, so its commands find this step's values.
  io_open_inmacro(false, s.macro_name, status);
  // Moved on last, because the names above are built from the old counter.
  s.counter = vso_sequence_next(s.counter, s.first, s.last, s.step());
}
