// TARVO and raw binary files of 4096 x 4096 pixels, and 2-D text input of
// 2048 x 2048 values, each against a reference in the same run.
//
// Targets:
//  - BM_TarvoWrite / BM_PlainWrite4 and BM_TarvoRead / BM_PlainRead4 within 2x
//    (the same 64 MiB of reals written or read with stdio);
//  - BM_BinaryWrite2 / BM_PlainWrite2 and BM_BinaryRead2 / BM_PlainRead2 within
//    2x (32 MiB of 2-byte integers; the binary writer also scales, rounds and
//    orders the bytes);
//  - BM_AsciiRead / BM_Strtod within 3x (the same text, strtod alone).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/codecs/ascii_2d.h"
#include "formats/codecs/raw_binary.h"
#include "formats/codecs/tarvo_format.h"
#include "formats/dialogues/format_readers.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "tests/formats/format_fixtures.h"

namespace {

// Compares the TARVO, raw binary and text codecs with stdio or strtod doing the same amount of
// work. The file cases share one image of floats, from which the 2-byte cases derive their
// integers, and the two text cases share one string. Input files, buffers and settings are
// prepared before each timed loop, and files are removed after it. The codec cases check the
// result code on each pass, except the TARVO writer's. The text reader also needs standard output
// redirected around its loop and restored afterwards.
constexpr int size = 4096;
// 16,777,216 pixels, held in 64 bits so that the byte totals, multiplied by the iteration count,
// are computed in 64 bits too.
constexpr std::int64_t pixels = std::int64_t{size} * size;

// The values run from 0 to 65535 and start again, so they are exact as floats and also fit an
// unsigned 16-bit integer, which shorts() relies on.
struct Current {
  std::vector<float> data = std::vector<float>(static_cast<std::size_t>(pixels));
  std::vector<float> x_axis = std::vector<float>(size), y_axis = std::vector<float>(size);
  Current() {
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<float>(i % 65536);
  }
};

// Built on the first call and then kept, so the cases call it ahead of their loops to leave the
// filling out of the timing.
Current& current() {
  static Current c;
  return c;
}

std::string path(const char* name) {
  return "/tmp/venso_bench_" + std::to_string(getpid()) + "_" + name;
}

// The length n is in bytes, not elements: callers multiply by 4 for reals and by 2 for shorts.
void write_plain(const std::string& file, const void* bytes, std::size_t n) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  std::fwrite(bytes, 1, n, f);
  std::fclose(f);
}

void read_plain(const std::string& file, void* bytes, std::size_t n) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  benchmark::DoNotOptimize(std::fread(bytes, 1, n, f));
  std::fclose(f);
}

void BM_PlainWrite4(benchmark::State& state) {
  Current& c = current();
  const std::string file = path("plain4");
  for (auto _ : state) write_plain(file, c.data.data(), c.data.size() * 4);
  std::remove(file.c_str());
  state.SetBytesProcessed(state.iterations() * pixels * 4);
}

void BM_TarvoWrite(benchmark::State& state) {
  Current& c = current();
  const std::string file = path("w.kdf");
  for (auto _ : state) {
    int retstat = 0, status = st_good_value;
    fio_write_tarvo_file(file, size, size, 1, 1, size, size, c.data.data(), retstat, status);
  }
  std::remove(file.c_str());
  state.SetBytesProcessed(state.iterations() * pixels * 4);
}

void BM_PlainRead4(benchmark::State& state) {
  Current& c = current();
  const std::string file = path("plain4_r");
  write_plain(file, c.data.data(), c.data.size() * 4);
  std::vector<float> in(c.data.size());
  for (auto _ : state) read_plain(file, in.data(), in.size() * 4);
  std::remove(file.c_str());
  state.SetBytesProcessed(state.iterations() * pixels * 4);
}

void BM_TarvoRead(benchmark::State& state) {
  Current& c = current();
  const std::string file = path("r.kdf");
  int retstat = 0, status = st_good_value;
  fio_write_tarvo_file(file, size, size, 1, 1, size, size, c.data.data(), retstat, status);
  // Allocated once outside the loop, so the passes reuse the same memory and allocation is not
  // timed.
  std::vector<float> data(c.data.size()), x(size), y(size);
  for (auto _ : state) {
    // The request and the set are built again on each pass, so the reader never starts from what
    // an earlier pass left in them.
    FioInputRead read = given_read(file);
    VsoDataSet set = array_set(size, size, x.data(), y.data(), data.data());
    status = st_good_value;
    fio_in_tarvo(read, set, status);
    if (read.retstat != 0) state.SkipWithError("TARVO read failed");
  }
  std::remove(file.c_str());
  state.SetBytesProcessed(state.iterations() * pixels * 4);
}

// The conversion loses nothing because the image stays within 0 to 65535: element 65535 gives
// 65535, and element 65536 is already 0 in the image.
std::vector<std::uint16_t> shorts() {
  const Current& c = current();
  std::vector<std::uint16_t> s(c.data.size());
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::uint16_t>(c.data[i]);
  return s;
}

void BM_PlainWrite2(benchmark::State& state) {
  const std::vector<std::uint16_t> s = shorts();
  const std::string file = path("plain2");
  for (auto _ : state) write_plain(file, s.data(), s.size() * 2);
  std::remove(file.c_str());
  state.SetBytesProcessed(state.iterations() * pixels * 2);
}

void BM_BinaryWrite2(benchmark::State& state) {
  Current& c = current();
  const std::string file = path("w.bin");
  BinaryFileLayout layout;
  // One record is one image row: 4096 pixels of 2 bytes, 8192 bytes.
  layout.record_length = 2 * size;
  layout.value_size = 2;
  layout.big_endian = false;
  for (auto _ : state) {
    int retstat = 0, status = st_good_value;
    fio_write_binary_file(file, size, size, 1, 1, size, size, c.data.data(), layout, retstat,
                          status);
    if (retstat != 0) state.SkipWithError("binary write failed");
  }
  std::remove(file.c_str());
  state.SetBytesProcessed(state.iterations() * pixels * 2);
}

void BM_PlainRead2(benchmark::State& state) {
  // Not const, because the same vector is first written to the file and then serves as the buffer
  // the file is read back into.
  std::vector<std::uint16_t> s = shorts();
  const std::string file = path("plain2_r");
  write_plain(file, s.data(), s.size() * 2);
  for (auto _ : state) read_plain(file, s.data(), s.size() * 2);
  std::remove(file.c_str());
  state.SetBytesProcessed(state.iterations() * pixels * 2);
}

void BM_BinaryRead2(benchmark::State& state) {
  const std::vector<std::uint16_t> s = shorts();
  const std::string file = path("r.bin");
  write_plain(file, s.data(), s.size() * 2);
  int result = 0, status = st_good_value;
  // The file holds bare pixels with no header to describe them, so the value type, start and byte
  // order are put into the settings before the loop.
  const std::string type = "INTEGER (2-BYTE)";
  io_set_keyvalue("IN_BIN_DATA_TYPE", static_cast<int>(type.size()), type, result, status);
  io_set_ikeyvalue("IN_BIN_START", 1, result, status);
  io_set_lkeyvalue("IN_BIN_SWAP", false, result, status);
  std::vector<float> data(s.size()), x(size), y(size);
  for (auto _ : state) {
    FioInputRead read = given_read(file, false);
    read.input_options = false;
    VsoDataSet set = array_set(size, size, x.data(), y.data(), data.data());
    status = st_good_value;
    // Without the dialogue the layout is the program arrays' size.
    fio_in_binary(read, set, status);
    if (read.retstat != 0) state.SkipWithError("binary read failed");
  }
  std::remove(file.c_str());
  state.SetBytesProcessed(state.iterations() * pixels * 2);
}

constexpr int text_size = 2048;

// The text is built once and shared, so both text cases parse the same 2048 x 2048 numbers.
const std::string& ascii_text() {
  static const std::string text = [] {
    std::string t;
    char number[32];
    for (int j = 0; j < text_size; ++j) {
      for (int i = 0; i < text_size; ++i) {
        // The integer remainder is taken before the scaling: i = 1, j = 0 gives 7 x 0.37, written
        // as "2.59 ". The largest sum here is 20 x 2047 = 40940, giving 15147.8, so the remainder
        // does not yet wrap at this size.
        std::snprintf(number, sizeof number, "%.6g ", (i * 7 + j * 13) % 100000 * 0.37);
        t += number;
      }
      t += '\n';
    }
    return t;
  }();
  return text;
}

void BM_Strtod(benchmark::State& state) {
  const std::string& text = ascii_text();
  for (auto _ : state) {
    const char* p = text.c_str();
    char* end = nullptr;
    double sum = 0;
    // strtod skips leading white space, line ends included, so one flat count over the values is
    // enough and rows need no handling. Each call leaves end just past the number, where the next
    // one starts.
    for (int k = 0; k < text_size * text_size; ++k) {
      sum += std::strtod(p, &end);
      p = end;
    }
    // Marks the sum as used, so the compiler cannot discard the additions.
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * text_size * text_size);
}

void BM_AsciiRead(benchmark::State& state) {
  // A copy of its own, since fmemopen takes a pointer to non-const memory and the shared text is
  // const.
  std::string text = ascii_text();
  // The progress lines (one per 2000 values) go to the null device instead
  // of the benchmark's report.
  std::fflush(stdout);
  // Keeps a duplicate of the real standard output, because dup2 below replaces the descriptor and
  // this is the only way back to it.
  const int saved_out = dup(STDOUT_FILENO);
  const int null_out = open("/dev/null", O_WRONLY);
  dup2(null_out, STDOUT_FILENO);
  std::vector<float> values;
  for (auto _ : state) {
    // A new memory stream on each pass starts at the first number again and keeps the disk out of
    // the measurement.
    std::FILE* file = fmemopen(text.data(), text.size(), "r");
    int status = st_good_value;
    const int result =
        fio_2dascii_values(file, text_size, text_size, 0, text_size, text_size, values, status);
    std::fclose(file);
    if (result != 0) state.SkipWithError("text read failed");
  }
  // Flushed while the descriptor still points at the null device; after the restore, buffered
  // progress lines would land in the report.
  std::fflush(stdout);
  dup2(saved_out, STDOUT_FILENO);
  close(null_out);
  close(saved_out);
  // Counts values rather than bytes, as BM_Strtod does, so the two rates compare directly.
  state.SetItemsProcessed(state.iterations() * text_size * text_size);
}

// Each reference is registered just before the codec case it is compared with, which puts the pair
// side by side in the report.
BENCHMARK(BM_PlainWrite4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TarvoWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TarvoRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWrite2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryWrite2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinaryRead2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Strtod)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AsciiRead)->Unit(benchmark::kMillisecond);

}  // namespace
