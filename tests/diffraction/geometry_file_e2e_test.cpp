// "LOAD GEOMETRY" and "SAVE GEOMETRY" driven through the venso binary.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

// Runs the venso binary on small geometry files and judges what it took from them by the file that
// SAVE GEOMETRY then writes. Each run gets its own input files and a command stream, so no
// geometry is carried from one case to the next. A value that was ignored or refused shows up as
// its default in the saved text, while exit status and warnings tell whether the refusal was
// reported. The expected texts are compared to the character, including padding.
const std::string header = "! VENSO Experimental Geometry Parameter File\n";

// The file a hand-written input gives back, line for line.
const std::string hand_written =
    header +
    " \n"
    "WAVELENGTH = 1.5406e-10\n"
    "SAMPLE_DISTANCE = 0.25\n"
    "TILT_ROTATION = 0.5\n"
    "TILT_ANGLE = 0.01\n"
    "DETECTOR_ROTATION = 0.0\n"
    "X_BEAM_CENTRE = 1024.5\n"
    "Y_BEAM_CENTRE = 987.6\n"
    "X_PIXEL_SIZE = 7.5e-5\n"
    "Y_PIXEL_SIZE = 1.0e-4\n"
    "X_START_ELEMENT = 2\n"
    "Y_START_ELEMENT = 3\n"
    "X_END_ELEMENT = 100\n"
    "Y_END_ELEMENT = 50\n";

// The same values as in hand_written, in the fixed layout of SAVE: reals keep five significant
// digits in 13 columns after the equals sign, integers take 11. So 1.5406e-10 becomes 0.15406E-09,
// and 0.25 becomes 0.25000 followed by four blanks. Those trailing blanks count in the comparison.
const std::string saved =
    header +
    " \n"
    "WAVELENGTH =  0.15406E-09\n"
    "SAMPLE_DISTANCE =  0.25000    \n"
    "TILT_ROTATION =  0.50000    \n"
    "TILT_ANGLE =  0.10000E-01\n"
    "DETECTOR_ROTATION =   0.0000    \n"
    "X_BEAM_CENTRE =   1024.5    \n"
    "Y_BEAM_CENTRE =   987.60    \n"
    "X_PIXEL_SIZE =  0.75000E-04\n"
    "Y_PIXEL_SIZE =  0.10000E-03\n"
    "X_START_ELEMENT =          2\n"
    "Y_START_ELEMENT =          3\n"
    "X_END_ELEMENT =        100\n"
    "Y_END_ELEMENT =         50\n";

// `extra` goes between the load and the save, so each command in it must end with its own newline.
// The 128 x 64 arrays are large enough for the region in hand_written, which ends at 100 and 50; a
// region beyond them would not be taken.
VensoResult load_then_save(const std::string& file, const std::string& extra = "") {
  VensoRun run;
  run.args = {"-nogr", "-dim128x64"};
  run.files["in.geo"] = file;
  run.input = "LOAD GEOMETRY\nin.geo\n" + extra + "SAVE GEOMETRY\nout.geo\nEXIT\nYES\n";
  return run_venso(run);
}

TEST(GeometryFile, LoadThenSaveWritesTheFifteenLines) {
  VensoResult r = load_then_save(hand_written);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.file("out.geo"), saved) << r.out;
  EXPECT_EQ(r.out.find("WARNING"), std::string::npos) << r.out;
}

// The empty line after SAVE GEOMETRY answers the file name question with its default, venso.geo.
// The beam centre expected is the middle of the arrays, half the size plus 0.5: 512 / 2 + 0.5 =
// 256.5 and 256 / 2 + 0.5 = 128.5.
TEST(GeometryFile, SaveWithNothingStoredUsesTheDefaults) {
  VensoRun run;
  run.args = {"-nogr", "-dim512x256", "-data"};
  run.input = "SAVE GEOMETRY\n\nEXIT\nYES\n";
  VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  const std::string text = r.file("venso.geo");
  for (const char* line : {"WAVELENGTH =  0.14880E-09\n", "SAMPLE_DISTANCE =  0.20000    \n",
                           "X_BEAM_CENTRE =   256.50    \n", "Y_BEAM_CENTRE =   128.50    \n",
                           "X_END_ELEMENT =        512\n", "Y_END_ELEMENT =        256\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
}

// Each file holds the header and the lines given; what SAVE then writes
// shows what was taken. A file with a value that cannot be used is refused
// whole (the run, which lost it, ends with status 2).
TEST(GeometryFile, LinesThatAreReadAndLinesThatAreNot) {
  // `exit_code` stays 0 unless a case sets it. The two region cases rely on this: they expect a
  // warning, yet the run still ends with status 0, unlike a file refused for an unusable value.
  struct Case {
    const char* name;
    std::string body;
    std::vector<std::string> expect;  // lines of the saved file
    std::vector<std::string> warnings;
    int exit_code = 0;
  };
  // Several bodies pair a bad value with a good one to show how far a refusal reaches. With
  // X_END_ELEMENT = 500 on 128 columns, the usable start of 5 is dropped too and 1 to 128 is
  // saved; with an X pixel size of 0, the valid Y size of 5e-5 is not taken either.
  const Case cases[] = {
      {"one key alone", "SAMPLE_DISTANCE = 0.25\n",
       {"SAMPLE_DISTANCE =  0.25000    \n", "WAVELENGTH =  0.14880E-09\n",
        "X_START_ELEMENT =          1\n", "X_PIXEL_SIZE =  0.10000E-03\n"},
       {}},
      {"a colon in place of the equals sign, and a unit after the value",
       "SAMPLE_DISTANCE : 0.3 metres\n", {"SAMPLE_DISTANCE =  0.30000    \n"}, {}},
      {"key and value written together, two tokens, lower case: all ignored",
       "SAMPLE_DISTANCE=0.3\nSAMPLE_DISTANCE , 0.3\nsample_distance = 0.3\n",
       {"SAMPLE_DISTANCE =  0.20000    \n"}, {}},
      {"the later line of a key wins", "TILT_ANGLE = 0.2\nTILT_ANGLE = 0.4\n",
       {"TILT_ANGLE =  0.40000    \n"}, {}},
      {"a region beyond the arrays is refused whole",
       "X_START_ELEMENT = 5\nX_END_ELEMENT = 500\n",
       {"X_START_ELEMENT =          1\n", "X_END_ELEMENT =        128\n"},
       {"WARNING: The region of interest in the file does not lie within the data arrays;"}},
      {"a region upside down is refused", "Y_START_ELEMENT = 40\nY_END_ELEMENT = 20\n",
       {"Y_START_ELEMENT =          1\n", "Y_END_ELEMENT =         64\n"},
       {"WARNING: The region of interest in the file does not lie within the data arrays;"}},
      {"a pixel size of 0 refuses the file", "X_PIXEL_SIZE = 0.0\nY_PIXEL_SIZE = 5e-5\n",
       {"X_PIXEL_SIZE =  0.10000E-03\n", "Y_PIXEL_SIZE =  0.10000E-03\n"},
       {"WARNING: Geometry file not loaded: in.geo (X_PIXEL_SIZE must be above 0)"}, 2},
      {"a value that is no number refuses the file",
       "SAMPLE_DISTANCE = 0.3\nWAVELENGTH = short\nX_END_ELEMENT = many\n",
       {"SAMPLE_DISTANCE =  0.20000    \n", "WAVELENGTH =  0.14880E-09\n",
        "X_END_ELEMENT =        128\n"},
       {"WARNING: Geometry file not loaded: in.geo (the value of WAVELENGTH is not a number)"},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VensoRun run;
    // Without -com the commands after a refused file are still carried out, so out.geo gets
    // written and can be examined.
    run.args = {"-nogr", "-dim128x64", "-data"};
    run.files["in.geo"] = header + c.body;
    run.input = "LOAD GEOMETRY\nin.geo\nSAVE GEOMETRY\nout.geo\nEXIT\nYES\n";
    VensoResult r = run_venso(run);
    // A failed ASSERT leaves the whole test, so the cases after it are not run; the EXPECT checks
    // below let the loop go on.
    ASSERT_EQ(r.exit_code, c.exit_code) << r.out;
    const std::string text = r.file("out.geo");
    // The newline put in front, with the one that ends each expected line, makes the match cover a
    // whole line. The order of the lines is not checked here.
    for (const std::string& line : c.expect)
      EXPECT_NE(text.find("\n" + line), std::string::npos) << line << text;
    EXPECT_EQ(find_in_order(r.out, c.warnings), c.warnings.size()) << r.out;
    // An empty list passes the count above as 0 == 0, whatever was printed, so silence has to be
    // checked separately.
    if (c.warnings.empty()) {
      EXPECT_EQ(r.out.find("WARNING"), std::string::npos) << r.out;
    }
  }
}

TEST(GeometryFile, FilesThatAreRefused) {
  // `input` holds the complete failing command with its newlines, and `files` stays empty where
  // the case needs no file on disk.
  struct Case {
    const char* name;
    std::string input;
    std::map<std::string, std::string> files;
    std::string warning;
  };
  // The file with the lower-case header carries a readable distance of 0.3, so taking it despite
  // its header would show in the saved file as 0.30000 instead of the default.
  const Case cases[] = {
      {"no such file", "LOAD GEOMETRY\nmissing.geo\n", {},
       "WARNING: Geometry file not loaded: missing.geo (no such file)"},
      {"header in lower case", "LOAD GEOMETRY\nin.geo\n",
       {{"in.geo", "! venso experimental geometry parameter file\nSAMPLE_DISTANCE = 0.3\n"}},
       "WARNING: Geometry file not loaded: in.geo (not a VENSO geometry file)"},
      {"an empty file", "LOAD GEOMETRY\nin.geo\n", {{"in.geo", ""}},
       "WARNING: Geometry file not loaded: in.geo (not a VENSO geometry file)"},
      {"a file that cannot be created", "SAVE GEOMETRY\nno/such/dir/out.geo\n", {},
       "WARNING: Output file not written: no/such/dir/out.geo (no such folder); no file was "
       "written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VensoRun run;
    run.args = {"-nogr", "-dim128x64", "-data"};
    run.files = c.files;
    // The second save, to a name that can be written, proves that the run goes on after the
    // failure and gives the text in which the distance is looked up.
    run.input = c.input + "SAVE GEOMETRY\nout.geo\nEXIT\nYES\n";
    VensoResult r = run_venso(run);
    // What was not loaded or written is lost: status 2.
    ASSERT_EQ(r.exit_code, 2) << r.out;
    EXPECT_NE(r.out.find(c.warning), std::string::npos) << r.out;
    // Nothing was taken: the distance is the default.
    EXPECT_NE(r.file("out.geo").find("SAMPLE_DISTANCE =  0.20000    \n"), std::string::npos);
    EXPECT_EQ(r.out.find("STATUS"), std::string::npos) << r.out;
  }
}

}  // namespace
