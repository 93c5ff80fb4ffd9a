// Calibrant tables, the calibrant menu and the user file of d-spacings.
#include "diffraction/calibrant/calibrant_tables.h"

#include <cmath>
#include <limits>
#include <vector>

#include "diffraction/calibrant/refinement_entry.h"
#include "diffraction/diffraction_kept.h"
#include "display/display_commands.h"
#include "display/interface_items.h"
#include "formats/codecs/text_1d.h"
#include "graphics/devices.h"
#include "graphics/kernel_state.h"
#include "graphics/workstations.h"
#include "gui/file_selection.h"
#include "gui/graphics_open.h"
#include "gui/interface_driver.h"
#include "gui/menus.h"
#include "gui/messages.h"
#include "plot/graphs.h"
#include "services/settings_store.h"
#include "services/status.h"

namespace {

// Supplies d-spacings in metres from one of two sources, a built-in table or a user's text file.
// The menu runs through gs_interface, whose item handlers write the chosen name into the caller's
// string; that name is then looked up here, and a null result means that no built-in table has it,
// as for "CANCEL" and "USER DEFINED". The user path asks for a file, reads it into a local buffer
// and copies the values out only after a successful read. The file name is shared between calls
// through the kept diffraction record and a settings key.
const VsoCalibrantTable tables[] = {
    {"ALUMINA (Al2O3)", 15, {3.479e-10f, 2.55e-10f, 2.378e-10f, 2.165e-10f, 2.084e-10f,
                             1.963e-10f, 1.739e-10f, 1.601e-10f, 1.546e-10f, 1.514e-10f,
                             1.511e-10f, 1.404e-10f, 1.373e-10f, 1.335e-10f, 1.275e-10f}},
    {"CERIUM DIOXIDE", 15, {3.124101e-10f, 2.705551e-10f, 1.913113e-10f, 1.631509e-10f,
                            1.562051e-10f, 1.352775e-10f, 1.241392e-10f, 1.209959e-10f,
                            1.104537e-10f, 1.041367e-10f, 9.56557e-11f, 9.14643e-11f,
                            9.0185e-11f, 9.0185e-11f, 8.5557e-11f}},
    {"LANTHANUM HEXABORIDE", 15, {4.15695e-10f, 2.939408e-10f, 2.400016e-10f, 2.078475e-10f,
                                  1.859045e-10f, 1.697068e-10f, 1.469704e-10f, 1.38565e-10f,
                                  1.314543e-10f, 1.253368e-10f, 1.200008e-10f, 1.110992e-10f,
                                  1.039237e-10f, 1.008209e-10f, 9.798025e-11f}},
    {"PARAFFIN WAX", 2, {4.14e-10f, 3.72e-10f}},
    {"SILICON", 15, {3.1355e-10f, 1.9201e-10f, 1.6375e-10f, 1.3577e-10f, 1.2459e-10f,
                     1.1086e-10f, 1.0452e-10f, 9.6e-11f, 9.18e-11f, 8.587e-11f, 8.282e-11f,
                     7.839e-11f, 7.605e-11f, 7.257e-11f, 7.07e-11f}},
    {"SODIUM CHLORIDE", 15, {2.821e-10f, 1.994e-10f, 1.701e-10f, 1.628e-10f, 1.41e-10f,
                             1.294e-10f, 1.261e-10f, 1.1515e-10f, 1.0855e-10f, 9.969e-11f,
                             9.533e-11f, 9.401e-11f, 8.917e-11f, 8.601e-11f, 8.503e-11f}},
};

const std::string menu_title[1] = {"CALIBRATION CHOICE"};
const std::string menu_helps[10] = {
    "CANCEL: Cancel \"CALIBRANT\" command and return to menu",
    "ALUMINA (Al2O3): Al_2O_3 powder sample",
    "CERIUM DIOXIDE: Ceria powder sample e.g. NIST standard",
    "?: This list of menu choice explanations",
    "LANTHANUM HEXABORIDE: LaB_6 powder sample e.g. NIST standard",
    "SODIUM CHLORIDE: NaCl Common salt (beware of moisture)",
    "HELP: More detailed help text on menu choices",
    "PARAFFIN WAX: MM Xtallographers \"standard\" calibration wax",
    "SILICON: Silicon powder sample e.g. NIST standard",
    "USER DEFINED: User input of D-spacings for arbitrary sample"};
const std::string help_text[28] = {
    "Select the type of calibrant sample you have",
    "used. The choice includes the commonly used",
    "samples from the American National Institute of",
    "Standards and Technology.",
    "",
    " \"PARAFFIN WAX\" is included since many xtall-",
    "ographers use this for distance calibration.",
    "However don't expect high accuracy, and if only",
    "low angle data is available don't try to",
    "refine both wavelength and distance together.",
    "",
    "The \"USER DEFINED\" choice inputs an ASCII file",
    "with the D-spacings to be used for calibration.",
    " With one value per line, in units of Angstroms.",
    " e.g. The first 6 D-spacings for silicon would be",
    "defined:",
    "3.1355",
    "1.9201",
    "1.6375",
    "1.3577",
    "1.2459",
    "1.1086",
    "",
    "The \"USER DEFINED\" choice allows you to also use",
    "different D-spacing for standard samples e.g. for",
    "use at non-standard temperatures, or to delibrately",
    "miss certain lines owing to contamination or other",
    "effects, or to treat mixed samples."};
const std::string file_title[2] = {"Select file containing list of D-spacings",
                                   "(In Angstroms, and in decreasing order)"};
const std::string file_help[10] = {"Select ASCII file with D-spacings to be used",
                                   "for calibration. One value per line, in units",
                                   "of Angstroms. e.g. The first 6 D-spacings for",
                                   "Silicon would be defined:",
                                   "3.1355",
                                   "1.9201",
                                   "1.6375",
                                   "1.3577",
                                   "1.2459",
                                   "1.1086"};

// A reference into the kept record, so assigning to the result changes the name offered at the
// next call.
std::string& vso_calibrant_file() { return vso_diffraction_kept().calibrant_file; }

// Lines read to find the d-spacings: blank and unreadable lines are passed
// over, so more lines than values are looked at.
constexpr int lines_looked_at = 4096;

// Cuts trailing blanks only: "SILICON" padded to 20 characters gives "SILICON" again, and a string
// of blanks gives an empty view. The result points into the argument's characters, which must
// outlive it.
std::string_view trimmed(std::string_view s) {
  const auto end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1);
}

// What the menu gives back: the chosen name, blank-padded.
struct CalibrantVisit {
  // Bound to the caller's string, so the choice is written straight through and needs no copy
  // after the menu ends.
  std::string& name;
  bool chosen = false;
};

// Nothing is drawn again unless the item asks for it.
void no_redraw(GsPass& p) { p.draw_data = p.draw_menu = false; }

void draw(GsPass& p, int& status) {
  const VsoDataSet& c = p.current;
  if (dg_window_drawable())
    gs_mplot(p.current_mask_shown, c.xmaxdat, c.ymaxdat, c.data, c.mask, c.x_axis, c.y_axis,
             c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel,
             status);
}

// The redraw flags are cleared before the click is handled, so that the handler can still set them
// if it needs a new drawing.
void click(GsPass& p, int& status) {
  no_redraw(p);
  vso_click_data(p, status);
}

void help(GsPass&, int& status) { gs_help_message(true, help_text, status); }

// The list keeps its own order, which is not quite the menu's.
void list(GsPass&, int& status) { gs_message(menu_helps, status); }

// Serves "CANCEL" as well as the calibrants, since the caller tells them apart by name. The name
// is padded to 20 characters, which is exactly the length of "LANTHANUM HEXABORIDE", the longest
// item, so none is cut. A longer item would lose its end here and no longer match its table.
void choose(GsPass& p, int& status) {
  CalibrantVisit& v = gs_kept<CalibrantVisit>(p);
  v.name = p.choice;
  v.name.resize(20, ' ');
  v.chosen = true;
  gs_item_exit(p, status);
}

const GsItem calibrant_items[] = {
    {"CANCEL", "", choose, false, true},
    {"ALUMINA (Al2O3)", "", choose, false, true},
    {"CERIUM DIOXIDE", "", choose, false, true},
    {"?", "", list, false, false},
    {"LANTHANUM HEXABORIDE", "", choose, false, true},
    {"PARAFFIN WAX", "", choose, false, true},
    {"HELP", "", help, false, false},
    {"SODIUM CHLORIDE", "", choose, false, true},
    {"SILICON", "", choose, false, true},
    {"USER DEFINED", "", choose, false, true},
};

// The caller's image stays under the menu; any bad status ends it.
const GsScreen calibrant_screen{{1, 1, 0, 3, 12, 17, 20, 20}, draw, click, false, false, true};

}  // namespace

const VsoCalibrantTable* vso_calibrant_table(std::string_view name) {
  // Names from the menu arrive blank-padded while the table names are not, so the padding has to
  // go before the comparison. The match is otherwise exact, including case.
  const std::string_view key = trimmed(name);
  for (const VsoCalibrantTable& t : tables)
    if (key == t.name) return &t;
  return nullptr;
}

void vso_inp_calibrant(bool mask_shown, VsoDataSet& current, VsoDataSet& memory,
                       std::string& name, int& status) {
  constexpr const char* position = "Subroutine VSO_INP_CALIBRANT V0.2";
  if (st_bad(position, status)) return;
  VsoDataSet& c = current;
  if (vso_refused_region(c, position, status)) return;

  // The visit lives on this stack frame and is reached by the handlers through the pointer given
  // to the pass, so it must stay in scope until gs_interface returns.
  CalibrantVisit v{name};
  std::string no_file;
  GsPass pass(no_file, current, memory, calibrant_items, &v);
  pass.titles = {menu_title[0]};
  pass.current_mask_shown = mask_shown;
  gs_interface(calibrant_screen, pass, status);
  // No more input: the same as a cancel.
  if (status == st_good_value && !v.chosen) name = "CANCEL";
}

void vso_read_dspacings(const std::string& file_name, int max_values, int& retstat,
                        int& num_values, float* d_spacings, int& status) {
  constexpr const char* position = "Subroutine VSO_CALIBRANT_USER V0.2";
  if (st_bad(position, status)) return;
  if (max_values < 1) return st_set(vso_bad_xdim, position, status);
  // Cleared before the read, so a file that cannot be read leaves a count of zero and not an old
  // one.
  num_values = 0;
  // Entries start as NaN, so one that the reader leaves unset fails the isfinite test below and is
  // not taken for a spacing.
  std::vector<float> lines(lines_looked_at, std::numeric_limits<float>::quiet_NaN());
  int num_lines = 0;
  fio_in_1dascii(file_name, lines_looked_at, retstat, num_lines, lines.data(), status);
  if (status != st_good_value || retstat != 0) return;
  // Three limits apply: the lines reported, the size of the buffer and the room in d_spacings. The
  // last counts accepted values, so with max_values 15 a file with 5 unusable lines first can
  // still give 15 spacings.
  for (int i = 0; i < num_lines && i < lines_looked_at && num_values < max_values; ++i) {
    // Angstroms to metres: 3.1355 becomes 3.1355e-10. Values keep the order of the file; nothing
    // is sorted here, so the decreasing order asked for in the file title is up to the user.
    const float d = lines[static_cast<std::size_t>(i)] * 1.0e-10f;
    if (std::isfinite(d) && d > 0.0f) d_spacings[num_values++] = d;
  }
}

void vso_calibrant_user(int max_values, int& cancel, int& num_values, float* d_spacings,
                        int& status) {
  constexpr const char* position = "Subroutine VSO_CALIBRANT_USER V0.2";
  if (st_bad(position, status)) return;
  if (max_values < 1) return st_set(vso_bad_xdim, position, status);
  int length = 0, found = 0;
  std::string held;
  io_inq_keyvalue("CALIBRANT_USER_FILE", length, held, found, status);
  if (status != st_good_value) return;
  // A result of 0 means that the key was found. An absent or empty key leaves the name in the kept
  // record as the default.
  if (found == 0 && length > 0)
    vso_calibrant_file() = held.substr(0, static_cast<std::size_t>(length));
  // A working copy, because the selection changes it in place; the kept name stays as it was if
  // the user cancels.
  std::string file_name = vso_calibrant_file();
  int result = 0;
  gs_fileselection(file_title, file_help, 1, 0, result, file_name, status);
  if (status != st_good_value) return;
  // On a cancel num_values and d_spacings are not touched, so the caller must look at cancel
  // before using them.
  if (result != 0) {
    cancel = 1;
    gs_update(status);
    return;
  }
  int read_flag = 0;
  // Read into a buffer first: the caller's spacings survive a file that does not open.
  std::vector<float> values(static_cast<std::size_t>(max_values));
  int n = 0;
  vso_read_dspacings(file_name, max_values, read_flag, n, values.data(), status);
  if (status != st_good_value) return;
  // Remembered before the read flag is tested, so a name that did not open is offered again and
  // can be corrected.
  vso_calibrant_file() = file_name;
  // The key is stored with its length, and trailing blanks are left out of both.
  const std::string_view kept = trimmed(file_name);
  io_set_keyvalue("CALIBRANT_USER_FILE", static_cast<int>(kept.size()), kept, found, status);
  // A non-zero read flag doubles as the cancel answer, so a file that did not open looks to the
  // caller like a cancelled choice.
  cancel = read_flag;
  if (read_flag != 0) return;
  num_values = n;
  std::copy(values.begin(), values.begin() + n, d_spacings);
}
