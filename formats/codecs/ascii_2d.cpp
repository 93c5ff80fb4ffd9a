// The codec of 2-D text files: the scan of the values and the writing of a
// region, on a file the caller has opened.
#include "formats/codecs/ascii_2d.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats/codecs/raw_blocks.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"
#include "services/text_to_number.h"
#include "services/tokens.h"

FioLineReader::~FioLineReader() { std::free(line_); }

bool FioLineReader::next(std::string_view& line) {
  // Read byte by byte rather than by fgets: a NUL byte in a line would end
  // fgets' text there and lose the rest of the line.
  flockfile(file_);
  // The rest of a line cut at the longest line is passed over first.
  if (cut_) {
    int c = 0;
    while ((c = getc_unlocked(file_)) != EOF && c != '\n') {
    }
  }
  cut_ = false;
  std::size_t used = 0;
  bool ended = false;  // a line end read
  while (used < io_max_line_length) {
    if (used == capacity_) {
      const std::size_t grown =
          std::min(std::max<std::size_t>(2 * capacity_, 65536), io_max_line_length);
      char* bigger = static_cast<char*>(std::realloc(line_, grown));
      if (bigger == nullptr) {
        funlockfile(file_);
        failed_ = true;
        return false;
      }
      line_ = bigger;
      capacity_ = grown;
    }
    const int c = getc_unlocked(file_);
    if (c == EOF) break;
    if (c == '\n') {
      ended = true;
      break;
    }
    line_[used++] = static_cast<char>(c);
  }
  // Reading stops at the longest line: a file without line ends is never
  // read whole into one line. A line of exactly that length whose end
  // follows is whole.
  if (!ended && used == io_max_line_length) {
    const int c = getc_unlocked(file_);
    if (c == '\n') ended = true;
    else if (c != EOF) {
      ungetc(c, file_);
      cut_ = true;
    }
  }
  const bool error = std::ferror(file_) != 0;
  funlockfile(file_);
  if (used == 0 && !ended) {
    failed_ = error;
    return false;
  }
  ++number_;
  while (used > 0 && line_[used - 1] == '\r') --used;
  line = std::string_view(line_ == nullptr ? "" : line_, used);
  return true;
}

namespace {

std::string format(const char* pattern, auto... values) {
  char text[160];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

// A token is cut to this many characters before it is converted.
constexpr std::size_t token_length = 30;

// The value of a token as the command language's text-to-real reads it; the
// plain decimal forms take a fast road of the same result.
bool token_value(std::string_view token, float& value, int& status) {
  token = token.substr(0, std::min(token.size(), token_length));
  std::string_view digits = token;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  bool plain = !digits.empty();
  for (char c : digits)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+'))
      plain = false;
  if (plain) {
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc() && end == digits.data() + digits.size()) return true;
  }
  bool found = false;
  io_toktr(token, found, value, status);
  return found;
}

class Separators {
 public:
  Separators() {
    const int n = std::clamp(io_separators, 0, static_cast<int>(io_cseparators.size()));
    for (int i = 0; i < n; ++i) table_[static_cast<unsigned char>(io_cseparators[i])] = true;
  }
  bool operator()(char c) const { return table_[static_cast<unsigned char>(c)]; }

 private:
  std::array<bool, 256> table_{};
};

// An I8 field: the value rounded half away from zero, asterisks when it
// does not fit (NaN included).
void integer_field(float value, char* out) {
  const double rounded = std::round(static_cast<double>(value));
  if (!(rounded >= -9999999.0 && rounded <= 99999999.0)) {
    std::memcpy(out, "********", 8);
    return;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%8lld", static_cast<long long>(rounded));
  std::memcpy(out, text, 8);
}

// The values of a line beyond the longest line are not input: a number may
// be cut in two there.
void warn_cut(int line_number, int& status) {
  io_write("WARNING: Line " + std::to_string(line_number) + " of the input file is longer than " +
               std::to_string(io_max_line_length) + " characters: the rest of it is not input",
           status);
}

}  // namespace

int fio_2dascii_values(std::FILE* file, int nx, int ny, int ignore, int keep_x, int keep_y,
                       std::vector<float>& values, int& status) {
  if (st_bad("Subroutine FIO_2DASCII_VALUES V0.1", status)) return 2;
  FioLineReader lines(file);
  std::string_view line;
  bool ended = false;
  for (int i = 0; i < ignore && !ended; ++i) ended = !lines.next(line);

  values.assign(static_cast<std::size_t>(keep_x) * keep_y, 0.0f);
  const Separators separator;
  const std::int64_t total = static_cast<std::int64_t>(nx) * ny;
  std::size_t at = 0;
  line = std::string_view();
  std::int64_t count = 0;
  for (int j = 0; j < keep_y && !ended; ++j) {
    float* row = values.data() + static_cast<std::size_t>(j) * keep_x;
    for (int i = 0; i < nx;) {
      while (at < line.size() && separator(line[at])) ++at;
      if (at >= line.size()) {
        if (!lines.next(line)) {
          ended = true;
          break;
        }
        if (lines.cut()) warn_cut(lines.number(), status);
        at = 0;
        continue;
      }
      std::size_t end = at;
      while (end < line.size() && !separator(line[end])) ++end;
      const std::string_view token = line.substr(at, end - at);
      at = end;
      float value = 0.0f;
      if (!token_value(token, value, status)) {
        io_write("WARNING: Failed to convert:         " + std::string(token), status);
        io_write("         on line " + format("%5d", lines.number()) + " of input file", status);
        continue;
      }
      if (i < keep_x) row[i] = value;
      ++i;
      if (++count % 2000 == 0)
        io_write(format("INFO: Number of values input = %10lld (%3d%%)",
                        static_cast<long long>(count), static_cast<int>(count * 100 / total)),
                 status);
    }
  }
  if (lines.failed()) {
    io_write("WARNING: Error reading the input file", status);
    return 2;
  }
  if (ended) {
    io_write("WARNING: The file ended before all of the values were input", status);
    return 1;
  }
  return 0;
}

void fio_write_2dascii(std::FILE* file, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm,
                       int xendelm, int yendelm, const float* data, bool integers, int& retstat,
                       int& status) {
  static constexpr const char* position = "Subroutine FIO_WRITE_2DASCII V0.1";
  if (st_bad(position, status)) return;
  if (fio_bad_region(position, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, status))
    return;
  const int nx = xendelm - xstrelm + 1, ny = yendelm - ystrelm + 1;
  std::string text = "(ROQ)^2 2-D text output of image region:\n";
  text += format("Number of pixels in X direction = %10d\n", nx);
  text += format("Number of pixels in Y direction = %10d\n", ny);
  text += format("X starting pixel of ROI = %10d\n", xstrelm);
  text += format("Y starting pixel of ROI = %10d\n", ystrelm);
  text += "ROI pixel values follow (X-direction changing fastest, bottom left first):\n";
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();

  const int per_line = integers ? 10 : 4;
  const int width = integers ? 8 : 15;
  // Lines are formatted into one buffer, written when it fills.
  std::vector<char> buffer;
  buffer.reserve(1 << 16);
  char field[32];
  long long in_line = 0;
  for (int y = ystrelm; y <= yendelm && ok; ++y) {
    const float* row = data + static_cast<std::int64_t>(y - 1) * xmaxdat;
    for (int x = xstrelm; x <= xendelm; ++x) {
      if (integers) integer_field(row[x - 1], field);
      else std::snprintf(field, sizeof field, " %14.7E", static_cast<double>(row[x - 1]));
      buffer.insert(buffer.end(), field, field + width);
      if (++in_line == per_line) {
        buffer.push_back('\n');
        in_line = 0;
      }
    }
    if (buffer.size() > (1 << 16) - 256) {
      ok = std::fwrite(buffer.data(), 1, buffer.size(), file) == buffer.size();
      buffer.clear();
    }
  }
  if (in_line != 0) buffer.push_back('\n');
  if (ok && !buffer.empty()) ok = std::fwrite(buffer.data(), 1, buffer.size(), file) == buffer.size();
  retstat = ok && std::fflush(file) == 0 ? 0 : 2;
}
