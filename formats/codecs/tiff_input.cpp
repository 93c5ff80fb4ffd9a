// "TIFF" and "IMAGEQUANT" input from the file open on the input stream: the
// image size, then a region of the pixels with the axes, variances, title
// and labels of the current data.
#include <cstdio>
#include <string>

#include "formats/codecs/reader_common.h"
#include "formats/codecs/stream_io.h"
#include "formats/codecs/tiff_reader.h"
#include "maths/region_arithmetic.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

void close_input() {
  int result = 0;
  fio_fileclosec(fio_input_stream, result);
}

struct ReadWarning {
  int result;
  const char* text;
};
constexpr ReadWarning read_warnings[] = {
    {1, "WARNING: Image not found"},
    {2, "WARNING: Cannot decode image"},
    {3, "WARNING: Bad tiff file"},
    {4, "WARNING: Image contains none of desired region"},
};

}  // namespace

int fio_iq_image_size(int& width, int& length, int& status) {
  // A bad status reads nothing from the stream, and closes it as a refused
  // file does.
  if (st_bad("Subroutine FIO_IQ_IMAGE_SIZE V0.1", status)) {
    close_input();
    return 2;
  }
  if (!io_file_in.open) return 2;
  if (fio_file_is_empty(io_file_in.file, status)) {
    close_input();
    return 1;
  }
  int result = 0;
  fio_tiff_imagesize(fio_input_stream, 1, result, width, length, status);
  if (status != st_good_value || result != 0 || width < 1 || length < 1) {
    close_input();
    return 2;
  }
  char line[80];
  std::snprintf(line, sizeof line, "INFO: Full image size = %9d * %9d pixels", width, length);
  io_write(line, status);
  // Only the first image of the file is read: one of several says so.
  const int pages = fio_tiff_pages(fio_input_stream, status);
  if (pages > 1) {
    std::snprintf(line, sizeof line, "INFO: The file holds %d images (pages): page 1 of %d is input",
                  pages, pages);
    io_write(line, status);
  }
  return 0;
}

void fio_read_iq_region(bool mirror, bool square_law, FioImageView& view, FioInputRegion& region,
                        const std::string& file_name, int& retstat, int& status) {
  retstat = 1;
  if (st_bad("Subroutine FIO_READ_IQ_REGION V0.1", status)) return close_input();
  int result = 0;
  fio_in_iqrimage(fio_input_stream, 1, mirror, square_law, view, region, result, status);
  close_input();
  if (status != st_good_value) return;
  for (const ReadWarning& w : read_warnings)
    if (w.result == result) return io_write(w.text, status);
  if (result == -1) io_write("WARNING: Image does not contain all of desired region", status);

  if (view.variances != nullptr && view.xnumdat > 0 && view.ynumdat > 0)
    ma_rcopy(view.xmaxdat, view.ymaxdat, view.data, 1, 1, view.xnumdat, view.ynumdat, view.xmaxdat,
             view.ymaxdat, view.variances, status);
  for (int i = 0; i < view.xnumdat; ++i)
    view.x_axis[i] =
        static_cast<float>(region.xstart - 1) + (static_cast<float>(i) + 0.5f) * region.xfactor;
  for (int j = 0; j < view.ynumdat; ++j)
    view.y_axis[j] =
        static_cast<float>(region.ystart - 1) + (static_cast<float>(j) + 0.5f) * region.yfactor;
  view.title = file_name;
  view.xlabel = "Columns";
  view.ylabel = "Rows";
  view.zlabel = "Intensity";
  retstat = 0;
}
