// Runs left alone, driven from outside by a macro or a command stream: a
// line that the menu in front of it does not take stops the input, a
// refused answer is asked for once more, an error's question is answered
// by the next line, a failed write is a warning that ends the run with
// status 2, and the exit status says whether the run carried out all its
// input.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/e2e/stream_lines.h"
#include "tests/gui/x_session.h"

namespace {

struct UnattendedCase {
  const char* name;
  std::vector<std::string> args;
  std::map<std::string, std::string> files;  // laid in the work directory
  std::string input;                         // standard input
  std::vector<std::string> expect;           // in this order
  std::vector<std::string> absent;
  int exit_code;
  std::vector<std::string> written = {};      // files the run must leave
  std::vector<std::string> not_written = {};  // files it must not
};

using namespace e2e_lines;
const char* const stream_stopped = "       The command stream is stopped and the run ends.";
const char* const exit_one = "WARNING: Input was stopped by an error: the run ends with exit status 1";

void check_unattended(const UnattendedCase& c) {
  SCOPED_TRACE(c.name);
  VensoRun run;
  run.args = c.args;
  run.files = c.files;
  run.input = c.input;
  run.timeout = std::chrono::seconds(60);
  const VensoResult r = run_venso(run);
  ASSERT_FALSE(r.timed_out) << r.out;
  EXPECT_EQ(r.exit_code, c.exit_code) << r.out;
  const std::size_t found = find_in_order(r.out, c.expect);
  EXPECT_EQ(found, c.expect.size())
      << "not found in order: " << (found < c.expect.size() ? c.expect[found] : "") << "\n"
      << r.out;
  for (const std::string& text : c.absent)
    EXPECT_EQ(r.out.find(text), std::string::npos) << "unexpected: " << text << "\n" << r.out;
  for (const std::string& name : c.written) EXPECT_TRUE(r.exists(name)) << name << "\n" << r.out;
  for (const std::string& name : c.not_written) EXPECT_FALSE(r.exists(name)) << name;
}

TEST(UnattendedInput, ALineTheMenuDoesNotTakeStopsTheMacroOrTheStream) {
  const UnattendedCase cases[] = {
      {"a misspelt command in the command stream",
       stream,
       {},
       blank_data + "OPEN LGO\nrun.log\n" + write_ok + leave,
       {"ERROR: Line 4 of the command stream is not a choice of this menu: OPEN LGO",
        stream_stopped, exit_one},
       {"RESET", "run.log\n"},
       1,
       {},
       {"ok.vso", "run.log"}},
      {"a choice that a menu inside a command does not offer",
       stream,
       {},
       blank_data + "OUTPUT DATA\nPNG\nok.png\n" + write_ok + leave,
       {"FILE FORMAT [VENSO STANDARD FORMAT]:PNG",
        "ERROR: Line 5 of the command stream is not a choice of this menu: PNG", stream_stopped},
       {"ok.png\n"},
       1,
       {},
       {"ok.vso"}},
      {"an answer that a prompt refuses, asked again, and the next command refused too",
       stream,
       {},
       blank_data + "OUTPUT DATA\nTIFF INTEGERS\nm.tif\n\nINPUT DATA\nTIFF\nm.tif\n" + leave,
       {"LOWER LIMIT OF RANGE",
        "WARNING: Line 8 of the command stream is no answer to \"LOWER LIMIT OF RANGE\": INPUT DATA",
        "ERROR: Lines 8 and 9 of the command stream are no answers to \"LOWER LIMIT OF RANGE\": "
        "INPUT DATA, then TIFF",
        stream_stopped},
       {},
       1,
       {},
       {"m.tif"}},
      {"an abbreviation of two commands",
       stream,
       {},
       blank_data + "EX\n" + write_ok + leave,
       {"WARNING: Entered command is ambiguous. Please enter more letters.",
        "ERROR: Line 4 of the command stream is not a choice of this menu: EX", stream_stopped},
       {},
       1,
       {},
       {"ok.vso"}},
      {"a macro line, counted with the macro's comment lines; the terminal goes on",
       with_macro("m.mac"),
       {{"m.mac", "%!*\\ BEGINNING OF IO MACRO FILE\n" + blank_data + "OPEN LGO\nrun.log\n"}},
       "YES\n" + write_ok + leave,
       {"ERROR: Line 5 of the macro is not a choice of this menu: OPEN LGO",
        "       The macro is stopped.", "RESET \"status\" [YES]:YES", "]:OUTPUT DATA", exit_one},
       {"run.log\n"},
       1,
       {"ok.vso"},
       {"run.log"}},
      {"keyboard commands given to the graphical menu by a macro",
       typed,
       {{"m.mac", "GUI\nOPEN LOG\nrun.log\nLOAD GEOMETRY\nrun.geo\nEXIT MENU\n"}},
       "MACRO\nm.mac\nYES\n" + leave,
       {"MENU CHOICE (GRAPHICAL INPUT) [null]:OPEN LOG",
        "ERROR: Line 2 of the macro is not a choice of this menu: OPEN LOG",
        "       The macro is stopped.",
        "       A graphical menu takes only its own items; keyboard commands need the",
        "RESET \"status\" [YES]:YES", exit_one},
       {"LOAD GEOMETRY", "run.log\n"},
       1,
       {},
       {"run.log"}},
      {"an image that a graphical interface cannot read, after one it read",
       stream,
       {},
       blank_data + "OUTPUT DATA\n\ngood.vso\nGUI\nPOWDER DIFFRACTION (2-D)\nINPUT\ngood.vso\n"
                    "O.K.\nINPUT\nmissing.vso\nINTEGRATE\nO.K.\nO.K.\nOUTPUT\nVENSO FORMAT\nNO\n"
                    "scan.vso\nEXIT\nEXIT MENU\n" + leave,
       {"WARNING: PROBLEM INPUTTING DATA FROM FILE:",
        "WARNING: File input failed in the command stream. The stream is stopped.", exit_one},
       {"Starting to transform"},
       1,
       {"good.vso"},
       {"scan.vso"}},
      {"keyboard commands given to the graphical menu by the command stream",
       stream,
       {},
       "GUI\nOPEN LOG\nrun.log\nEXIT MENU\n" + leave,
       {"ERROR: Line 2 of the command stream is not a choice of this menu: OPEN LOG",
        stream_stopped, "       A graphical menu takes only its own items", exit_one},
       {"RESET"},
       1,
       {},
       {"run.log"}},
  };
  for (const UnattendedCase& c : cases) check_unattended(c);
}

TEST(UnattendedInput, TheExitStatusSaysWhetherTheRunWasClean) {
  // Two rows of data: 1-D INTERPOLATION refuses them with a bad status.
  const std::string error = blank_data + "1-D INTERPOLATION\n";
  const UnattendedCase cases[] = {
      {"a command stream that runs to its end", stream, {}, blank_data + write_ok + leave,
       {"INFO: BYE: VENSO"}, {"WARNING: Input was stopped"}, 0, {"ok.vso"}},
      {"a macro that runs to its end",
       with_macro("ok.mac"),
       {{"ok.mac", blank_data + write_ok}},
       leave,
       {"*** END OF MACRO FILE ***", "INFO: BYE: VENSO"},
       {"WARNING: Input was stopped"},
       0,
       {"ok.vso"}},
      {"a recorded macro whose shell line stands as \"null\"",
       with_macro("rec.mac"),
       {{"rec.mac", "%!*\\ BEGINNING OF IO MACRO FILE\nnull\n" + blank_data + write_ok}},
       leave,
       {"*** END OF MACRO FILE ***", "INFO: BYE: VENSO"},
       {"does not correspond", "is not a choice", "WARNING: Input was stopped"},
       0,
       {"ok.vso"}},
      {"an error reset at the question", typed, {}, error + "YES\n" + write_ok + leave,
       {"RESET \"status\" [YES]:YES", "INFO: BYE: VENSO"}, {}, 0, {"ok.vso"}},
      {"an error not reset: the run ends with its closing line", typed, {}, error + "NO\n",
       {"RESET \"status\" [YES]:NO",
        "WARNING: An error was not reset: the run ends with exit status 1", "INFO: BYE: VENSO"},
       {}, 1},
      {"an error whose question meets the end of the input",
       typed,
       {},
       error,
       {"RESET \"status\" [YES]:",
        "WARNING: An error was left unanswered: the run ends with exit status 1",
        "INFO: BYE: VENSO"},
       {},
       1},
      {"an error in the command stream is answered by its next line",
       stream,
       {},
       error + "YES\n" + write_ok + leave,
       {"RESET \"status\" [YES]:YES", "INFO: BYE: VENSO"},
       {"The stream is stopped", "WARNING: Input was stopped"},
       0,
       {"ok.vso"}},
      {"the user's own escape in the command stream is answered there, as typed",
       stream,
       {},
       "INPUT DATA\n\n\\\\\nYES\n" + blank_data + write_ok + leave,
       {"INPUT FILE NAME [no_data.dat]:\\\\", "RESET \"status\" [YES]:YES", "INFO: BYE: VENSO"},
       {"File input failed", "WARNING: Input was stopped"},
       0,
       {"ok.vso"}},
      {"the user's own escape in a macro: its next line answers the question",
       with_macro("esc.mac"),
       {{"esc.mac", "INPUT DATA\n\n\\\\\n" + blank_data}},
       leave,
       {"INPUT FILE NAME [no_data.dat]:\\\\", "RESET \"status\" [YES]:CREATE DATA",
        "ERROR: Line 4 of the macro is no answer to \"RESET \"status\"\": CREATE DATA",
        "       The macro is stopped.", exit_one},
       {"File input failed"},
       1},
  };
  for (const UnattendedCase& c : cases) check_unattended(c);
}

// The writers keep the old file of the name: a write that fails is told as
// a warning, the lines after it are the commands they were written as, and
// the run, which lost an output, ends with status 2.
TEST(UnattendedInput, AFailedWriteIsAWarningAndTheInputGoesOn) {
  const std::string full = "OUTPUT DATA\n\n/dev/full\n";
  const std::string gui_full = "GUI\nIMAGE PROCESSING (GENERAL)\nOUTPUT\nVENSO FORMAT\nNO\n"
                               "/dev/full\nOUTPUT\nVENSO FORMAT\nNO\nok.vso\nEXIT\nEXIT MENU\n";
  const char* const warning =
      "WARNING: Output file not written: /dev/full (disk full); no file was written";
  const std::vector<std::string> no_question = {"RESET", "STATUS:", "WARNING: Input was stopped"};
  const UnattendedCase cases[] = {
      {"OUTPUT DATA in the command stream", stream, {}, blank_data + full + write_ok + leave,
       {"OUTPUT FILE NAME [venso.vso]:/dev/full", warning, "OUTPUT FILE NAME [/dev/full]:ok.vso"},
       no_question, 2, {"ok.vso"}},
      {"OUTPUT DATA in a macro",
       with_macro("w.mac"),
       {{"w.mac", blank_data + full + write_ok}},
       leave,
       {warning, "OUTPUT FILE NAME [/dev/full]:ok.vso", "*** END OF MACRO FILE ***"},
       no_question,
       2,
       {"ok.vso"}},
      {"OUTPUT of a graphical interface in the command stream", stream, {},
       blank_data + gui_full + leave, {warning, "ok.vso"}, no_question, 2, {"ok.vso"}},
  };
  for (const UnattendedCase& c : cases) check_unattended(c);
}

// The name offered from the data's file is never a file the run read: one
// Return keeps the image read, whatever its format.
TEST(UnattendedInput, TheOfferedOutputNameIsNoFileTheRunRead) {
  // The output asks the name, the pixel type and the two limits of the
  // scaling; the input the rebinning and the region, six answers.
  const std::string tiff_out = "OUTPUT DATA\nTIFF INTEGERS\n";
  const std::string tiff_in = "INPUT DATA\nTIFF\nm.tif\n\n\n\n\n\n\n";
  const UnattendedCase cases[] = {
      {"the file read, the name of the last output",
       stream,
       {},
       blank_data + "OUTPUT DATA\n\nm.vso\nINPUT DATA\n\nm.vso\nOUTPUT DATA\n\n\n" + leave,
       {"OUTPUT FILE NAME [m_out.vso]:"},
       {"OUTPUT FILE NAME [m.vso]"},
       0,
       {"m.vso", "m_out.vso"}},
      {"the TIFF read, offered for the TIFF output",
       stream,
       {},
       blank_data + tiff_out + "m.tif\n\n\n\n" + tiff_in + tiff_out + "\n\n\n\n" + leave,
       {"NAME OF TIFF OUTPUT FILE [m_out.tif]:"},
       {"[m.tif]"},
       0,
       {"m.tif", "m_out.tif"}},
      {"a TIFF read before the image whose name the output is offered from",
       stream,
       {},
       blank_data + tiff_out + "m.tif\n\n\n\nOUTPUT DATA\nVENSO STANDARD FORMAT\nm.vso\n" +
           tiff_in +
           "INPUT DATA\nVENSO STANDARD FORMAT\nm.vso\n" + tiff_out + "\n\n\n\n" + leave,
       {"NAME OF TIFF OUTPUT FILE [m_out.tif]:"},
       {},
       0,
       {"m.tif", "m.vso", "m_out.tif"}},
  };
  for (const UnattendedCase& c : cases) check_unattended(c);
}

// The README's night run without -key: the graphical top menu meets the
// macro's keyboard commands. It refuses the first, names it and stops the
// macro; nobody is at the window, so the run ends there, as under -nogr,
// with no log written and status 1 (it used to ask the question on the bad
// status in a box and wait for clicks).
class UnattendedWindow : public XSessionTest {};

TEST_F(UnattendedWindow, KeyboardCommandsInAStartUpMacroAreRefusedByTheTopMenu) {
  VensoRun run;
  run.args = {"-dim64x64", "-macnight.mac"};
  run.files["night.mac"] = "OPEN LOG\nnight.log\nLOAD GEOMETRY\nnight.geo\nEXIT\nYES\n";
  run.env["DISPLAY"] = server->name();
  run.timeout = std::chrono::seconds(60);
  const VensoResult r = run_venso(run);
  ASSERT_FALSE(r.timed_out) << "waited for the pointer:\n" << r.out;
  EXPECT_EQ(r.exit_code, 1) << r.out;
  EXPECT_EQ(find_in_order(r.out, {"MENU CHOICE (GRAPHICAL INPUT) [null]:OPEN LOG",
                                  "ERROR: Line 1 of the macro is not a choice of this menu: OPEN LOG",
                                  "       The macro is stopped.",
                                  "keyboard menu (option -key, or KEYBOARD INTERFACE in the top menu).",
                                  exit_one, "INFO: BYE: VENSO"}),
            6u)
      << r.out;
  EXPECT_EQ(r.out.find("night.log\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("RESET"), std::string::npos) << r.out;
  EXPECT_FALSE(r.exists("night.log"));
}

// The recipe of the README, with a line that a graphical menu of the run
// does not take: the macro stops there, and the run, which has no terminal
// to ask at, ends in order instead of waiting for a click in the window.
TEST_F(UnattendedWindow, AStopInAGraphicalMenuOfAKeyboardRunEndsTheRun) {
  VensoRun run;
  run.args = {"-key", "-dim64x64", "-macnight.mac"};
  run.files["night.mac"] =
      "OPEN LOG\nnight.log\nGUI\nIMAGE PROCESSING (GENERAL)\nFILTR\nEXIT\nEXIT MENU\nEXIT\nYES\n";
  run.env["DISPLAY"] = server->name();
  run.timeout = std::chrono::seconds(60);
  const VensoResult r = run_venso(run);
  ASSERT_FALSE(r.timed_out) << r.out;
  EXPECT_EQ(r.exit_code, 1) << r.out;
  // Nobody is left to answer the question on the stop: the run ends at once.
  EXPECT_EQ(find_in_order(r.out, {"ERROR: Line 5 of the macro is not a choice of this menu: FILTR",
                                  exit_one, "INFO: BYE: VENSO"}),
            3u)
      << r.out;
  ASSERT_TRUE(r.exists("night.log"));
  EXPECT_NE(r.file("night.log").find("Line 5 of the macro is not a choice"), std::string::npos)
      << r.file("night.log");
}

}  // namespace
