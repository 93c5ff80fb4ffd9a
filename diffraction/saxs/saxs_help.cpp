// The help text of the SAXS / GISAXS interface.
#include <string>

#include "diffraction/saxs/saxs_interface.h"
#include "graphics/attributes.h"
#include "graphics/primitives.h"
#include "gui/messages.h"
#include "services/pager.h"
#include "services/status.h"

namespace {

// Holds the help text of the small-angle menu and shows it in one of two ways. Without graphics
// the lines go to the text output; with graphics they appear in a message window, for which the
// text font is changed and then put back. The text describes buttons defined in the menu's own
// table, so a change to a command there needs a matching change here. Each string is one displayed
// line, broken by hand.
const std::string help_lines[] = {
    "------------------------------------------------",
    "  Welcome to the VENSO SAXS and",
    "  GISAXS Graphical Menu",
    "------------------------------------------------",
    "",
    "The commands of this menu input data from files",
    "(\"INPUT\") and integrate them to a choice of",
    "scans, with freely chosen 2-theta and azimuth",
    "ranges.",
    "",
    "Work normally starts with \"INPUT\": most of the",
    "options need data to be defined first.",
    "",
    "Operations such as subtracting one image from",
    "another are helped by the \"IMAGE PROCESSING",
    "(GENERAL)\" interface.",
    "",
    "\"Z-SCALING\" changes the displayed intensity",
    "limits: fixed, or re-scaling automatically,",
    "with a linear or a logarithmic representation.",
    "",
    "Distorted data may be corrected with the",
    "\"CORRECTION\" button, and unwanted areas masked",
    "off with the \"MASK\" menu, before integration.",
    "",
    "\"BEAM CENTRE\" offers several methods of",
    "finding the beam centre. The \"TILT\" and",
    "\"CALIBRANT\" commands of the \"POWDER",
    "DIFFRACTION\" interface can refine it together",
    "with the non-orthogonality of the detector.",
    "",
    "There are three forms of integration:",
    "",
    "\"INTEGRATE\": all the unmasked data are",
    "integrated around the azimuth to a 1-D scan.",
    "",
    "\"CAKE\": chosen 2-theta and azimuth regions are",
    "integrated to an azimuth against 2-theta (or",
    "radial distance, Q or D-spacing) image.",
    "",
    "\"PROJECTION\": a rectangular region about a",
    "line through the beam centre is projected onto",
    "that line, giving a scan through the beam",
    "centre.",
    "",
    "\"OUTPUT\" saves scans (and images) in several",
    "formats.",
    "",
    "A transformed scan replaces the displayed data,",
    "and the data it came from are kept in the",
    "\"memory\". \"EXCHANGE\" swaps the two: applied",
    "twice it is an identity operation.",
    "",
    "\"ZOOM-IN\" selects a sub-region of the data.",
    "All operations, \"OUTPUT\" included, work only",
    "on the current selected region; \"FULL\"",
    "selects the whole of the data again.",
    "",
    "\"SPHERICAL MOD\" multiplies the intensities by",
    "the absolute sine of the angle from a clicked",
    "meridian about the beam centre.",
    "",
    "\"1-D TRANSFORMS\" converts a scan to one of the",
    "usual small angle plots: [Log] I(q)**a * q**b",
    "against [Log] q**c.",
    "",
    "\"REMEMBER ROI\" keeps the region of interest",
    "from one input image to the next (while the",
    "new image is large enough); \"FORGET ROI\"",
    "selects the whole of each new image.",
    "",
    "\"PRINT\" saves the displayed image as a",
    "PostScript file, after prompting for its name.",
    "For large data this can take a long time.",
    "",
    "------------------------------------------------",
    "                END OF HELP TEXT",
    "------------------------------------------------",
    "",
    "",
};

}  // namespace

void vso_gui_saxshelp(bool gui, int& status) {
  // A status that is already bad skips the help altogether, and the font is not touched.
  if (status != st_good_value) return;
  // The text branch returns before any graphics call, so it does not depend on an open graphics
  // device.
  if (!gui) {
    io_text(help_lines, status);
    return;
  }
  // The starting value gives the later restore a defined font even if the inquiry does not set
  // one.
  int font = 1;
  // The current font must be read before the next call replaces it.
  dg_inq_textfont(font, status);
  dg_textfont(2, status);
  gs_message(help_lines, status);
  // The restore below has its own status, starting as good, so a failure in the message does not
  // prevent it, and its own result does not overwrite the status the caller receives.
  int restore = st_good_value;
  dg_textfont(font, restore);
}
