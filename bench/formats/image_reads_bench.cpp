// Reads of 2048 x 2048 images through the page cache, on one core: the TIFF
// read of 16-bit and 4-byte real pixels into the program's real array,
// against a plain read of the same bytes; and a file series read through
// the GUI input (the road of the series commands: recognition, reader,
// input keys) in the own format against the same series in TIFF reals.
//
// Targets, run as `taskset -c 13 build-rel/bench/formats/formats_bench
// --benchmark_filter=Reads`:
// - BM_ReadsTiff16 and BM_ReadsTiffReals at most the time of tifffile
//   (python3-tifffile 2023.2.3, tifffile.imread of the files this benchmark
//   writes, on the same core), and within 2 x of BM_ReadsPlain16 and
//   BM_ReadsPlainReals;
// - BM_ReadsTiff16 at most BM_libtiff_read16, libtiff's own read of the same
//   file into reals (where libtiff-dev is found), and BM_ReadsTiff16Strips
//   at most BM_libtiff_read16Strips, the same image in libtiff's default
//   strips (run with --benchmark_filter='Tiff16|libtiff');
// - BM_ReadsSeriesOwn at most BM_ReadsSeriesTiff.
//
// Figures (the machine shared with other work, so 20 rounds of the three
// in random order, each a 0.2 s run; the median of the rounds, and of the
// ratios within a round): 16 bits 1.85 ms against tifffile's 2.26 ms (ratio
// 0.82; 0.89 with the SSE2 stores from 16-byte heads before), reals 3.08 ms
// against 4.19 ms (ratio 0.74; 0.78 before); BM_ReadsSeriesOwn /
// BM_ReadsSeriesTiff 0.72 (0.83 before). In a busier hour the ratios to
// tifffile were 0.89 and 0.80.
// What was tried for 16 bits: the row's raw bytes read into the tail of its
// output row and widened in place (nothing through a buffer) took 4.1 to
// 4.3 ms against 2.2 to 2.5 ms for the band read into a cached buffer with
// stores past the cache, as the system's copy then fetches every output
// line first; plain stores instead of streamed ones cost as much. Streamed
// stores pay most when the rows start off a cache line: they now start on
// one (about 20 % faster in a trial of the two), 32 bytes at a time where
// the processor has AVX2. Reals read into a buffer and streamed out were no
// faster than read straight into their rows.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/codecs/own_format.h"
#include "formats/codecs/stream_io.h"
#include "formats/codecs/tiff_reader.h"
#include "formats/codecs/tiff_writer.h"
#include "io_menus/gui_image_io.h"
#include "services/status.h"
#include "tests/formats/format_fixtures.h"

#ifdef VENSO_HAVE_LIBTIFF
#include <tiffio.h>
#endif

namespace {

constexpr int size = 2048;
constexpr int series_files = 4;

std::string path(const std::string& name) {
  return "/tmp/venso_bench_" + std::to_string(getpid()) + "_" + name;
}

const std::vector<float>& image() {
  static const std::vector<float> v = [] {
    std::vector<float> values(static_cast<std::size_t>(size) * size);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>((i * 7) % 65536);
    return values;
  }();
  return v;
}

void write_tiff(const std::string& file, int bits) {
  int status = st_good_value, retstat = 0;
  fio_write_tiff_file(file, size, size, 1, 1, size, size, image().data(), "bench", 1e-4f, 1e-4f,
                      bits, 0.0f, 65535.0f, retstat, status);
}

void write_own(const std::string& file) {
  const std::vector<float> axis(size, 0.5f);
  int status = st_good_value, retstat = 0;
  fio_write_venso_file(file, size, size, 1, 1, size, size, axis.data(), axis.data(),
                       image().data(), nullptr, "bench", "x", "y", "z", false, 1e-4f, 1e-4f,
                       retstat, status);
}

void plain_read(benchmark::State& state, std::size_t bytes) {
  const std::string file = path("plain");
  {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    std::fwrite(image().data(), 1, bytes, f);
    std::fclose(f);
  }
  std::vector<char> in(bytes);
  for (auto _ : state) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    benchmark::DoNotOptimize(std::fread(in.data(), 1, in.size(), f));
    std::fclose(f);
  }
  std::remove(file.c_str());
}

// Reads the whole image of `file` through the TIFF reader, then removes it.
void tiff_read_file(benchmark::State& state, const std::string& file) {
  std::vector<float> data(static_cast<std::size_t>(size) * size);
  for (auto _ : state) {
    int status = st_good_value, result = 0, id = 0;
    FioImageView view = array_view(size, size, nullptr, nullptr, data.data());
    FioInputRegion region{1, 1, size, size, 1, 1};
    fio_fileopen(file, "READ", result, id, status);
    fio_in_iqrimage(id, 1, false, false, view, region, result, status);
    fio_fileclosec(id, result);
    benchmark::DoNotOptimize(data.data());
  }
  std::remove(file.c_str());
}

void tiff_read(benchmark::State& state, int bits) {
  const std::string file = path("r.tif");
  write_tiff(file, bits);
  tiff_read_file(state, file);
}

void BM_ReadsPlain16(benchmark::State& state) { plain_read(state, std::size_t{2} * size * size); }
void BM_ReadsTiff16(benchmark::State& state) { tiff_read(state, 16); }

#ifdef VENSO_HAVE_LIBTIFF
// The image in 16 bits written by libtiff in strips of its default size (a
// few rows each), as much detector software writes it; then written again
// in one piece, as a copied file or one read from the disk lies in the page
// cache: the pages of libtiff's small writes are read back several times
// slower by either reader (7.0 and 3.8 ms here).
void write_strips(const std::string& file) {
  TIFF* tif = TIFFOpen(file.c_str(), "w");
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(size));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(size));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
  std::vector<std::uint16_t> row(size);
  for (int r = 0; r < size; ++r) {
    const float* values = image().data() + static_cast<std::size_t>(size - 1 - r) * size;
    for (int i = 0; i < size; ++i) row[i] = static_cast<std::uint16_t>(values[i]);
    TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(r), 0);
  }
  TIFFClose(tif);
  std::FILE* f = std::fopen(file.c_str(), "rb");
  std::vector<char> bytes(std::size_t{3} * size * size);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);
  std::remove(file.c_str());
  f = std::fopen(file.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

void BM_ReadsTiff16Strips(benchmark::State& state) {
  const std::string file = path("s.tif");
  write_strips(file);
  tiff_read_file(state, file);
}

// libtiff's own read of `file` (then removed): each strip read into a
// buffer by TIFFReadEncodedStrip and converted to reals in the same loop,
// the rows put upwards from the image's bottom as the program keeps them.
void libtiff_read(benchmark::State& state, const std::string& file) {
  TIFFSetWarningHandler(nullptr);
  std::vector<float> data(static_cast<std::size_t>(size) * size);
  std::vector<std::uint16_t> strip;
  for (auto _ : state) {
    TIFF* tif = TIFFOpen(file.c_str(), "r");
    if (tif == nullptr) {
      state.SkipWithError("libtiff did not open the file");
      break;
    }
    std::uint32_t rows_per_strip = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rows_per_strip);
    rows_per_strip = std::min<std::uint32_t>(rows_per_strip, size);
    strip.resize(static_cast<std::size_t>(TIFFStripSize(tif)) / sizeof(std::uint16_t));
    for (tstrip_t k = 0; k < TIFFNumberOfStrips(tif); ++k) {
      const tmsize_t got = TIFFReadEncodedStrip(tif, k, strip.data(), -1);
      const int rows = static_cast<int>(got / (2 * size));
      for (int r = 0; r < rows; ++r) {
        const int file_row = static_cast<int>(k * rows_per_strip) + r;
        const std::uint16_t* in = strip.data() + static_cast<std::size_t>(r) * size;
        float* out = data.data() + static_cast<std::size_t>(size - 1 - file_row) * size;
        for (int i = 0; i < size; ++i) out[i] = static_cast<float>(in[i]);
      }
    }
    TIFFClose(tif);
    benchmark::DoNotOptimize(data.data());
  }
  std::remove(file.c_str());
}

void BM_libtiff_read16(benchmark::State& state) {
  const std::string file = path("l.tif");
  write_tiff(file, 16);
  libtiff_read(state, file);
}
void BM_libtiff_read16Strips(benchmark::State& state) {
  const std::string file = path("ls.tif");
  write_strips(file);
  libtiff_read(state, file);
}
#endif

void BM_ReadsPlainReals(benchmark::State& state) {
  plain_read(state, std::size_t{4} * size * size);
}
void BM_ReadsTiffReals(benchmark::State& state) { tiff_read(state, -32); }

// The files of a series read one after another as the series commands read
// them: the name given, the format recognised.
void series_read(benchmark::State& state, const char* extension, void (*write)(const std::string&)) {
  std::vector<std::string> files;
  for (int k = 1; k <= series_files; ++k) {
    files.push_back(path("series_" + std::to_string(k) + extension));
    write(files.back());
  }
  std::vector<float> data(static_cast<std::size_t>(size) * size), x(size), y(size);
  for (auto _ : state) {
    for (std::string name : files) {
      int status = st_good_value;
      VsoDataSet set = fio_scratch_set(size, size, x.data(), y.data(), data.data());
      fio_gui_input({}, fio_given_file, name, set, status);
      if (!set.defined) state.SkipWithError("a file of the series was not read");
    }
    benchmark::DoNotOptimize(data.data());
  }
  for (const std::string& f : files) std::remove(f.c_str());
}

void BM_ReadsSeriesTiff(benchmark::State& state) {
  series_read(state, ".tif", [](const std::string& f) { write_tiff(f, -32); });
}
void BM_ReadsSeriesOwn(benchmark::State& state) { series_read(state, ".vso", write_own); }

BENCHMARK(BM_ReadsPlain16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadsTiff16)->Unit(benchmark::kMillisecond);
#ifdef VENSO_HAVE_LIBTIFF
BENCHMARK(BM_libtiff_read16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadsTiff16Strips)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_libtiff_read16Strips)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_ReadsPlainReals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadsTiffReals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadsSeriesTiff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadsSeriesOwn)->Unit(benchmark::kMillisecond);

}  // namespace
