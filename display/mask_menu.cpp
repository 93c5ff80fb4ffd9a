// The MASK menu: the mask of the current data edited over its masked image.
#include <string>

#include "display/display_commands.h"
#include "display/intensity_scaling.h"
#include "display/mask_1d.h"
#include "display/mask_tools.h"
#include "display/zoom.h"
#include "formats/mask_file.h"
#include "graphics/devices.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/region_input.h"
#include "maths/region_arithmetic.h"
#include "plot/graphs.h"
#include "services/status.h"

namespace {

struct MaskItem {
  const char* item;
  const char* help;
};
const MaskItem mask_items[] = {
    {"EXIT", "EXIT: Exit from sub-menu"},
    {"?", "?: Display list of commands with short description"},
    {"CLEAR MASK", "CLEAR MASK: Un-mask all elements"},
    {"ZOOM IN", "ZOOM IN: Graphical region definition"},
    {"UN-ZOOM", "UN-ZOOM: Make region displayed bigger"},
    {"FULL UN-ZOOM", "FULL UN-ZOOM: View whole of data image"},
    {"MASK PEAKS (5)", "MASK PEAKS (5): Mask out peaks (Diameter 5 pixels)"},
    {"MASK PEAKS (9)", "MASK PEAKS (9): Mask out peaks (Diameter 9 pixels)"},
    {"MASK PEAKS (15)", "MASK PEAKS (15): Mask out peaks (Diameter 15 pixels)"},
    {"MASK PEAKS (27)", "MASK PEAKS (27): Mask out peaks (Diameter 27 pixels)"},
    {"MASK POLYGON", "MASK POLYGON: Coordinate definition of region to mask off"},
    {"UN-MASK POLYGON", "UN-MASK POLYGON: Coordinate definition of region to un-mask"},
    {"UPDATE DISPLAY", "UPDATE DISPLAY: Redraw image, including masked regions"},
    {"Z-SCALING", "Z-SCALING: Automatic or user control of intensity display range"},
    {"MASK ARC", "MASK ARC: Enter three coordinates plus width to define arc mask"},
    {"THRESHOLD MASK", "THRESHOLD MASK: Use data values to define masked pixels"},
    {"GROW MASK", "GROW MASK: Mask pixels touching masked pixels"},
    {"INVERT MASK", "INVERT MASK: Set masked elements to un-masked and vice versa"},
    {"LOAD MASK", "LOAD MASK: Input a previously saved mask from a selected file"},
    {"SAVE MASK", "SAVE MASK: Save current mask to a named output file"},
};
constexpr int num_items = sizeof(mask_items) / sizeof(mask_items[0]);

// The peak buttons and the radius each masks with.
struct PeakButton {
  const char* item;
  float radius;
};
const PeakButton peak_buttons[] = {{"MASK PEAKS (5)", 2.5f},
                                   {"MASK PEAKS (9)", 4.55f},
                                   {"MASK PEAKS (15)", 7.55f},
                                   {"MASK PEAKS (27)", 13.55f}};

// The mask file named last in the run, offered by LOAD MASK and SAVE MASK.
struct MaskMenuKept {
  std::string file_name = "venso.msk";
};
MaskMenuKept vso_mask_menu;

constexpr int x11_id = 1;

void draw_masked(const VsoDataSet& c, int& status) {
  if (dg_find_slot(x11_id) < 0) return;
  gs_mplot(true, c.xmaxdat, c.ymaxdat, c.data, c.mask, c.x_axis, c.y_axis, c.xstrelm, c.ystrelm,
           c.xendelm, c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel, status);
}

}  // namespace

void vso_mask(bool gui, VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_MASK V0.9";
  if (st_bad(position, status)) return;
  VsoDataSet& c = current;
  if (!c.defined || c.mask == nullptr) {
    const std::string warning[] = {"DATA NEEDED, BUT NONE IS DEFINED"};
    gs_fwarning(warning, status);
    return;
  }
  if (vso_mask_region_bad(position, c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm,
                          c.yendelm, status))
    return;
  if (c.xstrelm == c.xendelm || c.ystrelm == c.yendelm) {
    vso_1dmask(gui, c.xmaxdat, c.ymaxdat, c.xnumdat, c.ynumdat, c.data, c.x_axis, c.y_axis,
               c.title, c.xlabel, c.ylabel, c.zlabel, c.x_pixel_size, c.y_pixel_size, c.xstrelm,
               c.ystrelm, c.xendelm, c.yendelm, c.mask, status);
    return;
  }
  std::string items[num_items], helps[num_items];
  for (int k = 0; k < num_items; ++k) {
    items[k] = mask_items[k].item;
    helps[k] = mask_items[k].help;
  }
  int format = 0;
  gs_inq_windowformat(format, status);
  bool update_image = !gui, update_menu = true;

  while (status == st_good_value) {
    if (update_image) {
      draw_masked(c, status);
      update_menu = true;
    }
    if (update_menu) {
      if (format == 1 || format == 3)
        gs_set_menulayout(1, 1, 12, 17, status);
      else
        gs_set_menulayout(0, 4, 12, 17, status);
      gs_fmenu({}, items, status);
    }
    update_image = update_menu = true;
    std::string choice = "null";
    int input_type = 0;
    float x = 0.0f, y = 0.0f;
    if (!gs_interface_choice(items, input_type, choice, x, y, status)) break;
    const std::string word = choice.substr(0, choice.find_last_not_of(' ') + 1);
    bool leave = false;
    if (input_type == 0) {
      vso_click(x, y, update_image, update_menu, current, memory, status);
    } else if (input_type == -2) {
      update_image = update_menu = false;
    } else if (input_type != 1) {
      // The window changed: both are drawn again.
    } else if (word == "EXIT") {
      update_image = update_menu = false;
      leave = true;
    } else if (word == "?") {
      gs_message(helps, status);
    } else if (word == "CLEAR MASK") {
      ma_l1value(c.xmaxdat, c.ymaxdat, 1, 1, c.xnumdat, c.ynumdat, false, c.mask, status);
    } else if (word == "ZOOM IN") {
      vso_zoomin(current, memory, status);
    } else if (word == "UN-ZOOM") {
      gs_inp_unzoom(c.xnumdat, c.ynumdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, status);
    } else if (word == "FULL UN-ZOOM") {
      c.xstrelm = 1;
      c.ystrelm = 1;
      c.xendelm = c.xnumdat;
      c.yendelm = c.ynumdat;
    } else if (word.rfind("MASK PEAKS (", 0) == 0) {
      for (const PeakButton& b : peak_buttons)
        if (word == b.item)
          vso_maskpeaks(c.xmaxdat, c.ymaxdat, c.x_axis, c.y_axis, c.data, c.xstrelm, c.ystrelm,
                        c.xendelm, c.yendelm, c.xnumdat, c.ynumdat, b.radius, c.title, c.xlabel,
                        c.ylabel, c.zlabel, c.mask, status);
    } else if (word == "MASK POLYGON" || word == "UN-MASK POLYGON") {
      vso_maskpolygon(c.xmaxdat, c.ymaxdat, c.x_axis, c.y_axis, c.data, c.xstrelm, c.ystrelm,
                      c.xendelm, c.yendelm, word == "MASK POLYGON", c.title, c.xlabel, c.ylabel,
                      c.zlabel, c.mask, status);
    } else if (word == "UPDATE DISPLAY") {
    } else if (word == "Z-SCALING") {
      // The intensity-scaling menu draws the image itself.
      update_image = false;
      vso_gui_zscale(true, false, x, y, current, memory, status);
    } else if (word == "MASK ARC") {
      vso_maskarc(c.xmaxdat, c.ymaxdat, c.x_axis, c.y_axis, c.data, c.xstrelm, c.ystrelm,
                  c.xendelm, c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel, c.mask, status);
    } else if (word == "THRESHOLD MASK") {
      vso_maskthreshold(true, c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
                        c.data, c.mask, status);
    } else if (word == "GROW MASK") {
      vso_maskgrow(gui, c.xmaxdat, c.ymaxdat, c.xnumdat, c.ynumdat, c.xstrelm, c.ystrelm,
                   c.xendelm, c.yendelm, c.mask, status);
    } else if (word == "INVERT MASK") {
      vso_maskinvert(c.xmaxdat, c.ymaxdat, c.xnumdat, c.ynumdat, c.xstrelm, c.ystrelm, c.xendelm,
                     c.yendelm, c.mask, status);
    } else if (word == "LOAD MASK" || word == "SAVE MASK") {
      // The reader reports a file it refuses itself and leaves the mask.
      int retstat = 0;
      if (word == "LOAD MASK")
        fio_in_mask(gui, c.xmaxdat, c.ymaxdat, c.xnumdat, c.ynumdat, vso_mask_menu.file_name,
                    retstat, c.mask, status);
      else
        fio_out_mask(gui, c.xmaxdat, c.ymaxdat, c.xnumdat, c.ynumdat, vso_mask_menu.file_name,
                     retstat, c.mask, status);
    } else {
      update_image = update_menu = false;
    }
    if (status == st_escape_value) st_def_system(status);
    if (leave) break;
  }
  if (!gui) {
    const std::string returned[] = {"CONTROL RETURNED TO TERMINAL WINDOW"};
    int shown = st_good_value;
    gs_fprompt(returned, shown);
    gs_update(shown);
  }
}
