// The help text of the calibration sub-menu.
#include <array>
#include <string>
#include <vector>

#include "detector/calibration/calibration_menu.h"
#include "services/pager.h"
#include "services/status.h"

namespace {

// Holds the calibration sub-menu's help text as a fixed table of lines and hands it to the pager.
// On the first call that gets past the status check, the table is turned into strings of equal
// width, which are kept for the rest of the run; later calls pass the same strings again. The
// array size must equal the number of lines written here: with fewer, the last entries would be
// null pointers, from which no std::string may be built, and with more the code does not compile.
constexpr std::array<const char*, 77> help_lines{{
    "-------------------------------------------------------------------------------",
    "-         BEGINNING OF venso:calibration SUB-MENU HELP TEXT, SEE MAIN",
    "-         MENU HELP TEXT FOR THE COMMANDS THAT MOVE THROUGH THIS TEXT",
    "-------------------------------------------------------------------------------",
    "",
    "The calibration sub-menu calculates calibration functions from data with",
    "known properties, the results of controlled calibration experiments, and",
    "then applies these functions to correct other data.",
    "",
    "A detector is calibrated for spatial distortion with an image of a grid of",
    "holes of known spacing; the distortion found is described by two functions,",
    "which may be saved to a file, recovered later, and applied to images.",
    "",
    "-------------------------------------------------------------------------------",
    "                          VENSO:CALIBRATION COMMANDS",
    "-------------------------------------------------------------------------------",
    "",
    "\"APPLY SPATIAL CORRECTION\"",
    "--------------------------",
    "",
    "A previously calculated spatial correction function is applied to the",
    "current data within the region of interest. The corrected data is placed",
    "in the memory; use \"EXCHANGE\" in the main menu to work on it.",
    "",
    "The centres of the edges of each input pixel are transformed by the",
    "distortion function, and the intensity of the pixel is shared between the",
    "output pixels in proportion to the parts of them that the transformed",
    "pixel covers. The command \"SPATIAL CORRECTION\" does this.",
    "",
    "\"EXIT\"",
    "------",
    "",
    "Return to the main menu.",
    "",
    "\"FIT GRID\"",
    "----------",
    "",
    "The centres of a grid of spots whose ideal positions are known are",
    "measured within the region of interest. The search follows the grid from",
    "peak to peak, so the region should be covered by grid spots. The user",
    "clicks the lower-left peak, a peak to its right and a peak above it; when",
    "the region is large this is done on a sub-set of the data. This is the",
    "command \"FIND PEAKS\".",
    "",
    "The spots are treated as Gaussian, with a width given by the user. Two",
    "bicubic spline functions, one for the X and one for the Y distortion, are",
    "then fitted to the measured distortions to an average deviation given by",
    "the user. This is the command \"FIT GRID PEAKS\".",
    "",
    "\"HELP\"",
    "------",
    "",
    "Shows this text.",
    "",
    "\"QUIT\"",
    "------",
    "",
    "The same as \"EXIT\".",
    "",
    "On leaving the sub-menu you are asked whether to destroy the arrays that",
    "hold the grid peak positions and the fitted functions. Answer \"NO\" to keep",
    "them for a later entry into the sub-menu.",
    "",
    "Commands that are not described here are listed, with one line each, by",
    "entering \"?\" at the sub-menu prompt.",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "-------------------------------------------------------------------------------",
    "-         END OF venso:calibration SUB-MENU HELP TEXT, SEE MAIN",
    "-         MENU HELP TEXT FOR THE COMMANDS THAT MOVE THROUGH THIS TEXT",
    "-------------------------------------------------------------------------------",
}};

}  // namespace

void vso_help_calibrate(int& status) {
  // A status that st_bad reports as bad on entry ends the call here, so neither the line list is
  // built nor the pager started.
  if (st_bad("Subroutine VSO_HELP_CALIBRATE V0.1", status)) return;
  // The lambda runs once, when control first reaches this line, and the finished list stays alive
  // until the program ends. The text is constant, so nothing ever needs to rebuild it.
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> l;
    for (const char* line : help_lines) {
      std::string text(line);
      // Brings each line to exactly 79 characters, the width of the dashed rules. The heading
      // "EXIT" with its quotes has 6 characters and so gains 73 blanks; an empty line becomes 79
      // blanks. A line longer than 79 would lose its end here without notice, so new text has to
      // keep within that width.
      text.resize(79, ' ');
      l.push_back(text);
    }
    return l;
  }();
  // Errors from the pager come back to the caller through status.
  io_text(lines, status);
}
