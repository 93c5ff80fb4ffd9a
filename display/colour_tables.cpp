// The COLOURS and "LEVELS TO ROTATE:" menus. On a display with a writable
// colour map a changed table shows at once; on a true-colour display the
// image must be drawn again after every change.
#include "display/colour_tables.h"

#include <string>
#include <vector>

#include "display/display_commands.h"
#include "display/options.h"
#include "graphics/colour_table.h"
#include "graphics/workstations.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/messages.h"
#include "plot/colours.h"
#include "services/io_state.h"
#include "services/settings_store.h"
#include "services/status.h"

namespace {

// Steps turned since the table was last built: a rebuilt table carries no
// rotation, so "DEFAULT" must not take back an older one.
int rotation_total = 0;

const char* const colour_items[][2] = {
    {"EXIT", "EXIT: Return to higher menu level"},
    {"?", "?: List of commands with brief description"},
    {"HELP", "HELP: Explanatory help text for the menu"},
    {"COLOUR WHEEL", "COLOUR WHEEL: magenta-red-yellow-green-cyan-blue"},
    {"GEOGRAPHICAL", "GEOGRAPHICAL: black-blue-green-grey-yellow-brown-magenta-white"},
    {"GREY-SCALE", "GREY-SCALE: black-white"},
    {"INVERSE GREY-SCALE", "INVERSE GREY-SCALE: white-black"},
    {"ORIGINAL", "ORIGINAL: black-magenta-red-yellow-green-cyan-blue-white"},
    {"PSYCHOLOGIAL", "PSYCHOLOGIAL: \"cold\" colours = low intensity"},
    {"REPEATING", "REPEATING: as colour wheel, but goes black between colours"},
    {"TEMPERATURE", "TEMPERATURE: black-red-yellow-white"},
    {"TRIAL", "TRIAL: Experimental for developing new colour tables"},
    {"UPSIDE DOWN", "UPSIDE DOWN: white-magenta-brown-yellow-grey-green-blue-black"},
    {"BLACK-PURPLE-WHITE", "BLACK-PURPLE-WHITE: Black-Purple-Magenta-Red-Orange-Yellow-White"},
};
constexpr int num_colour_items = 14;

struct RotationItem {
  const char* item;
  int step;
};
const RotationItem rotation_items[] = {
    {"EXIT", 0},   {"-100", -100}, {"- 50", -50}, {"- 10", -10}, {"-  1", -1},
    {"DEFAULT", 0}, {"+  1", 1},    {"+ 10", 10},  {"+ 50", 50},  {"+100", 100},
};
constexpr int num_rotation_items = 10;

const std::vector<std::string> colours_help_text = {
    "--------------------------------------------",
    "        Colour Table Selection Menu",
    "--------------------------------------------",
    "",
    "Different data may be best seen with false",
    "colours or with a grey scale: false colours",
    "show small changes of intensity clearly,",
    "grey scales show the overall shape of the",
    "intensities and print well. Choose the table",
    "that suits the data best.",
    "",
    "Changing the colour table does not need the",
    "data to be drawn again on displays with a",
    "colour map, so it is very fast.",
    "",
    "COLOUR WHEEL: The colours go round the",
    "colour wheel from magenta through red,",
    "yellow, green and cyan to blue.",
    "",
    "GEOGRAPHICAL: The default table: from black",
    "through blue, green, grey, yellow, brown and",
    "magenta to white, as on a relief map.",
    "",
    "GREY-SCALE: From black at low intensities to",
    "white at high intensities.",
    "",
    "INVERSE GREY-SCALE: From white at low",
    "intensities to black at high intensities;",
    "useful for printing.",
    "",
    "ORIGINAL: The first colour table of the",
    "system: black, magenta, red, yellow, green,",
    "cyan, blue and white.",
    "",
    "PSYCHOLOGICAL: \"Cold\" colours for low",
    "intensities and \"hot\" colours for high",
    "intensities.",
    "",
    "REPEATING: As the colour wheel, but the",
    "colours go to black between each other, so",
    "that levels of equal intensity show as",
    "bands.",
    "",
    "TEMPERATURE: From black through red and",
    "yellow to white, as the colour of a heated",
    "body.",
    "",
    "UPSIDE-DOWN: The geographical table turned",
    "round: from white through magenta, brown,",
    "yellow, grey, green and blue to black.",
    "",
    "The table may be turned round with the",
    "\"ROTATE LUT\" option, which shifts the",
    "colours by a number of levels; \"DEFAULT\"",
    "there takes the rotation back.",
    "",
    "The chosen table is remembered and is used",
    "at the next start of the program.",
    "",
    "",
    "",
    "",
    "",
    "",
    "--------------------------------------------",
    "              END OF HELP TEXT",
    "--------------------------------------------",
    "",
};

bool region_ok(const char* position, const VsoDataSet& c, int& status) {
  if (st_bad(position, status)) return false;
  if (c.xmaxdat < 1) return st_set(st_mod_vso + 1, position, status), false;
  if (c.ymaxdat < 1) return st_set(st_mod_vso + 2, position, status), false;
  if (c.xendelm > c.xmaxdat || c.xendelm < c.xstrelm)
    return st_set(st_mod_vso + 5, position, status), false;
  if (c.yendelm > c.ymaxdat || c.yendelm < c.ystrelm)
    return st_set(st_mod_vso + 6, position, status), false;
  return true;
}

bool true_colour() {
  int mapping = 1, depth = 0, status = st_good_value;
  dg_inq_colourmapping(mapping, depth, status);
  return mapping == 2;
}

}  // namespace

int vso_inq_lutrotation() { return rotation_total; }

void vso_reset_lutrotation() { rotation_total = 0; }

void vso_colourshelp(bool gui, int& status) {
  if (status != st_good_value) return;
  gs_help_message(gui, colours_help_text, status);
}

void vso_colours(VsoDataSet& current, int& status) {
  static constexpr const char* position = "Subroutine VSO_COLOURS V0.1";
  if (!region_ok(position, current, status)) return;
  std::vector<std::string> items(num_colour_items), helps(num_colour_items);
  for (int k = 0; k < num_colour_items; ++k) {
    items[std::size_t(k)] = colour_items[k][0];
    helps[std::size_t(k)] = colour_items[k][1];
  }
  int format = 0;
  gs_inq_windowformat(format, status);
  const bool redraws = true_colour();
  int choice = 2, levels = 256;
  gs_inq_lutchoice(choice, levels, status);
  const std::string title[] = {"COLOUR TABLES"};
  bool draw_data = false, draw_menu = true;
  while (status == st_good_value) {
    if (draw_data) vso_draw_region(current, status);
    if (draw_data || draw_menu) {
      if (format == 1 || format == 3)
        gs_set_menulayout(1, 1, 15, 20, status);
      else
        gs_set_menulayout(1, 3, 15, 20, status);
      gs_fmenu(title, items, status);
    }
    draw_data = false;
    draw_menu = false;
    int input_type = 0;
    std::string text = "null";
    float x = 0.0f, y = 0.0f;
    if (!gs_interface_choice(items, input_type, text, x, y, status)) break;
    if (input_type == 2) {
      draw_data = draw_menu = true;
    } else if (input_type != 1) {
      // A click outside the menu does nothing.
    } else if (text == "EXIT") {
      break;
    } else if (text == "?" || text == "HELP") {
      if (text == "?")
        gs_message(helps, status);
      else
        vso_colourshelp(true, status);
      draw_data = draw_menu = true;
    } else {
      for (int k = 3; k < num_colour_items; ++k) {
        if (text != items[std::size_t(k)]) continue;
        choice = k - 2;
        gs_set_lutchoice(choice, levels, status);
        gs_colours(status);
        if (status == st_good_value) rotation_total = 0;
        if (redraws) draw_data = draw_menu = true;
      }
    }
    if (io_dbdb.end_of_input) {
      st_def_system(status);
      break;
    }
  }
  if (status != st_good_value) return;
  gs_inq_lutchoice(choice, levels, status);
  if (choice >= 1 && choice <= gs_num_luts) {
    const std::string& name = items[std::size_t(choice + 2)];
    int result = 0;
    io_set_keyvalue("COLOUR_TABLE", static_cast<int>(name.size()), name, result, status);
  }
}

void vso_rotatelut(VsoDataSet& current, VsoDataSet&, int& status) {
  static constexpr const char* position = "Subroutine VSO_ROTATELUT V0.1";
  if (!region_ok(position, current, status)) return;
  std::vector<std::string> items(num_rotation_items);
  for (int k = 0; k < num_rotation_items; ++k) items[std::size_t(k)] = rotation_items[k].item;
  int format = 0;
  gs_inq_windowformat(format, status);
  const bool redraws = true_colour();
  const std::string title[] = {"LEVELS TO ROTATE:"};
  bool draw_data = false, draw_menu = true;
  while (status == st_good_value) {
    if (draw_data) vso_draw_region(current, status);
    if (draw_data || draw_menu) {
      if (format == 1 || format == 3)
        gs_set_menulayout(1, 1, 19, 7, status);
      else
        gs_set_menulayout(0, 10, 19, 7, status);
      gs_fmenu(title, items, status);
    }
    draw_data = false;
    draw_menu = false;
    int input_type = 0;
    std::string text = "null";
    float x = 0.0f, y = 0.0f;
    if (!gs_interface_choice(items, input_type, text, x, y, status)) break;
    if (input_type == 2) {
      draw_data = draw_menu = true;
      continue;
    }
    if (input_type != 1) continue;
    if (text == "EXIT") break;
    int step = 0;
    for (const RotationItem& r : rotation_items)
      if (text == r.item) step = r.step;
    if (text == "DEFAULT") step = -rotation_total;
    if (step == 0) continue;
    dg_rotatelut(step, status);
    if (status != st_good_value) break;
    rotation_total += step;
    if (redraws) draw_data = draw_menu = true;
    if (io_dbdb.end_of_input) {
      st_def_system(status);
      break;
    }
  }
  if (status != st_good_value) return;
  gs_cal_colours(status);
}
