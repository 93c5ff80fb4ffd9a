// The help text of the powder-diffraction interface.
#include <string>

#include "diffraction/integration/powder_interface.h"
#include "graphics/attributes.h"
#include "graphics/devices.h"
#include "graphics/primitives.h"
#include "gui/messages.h"
#include "services/pager.h"
#include "services/status.h"

namespace {

// Shows the fixed help text of the powder menu, in the message window or paged on the terminal.
// The text is one constant array, and a single method picks the route from the caller's flag and
// from whether a graphics slot is present. On the window route the text font is read, changed and
// put back around the message, so later drawing keeps the font it had. The array length is written
// out: an extra line does not compile until 129 is raised, while a removed line leaves an empty
// string at the end.
const std::string help_lines[129] = {
    "--------------------------------------------------",
    "    Welcome to the VENSO Powder",
    "    Diffraction Graphical Menu",
    "--------------------------------------------------",
    "",
    "This menu takes a 2-D powder diffraction image",
    "from calibration to 1-D scans: input, beam centre",
    "and detector tilt, calibration of the geometry,",
    "detector corrections, masking, integration and",
    "output of the results.",
    "",
    "Start with \"INPUT\": most of the other choices",
    "need data to work on, and say so when none is",
    "defined.",
    "",
    "Operations such as the subtraction of one image",
    "from another are found in the \"IMAGE PROCESSING",
    "(GENERAL)\" interface of the main menu.",
    "",
    "\"Z-SCALING\" sets the range of intensities shown,",
    "automatically or by the user, with a linear or a",
    "logarithmic scale.",
    "",
    "Images from a detector with spatial distortion",
    "should be corrected first with \"CORRECTION\",",
    "which also subtracts a dark current and applies",
    "a flat field. \"MASK\" marks parts of the image",
    "that are not wanted, such as the beam-stop and",
    "its support, before integration: masked pixels",
    "are never used.",
    "",
    "A mask made here may be saved to a file from",
    "the \"MASK\" menu and read again for other",
    "images taken with the same set-up.",
    "",
    "\"TILT\" finds the tilt of the detector and the",
    "beam centre from the shapes of the powder rings",
    "of any sample. Where the tilt is already known",
    "and the beam position is marked on the image,",
    "\"BEAM CENTRE\" is the simpler method. With a",
    "calibrant sample, \"CALIBRANT\" refines the whole",
    "geometry.",
    "",
    "The beam centre, distance, wavelength and tilt",
    "may also be typed directly in the geometry form",
    "that most of these operations show first; the",
    "values found are kept for the next operation.",
    "",
    "\"INTEGRATE\" turns all the unmasked data into a",
    "single 2-theta scan. \"CAKE\" integrates chosen",
    "ranges of 2-theta and azimuth into a number of",
    "scans, defined interactively.",
    "",
    "The scan type (radial distance, 2-theta, Q or",
    "D-spacing), the number of bins and the",
    "polarisation and geometrical corrections are",
    "chosen in the forms that \"INTEGRATE\" shows",
    "first, after the form of the experimental",
    "geometry.",
    "",
    "\"OUTPUT\" saves the current data in one of",
    "several file formats.",
    "",
    "The result of an integration or a correction",
    "replaces the data shown, and the input is kept",
    "in the \"memory\". \"EXCHANGE\" swaps the current",
    "data and the memory, so that the input can be",
    "seen again; pressing it twice gives back what",
    "was shown before.",
    "",
    "\"CORRECTION\" is also offered straight after",
    "each \"INPUT\": click on \"CANCEL\" in its form to",
    "use the image as it was read.",
    "",
    "After \"ZOOM IN\" every operation, \"OUTPUT\"",
    "included, works on the region shown only.",
    "\"FULL\" brings back the whole of the data, and",
    "\"UN-ZOOM\" widens the region shown step by step.",
    "",
    "\"PRINT\" writes the graphics shown to a",
    "PostScript file, for printing or for other",
    "programs.",
    "",
    "\"DISPLAY\" offers further views of the data,",
    "such as slices, projections and 3-D surfaces,",
    "and \"OPTIONS\" controls how the graphics are",
    "drawn. A click on the image shows the position",
    "and value of a pixel; a click on the colour bar",
    "changes the range of intensities shown.",
    "",
    "\"CALIBRANT\" refines the wavelength, the sample",
    "to detector distance, the beam centre and the",
    "tilt of the detector from the rings of a known",
    "calibrant. Cerium Dioxide, Lanthanum Hexaboride,",
    "Sodium Chloride, Paraffin Wax and Silicon are",
    "known to the program; other samples may be used",
    "given a file of accurate D-spacings.",
    "",
    "The experimental geometry found here is kept",
    "while the interface runs and stored when it is",
    "left, so that later integrations, and later",
    "sessions, use it. Its values are offered in",
    "every geometry form.",
    "",
    "A typical session:",
    "",
    "   1. \"INPUT\" an image of a calibrant.",
    "   2. \"MASK\" the beam-stop and any bad areas.",
    "   3. \"CALIBRANT\" (or \"TILT\" for other",
    "      samples) to refine the geometry.",
    "   4. \"INPUT\" the image of the sample.",
    "   5. \"INTEGRATE\" or \"CAKE\" it.",
    "   6. \"OUTPUT\" the scan.",
    "",
    "\"?\" lists the choices of the menu with a line",
    "on each, and \"HELP\" shows this text. \"EXIT\"",
    "returns to the main menu.",
    "",
    "Graphical input: where positions are asked for,",
    "click on the image; the prompt box at the",
    "bottom of the window says how many are needed,",
    "and a click on the box itself ends the input.",
    "",
    "For the details of every operation and of the",
    "file formats see the VENSO reference manual.",
    "",
    "--------------------------------------------------",
    "END OF HELP TEXT",
    "--------------------------------------------------",
};

}  // namespace

// There are three routes. With gui false the text goes to io_text; with gui true but no slot 1 it
// goes to gs_message with the font left alone; with both, gs_message runs between a font change
// and its reversal. The "HELP" menu item passes true, so it takes one of the last two. The strings
// are constructed at program start, so a call from the initialiser of a static object in another
// source file could come before they exist.
void vso_gui_pdhelp(bool gui, int& status) {
  // An error already set by the caller is handed back as it was, and neither the text nor the font
  // calls run.
  if (status != st_good_value) return;
  // Without the window the message goes to the terminal: no font to set.
  if (!gui || dg_find_slot(1) < 0) {
    // With gui true this branch is entered only because the slot lookup gave a negative number;
    // slot 0 or above counts as present.
    if (gui) return gs_message(help_lines, status);
    return io_text(help_lines, status);
  }
  // The starting value gives the last call a defined font number even if the inquiry returns
  // without writing one.
  int font = 1;
  // The inquiry has to come before the change: made after it, it would report font 2, and that
  // font would then stay in force once the help was closed.
  dg_inq_textfont(font, status);
  // Font 2 is the fixed-pitch one. The text is laid out with leading blanks, as in the numbered
  // steps of the typical session, and these line up only when all characters have the same width.
  dg_textfont(2, status);
  gs_message(help_lines, status);
  // A fresh status is used for putting the font back, so an error left by the message does not
  // stop the restoring call. It also keeps the two results apart: the caller sees the status of
  // the message, and a failure while restoring is dropped.
  int restore = st_good_value;
  dg_textfont(font, restore);
}
