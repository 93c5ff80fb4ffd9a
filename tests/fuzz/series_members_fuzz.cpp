// The loop a series command runs through its members, on arbitrary members:
// the first byte picks the series' format, the second the count of members
// (2 to 4), and the rest is cut into that many files. The first member read
// sets the size every later one must have: a member taken is of that size
// with the first file's whole image, a member left out is skipped by name
// with the status good and the pass going, the counts add up, and the input
// stream is closed after every member.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/codecs/formats_kept.h"
#include "formats/codecs/stream_io.h"
#include "io_menus/gui_image_io.h"
#include "series/file_series.h"
#include "tests/fuzz/detector_fuzz_check.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// A folder of this process's own for the members, removed at exit.
struct MemberFolder {
  std::string path;
  MemberFolder() {
    const char* dir = std::getenv("TMPDIR");
    path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/venso_series_XXXXXX";
    if (mkdtemp(path.data()) == nullptr) std::abort();
  }
  ~MemberFolder() {
    for (int k = 1; k <= 4; ++k) unlink(member(k).c_str());
    rmdir(path.c_str());
  }
  std::string member(int k) const { return path + "/run_" + std::to_string(k) + ".img"; }
};

void write_member(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) std::abort();
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static const MemberFolder folder;
  const int n = 2 + data[1] % 3;
  const std::size_t piece = (size - 2) / static_cast<std::size_t>(n);
  for (int k = 1; k <= n; ++k) {
    const std::size_t from = 2 + static_cast<std::size_t>(k - 1) * piece;
    write_member(folder.member(k), data + from, k == n ? size - from : piece);
  }
  fuzz_no_answers();
  vso_formats_kept_reset();

  VsoSeriesDefinition series;
  series.result = 0;
  series.first_file = folder.member(1);
  series.last_file = folder.member(n);
  series.prefix = folder.path + "/run_";
  series.start = 1;
  series.end = n;
  series.variable_width = true;
  series.extension = ".img";
  series.format = fuzz_series_formats[data[0] % fuzz_series_formats.size()];

  ReaderArrays a(6, 4);
  VsoDataSet into = reader_set(a);
  int status = fuzz_good_status();
  VsoSeriesRun run(series, status);
  if (run.count() != n) __builtin_trap();
  int taken = 0, want_x = 0, want_y = 0;
  for (int k = 0; k < n; ++k) {
    const bool read = run.read(k, into, want_x, want_y, status);
    if (io_file_in.open || status != st_good_value || !run.going()) __builtin_trap();
    // A member not input passes for nothing, whatever the reader left.
    if (!read) {
      if (into.defined) __builtin_trap();
      continue;
    }
    if (!into.defined) __builtin_trap();
    ++taken;
    if (want_x == 0) {
      // The first member read is the series' reference.
      fio_input_image_size(series.image_x, series.image_y);
      want_x = into.xnumdat;
      want_y = into.ynumdat;
      continue;
    }
    int image_x = 0, image_y = 0;
    fio_input_image_size(image_x, image_y);
    if (into.xnumdat != want_x || into.ynumdat != want_y || image_x != series.image_x ||
        image_y != series.image_y)
      __builtin_trap();
  }
  if (io_file_in.open || status != st_good_value) __builtin_trap();
  run.finish(status);
  if (status != st_good_value || run.used() != taken) __builtin_trap();
  return 0;
}
