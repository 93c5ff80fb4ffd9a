// The COLOURS and "LEVELS TO ROTATE:" menus. On a display with a writable
// colour map a changed table shows at once; on a true-colour display the
// image must be drawn again after every change.
#include "display/colour_tables.h"

#include <iterator>
#include <string>
#include <vector>

#include "display/display_commands.h"
#include "display/display_kept.h"
#include "display/interface_items.h"
#include "display/options.h"
#include "graphics/colour_table.h"
#include "graphics/workstations.h"
#include "gui/graphics_open.h"
#include "gui/interface_driver.h"
#include "gui/menus.h"
#include "gui/messages.h"
#include "plot/colours.h"
#include "services/io_state.h"
#include "services/settings_store.h"
#include "services/status.h"

namespace {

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

// Uses a status of its own, so a failed inquiry does not reach the caller. If the inquiry leaves
// mapping at its starting value of 1, the display counts as one with a colour map.
bool true_colour() {
  int mapping = 1, depth = 0, status = st_good_value;
  dg_inq_colourmapping(mapping, depth, status);
  return mapping == 2;
}

// What the COLOURS screen keeps for a visit.
struct ColourVisit {
  bool redraws;  // a true-colour display: a changed table needs the image again
  // The starting values stand in until vso_colours reads the table in use. levels is then passed
  // back unchanged with a new choice, so picking a table keeps the number of levels.
  int choice = 2, levels = 256;
};

// Nothing is drawn again unless the item asks for it.
void no_redraw(GsPass& p, int&) { p.draw_data = p.draw_menu = false; }

void colours_help(GsPass&, int& status) { vso_colourshelp(true, status); }

// Declared ahead because the item list names this handler, while the handler searches the item
// list.
void colour_table(GsPass& p, int& status);

// The order is part of the meaning: an item's position after the first three is the table number
// given to gs_set_lutchoice. Moving a row, or adding one among the tables, changes which table a
// name selects and which name is saved for it.
const GsItem colour_items[] = {
    {"EXIT", "EXIT: Return to higher menu level", gs_item_exit, false, true},
    {"?", "?: List of commands with brief description", gs_item_list, false, false},
    {"HELP", "HELP: Explanatory help text for the menu", colours_help, false, false},
    {"COLOUR WHEEL", "COLOUR WHEEL: magenta-red-yellow-green-cyan-blue", colour_table, false,
     false},
    {"GEOGRAPHICAL", "GEOGRAPHICAL: black-blue-green-grey-yellow-brown-magenta-white",
     colour_table, false, false},
    {"GREY-SCALE", "GREY-SCALE: black-white", colour_table, false, false},
    {"INVERSE GREY-SCALE", "INVERSE GREY-SCALE: white-black", colour_table, false, false},
    {"ORIGINAL", "ORIGINAL: black-magenta-red-yellow-green-cyan-blue-white", colour_table, false,
     false},
    {"PSYCHOLOGIAL", "PSYCHOLOGIAL: \"cold\" colours = low intensity", colour_table, false,
     false},
    {"REPEATING", "REPEATING: as colour wheel, but goes black between colours", colour_table,
     false, false},
    {"TEMPERATURE", "TEMPERATURE: black-red-yellow-white", colour_table, false, false},
    {"TRIAL", "TRIAL: Experimental for developing new colour tables", colour_table, false,
     false},
    {"UPSIDE DOWN", "UPSIDE DOWN: white-magenta-brown-yellow-grey-green-blue-black",
     colour_table, false, false},
    {"BLACK-PURPLE-WHITE", "BLACK-PURPLE-WHITE: Black-Purple-Magenta-Red-Orange-Yellow-White",
     colour_table, false, false},
};
// The tables are numbered from 1 after EXIT, ? and HELP.
constexpr int first_table_item = 3;

// Finds the table number from the item's name: "GREY-SCALE" is element 5, so its number is 5 - 3 +
// 1 = 3. The rotation total goes back to zero once the build has succeeded, because the new table
// is unturned; a stale total would make "DEFAULT" turn it the wrong way. With a colour map the
// redraw is then called off.
void colour_table(GsPass& p, int& status) {
  ColourVisit& v = gs_kept<ColourVisit>(p);
  for (int k = first_table_item; k < int(std::size(colour_items)); ++k)
    if (p.choice == colour_items[k].name) v.choice = k - first_table_item + 1;
  gs_set_lutchoice(v.choice, v.levels, status);
  gs_colours(status);
  if (status == st_good_value) vso_display_kept().lut_rotation = 0;
  if (!v.redraws) no_redraw(p, status);
}

// The caller's image stays under the menu; any bad status, an escape too,
// ends the menu.
const GsScreen colours_screen{{1, 1, 1, 3, 15, 20}, vso_draw_plain, no_redraw, false, false,
                              true};

// The steps of the "LEVELS TO ROTATE:" items; "DEFAULT" takes back the
// rotation since the table was built.
struct RotationStep {
  // Compared with the chosen item character by character, so the spaces in names such as "-  1"
  // must match those in rotation_items.
  const char* item;
  int step;
};
const RotationStep rotation_steps[] = {
    {"-100", -100}, {"- 50", -50}, {"- 10", -10}, {"-  1", -1}, {"DEFAULT", 0},
    {"+  1", 1},    {"+ 10", 10},  {"+ 50", 50},  {"+100", 100},
};

// Whether a turned table needs the image drawn again.
struct RotationVisit {
  bool redraws;
};

// Turns the table by the chosen step and keeps the running total in the display's kept state, so
// "DEFAULT" can undo turns from earlier visits to the menu too.
void rotate(GsPass& p, int& status) {
  int step = 0;
  for (const RotationStep& r : rotation_steps)
    if (p.choice == r.item) step = r.step;
  // Undoes the sum in one step: after +50, +10 and -1 the total is 59, so the step is -59 and the
  // total returns to 0.
  if (p.choice == "DEFAULT") step = -vso_display_kept().lut_rotation;
  // Reached by "DEFAULT" when nothing has been turned; the table and the picture are left alone.
  if (step == 0) return no_redraw(p, status);
  dg_rotatelut(step, status);
  if (status != st_good_value) return;
  // Added after the status test, so a failed turn does not make the total differ from the table on
  // display.
  vso_display_kept().lut_rotation += step;
  if (!gs_kept<RotationVisit>(p).redraws) no_redraw(p, status);
}

// The menu has no help list.
const GsItem rotation_items[] = {
    {"EXIT", "", gs_item_exit, false, true}, {"-100", "", rotate, false, false},
    {"- 50", "", rotate, false, false},      {"- 10", "", rotate, false, false},
    {"-  1", "", rotate, false, false},      {"DEFAULT", "", rotate, false, false},
    {"+  1", "", rotate, false, false},      {"+ 10", "", rotate, false, false},
    {"+ 50", "", rotate, false, false},      {"+100", "", rotate, false, false},
};

const GsScreen rotation_screen{{1, 1, 0, 10, 19, 7}, vso_draw_plain, no_redraw, false, false,
                               true};

}  // namespace

// The same total is changed by rotate and cleared by colour_table. Code elsewhere that builds the
// table again must call vso_reset_lutrotation, or "DEFAULT" would take back a turn that is no
// longer there.
int vso_inq_lutrotation() { return vso_display_kept().lut_rotation; }

void vso_reset_lutrotation() { vso_display_kept().lut_rotation = 0; }

void vso_colourshelp(bool gui, int& status) {
  if (status != st_good_value) return;
  gs_help_message(gui, colours_help_text, status);
}

// Runs the menu on the table in use and, when it ends with a good status, saves the name of the
// table then in force. An escape or an error returns earlier, so the table may have changed on the
// display without being saved.
void vso_colours(VsoDataSet& current, int& status) {
  static constexpr const char* position = "Subroutine VSO_COLOURS V0.1";
  if (!vso_region_ok(position, current, status)) return;
  ColourVisit v{true_colour()};
  gs_inq_lutchoice(v.choice, v.levels, status);
  // The menu uses neither a file nor a memory; these empty ones fill the places the pass asks for.
  std::string no_file;
  VsoDataSet no_memory;
  GsPass pass(no_file, current, no_memory, colour_items, &v);
  pass.titles = {"COLOUR TABLES"};
  gs_interface(colours_screen, pass, status);
  if (status != st_good_value) return;
  // Asks the graphics for the table again, so the saved name follows what is in force and not
  // merely the last item picked.
  gs_inq_lutchoice(v.choice, v.levels, status);
  // Keeps the index below inside colour_items. This also needs gs_num_luts to be no larger than
  // the eleven table rows there, so the two must grow together.
  if (v.choice >= 1 && v.choice <= gs_num_luts) {
    // Reverses the numbering used in colour_table: choice 2 gives element 2 + 3 - 1 = 4,
    // "GEOGRAPHICAL".
    const std::string name = colour_items[v.choice + first_table_item - 1].name;
    int result = 0;
    io_set_keyvalue("COLOUR_TABLE", static_cast<int>(name.size()), name, result, status);
  }
}

// Takes the display type once for the visit and leaves the turning to rotate. The total outlives
// the visit, so leaving the menu does not undo the rotation, and the last call runs only when the
// menu ends with a good status.
void vso_rotatelut(VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_ROTATELUT V0.1";
  if (!vso_region_ok(position, current, status)) return;
  RotationVisit v{true_colour()};
  std::string no_file;
  GsPass pass(no_file, current, memory, rotation_items, &v);
  pass.titles = {"LEVELS TO ROTATE:"};
  gs_interface(rotation_screen, pass, status);
  if (status != st_good_value) return;
  gs_cal_colours(status);
}
