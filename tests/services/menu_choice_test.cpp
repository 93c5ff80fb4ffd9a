/*
 * Checks how typed text is matched to a list of choices, first by io_command alone and then
 * through the whole dialogue of io_menu. io_command runs in the test process and reports a code
 * and the matched item. io_menu reads standard input, so menu() feeds it through a pipe, ask()
 * prints the choice and status it ends with, and the tests search that output. The status carries
 * over from call to call, so it is reset after each expected fault.
 */
#include "services/menu_choice.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "services/io_state.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"
#include "tests/support/capture.h"
#include "tests/support/piped_stdin.h"

namespace {

// The order matters: for an ambiguous entry the first match is given back, so "ex" yields EXIT and
// not EXCHANGE. Tests that pass a smaller count see only the front of this list.
const std::vector<std::string> commands = {"INPUT DATA", "IMAGE", "EXIT", "EXCHANGE", "EXIT MENU"};

struct MatchCase {
  const char* name;
  std::string entered;
  // 0 for a single match, -1 for none and -2 for several.
  int code;
  std::string matched;  // "unchanged" when the matched text is left as it was
};

// Each typed word is compared with the beginning of the word in the same place. "input d" fits
// INPUT DATA, while "i n" fits nothing because no choice has a second word starting with N. A full
// match gets no preference: "exit" also begins EXIT MENU, so it stays ambiguous.
TEST(Command, UniquePrefixMatching) {
  const MatchCase cases[] = {
      {"lower case beginning", "in", 0, "INPUT DATA"},
      {"words joined by a comma", "input,data", 0, "INPUT DATA"},
      {"words joined by blanks and a TAB", "  input  \t data ", 0, "INPUT DATA"},
      {"unique beginning of the second word", "input d", 0, "INPUT DATA"},
      {"one letter shared by two choices", "i", -2, "INPUT DATA"},
      {"two words match nothing", "i n", -1, "unchanged"},
      {"first of two matches in table order", "ex", -2, "EXIT"},
      {"longer beginning is unique", "exc", 0, "EXCHANGE"},
      {"a choice typed in full that begins another", "exit", -2, "EXIT"},
      {"longer than every choice", "images", -1, "unchanged"},
      {"the second word decides", "exit m", 0, "EXIT MENU"},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    int status = st_good_value;
    // No case expects 99, and "unchanged" is no choice, so both show whether the call really set
    // its results.
    int code = 99;
    std::string matched = "unchanged";
    io_command(c.entered, commands, static_cast<int>(commands.size()), code, matched, status);
    EXPECT_EQ(status, st_good_value);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(matched, c.matched);
  }
}

// An item in mixed case is taken typed in any case, and given back as the
// menu writes it, so that the caller's comparison with its item holds.
TEST(Command, AnItemInMixedCaseIsGivenAsWritten) {
  const std::vector<std::string> calibrants = {"ALUMINA (Al2O3)", "CERIUM DIOXIDE", "PowderCIF"};
  const MatchCase cases[] = {
      {"typed as written", "ALUMINA (Al2O3)", 0, "ALUMINA (Al2O3)"},
      {"typed in upper case", "ALUMINA (AL2O3)", 0, "ALUMINA (Al2O3)"},
      {"a beginning in lower case", "alu", 0, "ALUMINA (Al2O3)"},
      {"another item", "powdercif", 0, "PowderCIF"},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    int status = st_good_value;
    int code = 99;
    std::string matched = "unchanged";
    io_command(c.entered, calibrants, static_cast<int>(calibrants.size()), code, matched, status);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(matched, c.matched);
  }
}

TEST(Command, EmptyEntryIsNull) {
  int status = st_good_value;
  int code = 0;
  std::string matched;
  // Commas and blanks only separate words, so this entry holds no word at all and counts as empty.
  const std::string out = capture_stdout([&] { io_command("  ,  ", commands, 5, code, matched, status); });
  EXPECT_EQ(out, "ERROR: Null command entered\n");
  EXPECT_EQ(code, -1);
}

TEST(Command, OnlyTheOfferedChoicesCount) {
  int status = st_good_value;
  int code = 0;
  std::string matched;
  // The count of 3 limits the search to INPUT DATA, IMAGE and EXIT. "ex" is therefore unique here,
  // though it is ambiguous among all five.
  io_command("ex", commands, 3, code, matched, status);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(matched, "EXIT");
}

// An empty list gives 10001. With a list of five, the counts 0 and 6 both lie outside the usable
// range and give 10005.
TEST(Command, ArgumentChecks) {
  int status = st_good_value;
  st_def_system(status);
  int code = 0;
  std::string matched;
  io_command("a", {}, 0, code, matched, status);
  EXPECT_EQ(status, 10001);
  st_def_system(status);
  io_command("a", commands, 0, code, matched, status);
  EXPECT_EQ(status, 10005);
  st_def_system(status);
  io_command("a", commands, 6, code, matched, status);
  EXPECT_EQ(status, 10005);
  st_def_system(status);
}

const std::vector<std::string> help = {"HELP ONE", "HELP TWO"};
const std::vector<std::string> error_line = {"Command not known"};

// Asks the menu once in the child and prints the choice.
void ask(const std::vector<std::string>& choices, const std::string& start) {
  int status = st_good_value;
  // The same string carries the default into io_menu and the choice out of it.
  std::string command = start;
  io_menu(true, "ENTER COMMAND", help, error_line, choices, static_cast<int>(choices.size()),
          command, status);
  std::printf("[choice=%s status=%s]\n", command.c_str(),
              status == st_good_value    ? "good"
              : status == st_escape_value ? "escape"
                                          : std::to_string(status).c_str());
}

std::string menu(const std::string& input, const std::vector<std::string>& choices,
                 const std::string& start = "INPUT DATA") {
  // The status system is reset inside the callback, where the menu itself runs, so nothing left by
  // an earlier test affects the dialogue.
  return with_piped_stdin(input, [&] {
    int status = st_good_value;
    st_def_system(status);
    ask(choices, start);
  });
}

const std::string no_match =
    "WARNING: Entered text does not correspond to any of the available choices.\n"
    "Please enter a command from the menu.\n";

struct MenuCase {
  const char* name;
  std::string input;
  std::vector<std::string> choices;
  std::string start;
  // A fragment that must occur somewhere in the output, not the whole of it.
  std::string expected;
};

// The prompt shows the current default in brackets, which makes its changes visible. After "ex"
// the default moves from INPUT DATA to EXIT, the first match, and "exc" then settles on EXCHANGE.
// An entry without a match keeps the old default, so IMAGE can still be taken with Return.
TEST(Menu, Dialogues) {
  const std::vector<std::string> with_help = {"INPUT DATA", "?", "HELP", "IMAGE"};
  // Without "?" in the list, a lone "?" is answered with the choice HELP instead of printing the
  // help text.
  const std::vector<std::string> help_alone = {"CANCEL", "HELP", "YES", "NO"};
  const MenuCase cases[] = {
      {"default taken for Return", "\n", commands, "INPUT DATA",
       "ENTER COMMAND [INPUT DATA]:\n[choice=INPUT DATA status=good]"},
      {"abbreviation matched", "im\n", commands, "INPUT DATA", "[choice=IMAGE status=good]"},
      {"ambiguity offers the first match next", "ex\nexc\n", commands, "INPUT DATA",
       "ENTER COMMAND [INPUT DATA]:ex\n"
       "WARNING: Entered command is ambiguous. Please enter more letters.\n"
       "ENTER COMMAND [EXIT]:exc\n[choice=EXCHANGE status=good]"},
      {"no match warns and asks with the same default", "zz\n\n", commands, "IMAGE",
       "ENTER COMMAND [IMAGE]:zz\n" + no_match + "ENTER COMMAND [IMAGE]:\n[choice=IMAGE status=good]"},
      {"empty entry with a blank default", "\nim\n", commands, "",
       "ENTER COMMAND [ ]:\nERROR: Null command entered\n" + no_match + "ENTER COMMAND [ ]:im"},
      {"question mark shows the help without such a choice", "?\nim\n", commands, "INPUT DATA",
       "ENTER COMMAND [INPUT DATA]:?\nHELP ONE\nHELP TWO\nENTER COMMAND [INPUT DATA]:im\n"
       "[choice=IMAGE status=good]"},
      {"question mark is a choice when offered", "?\n", with_help, "INPUT DATA",
       "[choice=? status=good]"},
      {"help word is a choice when offered", "help\n", with_help, "INPUT DATA",
       "[choice=HELP status=good]"},
      // A yes/no box's menu offers HELP and no "?": "?" is its help too.
      {"question mark is the HELP of a menu that offers HELP alone", "?\n", help_alone, "YES",
       "[choice=HELP status=good]"},
      {"HELP typed in a menu that offers HELP alone", "help\n", help_alone, "YES",
       "[choice=HELP status=good]"},
      {"a question mark among other text is no HELP", "?x\nyes\n", help_alone, "YES",
       "ENTER COMMAND [YES]:?x\n" + no_match},
      {"shell escape runs the command", "$echo hi there\n", commands, "INPUT DATA",
       "INFO: Sending the command to the operating system\nhi there\n[choice=null status=good]"},
      {"a lone dollar is refused", "$\nim\n", commands, "INPUT DATA",
       "ENTER COMMAND [INPUT DATA]:$\n" + no_match},
      {"user escape returns at once", "\\\\\n", commands, "IMAGE", "[choice=IMAGE status=escape]"},
      {"end of input returns with the escape", "", commands, "IMAGE",
       "[choice=IMAGE status=escape]"},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = menu(c.input, c.choices, c.start);
    EXPECT_NE(out.find(c.expected), std::string::npos) << out;
  }
}

// A recorded menu entry must hold the full command and not the abbreviation: "inp" is stored as
// INPUT DATA. The shell escape "$true" is stored as "null", the choice it returns, while the plain
// input line is stored as typed.
TEST(Menu, RecordedMacroGetsTheFullCommandWord) {
  // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
  // pointer to a literal.
  char templ[] = "/tmp/venso_menu_XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  const std::string file = std::string(templ) + "/out.mac";
  with_piped_stdin("first line\ninp\n$true\n", [&] {
    int status = st_good_value;
    st_def_system(status);
    std::string name = file;
    int result = 1;
    io_open_asciifile(false, "WRITE", io_unit_outmacro, name, result, status);
    // The file is opened without io_open_outmacro, so the recording flag is set and the header
    // written by hand. The unit is also closed directly, which is why the expected text has no end
    // marker.
    io_dbdb.outmacro_open = result == 0;
    io_write_file(io_unit_outmacro, "%!*\\ BEGINNING OF IO MACRO FILE", status);
    std::string line;
    int length = 0;
    io_input_line(false, 0, std::vector<std::string>{"P:"}, length, line, status);
    ask(commands, "IMAGE");
    ask(commands, "IMAGE");
    io_close_unit(io_unit_outmacro);
  });
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "%!*\\ BEGINNING OF IO MACRO FILE\nfirst line\nINPUT DATA\nnull\n");
  std::filesystem::remove_all(templ);
}

// The same limits hold as for io_command, and the faults come back as a status without any input
// being supplied.
TEST(Menu, ArgumentChecks) {
  int status = st_good_value;
  st_def_system(status);
  std::string command = "X";
  io_menu(true, "P", help, error_line, {}, 0, command, status);
  EXPECT_EQ(status, 10001);
  st_def_system(status);
  io_menu(true, "P", help, error_line, commands, 9, command, status);
  EXPECT_EQ(status, 10005);
  st_def_system(status);
}

}  // namespace
