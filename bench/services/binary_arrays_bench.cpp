// Binary region input and scaled output of a 2048^2 image of 2-byte integers
// (8 MiB in the file, 16 MiB of reals), byte-swapped.
//
// Target: io_inp_2di2 with a 1 MiB buffer within 2x of the reference that
// reads the same file with one fread, swaps and converts in a plain loop
// (BM_reference_read, the numpy fromfile().byteswap().astype() pattern), in
// the same run; io_uwrite_rarray of the whole image within 3x of the
// reference that clamps, rounds and swaps into one block and writes it with
// one fwrite (BM_reference_write).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "services/binary_arrays.h"
#include "services/status.h"
#include "services/text_files.h"

namespace {

constexpr int side = 2048;
constexpr int unit = 60;

std::string bench_file() { return "/tmp/venso_bench_i2_" + std::to_string(::getpid()) + ".raw"; }

void make_file() {
  std::vector<std::uint16_t> values(static_cast<std::size_t>(side) * side);
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = __builtin_bswap16(static_cast<std::uint16_t>(i * 2654435761u >> 16));
  std::FILE* f = std::fopen(bench_file().c_str(), "wb");
  std::fwrite(values.data(), 2, values.size(), f);
  std::fclose(f);
}

void open_unit(const char* mode) {
  int status = st_good_value;
  int result = 1;
  std::string name = bench_file();
  io_open_asciifile(false, mode, unit, name, result, status);
}

void BM_reference_read(benchmark::State& state) {
  make_file();
  std::vector<std::uint16_t> raw(static_cast<std::size_t>(side) * side);
  std::vector<float> data(raw.size());
  for (auto _ : state) {
    std::FILE* f = std::fopen(bench_file().c_str(), "rb");
    const std::size_t n = std::fread(raw.data(), 2, raw.size(), f);
    std::fclose(f);
    for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<float>(__builtin_bswap16(raw[i]));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(raw.size()) * 2);
  std::remove(bench_file().c_str());
}

void BM_io_inp_2di2(benchmark::State& state) {
  make_file();
  std::vector<std::int16_t> buffer(512 * 1024);
  std::vector<float> data(static_cast<std::size_t>(side) * side);
  open_unit("READ");
  for (auto _ : state) {
    int status = st_good_value;
    int xnumdat = 0, ynumdat = 0;
    io_inp_2di2(unit, true, false, false, false, side, side, 1, 1, side, side, 1, 1, 4096, 1,
                static_cast<int>(buffer.size()), buffer.data(), side, side, xnumdat, ynumdat,
                data.data(), status);
    benchmark::ClobberMemory();
  }
  io_close_unit(unit);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()) * 2);
  std::remove(bench_file().c_str());
}

std::vector<float> image() {
  std::vector<float> data(static_cast<std::size_t>(side) * side);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<float>(i % 70001) - 10.5f;
  return data;
}

void BM_reference_write(benchmark::State& state) {
  const std::vector<float> data = image();
  std::vector<std::uint16_t> out(data.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < data.size(); ++i)
      out[i] = __builtin_bswap16(static_cast<std::uint16_t>(
          std::clamp(std::round(static_cast<double>(data[i])), 0.0, 65535.0)));
    std::FILE* f = std::fopen(bench_file().c_str(), "wb");
    std::fwrite(out.data(), 2, out.size(), f);
    std::fclose(f);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(out.size()) * 2);
  std::remove(bench_file().c_str());
}

void BM_io_uwrite_rarray(benchmark::State& state) {
  const std::vector<float> data = image();
  for (auto _ : state) {
    open_unit("WRITE");
    int status = st_good_value;
    std::int64_t record = 1;
    float lower = 0.0f, upper = 65535.0f;
    int failed = 0;
    io_uwrite_rarray(false, unit, side, side, 1, 1, side, side, data.data(), 12000, "I", 2, true,
                     false, false, false, record, lower, upper, failed, status);
    io_close_unit(unit);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()) * 2);
  std::remove(bench_file().c_str());
}

BENCHMARK(BM_reference_read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_io_inp_2di2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reference_write)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_io_uwrite_rarray)->Unit(benchmark::kMillisecond);

}  // namespace
