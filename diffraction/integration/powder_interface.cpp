// "POWDER DIFFRACTION (2-D)": the menu interface for powder images: input,
// beam centre, tilt and calibration, detector correction, masking and
// integration to scans and cakes. It keeps its own copy of the experimental
// geometry while it runs: read from the settings keys on entry, written
// back on exit.
#include <cstdint>
#include <string>
#include <utility>

#include "detector/correction/detector_correction.h"
#include "diffraction/beam_centre/beam_centre_menu.h"
#include "diffraction/calibrant/calibrant.h"
#include "diffraction/diffraction_kept.h"
#include "diffraction/calibrant/tilt_centre.h"
#include "diffraction/diffraction_interfaces.h"
#include "diffraction/integration/cake_menu.h"
#include "diffraction/integration/integrate.h"
#include "diffraction/integration/powder_interface.h"
#include "display/display_commands.h"
#include "display/interface_items.h"
#include "io_menus/gui_image_io.h"
#include "graphics/devices.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/region_input.h"
#include "maths/region_arithmetic.h"
#include "plot/curve_styles.h"
#include "plot/graphs.h"
#include "plot/plot_settings.h"
#include "services/geometry_record.h"
#include "services/io_state.h"
#include "services/memory.h"
#include "services/status.h"

namespace {

using PowderKept = VsoDiffractionKept::PowderInterfaceKept;

constexpr float detector_gain = 1.0f;

const std::string welcome[10] = {"", "WELCOME TO THE POWDER", "", "DIFFRACTION GUI", "",
                                 "PRESS \"INPUT\" TO", "", "SELECT A DATA FILE", "", ""};
const std::string input_prompt[2] = {"SELECT FILE TO INPUT OF IMAGE DATA",
                                     "(click on \"HELP\" for list of formats)"};

void swap_mask_flags(GsPass& p) { std::swap(p.current_mask_shown, p.memory_mask_shown); }

// The correction, and the mask flags with the data when it exchanged the
// two sets.
void correction(GsPass& p, int& status) {
  if (p.memory.data == nullptr) return gs_warn_no_memory(status);
  const float* before = p.current.data;
  vso_gui_correction(p.file_name, p.current, p.memory, status);
  if (p.current.data != before) swap_mask_flags(p);
}

// The reader may fail after it has written part of the arrays: the data
// is then no longer what was defined.
void input(GsPass& p, int& status) {
  VsoDataSet& c = p.current;
  const VsoDataSetValues before(c);
  const bool succeeded = fio_gui_read(input_prompt, 0, p.file_name, c, status);
  if (!succeeded && c.defined && !before.unchanged(c)) c.defined = false;
  c.defined = c.defined || succeeded;
  if (c.defined) {
    c.xstrelm = 1;
    c.ystrelm = 1;
    c.xendelm = c.xnumdat;
    c.yendelm = c.ynumdat;
  }
  if (succeeded && status == st_good_value && p.memory.data != nullptr) correction(p, status);
}

// The refinements take the centre in metres; the interface keeps pixels.
void beam_centre(GsPass& p, int& status) {
  VsoDataSet& c = p.current;
  PowderKept& k = gs_kept<PowderKept>(p);
  VsoGeometry& g = k.geometry;
  if (!vso_geometry_pixels_usable(c.x_pixel_size, c.y_pixel_size)) {
    static const std::string sizes[1] = {"THE PIXEL SIZES MUST BE ABOVE ZERO"};
    return gs_fwarning(sizes, status);
  }
  float x = g.x_beam * c.x_pixel_size, y = g.y_beam * c.y_pixel_size;
  vso_beamcentre(true, true, true, k.beam_method, x, y, k.radius_1, k.radius_2, k.angle, k.error,
                 c, status);
  if (status == st_good_value && k.beam_method > 0) {
    g.x_beam = x / c.x_pixel_size;
    g.y_beam = y / c.y_pixel_size;
  }
}

void calibrant(GsPass& p, int& status) {
  VsoDataSet& c = p.current;
  PowderKept& k = gs_kept<PowderKept>(p);
  VsoGeometry& g = k.geometry;
  vso_calibrant(c, p.memory, g, detector_gain, k.polarisation_factor, status);
}

void tilt(GsPass& p, int& status) {
  VsoDataSet& c = p.current;
  PowderKept& k = gs_kept<PowderKept>(p);
  VsoGeometry& g = k.geometry;
  vso_tiltcentre(true, c, g, detector_gain, status);
}

void cake(GsPass& p, int& status) {
  PowderKept& k = gs_kept<PowderKept>(p);
  VsoGeometry& g = k.geometry;
  vso_cake(true, g, k.polarisation, k.polarisation_factor, k.correction_type,
           p.current_mask_shown, p.memory_mask_shown, p.current, p.memory, status);
}

// A scan is shown with automatic ranges and at least a line for curve 1;
// the flags follow the data only when the sets were exchanged (not after a
// cancel).
void integrate(GsPass& p, int& status) {
  PowderKept& k = gs_kept<PowderKept>(p);
  VsoGeometry& g = k.geometry;
  const float* image = p.current.data;
  vso_integrate(g, k.polarisation, k.polarisation_factor, k.correction_type, p.current,
                p.memory, status);
  if (status == st_good_value && p.current.data != image) vso_show_scan(p, status);
}

void help(GsPass&, int& status) { vso_gui_pdhelp(true, status); }

void draw(GsPass& p, int& status) { vso_draw_image_or_welcome(p, welcome, status); }

const GsItem menu_items[] = {
    {"EXIT", "EXIT: Exit menu", gs_item_exit, false, true},
    {"BEAM CENTRE", "BEAM CENTRE: Determine beam centre by a choice of methods", beam_centre, true,
     true},
    {"FULL", "FULL: View image of full data", vso_item_full, false, false},
    {"OUTPUT", "OUTPUT: Save data in an output file", vso_item_output, true, false},
    {"?", "?: This help on the menu choices", gs_item_list, false, false},
    {"CAKE", "CAKE: Versatile multiple 2-theta scans integration", cake, true, true},
    {"INPUT", "INPUT: Input data from a file on disk", input, false, false},
    {"TILT", "TILT: Fit tilt and beam centre to powder rings", tilt, true, true},
    {"HELP", "HELP: Help text on this graphical menu", help, false, false},
    {"CORRECTION", "CORRECTION: Spatial distortion correction", correction, true, false},
    {"INTEGRATE", "INTEGRATE: 2-D to 1-D 2-theta integration", integrate, true, false},
    {"Z-SCALING", "Z-SCALING: Automatic or user control of intensity display range",
     vso_item_z_scaling, true, true},
    {"PRINT", "PRINT: Output current graphics to PostScript file", vso_item_print, true, true},
    {"EXCHANGE", "EXCHANGE: Swap current data with the \"memory\"", vso_item_exchange, false,
     false},
    {"MASK", "MASK: Defined masked-off regions of the image", vso_item_mask, true, true},
    {"ZOOM IN", "ZOOM IN: Define smaller graphical display region", vso_item_zoom_in, true,
     false},
    {"CALIBRANT", "CALIBRANT: Refine wavelength, distance, tilt, etc from powder", calibrant,
     true, true},
    {"DISPLAY", "DISPLAY: Further graphical display possibilities", vso_item_display, false,
     false},
    {"OPTIONS", "OPTIONS: Graphics display control menu", vso_item_options, false, true},
    {"UN-ZOOM", "UN-ZOOM: Zoom out to see more of the data", vso_item_unzoom, false, false},
};

const GsScreen screen{{1, 1, 0, 4, 12, 10}, draw, vso_click_data};

}  // namespace

void vso_gui_pd(std::string& file_name, VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_GUI_PD V0.30";
  if (!vso_dimensions_ok(position, current, status)) return;
  auto& k = vso_diffraction_kept().powder_interface;
  VsoGeometry& g = k.geometry;
  // The record is read once; entry and exit write all of it, so the keys
  // exist from the first visit on.
  vso_geometry_load(g, status);
  vso_geometry_store_all(g, status);
  vso_ensure_mask(current, memory, vso_diffraction_kept().powder_own_mask, status);
  if (status != st_good_value) return;
  GsPass pass(file_name, current, memory, menu_items, &k);
  pass.current_mask_shown = true;
  gs_interface(screen, pass, status);
  if (status != st_good_value) return;
  vso_geometry_store_all(g, status);
}
