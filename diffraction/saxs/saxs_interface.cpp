// "SAXS / GISAXS": the menu interface for small-angle and grazing-incidence
// scattering. It keeps its own copy of the experimental geometry while it
// runs: read from the settings keys on entry, written back on exit.
#include <array>
#include <cstdio>
#include <string>
#include <utility>

#include "diffraction/beam_centre/beam_centre_menu.h"
#include "diffraction/diffraction_interfaces.h"
#include "diffraction/diffraction_kept.h"
#include "diffraction/integration/cake_menu.h"
#include "diffraction/integration/integrate.h"
#include "diffraction/saxs/intensity_transforms.h"
#include "diffraction/saxs/projection_scan.h"
#include "diffraction/saxs/saxs_interface.h"
#include "diffraction/saxs/spherical_modulation.h"
#include "display/display_commands.h"
#include "display/interface_items.h"
#include "io_menus/gui_image_io.h"
#include "graphics/devices.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/region_input.h"
#include "imageproc/maths_menu.h"
#include "maths/region_check.h"
#include "plot/curve_styles.h"
#include "plot/graphs.h"
#include "plot/plot_settings.h"
#include "services/io_state.h"
#include "services/geometry_record.h"
#include "services/settings_store.h"
#include "services/status.h"

namespace {

using SaxsKept = VsoDiffractionKept::SaxsInterfaceKept;

constexpr const char* position = "Subroutine VSO_GUI_SAXS V0.12";

const std::string welcome[10] = {"", "WELCOME TO THE SAXS /", "", "    GISAXS GUI", "",
                                 "PRESS \"INPUT\" TO",  "", "SELECT A DATA FILE", "", ""};
const std::string not_implemented[1] = {"NOT YET IMPLEMENTED"};
const std::string input_prompt[2] = {"SELECT FILE TO INPUT OF IMAGE DATA",
                                     "(click on \"HELP\" for list of formats)"};

// INPUT: the file selection and the reader; then the region of interest is
// the whole of the data unless it is remembered and still fits.
void input(GsPass& p, int& status) {
  VsoDataSet& c = p.current;
  const bool remember_roi = gs_kept<SaxsKept>(p).remember_roi;
  // The flag stays as it was after a cancel and falls after a failed read.
  fio_gui_input(input_prompt, 0, p.file_name, c, status);
  if (!c.defined) return;
  if (!remember_roi || c.xendelm > c.xnumdat || c.yendelm > c.ynumdat || c.xstrelm < 1 ||
      c.ystrelm < 1 || c.xstrelm > c.xendelm || c.ystrelm > c.yendelm) {
    c.xstrelm = 1;
    c.ystrelm = 1;
    c.xendelm = c.xnumdat;
    c.yendelm = c.ynumdat;
  }
}

// The menu works in metres: data coordinate times pixel size. The method
// is chosen afresh on every visit.
void beam_centre(GsPass& p, int& status) {
  VsoDataSet& c = p.current;
  SaxsKept& k = gs_kept<SaxsKept>(p);
  VsoGeometry& g = k.geometry;
  if (!vso_geometry_pixels_usable(c.x_pixel_size, c.y_pixel_size)) {
    static const std::string sizes[1] = {"THE PIXEL SIZES MUST BE ABOVE ZERO"};
    return gs_fwarning(sizes, status);
  }
  float xb = g.x_beam * c.x_pixel_size, yb = g.y_beam * c.y_pixel_size;
  float radius_1 = 0, radius_2 = 0, angle = 0, error = 0;
  int method = 0;
  vso_beamcentre(true, p.current_mask_shown, false, method, xb, yb, radius_1, radius_2, angle,
                 error, c, status);
  if (status == st_good_value) {
    g.x_beam = xb / c.x_pixel_size;
    g.y_beam = yb / c.y_pixel_size;
  }
}

void cake(GsPass& p, int& status) {
  SaxsKept& k = gs_kept<SaxsKept>(p);
  VsoGeometry& g = k.geometry;
  vso_cake(true, g, k.polarisation, k.polarisation_factor, k.correction_type,
           p.current_mask_shown, p.memory_mask_shown, p.current, p.memory, status);
}

void normalise(GsPass&, int& status) { gs_fwarning(not_implemented, status); }
void help(GsPass&, int& status) { vso_gui_saxshelp(true, status); }

void projection(GsPass& p, int& status) {
  SaxsKept& k = gs_kept<SaxsKept>(p);
  VsoGeometry& g = k.geometry;
  vso_gui_projection(p.current_mask_shown, g, p.current, p.memory, status);
  // Only a scan made now is exchanged (not the memory of earlier work
  // after a cancel).
  if (status == st_good_value && p.memory.defined) {
    vso_swap_sets(p.current, p.memory);
    vso_show_scan(p, status);
  }
}

void integrate(GsPass& p, int& status) {
  SaxsKept& k = gs_kept<SaxsKept>(p);
  VsoGeometry& g = k.geometry;
  const float* image = p.current.data;
  vso_integrate(g, k.polarisation, k.polarisation_factor, k.correction_type, p.current,
                p.memory, status);
  // The flags follow the data only when the sets were exchanged.
  if (status == st_good_value && p.current.data != image) vso_show_scan(p, status);
}

// The mask goes with the page whether shown or not.
void print(GsPass& p, int& status) {
  vso_print(true, p.graphics_type, p.current, p.memory, status);
}

// Without memory arrays there is nothing to swap with.
void exchange(GsPass& p, int&) {
  if (p.memory.data == nullptr) return;
  vso_swap_sets(p.current, p.memory);
  std::swap(p.current_mask_shown, p.memory_mask_shown);
}

void transforms(GsPass& p, int& status) {
  VsoDataSet& c = p.current;
  bool transformed = false;
  vso_1dtransforms(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, c.x_axis,
                   c.y_axis, c.data, transformed, status);
  if (transformed) ma_write_stdout("Transformation completed");
}

void spherical_mod(GsPass& p, int& status) {
  VsoDataSet& c = p.current;
  const SaxsKept& k = gs_kept<SaxsKept>(p);
  const VsoGeometry& g = k.geometry;
  vso_spherical_mod(c.xmaxdat, c.ymaxdat, c.title, c.xlabel, c.ylabel, c.zlabel, c.xnumdat,
                    c.ynumdat, c.x_axis, c.y_axis, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
                    g.x_beam, g.y_beam, c.data, status);
}

void maths(GsPass& p, int& status) { vso_gui_maths(p.current, p.memory, status); }

void remember_roi(GsPass& p, int&);
void forget_roi(GsPass& p, int&);

void draw(GsPass& p, int& status) { vso_draw_image_or_welcome(p, welcome, status); }

constexpr int num_items = 23;
using SaxsMenu = std::array<GsItem, num_items>;

// The menu, its last item the remember-ROI state's.
constexpr SaxsMenu saxs_menu(const GsItem& last) {
  return {{
      {"EXIT", "EXIT: Exit menu", gs_item_exit, false, true},
      {"BEAM CENTRE", "BEAM CENTRE: Determine beam centre by a choice of methods", beam_centre,
       true, true},
      {"FULL", "FULL: View image of full data", vso_item_full, false, false},
      {"OUTPUT", "OUTPUT: Save data in an output file", vso_item_output, true, false},
      {"?", "?: This help on the menu choices", gs_item_list, false, false},
      {"CAKE", "CAKE: Versatile multiple 2-theta scans integration", cake, true, true},
      {"INPUT", "INPUT: Input data from a file on disk", input, false, false},
      {"NORMALISE", "NORMALISE: Apply intensity normalisation corrections", normalise, false,
       false},
      {"HELP", "HELP: Help text on this grphical menu", help, false, false},
      {"PROJECTION", "PROJECTION: Integrate rectangular region to 1-D scan", projection, true,
       false},
      {"INTEGRATE", "INTEGRATE: 2-D to 1-D 2-theta integration", integrate, true, false},
      {"Z-SCALING", "Z-SCALING: Automatic or user control of intensity display range",
       vso_item_z_scaling, true, true},
      {"PRINT", "PRINT: Output current graphics to PostScript file", print, true, true},
      {"EXCHANGE", "EXCHANGE: Swap current data with the \"memory\"", exchange, false, false},
      {"MASK", "MASK: Defined masked-off regions of the image", vso_item_mask, true, true},
      {"ZOOM IN", "ZOOM IN: Define smaller graphical display region", vso_item_zoom_in, true,
       false},
      {"DISPLAY", "DISPLAY: Further graphical display possibilities", vso_item_display, false,
       false},
      {"OPTIONS", "OPTIONS: Graphics display control menu", vso_item_options, false, true},
      {"1-D TRANSFORMS", "1-D TRANSFORMS: Choice of conversion of intensity and Q scales",
       transforms, true, false},
      {"UN-ZOOM", "UN-ZOOM: Zoom out to see more of the data", vso_item_unzoom, false, false},
      {"SPHERICAL MOD", "SPHERICAL MOD: I' = I * ABS(SIN(angle)) starting from Meridian",
       spherical_mod, true, false},
      {"MATHS", "MATHS: Maths operations, with scalars or element by element", maths, true,
       true},
      last,
  }};
}
constexpr SaxsMenu remember_menu = saxs_menu(
    {"REMEMBER ROI", "REMEMBER ROI: Remember region of interest between input images",
     remember_roi, false, false});
constexpr SaxsMenu forget_menu = saxs_menu(
    {"FORGET ROI", "FORGET ROI: Don't remember region of interest between input images",
     forget_roi, false, false});

// The choice stays for the run, the menu with it.
void set_roi(GsPass& p, bool remember) {
  gs_kept<SaxsKept>(p).remember_roi = remember;
  p.items = remember ? forget_menu : remember_menu;
}
void remember_roi(GsPass& p, int&) { set_roi(p, true); }
void forget_roi(GsPass& p, int&) { set_roi(p, false); }

const GsScreen screen{{1, 1, 0, 4, 15, 14}, draw, vso_click_data};

}  // namespace

void vso_gui_saxs(std::string& file_name, VsoDataSet& current, VsoDataSet& memory, int& status) {
  if (!vso_dimensions_ok(position, current, status)) return;
  auto& k = vso_diffraction_kept().saxs_interface;
  VsoGeometry& g = k.geometry;
  int key_result = 0;
  io_inq_lkeyvalue("REMEMBER_ROI", k.remember_roi, key_result, status);
  // The record is read once; entry and exit write all of it, so the keys
  // exist from the first visit on.
  vso_geometry_load(g, status);
  vso_geometry_store_all(g, status);
  GsPass pass(file_name, current, memory, k.remember_roi ? forget_menu : remember_menu, &k);
  pass.current_mask_shown = true;
  gs_interface(screen, pass, status);
  vso_geometry_store_all(g, status);
}
