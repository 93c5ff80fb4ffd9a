// The questions of "UNKNOWN" input: the file, the least row length to
// consider, and, once its layout is deduced, whether to input it.
#include <algorithm>
#include <cstdint>
#include <string>

#include "formats/codecs/fixed_fields.h"
#include "formats/codecs/formats_kept.h"
#include "formats/codecs/unknown_format.h"
#include "formats/dialogues/format_readers.h"
#include "services/macros.h"
#include "services/directories.h"
#include "services/file_names.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

using UnknownState = VsoFormatsKept::UnknownState;
// Leads the user from a file of unknown layout to an image in the data set. It asks for a name
// until a file opens, has the layout deduced from a least row length, and then asks whether to
// input the result. The name, the row limit and the last answer are kept for the run and offered
// again. The data set's sizes are zeroed at the start and filled in only after a successful read,
// so callers can tell failure by a size of 0.
UnknownState& unknown_state() { return vso_formats_kept().unknown; }

}  // namespace

void fio_in_unknown(VsoDataSet& set, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_UNKNOWN V0.6";
  if (st_bad(position, status)) return;
  if (set.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (set.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  UnknownState& s = unknown_state();
  // Until an image is read the current data are left alone; the reader's
  // failures show as a size of 0.
  set.xnumdat = set.ynumdat = 0;

  FioUnknownLayout layout;
  IoRefusedLine refused;
  while (true) {
    const std::string help[] = {"Name of file containing image data"};
    const std::string errors[] = {"Unacceptable input"};
    io_inpc(true, "DATA FILE NAME", help, errors, 11, s.file_name, status);
    if (status != st_good_value) return;
    int translated = 0;
    std::string path;
    io_trans_path(s.file_name, translated, path, status);
    if (translated != 0) {
      if (!io_retype_name("Error in opening file, Please retype name", "DATA FILE NAME", refused, status)) return;
      continue;
    }
    std::int64_t size = 0;
    io_filesize(path, size, status);
    // A negative size means there is no such file, and the name is asked for again. An empty or
    // too short file ends the call instead.
    if (size < 0) {
      if (!io_retype_name("WARNING: The specified file doesn't exist", "DATA FILE NAME", refused,
                          status))
        return;
      continue;
    }
    if (size == 0) return io_write("WARNING: The specified file exists, but is empty", status);
    if (size < fio_unknown_record_bytes)
      return io_write("WARNING: The specified file is too small to deduce its type", status);
    io_write("", status);
    io_write("INFO: The file contains " + fio_field_i(size, 12) + " bytes", status);
    const std::string limit_help[] = {"Enter lowest considered number of pixels per row"};
    const std::string limit_errors[] = {"Enter integer within given range"};
    // The prompt works on int, so the 64-bit size is capped first: a file of 5000000000 bytes
    // gives 2147483647 rather than a wrapped number.
    const int largest = static_cast<int>(std::min<std::int64_t>(size, 2147483647));
    io_inpi(true, 4, largest, true, "LOWER LIMIT, PIXELS PER ROW", limit_help, limit_errors,
            s.lower_limit, status);
    if (status != st_good_value) return;
    // A negative result ends the call, 0 goes on to the deduction, and a positive one asks for
    // another name.
    const int opened = fio_open_unknown(path, size, set.xmaxdat, set.ymaxdat, layout, status);
    if (opened < 0) return;
    if (opened == 0) break;
    if (!io_retype_name("Error in opening file, Please retype name", "DATA FILE NAME", refused, status)) return;
  }
  if (!fio_deduce_unknown(s.lower_limit, layout, status)) return;

  const std::string input_help[] = {"Enter \"YES\" to input image"};
  const std::string input_errors[] = {"Enter \"YES\" or \"NO\""};
  io_inpl(true, false, true, true, "INPUT DATA", input_help, input_errors, s.input, status);
  // The file is still open at this question, so leaving here has to close it.
  if (status != st_good_value) {
    fio_close_unknown();
    return;
  }
  FioImageView view = fio_image_view(set);
  if (!fio_read_unknown(layout, s.input, view, status)) return;
  set.xnumdat = view.xnumdat;
  set.ynumdat = view.ynumdat;
  // Coordinates mark pixel centres, so the first pixel lies at 0.5 and the tenth at 9.5.
  for (int i = 0; i < set.xnumdat; ++i) set.x_axis[i] = static_cast<float>(i) + 0.5f;
  for (int j = 0; j < set.ynumdat; ++j) set.y_axis[j] = static_cast<float>(j) + 0.5f;
  // The title is the name as entered, not the translated path, cut to its first 80 characters.
  set.title = s.file_name.substr(0, std::min<std::size_t>(s.file_name.size(), 80));
  set.xlabel = "X-axis";
  set.ylabel = "Y-axis";
  set.zlabel = "Intensity";
}
