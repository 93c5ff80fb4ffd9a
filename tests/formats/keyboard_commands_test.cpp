// "INPUT DATA" and "OUTPUT DATA" driven by typed answers, in a child whose
// standard input is the answers.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "format_fixtures.h"
#include "formats/dialogues/format_readers.h"
#include "io_menus/image_io.h"
#include "services/io_state.h"
#include "services/settings_store.h"
#include "tests/e2e/harness.h"
#include "tests/support/piped_stdin.h"

namespace {

// The current data of one child run.
struct Current {
  // Capacities of the arrays, not the size of the image: the constructor sizes the axes and the
  // xmaxdat x ymaxdat data from them, so Current(20, 5) has room for 100 elements. The part in use
  // is xnumdat by ynumdat.
  int xmaxdat, ymaxdat;
  std::string file_name, title, xlabel, ylabel, zlabel;
  bool defined = false;
  int xnumdat = 0, ynumdat = 0;
  std::vector<float> x_axis, y_axis, data, variances;
  float px = 1.0e-4f, py = 1.0e-4f;
  Current(int xm, int ym)
      : xmaxdat(xm), ymaxdat(ym), x_axis(xm), y_axis(ym), data(xm * ym), variances(xm * ym) {}

  // The arrays go in by pointer and are filled in place, while the description is copied into the
  // set before the call and back after it. The defined flag is copied separately both ways, so a
  // second input starts from the state the first one left. The closing line printed is what the
  // tests match.
  void input() {
    int status = st_good_value;
    VsoDataSet set = array_set(xmaxdat, ymaxdat, x_axis.data(), y_axis.data(), data.data());
    give_description(*this, set);
    set.defined = defined;
    fio_input(file_name, set, status);
    take_description(set, *this);
    defined = set.defined;
    std::printf("[defined=%d xnumdat=%d ynumdat=%d status=%s]\n", defined, xnumdat, ynumdat,
                status == st_good_value ? "good" : std::to_string(status).c_str());
  }
  // The region written ends at xnumdat, ynumdat, so these must be set first, by an input or by
  // hand. Nothing is copied back from the set afterwards.
  void output() {
    int status = st_good_value;
    VsoDataSet set = array_set(xmaxdat, ymaxdat, x_axis.data(), y_axis.data(), data.data());
    give_description(*this, set);
    set.xendelm = xnumdat;
    set.yendelm = ynumdat;
    fio_output(file_name, set, status);
    std::printf("[output status=%s]\n",
                status == st_good_value ? "good" : std::to_string(status).c_str());
  }
};

// A key that cannot be read prints as "(absent)", which sets it apart from a key holding an empty
// value.
std::string key(const char* name) {
  int length = 0, result = 0, status = st_good_value;
  std::string value;
  io_inq_keyvalue(name, length, value, result, status);
  return result == 0 ? value : "(absent)";
}

// The body runs in the child, so its results reach the test only as printed text or as files, and
// the settings or sequence flags it changes do not leak into other tests. The system is set up
// before the body uses it.
std::string run(const std::string& answers, const std::function<void()>& body) {
  return with_piped_stdin(answers, [&] {
    int status = st_good_value;
    st_def_system(status);
    body();
  });
}

// find_in_order gives the index of the first text not found, or the number of texts when all are
// there, so a failure can name the missing one.
void expect_in_order(const std::string& out, const std::vector<std::string>& texts) {
  const std::size_t missing = find_in_order(out, texts);
  EXPECT_EQ(missing, texts.size()) << "missing: " << (missing < texts.size() ? texts[missing] : "")
                                   << "\nin:\n" << out;
}

// The empty line accepts the offered format. With 100 x 1 arrays that is the 1-D one, which then
// asks for a file name; the answers have run out there, so the data stay undefined.
TEST(KeyboardInput, TheFirstDefaultFollowsTheArraySize) {
  const std::string out = run("\n", [] {
    Current c(100, 1);
    c.input();
  });
  expect_in_order(out, {"1-D ASCII FREE FORMAT", "Enter name of file containing 1-D data",
                        "FILE NAME [source.scan]", "[defined=0"});
  // Only the default offered for 2048 x 4 arrays matters here, so the prompt is left at once with
  // the escape.
  const std::string fuji = run("\\\\\n", [] {
    Current c(2048, 4);
    c.input();
  });
  EXPECT_NE(fuji.find("FUJI BAS-2000"), std::string::npos) << fuji;
}

// The list does not use up the input: the same call asks again and takes PMC, whose refusal ends
// it with no data defined.
TEST(KeyboardInput, HelpListAndRemovedFormat) {
  const std::string out = run("?\nPMC\n", [] {
    Current c(50, 50);
    c.input();
  });
  expect_in_order(out, {"?: List of available formats and commands",
                        "DOLV FORMAT: Simple byte format", "VENSO STANDARD FORMAT",
                        "WARNING: Format support removed", "[defined=0"});
}

TEST(KeyboardInput, TypedValuesWrittenAndReadBackInTheOwnFormat) {
  ScratchDir dir;
  const std::string path = dir.file("u.vso");
  // Three values are typed, the two backslashes end them and 0 ends the corrections, which gives a
  // 3 x 1 image. The output and the second input then each take a format and a file name.
  const std::string answers = "USER INTENSITIES\n3\n5\n7\n\\\\\n0\n"  // input
                              "VENSO STANDARD FORMAT\n" + path + "\n"  // output
                              "VENSO STANDARD FORMAT\n" + path + "\n";  // input again
  const std::string out = run(answers, [] {
    Current c(20, 5);
    c.input();
    std::printf("[title=%s x=%g,%g,%g d=%g,%g,%g format=%s overload=%s]\n", c.title.c_str(),
                c.x_axis[0], c.x_axis[1], c.x_axis[2], c.data[0], c.data[1], c.data[2],
                key("#INPUT_FORMAT").c_str(), key("#OVERLOAD_VALUE").c_str());
    c.output();
    // A fresh object whose arrays start at zero, so the values 3, 5, 7 can only have come from the
    // file.
    Current back(20, 5);
    back.input();
    std::printf("[back title=%s d=%g,%g,%g x=%g]\n", back.title.c_str(), back.data[0],
                back.data[1], back.data[2], back.x_axis[2]);
  });
  expect_in_order(out, {"[defined=1 xnumdat=3 ynumdat=1 status=good]",
                        "[title=User Entered Data x=0.5,1.5,2.5 d=3,5,7 format=USER INTENSITIES",
                        "[output status=good]", "[defined=1 xnumdat=3 ynumdat=1 status=good]",
                        "[back title=User Entered Data d=3,5,7 x=2.5]"});
  // The file outlives the child and is examined here: 17 blocks of 512 bytes, 8704 in all.
  EXPECT_EQ(read_bytes(path).size(), 17u * 512);
  EXPECT_EQ(read_bytes(path).substr(0, 44), "\\$FFF_START:00000000s0000000fVENSO Data File");
}

TEST(KeyboardOutput, TheSecondOutputOffersTheNameUsedFirst) {
  ScratchDir dir;
  const std::string path = dir.file("first.vso");
  // After the one value typed, VENSO and the path answer the first output. The last two empty
  // lines accept the format and the name the second output offers, which must be the path used
  // before.
  const std::string out = run("USER INTENSITIES\n2\n\\\\\n0\nVENSO\n" + path + "\n\n\n", [] {
    Current c(10, 1);
    c.input();
    c.output();
    c.output();
  });
  expect_in_order(out, {"OUTPUT FILE NAME [venso.vso]", "[output status=good]",
                        "OUTPUT FILE NAME [" + path + "]", "[output status=good]"});
}

TEST(KeyboardInput, CorrectionsByPointNumber) {
  // The values 1, 2, 3 are corrected by pairs of point number and new value: 3 then 30, an empty
  // line for the default point then 10, and 0 to stop, which leaves 10, 2, 30.
  const std::string out = run("USER INTENSITIES\n1\n2\n3\n\\\\\n3\n30\n\n10\n0\n", [] {
    Current c(20, 5);
    c.input();
    std::printf("[d=%g,%g,%g]\n", c.data[0], c.data[1], c.data[2]);
  });
  // After point 3 the next default is point 1.
  expect_in_order(out, {"[defined=1 xnumdat=3", "[d=10,2,30]"});
}

TEST(KeyboardInput, OverridesOfThePixelSizesAreAppliedAndKept) {
  ScratchDir dir;
  const std::string out = run("USER INTENSITIES\n4\n\\\\\n0\n", [] {
    int result = 0, status = st_good_value;
    io_set_lkeyvalue("OVERRIDE_PIXEL_SIZES", true, result, status);
    io_set_rkeyvalue("DEFAULT_X_PIXEL_SIZE", 1.0e-4f, result, status);
    io_set_rkeyvalue("DEFAULT_Y_PIXEL_SIZE", 5.0e-5f, result, status);
    Current c(10, 1);
    // Start values unlike either default, so the sizes printed at the end must come from the
    // override: 1.0e-4 is reported as 100 microns and 5.0e-5 as 50.
    c.px = c.py = 3.0f;
    c.input();
    std::printf("[px=%g py=%g key=%s]\n", c.px, c.py, key("X_PIXEL_SIZE").c_str());
  });
  expect_in_order(out, {"NOTE: Over-riding X-pixel size to  100.000 Microns",
                        "      Over-riding Y-pixel size to   50.000 Microns", "[defined=1",
                        "[px=0.0001 py=5e-05 key=1.0"});
}

TEST(KeyboardInput, AFailedInputEndsAFileSequence) {
  const std::string out = run("PMC FORMAT\n", [] {
    // Set by hand to stand for a sequence under way; the refused format must clear it.
    io_dbdb.sequence_run = true;
    Current c(10, 10);
    c.input();
    std::printf("[sequence=%d]\n", io_dbdb.sequence_run);
  });
  expect_in_order(out, {"WARNING: Format support removed", "WARNING---WARNING",
                        "WARNING: File input failed during a sequence. Sequence terminated.",
                        "[defined=0", "[sequence=0]"});
}

// The help and the list of formats are no input: the menu is asked again,
// its next line answering, and a sequence goes on.
TEST(KeyboardInput, TheHelpAndTheListAskForTheFormatAgain) {
  // All the lines up to the final 0 are read by a single input call, which is why the flag can be
  // checked after it.
  const std::string out = run("HELP\n?\nUSER INTENSITIES\n4\n\\\\\n0\n", [] {
    io_dbdb.sequence_run = true;
    Current c(10, 1);
    c.input();
    std::printf("[sequence=%d]\n", io_dbdb.sequence_run);
  });
  expect_in_order(out, {"FILE FORMAT INPUT CHOICES", "END OF FILE INPUT HELP TEXT",
                        "?: List of available formats and commands", "[defined=1",
                        "[sequence=1]"});
  // The ordered search proves only that texts are present, so the absence of the warning needs its
  // own check.
  EXPECT_EQ(out.find("File input failed"), std::string::npos) << out;
}

TEST(KeyboardInput, TheKrivNoteIsShownOnce) {
  // Both inputs run in one child, so what the first remembers about the note is still there for
  // the second.
  const std::string out = run("TARVO\nKRIV DATA FORMAT\n", [] {
    Current c(10, 10);
    c.input();
    c.input();
  });
  const std::string note = "INFO: Problems caused by  the  \"KRIV data format\"";
  const auto first = out.find(note);
  // This must stop the test: with no note at all, first + 1 would wrap round to 0 and the check
  // for a second note would pass.
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_EQ(out.find(note, first + 1), std::string::npos);
}

TEST(KeyboardOutput, MenuDefaultsAndSwitches) {
  // The process number keeps runs side by side from sharing the file. The name is formed before
  // the child starts, so the parent can remove the same file at the end.
  const std::string cif = testing::TempDir() + "menu_defaults_" + std::to_string(getpid()) + ".cif";
  const std::string out = run("cbf\n\npowdercif\n" + cif + "\n\n\nNO HEADER\n", [] {
    Current c(10, 10);
    // No input has run, so the size is set by hand: a 2 x 2 corner of the zero-filled arrays. The
    // format that is not available must still return a good status, and the empty second answer
    // takes it again as the default.
    c.xnumdat = c.ynumdat = 2;
    c.output();
    c.output();  // offers CBF again
    c.output();
    c.output();
  });
  expect_in_order(out, {"WARNING: NOT PRESENTLY AVAILABLE", "[output status=good]", "CBF",
                        "WARNING: NOT PRESENTLY AVAILABLE",
                        "Enter name of output file", "OUTPUT ROWS",
                        "[output status=good]", "[output status=good]"});
  std::remove(cif.c_str());
}

}  // namespace
