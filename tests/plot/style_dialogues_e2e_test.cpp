// The keyboard style dialogues through the command loop: their prompts,
// ranges and defaults, the answers kept (shown as the defaults of the next
// call), and what is not asked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

// Runs the program once for every table row, types a scripted dialogue into it and compares the
// printed session with the prompts expected. A case answers a style command and may give the
// command again, so that the default in square brackets on the second prompt reveals what the
// first call stored. Each of the three tests holds a table of cases and passes them one by one to
// check(), which adds the closing commands, starts the run and does the comparing. Cases share no
// session, so a changed style in one cannot alter the defaults of the next.
struct DialogueCase {
  const char* name;
  // Must end back at the command prompt. With one answer too few, the EXIT added by check() would
  // be read as the answer to an open question.
  std::string input;                 // typed after start-up, before EXIT
  // The same prompt may be listed twice with different defaults, such as [1] for the first call
  // and [2] for the second; the order tells the two apart.
  std::vector<std::string> in_order;  // texts of the session, in order
  // Searched for in the whole session, the repeated call included, so a text here must not be part
  // of a prompt that the case does expect.
  std::vector<std::string> absent;    // texts that must not appear
};

// Plays one case. The process must end with code 0, the ordered texts must be found to the last
// one, and the absent ones must occur nowhere in the output.
void check(const DialogueCase& c) {
  SCOPED_TRACE(c.name);
  VensoRun run;
  run.args = {"-nogr", "-dim10x10"};
  // EXIT asks for a confirmation, which the YES gives.
  run.input = c.input + "EXIT\nYES\n";
  const VensoResult r = run_venso(run);
  // Leaves check() at once on a bad exit code, since the text checks would mean little then. The
  // caller's loop still goes on to the next case.
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // The count falls short of the list's size as soon as one text is missing or out of order; the
  // full session is then printed to show where it went astray.
  EXPECT_EQ(find_in_order(r.out, c.in_order), c.in_order.size()) << r.out;
  for (const std::string& text : c.absent) EXPECT_EQ(r.out.find(text), std::string::npos) << text;
}

// An escape at a later call's first question shows what the first call kept.
const std::string look_again = "\\\\\nYES\n";

TEST(StyleDialogues, FrameStyles) {
  // In the axes case the width 0 is refused, so 2.5 answers the same question again, and six empty
  // lines take the defaults of the vertical axes. A field length of 3 limits the fraction to 0 to
  // 2: 5 is refused, then an empty line takes 2. The page minima 0.2 and 0.3 become the lower
  // bounds of the maxima. Tick marks from 0.2 at every 0.25 fit four times up to 1.0 (0.2, 0.45,
  // 0.7, 0.95), which is the number offered.
  const DialogueCase cases[] = {
      {"axes styles: a zero width is refused by the question, the rest kept",
       "SET AXES STYLE\n2\nRED\n0\n2.5\n0.02\n0.01\n3\n\n\n\n\n\n\nSET AXES STYLE\n" + look_again,
       {"HORIZONTAL AXES LINE TYPE (Range: 1 to 4) [1]:2",
        "HORIZONTAL AXES LINE COLOUR [BLACK]:RED",
        "HORIZONTAL AXES LINE WIDTH SCALE FACTOR", "[1.000000]:0", "Enter a valid real number",
        "Scale factor for thickness of line", "[1.000000]:2.5",
        "HORIZONTAL AXES LARGE TICK SIZE (Range: 0.0 to 1.000000)",
        "HORIZONTAL AXES NUMBER OF SMALL TICKS (Range: 0 to 100) [9]:3",
        "VERTICAL AXES LINE TYPE (Range: 1 to 4) [1]:",
        "VERTICAL AXES NUMBER OF SMALL TICKS (Range: 0 to 100) [9]:",
        "HORIZONTAL AXES LINE TYPE (Range: 1 to 4) [2]:"},
       {}},
      {"background left unfilled asks no colour",
       "SET BACKGROUND STYLE\nNO\nSET BACKGROUND STYLE\n" + look_again,
       {"FILL BACKGROUND [YES]:NO", "FILL BACKGROUND [NO]:"},
       {"BACKGROUND COLOUR"}},
      {"no X numbering goes on with the Y numbering; the fraction stays inside the field",
       "SET ENUMERATION STYLE\nNO\nYES\n\n\n\n3\n5\n\n\n\nSET ENUMERATION STYLE\n" + look_again,
       {"OUTPUT X-AXES ENUMERATION [YES]:NO", "OUTPUT Y-AXES ENUMERATION [YES]:YES",
        "Y-AXES ENUMERATION FONT INDICE (Range: 1 to 2) [1]:",
        "Y-AXES ENUMERATION CHARACTER HEIGHT SCALE FACTOR",
        "Y-AXES ENUMERATION FIELD LENGTH (Range: 1 to 20) [5]:3",
        "Y-AXES ENUMERATION FRACTION LENGTH (Range: 0 to 2) [2]:5",
        "Enter a valid integer within given range",
        "Y-AXES ENUMERATION FRACTION LENGTH (Range: 0 to 2) [2]:",
        "Y-AXES ENUMERATION CONSTANT LENGTH", "OUTPUT X-AXES ENUMERATION [NO]:"},
       {"X-AXES ENUMERATION FONT INDICE"}},
      {"page position: maxima from the minima entered",
       "PAGE POSITION\n0.2\n0.3\n\n\nPAGE POSITION\n" + look_again,
       {"X-MINIMUM VALUE (Range: 0.0 to 1.000000) [.100000]:0.2",
        "Y-MINIMUM VALUE (Range: 0.0 to 1.000000)", "X-MAXIMUM VALUE (Range: .200000 to 1.000000)",
        "Y-MAXIMUM VALUE (Range: .300000 to 1.000000)",
        "X-MINIMUM VALUE (Range: 0.0 to 1.000000) [.200000]:"},
       {}},
      {"grids", "GRID\nYES\nNO\nYES\nNO\nGRID\n" + look_again,
       {"HORIZONTAL COARSE GRID [NO]:YES", "VERTICAL COARSE GRID [NO]:NO",
        "HORIZONTAL FINE GRID [NO]:YES", "VERTICAL FINE GRID [NO]:NO",
        "HORIZONTAL COARSE GRID [YES]:"},
       {}},
      {"grid styles of the four grids in turn",
       "SET GRID STYLE\n3\nBLUE\n2\n\n\n\n\n\n\n\n\n\nSET GRID STYLE\n" + look_again,
       {"HORIZONTAL COARSE GRID LINE TYPE (Range: 1 to 4)", ":3",
        "HORIZONTAL COARSE GRID LINE COLOUR", "HORIZONTAL COARSE GRID LINE WIDTH SCALE FACTOR",
        "VERTICAL COARSE GRID LINE TYPE", "HORIZONTAL FINE GRID LINE TYPE",
        "VERTICAL FINE GRID LINE WIDTH SCALE FACTOR",
        "HORIZONTAL COARSE GRID LINE TYPE (Range: 1 to 4) [3]:"},
       {}},
      {"layout gaps down to -1", "SET LAYOUT STYLE\n-1\n\n\n\n\nSET LAYOUT STYLE\n" + look_again,
       {"TITLE TO AXIS GAP (Range: -1.000000 to 1.000000)", "X-LABEL TO AXIS GAP",
        "Y-LABEL TO AXIS GAP", "X-AXIS ENUMERATION TO AXIS GAP", "Y-AXIS ENUMERATION TO AXIS GAP",
        "TITLE TO AXIS GAP (Range: -1.000000 to 1.000000) [-1.000000]:"},
       {}},
      {"tick positions given by the user",
       "SET TICK POSITIONS\nNO\n0.2\n0.25\n\n" + look_again,
       {"X-AXES LARGE TICK POSITIONS AUTOMATIC [YES]:NO",
        "X-AXES FIRST LARGE TICK MARK POSITION\n (Range: 0.0 to 1.000000) [0.0]:0.2",
        "X-AXES LARGE TICK MARK INTERVAL\n (Range: 1.000000E-06 to 1.000000) [.100000]:0.25",
        "X-AXES NUMBER OF LARGE TICK MARKS (Range: 0 to 100) [4]:",
        "Y-AXES LARGE TICK POSITIONS AUTOMATIC [YES]:"},
       {}},
  };
  for (const DialogueCase& c : cases) check(c);
}

TEST(StyleDialogues, TextsLabelsAndArrows) {
  // The font case checks that SET FONT changes the title's default to 2 yet offers 1 again itself.
  // In the first arrow case the answers 1 to 4 are the head's x and y, then the tail's. The label
  // number offered by SET ANNOTATION STYLE goes 1, 2, 2, 3: entering 1 at the second call leads
  // back to 2, and the escape at the third still moves it on to 3. The [90.00000] at the second
  // call proves that label 1 kept its angle.
  const DialogueCase cases[] = {
      {"one font for every text, offered as 1 each time",
       "SET FONT\n2\nSET TITLE STYLE\nYES\n" + look_again + "SET FONT\n" + look_again,
       {"TEXT FONT INDICE (Range: 1 to 2) [1]:2", "OUTPUT TITLE [YES]:YES",
        "TITLE FONT INDICE (Range: 1 to 2) [2]:", "TEXT FONT INDICE (Range: 1 to 2) [1]:"},
       {}},
      {"no title asks nothing more", "SET TITLE STYLE\nNO\nSET TITLE STYLE\n" + look_again,
       {"OUTPUT TITLE [YES]:NO", "OUTPUT TITLE [NO]:"},
       {"TITLE FONT INDICE"}},
      {"Y label orientation first, then its text style",
       "SET Y-LABEL STYLE\nYES\n2\n\nGREEN\n2\n\n\nSET Y-LABEL STYLE\nYES\n" + look_again,
       {"OUTPUT Y-AXIS LABEL [YES]:YES", "Y-AXIS LABEL ORIENTATION (Range: 1 to 2) [1]:2",
        "Y-AXIS LABEL FONT INDICE (Range: 1 to 2) [1]:", "Y-AXIS LABEL COLOUR [BLACK]:GREEN",
        "Y-AXIS LABEL CHARACTER HEIGHT SCALE FACTOR", ":2",
        "Y-AXIS LABEL CHARACTER WIDTH SCALE FACTOR", "Y-AXIS LABEL CHARACTER SPACING",
        "Y-AXIS LABEL ORIENTATION (Range: 1 to 2) [2]:"},
       {}},
      {"a label added with its arrow, offered again with one more",
       "ANNOTATION LABEL\n\n\nNO\n0.3\n0.4\nHello There\nYES\n\n1\n2\n3\n4\n"
       "ANNOTATION LABEL\n\n1\n" + look_again,
       {"NUMBER OF ANNOTATION LABELS (Range: 0 to 40) [1]:",
        "ANNOTATION LABEL NUMBER (Range: 1 to 40) [1]:", "DATA COORDINATES [YES]:NO",
        "X-COORDINATE [0.0]:0.3", "ANNOTATION LABEL TEXT [ ]:Hello There",
        "OUTPUT ARROW [NO]:YES", "ARROW HEAD X-COORDINATE [0.0]:1",
        "ARROW TAIL Y-COORDINATE [0.0]:4", "NUMBER OF ANNOTATION LABELS (Range: 0 to 40) [2]:",
        "ANNOTATION LABEL NUMBER (Range: 1 to 40) [2]:1", "DATA COORDINATES [NO]:"},
       {}},
      {"no labels still asks for arrow 1", "ANNOTATION LABEL\n0\nNO\n",
       {"NUMBER OF ANNOTATION LABELS (Range: 0 to 40) [1]:0", "OUTPUT ARROW [NO]:NO"},
       {"ANNOTATION LABEL NUMBER"}},
      {"label style angle in degrees; the label number walks on, also after an escape",
       "SET ANNOTATION STYLE\n\n\n\n\n\n\n90\nSET ANNOTATION STYLE\n1\n\n\n\n\n\n\n"
       "SET ANNOTATION STYLE\n" + look_again + "SET ANNOTATION STYLE\n" + look_again,
       {"NUMBER OF ANNOTATION LABEL (Range: 1 to 40) [1]:", "LABEL FONT INDICE (Range: 1 to 2)",
        "ANNOTATION LABEL COLOUR", "LABEL CHARACTER SPACING (Range: -5.000000 to 10.00000)",
        "ANGLE (degrees) (Range: -360.0000 to 360.0000) [0.0]:90",
        "NUMBER OF ANNOTATION LABEL (Range: 1 to 40) [2]:1", "[90.00000]:",
        "NUMBER OF ANNOTATION LABEL (Range: 1 to 40) [2]:",
        "NUMBER OF ANNOTATION LABEL (Range: 1 to 40) [3]:"},
       {}},
      {"arrow styles",
       "SET ARROW STYLE\n2\n\nRED\n\n1\n\n\n\nSET ARROW STYLE\n1\n" + look_again,
       {"NUMBER OF ARROW (Range: 1 to 40) [1]:2", "ARROW LINE TYPE (Range: 1 to 4)",
        "ARROW LINE COLOUR [BLACK]:RED", "LINE WIDTH SCALE FACTOR",
        "ARROW HEAD STYLE (Range: 0 to 1)", ":1", "HEAD LENGTH SCALE FACTOR",
        "HEAD WIDTH SCALE FACTOR", "ARROW HEAD FILL COLOUR", "NUMBER OF ARROW (Range: 1 to 40) [3]:1",
        "ARROW LINE TYPE (Range: 1 to 4) [1]:"},
       {}},
      {"one colour for all", "SET COLOURS\nRED\nSET COLOURS\n" + look_again,
       {"GENERAL LINE / TEXT COLOUR [BLACK]:RED", "GENERAL LINE / TEXT COLOUR [RED]:"},
       {}},
  };
  for (const DialogueCase& c : cases) check(c);
}

TEST(StyleDialogues, CurveStylesForARange) {
  // The answers after YES follow the order of the marker questions: type 6, RED, scale 2, line
  // width 1.5, fill YES, GREEN, then NO to the error boxes. The second call must answer NO to DRAW
  // LINE again, otherwise a line type would be asked and the absent text would appear. Curve 4
  // lies outside the range 2 to 3, so its line is still on. In the last case four empty lines
  // accept the marker defaults before the fill is declined.
  const DialogueCase cases[] = {
      {"curves 2 and 3 get markers and lose their line; curve 4 keeps its styles",
       "CURVE STYLES\n2\n3\nNO\nYES\n6\nRED\n2\n1.5\nYES\nGREEN\nNO\n"
       "CURVE STYLES\n3\n3\nNO\nYES\n" + look_again + "CURVE STYLES\n4\n4\n" + look_again,
       {"NUMBER OF FIRST CURVE (Range: 1 to 40) [1]:2",
        "NUMBER OF LAST CURVE (Range: 2 to 40) [2]:3", "DRAW LINE [YES]:NO",
        "DRAW MARKERS [NO]:YES", "MARKER TYPE (Range: 1 to 13) [3]:6",
        "MARKER COLOUR [BLACK]:RED", "MARKER SCALE FACTOR", "MARKER LINE WIDTH SCALE FACTOR",
        "MARKER FILL AREA [NO]:YES", "MARKER FILL COLOUR [WHITE]:GREEN", "DRAW ERROR BOXES",
        // curve 3 now holds curve 2's choices
        "NUMBER OF FIRST CURVE (Range: 1 to 40) [2]:3", "DRAW LINE [NO]:NO",
        "DRAW MARKERS [YES]:YES", "MARKER TYPE (Range: 1 to 13) [6]:",
        "NUMBER OF FIRST CURVE (Range: 1 to 40) [3]:4", "DRAW LINE [YES]:"},
       {"LINE TYPE (Range"}},
      {"no fill asks no fill colour",
       "CURVE STYLES\n1\n1\nNO\nYES\n\n\n\n\nNO\nNO\n",
       {"MARKER FILL AREA [NO]:NO", "DRAW ERROR BOXES"},
       {"MARKER FILL COLOUR"}},
  };
  for (const DialogueCase& c : cases) check(c);
}

}  // namespace
