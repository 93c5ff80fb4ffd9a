// BAS-2000 (and BAS-1500) image plates: a ten-line text header file (".inf")
// and a headerless big-endian pixel file (".img") on the scanner's
// logarithmic scale, linearised by
//   T(i) = 100 (4000 / S) 10^(L (i / 2^B - 0.5)),  i = 0 .. 2^B - 1.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "formats/codecs/detector_headers.h"
#include "formats/codecs/raw_blocks.h"
#include "formats/codecs/reader_common.h"
#include "formats/codecs/stream_io.h"
#include "services/byte_order.h"
#include "services/directories.h"
#include "services/file_names.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_to_number.h"

namespace {

// Takes off line-end characters only; trailing blanks stay, and a text of nothing but line ends
// becomes empty.
std::string trimmed(const std::string& line) {
  std::size_t end = line.size();
  while (end > 0 && (line[end - 1] == '\n' || line[end - 1] == '\r')) --end;
  return line.substr(0, end);
}

// The name counts as present only when its kind comes back as 1; the result code is not looked at.
bool exists(const std::string& name, int& status) {
  bool there = false;
  int kind = 0, result = 0;
  io_fileexist(name, there, kind, result, status);
  return there && kind == 1;
}

}  // namespace

// Values are found by line position, not by keyword. False means a bad status on entry or an
// unreadable first line; a value that is not found only adds a warning, so true does not mean that
// the header is complete.
bool fio_read_bas_header(FioBasHeader& h, int& status) {
  h = FioBasHeader{};
  if (st_bad("Subroutine FIO_READ_BAS_HEADER V0.1", status)) return false;
  std::string lines[10];
  for (int i = 0; i < 10; ++i) {
    int result = 0;
    fio_asciireadc(fio_input_stream, i == 1 ? 256 : 80, result, lines[i]);
    if (result != 0) {
      // Only a failure on the first line ends the read. A later one leaves that line empty, and
      // the parsing below still runs over all ten.
      if (i == 0) return false;
      lines[i].clear();
    }
    lines[i] = trimmed(lines[i]);
  }
  bool found = false;
  float size = 0.0f;
  io_toktr(lines[3], found, size, status);
  // The number is scaled by 1e-6, so 100 in the header is kept as 0.0001. A pixel size that is not
  // found adds a warning but leaves the header complete, unlike the values below.
  if (found) h.x_pixel = size * 1.0e-6f;
  else h.warnings.push_back({"X PIXEL SIZE NOT PROPERLY DEFINED",
                             "WARNING: X pixel size not properly defined"});
  io_toktr(lines[4], found, size, status);
  if (found) h.y_pixel = size * 1.0e-6f;
  else h.warnings.push_back({"Y PIXEL SIZE NOT PROPERLY DEFINED",
                             "WARNING: Y pixel size not properly defined"});
  struct Needed {
    int line;
    int* value;
    FioBasWarning warning;
  };
  // Each entry ties a line index (counted from 0) to the field it fills and the warning for its
  // absence. Any of these missing clears h.complete, and fio_bas_header_usable then refuses the
  // image.
  const Needed needed[] = {
      {5, &h.bits, {"NUMBER OF BITS IS NOT PROPERLY DEFINED",
                    "WARNING: Number of bits is not properly defined"}},
      {6, &h.xsize, {"NUMBER OF PIXELS IN X-DIRECTION UNDEFINED",
                     "WARNING: Number of pixels in X-direction undefined"}},
      {7, &h.ysize, {"NUMBER OF PIXELS IN Y-DIRECTION UNDEFINED",
                     "WARNING: Number of pixels in Y-direction undefined"}},
      {8, &h.sensitivity, {"SENSITIVITY UNDEFINED", "WARNING: Sensitivity undefined"}},
  };
  for (const Needed& n : needed) {
    io_tokti(lines[n.line], found, *n.value, status);
    if (!found) {
      h.warnings.push_back(n.warning);
      h.complete = false;
    }
  }
  io_toktr(lines[9], found, h.latitude, status);
  if (!found) {
    h.warnings.push_back({"LATITUDE UNDEFINED", "WARNING: Latitude undefined"});
    h.complete = false;
  }
  return true;
}

bool fio_bas_header_usable(const FioBasHeader& h, int xmaxdat, int ymaxdat, int& status) {
  if (st_bad("Subroutine FIO_BAS_HEADER_USABLE V0.1", status) || !h.complete) return false;
  // The table of the pixel read holds 2^B entries: refuse what it cannot hold.
  if (h.bits < 8 || h.bits > 16 || h.xsize < 1 || h.ysize < 1 || h.sensitivity == 0) {
    io_write("WARNING: The header gives an unsupported number of bits, image size or "
             "sensitivity: image not input",
             status);
    return false;
  }
  io_write("INFO: Full image size = " + fio_iw(h.xsize, 9) + " * " + fio_iw(h.ysize, 9) +
               " pixels",
           status);
  // A large image is not refused: the pixel read clips it to the array's columns and rows.
  if (h.xsize > xmaxdat || h.ysize > ymaxdat) {
    io_write("WARNING: The image is bigger than the presently defined program arrays", status);
    io_write("         only a part of the image will be input.", status);
  }
  return true;
}

// Returns the first candidate that exists: the stem with .img, then .IMG, then the header name
// with its last three characters replaced by img, then IMG. When none exists it returns an empty
// name and sets `proposed` to the last candidate, which is itself empty for a header name under
// three characters. `proposed` is untouched on success.
std::string fio_bas_pixel_file(const std::string& header_name, std::string& proposed,
                               int& status) {
  std::string stem;
  io_noextension(header_name, stem, status);
  auto last_three = [&](const char* ext) {
    return header_name.size() >= 3 ? header_name.substr(0, header_name.size() - 3) + ext
                                   : std::string();
  };
  const std::string candidates[] = {stem.empty() ? std::string() : stem + ".img",
                                    stem.empty() ? std::string() : stem + ".IMG",
                                    last_three("img"), last_three("IMG")};
  for (const std::string& c : candidates)
    if (!c.empty() && exists(c, status)) return c;
  proposed = candidates[3];
  return {};
}

// On success the pixel file stays open on the input stream for fio_read_bas_pixels, and retstat is
// left as it was. On failure retstat holds the open status, or 2 when the size check fails.
bool fio_open_bas_pixels(const FioBasHeader& h, const std::string& pixel_file, int& retstat,
                         int& status) {
  if (st_bad("Subroutine FIO_OPEN_BAS_PIXELS V0.1", status)) return false;
  const int opened = fio_open_input(pixel_file, "READ", status);
  if (opened != 0) {
    io_write("WARNING: Error in opening binary file", status);
    io_write("WARNING: File open status = " + fio_iw(opened, 6), status);
    io_write("         Name of required binary file: " + pixel_file, status);
    retstat = opened;
    return false;
  }
  // Only 8-bit plates use one byte a pixel; 10 bits, for example, take two.
  const int bytes = h.bits == 8 ? 1 : 2;
  // The cast comes first so that the product is formed in 64 bits: 2 bytes x 2048 x 2560 asks for
  // 10485760 bytes. The file is closed again on failure because the caller gets no image to read.
  if (!fio_input_holds(0, static_cast<std::int64_t>(bytes) * h.xsize * h.ysize, status)) {
    fio_close_input();
    retstat = 2;
    return false;
  }
  return true;
}

// Needs a header that passed fio_bas_header_usable and the file opened by fio_open_bas_pixels. It
// closes that file on each way out, even when the status is already bad.
void fio_read_bas_pixels(const FioBasHeader& h, FioImageView& view, int& status) {
  if (st_bad("Subroutine FIO_READ_BAS_PIXELS V0.1", status)) return fio_close_input();
  const int bytes = h.bits == 8 ? 1 : 2;
  const int xend = std::min(view.xmaxdat, h.xsize), yend = std::min(view.ymaxdat, h.ysize);
  // The linearising table: raw values beyond it (or below it) take its end
  // entries.
  const int entries = 1 << h.bits;
  std::vector<float> table(static_cast<std::size_t>(entries));
  const double levels = static_cast<double>(entries);
  // With sensitivity 4000 the scale is 100. For 8 bits and latitude 4, entry 128 has exponent 0
  // and gives 100, while entry 0 has exponent -2 and gives 1.
  const double scale = 100.0 * (4000.0 / h.sensitivity);
  for (int i = 0; i < entries; ++i)
    table[static_cast<std::size_t>(i)] =
        static_cast<float>(scale * std::pow(10.0, h.latitude * (i / levels - 0.5)));
  const float top = static_cast<float>(entries - 1);
  // Adding 0.5 before the cut to int rounds to the nearest entry, and clamping first keeps the
  // index inside the table: with 8 bits, 300 takes entry 255 and -3 takes entry 0.
  const auto linearise = [&table, top](float* __restrict row, int n) {
    for (int x = 0; x < n; ++x)
      row[x] = table[static_cast<std::size_t>(static_cast<int>(std::clamp(row[x] + 0.5f, 0.0f, top)))];
  };
  // The byte read borrows the same buffer, so its size is passed there as twice the element count.
  std::vector<std::int16_t> work(65536);
  if (bytes == 1)
    fio_inp_2dbyte(fio_input_stream, false, false, false, false, h.xsize, h.ysize, 1, 1, xend, yend,
                   1, 1, 1, 2 * static_cast<int>(work.size()),
                   reinterpret_cast<std::int8_t*>(work.data()), view.xmaxdat, view.ymaxdat,
                   view.xnumdat, view.ynumdat, view.data, status);
  else
    // 16-bit rows are linearised as they arrive, while they are in cache.
    fio_inp_2di2(fio_input_stream, !io_big_endian(status), false, false, false, false, h.xsize,
                 h.ysize, 1, 1, xend, yend, 1, 1, 1, static_cast<int>(work.size()), work.data(),
                 view.xmaxdat, view.ymaxdat, view.xnumdat, view.ynumdat, view.data, linearise,
                 status);
  fio_close_input();
  if (status != st_good_value) return;
  // The byte read takes no row function, so its rows are linearised here. The 16-bit rows must not
  // pass through again, as their values are no longer raw. Rows lie xmaxdat apart, but only the
  // xnumdat filled pixels are converted.
  if (bytes == 1)
    for (int y = 0; y < view.ynumdat; ++y)
      linearise(view.data + static_cast<std::int64_t>(y) * view.xmaxdat, view.xnumdat);
}
