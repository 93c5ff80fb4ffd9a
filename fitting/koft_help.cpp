// The help text of the multiple 1-D fitting interface.
#include "fitting/koft_help.h"

#include <string>

#include "gui/messages.h"
#include "services/status.h"

namespace {

// Holds the menu's help as a fixed array of lines and passes it whole to gs_help_message, which
// puts it in a message box or on the terminal. Each element is one line of the display and an
// empty string gives a blank one, so a reworded sentence has to be wrapped again by hand. The text
// describes what the menu commands do and has to change together with them.
const std::string koft_help[] = {
    "     KOFT (MULTIPLE 1-D FITTING) MENU",
    "",
    "This menu fits one 1-D model to every row of",
    "the data, for example a series of 1-D scans",
    "stacked as rows. In short:",
    "",
    "  INPUT       input the data",
    "  INITIALISE  build the fit model on a row",
    "  OPTIMISE    fit the model to every row",
    "  RESULTS     view the fit of the last row",
    "  MASK        mask out bad data points",
    "",
    "So a model made once is applied to many",
    "spectra automatically.",
    "",
    "ZOOM IN restricts every later operation, the",
    "output and the fit included, to the region",
    "shown; FULL returns to the whole data.",
    "",
    "INITIALISE asks for a click on the row to",
    "build the model on (unless the region has one",
    "row), then offers peaks, decays, sinusoids and",
    "a background polynomial, each added by clicks",
    "on the drawn row.",
    "",
    "OPTIMISE fits the rows from the row of the",
    "model upwards, then downwards. The display",
    "shows the data (with error bars if variances",
    "are defined), the total fitted model as a",
    "solid line and the separate features as",
    "dotted lines in the upper graph, and the",
    "residual mis-fit on its own scale in the lower",
    "graph. The fitted model values are stored in",
    "the memory, reached with EXCHANGE. OPTIMISE",
    "may be repeated until it converges.",
    "",
    "Every fitted parameter and derived result is",
    "stored as a vector, sample n for row n, with",
    "positions and widths in X-axis units; VECTORS",
    "shows, inputs and outputs them.",
    "",
    "SET-UP changes the iterations per parameter,",
    "the display frequency, the model evolution",
    "(each row started from its neighbour's fit)",
    "and the weighting (only with variance arrays).",
    "",
    "CONSTRAINTS fixes or frees single parameters.",
};

}  // namespace

// Shows nothing when the status is already bad on entry. The array is passed without a count, so
// lines can be added or removed with no other change here.
void vso_gui_kofthelp(bool gui, int& status) {
  if (st_bad("Subroutine VSO_GUI_KOFTHELP V0.1", status)) return;
  gs_help_message(gui, koft_help, status);
}
