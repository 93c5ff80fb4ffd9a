// How a run ends, one row per ending: the input, the exit status, the
// closing line and the files left afterwards. 0 only when every command
// ran and every output was written; 1 when the input was stopped, ran out
// inside a command or left an error; 2 when the run finished but lost an
// output, an input file or a file to load, each counted and named.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <sstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/diffraction/calibrant_scene.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/stream_lines.h"
#include "tests/gui/x_session.h"
#include "tests/support/tiff_image.h"

namespace {

struct Ending {
  const char* name;
  std::vector<std::string> args;
  std::map<std::string, std::string> files;  // laid in the work directory
  std::string input;                         // standard input
  int exit_code;
  std::string closing;                       // the closing line (a part of it)
  std::vector<std::string> expect = {};      // also shown, in this order
  std::vector<std::string> present = {};     // files left afterwards
  std::vector<std::string> absent = {};      // files not written
  std::map<std::string, std::vector<std::string>> file_has = {};  // texts in a file
  std::vector<std::string> not_shown = {};   // texts the run must not show
  // The error was a user escape at a question, which tells its STATUS line
  // once before the question on it.
  bool escape_told = false;
};

using namespace e2e_lines;
// Two rows of data: 1-D INTERPOLATION refuses them with a bad status.
const std::string an_error = blank_data + "1-D INTERPOLATION\n";
const std::string geometry_header = "! VENSO Experimental Geometry Parameter File\n \n";

const char* const clean = "INFO: The run ends with exit status 0: every command ran";
const char* const stopped = "WARNING: Input was stopped by an error: the run ends with exit status 1";
const char* const ran_out = "WARNING: The input ran out inside a command: the run ends with exit status 1";
const char* const lost = "WARNING: The run finished, but something was lost: exit status 2; ";
const char* const stream_stop = "       The command stream is stopped and the run ends.";

VensoResult check_ending(const Ending& e, const std::map<std::string, std::string>& env = {},
                         long file_size_limit = 0) {
  SCOPED_TRACE(e.name);
  VensoRun run;
  run.args = e.args;
  run.files = e.files;
  run.input = e.input;
  run.env = env;
  run.file_size_limit = file_size_limit;
  run.timeout = std::chrono::seconds(60);
  VensoResult r = run_venso(run);
  EXPECT_FALSE(r.timed_out) << "waited instead of ending:\n" << r.out;
  if (r.timed_out) return r;
  EXPECT_EQ(r.exit_code, e.exit_code) << r.out;
  std::vector<std::string> in_order = e.expect;
  in_order.push_back(e.closing);
  in_order.push_back("INFO: BYE: VENSO");
  const std::size_t found = find_in_order(r.out, in_order);
  EXPECT_EQ(found, in_order.size())
      << "not found in order: " << (found < in_order.size() ? in_order[found] : "") << "\n"
      << r.out;
  // One closing line, whatever the ending.
  const std::string head = e.closing.substr(0, e.closing.find(':'));
  std::size_t closings = 0;
  for (const char* c : {clean, stopped, ran_out, lost,
                        "WARNING: An error was not reset", "WARNING: An error was left"})
    for (std::size_t at = r.out.find(c); at != std::string::npos; at = r.out.find(c, at + 1))
      ++closings;
  EXPECT_EQ(closings, 1u) << r.out;
  // A stop says its own clear lines; no internal trace of it. An escape
  // that made the error is told once, however the question was answered.
  if (e.escape_told || (e.exit_code == 1 && e.closing != "WARNING: An error was not reset")) {
    const std::string trace = "STATUS: The \"status\" value is set to the user escape";
    std::size_t traces = 0;
    for (std::size_t at = r.out.find(trace); at != std::string::npos;
         at = r.out.find(trace, at + 1))
      ++traces;
    EXPECT_EQ(traces, e.escape_told ? 1u : 0u) << r.out;
  }
  for (const std::string& text : e.not_shown)
    EXPECT_EQ(r.out.find(text), std::string::npos) << text << "\n" << r.out;
  for (const std::string& name : e.present) EXPECT_TRUE(r.exists(name)) << name << "\n" << r.out;
  for (const std::string& name : e.absent) EXPECT_FALSE(r.exists(name)) << name << "\n" << r.out;
  // No new file half written is left beside an output, whatever became of it.
  for (const auto& entry : std::filesystem::directory_iterator(r.work_dir)) {
    const std::string left = entry.path().filename().string();
    for (const auto* names : {&e.present, &e.absent})
      for (const std::string& name : *names)
        EXPECT_NE(left.rfind(name + ".", 0), 0u) << left << " left beside " << name;
  }
  for (const auto& [name, texts] : e.file_has) {
    EXPECT_TRUE(r.exists(name)) << name;
    if (!r.exists(name)) continue;
    const std::string content = r.file(name);
    EXPECT_EQ(find_in_order(content, texts), texts.size()) << name << ":\n" << content;
  }
  return r;
}

TEST(RunEndings, CleanRunsOfEachKindEndWithStatusZero) {
  const std::string recorded = "%!*\\ BEGINNING OF IO MACRO FILE\n%!*\\\n%!*\\ This is a comment line\n"
                               "%!*\\\n" + blank_data + write_ok + "%!*\\ END OF IO MACRO FILE\n";
  const Ending rows[] = {
      {"a command stream", stream, {}, blank_data + write_ok + leave, 0, clean, {}, {"ok.vso"}},
      {"typed at the terminal", typed, {}, blank_data + write_ok + leave, 0, clean, {}, {"ok.vso"}},
      {"a start-up macro", with_macro("ok.mac"), {{"ok.mac", blank_data + write_ok}}, leave, 0,
       clean, {"*** END OF MACRO FILE ***"}, {"ok.vso"}},
      {"a start-up macro that ends inside a command, the terminal answering the rest",
       with_macro("part.mac"), {{"part.mac", "CREATE DATA\n16\n"}}, "\n" + write_ok + leave, 0,
       clean, {"*** END OF MACRO FILE ***"}, {"ok.vso"}},
      {"a recorded macro given as the command stream: its comment lines are comments",
       stream, {}, recorded + leave, 0, clean, {}, {"ok.vso"}},
      {"a log of the run: its first line names the run, its last the ending",
       stream, {}, "OPEN LOG\nrun.log\n" + blank_data + write_ok + leave, 0, clean, {},
       {"ok.vso", "run.log"}, {},
       {{"run.log",
         {"INFO: Log opened ", "-com", clean, "INFO: Log closed ", "; exit status 0"}}}},
      {"an error reset by the stream's next line", stream, {},
       blank_data + "CADD\n2\nSTORE\nSET PIXEL VALUE\n2\n2\n0\nEXCHANGE\nDIVIDE\nYES\n" +
           write_ok + leave,
       0, clean, {"Divide by zero encountered", "RESET \"status\" [YES]:YES"}, {"ok.vso"}},
      {"a refused answer asked once more, the next line taken", stream, {},
       blank_data + "THRESHOLD\n10\n9\n11\n" + write_ok + leave, 0, clean,
       {"WARNING: Line 6 of the command stream is no answer to \"MAXIMUM THRESHOLD VALUE\": 9",
        "         The question is asked again: the next line answers it.", "[1.700000E+38]:11"},
       {"ok.vso"}},
      {"a geometry file loaded whole", stream,
       {{"g.geo", geometry_header + "SAMPLE_DISTANCE =  0.15000\n"}},
       "LOAD GEOMETRY\ng.geo\n" + blank_data + write_ok + leave, 0, clean, {}, {"ok.vso"}},
  };
  for (const Ending& e : rows) check_ending(e);
}

TEST(RunEndings, AStoppedInputOrAnUnresetErrorEndsWithStatusOne) {
  const Ending rows[] = {
      {"NO at the RESET question", stream, {}, an_error + "NO\n" + write_ok + leave, 1,
       "WARNING: An error was not reset", {"RESET \"status\" [YES]:NO"}, {}, {"ok.vso"}},
      {"another line at the RESET question stops the stream", stream, {},
       an_error + write_ok + leave, 1, stopped,
       {"ERROR: Line 5 of the command stream is no answer to \"RESET \"status\"\": OUTPUT DATA",
        stream_stop},
       {}, {"ok.vso"}},
      {"a second refused answer to one question", stream, {},
       blank_data + "THRESHOLD\n10\n9\n8\n" + write_ok + leave, 1, stopped,
       {"ERROR: Lines 6 and 7 of the command stream are no answers to \"MAXIMUM THRESHOLD "
        "VALUE\": 9, then 8",
        stream_stop},
       {}, {"ok.vso"}},
      {"a command stream that ends inside a command's questions", stream, {}, "CREATE DATA\n16\n",
       1, ran_out, {"ERROR: The command stream ended inside a command, before it had its answers."}},
      {"a macro that ends inside a command's questions, with nothing typed after it",
       with_macro("cut.mac"), {{"cut.mac", "CREATE DATA\n16\n"}}, "", 1, ran_out,
       {"*** END OF MACRO FILE ***", "ERROR: The input ended inside a command"}},
      {"a missing geometry file stops the stream", stream, {},
       "LOAD GEOMETRY\nmissing.geo\n" + blank_data + write_ok + leave, 1, stopped,
       {"WARNING: Geometry file not loaded: missing.geo (no such file)", stream_stop}, {},
       {"ok.vso"}},
      {"a geometry file with a bad value is refused whole", stream,
       {{"bad.geo", geometry_header + "WAVELENGTH =  0.10000E-09\nSAMPLE_DISTANCE = far\n"}},
       "LOAD GEOMETRY\nbad.geo\n" + blank_data + write_ok + leave, 1, stopped,
       {"WARNING: Geometry file not loaded: bad.geo (the value of SAMPLE_DISTANCE is not a number)"},
       {}, {"ok.vso"}},
      {"a refused model file stops the stream before the model is saved", stream,
       {{"bad.mod", "not a model\n"}},
       blank_data + "FIT\nLOAD MODEL\nbad.mod\nSAVE MODEL\nnew.mod\nEXIT\n" + leave, 1, stopped,
       {"WARNING: Model file not loaded: bad.mod", stream_stop}, {}, {"new.mod"}},
      {"a second missing name at a reader's retype", stream, {},
       "INPUT DATA\nTIFF\nmissing.tif\nmissing2.tif\n" + write_ok + leave, 1, stopped,
       {"Error in opening file, Please retype name",
        "WARNING: Line 3 of the command stream is no answer to \"DATA FILE NAME\": missing.tif",
        "ERROR: Lines 3 and 4 of the command stream are no answers to \"DATA FILE NAME\": "
        "missing.tif, then missing2.tif"},
       {}, {"ok.vso"}},
  };
  for (const Ending& e : rows) check_ending(e);
}

// The question on a bad status inside a sub-menu answers as the main
// menu's, one rule: YES goes on in the sub-menu, NO ends the run with the
// error (no line more read, nor the question asked again on the way out),
// any other line stops the input at once, ? gives the help first. The
// error is a user escape at a question of the sub-menu.
struct SubMenuError {
  const char* name;
  std::string to_error;  // from the start to the escape
  std::string to_leave;  // the lines that leave the sub-menu after YES
};

std::vector<SubMenuError> sub_menu_errors() {
  const std::string escape = "\\\\\n";
  return {
      {"the calculator", blank_data + "CALCULATOR\n2\nVARIABLE\n" + escape, "QUIT\n"},
      {"the FIT sub-menu", blank_data + "FIT\nSAVE MODEL\n" + escape, "EXIT\n"},
      {"the calibration sub-menu", blank_data + "CALIBRATION\nINPUT SPATIAL FUNCTION\n" + escape,
       "EXIT\nNO\n"},
      {"the Bragg calculator", blank_data + "BRAGGS' EQUATION\nD-SPACING\n" + escape, "QUIT\n"},
  };
}

TEST(RunEndings, ASubMenusResetQuestionAnswersAsTheMainMenus) {
  const std::string reset = "RESET \"status\" [YES]:";
  for (const SubMenuError& m : sub_menu_errors()) {
    SCOPED_TRACE(m.name);
    const auto answer_line = std::count(m.to_error.begin(), m.to_error.end(), '\n') + 1;
    const std::string then = m.to_leave + write_ok + leave;
    // What the line after the answer would show, had it been read.
    const std::string next_read = ":" + m.to_leave.substr(0, m.to_leave.find('\n')) + "\n";
    // Each row with the number of times the question is put.
    const std::pair<Ending, std::size_t> rows[] = {
        {{"YES goes on", stream, {}, m.to_error + "YES\n" + then, 0, clean,
          {reset + "YES", "OUTPUT FILE NAME [venso.vso]:ok.vso"}, {"ok.vso"}, {}, {}, {}, true},
         1},
        {{"? gives the help, then YES goes on", stream, {}, m.to_error + "?\nYES\n" + then, 0,
          clean, {reset + "?", "YES: to reset \"status\" value, other exit program", reset + "YES"},
          {"ok.vso"}, {}, {}, {}, true},
         2},
        {{"NO ends the run, no line more read", stream, {}, m.to_error + "NO\n" + then, 1,
          "WARNING: An error was not reset", {reset + "NO"}, {}, {"ok.vso"}, {},
          {next_read, "INFO: Control transferred"}, true},
         1},
        {{"another line stops the input at once", stream, {}, m.to_error + "MAYBE\n" + then, 1,
          stopped,
          {"ERROR: Line " + std::to_string(answer_line) +
               " of the command stream is no answer to \"RESET \"status\"\": MAYBE",
           stream_stop},
          {}, {"ok.vso"}, {}, {"The question is asked again", next_read}, true},
         1},
        {{"typed, NO ends the run", typed, {}, m.to_error + "NO\n" + then, 1,
          "WARNING: An error was not reset", {reset + "NO"}, {}, {"ok.vso"}, {}, {next_read},
          true},
         1},
        {{"typed, another line is asked again", typed, {}, m.to_error + "MAYBE\nYES\n" + then, 0,
          clean, {reset + "MAYBE", "Enter YES or NO", reset + "YES"}, {"ok.vso"}, {}, {}, {},
          true},
         2},
    };
    for (const auto& [e, questions] : rows) {
      const VensoResult r = check_ending(e);
      std::size_t asked = 0;
      for (std::size_t at = r.out.find(reset); at != std::string::npos;
           at = r.out.find(reset, at + 1))
        ++asked;
      EXPECT_EQ(asked, questions) << e.name << "\n" << r.out;
    }
  }
  // A start-up macro: NO ends the run, and the terminal is not asked.
  const SubMenuError fit = sub_menu_errors()[1];
  check_ending({"a macro's NO in the FIT sub-menu", with_macro("fit.mac"),
                {{"fit.mac", fit.to_error + "NO\n" + fit.to_leave + write_ok}}, leave, 1,
                "WARNING: An error was not reset", {reset + "NO"}, {}, {"ok.vso"}, {},
                {":EXIT\n", "CONFIRM EXIT"}, true});
}

TEST(RunEndings, ARunThatLostSomethingEndsWithStatusTwoAndNamesIt) {
  const Ending rows[] = {
      {"an output to a full disc", stream, {},
       blank_data + "OUTPUT DATA\n\n/dev/full\n" + write_ok + leave, 2,
       std::string(lost) + "1 output not written: /dev/full (disk full)",
       {"WARNING: Output file not written: /dev/full (disk full); no file was written"},
       {"ok.vso"}},
      {"an output into a folder that does not exist", stream, {},
       blank_data + "OUTPUT DATA\n\nnofolder/a.vso\n" + write_ok + leave, 2,
       std::string(lost) + "1 output not written: nofolder/a.vso (no such folder)",
       {"WARNING: Output file not written: nofolder/a.vso (no such folder); no file was written"},
       {"ok.vso"}},
      {"two writers' failures, counted and named", stream, {},
       blank_data + "OUTPUT DATA\n\n/dev/full\nOUTPUT DATA\nSPREAD SHEET\nYES\n/dev/full\n" +
           "OUTPUT DATA\nVENSO STANDARD FORMAT\nok.vso\n" + leave,
       2, std::string(lost) + "2 outputs not written: /dev/full (disk full), /dev/full (disk full)",
       {}, {"ok.vso"}},
      {"typed at the terminal, the failed write told the same way", typed, {},
       blank_data + "OUTPUT DATA\n\n/dev/full\n" + write_ok + leave, 2,
       std::string(lost) + "1 output not written: /dev/full (disk full)", {}, {"ok.vso"}},
      {"typed, a geometry file that is missing", typed, {},
       "LOAD GEOMETRY\nmissing.geo\n" + blank_data + write_ok + leave, 2,
       std::string(lost) + "1 file not loaded: missing.geo (no such file)", {}, {"ok.vso"}},
      {"typed, an image file that could not be read", typed, {},
       "INPUT DATA\n\nmissing.vso\n" + blank_data + write_ok + leave, 2,
       std::string(lost) + "1 input file not read: missing.vso", {}, {"ok.vso"}},
      {"a start-up macro that does not open", with_macro("nomacro.mac"), {},
       blank_data + write_ok + leave, 2,
       std::string(lost) + "1 input file not read: nomacro.mac (no such file)", {}, {"ok.vso"}},
  };
  for (const Ending& e : rows) check_ending(e);
}

// What a question offers and takes from a stream: a default within its
// range, a macro named inside a macro said not to run, and no EXCHANGE
// offered with no result in the memory.
TEST(RunEndings, QuestionsOfferAndTakeWhatTheyShould) {
  const Ending rows[] = {
      {"a default outside its range is not offered", stream, {},
       blank_data + "FIT\nSET UP\nHALT CRITERION\n1\n0.5\nEXIT\nEXIT\n" + write_ok + leave, 0,
       clean, {"MAXIMUM GOOD FIT (Range: 1.000000E-07 to 100.0000):0.5"}, {"ok.vso"}},
      {"a macro named inside a macro is said not to run", stream,
       {{"other.mac", blank_data}}, "MACRO\nother.mac\n" + blank_data + write_ok + leave, 0, clean,
       {"WARNING: Macros do not nest: other.mac is not run"}, {"ok.vso"}},
      {"no EXCHANGE offered after a result that was not made", stream, {},
       blank_data + "REBIN\n1\n1\n5\n1\nYES\n" + write_ok + leave, 0, clean,
       {"RESET \"status\" [YES]:YES", "Main menu: ENTER COMMAND [REBIN]:OUTPUT DATA"}, {"ok.vso"}},
  };
  for (const Ending& e : rows) check_ending(e);
}

// "?" asks for the help at every question where it can be no answer (a
// number, YES or NO, a name, the question on a bad status, a menu) and is
// then neither an answer nor a refused one: twice in a row does not stop
// the stream. Where "?" is an answer (the calculator's list, a text value)
// it is taken.
TEST(RunEndings, QuestionMarkGivesHelpWhereItCanBeNoAnswer) {
  const std::string help_text_end = "END OF FILE INPUT HELP TEXT";
  const Ending rows[] = {
      {"a number question", stream, {},
       blank_data + "THRESHOLD\n?\n?\n10\n?\n11\n" + write_ok + leave, 0, clean,
       {"Values below this value are set to this threshold value",
        "Values below this value are set to this threshold value", "[-1.700000E+38]:10",
        "Values above this value are set to this threshold value", "[1.700000E+38]:11"},
       {"ok.vso"}},
      {"a yes/no question", stream, {}, blank_data + write_ok + "EXIT\n?\n?\nYES\n", 0, clean,
       {"CONFIRM EXIT [NO]:?", "YES: to exit program, NO: to continue", "CONFIRM EXIT [NO]:?",
        "CONFIRM EXIT [NO]:YES"},
       {"ok.vso"}},
      {"a file name", stream, {}, blank_data + "OUTPUT DATA\n\n?\n?\nok.vso\n" + leave, 0, clean,
       {"OUTPUT FILE NAME [venso.vso]:?", "Name of file to contain output data",
        "OUTPUT FILE NAME [venso.vso]:ok.vso"},
       {"ok.vso"}, {"?"}},
      {"a variable's name", stream, {},
       "DEFINE VARIABLE\n?\n?\n#S\nSTRING\nabc\nLIST VARIABLES\n" + blank_data + write_ok + leave,
       0, clean, {"Enter name of internal variable to define", "#S s(", ") = abc"}, {"ok.vso"}},
      {"the question on a bad status", stream, {}, an_error + "?\n?\nYES\n" + write_ok + leave, 0,
       clean,
       {"RESET \"status\" [YES]:?", "YES: to reset \"status\" value, other exit program",
        "RESET \"status\" [YES]:YES"},
       {"ok.vso"}},
      {"HELP in INPUT DATA's format menu: the next line answers the menu", stream, {},
       blank_data + write_ok + "INPUT DATA\nHELP\nVENSO STANDARD FORMAT\nok.vso\n" +
           "OUTPUT DATA\n\nback.vso\n" + leave,
       0, clean, {help_text_end, "FILE FORMAT [VENSO STANDARD FORMAT]:VENSO STANDARD FORMAT"},
       {"ok.vso", "back.vso"}},
      {"HELP in INPUT DATA's format menu from a start-up macro", with_macro("h.mac"),
       {{"h.mac", blank_data + write_ok + "INPUT DATA\nHELP\n\nok.vso\n" +
                      "OUTPUT DATA\n\nback.vso\n"}},
       leave, 0, clean, {help_text_end, "*** END OF MACRO FILE ***"}, {"ok.vso", "back.vso"}},
      {"the calculator takes ? as its list", stream, {},
       "CALCULATOR\n?\nQUIT\n" + blank_data + write_ok + leave, 0, clean,
       {"ENTER VALUE OR OPERATOR:?", "?: List of available operators and commands",
        "QUIT: Exit calculator sub-menu"},
       {"ok.vso"}},
      {"a text value takes ?", stream, {},
       "DEFINE VARIABLE\n#S\nSTRING\n?\nLIST VARIABLES\n" + blank_data + write_ok + leave, 0,
       clean, {"ENTER CHARACTER STRING:?", "#S s(", ") = ?"}, {"ok.vso"}},
  };
  for (const Ending& e : rows) check_ending(e);
}

// A write cut short by a file-size limit, the run's own: the one report of
// a failed write, the old file kept or no file left (and no part of a new
// one), status 2 with the loss named. A write within the limit is clean.
TEST(RunEndings, AWriteCutShortByAFileSizeLimitIsALoss) {
  const std::vector<std::string> big = {"-nogr", "-dim64x64", "-com"};
  const long limit = 16384;  // a 16 x 16 image in the own format fits, 64 x 64 does not
  const Ending rows[] = {
      {"the own format, a new file", big, {}, blank_data + "OUTPUT DATA\n\nbig.vso\n" + leave, 2,
       std::string(lost) + "1 output not written: big.vso (file too large)",
       {"WARNING: Output file not written: big.vso (file too large); no file was written"}, {},
       {"big.vso"}},
      {"the own format over an older file", big, {{"old.vso", "the old file\n"}},
       blank_data + "OUTPUT DATA\n\nold.vso\n" + leave, 2,
       std::string(lost) + "1 output not written: old.vso (file too large)",
       {"WARNING: Output file not written: old.vso (file too large); the old file is kept"},
       {"old.vso"}, {}, {{"old.vso", {"the old file"}}}},
      {"a text writer (the spreadsheet)", big, {},
       blank_data + "OUTPUT DATA\nSPREAD SHEET\nYES\nbig.txt\n" + leave, 2,
       std::string(lost) + "1 output not written: big.txt (file too large)",
       {"WARNING: Output file not written: big.txt (file too large); no file was written"}, {},
       {"big.txt"}},
      {"a write within the limit", big, {}, "CREATE DATA\n16\n16\n" + write_ok + leave, 0, clean,
       {}, {"ok.vso"}},
  };
  for (const Ending& e : rows) check_ending(e, {}, limit);
}

// A calibrant typed in mixed case is taken by the CALIBRANT menu from the
// command stream, as a click on it is: its form and the clicks follow, and
// the distance the first ring gives is the image's with alumina's first
// d-spacing (another calibrant's would put it elsewhere). A menu that did
// not take the name would read the form's O.K. as its choice and stop.
void check_alumina_typed(const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env) {
  CalibrantScene s;
  s.size = 320;
  s.pixel = 172.0e-6;
  s.distance = 0.04;
  s.wavelength = 0.8e-10;
  s.x_beam = 158.3;
  s.y_beam = 163.6;
  s.tilt = 3.0 * CalibrantScene::degree;
  s.rotation = 30.0 * CalibrantScene::degree;
  s.d_spacings = {3.479e-10, 2.55e-10,  2.378e-10, 2.165e-10, 2.084e-10,
                  1.963e-10, 1.739e-10, 1.601e-10, 1.546e-10, 1.514e-10,
                  1.511e-10, 1.404e-10, 1.373e-10, 1.335e-10, 1.275e-10};
  s.samples = 2;
  const double start_x = s.x_beam + 6.4, start_y = s.y_beam - 4.8;
  std::ostringstream geometry;
  geometry.precision(9);
  geometry << geometry_header << "SAMPLE_DISTANCE = " << s.distance * 1.03
           << "\nX_BEAM_CENTRE = " << start_x << "\nY_BEAM_CENTRE = " << start_y
           << "\nWAVELENGTH = " << s.wavelength << "\nX_PIXEL_SIZE = " << s.pixel
           << "\nY_PIXEL_SIZE = " << s.pixel << "\n";
  std::ostringstream clicks;
  clicks << "8\n";
  for (int k = 0; k < 8; ++k) {
    double x = 0.0, y = 0.0;
    s.ring_point(0, 315.0 * k / 7.0 * CalibrantScene::degree, x, y);
    clicks << std::round(x) << "\n" << std::round(y) << "\n";
  }
  const std::string image = s.image_file("alumina_");
  for (const char* typed : {"ALUMINA (Al2O3)", "alumina (al2o3)", "Alumina"}) {
    SCOPED_TRACE(typed);
    VensoRun run;
    run.args = args;
    run.env = env;
    run.files = {{"image.vso", image}, {"in.geo", geometry.str()}};
    run.timeout = std::chrono::seconds(300);
    run.input = "LOAD GEOMETRY\nin.geo\nGUI\nPOWDER DIFFRACTION (2-D)\nINPUT\nimage.vso\nO.K.\n"
                "CALIBRANT\n" + std::string(typed) + "\nO.K.\n" + clicks.str() +
                "EXIT\nEXIT MENU\nEXIT\nYES\n";
    const VensoResult r = run_venso(run);
    ASSERT_FALSE(r.timed_out) << r.out;
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find(clean), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("is not a choice of this menu"), std::string::npos) << r.out;
    const std::string said = "INFO: Estimated sample to detector distance =";
    const auto at = r.out.find(said);
    ASSERT_NE(at, std::string::npos) << r.out;
    EXPECT_NEAR(std::atof(r.out.c_str() + at + said.size()), s.distance * 1000.0, 0.2) << r.out;
  }
}

TEST(RunEndings, AluminaTypedInAnyCaseIsTakenThroughCalibrant) {
  check_alumina_typed({"-nogr", "-dim320x320", "-com"}, {});
}

// The README's recipe for a long series split into ranges run side by side,
// each with its own log and exit status, and one home whose defaults file
// both runs replace at their ends: it is whole afterwards, and both ranges
// are integrated.
TEST(RunEndings, TwoRangesOfASeriesRunSideBySide) {
  char pattern[] = "/tmp/venso_ranges_home_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string home = pattern;
  const std::string geometry =
      "! VENSO Experimental Geometry Parameter File\n \nWAVELENGTH =  0.14880E-09\n"
      "SAMPLE_DISTANCE =  0.20000\nX_BEAM_CENTRE =   16.500\nY_BEAM_CENTRE =   16.500\n"
      "X_PIXEL_SIZE =  0.10000E-03\nY_PIXEL_SIZE =  0.10000E-03\n";
  std::map<std::string, std::string> files = {{"night.geo", geometry}};
  for (int k = 1; k <= 4; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "run_%04d.tif", k);
    files[name] = tiff_image(32, 32, TiffPixels::u16, [k](int i, int j) { return 10 * k + i + j; });
  }
  // The macro of one range: its first and last file, its log and result.
  const auto range = [&](const std::string& first, const std::string& last,
                         const std::string& tag) {
    VensoRun run;
    run.args = {"-nogr", "-dim32x32", "-mac" + tag + ".mac"};
    run.files = files;
    run.files[tag + ".mac"] = "OPEN LOG\n" + tag + ".log\nLOAD GEOMETRY\nnight.geo\nGUI\n"
                              "FILE SERIES\nINTEGRATE\n" + first + "\nO.K.\nYES\n" + last +
                              "\n1\nO.K.\nEXIT\nO.K.\nO.K.\nNO\nOUTPUT\nVENSO FORMAT\nNO\n" +
                              tag + ".vso\nEXIT\nEXIT MENU\nEXIT\nYES\n";
    run.env["HOME"] = home;
    run.timeout = std::chrono::seconds(120);
    return run;
  };
  const VensoRun a = range("run_0001.tif", "run_0002.tif", "a");
  const VensoRun b = range("run_0003.tif", "run_0004.tif", "b");
  auto first = std::async(std::launch::async, [a] { return run_venso(a); });
  auto second = std::async(std::launch::async, [b] { return run_venso(b); });
  const VensoResult ra = first.get();
  const VensoResult rb = second.get();
  for (const auto* r : {&ra, &rb}) {
    ASSERT_FALSE(r->timed_out) << r->out;
    EXPECT_EQ(r->exit_code, 0) << r->out;
    EXPECT_NE(r->out.find(clean), std::string::npos) << r->out;
  }
  ASSERT_TRUE(ra.exists("a.vso") && ra.exists("a.log")) << ra.out;
  ASSERT_TRUE(rb.exists("b.vso") && rb.exists("b.log")) << rb.out;
  EXPECT_NE(ra.file("a.log").find("; exit status 0"), std::string::npos) << ra.file("a.log");
  EXPECT_NE(rb.file("b.log").find("; exit status 0"), std::string::npos) << rb.file("b.log");
  EXPECT_NE(ra.out.find("run_0001.tif"), std::string::npos);
  EXPECT_EQ(ra.out.find("run_0003.tif"), std::string::npos);
  // The shared defaults file is one run's whole file, never a mixture.
  std::FILE* f = std::fopen((home + "/.venso.def").c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::string defaults;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) defaults.append(buffer, n);
  std::fclose(f);
  EXPECT_EQ(defaults.rfind("DATABASE DEFAULT VALUES FILE\n", 0), 0u) << defaults;
  EXPECT_EQ(defaults.find("DATABASE DEFAULT VALUES FILE", 1), std::string::npos) << defaults;
  EXPECT_EQ(defaults.back(), '\n');
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
}

// The start-up macro of a keyboard run with the window: where it stops or
// ends inside a graphical menu or window, the run ends in order instead of
// waiting for the pointer.
class RunEndingsWindow : public XSessionTest {};

TEST_F(RunEndingsWindow, AStartUpMacroNeverLeavesTheRunWaitingForThePointer) {
  const std::vector<std::string> key = {"-key", "-dim64x64", "-macm.mac"};
  const std::string gui = blank_data + "GUI\nIMAGE PROCESSING (GENERAL)\n";
  const Ending rows[] = {
      {"a clean macro with the window", key, {{"m.mac", blank_data + write_ok + leave}}, "", 0,
       clean, {}, {"ok.vso"}},
      {"the message window closed by the menu's next line", key,
       {{"m.mac", gui + "MATHS\n?\nEXIT\nEXIT\nEXIT MENU\n" + write_ok + leave}}, "", 0, clean,
       {"ENTER COMMAND: [O.K.]:EXIT"}, {"ok.vso"}},
      {"a macro that ends inside a graphical menu", key, {{"m.mac", gui}}, "", 1, ran_out,
       {"*** END OF MACRO FILE ***", "ERROR: The input ended inside a command"}},
      {"two refused values in a graphical form", key,
       {{"m.mac", "GUI\nSET-UP\nOVER-RIDE VALUES\nDEFAULT X-PIXEL SIZE\n0.005\n0.004\nO.K.\nEXIT\n"
                  "EXIT MENU\n" + write_ok + leave}},
       "", 1, stopped,
       {"WARNING: Line 5 of the macro is no answer to", "ERROR: Lines 5 and 6 of the macro are no "
        "answers to"},
       {}, {"ok.vso"}},
      {"a first file of a series that cannot be read", key,
       {{"m.mac", "GUI\nFILE SERIES\nAVERAGE\nmissing_001.tif\nYES\nmissing_003.tif\n1\nEXIT\n"
                  "EXIT MENU\n" + write_ok + leave}},
       "", 1, std::string(stopped) + "; 1 input file not read: missing_001.tif",
       {"WARNING: File input failed during a macro. Macro automatically terminated."}, {},
       {"ok.vso"}},
      {"a line a graphical menu does not take", key,
       {{"m.mac", gui + "FILTR\nEXIT\nEXIT MENU\n" + write_ok + leave}}, "", 1, stopped,
       {"ERROR: Line 6 of the macro is not a choice of this menu: FILTR"}, {}, {"ok.vso"}},
      {"? at a yes/no box: the help, and the next line answers", key,
       {{"m.mac", "GUI\nSET-UP\nOVER-RIDE VALUES\nOVER-RIDE WAVELENGTH\n?\nYES\nO.K.\nEXIT\n"
                  "EXIT MENU\n" + blank_data + write_ok + leave}},
       "", 0, clean,
       {"over-ride radiation wavelength", "[NO]:?", "ENTER COMMAND: [O.K.]:YES",
        "MENU CHOICE (GRAPHICAL INPUT) [null]:O.K."},
       {"ok.vso"}},
      {"a line that is no YES or NO at a yes/no box is asked once more", key,
       {{"m.mac", "GUI\nSET-UP\nOVER-RIDE VALUES\nOVER-RIDE WAVELENGTH\nMAYBE\nYES\nO.K.\nEXIT\n"
                  "EXIT MENU\n" + blank_data + write_ok + leave}},
       "", 0, clean,
       {"WARNING: Line 5 of the macro is no answer to \"Enter \"YES\" to over-ride radiation",
        "The question is asked again: the next line answers it.", "[NO]:YES"},
       {"ok.vso"}},
      {"two such lines stop the macro and end the run", key,
       {{"m.mac", "GUI\nSET-UP\nOVER-RIDE VALUES\nOVER-RIDE WAVELENGTH\nMAYBE\nPERHAPS\nO.K.\n"
                  "EXIT\nEXIT MENU\n" + blank_data + write_ok + leave}},
       "", 1, stopped, {"ERROR: Lines 5 and 6 of the macro are no answers to"}, {}, {"ok.vso"}},
  };
  for (const Ending& e : rows) check_ending(e, {{"DISPLAY", server->name()}});
}

// The same with the window, the stream answering its menus and forms.
TEST_F(RunEndingsWindow, AluminaTypedInAnyCaseIsTakenThroughCalibrant) {
  check_alumina_typed({"-key", "-dim320x320", "-com"}, {{"DISPLAY", server->name()}});
}

// The graphical top menu of a run without -key: a start-up macro or a
// command stream that stops or ends there ends the run as under -nogr,
// with status 1 and its closing line; the window is not handed to anybody.
// Through KEYBOARD INTERFACE the terminal answers after the macro, as with
// -key.
TEST_F(RunEndingsWindow, TheGraphicalTopMenuNeverWaitsForThePointerAfterItsInput) {
  const std::vector<std::string> top = {"-dim16x16", "-macm.mac"};
  const std::vector<std::string> top_stream = {"-dim16x16", "-com"};
  const Ending rows[] = {
      {"a clean macro leaves by EXIT VENSO", top,
       {{"m.mac", "KEYBOARD INTERFACE\n" + blank_data + write_ok + "EXIT\nEXIT VENSO\nYES\n"}}, "",
       0, clean, {"CONFIRM EXIT [NO]:YES"}, {"ok.vso"}},
      {"a keyboard command refused by the top menu", top,
       {{"m.mac", "OPEN LOG\nnight.log\nEXIT VENSO\nYES\n"}}, "", 1, stopped,
       {"ERROR: Line 1 of the macro is not a choice of this menu: OPEN LOG"}, {}, {"night.log"}},
      {"a macro that ends at the top menu", top, {{"m.mac", "IMAGE PROCESSING (GENERAL)\nEXIT\n"}},
       "", 1, ran_out, {"*** END OF MACRO FILE ***", "ERROR: The input ended inside a command"}},
      {"a macro that ends inside an interface", top, {{"m.mac", "IMAGE PROCESSING (GENERAL)\n"}},
       "", 1, ran_out, {"*** END OF MACRO FILE ***", "ERROR: The input ended inside a command"}},
      {"a macro that ends in the keyboard: the terminal answers the rest", top,
       {{"m.mac", "KEYBOARD INTERFACE\n"}}, blank_data + write_ok, 0, clean,
       {"*** END OF MACRO FILE ***"}, {"ok.vso"}},
      {"a command stream that ends at the top menu", top_stream, {},
       "IMAGE PROCESSING (GENERAL)\nEXIT\n", 1, ran_out,
       {"ERROR: The command stream ended inside a command"}},
      // The help in the message window, which hands the line that is not
      // its own O.K. on to the question.
      {"a command stream that leaves by EXIT VENSO, ? at its question", top_stream, {},
       "KEYBOARD INTERFACE\n" + blank_data + write_ok + "EXIT\nEXIT VENSO\n?\nYES\n", 0, clean,
       {"CONFIRM EXIT [NO]:?", "ENTER COMMAND: [O.K.]:YES"}, {"ok.vso"}},
  };
  for (const Ending& e : rows) check_ending(e, {{"DISPLAY", server->name()}});
}

// The question on a bad status in the graphical top menu, answered from the
// command stream as at the keyboard: YES goes on, NO ends the run, any
// other line stops the input at once, ? gives the help first.
TEST_F(RunEndingsWindow, TheTopMenusResetQuestionAnswersAsTheKeyboards) {
  const std::vector<std::string> top_stream = {"-dim16x16", "-com"};
  // A re-binning that starts outside the image fails with a bad status
  // that the interface hands back to the top menu.
  const std::string failing = "KEYBOARD INTERFACE\n" + blank_data + "EXIT\n" +
                              "IMAGE PROCESSING (GENERAL)\nGEOMETRIC\nRE-BIN\n1\n1\n5\n1\n";
  const std::string then_write = "KEYBOARD INTERFACE\n" + write_ok;
  const Ending rows[] = {
      {"YES goes on", top_stream, {}, failing + "YES\n" + then_write, 0, clean,
       {"RESET \"status\" [YES]:YES"}, {"ok.vso"}},
      {"? gives the help, then YES goes on", top_stream, {}, failing + "?\nYES\n" + then_write, 0,
       clean,
       {"RESET \"status\" [YES]:?", "YES: to reset \"status\" value, other exit program",
        "RESET \"status\" [YES]:YES"},
       {"ok.vso"}},
      {"NO ends the run", top_stream, {}, failing + "NO\n" + then_write, 1,
       "WARNING: An error was not reset", {"RESET \"status\" [YES]:NO"}, {}, {"ok.vso"}},
      // The keyboard loop's sub-menu asks: its NO ends the run, neither the
      // keyboard loop nor the top menu asking or reading on.
      {"NO in a sub-menu of the keyboard interface ends the run", top_stream, {},
       "KEYBOARD INTERFACE\nCALCULATOR\n2\nVARIABLE\n\\\\\nNO\nQUIT\nEXIT\n" + then_write, 1,
       "WARNING: An error was not reset", {"RESET \"status\" [YES]:NO"}, {}, {"ok.vso"}, {},
       {":QUIT\n", "INFO: Control transferred to graphics window"}, true},
      {"any other line stops the input at once", top_stream, {}, failing + then_write, 1, stopped,
       {"ERROR: Line 13 of the command stream is no answer to \"RESET \"status\"\": KEYBOARD "
        "INTERFACE",
        stream_stop},
       {}, {"ok.vso"}},
  };
  for (const Ending& e : rows) check_ending(e, {{"DISPLAY", server->name()}});
}

}  // namespace
