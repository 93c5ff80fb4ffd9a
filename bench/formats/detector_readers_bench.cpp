// Reading 4096 x 4096 images of 16-bit values (32 MiB; DIP-2000 at its fixed
// 2500 x 2500) with each detector reader through the page cache, against a
// plain read of the same bytes in the same run.
//
// Target: every reader within a factor of 2 of BM_PlainRead of its file
// (BM_Reader/<reader> / BM_PlainRead/<reader>), without variance arrays.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/formats/detector_fixtures.h"
#include "tests/formats/detector_reader_calls.h"

namespace {

// Makes a synthetic image file for each format, then times its detector reader and a bare fread of
// the pixel bytes. The table from formats() drives everything: a static initialiser walks it and
// registers both benchmarks of a format under one suffix. A benchmark run writes its files, loops
// under the clock and removes them, so nothing passes from one run to the next on disk. The
// readers do share one set of arrays, which must be large enough for the biggest image. DIP-2000
// stands outside the table because its reader takes its answers from standard input.
constexpr int size = 4096;

// The process id keeps two runs at the same time apart. Within one process the plain and the
// reader benchmark of a format get the same path, which works because each removes its files
// before the next starts.
std::string path(const std::string& name) {
  return "/tmp/venso_bench_" + std::to_string(getpid()) + "_" + name;
}

void write_file(const std::string& file, const std::string& bytes) {
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before a reader opens it.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Values stay below 30000 and so read the same as signed or unsigned 16-bit numbers: pixel 4285
// gets 29995, and pixel 4286 wraps from 30002 to 2.
std::vector<std::uint16_t> values(std::size_t n) {
  std::vector<std::uint16_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint16_t>(i * 7 % 30000);
  return v;
}

struct Format {
  // Used in the benchmark and file names, and compared in pixel_file, so renaming bas2000 or gas2d
  // here needs the same change there.
  const char* name;
  // The file (and a companion), written before the clock runs.
  std::function<void(const std::string& file)> make;
  ReaderCall read;
  int side = size;
};

ReaderArrays& arrays() {
  // Built on first use and kept, so the allocation is not repeated for each reader; the lambda
  // turns the variances off before anyone sees the arrays.
  static ReaderArrays a = [] {
    ReaderArrays arrays(size, size);
    arrays.with_variances = false;
    return arrays;
  }();
  return a;
}

// A static inside the function, since the registration below needs the table while the program's
// statics are still being initialised. The make functions only run later, inside the benchmarks.
const std::vector<Format>& formats() {
  static const std::vector<Format> table = {
      {"adsc",
       [](const std::string& f) {
         write_file(f, fixtures::adsc(size, size, true, values(std::size_t{size} * size)));
       },
       call_reader<fio_in_adsc>},
      {"bruker",
       [](const std::string& f) {
         std::vector<std::int64_t> v(std::size_t{size} * size);
         // Values reach 59999, beyond the signed 16-bit limit of 32767 but still within two
         // unsigned bytes.
         for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<std::int64_t>(i % 60000);
         write_file(f, fixtures::bruker(size, size, 2, v, {{99999, 5}}, 5));
       },
       call_reader<fio_in_bruker>},
      {"raxis",
       [](const std::string& f) {
         write_file(f, fixtures::raxis(size, size, 8192, 8.0f, values(std::size_t{size} * size),
                                       true));
       },
       call_reader<fio_in_raxis>},
      {"bas2000",
       [](const std::string& f) {
         write_file(f, fixtures::bas_inf("100", "100", 16, size, size, 4000, "5"));
         // The last three letters of the name are replaced, so bas2000.dat holds the header and
         // bas2000.img the pixels.
         write_file(f.substr(0, f.size() - 3) + "img",
                    fixtures::u16s(values(std::size_t{size} * size), true));
       },
       call_reader<fio_in_bas2000>},
      {"princeton",
       [](const std::string& f) {
         std::vector<double> v(std::size_t{size} * size);
         for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<double>(i % 30000);
         write_file(f, fixtures::princeton(size, size, 3, 1, {v}));
       },
       call_reader<fio_in_princeton>},
      {"photometrics",
       [](const std::string& f) {
         write_file(f, fixtures::photometrics(size, size, 200, 1,
                                              {values(std::size_t{size} * size)}));
       },
       call_reader<fio_in_photometrics>},
      {"hamamatsu",
       [](const std::string& f) {
         write_file(f, fixtures::hamamatsu(size, size, true, 36, 2,
                                           values(std::size_t{size} * size)));
       },
       call_reader<fio_in_hamamatsu>},
      {"gas2d",
       [](const std::string& f) {
         std::vector<std::uint32_t> v(std::size_t{size} * size);
         for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<std::uint32_t>(i % 60000);
         write_file(f, fixtures::gas_header(16, size, size, 1));
         // The pixels go to a second file with hm appended, gas2d.dathm beside gas2d.dat.
         write_file(f + "hm", fixtures::gas_memory(16, false, {v}, true));
       },
       call_reader<fio_in_gas2d>},
  };
  return table;
}

// The file the reader reads its pixels from.
std::string pixel_file(const Format& f, const std::string& file) {
  // Copied into a std::string so that == compares the text and not two pointers. The names formed
  // below must match those the make functions write.
  const std::string name = f.name;
  if (name == "bas2000") return file.substr(0, file.size() - 3) + "img";
  if (name == "gas2d") return file + "hm";
  return file;
}

void remove_files(const Format& f, const std::string& file) {
  std::remove(file.c_str());
  // A pixel file of another name means the format has a companion to delete as well.
  if (pixel_file(f, file) != file) std::remove(pixel_file(f, file).c_str());
}

void BM_Reader(benchmark::State& state, const Format& f) {
  const std::string file = path(std::string(f.name) + ".dat");
  f.make(file);
  ReaderArrays& a = arrays();
  for (auto _ : state) {
    int status = st_good_value;
    st_def_system(status);
    const int retstat = f.read(file, a, status);
    // A failed or wrongly sized read is reported as an error, so that a reader which gives up
    // early cannot pass for a fast one.
    if (retstat != 0 || status != st_good_value || a.xnumdat != size) state.SkipWithError("read");
    benchmark::DoNotOptimize(a.data.data());
  }
  remove_files(f, file);
  // Counts two bytes a pixel, 33554432 for each read, and leaves out headers, so the rates of all
  // table formats compare directly.
  state.SetBytesProcessed(state.iterations() * std::int64_t{size} * size * 2);
}

void BM_PlainRead(benchmark::State& state, const Format& f) {
  const std::string file = path(std::string(f.name) + ".dat");
  f.make(file);
  const std::string pixels = pixel_file(f, file);
  // The spare 65536 bytes leave room for a header around the pixels, so a single fread can take
  // the file.
  std::vector<char> buffer(std::size_t{size} * size * 2 + (1 << 16));
  for (auto _ : state) {
    std::FILE* in = std::fopen(pixels.c_str(), "rb");
    benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), in));
    std::fclose(in);
  }
  remove_files(f, file);
  state.SetBytesProcessed(state.iterations() * std::int64_t{size} * size * 2);
}

// DIP-2000 always asks its two questions: answered from a file on standard
// input.
void BM_Dip2000(benchmark::State& state, bool plain) {
  const std::string file = path("dip.ipf"), answers = path("dip.answers");
  std::vector<std::int16_t> row(2500);
  // 2500 x 2500 pixels of two bytes make 12500000 bytes.
  std::string bytes(2500 * 5000, '\0');
  // Bytes of 0 to 96 give at most 96 * 256 + 96 = 24672 in either byte order, so no pixel turns
  // negative as a signed 16-bit value.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 97);
  write_file(file, bytes);
  write_file(answers, file + "\nNO\n");
  std::vector<char> buffer(bytes.size());
  ReaderArrays& a = arrays();
  for (auto _ : state) {
    if (plain) {
      std::FILE* in = std::fopen(file.c_str(), "rb");
      benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), in));
      std::fclose(in);
      continue;
    }
    // Each read uses up the answers, so standard input is reopened at their start every time; this
    // small cost falls inside the clock.
    if (std::freopen(answers.c_str(), "r", stdin) == nullptr) state.SkipWithError("stdin");
    int status = st_good_value;
    st_def_system(status);
    VsoDataSet set = reader_set(a);
    fio_in_dip2000(set, status);
    // Has to come before the check, which looks at the size in the shared arrays and not in the
    // set.
    take_reader_set(set, a);
    if (a.xnumdat != 2500) state.SkipWithError("read");
  }
  std::remove(file.c_str());
  std::remove(answers.c_str());
  state.SetBytesProcessed(state.iterations() * std::int64_t{2500} * 5000);
}

// The initialiser runs before main, so the benchmarks are known by the time the library looks for
// them; the value itself only gives the lambda a reason to run.
const bool registered = [] {
  for (const Format& f : formats()) {
    benchmark::RegisterBenchmark((std::string("BM_PlainRead/") + f.name).c_str(), BM_PlainRead, f)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark((std::string("BM_Reader/") + f.name).c_str(), BM_Reader, f)
        ->Unit(benchmark::kMillisecond)->UseRealTime();
  }
  benchmark::RegisterBenchmark("BM_PlainRead/dip2000", BM_Dip2000, true)
      ->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("BM_Reader/dip2000", BM_Dip2000, false)
      ->Unit(benchmark::kMillisecond)->UseRealTime();
  return true;
}();

}  // namespace
