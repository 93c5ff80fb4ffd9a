// The questions of DIP-2000 input: the file name and whether to swap its
// bytes, remembered for the run.
#include <string>

#include "formats/codecs/dip2000_reader.h"
#include "formats/codecs/formats_kept.h"
#include "formats/codecs/reader_common.h"
#include "formats/dialogues/format_readers.h"
#include "services/macros.h"
#include "services/file_names.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

using DipState = VsoFormatsKept::DipState;
// The reference leads into the record held by vso_formats_kept(), so answers stored through it
// become the defaults offered by the next call.
DipState& dip_state() { return vso_formats_kept().dip2000; }

}  // namespace

// Asks for the name until fio_open_dip2000 returns 0, then asks about swapping, and only then
// reads. A bad status on entry or a declared dimension below 1 ends the call before anything is
// asked.
void fio_in_dip2000(VsoDataSet& set, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_DIP2000 V0.4";
  if (st_bad(position, status)) return;
  if (set.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (set.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  DipState& s = dip_state();

  const std::string help[] = {"Name of file containing data set"};
  const std::string errors[] = {"Unacceptable input"};
  std::string path;
  IoRefusedLine refused;
  while (true) {
    io_inpc(true, "DATA FILE NAME", help, errors, 11, s.file_name, status);
    if (status != st_good_value) return;
    int translated = 0;
    io_trans_path(s.file_name, translated, path, status);
    // A path that did not translate, or came out empty, gets code 1 without an open being tried,
    // so it takes the same road as a file that will not open.
    const int opened = translated == 0 && !path.empty() ? fio_open_dip2000(path, status) : 1;
    if (status != st_good_value) return;
    if (opened == 0) break;
    if (!io_retype_name("Error in opening file, Please retype name", "DATA FILE NAME", refused, status)) return;
  }

  const std::string swap_help[] = {"\"YES\" if the byte order needs to be changed"};
  const std::string swap_errors[] = {"Enter \"YES\" or \"NO\""};
  io_inpl(true, false, true, true, "PERFORM BYTE SWAPPING", swap_help, swap_errors, s.swap,
          status);
  // The file is already open when the swap question is asked, so leaving here has to close it
  // first.
  if (status != st_good_value) {
    fio_close_dip2000();
    return;
  }
  // The reader fills a view of the set. The title and the finishing step belong to a successful
  // read only, while fio_take_view runs after a failed one too.
  FioImageView view = fio_image_view(set);
  if (fio_read_dip2000(path, s.swap, view, status)) {
    view.title = s.file_name;
    fio_finish_image(view, status);
  }
  fio_take_view(view, set);
}
