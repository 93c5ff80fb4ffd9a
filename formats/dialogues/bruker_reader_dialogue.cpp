// The question of Bruker input: the file name at the keyboard, the given name
// on the GUI road.
#include <string>

#include "formats/codecs/detector_headers.h"
#include "formats/codecs/reader_common.h"
#include "formats/dialogues/format_readers.h"
#include "formats/dialogues/reader_dialogue.h"
#include "services/status.h"
#include "services/terminal_output.h"

void fio_in_bruker(FioInputRead& read, VsoDataSet& set, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_BRUKER V0.3";
  if (st_bad(position, status)) return;
  if (set.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (set.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);

  read.retstat = fio_open_reader_file(
      read.gui, "\"BRUKER\" AREA DETECTOR DATA FILE NAME",
      "Name of file containing \"BRUKER\" area detector format data",
      "Error in opening file, Please retype name", "READ", read.file_name, status);
  if (read.retstat != 0) {
    // Straight to the terminal: the name is data, never a format.
    int said = st_good_value;
    if (read.gui) io_put("ERROR: Failed to open: " + read.file_name + "\n", said);
    return;
  }
  FioImageView view = fio_image_view(set);
  if (fio_read_bruker_frame(view, read.retstat, read.overload, status))
    fio_finish_image(view, status);
  fio_take_view(view, set);
}
