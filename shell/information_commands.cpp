// "INFORMATION" reports the program arrays, the current data and the
// memory; "PIXEL REGION" (also "ROI") sets the region of interest by pixel
// numbers within the defined data.
#include <cstdio>
#include <string>
#include <string_view>

#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "shell/shell_commands.h"

namespace {

// The text followed by the number right-aligned in 10 characters.
void write_number_line(std::string_view text, int value, std::string_view tail, int& status) {
  // A 32-bit int needs at most 11 characters, as in -2147483648, so 16 leave room for the
  // terminating null. A number wider than the 10 columns is printed in full and pushes the tail to
  // the right.
  char number[16];
  std::snprintf(number, sizeof number, "%10d", value);
  io_write(std::string(text) + number + std::string(tail), status);
}

// The wording for one region, so that write_region can report the current data and the memory with
// the same code.
struct RegionLines {
  const char* defined;
  const char* undefined;
  // The order is fixed: X count, Y count, X start, Y start, X end, Y end. write_region pairs these
  // lines with its values by index alone, so a change of order here must also be made in both
  // calls.
  const char* lines[6];
};

constexpr RegionLines data_lines = {
    "INFO: Current data is defined",
    "INFO: No current data",
    {"INFO: Current data; number of defined elements in the X-direction ",
     "INFO: Current data; number of defined elements in the Y-direction ",
     "INFO: Start element of ROI in the X-direction is ",
     "INFO: Start element of ROI in the Y-direction is ",
     "INFO: End element of ROI in the X-direction is   ",
     "INFO: End element of ROI in the Y-direction is   "}};

constexpr RegionLines memory_lines = {
    "INFO: Memory defined",
    "INFO: Memory is not defined",
    {"INFO: Memory; number of defined elements in the X-direction ",
     "INFO: Memory; number of defined elements in the Y-direction ",
     "INFO: Start element of memory ROI in the X-direction is ",
     "INFO: Start element of memory ROI in the Y-direction is ",
     "INFO: End element of memory ROI in the X-direction is   ",
     "INFO: End element of memory ROI in the Y-direction is   "}};

// An undefined region gets its single line and no numbers, since its limits would mean nothing to
// the user.
void write_region(const RegionLines& text, bool defined, const int (&values)[6], int& status) {
  if (!defined) {
    io_write(text.undefined, status);
    return;
  }
  io_write(text.defined, status);
  for (int i = 0; i < 6; ++i) write_number_line(text.lines[i], values[i], "", status);
}

}  // namespace

// Reads both data sets and changes neither. A status that is already bad on entry returns before
// anything is written.
void vso_information(VsoDataSet& current, VsoDataSet& memory, int& status) {
  if (st_bad("Subroutine VSO_INFORMATION V0.4", status)) return;
  const VsoDataSet& c = current;
  const VsoDataSet& m = memory;
  write_number_line("INFO: Program arrays have ", c.xmaxdat, " elements in the X-direction",
                    status);
  write_number_line("INFO: Program arrays have ", c.ymaxdat, " elements in the Y-direction",
                    status);
  io_write(c.variances_exist ? "INFO: Variance arrays exist, error propagation will be performed."
                           : "INFO: No variance arrays exist, (no error propagation).",
           status);
  // The braced values must follow the order of the `lines` texts; swapping two of them would still
  // compile and print the wrong number beside a text.
  write_region(data_lines, c.defined,
               {c.xnumdat, c.ynumdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm}, status);
  write_region(memory_lines, m.defined,
               {m.xnumdat, m.ynumdat, m.xstrelm, m.ystrelm, m.xendelm, m.yendelm}, status);
}

void vso_pixelregion(VsoDataSet& current, VsoDataSet&, int& status) {
  const int xnumdat = current.xnumdat, ynumdat = current.ynumdat;
  // References into the current data: an accepted answer changes the region of interest at once,
  // with no copying back at the end.
  int& xstrelm = current.xstrelm;
  int& ystrelm = current.ystrelm;
  int& xendelm = current.xendelm;
  int& yendelm = current.yendelm;
  constexpr const char* position = "Subroutine VSO_PIXELREGION V0.2";
  if (!vso_region_ok(position, current, status)) return;
  const std::string error[1] = {"Enter integer within given range"};
  // `lower` is a reference while `upper` is a copy. The lower bound of a later question is
  // therefore read when that question is asked, after the earlier answers have been stored.
  struct Limit {
    const char* prompt;
    const char* help;
    const int& lower;
    int upper;
    int& value;
  };
  // Gives the reference member `lower` an object to refer to in the first two questions.
  const int one = 1;
  // Both lower limits come before the upper ones because they bound them. With 100 elements
  // defined in X, an answer of 20 to the first question makes the third accept 20 to 100, so the
  // region cannot end before it starts.
  const Limit limits[4] = {
      {"X-LOWER LIMIT", "Enter integer to define lower X-limit of active data region", one,
       xnumdat, xstrelm},
      {"Y-LOWER LIMIT", "Enter integer to define lower Y-limit of active data region", one,
       ynumdat, ystrelm},
      {"X-UPPER LIMIT", "Enter integer to define upper X-limit of active data region", xstrelm,
       xnumdat, xendelm},
      {"Y-UPPER LIMIT", "Enter integer to define upper Y-limit of active data region", ystrelm,
       ynumdat, yendelm},
  };
  for (const Limit& limit : limits) {
    const std::string help[1] = {limit.help};
    io_inpi(true, limit.lower, limit.upper, true, limit.prompt, help, error, limit.value, status);
    // A failed input ends the questions; limits accepted before it stay changed.
    if (status != st_good_value) return;
  }
}
