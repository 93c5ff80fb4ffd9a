// The question of ADSC input: the file name at the keyboard, the given name
// on the GUI road.
#include <string>

#include "formats/codecs/detector_headers.h"
#include "formats/codecs/reader_common.h"
#include "formats/dialogues/format_readers.h"
#include "formats/dialogues/reader_dialogue.h"
#include "services/status.h"

void fio_in_adsc(FioInputRead& read, VsoDataSet& set, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_ADSC V0.1";
  if (st_bad(position, status)) return;
  if (set.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (set.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);

  read.retstat = fio_open_reader_file(
      read.gui, "ADSC DETECTOR DATA FILE NAME", "Name of file containing ADSC detector format data",
      "Error in opening file, Please retype name", "READ", read.file_name, status);
  if (read.retstat != 0) return;
  FioImageView view = fio_image_view(set);
  // The title too only once the frame is read: a refused file changes none
  // of the earlier image.
  if (fio_read_adsc_frame(view, read.retstat, read.overload, status)) {
    view.title = read.file_name;
    fio_finish_image(view, status);
  }
  fio_take_view(view, set);
}
