/*
 * Helpers that image readers share around the program's one input stream: opening a file, refusing
 * one that is empty or too short for its image, warning when the image exceeds the program arrays,
 * filling in axes, labels and variances, and closing. The size check and the close act on whatever
 * io_file_in holds at that moment. A refusal is a warning line plus a return value, so stopping is
 * left to the caller.
 */
#include "formats/codecs/reader_common.h"

#include <sys/stat.h>

#include <cstdio>

#include "formats/codecs/stream_io.h"
#include "formats/codecs/tarvo_format.h"
#include "maths/region_arithmetic.h"
#include "services/number_text.h"
#include "services/status.h"
#include "services/terminal_output.h"

int fio_open_input(const std::string& file_name, std::string_view mode, int& status) {
  // fio_fileopen leaves result untouched when it stops on a bad status, a blank name or an unknown
  // mode word, so it starts at 1, not open.
  int result = 1, stream_id = 0;
  fio_fileopen(file_name, mode, result, stream_id, status);
  return status == st_good_value ? result : 1;
}

bool fio_input_holds(std::int64_t offset, std::int64_t bytes, int& status) {
  const std::int64_t size = fio_input_file_size();
  // Subtracting avoids the overflow that offset + bytes could cause with huge header values. With
  // size 1000 and offset 512, up to 488 bytes pass; an unknown size of -1 fails.
  if (offset >= 0 && bytes >= 0 && size >= 0 && offset <= size && bytes <= size - offset)
    return true;
  io_write("WARNING: The file is shorter than the image its header describes: image not input",
           status);
  return false;
}

bool fio_file_is_empty(std::FILE* file, int& status) {
  struct stat info {};
  // A null stream or a failed fstat counts as not empty and gives no warning.
  if (file == nullptr || fstat(fileno(file), &info) != 0 || info.st_size != 0) return false;
  io_write("WARNING: The file is empty", status);
  return true;
}

void fio_close_input() {
  int result = 0;
  if (io_file_in.open) fio_fileclosec(fio_input_stream, result);
}

void fio_finish_image(FioImageView& view, int& status) {
  for (int i = 0; i < view.xnumdat; ++i) view.x_axis[i] = static_cast<float>(i) + 0.5f;
  for (int j = 0; j < view.ynumdat; ++j) view.y_axis[j] = static_cast<float>(j) + 0.5f;
  view.xlabel = "Columns";
  view.ylabel = "Rows";
  view.zlabel = "Intensity";
  if (view.variances != nullptr && view.xnumdat > 0 && view.ynumdat > 0)
    ma_rcopy(view.xmaxdat, view.ymaxdat, view.data, 1, 1, view.xnumdat, view.ynumdat, view.xmaxdat,
             view.ymaxdat, view.variances, status);
}

void fio_warn_cut(int xsize, int ysize, int xmaxdat, int ymaxdat, int& status) {
  if (xsize > xmaxdat) {
    io_write("WARNING: The image width has more pixels than the current program array", status);
    io_write("         X-dimension; only part of the image will be input", status);
  }
  if (ysize > ymaxdat) {
    io_write("WARNING: The image height has more pixels than the current program array",
             status);
    io_write("         Y-dimension; only part of the image will be input", status);
  }
}

std::string fio_iw(long long value, int width) { return io_integer_field(value, width); }
