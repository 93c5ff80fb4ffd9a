// "FILE SERIES" and "RECIPROCAL SPACE MAPPING": one menu of the series
// commands, the second interface differing only in its entry warning, its
// welcome and its help text.
#include <cstdint>
#include <span>
#include <string>

#include "display/interface_items.h"
#include "gui/interface_driver.h"
#include "gui/messages.h"
#include "maths/region_arithmetic.h"
#include "series/series_commands.h"
#include "series/series_interfaces.h"
#include "series/series_kept.h"
#include "services/memory.h"
#include "services/status.h"

namespace {

// Both interfaces run through one menu table and one screen description; what tells them apart is
// a SeriesScreen holding the welcome and help texts. An entry function hands its texts to
// run_series_menu, which checks the dimensions and the mask, builds the pass and gives control to
// the menu driver. The driver calls back with the pass: the small wrappers forward its current
// data and memory to the series commands, while draw and help fetch the texts again from the
// pointer the pass carries. A failed check ends the call before any menu appears.
const std::string fs_welcome[14] = {
    "",  "WELCOME TO THE FILE",          "", "SERIES PROCESSING GUI",
    "",  "\"AVERAGE\" AND \"SUMMATION\" ADD A SERIES,", "",
    "\"INTEGRATE\" TURNS EACH IMAGE TO A SCAN,",  "",
    "\"PROJECTIONS\" PROJECTS REGIONS TO SLICES", "",
    "AND \"COMPOSITE\" BUILDS ONE BIG IMAGE",      "", ""};

// One line longer than the other welcome (15 against 14), which is why the texts travel as spans
// that carry their own length. The blank strings are spacing lines and count towards the declared
// size.
const std::string reciprocal_welcome[15] = {
    "",  "WELCOME TO THE RECIPROCAL",   "", "SPACE MAPPING INTERFACE",
    "",  "ITS COMMANDS ALLOW A FILE SERIES", "", "OF DIFFRACTION IMAGES TO BE",
    "",  "TRANSFORMED TO BUILD UP A",    "", "RECIPROCAL SPACE LATTICE",
    "",  "",                             ""};

// The size is deduced from the list, so lines may be added or removed freely. The wording
// describes menu_items and the way a series is defined, so a change to either needs a matching
// change here.
const std::string fs_help[] = {
    "----------------------------------------------------",
    "      Welcome to the VENSO File Series Menu",
    "----------------------------------------------------",
    "",
    "The commands of this menu input and average data",
    "from a series of files, integrate each image of a",
    "series to a 1-D scan, project regions of each image",
    "to 1-D slices, create a composite image from a",
    "series, and view or output the results.",
    "",
    "A series is defined by selecting its first file",
    "(which is input and shown, to be confirmed with",
    "\"YES\") and its last file; the file numbers between",
    "are deduced from the two names, and the increment",
    "between input files is asked for.",
    "",
    "\"EXIT\": leave this menu and return to the main",
    "menu.",
    "",
    "\"AVERAGE\": the average of the images of a series.",
    "\"SUMMATION\": the sum of the images of a series.",
    "A file that cannot be input is reported and left",
    "out.",
    "",
    "\"INTEGRATE\": each image, corrected for dark",
    "current, flat field and spatial distortion as",
    "chosen, is integrated to a 1-D scan; the scans",
    "are drawn as they come, may be saved in files",
    "named after their images, and end as the rows of",
    "one 2-D result (scan number against the scan",
    "axis).",
    "",
    "\"DISPLAY\": further graphical display",
    "possibilities.",
    "",
    "\"EXCHANGE\": swap the current data with the",
    "\"memory\".",
    "",
    "\"?\": a one line help on each menu choice.",
    "",
    "\"HELP\": this help text.",
    "",
    "\"OPTIONS\": further display control.",
    "",
    "\"OUTPUT\": saves the current region of interest in",
    "a file, with a choice of formats.",
    "",
    "\"PRINT\": saves the displayed image as a PostScript",
    "file; for large data this can take some time.",
    "",
    "----------------------------------------------------",
    "END OF HELP TEXT",
    "----------------------------------------------------",
};

// Reached through the same "HELP" item as the longer text: the item is shared, and the kept
// SeriesScreen decides which text appears.
const std::string reciprocal_help[] = {
    "------------------------------------------------",
    "  The VENSO Reciprocal Space Mapping Interface",
    "------------------------------------------------",
    "",
    "This interface and its help text are under",
    "development and likely to change.",
    "",
    "------------------------------------------------",
    "END OF HELP TEXT",
    "------------------------------------------------",
};

// Shown by run_series_menu when warn_on_entry is set, which vso_gui_reciprocal asks for and
// vso_gui_fs does not.
const std::string under_development[1] = {
    "This interface is under development, incomplete and likely to change"};

// What differs between the two interfaces.
struct SeriesScreen {
  // Both members are views and copy no strings, so the arrays behind them must outlive each pass;
  // the arrays above have static storage and do.
  std::span<const std::string> welcome;
  std::span<const std::string> help;
};

// The menu table needs handlers taking a pass and a status, so these wrappers unpack the two data
// sets. Average and summation share one command: true asks for the average, false for the plain
// sum.
void average(GsPass& p, int& status) { vso_average(true, p.current, p.memory, status); }
void summation(GsPass& p, int& status) { vso_average(false, p.current, p.memory, status); }
void composite(GsPass& p, int& status) { vso_composite(p.current, p.memory, status); }
void input_1d(GsPass& p, int& status) { vso_fsinput(p.current, p.memory, status); }
void integrate(GsPass& p, int& status) { vso_fsintegrate(p.current, p.memory, status); }
void projections(GsPass& p, int& status) { vso_fsprojections(p.current, p.memory, status); }

// The type asked of gs_kept must be the one whose address run_series_menu put in the pass, const
// included, since the pass serves as a general carrier.
void help(GsPass& p, int& status) {
  gs_help_message(true, gs_kept<const SeriesScreen>(p).help, status);
}

// The welcome belongs to the interface being run, so it is taken from the pass and not named here;
// this lets one screen serve both.
void draw(GsPass& p, int& status) {
  vso_draw_image_or_welcome(p, gs_kept<const SeriesScreen>(p).welcome, status);
}

// A row added or changed here shows in both interfaces. Each row joins the text of the choice, its
// one line of help and its handler; a handler that needs more than the pass must find it through
// the kept pointer.
const GsItem menu_items[] = {
    {"EXIT", "EXIT: Exit VENSO", gs_item_exit, false, true},
    {"AVERAGE", "AVERAGE: Create average from a series of files", average, false, false},
    {"COMPOSITE", "COMPOSITE: Create composite image from a file series", composite, false,
     false},
    {"DISPLAY", "DISPLAY: Further graphical display possibilities", vso_item_display, true,
     false},
    {"?", "?: This help on the menu choices", gs_item_list, false, false},
    {"INPUT (1-D)", "INPUT (1-D): Input a series of 1-D data-sets", input_1d, false, false},
    {"INTEGRATE", "INTEGRATE: Integrate n * 2-D regions to choice of n * 1-D scans", integrate,
     false, false},
    {"EXCHANGE", "EXCHANGE: Swap current data with the \"memory\"", vso_item_exchange, false,
     false},
    {"HELP", "HELP: Help text on the \"FILE SERIES\" menu", help, false, false},
    {"PROJECTIONS", "PROJECTIONS: Projection regions onto 1-D \"slices\"", projections, false,
     false},
    {"SUMMATION", "SUMMATION: Sum together a series of images from file", summation, false,
     false},
    {"OPTIONS", "OPTIONS: Further display control menu", vso_item_options, false, true},
    {"PRINT", "PRINT: Output current graphics a PostScript file", vso_item_print, true, true},
    {"OUTPUT", "OUTPUT: Save data in an output file", vso_item_output, true, false},
};

// Holds nothing that depends on the interface, so a single constant serves both; the differing
// texts reach draw through the pass.
const GsScreen screen{{1, 1, 0, 4, 12, 9}, draw, vso_click_data};

void run_series_menu(const char* position, const SeriesScreen& kept, bool warn_on_entry,
                     std::string& file_name, VsoDataSet& current, VsoDataSet& memory,
                     int& status) {
  // Checked before the mask is touched, so a data set that is refused leaves the mask and its
  // ownership flag as they were.
  if (!vso_dimensions_ok(position, current, status)) return;
  // The flag lives in the kept series state and not in this call, so it carries over from one
  // visit to the next, and both interfaces use the same one.
  vso_ensure_mask(current, memory, vso_series_kept().file_series_own_mask, status);
  if (status != st_good_value) return;
  // Comes after the checks, so the user is not asked to read a warning for a menu that will not
  // open.
  if (warn_on_entry) gs_fwarning(under_development, status);
  // The pass stores the address of kept, not a copy, so the object must stay alive until
  // gs_interface returns.
  GsPass pass(file_name, current, memory, menu_items, &kept);
  // These two settings must be in place before gs_interface starts, since it works from the pass
  // it is given.
  pass.graphics_type = "masked_image";
  pass.current_mask_shown = true;
  gs_interface(screen, pass, status);
}

}  // namespace

void vso_gui_fs(std::string& file_name, VsoDataSet& current, VsoDataSet& memory, int& status) {
  // A static object is built on the first call and reused on later ones, which keeps the address
  // in the pass valid throughout.
  static const SeriesScreen kept{fs_welcome, fs_help};
  run_series_menu("Subroutine VSO_GUI_FS V0.9", kept, false, file_name, current, memory, status);
}

void vso_gui_reciprocal(std::string& file_name, VsoDataSet& current, VsoDataSet& memory,
                        int& status) {
  // Pairs the other two texts in the same order, welcome then help. Both members have the same
  // type, so swapping them would compile and show the wrong text.
  static const SeriesScreen kept{reciprocal_welcome, reciprocal_help};
  run_series_menu("Subroutine VSO_GUI_RECIPROCAL V0.2", kept, true, file_name, current, memory,
                  status);
}
