// "INTERNAL MEMORY": lists the stored regions, then saves the region of
// interest of the current data into an internal memory or restores a stored
// region into the current data at the position it came from.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "maths/region_arithmetic.h"
#include "services/memory.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "shell/internal_memory.h"
#include "shell/shell_commands.h"

namespace {

// Titles are cut to this length when a region is saved; a recovered title is the cut one.
constexpr std::size_t title_length = 132;
// Shortens titles in the listing only. With the 9 characters before it, a listed line takes at
// most 79 of the 160 in the buffer.
constexpr std::size_t listed_title_length = 70;

void list_memories(int& status) {
  char line[160];
  std::snprintf(line, sizeof line,
                "INFO: There are currently %2d active data regions stored internally",
                vso_internaldb.count);
  io_write(line, status);
  // Users see numbers from 1, while the arrays start at 0, hence the i - 1.
  for (int i = 1; i <= vso_internaldb.count; ++i) {
    const std::string& title = vso_internalcdb[static_cast<std::size_t>(i - 1)];
    std::snprintf(line, sizeof line, "     %2d: %s", i,
                  title.substr(0, listed_title_length).c_str());
    io_write(line, status);
  }
}

// Continues the axis past `numdat` up to `endelm` by its last step, or sets
// pixel centres when fewer than two values are defined.
void extend_axis(int numdat, int endelm, float* axis) {
  // The last two values give the step. With the axis 0.5, 1.5, 2.5 and endelm 5, the step is 1 and
  // elements 4 and 5 become 3.5 and 4.5.
  if (numdat >= 2) {
    const float step = axis[numdat - 1] - axis[numdat - 2];
    for (int k = numdat + 1; k <= endelm; ++k) axis[k - 1] = axis[k - 2] + step;
  } else {
    // One value gives no step, so the axis is rewritten from its first element, replacing that
    // value: 0.5, 1.5, 2.5 and so on.
    for (int k = 1; k <= endelm; ++k) axis[k - 1] = static_cast<float>(k) - 0.5f;
  }
}

// Works in the order ask, allocate, copy, release, record. The shared record is touched only after
// the copies have succeeded, so a failure up to then leaves the stored regions as they were.
void save_region(int xmaxdat, int ymaxdat, bool variances_exist, const std::string& title,
                 int xstrelm, int ystrelm, int xendelm, int yendelm, const float* data,
                 const float* variances, int& status) {
  VsoInternalDb& db = vso_internaldb;
  // Offers the next free number, or the last one when all are taken: a count of 3 proposes 4, a
  // count of 10 proposes 10, which replaces that region. As the range ends here, the numbers in
  // use have no gaps.
  const int highest = std::min(db.count + 1, vso_max_internal);
  int number = highest;
  {
    const std::string help[3] = {
        "Enter the number of the internal memory in which to store the active data region.",
        "By default a new internal memory is used, unless all of them are in use already.",
        "Each new internal memory needs more virtual memory."};
    const std::string error[1] = {"Enter integer within given range"};
    io_inpi(true, 1, highest, true, "INTERNAL STORE NUMBER", help, error, number, status);
  }
  if (status != st_good_value) return;
  const std::size_t n = static_cast<std::size_t>(number - 1);
  // Both limits belong to the region, hence the + 1: elements 11 to 20 are 10 elements.
  const int nx = xendelm - xstrelm + 1;
  const int ny = yendelm - ystrelm + 1;
  // The cast comes first so that the whole product is formed in 64 bits; nx * ny alone could
  // overflow an int.
  const std::int64_t bytes = static_cast<std::int64_t>(sizeof(float)) * nx * ny;

  // The new blocks are taken before the old ones go, so that a refused
  // allocation leaves the memory as it was.
  float* values = nullptr;
  // Stays null without variances, and is recorded as null to mark a region saved without them.
  float* errors = nullptr;
  io_malloc(bytes, values, status);
  if (variances_exist) io_malloc(bytes, errors, status);
  if (status != st_good_value) {
    // Clean-up runs under its own good status, so that the caller still receives the status of the
    // failure.
    int free_status = st_good_value;
    if (values != nullptr) io_free(values, free_status);
    return;
  }
  // Packs the region into a block of exactly nx by ny values, starting at its element 1, 1.
  // recover_region relies on this layout when it reads the block back.
  ma_rmove(xmaxdat, ymaxdat, data, xstrelm, ystrelm, xendelm, yendelm, nx, ny, 1, 1, values,
           status);
  if (variances_exist)
    ma_rmove(xmaxdat, ymaxdat, variances, xstrelm, ystrelm, xendelm, yendelm, nx, ny, 1, 1,
             errors, status);
  if (status != st_good_value) {
    int free_status = st_good_value;
    io_free(values, free_status);
    if (errors != nullptr) io_free(errors, free_status);
    return;
  }
  // A number up to the count replaces a stored region, whose blocks are released here; a number
  // above it starts a new entry.
  if (number <= db.count) {
    io_free(db.values[n], status);
    if (db.variances[n] != nullptr) io_free(db.variances[n], status);
  }
  // The record now owns the new blocks. The variance pointer is stored even when null, so that a
  // replaced entry does not keep the address of a block just released.
  db.values[n] = values;
  db.variances[n] = errors;
  db.xstrelm[n] = xstrelm;
  db.ystrelm[n] = ystrelm;
  db.xendelm[n] = xendelm;
  db.yendelm[n] = yendelm;
  vso_internalcdb[n] = title.substr(0, title_length);
  // Replacing memory 2 of 5 leaves the count at 5; saving to 6 raises it to 6.
  db.count = std::max(db.count, number);
}

void recover_region(int xmaxdat, int ymaxdat, bool variances_exist, std::string& title,
                    bool& data_defined, int& xnumdat, int& ynumdat, int& xstrelm, int& ystrelm,
                    int& xendelm, int& yendelm, float* x_axis, float* y_axis, float* data,
                    float* variances, int& status) {
  VsoInternalDb& db = vso_internaldb;
  // Leaves before the question, whose range would otherwise be 1 to 0. The status stays good, as
  // this is only a warning.
  if (db.count == 0) {
    io_write("WARNING: No regions of interest are presently stored internally", status);
    return;
  }
  // Proposes the highest number, which need not be the region saved last if a lower one was
  // replaced since.
  int number = db.count;
  {
    const std::string help[2] = {
        "Enter the number of the internal memory from which to recover a",
        "previously stored active data region."};
    const std::string error[1] = {"Enter integer within given range"};
    io_inpi(true, 1, db.count, true, "INTERNAL STORE NUMBER", help, error, number, status);
  }
  if (status != st_good_value) return;
  const std::size_t n = static_cast<std::size_t>(number - 1);
  // The size is not stored but follows from the saved limits, so these must stay those the block
  // was packed with.
  const int nx = db.xendelm[n] - db.xstrelm[n] + 1;
  const int ny = db.yendelm[n] - db.ystrelm[n] + 1;

  // The copy is refused before anything changes when the stored region no
  // longer fits the arrays.
  ma_rmove(nx, ny, db.values[n], 1, 1, nx, ny, xmaxdat, ymaxdat, db.xstrelm[n], db.ystrelm[n],
           data, status);
  if (status != st_good_value) return;
  // Copied only when the current data has variance arrays and the region was saved with variances.
  if (variances_exist && db.variances[n] != nullptr)
    ma_rmove(nx, ny, db.variances[n], 1, 1, nx, ny, xmaxdat, ymaxdat, db.xstrelm[n],
             db.ystrelm[n], variances, status);
  // The recovered region becomes the region of interest. The entry in the record is only read, so
  // it can be recovered again.
  xstrelm = db.xstrelm[n];
  ystrelm = db.ystrelm[n];
  xendelm = db.xendelm[n];
  yendelm = db.yendelm[n];
  title = vso_internalcdb[n];
  data_defined = true;
  // The defined extent grows but does not shrink: with 100 elements, a region ending at 150
  // extends the axis over 101 to 150, while one ending at 80 leaves 100. The axis comes first
  // because extend_axis needs the old count.
  if (xendelm > xnumdat) {
    extend_axis(xnumdat, xendelm, x_axis);
    xnumdat = xendelm;
  }
  if (yendelm > ynumdat) {
    extend_axis(ynumdat, yendelm, y_axis);
    ynumdat = yendelm;
  }
}

}  // namespace

void vso_internalmemory(VsoDataSet& current, VsoDataSet&, int& status) {
  const int xmaxdat = current.xmaxdat, ymaxdat = current.ymaxdat;
  const bool variances_exist = current.variances_exist;
  // References, because a recovery changes the title, the defined flag, the extent and the limits
  // of the current data in place.
  std::string& title = current.title;
  bool& data_defined = current.defined;
  int& xnumdat = current.xnumdat;
  int& ynumdat = current.ynumdat;
  int& xstrelm = current.xstrelm;
  int& ystrelm = current.ystrelm;
  int& xendelm = current.xendelm;
  int& yendelm = current.yendelm;
  float* x_axis = current.x_axis;
  float* y_axis = current.y_axis;
  float* data = current.data;
  float* variances = current.variances;
  constexpr const char* position = "Subroutine VSO_INTERNALMEMORY V0.2";
  if (!vso_dimensions_ok(position, current, status)) return;
  // Listed before the questions so that the user can see which numbers are taken.
  list_memories(status);
  // Proposes saving while nothing is stored, and recovering once there is at least one region.
  bool save = vso_internaldb.count == 0;
  {
    const std::string help[7] = {
        "Enter \"YES\" to save the current data ROI in internal program memory.",
        "Enter \"NO\" to recover a previously saved ROI from internal program",
        "memory into the current data, at the position it was saved from.",
        "Each save needs more dynamic memory, so this command should be used",
        "with care: a save may fail when the system cannot allocate more",
        "memory. The stored regions stay available for the whole run and may",
        "be recovered again and again."};
    const std::string error[1] = {"Enter \"YES\" or \"NO\""};
    io_inpl(false, false, true, true,
            "SAVE CURRENT DATA ROI (\"NO\": TO RECOVER FROM INTERNAL MEMORY)", help, error, save,
            status);
  }
  if (status != st_good_value) return;
  if (save) {
    // Only saving needs defined data; a recovery may start from an undefined array and marks it as
    // defined.
    if (!data_defined) {
      io_write("WARNING: No data exists in the program array at present", status);
      return;
    }
    save_region(xmaxdat, ymaxdat, variances_exist, title, xstrelm, ystrelm, xendelm, yendelm,
                data, variances, status);
  } else {
    recover_region(xmaxdat, ymaxdat, variances_exist, title, data_defined, xnumdat, ynumdat,
                   xstrelm, ystrelm, xendelm, yendelm, x_axis, y_axis, data, variances, status);
  }
}
