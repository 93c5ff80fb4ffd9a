// The CAKE screen.
#include "diffraction/cake/cake_menu.h"

#include <string>
#include <vector>

#include "diffraction/beam_centre/beam_centre_menu.h"
#include "diffraction/cake/cake_integration.h"
#include "diffraction/cake/cake_region.h"
#include "display/display_commands.h"
#include "graphics/devices.h"
#include "graphics/window_control.h"
#include "gui/coordinate_input.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/region_input.h"
#include "gui/value_input.h"
#include "plot/graphs.h"
#include "plot/image_display.h"
#include "services/io_state.h"
#include "services/pager.h"
#include "services/settings_store.h"
#include "services/status.h"

namespace {

// The window asked about in window_open and the one that gets the rubber band must be the same,
// hence one shared number.
constexpr int x11_id = 1;
// Azimuths on this screen are in radians; this is 360 degrees.
constexpr float whole_turn = 6.283185f;

// Pairs a button with its one-line help, so that the two cannot get out of step.
struct CakeItem {
  const char* item;
  const char* help;
};
// vso_cake picks its action by comparing the item text, not the position. A renamed item needs the
// same change in those comparisons, while the order can change freely except for EXIT, which the
// help screen expects first.
const CakeItem cake_items[] = {
    {"EXIT", "EXIT: Exit VENSO"},
    {"?", "?: This help on the menu choices"},
    {"HELP", "HELP: Help text on this graphical menu"},
    {"BEAM CENTRE", "BEAM CENTRE: Change beam centre"},
    {"INTEGRATE", "INTEGRATE: Calculate \"polar\" radial/2-theta, azimuth transform"},
    {"END AZIMUTH", "END AZIMUTH: Change end azimuth"},
    {"EXCHANGE", "EXCHANGE: Swap current data with the \"memory\""},
    {"FULL", "FULL: View image of full data"},
    {"INNER RADIUS", "INNER RADIUS: Change inner radius/2-theta angle"},
    {"OUTER RADIUS", "OUTER RADIUS: Change outer radial/2-theta angle"},
    {"START AZIMUTH", "START AZIMUTH: Change starting azimuthal angle"},
    {"UN-ZOOM", "UN-ZOOM: Zoom out to see more of the data"},
    {"ZOOM IN", "ZOOM IN: Graphical region definition"},
    {"Z-SCALING", "Z-SCALING: Automatic or user control of intensity display range"},
    {"MASK", "MASK: Mask or Un-mask data (masked pixels are not re-binned)"},
    {"ASPECT RATIO", "ASPECT RATIO: Control automatic correct aspect ratio (or not)"},
};
constexpr int num_items = sizeof(cake_items) / sizeof(cake_items[0]);

// What the screen keeps between entries for the run.
struct CakeScreenKept {
  // Cleared only when the opening sector dialogue has succeeded, so an escape from it means the
  // dialogue comes up again at the next entry.
  bool first_use = true;
  float start_azimuth = 0.0f, end_azimuth = whole_turn;
  float inner_limit = 0.0f, outer_limit = 0.0f;
  // True while the sector counts as drawn on the display. It is passed as the erase flag when the
  // sector changes, so it must be kept in step with what is really there.
  bool outline_shown = false;
  // The last answer given, offered as the next default. It is separate from the setting held by
  // the display itself.
  bool aspect_answer = false;
};
CakeScreenKept vso_cake_screen;

const std::string start_lines[6] = {
    "Click on a coordinate to define the starting", "azimuth of the region to be transformed to",
    "2-theta or other scans. If you click in the", "message box (yellow, therefore active), then",
    "the X-axis (azimuth 0.0) will be used as the", "start of the region."};
const std::string end_lines[5] = {
    "Click on a coordinate to define the end", "azimuth of the region to be transformed to",
    "2-theta or other scans. If you click in the", "message box (yellow, therefore active), then",
    "the complete 360.0 of data will be used."};
const std::string inner_lines[6] = {
    "Click on a coordinate to define the inner radius",
    "of the \"CAKE\" region to be transformed. By clicking",
    "in the prompt box (yellow therefore active) the beam",
    "centre will be used and the output scans will be",
    "defined starting from 0.0 angle or radius in the", "2-theta / radial direction."};
const std::string outer_lines[2] = {"Click on coordinate to define outer limit",
                                    "of \"cake\" region to be transformed."};
const std::string aspect_help[4] = {
    "Enter  \"YES\"  if  you want image display with automatic correct aspect",
    "ratios i.e. the pixels are square. Enter \"NO\" to use all the available",
    "display region.  This  may  result in non-square pixels,  but  may  be",
    "preferable for very non-square images."};
const std::string aspect_error[1] = {"Enter \"YES\" on \"NO\""};
const std::string no_data[10] = {"", "THERE IS NO DATA",        "", "IN THE MAIN PROGRAM",
                                 "", "ARRAY. (USE \"EXCHANGE\"", "", "OR \"EXIT\")",
                                 "", ""};
const std::string data_needed[1] = {"DATA NEEDED, BUT NONE IS DEFINED"};
const std::string no_memory[1] = {"MEMORY DOES NOT EXIST"};
const std::string returned[1] = {"CONTROL RETURNED TO TERMINAL WINDOW"};

// A negative slot means that no such window exists.
bool window_open() { return dg_find_slot(x11_id) >= 0; }

// Without a window this does nothing, so callers need no test of their own. The mask is passed on
// only when it is to be shown.
void draw_data(bool mask_shown, VsoDataSet& c, int& status) {
  if (!window_open()) return;
  gs_mplot(mask_shown, c.xmaxdat, c.ymaxdat, c.data, mask_shown ? c.mask : nullptr, c.x_axis,
           c.y_axis, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, c.title, c.xlabel, c.ylabel,
           c.zlabel, status);
}

// The layout depends on the window format and is set before each draw, so it holds even if a
// dialogue run in between has changed it.
void draw_menu(int format, io_lines items, int& status) {
  if (format == 1 || format == 3)
    gs_set_menulayout(1, 1, 12, 12, status);
  else
    gs_set_menulayout(1, 4, 12, 12, status);
  gs_fmenu({}, items, status);
}

// The held sector over the displayed image; `erase` removes the outline
// drawn before, which is only on the display while it is shown.
void draw_sector(bool erase, float x_beam, float y_beam, const VsoDataSet& c, int& status) {
  // Draws from the kept values, so a caller must store a new limit before calling.
  const CakeScreenKept& k = vso_cake_screen;
  vso_draw_cake(erase, c.x_pixel_size, c.y_pixel_size, x_beam, y_beam, k.start_azimuth,
                k.end_azimuth, k.inner_limit, k.outer_limit, status);
}

// One coordinate on the current data; false with no coordinate (the
// prompt box was clicked).
bool one_point(VsoDataSet& c, bool mask_shown, const char* prompt, io_lines help, int wanted,
               float& x, float& y, int& status) {
  // n goes in as the number wanted and comes back as the number given, which is how a click in the
  // prompt box is told from a click on the image.
  int n = wanted;
  gs_inps_fcoordinates(mask_shown, false, c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm,
                       c.xendelm, c.yendelm, c.data, c.mask, c.x_axis, c.y_axis, c.title,
                       c.xlabel, c.ylabel, c.zlabel, prompt, help, false, 1, n, &x, &y, status);
  // Ended input is turned into an escape, so the caller drops the change instead of taking the
  // missing point for a click in the prompt box. The return value counts only when the status is
  // good.
  if (status == st_good_value && io_dbdb.end_of_input) status = st_escape_value;
  return n >= 1;
}

}  // namespace

// Also sets first_use again, so the next entry with data reads the stored keys and repeats the
// opening dialogue.
void vso_reset_cake() { vso_cake_screen = CakeScreenKept{}; }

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
  // Starts at 1 because the fixed text above already ends with its own line for EXIT. A new entry
  // in the table appears here without further work.
  for (int k = 1; k < num_items; ++k) lines.emplace_back(cake_items[k].help);
  lines.emplace_back("");
  gs_help_message(gui, lines, status);
}

// Runs in three stages: settle the sector, loop over the menu choices, then store the sector
// limits. Within the loop a branch does its action and sets flags, and the common tail does the
// warning, the status handling and the redrawing. An escape cancels the current action but not the
// screen.
void vso_cake(bool gui, float& sample_distance, float& wavelength, bool& polarisation,
              float& polarisation_factor, int& correction_type, float& x_beam, float& y_beam,
              float& tilt_rotation, float& tilt_angle, bool& mask_shown,
              bool& memory_mask_shown, VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_CAKE V0.19";
  if (st_bad(position, status)) return;
  if (current.xmaxdat < 1) return st_set(st_mod_vso + 1, position, status);
  if (current.ymaxdat < 1) return st_set(st_mod_vso + 2, position, status);
  std::string items[num_items], helps[num_items];
  for (int k = 0; k < num_items; ++k) {
    items[k] = cake_items[k].item;
    helps[k] = cake_items[k].help;
  }
  // A reference, so limits changed in the loop outlive this call.
  CakeScreenKept& k = vso_cake_screen;
  // Asked once on entry; each later drawing of the menu uses this answer.
  int format = 0;
  gs_inq_windowformat(format, status);
  if (current.defined) draw_data(mask_shown, current, status);

  if (k.first_use && current.defined) {
    int result = 0;
    // The stored limits are read before the dialogue, since they only serve as its starting
    // values; read afterwards they could replace the user's answers.
    io_inq_rkeyvalue("CAKE_START_AZIMUTH", k.start_azimuth, result, status);
    io_inq_rkeyvalue("CAKE_END_AZIMUTH", k.end_azimuth, result, status);
    io_inq_rkeyvalue("CAKE_INNER_LIMIT", k.inner_limit, result, status);
    io_inq_rkeyvalue("CAKE_OUTER_LIMIT", k.outer_limit, result, status);
    vso_inp_cake(x_beam, y_beam, k.start_azimuth, k.end_azimuth, k.inner_limit, k.outer_limit,
                 current, status);
    // Escaping the opening dialogue leaves the screen with a cleared status, before the menu is
    // drawn and without storing any limits.
    if (status == st_escape_value) {
      st_def_system(status);
      return;
    }
    if (status != st_good_value) return;
    k.first_use = false;
    // The outline counts as shown from here on, although draw_sector is not called on this path.
    k.outline_shown = true;
  } else if (current.defined && current.xendelm > current.xstrelm &&
             current.yendelm > current.ystrelm) {
    // On later entries the kept sector is drawn straight away, provided the region has at least
    // two elements each way. Nothing is erased, because the image has just been drawn afresh.
    draw_sector(false, x_beam, y_beam, current, status);
    k.outline_shown = true;
  }
  draw_menu(format, items, status);

  bool carry_on = true;
  while (carry_on && status == st_good_value) {
    // Bound to the object, not to its contents: after a swap of the two sets, c means the new
    // current data.
    VsoDataSet& c = current;
    // Both redraws are on unless a branch turns them off, so a new branch gets a complete redraw
    // by default.
    bool redraw_image = true, redraw_menu = true, needs_data = false;
    std::string choice = "null";
    int input_type = 0;
    float x = 0.0f, y = 0.0f;
    // Ended input, or no pointer and no typed answer: the screen gives way.
    if (!gs_interface_choice(items, input_type, choice, x, y, status)) break;
    // Trailing blanks are cut: "MASK  " has its last letter at index 3, so 4 characters are kept.
    // For an all-blank choice npos + 1 wraps to 0 and the word is empty, which matches no button.
    const std::string word = choice.substr(0, choice.find_last_not_of(' ') + 1);
    // These actions work on the current image. They are refused together, ahead of their own
    // branches, so those branches can rely on data being defined.
    const bool sector_button = word == "BEAM CENTRE" || word == "START AZIMUTH" ||
                               word == "END AZIMUTH" || word == "INNER RADIUS" ||
                               word == "OUTER RADIUS" || word == "INTEGRATE" ||
                               word == "ZOOM IN" || word == "Z-SCALING" || word == "MASK";
    if (input_type == 2) {
      // The window changed: everything is drawn again.
    } else if (input_type == -2 || word == "null") {
      redraw_image = redraw_menu = false;
    } else if (input_type == 0) {
      // A click on the image rather than on a button. vso_click gets both flags and can say what
      // has to be drawn again.
      if (c.defined)
        vso_click(x, y, redraw_image, redraw_menu, current, memory, status);
      else
        redraw_image = redraw_menu = false;
    } else if (word == "EXIT") {
      redraw_image = redraw_menu = false;
      carry_on = false;
    } else if (word == "?") {
      gs_message(helps, status);
    } else if (sector_button && !c.defined) {
      // The warning is given in the common tail; the menu is still redrawn after it.
      needs_data = true;
      redraw_image = false;
    } else if (word == "BEAM CENTRE") {
      redraw_image = false;
      int method = 0;
      // The centre is held in pixels here but the dialogue works in metres: 512 pixels of 0.0001
      // go in as 0.0512 and are divided back afterwards. The division waits for a good status, so
      // an escape keeps the old centre.
      float xm = x_beam * c.x_pixel_size, ym = y_beam * c.y_pixel_size;
      float r1 = 0, r2 = 0, angle = 0, error = 0;
      vso_beamcentre(true, true, true, method, xm, ym, r1, r2, angle, error, c, status);
      if (status == st_good_value) {
        x_beam = xm / c.x_pixel_size;
        y_beam = ym / c.y_pixel_size;
        draw_sector(k.outline_shown, x_beam, y_beam, c, status);
        k.outline_shown = true;
      }
    } else if (word == "INTEGRATE") {
      int return_code = 0;
      vso_cal_cake(sample_distance, wavelength, polarisation, polarisation_factor,
                   correction_type, x_beam, y_beam, tilt_rotation, tilt_angle, k.start_azimuth,
                   k.end_azimuth, k.inner_limit, k.outer_limit, return_code, current, memory,
                   status);
      // On success the sets change places: what the memory holds becomes current, and the source
      // image stays within reach of EXCHANGE. The mask flags have to move with their data. A
      // non-zero return code leaves both sets where they were.
      if (status == st_good_value && return_code == 0) {
        vso_swap_sets(current, memory);
        std::swap(mask_shown, memory_mask_shown);
        // The sector belongs to the source image, so the redraw below must not lay it over the
        // result.
        k.outline_shown = false;
      }
    } else if (word == "EXCHANGE") {
      // With no memory data a swap would leave the screen without an image, so it is refused.
      if (memory.data == nullptr) {
        gs_fwarning(no_memory, status);
      } else {
        vso_swap_sets(current, memory);
        std::swap(mask_shown, memory_mask_shown);
        // The sector follows one of the two sets. After INTEGRATE the flag is false, so one
        // exchange brings back the source image with its outline and a second hides it again.
        k.outline_shown = !k.outline_shown;
      }
    } else if (word == "FULL") {
      // The upper limits are the numbers of filled elements, not the array dimensions, which may
      // be larger.
      c.xstrelm = 1;
      c.ystrelm = 1;
      c.xendelm = c.xnumdat;
      c.yendelm = c.ynumdat;
    } else if (word == "HELP") {
      vso_cakehelp(gui, status);
    } else if (word == "START AZIMUTH" || word == "END AZIMUTH" || word == "INNER RADIUS" ||
               word == "OUTER RADIUS") {
      // Just the outline changes, so the image is left alone unless the user escapes.
      redraw_image = false;
      const bool start = word == "START AZIMUTH", end = word == "END AZIMUTH";
      const bool inner = word == "INNER RADIUS";
      // For an azimuth the band runs from the beam centre to the pointer and previews the
      // direction. The radii go without it.
      const bool band = (start || end) && window_open();
      if (band) dg_set_rubberband(x11_id, 1, x_beam, y_beam, status);
      float px = 0, py = 0;
      bool clicked = false;
      if (start)
        clicked = one_point(c, mask_shown, "STARTING AZIMUTH (CLICK HERE FOR 0.0)", start_lines,
                            0, px, py, status);
      else if (end)
        clicked = one_point(c, mask_shown, "END AZIMUTH (CLICK HERE FOR START + 360.0)",
                            end_lines, 0, px, py, status);
      else if (inner)
        clicked = one_point(c, mask_shown, "INNER LIMIT (CLICK HERE FOR BEAM CENTRE)",
                            inner_lines, 0, px, py, status);
      else
        clicked = one_point(c, mask_shown, "CLICK TO DEFINE OUTER LIMIT", outer_lines, 1, px,
                            py, status);
      // The band is switched off with a status of its own. It therefore goes away after an escape
      // or failure too, and the result of the input is still there to be tested below.
      int off = st_good_value;
      if (band) dg_set_rubberband(x11_id, 0, 0.0f, 0.0f, off);
      // The limits stay as they were; the image is redrawn and the common tail clears the escape.
      if (status == st_escape_value) {
        redraw_image = true;
      } else if (status == st_good_value) {
        const float xs = c.x_pixel_size, ys = c.y_pixel_size;
        // Without a point the defaults named in the prompts apply. The end then depends on the
        // start held at this moment: a start of 1.0 gives 7.283185, so an end azimuth may exceed
        // one turn. Changing the start later does not move the end.
        if (start)
          k.start_azimuth = clicked ? vso_cake_azimuth(px, py, x_beam, y_beam, xs, ys) : 0.0f;
        else if (end)
          k.end_azimuth = clicked ? vso_cake_azimuth(px, py, x_beam, y_beam, xs, ys)
                                  : k.start_azimuth + whole_turn;
        else if (inner)
          k.inner_limit = clicked ? vso_cake_radius(px, py, x_beam, y_beam, xs, ys) : 0.0f;
        else if (clicked)
          // Without a clicked point the outer limit stays as it was.
          k.outer_limit = vso_cake_radius(px, py, x_beam, y_beam, xs, ys);
        // The new limit is already stored; the flag tells the drawing routine whether an earlier
        // outline has to be removed.
        draw_sector(k.outline_shown, x_beam, y_beam, c, status);
        k.outline_shown = true;
      }
    } else if (word == "UN-ZOOM") {
      gs_inp_unzoom(c.xnumdat, c.ynumdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, status);
    } else if (word == "ZOOM IN") {
      vso_zoomin(current, memory, status);
    } else if (word == "Z-SCALING") {
      redraw_image = false;
      vso_gui_zscale(mask_shown, false, x, y, current, memory, status);
    } else if (word == "MASK") {
      redraw_image = false;
      vso_mask(true, current, memory, status);
      if (status == st_good_value) {
        // A finished mask session turns the mask display on, so later redraws show what was
        // masked. As the image is not redrawn in the tail for this choice, the sector is put back
        // here.
        mask_shown = true;
        if (k.outline_shown) draw_sector(false, x_beam, y_beam, c, status);
      }
    } else if (word == "ASPECT RATIO") {
      bool square = false;
      gs_inq_iaspect(square, status);
      // The default offered is the last answer, while the comparison below uses the setting really
      // in force. The image is therefore redrawn only when the display changes, not whenever the
      // answer differs from the previous one.
      bool answer = k.aspect_answer;
      gs_inpl(false, false, true, true, "AUTOMATIC CORRECT ASPECT RATIO IMAGE DISPLAY",
              aspect_help, aspect_error, answer, status);
      redraw_image = false;
      if (status == st_good_value) {
        k.aspect_answer = answer;
        if (answer != square) {
          gs_set_iaspect(answer, status);
          redraw_image = true;
        }
      }
    }
    if (needs_data) gs_fwarning(data_needed, status);
    // An escape inside an action ends that action only; the status is cleared and the loop goes
    // on. Any other bad status leaves the loop.
    if (status == st_escape_value) {
      st_def_system(status);
    }
    if (status != st_good_value) break;
    // The order matters: a new image covers the old outline, so the sector comes after it and is
    // drawn without erasing.
    if (redraw_image) {
      if (current.defined) {
        draw_data(mask_shown, current, status);
        if (k.outline_shown) draw_sector(false, x_beam, y_beam, current, status);
      } else {
        gs_fprompt(no_data, status);
      }
    }
    if (redraw_menu) draw_menu(format, items, status);
    // No more choices can come. The status is cleared so that the limits are still stored below.
    if (io_dbdb.end_of_input) {
      st_def_system(status);
      break;
    }
    // Catches an escape raised by the redrawing itself, which would otherwise end the loop through
    // its condition.
    if (status == st_escape_value) st_def_system(status);
  }
  if (!gui) {
    gs_fprompt(returned, status);
    gs_update(status);
  }
  // After a failure the stored limits stay as they were.
  if (status != st_good_value) return;
  int result = 0;
  // The same four keys are read at the first entry, so the limits left here become the starting
  // values of the next opening dialogue.
  io_set_rkeyvalue("CAKE_START_AZIMUTH", k.start_azimuth, result, status);
  io_set_rkeyvalue("CAKE_END_AZIMUTH", k.end_azimuth, result, status);
  io_set_rkeyvalue("CAKE_INNER_LIMIT", k.inner_limit, result, status);
  io_set_rkeyvalue("CAKE_OUTER_LIMIT", k.outer_limit, result, status);
}
