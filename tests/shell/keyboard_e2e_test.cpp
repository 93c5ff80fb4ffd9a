// The keyboard interface driven from outside: typed lines on standard input
// (a pipe) and, where a case needs one, a macro file "venso.mac" that the
// "MACRO" command replays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

// One scripted session and what it must produce. The last two fields have defaults, so a row that
// stops after expect_absent checks no files and wants exit status 0. The rows are filled by
// position: one that wants status 1 has to give an empty list for files first.
struct KeyCase {
  // Shown with each failure of the row, so it should tell the rows of a table apart.
  const char* name;
  std::vector<std::string> args;
  // The whole of standard input. An empty line accepts the default in the brackets of a prompt,
  // and two backslashes, four in the source, are the user escape. Once the text is used up the
  // program meets the end of its input, which some rows do on purpose.
  std::string input;
  std::string macro;                // contents of venso.mac, when not empty
  std::vector<std::string> expect;  // in this order
  // None of these may stand anywhere in the output, whether before, between or after the expected
  // texts. They catch a session that reaches the right end by a wrong path, such as one that
  // reports a STATUS: on the way to a plain exit.
  std::vector<std::string> expect_absent;
  // Files the run must leave in its work directory, each with texts that
  // must stand in it in this order.
  std::vector<std::pair<std::string, std::vector<std::string>>> files = {};
  // 1 when the run ends on an error nobody reset or after a macro or the
  // command stream was stopped by one.
  int exit_code = 0;
};

// The start of the closing line, up to the blank before the rest of its text. Finding it after the
// other texts shows that the run was closed in order and did not break off; rows that care about
// the reason look for it next.
const std::string bye = "INFO: BYE: VENSO ";
// The border above and below the message that a macro was terminated. A refusal typed at the
// keyboard comes without it, so the row for ADD without data lists it as absent.
const std::string frame =
    "WARNING---WARNING---WARNING---WARNING---WARNING---WARNING---WARNING--WARNING";

// Plays the session and returns the result unjudged. check() compares it with the row, while the
// help test, whose expectations are put together at run time, calls this directly.
VensoResult run_case(const KeyCase& c) {
  VensoRun run;
  run.args = c.args;
  run.input = c.input;
  // A row without a macro gets no venso.mac in its work directory, rather than an empty one.
  if (!c.macro.empty()) run.files["venso.mac"] = c.macro;
  // Bounds a session that hangs at a question; the callers look at timed_out before they judge the
  // output.
  run.timeout = std::chrono::seconds(60);
  return run_venso(run);
}

// Judges one row from the coarse to the fine: time limit, exit status, texts in order, forbidden
// texts, files. A timeout ends the check at once, because the output of a run cut short would only
// add misleading failures; a wrong status or text is recorded and the rest is still examined.
void check(const KeyCase& c) {
  SCOPED_TRACE(c.name);
  VensoResult r = run_case(c);
  ASSERT_FALSE(r.timed_out) << r.out;
  EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
  // The index of the first text not found after the ones before it, or the size of the list when
  // none is missing. The message below tests for that size before indexing, since expect[size()]
  // would read past the end.
  const std::size_t missing = find_in_order(r.out, c.expect);
  EXPECT_EQ(missing, c.expect.size())
      << "not found in order: \"" << (missing < c.expect.size() ? c.expect[missing] : "")
      << "\"\noutput:\n"
      << r.out;
  for (const std::string& absent : c.expect_absent)
    EXPECT_EQ(r.out.find(absent), std::string::npos) << "unexpected: " << absent << "\n" << r.out;
  // The files are held against their lists with the same ordered search as the output. One that
  // does not exist ends the check, as there would be nothing to read.
  for (const auto& [name, texts] : c.files) {
    ASSERT_TRUE(r.exists(name)) << name;
    const std::string text = r.file(name);
    EXPECT_EQ(find_in_order(text, texts), texts.size()) << name << ":\n" << text;
  }
}

// The bracketed default of the next prompt is the main evidence here: it shows which command the
// loop offers after a success, a refusal or an escape. The end of the input is judged by where it
// comes: at the main prompt the run ends with status 0, at a command's own question with status 1.
TEST(KeyboardLoop, PromptsMatchingAndExit) {
  // Abbreviations are matched against the command list without regard to case. "ex" fits EXCHANGE,
  // EXIT and EXTEND, so it is refused and EXCHANGE, the first of them, becomes the default; "exi"
  // fits EXIT alone and is taken. Where DIMENSIONS is escaped, the empty line that follows accepts
  // YES at the reset question, and answering NO there instead ends the run with status 1.
  const KeyCase cases[] = {
      {"confirmed exit ends the run in order",
       {"-nogr", "-dim20x10"},
       "EXIT\nYES\n",
       "",
       {"Main menu: ENTER COMMAND [INPUT DATA]:", "CONFIRM EXIT [NO]:", bye,
        " exited by user command"},
       {"STATUS:"}},
      {"a refused exit offers INPUT DATA",
       {"-nogr", "-dim20x10"},
       "QUIT\nNO\nexit\nyes\n",
       "",
       {"CONFIRM EXIT [NO]:", "Main menu: ENTER COMMAND [INPUT DATA]:", "CONFIRM EXIT [NO]:", bye},
       {}},
      {"ambiguous abbreviation",
       {"-nogr", "-dim20x10"},
       "ex\nexi\nYES\n",
       "",
       {"WARNING: Entered command is ambiguous. Please enter more letters.",
        "Main menu: ENTER COMMAND [EXCHANGE]:", "CONFIRM EXIT [NO]:", bye},
       {}},
      {"text that is not a choice",
       {"-nogr", "-dim20x10"},
       "xyz\nEXIT\nYES\n",
       "",
       {"WARNING: Entered text does not correspond to any of the available choices.",
        "Please enter a command from the menu.", "Main menu: ENTER COMMAND [INPUT DATA]:", bye},
       {}},
      {"a line for the operating system, then the display command",
       {"-nogr", "-dim20x10"},
       "$echo hi\nEXIT\nYES\n",
       "",
       {"INFO: Sending the command to the operating system", "\nhi\n",
        "Main menu: ENTER COMMAND [IMAGE]:", bye},
       {}},
      {"a command without its data gives the warning and the remedy",
       {"-nogr", "-dim20x10"},
       "ADD\nEXIT\nYES\n",
       "",
       {"WARNING: No data exists at the moment, you must \"INPUT DATA\" or \"CREATE DATA\"",
        "Main menu: ENTER COMMAND [INPUT DATA]:", bye},
       {frame}},
      {"graphics off refuses IMAGE even without data",
       {"-nogr", "-dim20x10"},
       "IMAGE\nEXIT\nYES\n",
       "",
       {"WARNING: Graphics system is turned off. You must \"EXIT\" and restart VENSO",
        "Main menu: ENTER COMMAND [EXIT]:"},
       {"No data exists"}},
      {"the end of standard input ends the run in order",
       {"-nogr", "-dim20x10"},
       "ADD\n",
       "",
       {"WARNING: No data exists", "Main menu: ENTER COMMAND [INPUT DATA]:", bye},
       {"STATUS:", "RESET"}},
      // The input ran out inside a command: status 1.
      {"the end of standard input at a command's question",
       {"-nogr", "-dim20x10"},
       "EXIT\n",
       "",
       {"CONFIRM EXIT [NO]:", "WARNING: The input ran out inside a command", bye},
       {"STATUS:", "RESET"},
       {},
       1},
      {"an escape inside a command is reported and reset",
       {"-nogr", "-dim20x10"},
       "DIMENSIONS\n\\\\\n\nEXIT\nYES\n",
       "",
       {"ARRAY X DIMENSION (Range: 1 to 100000) [20]:",
        "STATUS: The \"status\" value is set to the user escape value", "RESET \"status\" [YES]:",
        "Main menu: ENTER COMMAND [INPUT DATA]:", "CONFIRM EXIT [NO]:", bye},
       {}},
      {"a statement typed at a command's question ends the command silently",
       {"-nogr", "-dim20x10"},
       "EXIT\nX=1\nEXIT\nYES\n",
       "",
       {"CONFIRM EXIT [NO]:X=1", "Main menu: ENTER COMMAND [INPUT DATA]:EXIT",
        "CONFIRM EXIT [NO]:YES", bye},
       {"STATUS:", "RESET", "Undefined error value"}},
      {"a statement typed at the main prompt offers EXIT",
       {"-nogr", "-dim20x10"},
       "X=1\nEXIT\nYES\n",
       "",
       {"Main menu: ENTER COMMAND [INPUT DATA]:X=1", "Main menu: ENTER COMMAND [EXIT]:EXIT", bye},
       {"STATUS:"}},
      {"NO at the reset question ends the run with its closing line",
       {"-nogr", "-dim20x10"},
       "DIMENSIONS\n\\\\\nNO\n",
       "",
       {"STATUS: The \"status\" value is set to the user escape value", "RESET \"status\" [YES]:NO",
        "WARNING: An error was not reset: the run ends with exit status 1", bye},
       {},
       {},
       1},
  };
  for (const KeyCase& c : cases) check(c);
}

// The keyboard menu's help lines as the user sees them, in their order.
const char* const command_helps[] = {
    "?: List of available commands and functions",
    "ADD: Add region of interest (ROI) of memory to current data",
    "ANNOTATION LABEL: Define annotation labels for graphics",
    "ASPECT RATIO: Control automatic aspect ratio display or not",
    "AUTOCORRELATION: Calculate autocorrelation function of ROI",
    "AXES SCALES: Change X and Y axis scales (start and increment)",
    "BANNER: Draw venso banner",
    "BLOCK COPY: Copy data block from and to internal memories",
    "BLUR: Blur data by a top hat convolution",
    "BRAGGS' EQUATION: Variety of uses of Braggs equation",
    "CADD: Add constant to region of interest (ROI)",
    "CALCULATOR: Reverse Polish notation calculator",
    "CALIBRATION: Calculate or apply calibration functions",
    "CDIVIDE: Divide by a constant value the region of interest",
    "CHANGES: Details of important changes in VENSO versions",
    "CLEAR DATA: Set region of interest (and variances) to zero",
    "CLOSE LOG: Close log file",
    "CMULTIPLY: Multiply region of interest by a constant",
    "COLOUR TABLE: Choice of colour table and index range",
    "CONCATENATION: Concatenate two strings and save in a variable",
    "CONTOUR PLOT: Graphic display of region of interest",
    "CREATE DATA: Define blank data region (for simulation)",
    "CURVE STYLES: Set attributes for curve representations",
    "DEDUCE FILE SEQUENCE: Deduce components of file sequence",
    "DEFINE VARIABLE: Define variable and its corresponding value",
    "DIFFRACTION PATTERN: Predict part of diffraction pattern",
    "DIMENSIONS: Change dynamic array dimensions",
    "DISPLAY LIMITS: Set maximum number of displayable pixels",
    "DIVIDE: DIVIDE ROI of current data by the memory",
    "DRAW CAKE: Draw cake on top of graphics",
    "END GRAPHICS FILE: Close previously opened PostScript file",
    "ENTROPY: Calculate image entropy and frequency statistics",
    "EXCHANGE: Exchange current data with the memory contents",
    "EXIT: Exit from program",
    "EXTEND: Extend defined data region by user defined size",
    "FAST IMAGE: Fast output of an image to PostScript",
    "FILTER: Fourier Filtering of data with sharp cut-off filter",
    "FIT: Model fitting, also detector tilt, and powder integration",
    "FLIP: Reflect data through horizontal or vertical middle",
    "FONT: Select text font to be used for all roman text",
    "FUJI LINEARISATION: Convert intensities to linear scale",
    "FULL REGION: Set region of interest to full data region",
    "GAUSSIAN: Add 2-D Gaussian to data",
    "GEOMETRY (EXPERIMENT): Define experimental geometry",
    "GRID: Define graphics grid requirements",
    "GUI: \"Graphical user interface\" scientific interfaces menu",
    "HELP: User help and information",
    "HISTOGRAM: Calculate pixel value frequency histogram",
    "I2C: Convert integer to character representation (for macros)",
    "IMAGE: Interactive control of image display",
    "INFORMATION: Information on the internal state of VENSO",
    "INPUT DATA: Input data from data file",
    "INTERNAL MEMORY: Store current ROI in special program memory",
    "LINEARISE FILM: Non-linearity corrections to film data",
    "LIST VARIABLES: List defined variables, types, and values",
    "LOAD GEOMETRY: Input expt. geometry from a previous file",
    "LOGARITHM: Take logarithm base 10 of all elements in ROI",
    "MACRO: Run previously saved macro definition file",
    "MEDIAN FILTER: Filter by taking median value within window",
    "MESSAGE: Define a message for output during a macro",
    "MOVE/ROTATE: Move and or rotate image, output in memory",
    "MULTIPLY: Multiply ROI of memory to the current data",
    "NORMALISE: Normalise ROI; divide by maximum value within ROI",
    "OFFSET/SCALE: Calculate offset and scale between two images",
    "OPEN LOG: Open log file for record of input and output",
    "OUTPUT DATA: Output data to named data file",
    "PAGE POSITION: Set position of data display region on page",
    "PAUSE: Wait for a user return (including within macros)",
    "PEEP: Look at pixel coordinates and value",
    "PIXEL REGION: Change region of interest using pixel limits",
    "PLOT DATA: Plot data as 2-D image (or X-Y graph if 1-D)",
    "POISSONIAN NOISE: Add Poissonian noise to data",
    "POLARISATION EFFECT: Apply polarisation effect to intensities",
    "POSTSCRIPT OPTIONS: Controls options affecting PostScript",
    "POWER SPECTRUM: Calculate power spectrum of ROI",
    "PREDICTOR: Applied a predictor algorithm to image",
    "PRINT GRAPHICS: Output graphics to a file for printing",
    "PUBLICATION QUALITY: Set attributes for high quality output",
    "QUESTION: Ask an interactive question during a macro",
    "QUIT: Exit from program",
    "RAISE TO A POWER: Raise elements in ROI to specified power",
    "REBIN: Rebin data, output in memory (same as \"RE-BIN\")",
    "RE-BIN: Re-bin data, output in memory",
    "RECALL: Recall data set from internal memory",
    "REFLECT: Reflect data about input line, output in memory",
    "REGION: Change region of interest",
    "RING (ADD POWDER RING): Add powder diffraction ring to data",
    "ROI: Defined Region Of Interest (Region Of Interest) (pixels)",
    "ROTATE LUT: Interactive rotation of the colour table",
    "RUN MACRO: Run previously saved macro definition file",
    "SAVE GEOMETRY: Store current geometrical values in a file",
    "SELECT PIXEL OPERATION: Operation on defined pixel value range",
    "SEQUENCE: Run macro for a sequence of files (or not)",
    "SET ANNOTATION STYLE: Set style of annotation label text",
    "SET ARROW STYLE: Set style of an arrow; style, colour, etc.",
    "SET AXES STYLE: Set style of axes, line width colour",
    "SET BACKGROUND STYLE: Define background colour",
    "SET COLOURS: Set colour of graph lines, text, and markers",
    "SET CURVE STYLES: Set attributes for curve representations",
    "SET ENUMERATION STYLE: Set style for axis numbering",
    "SET FONT: Select text font to be used for all roman text",
    "SET GRID STYLE: line type, colour, and width for grid",
    "SET LAYOUT STYLE: Graphics title, and axis label distances",
    "SET PIXEL VALUE: Set value of defined pixel",
    "SET TICK POSITIONS: Positions of axes large tick marks",
    "SET TITLE STYLE: text font, colour, character width, etc.",
    "SET X-LABEL STYLE: text font, colour, character width, etc.",
    "SET Y-LABEL STYLE: text font, colour, character width, etc.",
    "SLEEP: Pause for a defined number of seconds",
    "SMOOTH: Top-hat convolution smoothing of user input size",
    "SPATIAL FILTERING: Filtering in Spatial domain",
    "START MACRO: Save commands in macro definition file",
    "STATISTICS: Calculate parameters of a region of the data",
    "STOP MACRO: Close previously opened macro definition file",
    "STORE: Store present data set in internal memory",
    "SUBTRACT: Subtract region of interest of memory from data",
    "SURFACE INTERPOLATION: User defined surface in memory",
    "SYMBOL: Same as \"VARIABLE\"",
    "SYMMETRIC FUNCTION: Add circularly symmetric function to data",
    "TITLE: Input new text for title",
    "THRESHOLD: Set minimum and/or maximum values in ROI",
    "TRANSPOSE: Transpose data arrays and variance arrays",
    "UN-DEFINE VARIABLE: Remove variable from translation table",
    "UNIT CELL PARAMETERS: Convert between real and reciprocal",
    "VARIABLE: Define a named variable its type and value",
    "VARIANCES DEFINITION: Define variances from current data",
    "V2C: Variance to current and vice versa (special command)",
    "WAIT: Wait for a user return (including within macros)",
    "WEIGHTED AVERAGE: data and memory weighted by variances",
    "X-AXIS LABEL: Enter X-axis for graphics",
    "Y-AXIS LABEL: Enter Y-axis label for graphics",
    "Z-AXIS LABEL: Enter Z-axis label (intensity) for graphics",
    "Z-SCALE: Image scaling mode, automatic, minimum/ maximum",
    "1-D INTERPOLATION: Correct 1-D values by interpolation",
    "3-D SURFACE PLOT: Graphics view of region of interest",
};

// Holds the "?" list against command_helps in full and in order. A command added, dropped, moved
// or reworded in the program has to be changed in that table too, and one added near the top may
// also shift the page break expected below.
TEST(KeyboardLoop, HelpListsEveryCommandThroughThePager) {
  // The empty line after "?" answers the pager's first prompt. The row's own lists stay empty
  // because the expected texts are assembled below.
  const KeyCase c{"?", {"-nogr", "-dim20x10"}, "?\n\nEXIT\nYES\n", "", {}, {}};
  VensoResult r = run_case(c);
  ASSERT_FALSE(r.timed_out);
  // Copied into a vector because the page break and the closing prompt have to be added to the
  // constant table.
  std::vector<std::string> expect(std::begin(command_helps), std::end(command_helps));
  // The first page ends after 16 entries, so the pager's prompt stands between CLEAR DATA (index
  // 15) and CLOSE LOG (index 16). Later page breaks are not listed; the ordered search simply
  // passes over them.
  expect.insert(expect.begin() + 16, "---11%---(This is NOT more)---");
  // Found after the last help line, this shows that the list ran to its end and that HELP is the
  // default offered next.
  expect.push_back("Main menu: ENTER COMMAND [HELP]:");
  // As in check(), an index below the size names the first line that is missing or out of place.
  const std::size_t missing = find_in_order(r.out, expect);
  EXPECT_EQ(missing, expect.size()) << (missing < expect.size() ? expect[missing] : "") << "\n"
                                    << r.out;
}

// Separates what stops a macro from what does not. A command refused for want of data stops it,
// and the run ends with status 1 even though the user goes on to exit normally. Missing variance
// arrays give a warning and the next line is still read. An escape puts the reset question, which
// the macro itself can answer.
TEST(KeyboardLoop, MacroEndsOnARefusedCommandOrABadStatus) {
  // The empty line typed after MACRO accepts the offered name, so venso.mac is replayed. FILTER
  // serves as a marker: its "Not yet implemented" shows whether the line after the doubtful
  // command was reached. It must be absent in the first row, where ADD stopped the macro, and
  // present in the second, where V2C did not.
  const KeyCase cases[] = {
      {"a refused command ends the macro; input goes on from the terminal",
       {"-nogr", "-dim20x10"},
       "MACRO\n\nEXIT\nYES\n",
       "ADD\nFILTER\n",
       {"Main menu: ENTER COMMAND [IMAGE]:ADD", "WARNING: No data exists", frame, " \n",
        "ERROR: Bad \"WARNING: occured during a macro. Macro automatically terminated.", " \n",
        frame, "Main menu: ENTER COMMAND [INPUT DATA]:EXIT", bye},
       {"WARNING: Not yet implemented"},
       {},
       1},
      {"without variance arrays the macro goes on",
       {"-nogr", "-dim20x10", "-data"},
       "MACRO\n\nEXIT\nYES\n",
       "V2C\nFILTER\n",
       {"WARNING: No variance arrays exist at the moment, you must \"EXIT\" and",
        "         restart with error arrays  defined", "WARNING: Not yet implemented", bye},
       {"Macro automatically terminated."}},
      {"a bad status is answered by the macro's next line",
       {"-nogr", "-dim20x10", "-data"},
       "MACRO\n\nEXIT\nYES\n",
       "DIMENSIONS\n\\\\\nYES\nSTORE\n",
       {"STATUS: The \"status\" value is set to the user escape value",
        "RESET \"status\" [YES]:YES", "Main menu: ENTER COMMAND [INPUT DATA]:STORE", bye},
       // The escape left the arrays and the data as they were: STORE is not refused.
       {"Macro automatically terminated", "No data exists"},
       {},
       0},
  };
  for (const KeyCase& c : cases) check(c);
}

// Follows the state that commands leave for one another: which data sets are defined, which arrays
// exist, and whether a macro or log file is open. Much of it is checked indirectly, by a later
// STORE, RECALL or ADD being accepted or refused.
TEST(KeyboardCommands, DataSetsArraysAndLog) {
  // The dimension rows differ in how far the command gets. With 30 x 15 it succeeds and the old
  // data are gone, so STORE is refused. With 100000 x 100000, 10,000,000,000 elements or about 40
  // GB for a single array of floats, the allocation fails and the old arrays must still serve
  // STORE and RECALL. In the escape row three empty lines accept both sizes and the memory, and
  // the escape comes at the variance question, before anything is replaced.
  const KeyCase cases[] = {
      {"store, exchange and recall with their next defaults",
       {"-nogr", "-dim20x10"},
       "CREATE DATA\n\n\nSTORE\nEXCHANGE\nRECALL\nADD\nEXIT\nYES\n",
       "",
       {"Main menu: ENTER COMMAND [GAUSSIAN]:STORE",
        "Main menu: ENTER COMMAND [INPUT DATA]:", "Main menu: ENTER COMMAND [IMAGE]:RECALL",
        "Main menu: ENTER COMMAND [FIT]:ADD", "Main menu: ENTER COMMAND [FIT]:EXIT", bye},
       {"WARNING: No data", "STATUS:"}},
      {"new dimensions without memory leave both data sets undefined",
       {"-nogr", "-dim20x10", "-data"},
       "DIMENSIONS\n30\n15\nNO\nNO\nSTORE\nCREATE DATA\n\n\nSTORE\nEXIT\nYES\n",
       "",
       {"ARRAY X DIMENSION (Range: 1 to 100000) [20]:",
        "ARRAY Y DIMENSION (Range: 1 to 100000) [10]:", "CREATE MEMORY [YES]:",
        "CREATE VARIANCE ARRAYS [NO]:", "Main menu: ENTER COMMAND [INPUT DATA]:STORE",
        "WARNING: No data exists at the moment",
        "WARNING: Memory arrays do not exist you must create them with",
        "         \"DIMENSIONS\" (but this will destroy any stored data)",
        "Main menu: ENTER COMMAND [DIMENSIONS]:", bye},
       {"STATUS:"}},
      {"arrays that cannot be had leave the old ones in use",
       {"-nogr", "-dim20x10", "-data"},
       "DIMENSIONS\n100000\n100000\nYES\nNO\nYES\nSTORE\nRECALL\nEXIT\nYES\n",
       "",
       {"CREATE VARIANCE ARRAYS [NO]:", "Bad memory allocation: Memory allocation failed",
        "RESET \"status\" [YES]:", "Main menu: ENTER COMMAND [INPUT DATA]:STORE",
        "Main menu: ENTER COMMAND [INPUT DATA]:", "RECALL", "Main menu: ENTER COMMAND [FIT]:", bye},
       {"No data exists", "Memory arrays do not exist"}},
      {"an escape at the last size question keeps the data",
       {"-nogr", "-dim20x10", "-data"},
       "DIMENSIONS\n\n\n\n\\\\\n\nSTORE\nEXIT\nYES\n",
       "",
       {"CREATE VARIANCE ARRAYS [NO]:", "RESET \"status\" [YES]:",
        "Main menu: ENTER COMMAND [INPUT DATA]:STORE",
        "Main menu: ENTER COMMAND [INPUT DATA]:", bye},
       {"No data exists"}},
      {"a macro just recorded is offered for replay",
       {"-nogr", "-dim20x10"},
       "START MACRO\nmy.mac\nFILTER\nSTOP MACRO\nMACRO\n\nEXIT\nYES\n",
       "",
       {"Main menu: ENTER COMMAND [INPUT DATA]:FILTER", "WARNING: Not yet implemented",
        "Main menu: ENTER COMMAND [SEQUENCE]:MACRO",
        "FILE NAME [my.mac]:", "Main menu: ENTER COMMAND [IMAGE]:FILTER",
        "WARNING: Not yet implemented", "*** END OF MACRO FILE ***", "EXIT", bye},
       {"STATUS:"},
       {{"my.mac",
         {"%!*\\ BEGINNING OF IO MACRO FILE\n", "\nFILTER\n%!*\\ END OF IO MACRO FILE\n"}}}},
      {"the log opens once and closes once",
       {"-nogr", "-dim20x10"},
       "OPEN LOG\n\nOPEN LOG\nCLOSE LOG\nCLOSE LOG\nEXIT\nYES\n",
       "",
       {"Main menu: ENTER COMMAND [INPUT DATA]:OPEN LOG", "WARNING: Log file is already open",
        "Main menu: ENTER COMMAND [INPUT DATA]:CLOSE LOG", "Main menu: ENTER COMMAND [EXIT]:",
        "WARNING: Log file is not open", "Main menu: ENTER COMMAND [OPEN LOG]:", bye},
       {"STATUS:"},
       // What passed while it was open.
       {{"venso.log",
         {"Main menu: ENTER COMMAND [INPUT DATA]:OPEN LOG\nWARNING: Log file is already open\n"
          "Main menu: ENTER COMMAND [INPUT DATA]:CLOSE LOG\n"}}}},
      {"the wait for Return needs a terminal and never takes a typed line",
       {"-nogr", "-dim20x10"},
       "PAUSE\nEXIT\nYES\n",
       "",
       {"WAIT: Enter <RETURN> to continue: ", "NOTE: No terminal to wait at; going on",
        "Main menu: ENTER COMMAND [IMAGE]:EXIT", "CONFIRM EXIT [NO]:", bye},
       {}},
      {"the wait for Return never takes a line of the command stream",
       {"-nogr", "-dim20x10", "-com"},
       "WAIT\nEXIT\nYES\n",
       "",
       {"WAIT: Enter <RETURN> to continue: ", "Main menu: ENTER COMMAND [IMAGE]:EXIT",
        "CONFIRM EXIT [NO]:YES", bye},
       {}},
  };
  // Two rows also look into files. In my.mac the end mark must follow FILTER directly, which
  // proves that STOP MACRO was not recorded. In venso.log three lines are given as one text, so
  // nothing may stand between them. The PAUSE and WAIT rows rely on the next line: EXIT must
  // arrive at the main prompt and not be swallowed by the wait.
  for (const KeyCase& c : cases) check(c);
}

// Covers the way from the keyboard loop into the menu and back, including a second keyboard loop
// started from the menu. The nested loop leaves on EXIT without asking, whereas the outer one
// still wants its confirmation, so the long row needs one EXIT for TEST, one for the nested loop
// and a last one followed by YES.
TEST(GuiTopMenu, EnteredFromTheKeyboardLoop) {
  // The menu's prompt in full. Joined to the echoed answer, as in choice + "TEST", it shows that
  // the line was read by the menu and not by the main loop.
  const std::string choice = "MENU CHOICE (GRAPHICAL INPUT) [null]:";
  // Without graphics the menu takes its choices from the command stream.
  const KeyCase cases[] = {
      {"without graphics nor typed choices the menu is left at once",
       {"-nogr", "-dim20x10"},
       "GUI\nEXIT\nYES\n",
       "",
       {"Main menu: ENTER COMMAND [INPUT DATA]:GUI",
        "WARNING: Without graphics the menu can only be answered from a macro",
        "Main menu: ENTER COMMAND [EXIT]:EXIT", bye},
       {"MENU CHOICE"}},
      {"the menu's choices, an interface, the nested keyboard loop and the way back",
       {"-nogr", "-dim20x10", "-com"},
       "GUI\n?\nTEST\nEXIT\nKEYBOARD INTERFACE\nEXIT\nEXIT MENU\nEXIT\nYES\n",
       "",
       {"Main menu: ENTER COMMAND [INPUT DATA]:GUI", choice + "?",
        "?: This help text, describing the menu choices",
        "KOFT (MULTIPLE 1-D FITTING): ", "EXIT MENU: Return to keyboard menu", choice + "TEST",
        choice + "KEYBOARD INTERFACE", "Main menu: ENTER COMMAND [INPUT DATA]:EXIT",
        "INFO: Control transferred to graphics window", choice + "EXIT MENU",
        "Main menu: ENTER COMMAND [EXIT]:EXIT", "CONFIRM EXIT [NO]:", bye},
       // The nested loop exits without a confirmation.
       {"EXIT VENSO", "STATUS:"}},
      {"help text paged on the terminal without graphics",
       {"-nogr", "-dim20x10", "-com"},
       "GUI\nHELP\nEXIT MENU\nEXIT\nYES\n",
       "",
       {"Welcome to the VENSO Main graphical menu", "INTERFACES", "END OF HELP TEXT",
        choice + "EXIT MENU", bye},
       {"ERROR:"}},
      // NO ends the run there: neither the top menu nor the outer loop
      // reads a line more.
      {"a bad status in the nested loop: the stream's next line answers the question, and NO "
       "ends the run",
       {"-nogr", "-dim20x10", "-com"},
       "GUI\nKEYBOARD INTERFACE\nDIMENSIONS\n100000\n100000\nYES\nNO\nNO\nYES\nEXIT "
       "MENU\nEXIT\nYES\n",
       "",
       {"Bad memory allocation: Memory allocation failed", "RESET \"status\" [YES]:NO",
        "WARNING: An error was not reset: the run ends with exit status 1", bye,
        " exited after an error (exit status 1)"},
       {choice + "YES", "is not a choice of this menu", "Control transferred", choice + "EXIT MENU",
        "exited by user command"},
       {},
       1},
      // The stream ran out inside the command GUI: status 1.
      {"the end of standard input in the menu ends the run in order",
       {"-nogr", "-dim20x10", "-com"},
       "GUI\n",
       "",
       {choice, "ERROR: The command stream ended inside a command", bye},
       {"STATUS:"},
       {},
       1},
  };
  // In the row with the failed allocation the first NO declines the variance arrays and the second
  // answers the reset question. The run has to end right there, so the remaining YES, EXIT MENU,
  // EXIT and YES must leave no trace in the output.
  for (const KeyCase& c : cases) check(c);
}

// The log records what the commands print as well as what is typed, from its opening until it is
// closed.
TEST(KeyboardCommands, LogFileHoldsTheSession) {
  VensoRun run;
  run.args = {"-nogr", "-dim20x10"};
  // The empty line accepts the offered name, which is why the file is looked for as venso.log.
  run.input = "OPEN LOG\n\nFILTER\nCLOSE LOG\nEXIT\nYES\n";
  VensoResult r = run_venso(run);
  ASSERT_FALSE(r.timed_out);
  ASSERT_TRUE(r.exists("venso.log")) << r.out;
  const std::string log = r.file("venso.log");
  // CLOSE LOG is itself expected in the file: the typed line is recorded before the command closes
  // the log.
  EXPECT_EQ(find_in_order(log, {"FILTER", "WARNING: Not yet implemented", "CLOSE LOG"}), 3u) << log;
}

// A failed opening must leave the log marked as closed. Two later commands would show a wrong
// mark: a second OPEN LOG would answer that the log is already open, and CLOSE LOG would not warn
// that it is not.
TEST(KeyboardCommands, LogThatCannotBeOpenedIsNotMarkedOpen) {
  VensoRun run;
  run.args = {"-nogr", "-dim20x10"};
  // Placing a file beneath the name makes venso.log a directory, which cannot be opened as a file
  // for writing.
  run.files["venso.log/keep"] = "x";  // a directory where the log should be
  // The name is asked again after the failure; the escape gives up.
  run.input = "OPEN LOG\n\n\\\\\n\nOPEN LOG\n\n\\\\\n\nCLOSE LOG\nEXIT\nYES\n";
  VensoResult r = run_venso(run);
  ASSERT_FALSE(r.timed_out);
  // Both escapes were reset with an empty line, which accepts YES, so no error is left standing
  // and the status is 0.
  EXPECT_EQ(r.exit_code, 0);
  // The same three texts appear twice because the search moves forward: the second set can be met
  // just by the second attempt, which has to fail in the same way as the first.
  const std::vector<std::string> expect = {"OPEN LOG",
                                           "WARNING: Error in opening file, Please retype name",
                                           "RESET \"status\" [YES]:",
                                           "OPEN LOG",
                                           "WARNING: Error in opening file, Please retype name",
                                           "RESET \"status\" [YES]:",
                                           "CLOSE LOG",
                                           "WARNING: Log file is not open",
                                           bye};
  EXPECT_EQ(find_in_order(r.out, expect), expect.size()) << r.out;
  // The ordered list alone would let this warning pass if it stood between two expected texts, so
  // it is ruled out separately.
  EXPECT_EQ(r.out.find("WARNING: Log file is already open"), std::string::npos) << r.out;
}

}  // namespace
