// Writing and reading a 4096 x 4096 ".vso" file (64 MiB of reals) through
// the page cache, against a plain write and read of the same bytes in the
// same run.
//
// Target: each within a factor of 2 of its plain counterpart
// (BM_VsoWrite / BM_PlainWrite and BM_VsoRead / BM_PlainRead).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "formats/codecs/own_format.h"
#include "formats/dialogues/format_readers.h"
#include "services/status.h"

namespace {

// Times writing and reading one shared test image as a .vso file and as bare floats, so that the
// two costs can be set against each other. The write cases build the image first and then rewrite
// the same file on every pass of the timed loop; the read cases write their file once beforehand,
// so only reading is timed. Each case has its own file name and removes the file after its loop.
constexpr int size = 4096;

// The values are whole numbers from 0 to 65535, which a float holds exactly; the pattern repeats
// every 16 rows, since 16 x 4096 = 65536. The axes stay zero.
struct Image {
  std::vector<float> data = std::vector<float>(static_cast<std::size_t>(size) * size);
  std::vector<float> x_axis = std::vector<float>(size), y_axis = std::vector<float>(size);
  Image() {
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<float>(i % 65536);
  }
};

Image& image() {
  static Image im;
  return im;
}

// The process id keeps two runs at the same time from sharing a file; within a run the caller's
// name must be unique.
std::string path(const char* name) {
  return "/tmp/venso_bench_" + std::to_string(getpid()) + "_" + name;
}

void write_vso(const std::string& file) {
  Image& im = image();
  int status = st_good_value, retstat = 0;
  fio_write_venso_file(file, size, size, 1, 1, size, size, im.x_axis.data(), im.y_axis.data(),
                       im.data.data(), nullptr, "bench", "x", "y", "z", false, 1e-4f, 1e-4f,
                       retstat, status);
}

void write_plain(const std::string& file) {
  Image& im = image();
  std::FILE* f = std::fopen(file.c_str(), "wb");
  std::fwrite(im.data.data(), sizeof(float), im.data.size(), f);
  std::fclose(f);
}

void BM_PlainWrite(benchmark::State& state) {
  image();  // built before the clock runs
  const std::string file = path("plain");
  for (auto _ : state) write_plain(file);
  std::remove(file.c_str());
  state.SetBytesProcessed(state.iterations() * std::int64_t{size} * size * 4);
}

void BM_VsoWrite(benchmark::State& state) {
  image();
  const std::string file = path("w.vso");
  for (auto _ : state) write_vso(file);
  std::remove(file.c_str());
  state.SetBytesProcessed(state.iterations() * std::int64_t{size} * size * 4);
}

void BM_PlainRead(benchmark::State& state) {
  const std::string file = path("plain_r");
  write_plain(file);
  std::vector<float> in(static_cast<std::size_t>(size) * size);
  for (auto _ : state) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    benchmark::DoNotOptimize(std::fread(in.data(), sizeof(float), in.size(), f));
    std::fclose(f);
  }
  std::remove(file.c_str());
  state.SetBytesProcessed(state.iterations() * std::int64_t{size} * size * 4);
}

void BM_VsoRead(benchmark::State& state) {
  const std::string file = path("r.vso");
  write_vso(file);
  // A separate Image receives the data, so reading does not overwrite the shared one. It must
  // outlive the set, which only points into its vectors.
  Image in;
  VsoDataSet set;
  set.xmaxdat = set.ymaxdat = size;
  set.x_axis = in.x_axis.data();
  set.y_axis = in.y_axis.data();
  set.data = in.data.data();
  for (auto _ : state) {
    // The status and the read request start fresh on each pass, so nothing carries over from the
    // pass before.
    int status = st_good_value;
    FioInputRead read;
    read.gui = true;
    read.file_name = file;
    fio_in_venso(read, set, status);
    benchmark::DoNotOptimize(in.data.data());
  }
  std::remove(file.c_str());
  state.SetBytesProcessed(state.iterations() * std::int64_t{size} * size * 4);
}

BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VsoWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VsoRead)->Unit(benchmark::kMillisecond);

}  // namespace
