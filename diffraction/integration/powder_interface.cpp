// "POWDER DIFFRACTION (2-D)": the menu interface for the integration of
// powder images. It keeps its own copy of the experimental geometry while it
// runs: read from the settings keys on entry, written back on exit.
#include <string>

#include "diffraction/cake/cake_menu.h"
#include "diffraction/calibrant/calibrant.h"
#include "diffraction/diffraction_interfaces.h"
#include "diffraction/geometry/geometry_record.h"
#include "diffraction/integration/integrate.h"
#include "display/display_commands.h"
#include "display/intensity_scaling.h"
#include "display/zoom.h"
#include "formats/image_io.h"
#include "graphics/devices.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "plot/curve_styles.h"
#include "plot/graphs.h"
#include "plot/image_display.h"
#include "plot/plot_settings.h"
#include "services/io_state.h"
#include "services/status.h"

namespace {

// Values kept between visits for the run.
struct PowderKept {
  float x_beam = 500.0f, y_beam = 500.0f;
  float distance = 0.315f, wavelength = 1.54e-10f;
  float tilt_rotation = 0.0f, tilt_angle = 0.0f, detector_rotation = 0.0f;
  bool polarisation = true;
  float polarisation_factor = 0.99f;
  int correction_type = 1;
};
PowderKept vso_pd_kept;

struct PowderItem {
  const char* item;
  const char* help;
};
const PowderItem powder_items[] = {
    {"EXIT", "EXIT: Exit menu"},
    {"FULL", "FULL: View image of full data"},
    {"OUTPUT", "OUTPUT: Save data in an output file"},
    {"?", "?: This help on the menu choices"},
    {"CAKE", "CAKE: Versatile multiple 2-theta scans integration"},
    {"INPUT", "INPUT: Input data from a file on disk"},
    {"INTEGRATE", "INTEGRATE: 2-D to 1-D 2-theta integration"},
    {"Z-SCALING", "Z-SCALING: Automatic or user control of intensity display range"},
    {"PRINT", "PRINT: Output current graphics to PostScript file"},
    {"EXCHANGE", "EXCHANGE: Swap current data with the \"memory\""},
    {"ZOOM IN", "ZOOM IN: Define smaller graphical display region"},
    {"CALIBRANT", "CALIBRANT: Refine wavelength, distance, tilt, etc from powder"},
    {"DISPLAY", "DISPLAY: Further graphical display possibilities"},
};
constexpr int num_items = sizeof(powder_items) / sizeof(powder_items[0]);

const std::string welcome[10] = {"", "WELCOME TO THE POWDER", "", "DIFFRACTION GUI", "",
                                 "PRESS \"INPUT\" TO", "", "SELECT A DATA FILE", "", ""};
const std::string data_needed[1] = {"DATA NEEDED, BUT NONE IS DEFINED"};
const std::string no_memory[1] = {"MEMORY DOES NOT EXIST"};

// The reader works on a copy of the description: a cancelled or failed
// input that left the values alone changes nothing.
void input(std::string& file_name, VsoDataSet& c, int& status) {
  const VsoDataSetValues before(c);
  VsoDataSet read = c;
  bool read_defined = false;
  fio_input(c.xmaxdat, c.ymaxdat, file_name, c.variances_exist, read_defined, read.xnumdat,
            read.ynumdat, c.x_axis, c.y_axis, c.data, c.variances, read.title, read.xlabel,
            read.ylabel, read.zlabel, read.x_pixel_size, read.y_pixel_size, status);
  if (!read_defined && before.unchanged(c)) return;
  const bool was_defined = c.defined;
  c = read;
  c.defined = read_defined || (was_defined && before.unchanged(c));
  c.xstrelm = 1;
  c.ystrelm = 1;
  c.xendelm = c.xnumdat;
  c.yendelm = c.ynumdat;
  int draw_status = st_good_value;
  gs_set_idr(0.0f, 0.0f, static_cast<float>(c.xnumdat), static_cast<float>(c.ynumdat),
             draw_status);
}

}  // namespace

void vso_gui_pd(std::string& file_name, VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_GUI_PD V0.30";
  if (st_bad(position, status)) return;
  if (current.xmaxdat < 1) return st_set(st_mod_vso + 1, position, status);
  if (current.ymaxdat < 1) return st_set(st_mod_vso + 2, position, status);
  std::string items[num_items], helps[num_items];
  for (int k = 0; k < num_items; ++k) {
    items[k] = powder_items[k].item;
    helps[k] = powder_items[k].help;
  }
  bool current_mask_shown = true;
  bool memory_mask_shown = false;
  int format = 0;
  gs_inq_windowformat(format, status);
  float mx1 = 0.0f, my1 = 0.0f, mx2 = 0.0f, my2 = 0.0f;
  gs_inq_message(mx1, my1, mx2, my2, status);

  PowderKept& g = vso_pd_kept;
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
        if (dg_find_slot(1) >= 0)
          gs_mplot(false, c.xmaxdat, c.ymaxdat, c.data, current_mask_shown ? c.mask : nullptr,
                   c.x_axis, c.y_axis, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, c.title,
                   c.xlabel, c.ylabel, c.zlabel, status);
        graphics_type = current_mask_shown ? "masked_image" : "image";
      } else {
        gs_prompt(false, welcome, mx1, my1, mx2, my2, status);
      }
    }
    if (draw_menu) {
      if (format == 1 || format == 3)
        gs_set_menulayout(1, 1, 12, 10, status);
      else
        gs_set_menulayout(0, 4, 12, 10, status);
      gs_fmenu({}, items, status);
    }
    draw_data = true;
    draw_menu = true;
    bool needs_data = false;
    std::string choice = "null";
    int input_type = 0;
    float x = 0.0f, y = 0.0f;
    // Ended input, or no pointer and no typed answer: the interface gives way.
    if (!gs_interface_choice(items, input_type, choice, x, y, status)) break;
    if (input_type == 2) {
      // The window changed: everything is drawn again.
    } else if (input_type == -2 || choice == "null") {
      draw_data = false;
      draw_menu = false;
    } else if (input_type == 0) {
      if (c.defined) vso_click(x, y, draw_data, draw_menu, current, memory, status);
    } else if (choice == "EXIT") {
      draw_data = false;
      draw_menu = false;
      carry_on = false;
    } else if (choice == "?") {
      gs_message(helps, status);
    } else if (choice == "DISPLAY") {
      vso_display(graphics_type, current, memory, status);
    } else if (choice == "FULL") {
      vso_full(current, memory, status);
    } else if (choice == "ZOOM IN" || choice == "Z-SCALING" || choice == "PRINT") {
      if (!c.defined) {
        needs_data = true;
      } else if (choice == "ZOOM IN") {
        vso_zoomin(current, memory, status);
      } else if (choice == "Z-SCALING") {
        vso_gui_zscale(current_mask_shown, false, x, y, current, memory, status);
        draw_data = false;
      } else {
        VsoDataSet shown = current;
        if (!current_mask_shown) shown.mask = nullptr;
        vso_print(true, graphics_type, shown, memory, status);
        draw_data = false;
      }
    } else if (choice == "EXCHANGE") {
      if (memory.data == nullptr) {
        gs_fwarning(no_memory, status);
      } else {
        vso_swap_sets(current, memory);
        std::swap(current_mask_shown, memory_mask_shown);
      }
    } else if (choice == "INPUT") {
      input(file_name, current, status);
    } else if (choice == "INTEGRATE") {
      if (!c.defined) {
        needs_data = true;
      } else if (memory.data == nullptr) {
        gs_fwarning(no_memory, status);
      } else {
        const float* image = current.data;
        vso_integrate(g.distance, g.wavelength, g.polarisation, g.polarisation_factor,
                      g.correction_type, g.x_beam, g.y_beam, g.tilt_rotation, g.tilt_angle,
                      current, memory, status);
        // The flags follow the data only when the sets were exchanged (not
        // after a cancel).
        if (status == st_good_value && current.data != image) {
          gs_set_autoddr(true, true, true, true, status);
          bool line = false, markers = false, error_boxes = false;
          gs_inq_curvestyle(1, line, markers, error_boxes, status);
          if (!line && !markers) gs_set_curvestyle(1, true, markers, error_boxes, status);
          std::swap(current_mask_shown, memory_mask_shown);
        }
      }
    } else if (choice == "CAKE") {
      if (!c.defined) {
        needs_data = true;
      } else {
        vso_cake(true, g.distance, g.wavelength, g.polarisation, g.polarisation_factor,
                 g.correction_type, g.x_beam, g.y_beam, g.tilt_rotation, g.tilt_angle,
                 current_mask_shown, memory_mask_shown, current, memory, status);
      }
    } else if (choice == "CALIBRANT") {
      if (!c.defined) {
        needs_data = true;
      } else {
        // The refinement works in metres; the interface keeps pixels.
        constexpr float detector_gain = 1.0f;
        float x_beam = g.x_beam * c.x_pixel_size, y_beam = g.y_beam * c.y_pixel_size;
        vso_calibrant(true, current, memory, c.x_pixel_size, c.y_pixel_size, detector_gain,
                      g.distance, g.polarisation_factor, x_beam, y_beam, g.wavelength,
                      g.tilt_rotation, g.tilt_angle, status);
        g.x_beam = x_beam / c.x_pixel_size;
        g.y_beam = y_beam / c.y_pixel_size;
        draw_data = false;
      }
    } else if (choice == "OUTPUT") {
      if (!c.defined) {
        needs_data = true;
      } else {
        fio_output(file_name, c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
                   c.x_axis, c.y_axis, c.data, c.variances, c.title, c.xlabel, c.ylabel,
                   c.zlabel, c.variances_exist, c.x_pixel_size, c.y_pixel_size, status);
      }
    }
    if (needs_data) {
      gs_fwarning(data_needed, status);
      draw_menu = true;
    }
    if (io_dbdb.end_of_input) {
      st_def_system(status);
      break;
    }
    if (status == st_escape_value) st_def_system(status);
  }
  if (status != st_good_value) return;
  vso_set_geometry(true, g.x_beam, g.y_beam, g.distance, g.wavelength, g.tilt_rotation,
                   g.tilt_angle, g.detector_rotation, status);
}
