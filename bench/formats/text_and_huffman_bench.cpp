// Huffman coding and decoding of a 2048 x 2048 image of the 16-bit range,
// and the spread-sheet and powder CIF writers of 16 M values, each against
// a reference in the same run.
//
// Targets: BM_HuffmanEncode and BM_HuffmanDecode each within 20x of
// BM_MemcpyImage (a copy of the same 16-bit image); BM_SpreadSheet16M and
// BM_PowderCif16M within 2x of BM_SnprintfLoop16M (the same numbers formatted
// by a plain snprintf loop). The coded files live in /dev/shm (memory) and
// the text writers write to /dev/null, so that the disk does not set the pace
// of what is measured; the coder's own file input and output still is.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "formats/codecs/huffman_coder.h"
#include "formats/codecs/stream_io.h"
#include "formats/dialogues/format_writers.h"
#include "services/status.h"

namespace {

constexpr int side = 2048;
constexpr int text_values = 4096 * 4096;

const std::vector<std::uint16_t>& image() {
  static const std::vector<std::uint16_t> im = [] {
    std::vector<std::uint16_t> v(static_cast<std::size_t>(side) * side);
    std::mt19937 random(5);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x)
        v[static_cast<std::size_t>(y) * side + x] =
            static_cast<std::uint16_t>(8000 + 6 * x + 4 * y + (x * y) % 700 + random() % 64);
    return v;
  }();
  return im;
}

const std::vector<float>& text_data() {
  static const std::vector<float> v = [] {
    std::vector<float> d(text_values);
    for (int i = 0; i < text_values; ++i) d[i] = 0.37f * static_cast<float>(i % 100003) - 99.0f;
    return d;
  }();
  return v;
}

std::string path(const char* name) {
  return "/dev/shm/venso_bench_" + std::to_string(getpid()) + "_" + name;
}

void encode(const std::string& file, int predictor) {
  std::vector<int> lengths(fio_huffman_table_size), codes(fio_huffman_table_size);
  int opened = 1, stream = 0, status = st_good_value, result = 0, closed = 0;
  fio_fileopen(file, "WRITE", opened, stream, status);
  fio_out_2di2c(2, 0, predictor, -127, 127, side, side, 1, 1, side, side, image().data(),
                lengths.data(), codes.data(), result);
  fio_fileclosec(fio_output_stream, closed);
  if (result != 0) std::abort();
}

void BM_MemcpyImage(benchmark::State& state) {
  const std::vector<std::uint16_t>& im = image();
  std::vector<std::uint16_t> copy(im.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), im.data(), im.size() * sizeof(std::uint16_t));
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyImage)->Unit(benchmark::kMillisecond);

void BM_HuffmanEncode(benchmark::State& state) {
  const std::string file = path("encode.huf");
  for (auto _ : state) encode(file, static_cast<int>(state.range(0)));
  unlink(file.c_str());
}
BENCHMARK(BM_HuffmanEncode)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_HuffmanDecode(benchmark::State& state) {
  const std::string file = path("decode.huf");
  encode(file, static_cast<int>(state.range(0)));
  std::vector<std::uint16_t> back(static_cast<std::size_t>(side) * side);
  std::fflush(stdout);
  const int kept = dup(STDOUT_FILENO);  // the decoder's two lines go to /dev/null
  std::FILE* quiet = std::freopen("/dev/null", "w", stdout);
  for (auto _ : state) {
    int opened = 1, stream = 0, status = st_good_value, result = 0, closed = 0, nx = 0, ny = 0;
    fio_fileopen(file, "READ", opened, stream, status);
    fio_in_2di2c(1, side, side, nx, ny, back.data(), result);
    fio_fileclosec(fio_input_stream, closed);
    if (result != 0) std::abort();
  }
  std::fflush(stdout);
  dup2(kept, STDOUT_FILENO);
  close(kept);
  (void)quiet;
  if (back != image()) std::abort();
  unlink(file.c_str());
}
BENCHMARK(BM_HuffmanDecode)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_SnprintfLoop16M(benchmark::State& state) {
  const std::vector<float>& d = text_data();
  std::vector<char> line(13 * 4096 + 16);
  for (auto _ : state) {
    std::FILE* sink = std::fopen("/dev/null", "w");
    for (int y = 0; y < 4096; ++y) {
      char* at = line.data();
      for (int x = 0; x < 4096; ++x)
        at += std::snprintf(at, 14, "%12.5E ", static_cast<double>(d[y * 4096 + x]));
      std::fwrite(line.data(), 1, static_cast<std::size_t>(at - line.data()), sink);
    }
    std::fclose(sink);
  }
}
BENCHMARK(BM_SnprintfLoop16M)->Unit(benchmark::kMillisecond);

void BM_SpreadSheet16M(benchmark::State& state) {
  const std::vector<float>& d = text_data();
  for (auto _ : state) {
    std::string name = "/dev/null";
    int retstat = 0, status = st_good_value;
    fio_out_spread(false, "", true,
                   {.xmaxdat = 4096, .ymaxdat = 4096, .xendelm = 4096, .yendelm = 4096,
                    .data = d.data()},
                   name, retstat, status);
    if (retstat != 0) std::abort();
  }
}
BENCHMARK(BM_SpreadSheet16M)->Unit(benchmark::kMillisecond);

void BM_PowderCif16M(benchmark::State& state) {
  const std::vector<float>& d = text_data();
  std::vector<float> x_axis(text_values), y_axis(1, 0.5f);
  for (int i = 0; i < text_values; ++i) x_axis[i] = 0.001f * static_cast<float>(i);
  for (auto _ : state) {
    std::string name = "/dev/null";
    int retstat = 0, status = st_good_value;
    fio_out_powdercif(true, "", true,
                      {.xmaxdat = text_values, .ymaxdat = 1, .xendelm = text_values,
                       .yendelm = 1, .x_axis = x_axis.data(), .y_axis = y_axis.data(),
                       .data = d.data()},
                      name, retstat, status);
    if (retstat != 0) std::abort();
  }
}
BENCHMARK(BM_PowderCif16M)->Unit(benchmark::kMillisecond);

}  // namespace
