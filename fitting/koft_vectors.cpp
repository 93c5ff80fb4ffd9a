// The vectors menu.
#include "fitting/fitting_kept.h"
#include "fitting/koft_vectors.h"

#include <algorithm>
#include <vector>

#include "display/display_commands.h"
#include "io_menus/gui_image_io.h"
#include "graphics/kernel_state.h"
#include "gui/interface_driver.h"
#include "gui/messages.h"
#include "gui/region_input.h"
#include "gui/value_input.h"
#include "plot/graphs.h"
#include "plot/plot_settings.h"
#include "services/status.h"

namespace {

// Runs a menu over one vector of a store that the caller owns, through a one-row data set whose
// data pointer goes straight into that store. The entry routine at the end asks for a vector
// number, keeps it for the next visit and hands the handlers to the interface driver. Handlers
// that draw or write the vector call describe first, because INPUT can change its range and name
// between two choices. INPUT is the handler that writes to the store, and it does so only after a
// complete read.
VsoFittingKept::KoftVectorsMenu& menu_kept() { return vso_fitting_kept().koft_vectors_menu; }

// One visit: the store, the sample axis and the vector as a one-row data set.
struct VectorsKept {
  // Not owned: it points at the caller's store, which has to outlive the visit.
  VsoKoftVectors* store;
  std::vector<float> samples;
  float y_half = 0.5f;
};

// Counts from 1, so the arrays of the store are indexed with it less 1. vso_gui_vectors sets it
// before the first describe.
int chosen() { return menu_kept().current; }

// The vector shown, described as a one-row data set over its defined samples.
void describe(GsPass& p) {
  VectorsKept& k = gs_kept<VectorsKept>(p);
  const VsoKoftVectors& s = *k.store;
  const int v = chosen();
  VsoDataSet& d = p.current;
  // No copy is made: with 2048 samples to a vector, vector 3 starts at values[4096].
  d.data = s.values + static_cast<std::size_t>(v - 1) * s.max_values;
  d.x_axis = k.samples.data();
  d.y_axis = &k.y_half;
  d.xmaxdat = s.max_values;
  d.ymaxdat = 1;
  d.ystrelm = d.yendelm = d.ynumdat = 1;
  // An unset range of 0 to 0 becomes sample 1 alone, and a last sample before the first is raised
  // to it, so the region is never empty. std::clamp needs max_values to be at least 1, which
  // vso_gui_vectors checks.
  d.xstrelm = std::clamp(s.first[v - 1], 1, s.max_values);
  d.xendelm = std::clamp(s.last[v - 1], d.xstrelm, s.max_values);
  d.xnumdat = d.xendelm;
  d.title = s.names[v - 1];
  d.xlabel = "Samples";
  d.ylabel = "N.A.";
  d.zlabel = "Values";
  d.defined = true;
}

void draw(GsPass& p, int& status) {
  describe(p);
  // Set before the test for open graphics, so the type is recorded even when nothing is drawn.
  p.graphics_type = "x/y graph";
  if (dg_db_system.open != 1) return;  // graphics off
  const VsoDataSet& d = p.current;
  gs_xysgraph(d.xmaxdat, d.xstrelm, d.xendelm, d.x_axis, d.data, d.title, "Samples", "Values",
              status);
  p.graphics_type = "x/y graph";
}

void click(GsPass& p, int& status) { gs_xyclick(p.x, p.y, status); }

void zoom_in(GsPass&, int& status) { gs_inp_xyregion(status); }

void full(GsPass&, int& status) { gs_set_autoddr(true, true, true, true, status); }

void input(GsPass& p, int& status) {
  VectorsKept& k = gs_kept<VectorsKept>(p);
  VsoKoftVectors& s = *k.store;
  const int v = chosen();
  const std::string prompt[2] = {"SELECT FILE TO INPUT (1-D vector)",
                                 "(click on \"HELP\" for list of formats)"};
  // Read into scratch arrays: the vector changes only after a whole read.
  std::vector<float> values(static_cast<std::size_t>(s.max_values)), x(values.size()), y(1);
  VsoDataSet into = fio_scratch_set(s.max_values, 1, x.data(), y.data(), values.data());
  into.x_pixel_size = into.y_pixel_size = 1.0f;
  const bool read = fio_gui_read(prompt, 0, menu_kept().file_name, into, status);
  const int nx = into.xnumdat;
  // A bad status, a read not made or an empty one leaves the vector, its range and its name as
  // they were.
  if (status != st_good_value || !read || nx < 1) return;
  // Only the nx samples read are replaced. Older ones beyond them stay in the store but fall
  // outside the range set next.
  std::copy(values.begin(), values.begin() + nx,
            s.values + static_cast<std::size_t>(v - 1) * s.max_values);
  s.first[v - 1] = 1;
  s.last[v - 1] = nx;
  // Names from a file are stored at exactly 80 characters, padded with blanks or cut.
  into.title.resize(80, ' ');
  s.names[v - 1] = into.title;
}

void output(GsPass& p, int& status) {
  describe(p);
  const VsoDataSet& d = p.current;
  fio_gui_output(menu_kept().file_name,
                 {.data = d.data, .x_axis = d.x_axis, .y_axis = d.y_axis, .xmaxdat = d.xmaxdat,
                  .ymaxdat = 1, .xstrelm = d.xstrelm, .xendelm = d.xendelm, .yendelm = 1,
                  .title = d.title, .xlabel = "Samples", .ylabel = "N.A.", .zlabel = "Value",
                  .x_pixel_size = 1.0f, .y_pixel_size = 1.0f},
                 status);
}

void print(GsPass& p, int& status) {
  describe(p);
  // The type is handed over in a local string, so the screen's own graphics_type does not depend
  // on what the print routine does with it.
  std::string type = "x/y graph";
  vso_print(true, type, p.current, p.memory, status);
}

void options(GsPass& p, int& status) {
  describe(p);
  vso_options(p.graphics_type, p.current, p.memory, status);
}

void help(GsPass&, int& status) { vso_gui_vechelp(true, status); }

const GsItem vector_items[] = {
    {"EXIT", "EXIT: Exit menu", gs_item_exit, false, true},
    {"ZOOM IN", "ZOOM IN: Define smaller graphical display region", zoom_in, true, false},
    {"INPUT", "INPUT: Input data from a file on disk", input, false, false},
    {"?", "?: This help on the menu choices", gs_item_list, false, false},
    {"FULL", "FULL: View image of full data", full, false, false},
    {"OUTPUT", "OUTPUT: Save data in an output file", output, true, false},
    {"HELP", "HELP: Help text on this graphical menu", help, false, false},
    {"PRINT", "PRINT: Output current graphics to PostScript file", print, true, true},
    {"OPTIONS", "OPTIONS: Graphics display control menu", options, false, true},
};

const GsScreen vector_screen{{0, 3, 0, 3, 14, 9}, draw, click};

const std::string vector_help[] = {
    "              VECTORS MENU",
    "",
    "This menu defines, inputs and outputs 1-D",
    "data sets, \"vectors\". Vectors may be used by",
    "file-series operations, for example as",
    "normalisation constants, or otherwise.",
    "",
    "Vectors are also made by the multiple 1-D",
    "fitting: every fitted parameter and derived",
    "result becomes one vector, sample n holding",
    "the value of row n. The vector after them,",
    "ROW FAILED, is 1 on a row whose fit failed:",
    "its other samples keep their earlier",
    "values. Here they can be examined and",
    "written to a file.",
    "",
    "INPUT reads a 1-D data set into the vector",
    "shown, OUTPUT writes it, PRINT sends the",
    "graph to a PostScript file.",
    "",
    "(This interface is under development.)",
};

}  // namespace

void vso_gui_vechelp(bool gui, int& status) {
  if (st_bad("Subroutine VSO_GUI_VECHELP V0.1", status)) return;
  gs_help_message(gui, vector_help, status);
}

void vso_gui_vectors(VsoKoftVectors& s, int& status) {
  static constexpr const char* position = "Subroutine VSO_GUI_VECTORS V0.2";
  if (st_bad(position, status)) return;
  if (s.max_values < 1) return st_set(vso_bad_xdim, position, status);
  if (s.max_vectors < 1) return st_set(vso_bad_ydim, position, status);
  // The count is capped at the capacity, so a number chosen from 1 to defined always has a place
  // in the store.
  const int defined = std::min(*s.num_vectors, s.max_vectors);
  if (defined < 1) {
    const std::string none[1] = {"No vectors have been defined"};
    return gs_fwarning(none, status);
  }
  VectorsKept kept{&s, std::vector<float>(static_cast<std::size_t>(s.max_values))};
  for (int i = 0; i < s.max_values; ++i) kept.samples[i] = 1.0f + static_cast<float>(i);
  // Offers the next vector and wraps round: of 5 vectors, after 2 comes 3 and after 5 comes 1. A
  // number kept from a larger store is brought into range too, 7 giving 3.
  int v = menu_kept().current % defined + 1;
  const std::string help[1] = {"Enter number of vector to view, output, etc."};
  const std::string range[1] = {"Enter integer within given range"};
  gs_inpi(true, 1, defined, true, "NUMBER OF VECTOR", help, range, v, status);
  if (status != st_good_value) return;
  // Stored only after a good answer, so an abandoned prompt leaves the last shown number in place.
  menu_kept().current = v;
  VsoDataSet vector, unused;
  std::string file_name = menu_kept().file_name;
  // The pass holds a pointer to kept and the handlers read through it, so kept must live until
  // gs_interface returns.
  GsPass pass(file_name, vector, unused, vector_items, &kept);
  pass.titles = {"VECTORS MENU"};
  describe(pass);
  gs_interface(vector_screen, pass, status);
}
