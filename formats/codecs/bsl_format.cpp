// The BSL/OTOKO codec: header files and the images of their data-sets.
#include "formats/codecs/bsl_format.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/codecs/fixed_fields.h"
#include "formats/codecs/raw_blocks.h"
#include "formats/codecs/stream_io.h"
#include "services/byte_order.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Takes CR as well as LF off the end, so a line from a CR LF file leaves no stray character in its
// last token or in the file name.
std::string without_line_end(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

// A whole token as an integer.
bool integer_token(const std::string& token, int& value) {
  // Takes digits with one optional leading sign: "+12" gives 12, while "", "-" and "1.5" are
  // refused. `value` is written on success alone.
  if (token.empty()) return false;
  std::size_t at = token[0] == '-' || token[0] == '+' ? 1 : 0;
  if (at == token.size()) return false;
  long long v = 0;
  for (; at < token.size(); ++at) {
    if (token[at] < '0' || token[at] > '9') return false;
    v = v * 10 + (token[at] - '0');
    // Testing after each digit keeps v small enough that the next multiplication by 10 cannot
    // overflow. The bound applies before the sign, so -2147483648 is refused too.
    if (v > 2147483647LL) return false;
  }
  value = static_cast<int>(token[0] == '-' ? -v : v);
  return true;
}

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> tokens;
  std::string token;
  // The added blank closes the last token, which would otherwise be lost. Runs of separators give
  // no empty tokens, so "512,  512" yields two.
  for (char c : line + " ") {
    if (c == ' ' || c == ',' || c == '\t') {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token += c;
    }
  }
  return tokens;
}

// The data-sets of the open header; an empty message when it is sound.
std::string survey(int stream_id, std::vector<FioBslDataSet>& sets, int& status) {
  int result = 0;
  std::string line;
  // The first two lines carry no sizes, so they are read and dropped; fio_write_bslheader puts the
  // title and a blank line there.
  for (int i = 0; i < 2; ++i) {
    fio_asciireadc(stream_id, 257, result, line);
    if (result != 0) return "WARNING: Could not input number of X-pixels";
  }
  // Each turn takes two lines, the integers and then the file name. A first line that cannot be
  // read ends the list normally; a missing second line is a fault.
  while (true) {
    fio_asciireadc(stream_id, 257, result, line);
    if (result != 0) break;
    const std::vector<std::string> tokens = split(without_line_end(line));
    if (tokens.size() > 20) return "WARNING: Could not input header file information.";
    FioBslDataSet set;
    // The order is that of the integers on the line, and faults[] must keep step with it. "512 256
    // 10 1 4" gives 512 columns, 256 rows, 10 images, byte order 1 and type 4; later tokens are
    // ignored.
    int* items[] = {&set.columns, &set.rows, &set.images, &set.byte_order, &set.type};
    const char* faults[] = {"WARNING: Could not input number of X-pixels",
                            "WARNING: Could not input number of Y-pixels",
                            "WARNING: Could not input frame number",
                            "WARNING: Could not input file byte ordering",
                            "WARNING: Could not input data type"};
    for (int i = 0; i < 5; ++i) {
      // The three sizes are known at this point, so they are reported even when the byte order or
      // type then proves unreadable.
      if (i == 3) {
        io_write("INFO: Data-set (\"memory\")" + fio_field_i(static_cast<int>(sets.size()) + 1, 2) +
                     " contains " + fio_field_i(set.images, 2) + " image(s) of " +
                     fio_field_i(set.columns, 6) + " x " + fio_field_i(set.rows, 6) + " pixels",
                 status);
      }
      if (static_cast<std::size_t>(i) >= tokens.size() || !integer_token(tokens[i], *items[i]))
        return faults[i];
    }
    fio_asciireadc(stream_id, 257, result, line);
    if (result != 0) return "WARNING: Could not input header file information.";
    set.name = without_line_end(line);
    // Cuts the blanks that pad the name; a name of blanks alone becomes empty.
    const std::size_t end = set.name.find_last_not_of(' ');
    set.name = end == std::string::npos ? std::string() : set.name.substr(0, end + 1);
    // Stored once both lines are read, so `sets` never holds a half-filled entry after a fault.
    sets.push_back(set);
  }
  if (sets.empty()) return "WARNING: Could not input number of X-pixels";
  return {};
}

}  // namespace

void fio_in_bslheader(int stream_id, std::vector<FioBslDataSet>& sets, std::string& fault,
                      int& status) {
  if (st_bad("Subroutine FIO_IN_BSLHEADER V0.1", status)) return;
  sets.clear();
  fault = survey(stream_id, sets, status);
}

void fio_read_bsl_image(int stream_id, const FioBslDataSet& set, int image, FioImageView& view,
                        int& retstat, int& status) {
  static constexpr const char* position = "Subroutine FIO_READ_BSL_IMAGE V0.1";
  if (st_bad(position, status)) return;
  if (view.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (view.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  // Stands for the two refusals below. The returns above leave retstat as the caller passed it.
  retstat = fio_bsl_unreadable;
  if (set.type != 0 && set.type != 3 && set.type != 4) return;
  if (set.columns < 1 || set.rows < 1 || image < 1 || image > set.images) return;
  // Swaps when file and machine differ: byte order 0 on a little-endian machine gives true !=
  // false, so swap. Any nonzero byte order counts as little-endian.
  const bool swap = (set.byte_order == 0) != io_big_endian(status);
  const int value_size = set.type == 0 ? 4 : 2;
  const std::int64_t image_bytes =
      static_cast<std::int64_t>(set.columns) * set.rows * value_size;
  // Images follow one another without gaps, and the position is 1-based. For 512 x 512 2-byte
  // values an image takes 524288 bytes, so image 3 starts at 1048577 and the file must hold
  // 1572864 bytes.
  const std::int64_t start = 1 + (image - 1) * image_bytes;
  // A data file too short for the chosen image is refused before the
  // array is touched.
  const std::int64_t size = stream_id == fio_input_stream ? fio_input_file_size() : -1;
  // A size of -1, as for any stream but fio_input_stream, also ends here as too short.
  if (size < start - 1 + image_bytes) return void(retstat = fio_bsl_short);
  const int xend = std::min(set.columns, view.xmaxdat), yend = std::min(set.rows, view.ymaxdat);
  // The readers work on copies of the size and on a status of their own, so a failed read changes
  // neither the view's size nor the caller's status.
  int nx = view.xnumdat, ny = view.ynumdat;
  int read_status = st_good_value;
  if (set.type == 0) {
    std::vector<float> buffer(1024);
    fio_inp_2dr4(stream_id, swap, false, false, false, set.columns, set.rows, 1, 1, xend, yend, 1,
                 1, start, 1024, buffer.data(), view.xmaxdat, view.ymaxdat, nx, ny, view.data,
                 read_status);
  } else {
    std::vector<std::int16_t> buffer(2048);
    fio_inp_2di2(stream_id, swap, set.type == 3, false, false, false, set.columns, set.rows, 1, 1,
                 xend, yend, 1, 1, start, 2048, buffer.data(), view.xmaxdat, view.ymaxdat, nx, ny,
                 view.data, read_status);
  }
  if (read_status != st_good_value) return void(retstat = fio_bsl_read_failed);
  view.xnumdat = nx;
  view.ynumdat = ny;
  retstat = 0;
}

void fio_write_bslheader(std::FILE* file, const std::string& title, int columns, int rows,
                         const std::string& data_name, int& retstat, int& status) {
  if (st_bad("Subroutine FIO_WRITE_BSLHEADER V0.1", status)) return;
  const std::size_t end = title.find_last_not_of(' ');
  std::string text = (end == std::string::npos ? std::string() : title.substr(0, end + 1)) + "\n";
  text += " \n";
  // One image, byte order 1 on a little-endian machine, type 0 for the 4-byte reals that
  // fio_write_bsl_image writes. The order matches what survey reads back.
  const int words[10] = {columns, rows, 1, io_big_endian(status) ? 0 : 1, 0, 0, 0, 0, 0, 0};
  for (int w : words) fio_append_i(text, w, 8);
  text += '\n';
  std::string padded = data_name;
  // Pads to 80 but never shortens: a longer name is written whole.
  padded.resize(std::max<std::size_t>(80, padded.size()), ' ');
  text += padded + "\n";
  // Flushing here brings a failure of the buffered write into retstat instead of leaving it for
  // the close.
  const bool written =
      std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
  retstat = written ? 0 : 2;
}

void fio_write_bsl_image(std::FILE* file, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm,
                         int xendelm, int yendelm, const float* data, int& retstat,
                         int& status) {
  static constexpr const char* position = "Subroutine FIO_WRITE_BSL_IMAGE V0.1";
  if (st_bad(position, status)) return;
  if (fio_bad_region(position, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, status))
    return;
  const int columns = xendelm - xstrelm + 1;
  bool written = true;
  for (int y = ystrelm; y <= yendelm && written; ++y) {
    // Start elements are 1-based and rows lie xmaxdat apart in the array: with xmaxdat 1000,
    // xstrelm 11 and y 3 the row starts at element 2010. Each row is written separately because
    // the region may be narrower than the array.
    const float* row = data + static_cast<std::ptrdiff_t>(y - 1) * xmaxdat + (xstrelm - 1);
    written = std::fwrite(row, sizeof(float), static_cast<std::size_t>(columns), file) ==
              static_cast<std::size_t>(columns);
  }
  written = written && std::fflush(file) == 0;
  retstat = written ? 0 : 2;
}
