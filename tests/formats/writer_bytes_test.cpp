// Every writer of both output menus, and the automatic writers the series
// use, on a few small regions: the files each leaves, by name, size and a
// hash of their bytes. The table holds what the writers left when it was
// made; a change of any output byte, or a file more or less, fails here.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "format_fixtures.h"
#include "formats/codecs/formats_kept.h"
#include "io_menus/gui_image_io.h"
#include "io_menus/image_io.h"
#include "services/io_state.h"
#include "services/row_blocks.h"
#include "services/status.h"
#include "tests/support/piped_stdin.h"

namespace fs = std::filesystem;

namespace {

// The data written: 5 x 4 values with fractions, signs and a wide range,
// so that scaling, rounding and the row order all show in the bytes.
struct Arrays {
  // The regions' limits are written for this size: the whole region ends at element 5, 4. Changing
  // either number changes the hashes in the table.
  static constexpr int nx = 5, ny = 4;
  std::vector<float> x, y, data, variances;
  // Members are initialised in the order of their declaration: 5 x positions, 4 y positions and 20
  // elements each for data and variances, which the loops below then fill.
  Arrays() : x(nx), y(ny), data(nx * ny), variances(nx * ny) {
    // Runs 0.25, 1.75 up to 6.25, while y runs -1, 1, 3, 5. The steps differ, so exchanged axes
    // would show in a format that stores them.
    for (int i = 0; i < nx; ++i) x[i] = 0.25f + 1.5f * static_cast<float>(i);
    for (int j = 0; j < ny; ++j) y[j] = -1.0f + 2.0f * static_cast<float>(j);
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        // Elements lie row by row, x fastest. The first is 0, the last of the first row 116, the
        // first of the second row 36.5 and the last of the array 116 - 10.5 + 360 = 465.5. The
        // terms are multiples of a quarter, which a float holds exactly, so the input does not
        // vary with rounding.
        const float v = static_cast<float>(i * i) * 7.25f - static_cast<float>(j) * 3.5f +
                        static_cast<float>(j * j * 40);
        data[j * nx + i] = v;
        // Goes from 0.5 to 0.5 + 0.125 * 13 = 2.125, so no variance is zero or negative.
        variances[j * nx + i] = 0.5f + 0.125f * static_cast<float>(i + 3 * j);
      }
  }
};

// The region written and whether the variances exist.
struct Region {
  // Appears in the trace of a failed comparison, beside the format.
  const char* name;
  // First and last column and row, counted from 1 and both included. The inner region 2, 2 to 4, 3
  // is thus 3 x 2 = 6 elements, which the BINARY rows of the table show as 12 bytes, two for each
  // element, and the 4-BYTE INTEGERS row as 24.
  int xs, ys, xe, ye;
  bool variances;
};
// The order counts: the position of a region here is the position of its result in
// `Case::expected`. A region added or moved needs the same change in each row of the table, and in
// the loop of the test.
const Region regions[] = {
    {"whole", 1, 1, 5, 4, false},
    {"inner, variances", 2, 2, 4, 3, true},
    {"one row, variances", 1, 2, 5, 2, true},
};

// Chooses the entry point: `fio_output` for the keyboard menu, `fio_gui_output` for the graphical
// one, and `fio_gui_out`, which is handed the format's name, for the series.
enum class Road { keyboard, gui, automatic };

// Gives the test an empty directory of its own. `files_written` runs a writer inside it, describes
// what is left there and empties it again, so one directory serves the whole table.
struct WriterBytes : ::testing::Test {
  void SetUp() override {
    // `mkdtemp` replaces the X's in place, so the pattern must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/venso_writerbytes_XXXXXX";
    dir = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The writer (or the menu's answers) on one region, in a child; the files
  // left as "name size hash" lines, then emptied away.
  std::string files_written(Road road, const std::string& format, int calls,
                            const std::string& answers, const Region& r) {
    // The change of directory, the reset choices and the global flags stay in the child, so the
    // parent and later tests do not see them. What comes back is the child's output, searched
    // below for the status line.
    const std::string out = with_piped_stdin(answers, [&] {
      // Leaving here prints no status line, so a failed change of directory is reported as "not
      // good" and nothing is written elsewhere.
      if (chdir(dir.c_str()) != 0) return;
      // The writers' choices of earlier tests (a row, a scale) are not these.
      vso_formats_kept_reset();
      // A pool of workers an earlier test started is not in this child: its
      // coders run on the calling thread (the bytes are the same).
      const ScopedRowBlockThreads one_thread(1);
      int status = good_status();
      // Global state shared by the whole process; it is set here in the child, before the first
      // call of a menu.
      io_dbdb.inmacro = io_dbdb.stdin_commands = true;
      Arrays a;
      // The set is given pointers into the vectors of `a`, so `a` is declared before it and lives
      // until the writer has returned. A null pointer stands for a region without variances.
      VsoDataSet set = array_set(Arrays::nx, Arrays::ny, a.x.data(), a.y.data(), a.data.data(),
                                 r.variances ? a.variances.data() : nullptr);
      set.xnumdat = Arrays::nx;
      set.ynumdat = Arrays::ny;
      // The arrays keep their full 5 x 4 size and only these limits shrink, so a writer that
      // ignores them, or steps through the rows by the region's width, gives other bytes.
      set.xstrelm = r.xs;
      set.ystrelm = r.ys;
      set.xendelm = r.xe;
      set.yendelm = r.ye;
      // Fixed texts and pixel sizes: a format that stores one of them has it in its hash, so a
      // change here can alter the table's values.
      set.title = "A Title";
      set.xlabel = "X Label";
      set.ylabel = "Y Label";
      set.zlabel = "Z Label";
      set.x_pixel_size = 1.5e-4f;
      set.y_pixel_size = 2.0e-4f;
      set.defined = true;
      if (road == Road::keyboard) {
        // A menu item that only sets a choice is followed by the writer.
        for (int call = 0; call < calls && status == st_good_value; ++call)
          fio_output("in.vso", set, status);
      } else if (road == Road::gui) {
        // One call is enough on this road; `calls` is not used.
        fio_gui_output("in.vso", set, status);
      } else {
        // The series give the name.
        std::string output_file = "auto.out";
        // Receives the writer's second result, which is not checked; the verdict rests on `status`
        // and on the files found.
        int retstat = 0;
        // The name offered is not the one found for every format: the table has `auto.out` for
        // GSAS but `in.asc` for 2-D ASCII and `venso.tif` for TIFF 16 BIT. The listing therefore
        // takes names from the directory.
        fio_gui_out("in.vso", format, true, fio_write_view(set), output_file, retstat, status);
      }
      // The good status is printed as 0 whatever its number, so the search below does not depend
      // on the value of `st_good_value`.
      std::printf("[status %d]\n", status == st_good_value ? 0 : status);
    });
    // A directory is iterated in no fixed order; the map sorts by name, so the listing can be
    // compared as one string.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string bytes = read_bytes(entry.path().string());
      // The 64-bit FNV-1a hash: start from the offset basis, then for each byte exclusive-or and
      // multiply by the prime, wrapping modulo 2^64. The order of the bytes counts, so swapped
      // rows change it. An empty file keeps the starting value.
      std::uint64_t hash = 14695981039346656037ull;
      // The bytes are taken as unsigned char; a signed one of 0x80 or more would be sign-extended
      // and flip the upper bits of the hash too.
      for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
      char line[80];
      // The size has at most 20 digits for 64 bits, then come a space, 16 hex digits and the end
      // mark: 38 characters, well within the buffer. The zero padding keeps the hash at a fixed
      // width, as in the table.
      std::snprintf(line, sizeof line, "%zu %016llx", bytes.size(),
                    static_cast<unsigned long long>(hash));
      files[entry.path().filename().string()] = line;
    }
    // Done after the files have been read and before the next call; a file left behind would
    // appear in the listing of the next region or format.
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    std::string listing;
    // Each file gives "name size hash; " and the verdict follows, as in "in.gsas 240
    // 76a9629a6feb0e26; good". With no files the verdict stands alone, which is what the CBF rows
    // expect.
    for (const auto& [name, line] : files) listing += name + " " + line + "; ";
    // Set this variable to see what the writer printed, its questions included, when a row of the
    // table fails.
    if (std::getenv("VENSO_WRITER_BYTES_LOG"))
      std::fprintf(stderr, "=== %s\n%s\n", format.c_str(), out.c_str());
    // A child that ended before its last line has no "[status 0]" either, so a crash counts as
    // "not good" and cannot pass for a good run that left no files.
    return listing + (out.find("[status 0]") != std::string::npos ? "good" : "not good");
  }
  // Absolute path, so the parent can list the directory without changing its own.
  std::string dir;
};

// One writer on one road, with its listing for each region. The same format can stand under
// several roads: GSAS gives the same size and hash from both menus and from the automatic writer,
// though the last names the file differently.
struct Case {
  // Decides which of the other members matter: `format` is passed to the writer on the automatic
  // road alone and elsewhere labels the trace, where it may differ from the menu item, as in
  // "HEADER FILES, BINARY".
  Road road;
  const char* format;  // the menu item, or the automatic writer's name
  int calls;           // of the keyboard menu
  // The item chosen and, where a form follows, its "O.K."; empty on the automatic road. The test
  // adds the returns for the questions after these.
  const char* answers;
  const char* expected[3];  // for each region
};

// Returns to every question take the defaults; the names proposed come
// from "in.vso".
const Case cases[] = {
    {Road::keyboard, "3CAM", 1, "3CAM\n",
       {"cerius.3cam 120 140b3561de2d6c75; good",
        "cerius.3cam 94 1fb358470279c038; good",
        "cerius.3cam 120 86678c6915291ff4; good"}},
    {Road::keyboard, "4-BYTE INTEGERS", 1, "4-BYTE INTEGERS\n",
       {"venso.bin 80 15f6d41f6fe72ecb; venso.bin.info 705 82d2c407e04ff731; good",
        "venso.bin 24 71581dc3e6ac1cd9; venso.bin.info 705 8f034b6af2988a4e; good",
        "venso.bin 20 6e318723396312f9; venso.bin.info 705 125edc26398b5dd1; good"}},
    {Road::keyboard, "BINARY (UNFORMATTED)", 1, "BINARY (UNFORMATTED)\n",
       {"venso.bin 40 610f39e5a6f4285b; venso.bin.info 705 6a641b24edbd20fc; good",
        "venso.bin 12 6e3061ca92820299; venso.bin.info 705 7959cd31fed6febd; good",
        "venso.bin 10 4c89131438e58b01; venso.bin.info 705 8a1428e3423618bc; good"}},
    {Road::keyboard, "BSL FORMAT", 1, "BSL FORMAT\n",
       {"A99000.BSL 172 696479964b12c50c; A99001.BSL 80 23909cda4067e449; good",
        "A99000.BSL 172 086d88a9b4ee11cc; A99001.BSL 24 ba2decd43070ab19; good",
        "A99000.BSL 172 d2640988e3cc4183; A99001.BSL 20 f9f805374f63c2f1; good"}},
    {Road::keyboard, "CBF", 1, "CBF\n",
       {"good",
        "good",
        "good"}},
    {Road::keyboard, "ZELOPIN", 1, "ZELOPIN\n",
       {"in.zel 186 92ce400c7e28058e; good",
        "in.zel 223 0fe18026dea2f0cf; good",
        "in.zel 343 e7192a4351b547ec; good"}},
    {Road::keyboard, "COMPRESSED DIFFRACTION DATA", 1, "COMPRESSED DIFFRACTION DATA\n",
       {"venso.cdd 512 591e079993850bea; good",
        "venso.cdd 512 1ce23304ca8565ed; good",
        "venso.cdd 512 c23eba9c0ba12f2c; good"}},
    {Road::keyboard, "DENZO MAR FORMAT", 1, "DENZO MAR FORMAT\n",
       {"venso.corr 248 4c0eea117e9fc1e6; good",
        "venso.corr 248 55f71a6200fb0bc4; good",
        "venso.corr 248 766c05f200b6a2f3; good"}},
    {Road::keyboard, "DUMP", 1, "DUMP\n",
       {"venso.bin 40 610f39e5a6f4285b; venso.bin.info 705 6a641b24edbd20fc; good",
        "venso.bin 12 6e3061ca92820299; venso.bin.info 705 7959cd31fed6febd; good",
        "venso.bin 10 4c89131438e58b01; venso.bin.info 705 8a1428e3423618bc; good"}},
    {Road::keyboard, "VENSO STANDARD FORMAT", 1, "VENSO STANDARD FORMAT\n",
       {"venso.vso 8704 a4c34b772a6f553d; good",
        "venso.vso 9728 e3bf974115f0fa85; good",
        "venso.vso 9728 3ae928552816cc9f; good"}},
    {Road::keyboard, "GSAS", 1, "GSAS\n",
       {"in.gsas 240 76a9629a6feb0e26; good",
        "in.gsas 240 6bbdcb9d452075a6; good",
        "in.gsas 240 c92a55efd461d0dd; good"}},
    {Road::keyboard, "HUFFMAN", 1, "HUFFMAN\n",
       {"test.huf 1313 7d9995c866f45b21; good",
        "test.huf 1306 2d8075c206b0944c; good",
        "test.huf 1306 57020c142021c96a; good"}},
    {Road::keyboard, "\"TARVO\" FORMAT", 1, "\"TARVO\" FORMAT\n",
       {"venso.dat 1104 56a6dabc5f2c9987; good",
        "venso.dat 1048 fdc1d3ab88f15207; good",
        "venso.dat 1044 13ef9d56c793051a; good"}},
    {Road::keyboard, "MCA FORMAT", 1, "MCA FORMAT\n",
       {"mca.dat 203 97d88e3870a32c60; good",
        "mca.dat 61 5208f56234c793c5; good",
        "mca.dat 51 84fc1c4dde00e359; good"}},
    {Road::keyboard, "PowderCIF", 1, "PowderCIF\n",
       {"in.cif 554 f4f0ecdc4d4ca40f; good",
        "in.cif 518 e1f36f3482c2a25e; good",
        "in.cif 554 0f79b42ce95a870f; good"}},
    {Road::keyboard, "SPREAD SHEET", 1, "SPREAD SHEET\n",
       {"venso.dat 310 0a131e257dca78d2; good",
        "venso.dat 128 4e4f70bcf29e76ce; good",
        "venso.dat 115 63dae12f128bcf31; good"}},
    {Road::keyboard, "TIFF INTEGERS", 1, "TIFF INTEGERS\n",
       {"venso.tif 1024 351c7dd52fdeb2d6; good",
        "venso.tif 1024 62413c0275439392; good",
        "venso.tif 1024 f879fd03c201b57e; good"}},
    {Road::keyboard, "HEADER FILES, BINARY", 2, "HEADER FILES\nBINARY (UNFORMATTED)\n",
       {"venso.bin 40 610f39e5a6f4285b; venso.bin.info 705 6a641b24edbd20fc; good",
        "venso.bin 12 6e3061ca92820299; venso.bin.info 705 7959cd31fed6febd; good",
        "venso.bin 10 4c89131438e58b01; venso.bin.info 705 8a1428e3423618bc; good"}},
    {Road::keyboard, "HEADER FILES, 4-BYTE INTEGERS", 2, "HEADER FILES\n4-BYTE INTEGERS\n",
       {"venso.bin 80 15f6d41f6fe72ecb; venso.bin.info 705 82d2c407e04ff731; good",
        "venso.bin 24 71581dc3e6ac1cd9; venso.bin.info 705 8f034b6af2988a4e; good",
        "venso.bin 20 6e318723396312f9; venso.bin.info 705 125edc26398b5dd1; good"}},
    {Road::keyboard, "NO HEADER FILES, BINARY", 2, "NO HEADER FILES\nBINARY (UNFORMATTED)\n",
       {"venso.bin 40 610f39e5a6f4285b; good",
        "venso.bin 12 6e3061ca92820299; good",
        "venso.bin 10 4c89131438e58b01; good"}},
    {Road::gui, "2-D ASCII", 1, "2-D ASCII\n",
       {"in.asc 585 9c3db4a26d20eb77; good",
        "in.asc 372 585d462aa2a7fcb1; good",
        "in.asc 357 f4a83a594717c742; good"}},
    {Road::gui, "BINARY", 1, "BINARY\nO.K.\n",
       {"in.bin 40 610f39e5a6f4285b; in.bin.info 733 9d0569dff3d7cdcc; good",
        "in.bin 12 6e3061ca92820299; in.bin.info 733 ec8aeabaf86c60cf; good",
        "in.bin 10 4c89131438e58b01; in.bin.info 733 457fcb2fffb793f4; good"}},
    {Road::gui, "BSL/OTOKO", 1, "BSL/OTOKO\n",
       {"G99000.bsl 172 8260fd23dc3f2a66; G99001.bsl 80 23909cda4067e449; good",
        "G99000.bsl 172 cfe9fd6219d18c26; G99001.bsl 24 ba2decd43070ab19; good",
        "G99000.bsl 172 5863be0f34ec516d; G99001.bsl 20 f9f805374f63c2f1; good"}},
    {Road::gui, "CBF", 1, "CBF\n",
       {"good",
        "good",
        "good"}},
    {Road::gui, "ZELOPIN", 1, "ZELOPIN\nO.K.\n",
       {"in.zel 186 92ce400c7e28058e; good",
        "in.zel 223 0fe18026dea2f0cf; good",
        "in.zel 343 e7192a4351b547ec; good"}},
    {Road::gui, "DENZO MAR", 1, "DENZO MAR\nO.K.\n",
       {"in.cor 248 4c0eea117e9fc1e6; good",
        "in.cor 248 55f71a6200fb0bc4; good",
        "in.cor 248 766c05f200b6a2f3; good"}},
    {Road::gui, "VENSO FORMAT", 1, "VENSO FORMAT\n",
       {"in.vso 8704 a4c34b772a6f553d; good",
        "in.vso 9728 e3bf974115f0fa85; good",
        "in.vso 9728 3ae928552816cc9f; good"}},
    {Road::gui, "GSAS", 1, "GSAS\n",
       {"in.gsas 240 76a9629a6feb0e26; good",
        "in.gsas 240 6bbdcb9d452075a6; good",
        "in.gsas 240 c92a55efd461d0dd; good"}},
    {Road::gui, "TARVO", 1, "TARVO\n",
       {"in.kdf 1104 56a6dabc5f2c9987; good",
        "in.kdf 1048 fdc1d3ab88f15207; good",
        "in.kdf 1044 13ef9d56c793051a; good"}},
    {Road::gui, "PowderCIF", 1, "PowderCIF\n",
       {"in.cif 554 f4f0ecdc4d4ca40f; good",
        "in.cif 518 e1f36f3482c2a25e; good",
        "in.cif 554 0f79b42ce95a870f; good"}},
    {Road::gui, "SPREAD SHEET", 1, "SPREAD SHEET\n",
       {"in.spr 310 0a131e257dca78d2; good",
        "in.spr 128 4e4f70bcf29e76ce; good",
        "in.spr 115 63dae12f128bcf31; good"}},
    {Road::gui, "TIFF 8 BIT", 1, "TIFF 8 BIT\n",
       {"venso.tif 1024 22c2fc61269f887a; good",
        "venso.tif 1024 b1e5ba64af8de9b6; good",
        "venso.tif 1024 11bd7c8478cde6b0; good"}},
    {Road::gui, "TIFF 16 BIT", 1, "TIFF 16 BIT\n",
       {"venso.tif 1024 351c7dd52fdeb2d6; good",
        "venso.tif 1024 62413c0275439392; good",
        "venso.tif 1024 f879fd03c201b57e; good"}},
    {Road::gui, "TIFF FLOATS", 1, "TIFF FLOATS\n",
       {"venso.tif 1024 b38114a345c670b2; good",
        "venso.tif 1024 cafdccbdfc0a1a54; good",
        "venso.tif 1024 e41cf964a3d76ca6; good"}},
    {Road::automatic, "ZELOPIN", 1, "",
       {"auto.out 186 92ce400c7e28058e; good",
        "auto.out 223 0fe18026dea2f0cf; good",
        "auto.out 343 e7192a4351b547ec; good"}},
    {Road::automatic, "GSAS", 1, "",
       {"auto.out 240 76a9629a6feb0e26; good",
        "auto.out 240 6bbdcb9d452075a6; good",
        "auto.out 240 c92a55efd461d0dd; good"}},
    {Road::automatic, "PowderCIF", 1, "",
       {"auto.out 554 f4f0ecdc4d4ca40f; good",
        "auto.out 518 e1f36f3482c2a25e; good",
        "auto.out 554 0f79b42ce95a870f; good"}},
    {Road::automatic, "SPREAD SHEET", 1, "",
       {"auto.out 310 0a131e257dca78d2; good",
        "auto.out 128 4e4f70bcf29e76ce; good",
        "auto.out 115 63dae12f128bcf31; good"}},
    {Road::automatic, "2-D ASCII", 1, "",
       {"in.asc 585 9c3db4a26d20eb77; good",
        "in.asc 372 585d462aa2a7fcb1; good",
        "in.asc 357 f4a83a594717c742; good"}},
    {Road::automatic, "TIFF 16 BIT", 1, "",
       {"venso.tif 1024 351c7dd52fdeb2d6; good",
        "venso.tif 1024 62413c0275439392; good",
        "venso.tif 1024 f879fd03c201b57e; good"}},
};

// Runs each row of the table on the three regions, with a new child for each pair, so a choice
// such as NO HEADER FILES does not reach the next row.
TEST_F(WriterBytes, EveryWriterLeavesTheSameBytes) {
  for (const Case& c : cases)
    for (int k = 0; k < 3; ++k) {
      // The same index picks the region and its expected listing.
      const Region& r = regions[k];
      SCOPED_TRACE(std::string(c.format) + ", " + r.name);
      std::string answers = c.answers;
      // A reserve of empty lines that take the defaults, so the rows need not count the questions
      // of each writer. A writer that comes to ask one more question still finds an answer.
      for (int i = 0; i < 30; ++i) answers += "\n";
      const std::string got = files_written(c.road, c.format, c.calls, answers, r);
      // An EXPECT and not an ASSERT, so one run shows every row that changed, each under its
      // trace, with the new listing beside the old.
      EXPECT_EQ(got, c.expected[k]);
    }
}

}  // namespace
