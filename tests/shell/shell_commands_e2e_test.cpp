// The command-language commands driven through the keyboard loop: typed
// answers on standard input, macro files laid in the work directory.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

struct CommandCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  std::map<std::string, std::string> files;  // laid in the work directory
  std::vector<std::string> expect;           // in this order
  std::vector<std::string> expect_absent;
  std::map<std::string, std::string> left = {};  // file -> text it must hold afterwards
};

const std::string bye = "INFO: BYE: VENSO ";
const std::string quit = "EXIT\nYES\n";
const std::vector<std::string> plain = {"-nogr", "-dim64x48"};
const std::vector<std::string> with_data = {"-nogr", "-dim64x48", "-data"};

void check(const CommandCase& c) {
  SCOPED_TRACE(c.name);
  VensoRun run;
  run.args = c.args;
  run.input = c.input;
  run.files = c.files;
  run.timeout = std::chrono::seconds(60);
  VensoResult r = run_venso(run);
  ASSERT_FALSE(r.timed_out) << r.out;
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::size_t missing = find_in_order(r.out, c.expect);
  EXPECT_EQ(missing, c.expect.size())
      << "not found in order: \"" << (missing < c.expect.size() ? c.expect[missing] : "")
      << "\"\noutput:\n"
      << r.out;
  for (const std::string& absent : c.expect_absent)
    EXPECT_EQ(r.out.find(absent), std::string::npos) << "unexpected: " << absent << "\n" << r.out;
  for (const auto& [file, text] : c.left) {
    ASSERT_TRUE(r.exists(file)) << file;
    EXPECT_NE(r.file(file).find(text), std::string::npos) << file << ":\n" << r.file(file);
  }
}

TEST(CommandLanguage, VariableCommands) {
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

TEST(CommandLanguage, InformationPixelRegionAndInternalMemory) {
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

TEST(CommandLanguage, MessageAndSleep) {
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

TEST(CommandLanguage, Question) {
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
        // After an escape the variable takes the default of the definition.
        "      #N i = 5\n", bye},
       {}},
  };
  for (const CommandCase& c : cases) check(c);
}

const std::string list_macro =
    "%!*\\ BEGINNING OF IO MACRO FILE\nLIST VARIABLES\n%!*\\ END OF IO MACRO FILE\n";

TEST(CommandLanguage, Sequence) {
  const std::string blanks7 = "\n\n\n\n\n\n\n";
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

}  // namespace
