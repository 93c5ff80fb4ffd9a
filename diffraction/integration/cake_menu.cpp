// The CAKE screen.
#include "diffraction/integration/cake_menu.h"

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "diffraction/beam_centre/beam_centre_menu.h"
#include "diffraction/diffraction_kept.h"
#include "diffraction/integration/cake_integration.h"
#include "diffraction/integration/cake_region.h"
#include "display/display_commands.h"
#include "display/interface_items.h"
#include "graphics/devices.h"
#include "graphics/window_control.h"
#include "graphics/workstations.h"
#include "gui/coordinate_input.h"
#include "gui/graphics_open.h"
#include "gui/interface_driver.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/region_input.h"
#include "gui/value_input.h"
#include "plot/graphs.h"
#include "plot/image_display.h"
#include "services/io_state.h"
#include "services/pager.h"
#include "services/pi.h"
#include "services/settings_store.h"
#include "services/status.h"

namespace {

// Lets the user set a sector of the displayed image by clicks and re-bin it. vso_cake copies the
// held sector and the caller's corrections into one CakeVisit and hands its address to the GsPass;
// gs_interface then runs the handlers of cake_items, which edit that request and the current and
// memory data sets. When the loop ends, vso_cake copies the sector back to the kept record and the
// corrections and mask flags to the caller. The handlers share the kept outline_shown flag, which
// has to match what is on the display, because draw_sector uses it to decide whether an old
// outline must be removed first.
constexpr int x11_id = 1;
constexpr float whole_turn = vso_two_pi;


using CakeScreenKept = VsoDiffractionKept::CakeScreenKept;
// Gives a reference into the record kept for the run, so what a handler writes through it outlives
// the visit.
CakeScreenKept& vso_cake_screen() { return vso_diffraction_kept().cake_screen; }

const std::string no_data[10] = {"", "THERE IS NO DATA",        "", "IN THE MAIN PROGRAM",
                                 "", "ARRAY. (USE \"EXCHANGE\"", "", "OR \"EXIT\")",
                                 "", ""};
const std::string returned[1] = {"CONTROL RETURNED TO TERMINAL WINDOW"};


// Without an open window this does nothing and leaves the status as it was. A mask that is not
// shown goes to the plot as null, though the data set still holds it.
void draw_data(bool mask_shown, VsoDataSet& c, int& status) {
  if (!dg_window_open()) return;
  gs_mplot(mask_shown, c.xmaxdat, c.ymaxdat, c.data, mask_shown ? c.mask : nullptr, c.x_axis,
           c.y_axis, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, c.title, c.xlabel, c.ylabel,
           c.zlabel, status);
}

// A sector over the displayed image; `erase` removes the outline drawn
// before, which is only on the display while it is shown.
void draw_sector(bool erase, const VsoGeometry& g, const VsoScanRequest& sector,
                 const VsoDataSet& c, int& status) {
  vso_draw_cake(erase, c.x_pixel_size, c.y_pixel_size, g.x_beam, g.y_beam, sector.start_azimuth,
                sector.end_azimuth, sector.inner_limit, sector.outer_limit, status);
}

// The caller's geometry for one visit of the screen, and the request the
// visit edits: the held sector and the caller's corrections, which go back
// to the screen's record and to the caller when the visit ends.
struct CakeVisit {
  bool gui;
  // A reference, so a new beam centre reaches the caller at once, even when the visit ends on a
  // bad status. The request below is a copy and has to be written back.
  VsoGeometry& geometry;
  VsoScanRequest request;
};

// The pass holds the address of the CakeVisit local to vso_cake, so this is valid only from
// handlers run during that call, and the type named here must stay the type of that object.
CakeVisit& visit(GsPass& p) { return gs_kept<CakeVisit>(p); }

// The sector buttons warn without data and leave the image as it is.
bool refused(GsPass& p, int& status) {
  if (!gs_refuse_without_data(p, status)) return false;
  p.draw_data = false;
  return true;
}

// The image goes first and the outline over it. Erase is false because the outline is being put on
// a newly drawn image, with no earlier one to take off.
void draw(GsPass& p, int& status) {
  if (!p.current.defined) return gs_fprompt(no_data, status);
  draw_data(p.current_mask_shown, p.current, status);
  if (vso_cake_screen().outline_shown)
    draw_sector(false, visit(p).geometry, visit(p).request, p.current, status);
}

// Without data a click redraws nothing.
void click(GsPass& p, int& status) {
  if (p.current.defined) return vso_click_always(p, status);
  p.draw_data = p.draw_menu = false;
}

void help(GsPass& p, int& status) { vso_cakehelp(visit(p).gui, status); }

void beam_centre(GsPass& p, int& status) {
  if (refused(p, status)) return;
  p.draw_data = false;
  VsoDataSet& c = p.current;
  CakeVisit& v = visit(p);
  CakeScreenKept& k = vso_cake_screen();
  int method = 0;
  // The record keeps the beam centre in pixels, while vso_beamcentre is given distances: pixel
  // 1024 with a pixel size of 0.0001 goes in as 0.1024 and is divided by the same size on the way
  // back. The sizes are those of the data set, not of the geometry record.
  float xm = v.geometry.x_beam * c.x_pixel_size, ym = v.geometry.y_beam * c.y_pixel_size;
  float r1 = 0, r2 = 0, angle = 0, error = 0;
  vso_beamcentre(true, true, true, method, xm, ym, r1, r2, angle, error, c, status);
  // Leaving here on an escape or an error keeps the old beam centre and the outline already drawn.
  if (status != st_good_value) return;
  v.geometry.x_beam = xm / c.x_pixel_size;
  v.geometry.y_beam = ym / c.y_pixel_size;
  // The flag is passed as it stood before this drawing, so an outline on the display is erased and
  // a missing one is not. It may be set only afterwards.
  draw_sector(k.outline_shown, v.geometry, v.request, c, status);
  k.outline_shown = true;
}

void integrate(GsPass& p, int& status) {
  if (refused(p, status)) return;
  CakeVisit& v = visit(p);
  CakeScreenKept& k = vso_cake_screen();
  int return_code = 0;
  vso_cal_cake(v.geometry, v.request, return_code, p.current, p.memory, status);
  // A non-zero return code with a good status also ends the command without a swap, so the image
  // stays current.
  if (status != st_good_value || return_code != 0) return;
  // The cake was worked out into the memory set; the swap makes it current and keeps the source
  // image in the memory. The mask flags change places too, so that each stays with its own data.
  vso_swap_sets(p.current, p.memory);
  std::swap(p.current_mask_shown, p.memory_mask_shown);
  // The sector outlines the source image, so it must not be drawn over the cake.
  k.outline_shown = false;
}

// The outline follows the data it was drawn over.
void exchange(GsPass& p, int& status) {
  if (p.memory.data == nullptr) return gs_warn_no_memory(status);
  vso_swap_sets(p.current, p.memory);
  std::swap(p.current_mask_shown, p.memory_mask_shown);
  // After INTEGRATE the flag is false for the cake; one EXCHANGE brings the image back and makes
  // it true, the next makes it false again.
  vso_cake_screen().outline_shown = !vso_cake_screen().outline_shown;
}


// One of the four limits of the sector from a clicked point; the azimuths
// with a rubber band from the beam centre.
void sector_limit(GsPass& p, int& status) {
  if (refused(p, status)) return;
  p.draw_data = false;
  VsoDataSet& c = p.current;
  CakeVisit& v = visit(p);
  VsoScanRequest& r = v.request;
  CakeScreenKept& k = vso_cake_screen();
  // Four menu items share this handler and are told apart by the chosen name, so these strings
  // must match the names in cake_items. A choice that matches none of the three is taken as OUTER
  // RADIUS.
  const bool start = p.choice == "START AZIMUTH", end = p.choice == "END AZIMUTH";
  const bool inner = p.choice == "INNER RADIUS";
  const bool band = (start || end) && dg_window_open();
  if (band) dg_set_rubberband(x11_id, 1, v.geometry.x_beam, v.geometry.y_beam, status);
  const bool shown = p.current_mask_shown;
  float px = 0, py = 0;
  bool clicked = false;
  // A good status with clicked false means that no point was given; for the first three limits the
  // default named in the prompt is then used.
  if (start)
    clicked = vso_cake_click(c, shown, "STARTING AZIMUTH (CLICK HERE FOR 0.0)",
                             vso_cake_start_help, 0, px, py, status);
  else if (end)
    clicked = vso_cake_click(c, shown, "END AZIMUTH (CLICK HERE FOR START + 360.0)",
                             vso_cake_end_help, 0, px, py, status);
  else if (inner)
    clicked = vso_cake_click(c, shown, "INNER LIMIT (CLICK HERE FOR BEAM CENTRE)",
                             vso_cake_inner_help, 0, px, py, status);
  else
    clicked = vso_cake_click(c, shown, "CLICK TO DEFINE OUTER LIMIT", vso_cake_outer_help, 1, px,
                             py, status);
  // The rubber band has to be switched off after an escape or an error too. Its own status
  // variable starts good and keeps the outcome of the click intact for the tests below.
  int off = st_good_value;
  if (band) dg_set_rubberband(x11_id, 0, 0.0f, 0.0f, off);
  // An escape keeps all four limits and asks for the image to be redrawn; the status goes back
  // still set to escape.
  if (status == st_escape_value) {
    p.draw_data = true;
    return;
  }
  if (status != st_good_value) return;
  const float xs = c.x_pixel_size, ys = c.y_pixel_size;
  const float xb = v.geometry.x_beam, yb = v.geometry.y_beam;
  // The default end is taken from the start as it stands now: a start of 0.5 gives 0.5 + 6.2832 =
  // 6.7832 radians. Changing the start later does not move the end, so the order of the two
  // commands matters.
  if (start)
    r.start_azimuth = clicked ? vso_cake_azimuth(px, py, xb, yb, xs, ys) : 0.0f;
  else if (end)
    r.end_azimuth =
        clicked ? vso_cake_azimuth(px, py, xb, yb, xs, ys) : r.start_azimuth + whole_turn;
  else if (inner)
    r.inner_limit = clicked ? vso_cake_radius(px, py, xb, yb, xs, ys) : 0.0f;
  else if (clicked)
    // Without a clicked point the outer limit stays as it was.
    r.outer_limit = vso_cake_radius(px, py, xb, yb, xs, ys);
  draw_sector(k.outline_shown, v.geometry, r, c, status);
  k.outline_shown = true;
}

// Un-zoomed whatever the data.
void unzoom(GsPass& p, int& status) {
  VsoDataSet& c = p.current;
  gs_inp_unzoom(c.xnumdat, c.ynumdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, status);
}

// Unlike the commands that draw for themselves, this one leaves draw_data alone once data is
// present.
void zoom_in(GsPass& p, int& status) {
  if (refused(p, status)) return;
  vso_item_zoom_in(p, status);
}

void z_scaling(GsPass& p, int& status) {
  if (refused(p, status)) return;
  // Cleared before the call, not after, so that anything the shared item sets in the pass still
  // stands.
  p.draw_data = false;
  vso_item_z_scaling(p, status);
}

// The mask drawn over the image, the outline again over it.
void mask(GsPass& p, int& status) {
  if (refused(p, status)) return;
  p.draw_data = false;
  vso_mask(true, p.current, p.memory, status);
  if (status != st_good_value) return;
  // Set only after success; from then on each full redraw passes the mask to the plot.
  p.current_mask_shown = true;
  if (vso_cake_screen().outline_shown)
    draw_sector(false, visit(p).geometry, visit(p).request, p.current, status);
}

void aspect_ratio(GsPass& p, int& status) {
  bool square = false;
  gs_inq_iaspect(square, status);
  // The prompt offers the answer last given here, which may differ from the setting in force. The
  // reply is compared with the setting, so the image is redrawn only when that really changes.
  bool answer = vso_cake_screen().aspect_answer;
  gs_inpl(false, false, true, true, "AUTOMATIC CORRECT ASPECT RATIO IMAGE DISPLAY",
          vso_aspect_help, vso_aspect_error, answer, status);
  p.draw_data = false;
  if (status != st_good_value) return;
  vso_cake_screen().aspect_answer = answer;
  if (answer == square) return;
  gs_set_iaspect(answer, status);
  p.draw_data = true;
}

// The first string of a row is the name that sector_limit compares with the choice, and the second
// is reused as a line of the help text. EXIT must stay first, since vso_cakehelp skips row 0.
const GsItem cake_items[] = {
    {"EXIT", "EXIT: Exit VENSO", gs_item_exit, false, true},
    {"?", "?: This help on the menu choices", gs_item_list, false, false},
    {"HELP", "HELP: Help text on this graphical menu", help, false, false},
    {"BEAM CENTRE", "BEAM CENTRE: Change beam centre", beam_centre, false, false},
    {"INTEGRATE", "INTEGRATE: Calculate \"polar\" radial/2-theta, azimuth transform", integrate,
     false, false},
    {"END AZIMUTH", "END AZIMUTH: Change end azimuth", sector_limit, false, false},
    {"EXCHANGE", "EXCHANGE: Swap current data with the \"memory\"", exchange, false, false},
    {"FULL", "FULL: View image of full data", vso_item_whole_region, false, false},
    {"INNER RADIUS", "INNER RADIUS: Change inner radius/2-theta angle", sector_limit, false,
     false},
    {"OUTER RADIUS", "OUTER RADIUS: Change outer radial/2-theta angle", sector_limit, false,
     false},
    {"START AZIMUTH", "START AZIMUTH: Change starting azimuthal angle", sector_limit, false,
     false},
    {"UN-ZOOM", "UN-ZOOM: Zoom out to see more of the data", unzoom, false, false},
    {"ZOOM IN", "ZOOM IN: Graphical region definition", zoom_in, false, false},
    {"Z-SCALING", "Z-SCALING: Automatic or user control of intensity display range", z_scaling,
     false, false},
    {"MASK", "MASK: Mask or Un-mask data (masked pixels are not re-binned)", mask, false,
     false},
    {"ASPECT RATIO", "ASPECT RATIO: Control automatic correct aspect ratio (or not)",
     aspect_ratio, false, false},
};

// The image is drawn before the held sector is asked for or drawn.
const GsScreen screen{{1, 1, 1, 4, 12, 12}, draw, click, false};

}  // namespace

void vso_reset_cake() { vso_cake_screen() = CakeScreenKept{}; }

void vso_cakehelp(bool gui, int& status) {
  if (st_bad("Subroutine VSO_CAKEHELP V0.2", status)) return;
  std::vector<std::string> lines = {
      "      -----------------------------",
      "      Welcome to the VENSO \"Cake\"",
      "                              Graphical Menu",
      "      -----------------------------",
      "",
      "(This help text is under development.)",
      "",
      "The \"CAKE\" menu allows you to interactively",
      "define an arbitrary data region, from a start",
      "azimuth to an end azimuth, and with an inner",
      "radius and an outer radial limit. This region",
      "can be integrated to one of a number of types",
      "of 1-D and 2-D scans and transformations.",
      "",
      "The following buttons are available:",
      "EXIT: Exit Menu"};
  // Starts at 1 because the fixed lines above already end with their own wording for EXIT.
  for (std::size_t k = 1; k < std::size(cake_items); ++k) lines.emplace_back(cake_items[k].help);
  lines.emplace_back("");
  gs_help_message(gui, lines, status);
}

// The two data sets are the caller's own and are swapped in place, so after an odd number of swaps
// the caller's current set holds what was its memory. The corrections and mask flags are worked on
// as copies and written back once the loop has ended.
void vso_cake(bool gui, VsoGeometry& geometry, bool& polarisation, float& polarisation_factor,
              int& correction_type, bool& mask_shown,
              bool& memory_mask_shown, VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_CAKE V0.19";
  if (!vso_dimensions_ok(position, current, status)) return;
  CakeScreenKept& k = vso_cake_screen();
  // The sector is defined by clicks on the image, so the image has to be on the display before the
  // first definition below.
  if (current.defined) draw_data(mask_shown, current, status);

  CakeVisit v{gui, geometry, {}};
  VsoScanRequest& r = v.request;
  r.start_azimuth = k.start_azimuth;
  r.end_azimuth = k.end_azimuth;
  r.inner_limit = k.inner_limit;
  r.outer_limit = k.outer_limit;
  r.polarisation = polarisation;
  r.polarisation_factor = polarisation_factor;
  r.lorentz_type = correction_type;
  // Without data the first definition is put off: first_use stays set and a later visit with data
  // asks for the sector.
  if (k.first_use && current.defined) {
    // The stored keys are read into the request before the graphical definition, which receives
    // these limits and can change them.
    int result = 0;
    io_inq_rkeyvalue("CAKE_START_AZIMUTH", r.start_azimuth, result, status);
    io_inq_rkeyvalue("CAKE_END_AZIMUTH", r.end_azimuth, result, status);
    io_inq_rkeyvalue("CAKE_INNER_LIMIT", r.inner_limit, result, status);
    io_inq_rkeyvalue("CAKE_OUTER_LIMIT", r.outer_limit, result, status);
    vso_inp_cake(geometry.x_beam, geometry.y_beam, r.start_azimuth, r.end_azimuth, r.inner_limit,
                 r.outer_limit, current, status);
    // Nothing has been written to the kept record yet, so after an escape or an error here the
    // next visit asks for the sector again. The caller's flags and the stored keys are untouched
    // as well.
    if (status == st_escape_value) {
      st_def_system(status);
      return;
    }
    if (status != st_good_value) return;
    k.first_use = false;
    k.outline_shown = true;
  } else if (current.defined && current.xendelm > current.xstrelm &&
             current.yendelm > current.ystrelm) {
    // Later visits draw the held sector without asking. The region must span at least two pixels
    // each way: columns 5..5 would draw no outline and leave the flag as it was.
    draw_sector(false, geometry, r, current, status);
    k.outline_shown = true;
  }

  std::string no_file;
  // The pass refers to the local visit, which must therefore stay alive until gs_interface
  // returns.
  GsPass pass(no_file, current, memory, cake_items, &v);
  pass.current_mask_shown = mask_shown;
  pass.memory_mask_shown = memory_mask_shown;
  // The copying back below comes before the status is tested, so limits changed during the visit
  // are held even when the screen ends on an error.
  gs_interface(screen, pass, status);
  // The sector is held for later visits, the corrections are the caller's.
  k.start_azimuth = r.start_azimuth;
  k.end_azimuth = r.end_azimuth;
  k.inner_limit = r.inner_limit;
  k.outer_limit = r.outer_limit;
  polarisation = r.polarisation;
  polarisation_factor = r.polarisation_factor;
  correction_type = r.lorentz_type;
  // Read from the pass, not from the values passed in, because INTEGRATE and EXCHANGE swap the
  // flags along with the data.
  mask_shown = pass.current_mask_shown;
  memory_mask_shown = pass.memory_mask_shown;
  if (!gui) {
    gs_fprompt(returned, status);
    gs_update(status);
  }
  // A bad status leaves the stored keys as they were, although the kept record already has the new
  // sector for this run.
  if (status != st_good_value) return;
  int result = 0;
  io_set_rkeyvalue("CAKE_START_AZIMUTH", k.start_azimuth, result, status);
  io_set_rkeyvalue("CAKE_END_AZIMUTH", k.end_azimuth, result, status);
  io_set_rkeyvalue("CAKE_INNER_LIMIT", k.inner_limit, result, status);
  io_set_rkeyvalue("CAKE_OUTER_LIMIT", k.outer_limit, result, status);
}
