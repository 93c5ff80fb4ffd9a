// The command-language commands driven through the keyboard loop: typed
// answers on standard input, macro files laid in the work directory.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

// One session of the program and what it must show. Cases are filled by position, so the member
// order matters. The last two members have defaults and may be left off, but a case that sets
// exit_code must first give a value for left, if only an empty one.
struct CommandCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  std::map<std::string, std::string> files;  // laid in the work directory
  std::vector<std::string> expect;           // in this order
  // Searched for in the whole output, which also holds the echo of typed answers, so a text that
  // the input itself types cannot be listed here.
  std::vector<std::string> expect_absent;
  std::map<std::string, std::string> left = {};  // file -> text it must hold afterwards
  int exit_code = 0;
};

// Closes the expected list of the cases, which shows that the session got as far as its own
// ending. What follows the trailing space is not compared.
const std::string bye = "INFO: BYE: VENSO ";
// Appended to the typed input. EXIT asks CONFIRM EXIT, whose default is NO, so the YES line is
// needed to leave.
const std::string quit = "EXIT\nYES\n";
// A session without graphics or data, 64 elements in X and 48 in Y. The limits and defaults in the
// expected prompts, such as "1 to 64" and "[48]", come from these dimensions.
const std::vector<std::string> plain = {"-nogr", "-dim64x48"};
// The same session with data present. Saving to INTERNAL MEMORY needs it: under the plain
// arguments that command warns that no data exists.
const std::vector<std::string> with_data = {"-nogr", "-dim64x48", "-data"};

// Runs one case from start to end in its own program run, so variables, regions and defaults do
// not carry over to the next case. A failed ASSERT returns from this function only, so the
// caller's loop goes on with its remaining cases, and the trace names the one that failed.
void check(const CommandCase& c) {
  SCOPED_TRACE(c.name);
  VensoRun run;
  run.args = c.args;
  run.input = c.input;
  run.files = c.files;
  // A session that does not end by itself fails after a minute instead of holding up the whole
  // test run.
  run.timeout = std::chrono::seconds(60);
  VensoResult r = run_venso(run);
  // Stops the case here, because the exit code and the texts of a run that was cut short would
  // only add misleading failures.
  ASSERT_FALSE(r.timed_out) << r.out;
  EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
  // The result is the index of the first text that was not found, or the size of the list when all
  // were. With three texts and a result of 1, the message names the second one; the bound check in
  // the message keeps it from indexing past the end.
  const std::size_t missing = find_in_order(r.out, c.expect);
  EXPECT_EQ(missing, c.expect.size())
      << "not found in order: \"" << (missing < c.expect.size() ? c.expect[missing] : "")
      << "\"\noutput:\n"
      << r.out;
  for (const std::string& absent : c.expect_absent)
    EXPECT_EQ(r.out.find(absent), std::string::npos) << "unexpected: " << absent << "\n" << r.out;
  // The file must exist before it is read, hence the ASSERT. The text only has to be contained in
  // it, so lines before or after, such as a macro file's header, are left open.
  for (const auto& [file, text] : c.left) {
    ASSERT_TRUE(r.exists(file)) << file;
    EXPECT_NE(r.file(file).find(text), std::string::npos) << file << ":\n" << r.file(file);
  }
}

// I2C asks for an integer, a yes/no choice, a digit count and a variable name; a blank line takes
// the default. 7 with NO and 3 becomes 007, while 1234 at the default count of 3 keeps its four
// digits. Zeros go in front of the sign, so -5 becomes 0-5. A count of 0 gives a text of length 0,
// and YES leaves 42 unpadded although 5 is entered. A name that already holds an integer is
// refused and keeps its value.
TEST(CommandLanguage, VariableCommands) {
  // In the last case the table holds #A, #B and #C. #b is not found because case counts, yet it
  // becomes the next default. Removing #B offers #C, which followed it; removing #C, the last
  // entry, wraps round to #A. The two blank answers therefore empty the table, as the final
  // listing confirms.
  const CommandCase cases[] = {
      {"an empty table lists one line",
       plain,
       "LIST VARIABLES\n" + quit,
       {},
       {"LIST VARIABLES", "INFO: No program variables are presently defined", bye},
       {"Variable Names"}},
      {"I2C pads with zeros, keeps long numbers, and an empty count gives an empty text",
       plain,
       "I2C\n7\nNO\n3\n\nI2C\n1234\n\n\n#LONG\nI2C\n-5\n\n\n#NEG\nI2C\n9\n\n0\n#EMPTY\n"
       "I2C\n42\nYES\n5\n#FREE\nLIST VARIABLES\n" + quit,
       {},
       {"ENTER INTEGER [1]:", "ENTER VARIABLE NAME [#CVALUE]:",
        "INFO: Variable Names / Data Types / Variable Values", "      #CVALUE s(3) = 007\n",
        "      #LONG s(4) = 1234\n", "      #NEG s(3) = 0-5\n", "      #EMPTY s(0) =\n",
        "      #FREE s(2) = 42\n", bye},
       {}},
      {"I2C over an integer variable keeps the integer",
       plain,
       "DEFINE VARIABLE\n#K\nINTEGER VALUE\n5\nI2C\n3\n\n\n#K\nLIST VARIABLES\n" + quit,
       {},
       {"WARNING: Attempt to change data type or variable", "      #K i = 5\n", bye},
       {}},
      {"UN-DEFINE matches case and offers the variable that followed the removed one",
       plain,
       "I2C\n1\n\n\n#A\nI2C\n2\n\n\n#B\nI2C\n3\n\n\n#C\nUN-DEFINE VARIABLE\n#b\n"
       "UN-DEFINE VARIABLE\n#B\nUN-DEFINE VARIABLE\n\nUN-DEFINE VARIABLE\n\nLIST VARIABLES\n" +
           quit,
       {},
       {"ENTER VARIABLE NAME [#A]:#b", "WARNING: Requested variable is not defined",
        "ENTER VARIABLE NAME [#b]:#B", "ENTER VARIABLE NAME [#C]:",
        "ENTER VARIABLE NAME [#A]:", "INFO: No program variables are presently defined", bye},
       {}},
  };
  for (const CommandCase& c : cases) check(c);
}

// PIXEL REGION asks for both lower limits before the upper ones, and these set the ranges that
// follow. After 40 and 5, an upper X of 39 is refused and 41 taken; 3 and 4 are refused for Y, and
// the blank line takes 48. The region is then 40 to 41 by 5 to 48.
TEST(CommandLanguage, InformationPixelRegionAndInternalMemory) {
  // The two INTERNAL MEMORY calls get the same blank answers but do opposite things. With nothing
  // stored the default is YES, which saves; with one region stored it is NO, which recovers. The
  // region is widened to the full 64 by 48 in between, so seeing 11, 21, 40 and 30 again shows
  // that the recovery took effect. In the last case both warnings come before a store number is
  // asked for.
  const CommandCase cases[] = {
      {"INFORMATION without data or memory",
       plain,
       "INFORMATION\n" + quit,
       {},
       {"INFO: Program arrays have         64 elements in the X-direction\n",
        "INFO: Program arrays have         48 elements in the Y-direction\n",
        "INFO: No variance arrays exist, (no error propagation).\n", "INFO: No current data\n",
        "INFO: Memory is not defined\n", "Main menu: ENTER COMMAND [DIMENSIONS]:", bye},
       {}},
      {"PIXEL REGION ranges follow the lower limits just answered",
       with_data,
       "PIXEL REGION\n40\n5\n39\n41\n3\n4\n\nINFORMATION\n" + quit,
       {},
       {"X-LOWER LIMIT (Range: 1 to 64) [1]:40", "Y-LOWER LIMIT (Range: 1 to 48) [1]:5",
        "X-UPPER LIMIT (Range: 40 to 64) [64]:39", "Enter integer within given range",
        "X-UPPER LIMIT (Range: 40 to 64) [64]:41", "Y-UPPER LIMIT (Range: 5 to 48) [48]:3",
        "Y-UPPER LIMIT (Range: 5 to 48) [48]:4", "Y-UPPER LIMIT (Range: 5 to 48) [48]:",
        "Main menu: ENTER COMMAND [IMAGE]:",
        "INFO: Start element of ROI in the X-direction is         40\n",
        "INFO: Start element of ROI in the Y-direction is          5\n",
        "INFO: End element of ROI in the X-direction is           41\n",
        "INFO: End element of ROI in the Y-direction is           48\n", bye},
       {}},
      {"an internal memory saved and recovered gives back its region",
       with_data,
       "PIXEL REGION\n11\n21\n40\n30\nINTERNAL MEMORY\n\n\nPIXEL REGION\n1\n1\n64\n48\n"
       "INTERNAL MEMORY\n\n\nINFORMATION\n" + quit,
       {},
       {"INFO: There are currently  0 active data regions stored internally\n",
        "SAVE CURRENT DATA ROI (\"NO\": TO RECOVER FROM INTERNAL MEMORY)", " [YES]:",
        "INTERNAL STORE NUMBER (Range: 1 to 1) [1]:",
        "INFO: There are currently  1 active data regions stored internally\n", " [NO]:",
        "INTERNAL STORE NUMBER (Range: 1 to 1) [1]:",
        "INFO: Start element of ROI in the X-direction is         11\n",
        "INFO: Start element of ROI in the Y-direction is         21\n",
        "INFO: End element of ROI in the X-direction is           40\n",
        "INFO: End element of ROI in the Y-direction is           30\n", bye},
       {"STATUS:"}},
      {"recovering with nothing stored, saving without data",
       plain,
       "INTERNAL MEMORY\nNO\nINTERNAL MEMORY\nYES\n" + quit,
       {},
       {"WARNING: No regions of interest are presently stored internally",
        "WARNING: No data exists in the program array at present", bye},
       {"INTERNAL STORE NUMBER"}},
  };
  for (const CommandCase& c : cases) check(c);
}

// Four backslashes in these strings are the two that the user types as the escape. In a message
// the escape ends the text, and it is recorded too, so that a replay knows where the text stops.
// In msg.mac the INFORMATION line after it must therefore run as a command, which the "Program
// arrays have" line proves, instead of being taken as more text.
TEST(CommandLanguage, MessageAndSleep) {
  // SLEEP refuses 1001 because its range ends at 1000, then accepts 0. The next SLEEP offers 0.0
  // in place of 1.0, which shows that the accepted length, not the refused one, became the
  // default.
  const CommandCase cases[] = {
      {"a recorded message keeps its framing; without graphics it is written",
       plain,
       "START MACRO\nrec.mac\nMESSAGE\none\ntwo\nthree\n\\\\\nSTOP MACRO\n" + quit,
       {},
       {"INFO: Enter message text or user escape (\\\\) to exit", "TEXT:one", "TEXT:three",
        "TEXT:\\\\", "one\ntwo\nthree\n", bye},
       {},
       {{"rec.mac",
         "MESSAGE\n%!*\\\n%!*\\ Message text (up to 100 lines)\none\ntwo\nthree\n\\\\\n%!*\\\n"
         "%!*\\ End of message text\n%!*\\\n"}}},
      {"the replayed message ends where the recording ended it",
       plain,
       "MACRO\nmsg.mac\n" + quit,
       {{"msg.mac",
         "%!*\\ BEGINNING OF IO MACRO FILE\nMESSAGE\n%!*\\\nfirst line\n\\\\\n%!*\\\n"
         "INFORMATION\n%!*\\ END OF IO MACRO FILE\n"}},
       {"TEXT:first line", "first line\n", "INFO: Program arrays have", bye},
       {"STATUS:"}},
      {"SLEEP offers the last length and refuses one out of range",
       plain,
       "SLEEP\n1001\n0\nSLEEP\n\\\\\n\n" + quit,
       {},
       {"LENGTH OF PAUSE (seconds) (Range: 0.0 to 1000.000)", " [1.000000]:1001",
        "Enter a value within the given range", " [1.000000]:0", " [0.0]:\\\\", bye},
       {}},
  };
  for (const CommandCase& c : cases) check(c);
}


// The definition of an integer question with a default of 5, the range 1 to
// 10, two help lines and the variable #N.
const std::string integer_definition =
    "INTEGER VALUE\nHow many?\nNO\nYES\n5\nYES\n1\n10\nfirst help\nsecond help\n\\\\\n#N\n";

// The answers to QUESTION come in a fixed order: type, prompt, graphical interface, default, range
// for numbers, help text closed by the escape, variable name, and then the user's value. A YES to
// default or range adds its value lines, so a changed answer shifts all later ones. In the first
// case #ANS holds 42, and I2C reads the typed #ANS as that number and pads it to 042.
TEST(CommandLanguage, Question) {
  // A recording keeps the definition but not the answer: the expected q.mac text goes from #N
  // straight to the end framing, so a recorded 8 would break the match. On replay the answer is
  // read from standard input, here 4. An escape at that point ends the macro before its own LIST
  // VARIABLES, so the typed one follows, and neither the escape nor the default 5 replaces the 4.
  // In a first question the escape leaves #N undefined.
  const CommandCase cases[] = {
      {"a typed question defines and asks; I2C takes its answer through substitution",
       plain,
       "QUESTION\nCHARACTER STRING\nYour name\nNO\nNO\n\\\\\n#WHO\nBob\n"
       "QUESTION\nINTEGER VALUE\nHow many\nNO\nNO\nNO\n\\\\\n#ANS\n42\n"
       "I2C\n#ANS\n\n\n\nLIST VARIABLES\n" + quit,
       {},
       {"TYPE OF DATA VALUE TO DEFINE [INTEGER VALUE]:", "ENTER USER PROMPT FOR VALUE INPUT:",
        "USE GRAPHICAL USER INTERFACE [YES]:", "GIVE USER DEFAULT VALUE [NO]:",
        "INFO: Enter help text or user escape (\\\\) to exit", "TEXT:\\\\",
        "ENTER VARIABLE NAME [#VALUE]:#WHO",
        "NOTE: !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n",
        "              INTERACTIVE INPUT REQUIRED FOR THE MACRO\n", "Your name:Bob",
        "How many:42", "ENTER INTEGER [1]:#ANS", "      #WHO s(3) = Bob\n", "      #ANS i = 42\n",
        "      #CVALUE s(3) = 042\n", bye},
       {"STATUS:"}},
      {"an integer question refuses values outside its range and shows its help",
       plain,
       "QUESTION\n" + integer_definition + "11\n?\n7\nLIST VARIABLES\n" + quit,
       {},
       {"UPPER LIMIT OF RANGE FOR INTEGER (Range: 1 to 2147483647):10",
        "How many? (Range: 1 to 10) [5]:11", "Enter valid integer value", "first help",
        "How many? (Range: 1 to 10) [5]:?", "second help", "How many? (Range: 1 to 10) [5]:7",
        "      #N i = 7\n", bye},
       {}},
      {"a recorded question keeps its definition framed and not its answer",
       plain,
       "START MACRO\nq.mac\nQUESTION\n" + integer_definition + "8\nSTOP MACRO\n" + quit,
       {},
       {"How many? (Range: 1 to 10) [5]:8", bye},
       {},
       {{"q.mac",
         "QUESTION\n%!*\\\n%!*\\ Definition of interactive input of a value\n"
         "%!*\\ Data value type\nINTEGER VALUE\n%!*\\ User prompt\nHow many?\n"
         "%!*\\ Give default\nNO\nYES\n%!*\\ Default value\n5\nYES\n%!*\\ Range limits\n1\n10\n"
         "%!*\\ Help text (up to 100 lines)\nfirst help\nsecond help\n\\\\\n"
         "%!*\\ Program variable\n#N\n%!*\\\n%!*\\ End of Definition\n%!*\\\n"
         "%!*\\ END OF IO MACRO FILE"}}},
      {"a replayed question is put to the user; an escape there ends the macro",
       plain,
       "MACRO\nq.mac\n4\nMACRO\n\n\\\\\nLIST VARIABLES\n" + quit,
       {{"q.mac", "%!*\\ BEGINNING OF IO MACRO FILE\nQUESTION\n" + integer_definition +
                      "LIST VARIABLES\n%!*\\ END OF IO MACRO FILE\n"}},
       {"INTERACTIVE INPUT REQUIRED FOR THE MACRO", "How many? (Range: 1 to 10) [5]:4",
        "      #N i = 4\n", "*** END OF MACRO FILE ***", "INTERACTIVE INPUT REQUIRED FOR THE MACRO",
        "How many? (Range: 1 to 10) [5]:\\\\", "NOTE: Macro terminated by user request.",
        "Main menu: ENTER COMMAND [QUESTION]:LIST VARIABLES",
        // An escape sets nothing: the variable keeps the earlier answer.
        "      #N i = 4\n", bye},
       {"#N i = 5"}},
      {"an escape at the first question sets no variable",
       plain,
       "QUESTION\n" + integer_definition + "\\\\\nLIST VARIABLES\n" + quit,
       {},
       {"How many? (Range: 1 to 10) [5]:\\\\", "INFO: No program variables are presently defined",
        bye},
       {"#N i ="}},
  };
  for (const CommandCase& c : cases) check(c);
}

// A macro recorded with an integer and a real QUESTION, then run by SEQUENCE
// over three steps: every step puts both questions to the user as the
// recording did, and answered alike each replay shows the same output.
TEST(CommandLanguage, RecordedQuestionsReplayAlikeOverASequence) {
  // Asks for no range, so the NO is followed directly by the escape that closes an empty help
  // text. The default 1.5 is shown as 1.500000 in the prompt.
  const std::string real_definition = "REAL VALUE\nHow far?\nNO\nYES\n1.5\nNO\n\\\\\n#R\n";
  // Builds the run by hand instead of through check, because the output is cut into steps and
  // compared afterwards.
  VensoRun run;
  run.args = plain;
  // The first 7 and 2.25 answer the questions while they are recorded. SEQUENCE then takes start
  // 1, end 3, step 1, the file and 0 variables. Since answers are not recorded, three more pairs
  // must follow, one for each step; with fewer, LIST VARIABLES would be read as an answer.
  run.input = "START MACRO\nq.mac\nQUESTION\n" + integer_definition + "7\nQUESTION\n" +
              real_definition + "2.25\nSTOP MACRO\nSEQUENCE\n1\n3\n1\nq.mac\n0\n" +
              "7\n2.25\n7\n2.25\n7\n2.25\nLIST VARIABLES\n" + quit;
  VensoResult r = run_venso(run);
  ASSERT_FALSE(r.timed_out) << r.out;
  EXPECT_EQ(r.exit_code, 0) << r.out;

  // Prompt and echoed answer as one line, used for the recording and again for each replay.
  const std::vector<std::string> recorded = {"How many? (Range: 1 to 10) [5]:7\n",
                                             "How far? [1.500000]:2.25\n"};
  EXPECT_EQ(find_in_order(r.out, recorded), recorded.size()) << r.out;

  // The output of each step, from its counter line to the end of its replay.
  std::vector<std::string> steps;
  for (int k = 1; k <= 3; ++k) {
    char counter[48];
    // The number is right-aligned in eight columns, as the program prints it. The text takes 40
    // characters and a terminator, which fits the 48 bytes.
    std::snprintf(counter, sizeof counter, "INFO: Sequence counter value = %8d\n", k);
    const std::size_t from = r.out.find(counter);
    ASSERT_NE(from, std::string::npos) << r.out;
    // The search starts at this step's counter line; from the start of the output, steps 2 and 3
    // would find the end marker of step 1.
    const std::size_t to = r.out.find("*** END OF MACRO FILE ***", from);
    ASSERT_NE(to, std::string::npos) << r.out;
    // The counter line is left out of the compared text because its number differs from step to
    // step and would make equal replays look different.
    const std::size_t body = from + std::string(counter).size();
    steps.push_back(r.out.substr(body, to - body));
    // Both questions must be introduced as interactive input and answered within this step, so all
    // four texts have to be found.
    EXPECT_EQ(find_in_order(steps.back(), {"INTERACTIVE INPUT REQUIRED FOR THE MACRO",
                                           recorded[0], "INTERACTIVE INPUT REQUIRED FOR THE MACRO",
                                           recorded[1]}),
              4u)
        << steps.back();
  }
  // Whole texts are compared, so an extra prompt, warning or changed default in a later step fails
  // even where the four texts above were found.
  EXPECT_EQ(steps[1], steps[0]);
  EXPECT_EQ(steps[2], steps[0]);
  // The variables outlive the sequence: the answers of the last step stay, and ##COUNT keeps 3,
  // the last value run.
  const std::vector<std::string> after = {"INFO: *** END OF SEQUENCE ***", "      #N i = 7\n",
                                          "      #R r = 2.250000\n", "      ##COUNT i = 3\n", bye};
  EXPECT_EQ(find_in_order(r.out, after), after.size()) << r.out;
}

// Lists the variables on each run, which makes the ##COUNT and file name values of that step
// visible in the output.
const std::string list_macro =
    "%!*\\ BEGINNING OF IO MACRO FILE\nLIST VARIABLES\n%!*\\ END OF IO MACRO FILE\n";

// A loop from 10 to 1 by -3 runs 10, 7, 4 and 1 and stops before -2. From 7 to 7 an increment of 0
// is accepted and the macro runs once. From 1 to 10 by -1 the end cannot be reached, so the three
// values are asked for again. While a macro is being recorded the command stops before its first
// question, so the next line typed is STOP MACRO.
TEST(CommandLanguage, Sequence) {
  // A file name variable takes seven answers, so seven blank lines accept its defaults. In the
  // second case two such groups serve #IN and #OUT, and three more blanks serve the integer
  // #VARIABLE. A wrong number of blanks would shift the answers that follow.
  const std::string blanks7 = "\n\n\n\n\n\n\n";
  // The default #IN is base, counter in three digits and extension: lys1_, 007 and .pmi give 12
  // characters. 999 still fits, but 1000 needs four digits, so the third case ends there without
  // END OF SEQUENCE. ##COUNT has moved on to 1000 by then, while #IN keeps the name built for 999.
  // The same case first tries a file that does not exist and one with the GUI header, and both are
  // refused before seq.mac is taken.
  const CommandCase cases[] = {
      {"a descending loop runs the macro for each counter value, then ends",
       plain,
       "SEQUENCE\n10\n1\n-3\nseq.mac\n0\n" + quit,
       {{"seq.mac", list_macro}},
       {"LOOP COUNT START VALUE [1]:10", "INPUT MACRO FILE NAME [venso.mac]:seq.mac",
        "INFO: Sequence counter value =       10\n", "      ##COUNT i = 10\n",
        "INFO: Sequence counter value =        7\n", "      ##COUNT i = 7\n",
        "INFO: Sequence counter value =        4\n", "INFO: Sequence counter value =        1\n",
        "      ##COUNT i = 1\n", "INFO: *** END OF SEQUENCE ***", bye},
       {"counter value =       -2", "STATUS:"}},
      {"a loop of one value runs once with the default variables built from the counter",
       plain,
       "SEQUENCE\n7\n7\n0\nseq.mac\n3\n" + blanks7 + blanks7 + "\n\n\n" + quit,
       {{"seq.mac", list_macro}},
       {"NUMBER OF VARIABLES TO DEFINE (Range: 0 to 20) [2]:3", "ENTER VARIABLE NAME [#IN]:",
        "VARIABLE VALUE BASE [lys1_]:", "VARIABLE VALUE EXTENSION [.pmi]:",
        "ENTER VARIABLE NAME [#OUT]:", "ENTER VARIABLE NAME [#VARIABLE]:",
        "ENTER DATA TYPE OF VARIABLE [INTEGER VALUE]:",
        "INFO: Sequence counter value =        7\n", "      #IN s(12) = lys1_007.pmi\n",
        "      #OUT s(12) = lys1_007.cor\n", "      #VARIABLE i = 7\n",
        "INFO: *** END OF SEQUENCE ***", bye},
       {"counter value =        8", "STATUS:"}},
      {"a loop that never ends is refused; a counter too wide for its digits ends the run",
       plain,
       "SEQUENCE\n1\n10\n-1\n999\n1000\n1\nnone.mac\ngui.mac\nseq.mac\n1\n" + blanks7 +
           "LIST VARIABLES\n" + quit,
       {{"seq.mac", list_macro},
        {"gui.mac", "%!*\\ BEGINNING OF GUI MACRO FILE\n%!*\\ END OF IO MACRO FILE\n"}},
       {"WARNING: The entered values do not define a valid finite loop, please",
        "         (You can enter user escape (\\\\) to exit this command.)",
        "LOOP COUNT START VALUE [1]:999",
        "WARNING: The entered file could not be opened (probably it doesn't exist)",
        "WARNING: The entered file is not a valid macro file",
        "INFO: Sequence counter value =      999\n", "      #IN s(12) = lys1_999.pmi\n",
        "INFO: Sequence counter value =     1000\n",
        "WARNING: The variable value could not be constructed properly",
        "Main menu: ENTER COMMAND", "LIST VARIABLES", "      ##COUNT i = 1000\n",
        "      #IN s(12) = lys1_999.pmi\n", bye},
       {"END OF SEQUENCE"}},
      {"SEQUENCE is refused while a macro is recorded",
       plain,
       "START MACRO\nrec.mac\nSEQUENCE\nSTOP MACRO\n" + quit,
       {},
       {"WARNING: The \"SEQUENCE\" command cannot be used within a macro. (It is",
        "         used to repeately run a defined macro.)", bye},
       {"LOOP COUNT START VALUE"}},
  };
  for (const CommandCase& c : cases) check(c);
}

// "RUN SEQUENCE" of the macros menu is reached through a start-up macro that
// ends after the choice, so that the selections are answered at the
// terminal and the series macro can then be replayed.
const std::string to_run_sequence = "GUI\nMACROS / LOG FILE\nRUN SEQUENCE\n";
// Carries the GUI header, because it is replayed inside the macros menu. The "?" asks that menu
// for help, and series_step looks for its RUN SEQUENCE line as the sign that the macro ran.
const std::string series_macro =
    "%!*\\ BEGINNING OF GUI MACRO FILE\n?\n%!*\\ END OF IO MACRO FILE\n";

// Works on a copy, so plain stays as it is for the other cases. A case using this must lay
// drive.mac in its files; its typed input then begins with the name of the series macro.
std::vector<std::string> series_args() {
  std::vector<std::string> args = plain;
  args.push_back("-macdrive.mac");
  return args;
}

// The lines of one step of a file series.
std::vector<std::string> series_step(int counter, const std::string& in, const std::string& out) {
  char line[48];
  std::snprintf(line, sizeof line, "INFO: Sequence counter value = %8d\n", counter);
  // The order matters: both file names have to be shown after the counter line and before the
  // macro's own output, so they belong to this step and not to the next.
  return {line, "      Input file = " + in + "\n", "      Output file = " + out + "\n",
          "RUN SEQUENCE: Run a macro repeatedly e.g. on a file sequence",
          "*** END OF MACRO FILE ***"};
}

// Puts the parts one after another into the single flat list that expect takes, so that step lists
// can stand between single texts.
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The counter runs over the numbers found in the first and last name. From img_001.tif to
// img_010.tif the step may be 1 to 9, the distance between them, and step 3 gives 1, 4, 7 and 10.
// With the names swapped the same positive 3 counts down. Equal widths keep their zeros; scan9 to
// scan12 are written without any. The output extension may be typed with or without its dot, and
// names with no number in them end the command before a step is asked for.
TEST(CommandLanguage, MacroRunOverAFileSeries) {
  // Shared by the cases that need just the start-up macro and the plain series macro; the others
  // lay their own files.
  const std::map<std::string, std::string> files = {{"drive.mac", to_run_sequence},
                                                    {"s.mac", series_macro}};
  const CommandCase cases[] = {
      {"an ascending series with step 3 sets the names of each file",
       series_args(),
       "s.mac\nimg_001.tif\nimg_010.tif\n3\nout\nLIST VARIABLES\n" + quit,
       files,
       joined({{"AT PRESENT ONLY WORKS WITH #IN AND #OUT MACROS",
                "FILE NAME [venso.mac]:s.mac",
                "FILE NAME:img_001.tif",
                "FILE NAME:img_010.tif",
                "FILE INCREMENT (Range: 1 to 9) [1]:3", "OUTPUT FILES EXTENSION"},
               series_step(1, "img_001.tif", "img_001.out"),
               series_step(4, "img_004.tif", "img_004.out"),
               series_step(7, "img_007.tif", "img_007.out"),
               series_step(10, "img_010.tif", "img_010.out"),
               {"INFO: *** END OF SEQUENCE ***", "LIST VARIABLES", "##COUNT i = 10\n",
                "#IN s(11) = img_010.tif\n", "#OUT s(11) = img_010.out\n", bye}}),
       {"counter value =       13", "STATUS:"}},
      {"a descending series runs downwards by the step's size",
       series_args(),
       "s.mac\nimg_010.tif\nimg_001.tif\n3\n.cor\n" + quit,
       files,
       joined({{"FILE INCREMENT (Range: 1 to 9) [1]:3"},
               series_step(10, "img_010.tif", "img_010.cor"),
               series_step(7, "img_007.tif", "img_007.cor"),
               series_step(4, "img_004.tif", "img_004.cor"),
               series_step(1, "img_001.tif", "img_001.cor"),
               {"INFO: *** END OF SEQUENCE ***", bye}}),
       {"counter value =       -2", "STATUS:"}},
      {"numbers of varying width are written without leading zeros",
       series_args(),
       "s.mac\nscan9_a.edf\nscan12_a.edf\n1\nout\n" + quit,
       files,
       joined({series_step(9, "scan9_a.edf", "scan9_a.out"),
               series_step(10, "scan10_a.edf", "scan10_a.out"),
               series_step(11, "scan11_a.edf", "scan11_a.out"),
               series_step(12, "scan12_a.edf", "scan12_a.out"),
               {"INFO: *** END OF SEQUENCE ***", bye}}),
       {"scan09", "STATUS:"}},
      {"names without a common numbered form start nothing",
       series_args(),
       "s.mac\nfirst.tif\nsecond.tif\n" + quit,
       files,
       {"FILE NAME:second.tif",
        "COULD NOT DEDUCE REQUIRED FILE SEQUENCE", bye},
       {"FILE INCREMENT", "Sequence counter value", "STATUS:"}},
      {"a cancelled selection or an escape at the step starts nothing",
       {"-nogr", "-dim64x48", "-com"},
       to_run_sequence + "s.mac\n<CANCEL>\nRUN SEQUENCE\ns.mac\nimg_1.tif\nimg_5.tif\n\\\\\n"
           "EXIT\nEXIT MENU\n" + quit,
       files,
       {"FILE NAME:<CANCEL>", "MENU CHOICE (GRAPHICAL INPUT)",
        "FILE NAME:img_5.tif",
        "FILE INCREMENT (Range: 1 to 4) [1]:\\\\\n", "MENU CHOICE (GRAPHICAL INPUT)", bye},
       {"OUTPUT FILES EXTENSION", "Sequence counter value", "STATUS:"}},
      {"a series macro that ends at the keyboard goes on with the series' next file; there "
       "its lines, written for the macros menu, are refused and end the series",
       series_args(),
       "leave.mac\nimg_001.tif\nimg_002.tif\n1\nout\n" + quit,
       {{"drive.mac", to_run_sequence}, {"leave.mac", "EXIT\nEXIT MENU\nLIST VARIABLES\n"}},
       {"INFO: Sequence counter value =        1\n", "      Input file = img_001.tif\n",
        "MENU CHOICE (GRAPHICAL INPUT) [null]:EXIT", "ENTER COMMAND [EXIT]:LIST VARIABLES",
        "#IN s(11) = img_001.tif\n", "*** END OF MACRO FILE ***",
        "INFO: Sequence counter value =        2\n", "      Input file = img_002.tif\n",
        "CONFIRM EXIT [NO]:EXIT MENU",
        "WARNING: Line 2 of the macro is no answer to \"CONFIRM EXIT\": EXIT MENU",
        "ERROR: Lines 2 and 3 of the macro are no answers to \"CONFIRM EXIT\": EXIT MENU, then "
        "LIST VARIABLES",
        "ERROR: Bad \"status\" occured during a sequence. Sequence terminated.", bye},
       {"lys1_", "Sequence counter value =        3"},
       {},
       1},
      {"a counted loop's macro that ends in the macros menu goes on with the loop; its next "
       "run, written for the keyboard menu, is refused there and ends the sequence",
       plain,
       "SEQUENCE\n1\n2\n1\nseq.mac\n0\n" + quit,
       {{"seq.mac",
         "%!*\\ BEGINNING OF IO MACRO FILE\nGUI\nMACROS / LOG FILE\n%!*\\ END OF IO MACRO FILE\n"}},
       {"INFO: Sequence counter value =        1\n", "MENU CHOICE (GRAPHICAL INPUT) [null]:MACROS",
        "INFO: Sequence counter value =        2\n",
        "ERROR: Line 2 of the macro is not a choice of this menu: GUI",
        "ERROR: Bad \"status\" occured during a sequence. Sequence terminated.", bye},
       {"AT PRESENT ONLY WORKS", "Input file =", "END OF SEQUENCE"},
       {},
       1},
      {"RUN SEQUENCE is refused while a macro is recorded",
       {"-nogr", "-dim64x48", "-com"},
       "START MACRO\nrec.mac\n" + to_run_sequence + "EXIT\nEXIT MENU\nSTOP MACRO\n" + quit,
       {},
       {"WARNING: The \"SEQUENCE\" command cannot be used within a macro. (It is",
        "         used to repeately run a defined macro.)", bye},
       {"AT PRESENT ONLY WORKS", "SELECT MACRO FILE"}},
  };
  for (const CommandCase& c : cases) check(c);
}

}  // namespace
