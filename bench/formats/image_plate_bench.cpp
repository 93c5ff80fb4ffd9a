// TIFF read and write of 4096 x 4096 pixels through the page cache, against
// a plain read or write of the same bytes; CCP4 pack and compressed
// diffraction data decompression of 3450 x 3450 images, against a memcpy of
// the decoded image. All in the same run.
//
// Targets: BM_TiffWrite16 / BM_PlainWrite16, BM_TiffRead16 / BM_PlainRead16
// and BM_TiffReadReals / BM_PlainReadReals each within 2;
// BM_Ccp4Decode / BM_MemcpyPlate and BM_CddRead / BM_MemcpyPlate each
// within 25.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats/codecs/ccp4_pack.h"
#include "formats/codecs/cdd_format.h"
#include "formats/codecs/stream_io.h"
#include "formats/codecs/tiff_reader.h"
#include "formats/codecs/tiff_writer.h"
#include "services/status.h"
#include "tests/formats/format_fixtures.h"
#include "tests/formats/image_plate_fixtures.h"

namespace {

// Times the image codecs on generated pictures, each beside a bare file transfer or memcpy that
// gives the unit for judging it. The pictures are built once on first use and kept, so the
// benchmarks that share one work on the same pixels. A file benchmark prepares its input before
// the loop, repeats the whole open, transfer and close under the clock, and removes the file at
// the end. The read benchmarks are thin wrappers that pass a size or a pixel type to a common
// body.
constexpr int tiff_size = 4096;
constexpr int plate_size = 3450;

std::string path(const char* name) {
  // A name may serve several benchmarks, as plain_r does for both plain reads, because each writes
  // the file afresh and removes it when done.
  return "/tmp/venso_bench_" + std::to_string(getpid()) + "_" + name;
}

const std::vector<float>& tiff_image() {
  static const std::vector<float> image = [] {
    std::vector<float> v(static_cast<std::size_t>(tiff_size) * tiff_size);
    // Whole numbers from 0 to 65535, exact both in a float and in 16 bits: pixel 9362 gets 65534,
    // and pixel 9363 wraps from 65541 to 5.
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>((i * 7) % 65536);
    return v;
  }();
  return image;
}

void write_tiff(const std::string& file, int bits) {
  int status = st_good_value, retstat = 0;
  // The limits 0 and 65535 are the smallest and largest pixel of the image.
  fio_write_tiff_file(file, tiff_size, tiff_size, 1, 1, tiff_size, tiff_size, tiff_image().data(),
                      "bench", 1e-4f, 1e-4f, bits, 0.0f, 65535.0f, retstat, status);
}

void write_plain(const std::string& file, std::size_t bytes) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  // Writes the raw memory of the floats; for the 16-bit case that is just the first half of the
  // image, since only the number of bytes matters. More than bytes32 would run past the end of the
  // image.
  std::fwrite(tiff_image().data(), 1, bytes, f);
  std::fclose(f);
}

void read_plain(const std::string& file, std::vector<char>& in) {
  // The size of the buffer decides how much is read, so the caller must size it to the file.
  std::FILE* f = std::fopen(file.c_str(), "rb");
  benchmark::DoNotOptimize(std::fread(in.data(), 1, in.size(), f));
  std::fclose(f);
}

constexpr std::size_t bytes16 = std::size_t{2} * tiff_size * tiff_size;
// 67108864 bytes, the whole float image; bytes16 is half of that.
constexpr std::size_t bytes32 = std::size_t{4} * tiff_size * tiff_size;

void BM_PlainWrite16(benchmark::State& state) {
  // Builds the image before the loop; otherwise the first timed write would pay for it.
  tiff_image();
  const std::string file = path("plain16");
  for (auto _ : state) write_plain(file, bytes16);
  std::remove(file.c_str());
}

void BM_TiffWrite16(benchmark::State& state) {
  tiff_image();
  const std::string file = path("w16.tif");
  for (auto _ : state) write_tiff(file, 16);
  std::remove(file.c_str());
}

void read_tiff(const std::string& file, std::vector<float>& data) {
  int status = st_good_value, result = 0, id = 0;
  // The view points into the caller's array, which must hold tiff_size * tiff_size reals; no axes
  // are asked for.
  FioImageView view = array_view(tiff_size, tiff_size, nullptr, nullptr, data.data());
  FioInputRegion region{1, 1, tiff_size, tiff_size, 1, 1};
  fio_fileopen(file, "READ", result, id, status);
  fio_in_iqrimage(id, 1, false, false, view, region, result, status);
  // Closed on every pass, as each one opens the file anew and would otherwise use up another file
  // handle.
  fio_fileclosec(id, result);
  benchmark::DoNotOptimize(data.data());
}

void plain_read_bench(benchmark::State& state, std::size_t bytes) {
  const std::string file = path("plain_r");
  write_plain(file, bytes);
  std::vector<char> in(bytes);
  for (auto _ : state) read_plain(file, in);
  std::remove(file.c_str());
}

void tiff_read_bench(benchmark::State& state, int bits) {
  const std::string file = path("r.tif");
  write_tiff(file, bits);
  std::vector<float> data(static_cast<std::size_t>(tiff_size) * tiff_size);
  for (auto _ : state) read_tiff(file, data);
  std::remove(file.c_str());
}

void BM_PlainRead16(benchmark::State& state) { plain_read_bench(state, bytes16); }
void BM_TiffRead16(benchmark::State& state) { tiff_read_bench(state, 16); }
void BM_PlainReadReals(benchmark::State& state) { plain_read_bench(state, bytes32); }
// The -32 asks for 4-byte reals, hence the pairing with bytes32 in the plain read.
void BM_TiffReadReals(benchmark::State& state) { tiff_read_bench(state, -32); }

// A detector-like 3450 x 3450 image: smooth, with noise and rare spots.
const std::vector<int>& plate() {
  static const std::vector<int> p = plate_pixels(plate_size, plate_size, 3);
  return p;
}

void BM_MemcpyPlate(benchmark::State& state) {
  // The pixels become reals before the clock starts, so the copy moves 3450 * 3450 * 4 = 47610000
  // bytes, as much as a decoder has to produce.
  std::vector<float> from(plate().begin(), plate().end()), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(float));
    benchmark::DoNotOptimize(to.data());
  }
}

void BM_Ccp4Decode(benchmark::State& state) {
  const std::string file = path("plate.pck");
  {
    // Packing and writing are done in a block of their own, which closes the file and frees the
    // packed bytes before the timing.
    std::FILE* f = std::fopen(file.c_str(), "wb");
    const std::string packed = ccp4_pack(plate(), plate_size, plate_size);
    std::fwrite(packed.data(), 1, packed.size(), f);
    std::fclose(f);
  }
  std::vector<float> data(plate().size());
  for (auto _ : state) {
    int status = st_good_value, result = 0, id = 0, decoded = 0, x = 0, y = 0;
    // Opening, reading and closing count towards the decoding time, while the memcpy it is
    // compared with touches no file.
    fio_fileopen(file, "READ", result, id, status);
    fio_in_pckc(id, plate_size, plate_size, decoded, data.data(), x, y);
    fio_fileclosec(id, result);
    benchmark::DoNotOptimize(data.data());
  }
  std::remove(file.c_str());
}

// The image for the compressed format: its steps stay within the codes.
const std::vector<int>& cdd_plate() {
  static const std::vector<int> p = [] {
    std::vector<int> v = plate();
    // Works on a copy, so plate() stays as it is for the other benchmarks. Values below 20000 are
    // kept and larger ones wrap, 45003 to 5003 for example.
    for (int& x : v) x = x % 20000;
    return v;
  }();
  return p;
}

void BM_CddRead(benchmark::State& state) {
  const std::string file = path("plate.cdd");
  {
    const std::string bytes = generated_cdd(plate_size, plate_size, cdd_plate());
    std::FILE* f = std::fopen(file.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  // Unlike the TIFF read, this view carries axis arrays, one entry for each column and row.
  std::vector<float> data(plate().size()), x(plate_size), y(plate_size);
  FioImageView view = array_view(plate_size, plate_size, x.data(), y.data(), data.data());
  for (auto _ : state) {
    int status = st_good_value;
    // Takes the file name and not an open id, so opening the file is part of the timed call.
    fio_read_cdd(file, view, status);
    benchmark::DoNotOptimize(data.data());
  }
  std::remove(file.c_str());
}

// The plain version is registered ahead of the codec it measures, so the two rows of a ratio stand
// together in the output; the memcpy serves both decoders after it. Without UseRealTime, the CPU
// time decides how many iterations are run.
BENCHMARK(BM_PlainWrite16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffWrite16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffRead16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadReals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffReadReals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyPlate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ccp4Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CddRead)->Unit(benchmark::kMillisecond);

}  // namespace
