// "BLOCK COPY": a block between the current data and an internal memory.
#include "shell/block_copy.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "maths/region_arithmetic.h"
#include "services/data_set.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "shell/internal_memory.h"
#include "shell/shell_kept.h"

namespace {

// Copies a rectangular block between the current data and one of the numbered internal memories,
// in either direction. The user picks the direction, the memory, the block limits and the output
// position; both sides are then described by the same Block type, so one piece of code serves both
// directions. Direction, memory number and output position are remembered between calls, while the
// block limits start afresh. Nothing is copied unless every prompt succeeds and the block fits the
// target.
const std::string direction_help[] = {
    "You are given the choice of copying to or from internal memories.",
    "Enter \"YES\" to copy a block of data from the current data array",
    "to or of the defined internal memories.",
    "Enter \"NO\" to copy a block of data from of of the internal memories",
    "to the current data array.",
};
const std::string direction_error[] = {"Enter \"YES\" or \"NO\""};
const std::string range_error[] = {"Enter integer within given range"};

// One integer prompt of the command, its default kept inside the range.
void ask_integer(const char* prompt, const char* help_line, int lower, int upper, int& value,
                 int& status) {
  const std::string help[] = {help_line};
  // A remembered value may be out of range for the present arrays: 300 kept from a larger array
  // becomes 256 for a range of 1 to 256. The inner max keeps the bounds in order, as std::clamp
  // requires, when upper is below lower.
  value = std::clamp(value, lower, std::max(lower, upper));
  io_inpi(true, lower, upper, true, prompt, help, range_error, value, status);
}

// An array addressed with its declared dimensions.
struct Block {
  // The declared dimensions give the layout of the values in store, the defined size the part that
  // the prompts allow. For the current data the two may differ; for an internal memory they are
  // equal.
  int xdim, ydim;    // declared dimensions
  int xsize, ysize;  // defined size, within which blocks are read and written
  float* values;
  float* variances;
};

}  // namespace

void vso_blockcopy(bool, VsoDataSet& set, VsoDataSet&, int& status) {
  const bool variances_exist = set.variances_exist;
  const int xmaxdat = set.xmaxdat, ymaxdat = set.ymaxdat;
  const int xnumdat = set.xnumdat, ynumdat = set.ynumdat;
  float* data = set.data;
  float* variances = set.variances;
  static constexpr const char* position = "Subroutine VSO_BLOCKCOPY V0.1";
  if (!vso_dimensions_ok(position, set, status)) return;
  // Kept from one call to the next.
  VsoShellKept::BlockCopy& kept = vso_shell_kept().block_copy;
  // References into the kept state, so each answer becomes the default of the next call without
  // being copied back.
  bool& to_memory = kept.to_memory;
  int& memory = kept.memory;
  int& out_x = kept.out_x;
  int& out_y = kept.out_y;

  // Tested before any prompt, since the memory number needs a range of at least 1 to 1.
  const int count = vso_internaldb.count;
  if (count < 1) {
    io_write("WARNING: No internal memories are currently defined", status);
    io_write("         You can defined internal memories with the \"INTERNAL MEMORY\" command",
             status);
    return;
  }
  char line[128];
  std::snprintf(line, sizeof line, "INFO: There are currently %2d memories defined", count);
  io_write(line, status);
  for (int n = 1; n <= count; ++n) {
    std::snprintf(line, sizeof line, "     %2d: ", n);
    // Memories are numbered from 1 for the user and from 0 in the tables. The title is cut to 70
    // characters to keep the line short.
    io_write(line + vso_internalcdb[static_cast<std::size_t>(n - 1)].substr(0, 70), status);
  }

  io_inpl(false, false, false, true,
          "COPY FROM CURRENT DATA TO INTERNAL MEMORY (\"NO\": TO COPY FROM INTERNAL MEMORY)",
          direction_help, direction_error, to_memory, status);
  ask_integer("INTERNAL STORE NUMBER", "Enter number of internal memory to use", 1, count, memory,
              status);
  // The memory number is used as an index from here on, so a failed prompt must not get past this
  // point.
  if (status != st_good_value) return;

  const std::size_t m = static_cast<std::size_t>(memory - 1);
  // Both end elements belong to the stored region: elements 11 to 20 make a width of 10.
  const int mx = vso_internaldb.xendelm[m] - vso_internaldb.xstrelm[m] + 1;
  const int my = vso_internaldb.yendelm[m] - vso_internaldb.ystrelm[m] + 1;
  // A null variances pointer marks a side without variances, which the test before the second copy
  // relies on.
  const Block current{xmaxdat, ymaxdat, xnumdat,
                      ynumdat, data,    variances_exist ? variances : nullptr};
  const Block stored{mx, my, mx, my, vso_internaldb.values[m], vso_internaldb.variances[m]};
  // From here on only source and target are used, which makes the limits and the fit test
  // independent of the direction.
  const Block& source = to_memory ? current : stored;
  const Block& target = to_memory ? stored : current;

  // The block starts from the whole source every time.
  int x_lower = 1, y_lower = 1, x_upper = source.xsize, y_upper = source.ysize;
  ask_integer("BLOCK X-LOWER LIMIT", "Enter integer to define lower X-limit of block to copy", 1,
              source.xsize, x_lower, status);
  ask_integer("BLOCK Y-LOWER LIMIT", "Enter integer to define lower Y-limit of active data region",
              1, source.ysize, y_lower, status);
  // The lower limit just entered is the smallest upper limit accepted, so a block has at least one
  // pixel in each direction.
  ask_integer("BLOCK X-UPPER LIMIT", "Enter integer to define upper X-limit of block to copy",
              x_lower, source.xsize, x_upper, status);
  ask_integer("BLOCK Y-UPPER LIMIT", "Enter integer to define upper Y-limit of block to copy",
              y_lower, source.ysize, y_upper, status);
  // The start alone is checked against the target here; whether the whole block fits is tested
  // once all the answers are in.
  ask_integer("OUTPUT X-START", "Enter integer to define X-pixel for start of block output", 1,
              target.xsize, out_x, status);
  ask_integer("OUTPUT Y-START", "Enter integer to define Y-pixel for start of block output", 1,
              target.ysize, out_y, status);
  if (status != st_good_value) return;

  // The left side is the last pixel that would be written: a block from 11 to 20 put at 5 ends at
  // 20 - 11 + 5 = 14. A block that does not fit is refused as a whole, not cut.
  if (x_upper - x_lower + out_x > target.xsize || y_upper - y_lower + out_y > target.ysize) {
    io_write(to_memory ? "WARNING: The block extends beyond the end of the memory"
                       : "WARNING: The block extends beyond the end of the current data array",
             status);
    return;
  }
  // Limits and output position count from 1, and each side is passed with its own declared
  // dimensions.
  ma_rmove(source.xdim, source.ydim, source.values, x_lower, y_lower, x_upper, y_upper, target.xdim,
           target.ydim, out_x, out_y, target.values, status);
  // Variances only where both sides hold them: a memory saved before the
  // variance arrays existed has none.
  if (source.variances != nullptr && target.variances != nullptr)
    ma_rmove(source.xdim, source.ydim, source.variances, x_lower, y_lower, x_upper, y_upper,
             target.xdim, target.ydim, out_x, out_y, target.variances, status);
}
