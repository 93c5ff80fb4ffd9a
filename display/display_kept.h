// What the display commands keep for the run: viewing angles, mask tool
// answers, the last file names and thresholds, the intensity scaling's
// values. One record, so a test (or a
// fresh start) can put every default back with one reset.
#pragma once

#include <span>
#include <string>

#include "gui/interface_driver.h"
#include "services/pi.h"

struct VsoDisplayKept {
  // The 3-D surface: the angles (radians), the mode and the resolution limit
  // of normal mode, kept apart from the fast mode's 50 so that "NORMAL" finds
  // it again on a later entry; the last answer to "COLOUR LEVELS".
  struct Surface {
    bool normal_mode = true;
    int normal_colours = 30;
    float longitude = 30.0f * (vso_pi_nearest / 180.0f);
    float elevation = 60.0f * (vso_pi_nearest / 180.0f);
    int normal_limit = 0;   // 0: not yet read
    int colour_levels = 0;  // 0 before any answer
  } surface;
  // Polygon statistics: the mean of the last polygon that held pixels, and
  // the mean as the previous call left it.
  struct Polygon {
    double mean = 0.0;
    double previous = 0.0;
  } polygon;
  // The mask tools.
  struct MaskTools {
    float arc_width = 9.0f;
    bool less_than = true;
    float threshold = 1.0f;
    int growth_cycles = 1;
  } mask_tools;
  // The mask file named last, offered by LOAD MASK and SAVE MASK.
  std::string mask_file_name = "venso.msk";
  // The threshold of SATURATED.
  float saturated_threshold = 65534.0f;
  // Colour table steps turned since the table was last built: a rebuilt
  // table carries no rotation, so "DEFAULT" must not take back an older one.
  int lut_rotation = 0;
  // The intensity-scaling menu's working values; an entry nested through a
  // click on the colour bar works on the same ones, and the outer menu goes
  // on with what it left.
  struct ZscaleMenu {
    bool logarithmic = false;
    int mode = 0;
    float minimum = 0.0f, maximum = 1.0f;
    bool bar_drawn = false;
    float bar_x1 = 0, bar_y1 = 0, bar_x2 = 0, bar_y2 = 0;
    std::span<const GsItem> items;  // the menu as last set, the toggle's form in it
    bool draw_at_end = false;       // a click ended the menu: the data is drawn again
    int entries = 0;                // counts the entries, to see a nested one
  } zscale_menu;
  // The keyboard "Z-SCALE": its own values, kept between calls.
  struct ZscaleCommand {
    int mode = 0;
    float minimum = 0.0f, maximum = 1.0f;
    bool logarithmic = false;
  } zscale_command;
};

// The record of the run.
VsoDisplayKept& vso_display_kept();

// Every kept value back to its value at the start of the run.
void vso_display_kept_reset();
