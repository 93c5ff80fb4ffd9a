// "SAXS / GISAXS": the menu interface for small-angle and grazing-incidence
// scattering. It keeps its own copy of the experimental geometry while it
// runs: read from the settings keys on entry, written back on exit.
#include <cstdio>
#include <string>
#include <utility>

#include "diffraction/beam_centre/beam_centre_menu.h"
#include "diffraction/cake/cake_menu.h"
#include "diffraction/diffraction_interfaces.h"
#include "diffraction/geometry/geometry_record.h"
#include "diffraction/integration/integrate.h"
#include "diffraction/saxs/intensity_transforms.h"
#include "diffraction/saxs/projection_scan.h"
#include "diffraction/saxs/saxs_interface.h"
#include "diffraction/saxs/spherical_modulation.h"
#include "display/display_commands.h"
#include "formats/gui_image_io.h"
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
#include "services/settings_store.h"
#include "services/status.h"

namespace {

constexpr const char* position = "Subroutine VSO_GUI_SAXS V0.12";

struct MenuItem {
  const char* item;
  const char* help;
};

constexpr MenuItem remember_item{"REMEMBER ROI",
                                 "REMEMBER ROI: Remember region of interest between input images"};
constexpr MenuItem forget_item{"FORGET ROI",
                               "FORGET ROI: Don't remember region of interest between input images"};

constexpr int num_items = 23;
constexpr MenuItem saxs_items[num_items - 1] = {
    {"EXIT", "EXIT: Exit menu"},
    {"BEAM CENTRE", "BEAM CENTRE: Determine beam centre by a choice of methods"},
    {"FULL", "FULL: View image of full data"},
    {"OUTPUT", "OUTPUT: Save data in an output file"},
    {"?", "?: This help on the menu choices"},
    {"CAKE", "CAKE: Versatile multiple 2-theta scans integration"},
    {"INPUT", "INPUT: Input data from a file on disk"},
    {"NORMALISE", "NORMALISE: Apply intensity normalisation corrections"},
    {"HELP", "HELP: Help text on this grphical menu"},
    {"PROJECTION", "PROJECTION: Integrate rectangular region to 1-D scan"},
    {"INTEGRATE", "INTEGRATE: 2-D to 1-D 2-theta integration"},
    {"Z-SCALING", "Z-SCALING: Automatic or user control of intensity display range"},
    {"PRINT", "PRINT: Output current graphics to PostScript file"},
    {"EXCHANGE", "EXCHANGE: Swap current data with the \"memory\""},
    {"MASK", "MASK: Defined masked-off regions of the image"},
    {"ZOOM IN", "ZOOM IN: Define smaller graphical display region"},
    {"DISPLAY", "DISPLAY: Further graphical display possibilities"},
    {"OPTIONS", "OPTIONS: Graphics display control menu"},
    {"1-D TRANSFORMS", "1-D TRANSFORMS: Choice of conversion of intensity and Q scales"},
    {"UN-ZOOM", "UN-ZOOM: Zoom out to see more of the data"},
    {"SPHERICAL MOD", "SPHERICAL MOD: I' = I * ABS(SIN(angle)) starting from Meridian"},
    {"MATHS", "MATHS: Maths operations, with scalars or element by element"},
};

// Values kept between visits for the run.
struct SaxsKept {
  float x_beam = 500.0f, y_beam = 500.0f;
  float distance = 0.315f, wavelength = 1.54e-10f;
  float tilt_rotation = 0.0f, tilt_angle = 0.0f, detector_rotation = 0.0f;
  bool polarisation = true;
  float polarisation_factor = 0.99f;
  int correction_type = 1;
  bool remember_roi = false;
};
SaxsKept vso_saxs_kept;

const std::string welcome[10] = {"", "WELCOME TO THE SAXS /", "", "    GISAXS GUI", "",
                                 "PRESS \"INPUT\" TO",  "", "SELECT A DATA FILE", "", ""};
const std::string data_needed[1] = {"DATA NEEDED, BUT NONE IS DEFINED"};
const std::string not_implemented[1] = {"NOT YET IMPLEMENTED"};
const std::string input_prompt[2] = {"SELECT FILE TO INPUT OF IMAGE DATA",
                                     "(click on \"HELP\" for list of formats)"};

bool window_open() { return dg_find_slot(1) >= 0; }

// The items that do nothing without data.
bool needs_data(const std::string& choice) {
  static const char* const needing[] = {"BEAM CENTRE", "OUTPUT",     "CAKE",     "PROJECTION",
                                        "INTEGRATE",   "Z-SCALING",  "PRINT",    "MASK",
                                        "ZOOM IN",     "1-D TRANSFORMS", "SPHERICAL MOD", "MATHS"};
  for (const char* item : needing)
    if (choice == item) return true;
  return false;
}

// A 1-D result is shown with automatic ranges and at least a line for
// curve 1; the image it came from now lies in the memory.
void after_scan(bool& current_mask_shown, bool& memory_mask_shown, int& status) {
  gs_set_autoddr(true, true, true, true, status);
  bool line = false, markers = false, error_boxes = false;
  gs_inq_curvestyle(1, line, markers, error_boxes, status);
  if (!line && !markers) gs_set_curvestyle(1, true, markers, error_boxes, status);
  std::swap(current_mask_shown, memory_mask_shown);
}

// INPUT: the file selection and the reader; then the region of interest is
// the whole of the data unless it is remembered and still fits.
void input(std::string& file_name, VsoDataSet& c, bool remember_roi, int& status) {
  // The flag stays as it was after a cancel and falls after a failed read.
  fio_gui_input(input_prompt, 0, c.xmaxdat, c.ymaxdat, c.variances_exist, c.defined, file_name,
                c.xnumdat, c.ynumdat, c.x_axis, c.y_axis, c.data, c.variances, c.title,
                c.xlabel, c.ylabel, c.zlabel, c.x_pixel_size, c.y_pixel_size, status);
  if (!c.defined) return;
  if (!remember_roi || c.xendelm > c.xnumdat || c.yendelm > c.ynumdat || c.xstrelm < 1 ||
      c.ystrelm < 1 || c.xstrelm > c.xendelm || c.ystrelm > c.yendelm) {
    c.xstrelm = 1;
    c.ystrelm = 1;
    c.xendelm = c.xnumdat;
    c.yendelm = c.ynumdat;
  }
}

}  // namespace

void vso_gui_saxs(std::string& file_name, VsoDataSet& current, VsoDataSet& memory, int& status) {
  if (st_bad(position, status)) return;
  if (current.xmaxdat < 1) return st_set(st_mod_vso + 1, position, status);
  if (current.ymaxdat < 1) return st_set(st_mod_vso + 2, position, status);
  SaxsKept& g = vso_saxs_kept;
  int format = 0;
  gs_inq_windowformat(format, status);
  bool current_mask_shown = true;
  bool memory_mask_shown = false;

  int key_result = 0;
  io_inq_lkeyvalue("REMEMBER_ROI", g.remember_roi, key_result, status);
  std::string items[num_items], helps[num_items];
  for (int k = 0; k < num_items - 1; ++k) {
    items[k] = saxs_items[k].item;
    helps[k] = saxs_items[k].help;
  }
  auto roi_item = [&] {
    const MenuItem& item = g.remember_roi ? forget_item : remember_item;
    items[num_items - 1] = item.item;
    helps[num_items - 1] = item.help;
  };
  roi_item();

  float mx1 = 0.0f, my1 = 0.0f, mx2 = 0.0f, my2 = 0.0f;
  gs_inq_message(mx1, my1, mx2, my2, status);
  bool defined = false;
  vso_inq_geometry(defined, g.x_beam, g.y_beam, g.distance, g.wavelength, g.tilt_rotation,
                   g.tilt_angle, g.detector_rotation, status);
  vso_set_geometry(true, g.x_beam, g.y_beam, g.distance, g.wavelength, g.tilt_rotation,
                   g.tilt_angle, g.detector_rotation, status);
  std::string graphics_type = "image";

  bool draw_data = true;
  bool draw_menu = true;
  bool carry_on = true;
  while (carry_on && status == st_good_value) {
    VsoDataSet& c = current;
    if (draw_data) {
      if (c.defined) {
        // Without a window (graphics off) there is nothing to draw the data in.
        if (window_open())
          gs_mplot(current_mask_shown, c.xmaxdat, c.ymaxdat, c.data, c.mask, c.x_axis, c.y_axis,
                   c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, c.title, c.xlabel, c.ylabel,
                   c.zlabel, status);
        graphics_type = current_mask_shown ? "masked_image" : "image";
      } else {
        gs_prompt(false, welcome, mx1, my1, mx2, my2, status);
      }
    }
    if (draw_menu) {
      if (format == 1 || format == 3)
        gs_set_menulayout(1, 1, 15, 14, status);
      else
        gs_set_menulayout(0, 4, 15, 14, status);
      gs_fmenu({}, items, status);
    }
    draw_data = true;
    draw_menu = true;
    bool need_data = false;
    std::string choice = "null";
    int input_type = 0;
    float x = 0.0f, y = 0.0f;
    // Ended input, or no pointer and no typed answer: the interface gives way.
    if (!gs_interface_choice(items, input_type, choice, x, y, status)) break;
    if (status != st_good_value) {
      // Handled below with the other bad values.
    } else if (input_type == 2) {
      // The window changed: everything is drawn again.
    } else if (input_type == -2 || input_type == -1 || choice == "null") {
      draw_data = false;
      draw_menu = false;
    } else if (input_type == 0) {
      if (c.defined) vso_click(x, y, draw_data, draw_menu, current, memory, status);
    } else if (!c.defined && needs_data(choice)) {
      need_data = true;
    } else if (choice == "EXIT") {
      draw_data = false;
      draw_menu = false;
      carry_on = false;
    } else if (choice == "BEAM CENTRE") {
      // The menu works in metres: data coordinate times pixel size.
      if (!(c.x_pixel_size > 0.0f) || !(c.y_pixel_size > 0.0f)) {
        static const std::string sizes[1] = {"THE PIXEL SIZES MUST BE ABOVE ZERO"};
        gs_fwarning(sizes, status);
        continue;
      }
      float xb = g.x_beam * c.x_pixel_size, yb = g.y_beam * c.y_pixel_size;
      float radius_1 = 0, radius_2 = 0, angle = 0, error = 0;
      int method = 0;
      vso_beamcentre(true, current_mask_shown, false, method, xb, yb, radius_1, radius_2, angle,
                     error, current, status);
      if (status == st_good_value) {
        g.x_beam = xb / c.x_pixel_size;
        g.y_beam = yb / c.y_pixel_size;
      }
      draw_data = false;
    } else if (choice == "FULL") {
      if (c.defined) vso_full(current, memory, status);
    } else if (choice == "OUTPUT") {
      fio_gui_output(file_name, c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm,
                     c.yendelm, c.x_axis, c.y_axis, c.data, c.variances, c.title, c.xlabel,
                     c.ylabel, c.zlabel, c.variances_exist, c.x_pixel_size, c.y_pixel_size,
                     status);
    } else if (choice == "?") {
      gs_message(helps, status);
    } else if (choice == "CAKE") {
      vso_cake(true, g.distance, g.wavelength, g.polarisation, g.polarisation_factor,
               g.correction_type, g.x_beam, g.y_beam, g.tilt_rotation, g.tilt_angle,
               current_mask_shown, memory_mask_shown, current, memory, status);
      draw_data = false;
    } else if (choice == "INPUT") {
      input(file_name, current, g.remember_roi, status);
    } else if (choice == "NORMALISE") {
      gs_fwarning(not_implemented, status);
    } else if (choice == "HELP") {
      vso_gui_saxshelp(true, status);
    } else if (choice == "PROJECTION") {
      vso_gui_projection(current_mask_shown, g.distance, g.wavelength, g.x_beam, g.y_beam,
                         g.tilt_rotation, g.tilt_angle, current, memory, status);
      // Only a scan made now is exchanged (not the memory of earlier work
      // after a cancel).
      if (status == st_good_value && memory.defined) {
        vso_swap_sets(current, memory);
        after_scan(current_mask_shown, memory_mask_shown, status);
      }
    } else if (choice == "INTEGRATE") {
      const float* image = current.data;
      vso_integrate(g.distance, g.wavelength, g.polarisation, g.polarisation_factor,
                    g.correction_type, g.x_beam, g.y_beam, g.tilt_rotation, g.tilt_angle,
                    current, memory, status);
      // The flags follow the data only when the sets were exchanged.
      if (status == st_good_value && current.data != image)
        after_scan(current_mask_shown, memory_mask_shown, status);
    } else if (choice == "Z-SCALING") {
      vso_gui_zscale(current_mask_shown, false, x, y, current, memory, status);
      draw_data = false;
    } else if (choice == "PRINT") {
      vso_print(true, graphics_type, current, memory, status);
      draw_data = false;
    } else if (choice == "EXCHANGE") {
      if (memory.data != nullptr) {
        vso_swap_sets(current, memory);
        std::swap(current_mask_shown, memory_mask_shown);
      }
    } else if (choice == "MASK") {
      vso_mask(true, current, memory, status);
      current_mask_shown = true;
      draw_data = false;
    } else if (choice == "ZOOM IN") {
      vso_zoomin(current, memory, status);
    } else if (choice == "DISPLAY") {
      vso_display(graphics_type, current, memory, status);
    } else if (choice == "OPTIONS") {
      vso_options(graphics_type, current, memory, status);
      draw_data = false;
    } else if (choice == "1-D TRANSFORMS") {
      bool transformed = false;
      vso_1dtransforms(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
                       c.x_axis, c.y_axis, c.data, transformed, status);
      if (transformed) ma_write_stdout("Transformation completed");
    } else if (choice == "UN-ZOOM") {
      if (c.defined)
        gs_inp_unzoom(c.xnumdat, c.ynumdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, status);
    } else if (choice == "SPHERICAL MOD") {
      vso_spherical_mod(c.xmaxdat, c.ymaxdat, c.title, c.xlabel, c.ylabel, c.zlabel, c.xnumdat,
                        c.ynumdat, c.x_axis, c.y_axis, c.xstrelm, c.ystrelm, c.xendelm,
                        c.yendelm, g.x_beam, g.y_beam, c.data, status);
    } else if (choice == "MATHS") {
      vso_gui_maths(current, memory, status);
      draw_data = false;
    } else if (choice == "REMEMBER ROI" || choice == "FORGET ROI") {
      g.remember_roi = choice == "REMEMBER ROI";
      roi_item();
    }
    if (need_data) {
      gs_fwarning(data_needed, status);
      draw_menu = true;
    }
    if (io_dbdb.end_of_input) {
      st_def_system(status);
      break;
    }
    if (status == st_escape_value) st_def_system(status);
  }
  vso_set_geometry(true, g.x_beam, g.y_beam, g.distance, g.wavelength, g.tilt_rotation,
                   g.tilt_angle, g.detector_rotation, status);
}
