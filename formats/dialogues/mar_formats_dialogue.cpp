// The question of MAR image plate input: the file name at the keyboard, the
// given name on the GUI road.
#include <string>

#include "formats/codecs/mar_formats.h"
#include "formats/codecs/reader_common.h"
#include "formats/dialogues/format_readers.h"
#include "services/prompts.h"
#include "services/status.h"

void fio_in_mar(bool packed, FioInputRead& read, VsoDataSet& set, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_MAR V0.10";
  if (st_bad(position, status)) return;
  if (set.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (set.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  read.retstat = 1;
  if (!read.gui) {
    static const std::string help[] = {"Name of file containing data set"};
    static const std::string errors[] = {"Unacceptable input"};
    io_inpc(true, "DATA FILE NAME", help, errors, 11, read.file_name, status);
    if (status != st_good_value) return;
  }
  // The image plates give no variances.
  FioImageView view = fio_image_view(set);
  view.variances = nullptr;
  if (fio_read_mar_file(packed, read.file_name, view, read.retstat, set.x_pixel_size,
                        set.y_pixel_size, status))
    fio_finish_image(view, status);
  fio_take_view(view, set);
}
