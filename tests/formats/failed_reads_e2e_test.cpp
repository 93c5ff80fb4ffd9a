// Failed reads through INPUT DATA, over every format of the menu that reads
// a file: a file cut short, an empty file and a file of another format's
// bytes. Each is refused in words, stops the macro that asked for it (its
// later lines were written for the file it did not read), leaves the status
// good with no error position reported later, and keeps the image read
// before it (written out before and after, the two files the same bytes).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "detector_fixtures.h"
#include "format_fixtures.h"
#include "formats/codecs/bsl_format.h"
#include "formats/codecs/huffman_coder.h"
#include "formats/codecs/own_format.h"
#include "formats/codecs/tarvo_format.h"
#include "formats/codecs/tiff_writer.h"
#include "image_plate_fixtures.h"
#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"

namespace {

constexpr int nx = 40, ny = 30;

// The image read second, in every format: x + 10 y (+ 1000 where a format
// keeps larger values), different from the one read first.
float value_at(int x, int y) { return static_cast<float>(x + 10 * y + 1000); }

std::vector<float> second_image() {
  std::vector<float> v(nx * ny);
  for (int y = 1; y <= ny; ++y)
    for (int x = 1; x <= nx; ++x) v[static_cast<std::size_t>((y - 1) * nx + x - 1)] = value_at(x, y);
  return v;
}

std::vector<std::uint16_t> second_u16() {
  const std::vector<float> v = second_image();
  return std::vector<std::uint16_t>(v.begin(), v.end());
}

// Bytes a codec of the program writes to a scratch file.
std::string written(const std::function<void(const std::string&)>& write) {
  ScratchDir dir;
  const std::string name = dir.file("made");
  write(name);
  return read_bytes(name);
}

std::string own_file() {
  return written([](const std::string& name) {
    const std::vector<float> v = second_image(), x(nx, 0.5f), y(ny, 0.5f);
    int retstat = 0, status = good_status();
    fio_write_venso_file(name, nx, ny, 1, 1, nx, ny, x.data(), y.data(), v.data(), nullptr, "B",
                         "X", "Y", "Z", false, 1e-4f, 1e-4f, retstat, status);
  });
}

std::string tiff_file() {
  return written([](const std::string& name) {
    const std::vector<float> v = second_image();
    int retstat = 0, status = good_status();
    fio_write_tiff_file(name, nx, ny, 1, 1, nx, ny, v.data(), "B", 1e-4f, 1e-4f, -32, 0.0f,
                        1.0f, retstat, status);
  });
}

std::string tarvo_file() {
  return written([](const std::string& name) {
    const std::vector<float> v = second_image();
    int retstat = 0, status = good_status();
    fio_write_tarvo_file(name, nx, ny, 1, 1, nx, ny, v.data(), retstat, status);
  });
}

std::string huffman_file() {
  return written([](const std::string& name) {
    const std::vector<std::uint16_t> v = second_u16();
    std::vector<int> lengths(fio_huffman_table_size), codes(fio_huffman_table_size);
    std::FILE* f = std::fopen(name.c_str(), "wb");
    int result = 0;
    fio_huffman_write(f, 0, 1, -127, 127, nx, ny, 1, 1, nx, ny, v.data(), lengths.data(),
                      codes.data(), result);
    std::fclose(f);
  });
}

// The BSL header "A11000.BSL" names the data file "A11001.BSL".
std::string bsl_header() {
  return "t\n \n      40      30       1       0       0       0       0       0       0       0\nA11001.BSL\n";
}
std::string bsl_data() {
  return written([](const std::string& name) {
    const std::vector<float> v = second_image();
    int retstat = 0, status = good_status();
    std::FILE* f = std::fopen(name.c_str(), "wb");
    fio_write_bsl_image(f, nx, ny, 1, 1, nx, ny, v.data(), retstat, status);
    std::fclose(f);
  });
}

std::string text_image() {
  std::string t;
  for (int y = 1; y <= ny; ++y) {
    for (int x = 1; x <= nx; ++x) t += std::to_string(static_cast<int>(value_at(x, y))) + " ";
    t += "\n";
  }
  return t;
}

std::string columns_text() {
  std::string t;
  for (int x = 1; x <= nx; ++x) t += std::to_string(x) + " " + std::to_string(100 + x) + "\n";
  return t;
}

std::string zelopin_text() {
  std::string t = "zelopin\nX\nY\n" + std::to_string(nx) + "\n";
  for (int x = 1; x <= nx; ++x) t += std::to_string(x) + ".0 " + std::to_string(100 + x) + ".0\n";
  return t;
}

std::string pds_text() {
  std::string t = "scan\n   Start     Step      End     Monitor\n    1.000    1.000   20.000        1.0\n";
  for (int g = 0; g < 2; ++g) {
    t += std::string(80, ' ') + "\n";
    for (int i = 0; i < 10; ++i) {
      char field[16];
      std::snprintf(field, sizeof field, "%8d", 100 * (g * 10 + i));
      t += field;
    }
    t += "\n";
  }
  return t + "   -1000\n  -10000\n";
}

std::string raw_u16_file() { return fixtures::u16s(second_u16(), false); }

std::vector<int> second_ints() {
  const std::vector<float> v = second_image();
  return std::vector<int>(v.begin(), v.end());
}

struct Format {
  const char* item;             // the menu word
  const char* file;             // the name read
  std::function<std::string()> bytes;
  std::string answers;          // after the file name of the file cut short
  std::map<std::string, std::string> companions = {};  // other files laid beside it
  bool cut_fails = true;        // false for text that still reads when cut
  bool other_fails = true;      // false where any bytes are the format's
  std::string cut_file = "";    // the file cut short, when not the one named
};

const std::vector<Format>& formats() {
  using namespace fixtures;
  static const std::vector<Format> table = {
      {"1-D ASCII FREE FORMAT", "s.txt", columns_text, "", {}, false},
      {"2-D ASCII FREE FORMAT", "i.txt", text_image, "40\n30\n0\n"},
      {"ADSC DETECTOR FORMAT", "i.img", [] { return adsc(nx, ny, false, second_u16()); }, ""},
      {"BINARY (UNFORMATTED)", "i.bin", raw_u16_file, "40\n30\nINTEGER (2-BYTE)\nNO\nNO\n", {},
       true, false},
      {"BRUKER FORMAT", "i.001",
       [] {
         const std::vector<float> v = second_image();
         return bruker(nx, ny, 2, std::vector<std::int64_t>(v.begin(), v.end()), {});
       },
       ""},
      {"BSL FORMAT", "A11000.BSL", bsl_header, "", {{"A11001.BSL", bsl_data()}}},
      {"ZELOPIN FORMAT", "s.zel", zelopin_text, "", {}, false},
      {"COMPRESSED DIFFRACTION DATA", "i.cdd", [] { return generated_cdd(nx, ny, second_ints()); }, ""},
      {"KRIV DATA FORMAT", "i.kdf", tarvo_file, "1\n"},
      {"VENSO STANDARD FORMAT", "i.vso", own_file, ""},
      {"GAS 2-D DETECTOR (KRIV)", "run5", [] { return gas_header(16, nx, ny, 1); }, "NO\nNO\nNO\n",
       {{"run5hm", gas_memory(16, false, {std::vector<std::uint32_t>(nx * ny, 7)}, true)}}, true,
       true, "run5hm"},
      {"HAMAMATSU PHOTONICS", "h.img", [] { return hamamatsu(nx, ny, true, 4, 2, second_u16()); }, ""},
      {"HUFFMAN", "i.huf", huffman_file, ""},
      {"IMAGEQUANT", "i.gel", tiff_file, "1\n1\n1\n1\n40\n30\n"},
      {"TARVO", "i.kdf", tarvo_file, "1\n"},
      {"MAR RESEARCH FORMAT", "i.mar3450",
       // Large enough for its packed pixels to outweigh the 4096-byte header.
       [] { return mar345_file(plate_pixels(128, 128, 5), 128, 128, {}, false); }, ""},
      {"NEW MAR CODE", "o.image",
       [] { return old_mar_file(std::vector<int>(64 * 30, 9), 64, 30, {}, false, false); }, ""},
      {"PDS FORMAT", "s.pds", pds_text, "", {}, false},
      {"PHOTOMETRICS CCD FORMAT", "p.pmi",
       [] { return photometrics(nx, ny, 172, 1, {second_u16()}); }, ""},
      {"PRINCETON CCD FORMAT", "p.spe",
       [] {
         const std::vector<float> v = second_image();
         return princeton(nx, ny, 3, 1, {std::vector<double>(v.begin(), v.end())});
       },
       ""},
      {"RIGAKU R-AXIS", "r.osc", [] { return raxis(nx, ny, 1024, 8.0f, second_u16(), true); }, ""},
      {"TIFF", "i.tif", tiff_file, "1\n1\n1\n1\n40\n30\n"},
  };
  return table;
}

struct Damage {
  const char* name;
  std::function<std::string(const std::string&)> make;
};

const Damage damages[] = {
    // A quarter of what the file holds (trailing zeros apart) taken off its
    // end: past every header, into the pixels.
    {"cut short",
     [](const std::string& bytes) {
       const std::size_t held = bytes.find_last_not_of('\0') + 1;
       return bytes.substr(0, held * 3 / 4);
     }},
    {"empty", [](const std::string&) { return std::string(); }},
    {"another format's bytes",
     [](const std::string& bytes) {
       // A TIFF for every format but TIFF's own, which gets the own format.
       return bytes.starts_with("II*") ? own_file() : tiff_file();
     }},
};

TEST(FailedReadsEndToEnd, EveryFormatKeepsTheEarlierImage) {
  const std::string first = own_format_image(8, "first", [](double x, double y) { return x * y; });
  for (const Format& f : formats()) {
    const std::string good = f.bytes();
    for (const Damage& d : damages) {
      const bool cut = std::string(d.name) == "cut short";
      if (cut && !f.cut_fails) continue;
      if (std::string(d.name) == "another format's bytes" && !f.other_fails) continue;
      SCOPED_TRACE(std::string(f.item) + ", " + d.name);
      VensoRun run;
      run.args = {"-nogr", "-dim128x128"};
      run.files["a.vso"] = first;
      run.files[f.file] = cut && !f.cut_file.empty() ? good : d.make(good);
      for (const auto& [name, bytes] : f.companions)
        run.files[name] = cut && name == f.cut_file ? d.make(bytes) : bytes;
      // The failed read is a macro's, which it stops; the output after it
      // is typed.
      run.files["read.mac"] = "INPUT DATA\n" + std::string(f.item) + "\n" + f.file + "\n" +
                              (cut ? f.answers : std::string());
      run.input = "INPUT DATA\nVENSO STANDARD FORMAT\na.vso\n"
                  "OUTPUT DATA\nVENSO STANDARD FORMAT\nbefore.vso\n"
                  "MACRO\nread.mac\n"
                  "OUTPUT DATA\nVENSO STANDARD FORMAT\nafter.vso\n"
                  "INFORMATION\nINFORMATION\nEXIT\nYES\n";
      const VensoResult r = run_venso(run);
      const std::string tail = r.out.substr(std::min(r.out.size(), r.out.find("before.vso")));
      if (std::getenv("VENSO_SHOW_FAILED_READS") != nullptr)
        std::printf("==== %s, %s\n", f.item, d.name);
      EXPECT_EQ(r.exit_code, 1) << tail;
      EXPECT_TRUE(r.exists("after.vso")) << tail;
      EXPECT_EQ(r.file("after.vso"), r.file("before.vso")) << tail;
      EXPECT_NE(tail.find("File input failed"), std::string::npos) << tail;
      EXPECT_EQ(tail.find("STATUS:"), std::string::npos) << tail;
      EXPECT_EQ(tail.find("RESET"), std::string::npos) << tail;
      if (std::getenv("VENSO_SHOW_FAILED_READS") != nullptr)
        std::printf("%s\n", tail.substr(0, 1500).c_str());
    }
  }
}

}  // namespace
