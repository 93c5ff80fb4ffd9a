/*
 * Checks how a file's format is recognised from its extension, from companion files beside it and
 * from its first bytes. The main test runs a table of cases through one call that may change the
 * name, the format and the return code. The later tests cover paths where a directory could be
 * mistaken for an extension or a companion, and the warnings of two content checks called
 * directly.
 */
#include "formats/codecs/file_type.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "format_fixtures.h"
#include "tests/support/capture.h"

namespace {

// Makes a first line padded to 80 characters, with 512 bytes of filler after it so that the file
// does not end with that line.
std::string bruker_first_line(const char* version) {
  std::string l = std::string("FORMAT :") + version;
  l.resize(80, ' ');
  return l + std::string(512, 'x');
}

struct TypeCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // laid in the directory
  std::string given;      // the name given, relative to the directory
  std::string format;     // expected format ("" none: left as it was)
  std::string returned;   // expected name, relative ("" unchanged)
  int retstat = 99;       // expected return code (99: left as set)
};

TEST(FileType, RecognisedFromNameCompanionsAndContent) {
  // Long enough for the content checks. The cases with 7 and 500 bytes are too short and give -3,
  // yet still get a fallback format from their extension.
  const std::string brace(1024, '{');
  // A return code of 99 in these cases means the decision was made without a content check
  // reporting. Where a companion holds the header or the data, the name changes too: "xhm" becomes
  // "x", and "data.info" becomes "data".
  const TypeCase cases[] = {
      {"upper-case TIFF", {{"scan.TIFF", "x"}}, "scan.TIFF", "TIFF", "", 99},
      {"mixed-case Tif", {{"scan.Tif", "x"}}, "scan.Tif", "TIFF", "", 99},
      {"own format", {{"a.vso", "x"}}, "a.vso", "VENSO STANDARD FORMAT", "", 99},
      {"mar345 size", {{"a.mar3450", "x"}}, "a.mar3450", "MAR FORMAT", "", 99},
      {"dark frame", {{"a._dk", "x"}}, "a._dk", "BRUKER", "", 99},
      {"Bruker frame", {{"frame.001", bruker_first_line("86")}}, "frame.001", "BRUKER", "", 0},
      {"Bruker of 4 digits", {{"frame.0001", bruker_first_line("86")}}, "frame.0001", "BRUKER",
       "", 0},
      {"numeric, not Bruker", {{"frame.001", std::string(200, 'z')}}, "frame.001", "", "", 1},
      {"two digits are no Bruker frame", {{"frame.12", bruker_first_line("86")}}, "frame.12", "",
       "", 99},
      {"gas header beside its hm file", {{"x", "h"}, {"xhm", "d"}}, "x",
       "GAS 2-D DETECTOR (KRIV)", "", 99},
      {"gas hm file beside its header", {{"x", "h"}, {"xhm", "d"}}, "xhm",
       "GAS 2-D DETECTOR (KRIV)", "x", 99},
      {"a file named hm alone", {{"hm", "d"}}, "hm", "", "", 99},
      {"BAS image with .inf", {{"run.img", "i"}, {"run.inf", "h"}}, "run.img", "FUJI BAS-2000",
       "run.inf", 99},
      {"BAS image with .INF", {{"run.img", "i"}, {"run.INF", "h"}}, "run.img", "FUJI BAS-2000",
       "run.INF", 99},
      {"ADSC image", {{"run.img", brace}}, "run.img", "ADSC", "", 0},
      {"short image", {{"run.img", "{ small"}}, "run.img", "HAMAMATSU PHOTONICS", "", -3},
      {"binary header file", {{"data", "d"}, {"data.info", "i"}}, "data.info", "BINARY", "data",
       99},
      {"header file alone", {{"data.info", "i"}}, "data.info", "", "", 99},
      {"TARVO file", {{"image.kdf", brace}}, "image.kdf", "TARVO", "", 0},
      {"short kdf file", {{"image.kdf", std::string(500, '{')}}, "image.kdf", "BINARY", "", -3},
      {"unknown extension goes to the menu", {{"x.dat", "d"}}, "x.dat", "", "", 99},
  };
  // Each case gets a fresh directory, since a companion left by an earlier case, such as an .inf
  // file, would change the answer.
  for (const TypeCase& c : cases) {
    ScratchDir dir;
    for (const auto& [name, bytes] : c.files) write_bytes(dir.file(name), bytes);
    int status = good_status();
    std::string name = dir.file(c.given);
    // Starts empty, so an expected format of "" means that the call did not set one.
    std::string format;
    int retstat = 99;
    capture_stdout([&] { fio_file_type(name, retstat, format, status); });
    EXPECT_EQ(status, st_good_value) << c.name;
    EXPECT_EQ(format, c.format) << c.name;
    // The name is passed by reference and compared as a full path: unchanged where the case names
    // no other file, otherwise the companion in the same directory.
    EXPECT_EQ(name, dir.file(c.returned.empty() ? c.given : c.returned)) << c.name;
    EXPECT_EQ(retstat, c.retstat) << c.name;
  }
}

TEST(FileType, ExtensionsComeFromTheFileNameNeverADirectory) {
  ScratchDir dir;
  // The only dot of the path belongs to the directory. Taking everything after the last dot would
  // give the extension "1/image".
  std::filesystem::create_directories(dir.file("run.1"));
  std::filesystem::create_directories(dir.file("data"));
  write_bytes(dir.file("run.1/image"), "x");
  write_bytes(dir.file("data/hm"), "x");
  int status = good_status(), retstat = 99;
  std::string format;
  std::string name = dir.file("run.1/image");
  fio_file_type(name, retstat, format, status);
  EXPECT_EQ(format, "");  // no extension of its own: not "1/image"
  // "data/hm": the name without "hm" is a directory, never a companion.
  name = dir.file("data/hm");
  fio_file_type(name, retstat, format, status);
  EXPECT_EQ(format, "");
  EXPECT_EQ(name, dir.file("data/hm"));
  // A directory beside an .info file is not its data file.
  std::filesystem::create_directories(dir.file("cube"));
  // With "cube" as an ordinary file this would be binary data with its header, as in the table's
  // "data.info" case. Only the kind of the companion differs.
  write_bytes(dir.file("cube.info"), "x");
  name = dir.file("cube.info");
  fio_file_type(name, retstat, format, status);
  EXPECT_EQ(format, "");
  EXPECT_EQ(status, st_good_value);
}

TEST(FileType, BrukerVersionWarning) {
  ScratchDir dir;
  // Version 100 in place of the table's 86 brings out the warning, but the file still counts as
  // Bruker: the return code is 0.
  write_bytes(dir.file("f.001"), bruker_first_line("100"));
  int status = good_status(), retstat = 9;
  const auto out = capture_stdout([&] { fio_is_bruker(dir.file("f.001"), retstat, status); });
  EXPECT_EQ(retstat, 0);
  EXPECT_NE(out.find("WARNING: The file appears to be a Bruker format file, but the format"),
            std::string::npos);
  // A file that cannot be opened gives 3, apart from the 1 for wrong content and the -3 for a file
  // too short.
  const auto missing = capture_stdout([&] { fio_is_tarvo(dir.file("none.kdf"), retstat, status); });
  EXPECT_EQ(retstat, 3);
  EXPECT_NE(missing.find("WARNING: Error in opening file"), std::string::npos);
}

}  // namespace
