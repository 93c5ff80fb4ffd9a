// CCD camera formats with little-endian fixed headers: Princeton (4100-byte
// header, frames of 16-bit, 32-bit integer or real values), Photometrics
// (172-byte header, frames of unsigned 16-bit values), both stored bottom row
// first; and Hamamatsu (two header layouts, 8- or 16-bit values stored with
// both axes reversed).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "formats/codecs/detector_headers.h"
#include "formats/codecs/file_type.h"
#include "formats/codecs/raw_blocks.h"
#include "formats/codecs/reader_common.h"
#include "formats/codecs/stream_io.h"
#include "services/byte_order.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

constexpr int work_bytes = 1 << 18;

// Little-endian fields of a header held as read.
std::int16_t le16(const std::vector<unsigned char>& h, int at) {
  return static_cast<std::int16_t>(h[at] | (h[at + 1] << 8));
}
std::int32_t le32(const std::vector<unsigned char>& h, int at) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(h[at]) |
                                   (static_cast<std::uint32_t>(h[at + 1]) << 8) |
                                   (static_cast<std::uint32_t>(h[at + 2]) << 16) |
                                   (static_cast<std::uint32_t>(h[at + 3]) << 24));
}

// Reads the first n header bytes; false (with the warning) when short.
bool read_header(int n, std::vector<unsigned char>& header, int& status) {
  header.assign(static_cast<std::size_t>(n), 0);
  int result = 0;
  std::int64_t got = 0;
  fio_filepreadc(fio_input_stream, 0, n, n, fio_swap_none, result, got, header.data());
  if (result == 0 && got == n) return true;
  io_write("WARNING: Problem reading in file header", status);
  return false;
}

void report_size(int xsize, int ysize, int xmaxdat, int ymaxdat, int& status) {
  io_write("INFO: Size of image = " + fio_iw(xsize, 5) + " * " + fio_iw(ysize, 5), status);
  fio_warn_cut(xsize, ysize, xmaxdat, ymaxdat, status);
}

// Reads the block X 1..min(xmaxdat, xsize), Y 1..min(ymaxdat, ysize) from the
// 0-based offset; false when the read failed (status set).
bool read_block(const FioCcdFrames& b, int xsize, int ysize, std::int64_t offset, int xmaxdat,
                int ymaxdat, int& xnumdat, int& ynumdat, float* data, int& status) {
  const bool swap = io_big_endian(status);
  const int xend = std::min(xmaxdat, xsize), yend = std::min(ymaxdat, ysize);
  std::vector<std::int32_t> work(work_bytes / 4);
  const std::int64_t start = offset + 1;
  if (b.bytes == 1)
    fio_inp_2dbyte(fio_input_stream, false, b.x_reverse, b.y_reverse, false, xsize, ysize, 1, 1,
                   xend, yend, 1, 1, start, work_bytes,
                   reinterpret_cast<std::int8_t*>(work.data()), xmaxdat, ymaxdat, xnumdat,
                   ynumdat, data, status);
  else if (b.bytes == 2)
    fio_inp_2di2(fio_input_stream, swap, b.signed_values, b.x_reverse, b.y_reverse, false, xsize,
                 ysize, 1, 1, xend, yend, 1, 1, start, work_bytes / 2,
                 reinterpret_cast<std::int16_t*>(work.data()), xmaxdat, ymaxdat, xnumdat,
                 ynumdat, data, status);
  else if (b.real)
    fio_inp_2dr4(fio_input_stream, swap, b.x_reverse, b.y_reverse, false, xsize, ysize, 1, 1,
                 xend, yend, 1, 1, start, work_bytes / 4,
                 reinterpret_cast<float*>(work.data()), xmaxdat, ymaxdat, xnumdat, ynumdat,
                 data, status);
  else
    fio_inp_2di4(fio_input_stream, swap, b.signed_values, b.x_reverse, b.y_reverse, false,
                 xsize, ysize, 1, 1, xend, yend, 1, 1, start, work_bytes / 4, work.data(),
                 xmaxdat, ymaxdat, xnumdat, ynumdat, data, status);
  return status == st_good_value;
}

void bad_layout(int& status) {
  io_write("WARNING: The header gives no valid image size, layout or value type: image not "
           "input",
           status);
}

// Reads the frame of xsize x ysize values from the 0-based offset, after
// checking that the file holds it, and completes the image; the return
// status (0 read). The input stream is closed on every path.
int read_frame(const FioCcdFrames& b, int xsize, int ysize, std::int64_t offset,
               const std::string& file_name, FioImageView& view, int& status) {
  if (!fio_input_holds(offset, static_cast<std::int64_t>(xsize) * ysize * b.bytes, status)) {
    fio_close_input();
    return 3;
  }
  const bool read = read_block(b, xsize, ysize, offset, view.xmaxdat, view.ymaxdat, view.xnumdat,
                               view.ynumdat, view.data, status);
  int closed = 0;
  fio_fileclosec(fio_input_stream, closed);
  if (!read) return 4;
  fio_finish_image(view, status);
  view.title = file_name;
  return closed;
}

}  // namespace

int fio_princeton_frames(int xmaxdat, int ymaxdat, FioCcdFrames& f, int& status) {
  if (st_bad("Subroutine FIO_PRINCETON_FRAMES V0.1", status)) return 2;
  std::vector<unsigned char> h;
  if (!read_header(4100, h, status)) {
    fio_close_input();
    return 2;
  }
  const int xsize = le16(h, 42);
  int ysize = le16(h, 656);
  int type = le16(h, 108);
  int frames = le32(h, 1446);
  if (frames == 0) {
    // Older files: the rows in one field, or the rows of one frame in another.
    type = 3;
    ysize = le16(h, 34);
    if (ysize == -1) {
      const int total = le16(h, 656);
      ysize = le32(h, 664);
      frames = ysize > 0 ? total / ysize : 1;
    }
  }
  frames = std::max(frames, 1);
  constexpr int widths[] = {4, 4, 2, 2};
  if (xsize < 1 || ysize < 1 || type < 0 || type > 3) {
    bad_layout(status);
    fio_close_input();
    return 2;
  }
  report_size(xsize, ysize, xmaxdat, ymaxdat, status);
  io_write("INFO: Number of stored images = " + fio_iw(frames, 5), status);
  f = FioCcdFrames{};
  f.xsize = xsize;
  f.ysize = ysize;
  f.frames = frames;
  f.bytes = widths[type];
  f.real = type == 0;
  f.signed_values = type == 2;
  f.first = 4100;
  f.frame_bytes = static_cast<std::int64_t>(xsize) * ysize * widths[type];
  return 0;
}

int fio_photometrics_frames(int xmaxdat, int ymaxdat, FioCcdFrames& f, int& status) {
  if (st_bad("Subroutine FIO_PHOTOMETRICS_FRAMES V0.1", status)) return 2;
  std::vector<unsigned char> h;
  if (!read_header(172, h, status)) {
    fio_close_input();
    return 2;
  }
  const int header_length = le16(h, 4), xsize = le16(h, 12), ysize = le16(h, 14);
  const int frames = std::max<int>(le16(h, 170), 1);
  if (header_length < 0 || xsize < 1 || ysize < 1) {
    bad_layout(status);
    fio_close_input();
    return 2;
  }
  // Nothing marks the format: its header must at least lie before the
  // frames and the frames it gives must fill the file.
  const std::int64_t size = fio_input_file_size();
  const std::int64_t frame_bytes = static_cast<std::int64_t>(xsize) * ysize * 2;
  if (header_length < 172 || (size >= 0 && header_length + frames * frame_bytes > size)) {
    const std::string kind = fio_file_looks_like(fio_input_head());
    io_write("WARNING: The file is not a Photometrics CCD file (" +
                 (kind.empty() ? std::string("its header does not describe the file")
                               : "it looks like " + kind) +
                 "): image not input",
             status);
    fio_close_input();
    return 2;
  }
  report_size(xsize, ysize, xmaxdat, ymaxdat, status);
  io_write("INFO: Number of stored images = " + fio_iw(frames, 5), status);
  f = FioCcdFrames{};
  f.xsize = xsize;
  f.ysize = ysize;
  f.frames = frames;
  f.first = header_length;
  f.frame_bytes = frame_bytes;
  return 0;
}

int fio_hamamatsu_frames(int xmaxdat, int ymaxdat, FioCcdFrames& f, int& status) {
  if (st_bad("Subroutine FIO_HAMAMATSU_FRAMES V0.1", status)) return 2;
  std::vector<unsigned char> h(128);
  int result = 0;
  std::int64_t got = 0;
  fio_filepreadc(fio_input_stream, 0, 128, 128, fio_swap_none, result, got, h.data());
  // A small image of the current layout may end before 128 bytes.
  const bool current = got >= 2 && h[0] == 'I' && h[1] == 'M';
  if ((result != 0 && result != 5) || got < (current ? 64 : 128)) {
    io_write("WARNING: Problem reading in file header", status);
    fio_close_input();
    return result != 0 ? result : 5;
  }
  int xoff = 0, yoff = 0, xsize = 0, ysize = 0, bits = 16;
  std::int64_t offset = 256;
  if (current) {
    offset = 64 + le16(h, 2);
    xsize = le16(h, 4);
    ysize = le16(h, 6);
    xoff = le16(h, 8);
    yoff = le16(h, 10);
    bits = le16(h, 12) == 2 ? 16 : 8;
  } else {
    xoff = le16(h, 16);
    yoff = le16(h, 18);
    xsize = le16(h, 20);
    ysize = le16(h, 22);
    bits = le16(h, 48);
  }
  io_write("INFO: Image X-offset = " + fio_iw(xoff, 5), status);
  io_write("INFO: Image Y-offset = " + fio_iw(yoff, 5), status);
  io_write("INFO: Size of image = " + fio_iw(xsize, 5) + " * " + fio_iw(ysize, 5), status);
  io_write("INFO: Number of bits per pixel = " + fio_iw(bits, 5), status);
  if (xsize < 1 || ysize < 1 || offset < 0) {
    bad_layout(status);
    fio_close_input();
    return 2;
  }
  fio_warn_cut(xsize, ysize, xmaxdat, ymaxdat, status);
  f = FioCcdFrames{};
  f.xsize = xsize;
  f.ysize = ysize;
  f.first = offset;
  // The older layout always holds 16-bit values, whatever it reports.
  f.bytes = current && bits == 8 ? 1 : 2;
  f.x_reverse = true;
  return 0;
}

int fio_read_ccd_frame(const FioCcdFrames& f, int frame, const std::string& file_name,
                       FioImageView& view, int& status) {
  if (st_bad("Subroutine FIO_READ_CCD_FRAME V0.1", status)) {
    fio_close_input();
    return 2;
  }
  return read_frame(f, f.xsize, f.ysize, f.first + (frame - 1) * f.frame_bytes, file_name, view,
                    status);
}
