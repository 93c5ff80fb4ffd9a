// The MASK menu: the mask of the current data edited over its masked image.
#include <string>

#include "display/display_commands.h"
#include "display/display_kept.h"
#include "display/intensity_scaling.h"
#include "display/interface_items.h"
#include "display/mask_1d.h"
#include "display/mask_tools.h"
#include "display/zoom.h"
#include "formats/codecs/mask_file.h"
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

constexpr int x11_id = 1;

// Draws the region of the data with its mask, or does nothing when the graphics device is not
// open.
void draw_masked(const VsoDataSet& c, int& status) {
  if (dg_find_slot(x11_id) < 0) return;
  gs_mplot(true, c.xmaxdat, c.ymaxdat, c.data, c.mask, c.x_axis, c.y_axis, c.xstrelm, c.ystrelm,
           c.xendelm, c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel, status);
}

// Whether the menu was entered from a graphical interface.
struct MaskPass {
  // Read back through gs_kept by grow, load_mask and save_mask, which pass it on to the tools they
  // call. The handlers threshold and z_scaling pass true instead.
  bool gui;
};

// Clears the whole defined data, whatever part of it is displayed.
void clear_mask(GsPass& p, int& status) {
  VsoDataSet& c = p.current;
  ma_l1value(c.xmaxdat, c.ymaxdat, 1, 1, c.xnumdat, c.ynumdat, false, c.mask, status);
}

void unzoom(GsPass& p, int& status) {
  VsoDataSet& c = p.current;
  gs_inp_unzoom(c.xnumdat, c.ynumdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, status);
}

void mask_peaks(GsPass& p, float radius, int& status) {
  vso_maskpeaks(p.current, radius, status);
}
// A disc of radius 2.5 about a pixel centre takes in offsets -2 to 2 along an axis, hence 5 pixels
// across. In the same way 4.55 gives 9, 7.55 gives 15 and 13.55 gives 27.
void peaks_5(GsPass& p, int& status) { mask_peaks(p, 2.5f, status); }
void peaks_9(GsPass& p, int& status) { mask_peaks(p, 4.55f, status); }
void peaks_15(GsPass& p, int& status) { mask_peaks(p, 7.55f, status); }
void peaks_27(GsPass& p, int& status) { mask_peaks(p, 13.55f, status); }

// The flag is the value for the elements inside the polygon: true masks them, false un-masks them.
void polygon(GsPass& p, bool mask, int& status) {
  vso_maskpolygon(p.current, mask, status);
}
void mask_polygon(GsPass& p, int& status) { polygon(p, true, status); }
void unmask_polygon(GsPass& p, int& status) { polygon(p, false, status); }
// Has nothing to change: the picture comes from draw, the screen's own drawing routine, and not
// from this handler.
void update_display(GsPass&, int&) {}

// The intensity-scaling menu draws the image itself.
void z_scaling(GsPass& p, int& status) {
  vso_gui_zscale(true, false, p.x, p.y, p.current, p.memory, status);
}

void mask_arc(GsPass& p, int& status) {
  vso_maskarc(p.current, status);
}
// Works on the displayed region, so zooming in first confines the thresholding to that part.
void threshold(GsPass& p, int& status) {
  VsoDataSet& c = p.current;
  vso_maskthreshold(true, c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
                    c.data, c.mask, status);
}
// The defined size goes along with the region because masked elements just outside the displayed
// part can still grow into it.
void grow(GsPass& p, int& status) {
  VsoDataSet& c = p.current;
  vso_maskgrow(gs_kept<MaskPass>(p).gui, c.xmaxdat, c.ymaxdat, c.xnumdat, c.ynumdat, c.xstrelm,
               c.ystrelm, c.xendelm, c.yendelm, c.mask, status);
}
void invert(GsPass& p, int& status) {
  VsoDataSet& c = p.current;
  vso_maskinvert(c.xmaxdat, c.ymaxdat, c.xnumdat, c.ynumdat, c.xstrelm, c.ystrelm, c.xendelm,
                 c.yendelm, c.mask, status);
}

// The reader reports a file it refuses itself and leaves the mask.
void load_mask(GsPass& p, int& status) {
  VsoDataSet& c = p.current;
  // Required by the reader's signature but not looked at here; what reaches the menu is status
  // alone.
  int retstat = 0;
  fio_in_mask(gs_kept<MaskPass>(p).gui, c.xmaxdat, c.ymaxdat, c.xnumdat, c.ynumdat,
              vso_display_kept().mask_file_name, retstat, c.mask, status);
}
// No region is passed, so the current zoom does not limit what is saved. The file name kept with
// the display settings is the same one load_mask uses.
void save_mask(GsPass& p, int& status) {
  VsoDataSet& c = p.current;
  int retstat = 0;
  fio_out_mask(gs_kept<MaskPass>(p).gui, c.xmaxdat, c.ymaxdat, c.xnumdat, c.ynumdat,
               vso_display_kept().mask_file_name, retstat, c.mask, status);
}

void draw(GsPass& p, int& status) {
  draw_masked(p.current, status);
  p.draw_menu = true;
}

// The last flag is true for EXIT and for Z-SCALING, whose handler draws the image itself; a new
// item that leaves the drawing to the screen takes false.
const GsItem mask_items[] = {
    {"EXIT", "EXIT: Exit from sub-menu", gs_item_exit, false, true},
    {"?", "?: Display list of commands with short description", gs_item_list, false, false},
    {"CLEAR MASK", "CLEAR MASK: Un-mask all elements", clear_mask, false, false},
    {"ZOOM IN", "ZOOM IN: Graphical region definition", vso_item_zoom_in, false, false},
    {"UN-ZOOM", "UN-ZOOM: Make region displayed bigger", unzoom, false, false},
    {"FULL UN-ZOOM", "FULL UN-ZOOM: View whole of data image", vso_item_whole_region, false, false},
    {"MASK PEAKS (5)", "MASK PEAKS (5): Mask out peaks (Diameter 5 pixels)", peaks_5, false,
     false},
    {"MASK PEAKS (9)", "MASK PEAKS (9): Mask out peaks (Diameter 9 pixels)", peaks_9, false,
     false},
    {"MASK PEAKS (15)", "MASK PEAKS (15): Mask out peaks (Diameter 15 pixels)", peaks_15, false,
     false},
    {"MASK PEAKS (27)", "MASK PEAKS (27): Mask out peaks (Diameter 27 pixels)", peaks_27, false,
     false},
    {"MASK POLYGON", "MASK POLYGON: Coordinate definition of region to mask off", mask_polygon,
     false, false},
    {"UN-MASK POLYGON", "UN-MASK POLYGON: Coordinate definition of region to un-mask",
     unmask_polygon, false, false},
    {"UPDATE DISPLAY", "UPDATE DISPLAY: Redraw image, including masked regions", update_display,
     false, false},
    {"Z-SCALING", "Z-SCALING: Automatic or user control of intensity display range", z_scaling,
     false, true},
    {"MASK ARC", "MASK ARC: Enter three coordinates plus width to define arc mask", mask_arc,
     false, false},
    {"THRESHOLD MASK", "THRESHOLD MASK: Use data values to define masked pixels", threshold,
     false, false},
    {"GROW MASK", "GROW MASK: Mask pixels touching masked pixels", grow, false, false},
    {"INVERT MASK", "INVERT MASK: Set masked elements to un-masked and vice versa", invert,
     false, false},
    {"LOAD MASK", "LOAD MASK: Input a previously saved mask from a selected file", load_mask,
     false, false},
    {"SAVE MASK", "SAVE MASK: Save current mask to a named output file", save_mask, false,
     false},
};

}  // namespace

// Edits the mask of the current data in place. The checks run from the data to its region, then a
// region one element wide goes to the 1-D editor and the rest to the image menu.
void vso_mask(bool gui, VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_MASK V0.9";
  if (st_bad(position, status)) return;
  VsoDataSet& c = current;
  // A missing mask gets the same warning as missing data. No mask is made here, so the caller must
  // provide one beforehand, for instance through vso_ensure_mask.
  if (!c.defined || c.mask == nullptr) {
    const std::string warning[] = {"DATA NEEDED, BUT NONE IS DEFINED"};
    gs_fwarning(warning, status);
    return;
  }
  if (!vso_region_ok(position, c, status)) return;
  // Tested after the region check, so equal limits do mean a valid single column or row: columns
  // 5..5 with rows 1..100 are edited as a graph of column 5. The region is passed by reference, so
  // a zoom made there stays in the current data set.
  if (c.xstrelm == c.xendelm || c.ystrelm == c.yendelm) {
    vso_1dmask(gui, c.xmaxdat, c.ymaxdat, c.xnumdat, c.ynumdat, c.data, c.x_axis, c.y_axis,
               c.title, c.xlabel, c.ylabel, c.zlabel, c.x_pixel_size, c.y_pixel_size, c.xstrelm,
               c.ystrelm, c.xendelm, c.yendelm, c.mask, status);
    return;
  }
  // From the keyboard there is no image under the menu yet.
  GsScreen screen{{1, 1, 0, 4, 12, 17}, draw, vso_click_always, !gui};
  // Lives on this stack frame and is handed over by address, so it has to outlast the pass. The
  // handlers fetch it as MaskPass, and the type given here must stay the same as theirs.
  MaskPass kept{gui};
  std::string no_file;
  GsPass pass(no_file, current, memory, mask_items, &kept);
  gs_interface(screen, pass, status);
  if (!gui) {
    const std::string returned[] = {"CONTROL RETURNED TO TERMINAL WINDOW"};
    // A separate status lets the closing message be tried after a failed menu and keeps its own
    // outcome from the caller.
    int shown = st_good_value;
    gs_fprompt(returned, shown);
    gs_update(shown);
  }
}
