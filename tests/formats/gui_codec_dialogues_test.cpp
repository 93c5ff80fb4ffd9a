// The graphical roads of the 2-D text, BSL/OTOKO and DENZO dialogues, their
// questions answered from the command stream with no window: the proposed
// names, the forms' "O.K." and the files each one leaves.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "format_fixtures.h"
#include "formats/dialogues/format_readers.h"
#include "io_menus/gui_image_io.h"
#include "services/io_state.h"
#include "services/status.h"
#include "tests/support/piped_stdin.h"

namespace {

struct GuiCodecDialogues : ::testing::Test {
  void SetUp() override {
    char pattern[] = "/tmp/venso_guicodec_XXXXXX";
    dir = mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string dir;
};

TEST_F(GuiCodecDialogues, EachWritesItsFilesUnderTheProposedName) {
  struct Case {
    const char* format;
    std::string answers;
    std::vector<std::string> files;
    std::string first_file_starts;
  };
  const Case cases[] = {
      {"2-D ASCII", "YES\nYES\n", {"in.asc"}, "(ROQ)^2 2-D text output of image region:\n"},
      // The proposal from "i01000" has no extension, so the default name.
      {"BSL/OTOKO", "\n", {"G99000.bsl", "G99001.bsl"}, "T\n \n       3       2       1"},
      {"DENZO MAR", "O.K.\n", {"in.cor"}, std::string("\0\0\0\3\0\0\0\2", 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const std::string out = with_piped_stdin(c.answers, [&] {
      if (chdir(dir.c_str()) != 0) return;
      io_dbdb.inmacro = io_dbdb.stdin_commands = true;
      // 4 x 3 array, the region its first 3 x 2.
      const std::vector<float> x(4, 0.5f), y(3, 0.5f),
          data = {1, 2, 3, 0, 4, 5, 6, 0, 0, 0, 0, 0};
      std::string output_file;
      int retstat = -7, status = st_good_value;
      fio_gui_out("in.vso", c.format, false,
                  {.xmaxdat = 4, .ymaxdat = 3, .xendelm = 3, .yendelm = 2, .x_axis = x.data(),
                   .y_axis = y.data(), .data = data.data(), .title = "T", .xlabel = "X",
                   .ylabel = "Y", .zlabel = "Z"},
                  output_file, retstat, status);
      std::printf("retstat %d status %d\n", retstat, status == st_good_value);
    });
    EXPECT_NE(out.find("retstat 0 status 1\n"), std::string::npos) << out;
    for (const std::string& file : c.files)
      EXPECT_TRUE(std::filesystem::exists(dir + "/" + file)) << file << "\n" << out;
    const std::string bytes = read_bytes(dir + "/" + c.files[0]);
    EXPECT_EQ(bytes.substr(0, c.first_file_starts.size()), c.first_file_starts) << out;
    if (std::string(c.format) == "2-D ASCII") {
      EXPECT_NE(bytes.find("       1       2       3       4       5       6\n"),
                std::string::npos)
          << bytes;
    }
    if (std::string(c.format) == "DENZO MAR") {
      EXPECT_EQ(bytes.size(), 2u * 124u);
      // Top row first: 4 5 6, then 1 2 3, big-endian by default.
      EXPECT_EQ(bytes.substr(124, 12), std::string("\0\4\0\5\0\6\0\1\0\2\0\3", 12));
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      std::filesystem::remove_all(entry.path());
  }
}

// The readers' graphical roads: the name given, the questions answered
// from the command stream, the values in the arrays.
TEST_F(GuiCodecDialogues, ReadersTakeTheGivenFile) {
  write_bytes(dir + "/v.txt", "heading line\n1 2 3\n4 5 6\n");
  write_bytes(dir + "/A12000.BSL", "t\n \n3 2 2 1 0\nA12001.BSL\n");
  std::string reals(2 * 6 * 4, '\0');
  for (int k = 0; k < 12; ++k) {
    const float v = 10.0f + static_cast<float>(k);
    std::memcpy(&reals[4 * static_cast<std::size_t>(k)], &v, 4);  // little-endian machine
  }
  write_bytes(dir + "/A12001.BSL", reals);
  struct Case {
    const char* name;
    std::string answers;
    std::string file;
    std::string values;
  };
  const Case cases[] = {
      {"2-D ASCII", "3\n2\n1\n", "v.txt", "3 2: 1 2 3 4 5 6"},
      {"BSL", "1\n2\n", "A12000.BSL", "3 2: 16 17 18 19 20 21"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = with_piped_stdin(c.answers, [&] {
      if (chdir(dir.c_str()) != 0) return;
      io_dbdb.inmacro = io_dbdb.stdin_commands = true;
      std::vector<float> x(4), y(3), data(12, -1.0f), variances(12);
      FioInputRead read = given_read(c.file, true, -7);
      read.overload = 0.0f;
      VsoDataSet set = array_set(4, 3, x.data(), y.data(), data.data());
      int status = st_good_value;
      if (std::string(c.name) == "BSL")
        fio_in_bsl(read, set, status);
      else
        fio_in_2dascii(read, set, status);
      const int retstat = read.retstat, nx = set.xnumdat, ny = set.ynumdat;
      std::printf("retstat %d status %d\n%d %d:", retstat, status == st_good_value, nx, ny);
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) std::printf(" %g", static_cast<double>(data[j * 4 + i]));
      std::printf("\n");
    });
    EXPECT_NE(out.find("retstat 0 status 1\n" + c.values + "\n"), std::string::npos) << out;
  }
}

// The GUI output proposes a name formed from the input file's, and the
// question says when a file of that name exists (an earlier output, say).
// The input file itself is never proposed: a Return must not replace it, so
// a name derived from it is offered instead. An escape writes nothing.
TEST_F(GuiCodecDialogues, AProposedNameThatExistsIsSaidToBeReplaced) {
  struct Case {
    const char* format;
    const char* input;
    std::string prompt;
  };
  const Case cases[] = {
      {"TIFF FLOATS", "victim.tif", "USE:  victim.tif (exists, will be replaced) [NO]:"},
      {"VENSO FORMAT", "victim.vso", "USE victim.vso (exists, will be replaced) [YES]:"},
      {"TARVO", "victim.kdf", "USE:  victim.kdf (exists, will be replaced) [YES]:"},
      {"2-D ASCII", "victim.asc", "USE:  victim.asc (exists, will be replaced) [NO]:"},
  };
  enum class Name { free, an_earlier_output, the_input };
  for (const Case& c : cases)
    for (Name name : {Name::free, Name::an_earlier_output, Name::the_input}) {
      SCOPED_TRACE(std::string(c.format) + (name == Name::free                ? ", no such file"
                                            : name == Name::an_earlier_output ? ", another file"
                                                                              : ", the input"));
      const bool exists = name != Name::free;
      if (exists) write_bytes(dir + "/" + c.input, "the image read");
      // Read from elsewhere unless it is the file of the proposed name.
      const std::string input =
          name == Name::the_input ? std::string(c.input) : "elsewhere/" + std::string(c.input);
      const std::string out = with_piped_stdin("\\\\\n", [&] {
        if (chdir(dir.c_str()) != 0) return;
        io_dbdb.inmacro = io_dbdb.stdin_commands = true;
        const std::vector<float> x(4, 0.5f), y(3, 0.5f), data(12, 1.0f);
        std::string output_file;
        int retstat = -7, status = st_good_value;
        fio_gui_out(input, c.format, false,
                    {.xmaxdat = 4, .ymaxdat = 3, .xendelm = 3, .yendelm = 2, .x_axis = x.data(),
                     .y_axis = y.data(), .data = data.data(), .title = "T", .xlabel = "X",
                     .ylabel = "Y", .zlabel = "Z"},
                    output_file, retstat, status);
      });
      std::string expected = c.prompt;
      if (name != Name::an_earlier_output) expected.replace(expected.find(" (exists"), 27, "");
      if (name == Name::the_input) {
        const std::string stem = std::string(c.input).substr(0, 6);
        expected.replace(expected.find(stem), stem.size(), stem + "_out");
      }
      EXPECT_NE(out.find(expected), std::string::npos) << out;
      EXPECT_EQ(out.find("(exists, will be replaced)") != std::string::npos,
                name == Name::an_earlier_output)
          << out;
      if (exists) {
        EXPECT_EQ(read_bytes(dir + "/" + c.input), "the image read");
      }
      for (const auto& entry : std::filesystem::directory_iterator(dir))
        std::filesystem::remove_all(entry.path());
    }
}

}  // namespace
