// Colour tables, the named colours and their keyboard dialogues.
#include "plot/colours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "graphics/colour_table.h"
#include "graphics/kernel_state.h"
#include "plot/page_control.h"
#include "plot/plot_state.h"
#include "services/menu_choice.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/tokens.h"

// Holds the built-in colour tables and the named colours, and turns both into what the device
// needs. The chosen table and its number of levels sit in gs_com_lut; gs_colours reads them, has
// gs_cal_colourtable interpolate the control colours into working, and loads that into the kernel.
// The named colours keep their red, green and blue in gs_db_colours beside the device index
// gs_cal_colours finds for them, so that search has to be repeated when the colour map changes.
// The dialogues work with words and convert them to numbers afterwards.
GsComLut gs_com_lut;
GsDbColours gs_db_colours;

namespace {

using Rgb = std::array<float, 3>;

struct LutTable {
  const char* name;
  const char* description;
  std::vector<Rgb> points;
};

constexpr Rgb black{0, 0, 0}, white{1, 1, 1};

// Used forwards by GEOGRAPHICAL and backwards by UPSIDE DOWN. tables() copies it on its first
// call, so that call must not come from the static initialisation of another source file, where
// this vector may still be unbuilt.
const std::vector<Rgb> geographical = {
    {0, 0, 0},           {0, 0, 0.6f},           {0, 0, 1},        {0.78f, 0.78f, 1},
    {0.545f, 0.87f, 0.219f}, {0.757f, 0.925f, 0.384f}, {1, 1, 0.475f}, {1, 0.77f, 0.36f},
    {1, 0.749f, 0},      {0.78f, 0.509f, 0},     {0.8666f, 0.235f, 1}, {0.8666f, 0.61f, 1},
    {1, 1, 1}};

// Seven ramps from black to magenta, red, yellow, green, cyan, blue, white.
std::vector<Rgb> repeating() {
  constexpr Rgb ends[7] = {{1, 0, 1}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                           {0, 1, 1}, {0, 0, 1}, {1, 1, 1}};
  std::vector<Rgb> points;
  for (const Rgb& end : ends)
    for (int k = 0; k <= 8; ++k) {
      // Nine points a ramp, 63 in all; the fifth point of the red ramp is (0.5, 0, 0). As every
      // ramp starts again at black, the drop from a full colour takes just one span.
      const float f = static_cast<float>(k) / 8.0f;
      points.push_back({f * end[0], f * end[1], f * end[2]});
    }
  return points;
}

// The position in this list is the choice number less one, and gs_def_lutchoice relies on
// GEOGRAPHICAL being second, so a new table belongs at the end. gs_num_luts must grow with it: a
// row too few would leave a null name, from which no string can be made.
const std::array<LutTable, gs_num_luts>& tables() {
  static const std::array<LutTable, gs_num_luts> t = {{
      {"COLOUR WHEEL", "COLOUR WHEEL (magenta-red-yellow-green-cyan-blue)",
       {{1, 0, 1}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}},
      {"GEOGRAPHICAL", "GEOGRAPHICAL (black-blue-green-grey-yellow-brown-magenta-white)",
       geographical},
      {"GREY-SCALE", "GREY-SCALE (black-white)", {black, white}},
      {"INVERSE GREY-SCALE", "INVERSE GREY-SCALE (white-black)", {white, black}},
      {"ORIGINAL", "ORIGINAL: (black-magenta-red-yellow-green-cyan-blue-white)",
       {black, {1, 0, 1}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, white}},
      {"PSYCHOLOGIAL", "PSYCHOLOGIAL (\"cold\" colours = low intensity)",
       {black, {0.35f, 0, 0.35f}, {0, 0, 0.4f}, {0, 0, 0.65f}, {0, 0.5f, 0.5f}, {0, 0.5f, 0.1f},
        {0.08f, 0.65f, 0.08f}, {0.8f, 0.32f, 0.32f}, {0.9f, 0, 0}, {1, 0.57f, 0.14f}, {1, 1, 0},
        white}},
      {"REPEATING", "REPEATING (as default, but goes black between every colour)", repeating()},
      {"TEMPERATURE", "TEMPERATURE (black-red-yellow-white)",
       {black, {0.9f, 0, 0}, {1, 0.57f, 0.14f}, {1, 1, 0}, white}},
      {"TRIAL", "TRIAL: Experimental for developing new colour tables",
       {black, {0.5176f, 0, 0.5176f}, {0, 0, 0.6f}, {0, 0.5f, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0},
        {1, 0.3333f, 0.3333f}, white}},
      {"UPSIDE DOWN", "UPSIDE DOWN (white-magenta-brown-yellow-grey-green-blue-black)",
       std::vector<Rgb>(geographical.rbegin(), geographical.rend())},
      {"BLACK-PURPLE-WHITE", "BLACK-PURPLE-WHITE: Black-Purple-Magenta-Red-Orange-Yellow-White",
       {black, {0.35f, 0, 0.35f}, {0.5176f, 0, 0.5176f}, {0.7f, 0, 0.7f}, {1, 0, 0.5f},
        {1, 0, 0}, {1, 0.749f, 0}, {1, 0.77f, 0.36f}, {1, 1, 0}, white}},
  }};
  return t;
}

// Names given out for colour numbers 1..15, and their default colours.
struct NamedColour {
  const char* name;
  Rgb rgb;
};
// In order of colour number, which differs from menu_order. The colours of the last three entries
// do not decide their device index, since gs_cal_colours sets those itself.
constexpr NamedColour named[gs_num_colours] = {
    {"BLACK", {0, 0, 0}},          {"WHITE", {1, 1, 1}},         {"RED", {1, 0, 0}},
    {"GREEN", {0, 1, 0}},          {"BLUE", {0, 0, 1}},          {"YELLOW", {1, 1, 0}},
    {"MAGENTA", {1, 0, 1}},        {"CYAN", {0, 1, 1}},          {"ORANGE", {1, 0.749f, 0}},
    {"GREY", {0.5f, 0.5f, 0.5f}},  {"BROWN", {0.639f, 0.349f, 0}}, {"VIOLET", {0.8666f, 0.235f, 1}},
    {"(0 INDEX)", {0, 0, 0}},      {"(1 INDEX)", {1, 1, 1}},     {"INVERSE", {1, 1, 1}},
};

// Names in the order they are matched and offered in the colour menu.
const std::array<std::string, gs_num_colours> menu_order = {
    "BLACK",  "BLUE",   "BROWN", "CYAN",      "GREEN",     "GREY",   "MAGENTA", "ORANGE",
    "RED",    "VIOLET", "WHITE", "YELLOW",    "(0 INDEX)", "(1 INDEX)", "INVERSE"};

// The table the device was last loaded from, by colour index.
std::array<float, 3 * 256> working{};

}  // namespace

std::span<const std::string> gs_lut_names() {
  // Built once and kept in static storage, so the returned span stays valid after the call.
  static const std::array<std::string, gs_num_luts> names = [] {
    std::array<std::string, gs_num_luts> n;
    for (std::size_t i = 0; i < n.size(); ++i) n[i] = tables()[i].name;
    return n;
  }();
  return names;
}

void gs_inq_lutchoice(int& choice, int& levels, int& status) {
  if (st_bad("Subroutine GS_INQ_LUTCHOICE V0.1", status)) return;
  choice = gs_com_lut.choice;
  levels = gs_com_lut.levels;
}

void gs_set_lutchoice(int choice, int levels, int& status) {
  constexpr std::string_view position = "Subroutine GS_SET_LUTCHOICE V0.2";
  if (st_bad(position, status)) return;
  // Only the choice is checked. The levels are stored as given, and gs_cal_colourtable treats
  // anything below 2 as one level.
  if (choice < 0 || choice > gs_num_luts) return st_set(gs_bad_integer, position, status);
  gs_com_lut.choice = choice;
  gs_com_lut.levels = levels;
}

void gs_def_lutchoice(int& status) {
  if (st_bad("Subroutine GS_DEF_LUTCHOICE V0.1", status)) return;
  int first = 0, last = 0;
  dg_inq_imagerange(first, last, status);
  if (status != st_good_value) return;
  gs_com_lut.choice = 2;
  // One level for each index: a range of 16 to 255 gives 240.
  gs_com_lut.levels = std::max(1, last - first + 1);
}

void gs_colours(int& status) {
  if (st_bad("Subroutine GS_COLOURS V0.3", status)) return;
  int choice = 0, levels = 0, first = 0, last = 0;
  gs_inq_lutchoice(choice, levels, status);
  dg_inq_imagerange(first, last, status);
  // With choice 0 nothing is built, and working goes to the kernel again as it stands.
  if (choice >= 1 && choice <= gs_num_luts) {
    const std::vector<Rgb>& points = tables()[static_cast<std::size_t>(choice - 1)].points;
    const int m = static_cast<int>(points.size());
    // The control colours are read as one run of floats, three to a point. The 256 must match the
    // size of working, as it is the bound that makes gs_cal_colourtable refuse an index range that
    // would not fit.
    gs_cal_colourtable(m, m, points.front().data(), first, last, levels, 256, working.data(),
                       status);
  }
  dg_colours(256, first, last, working.data(), status);
}

void gs_cal_colourtable(int max_points, int num_points, const float* control, int first,
                        int last, int levels, int table_entries, float* table, int& status) {
  constexpr std::string_view position = "Subroutine GS_CAL_COLOURTABLE V0.2";
  if (st_bad(position, status)) return;
  if (max_points < 1) return st_set(gs_bad_size, position, status);
  if (num_points < 1 || num_points > max_points) return st_set(gs_bad_count, position, status);
  if (first > last) return st_set(gs_bad_x_order, position, status);
  // The table holds the indices it is given; nothing is written past it.
  if (first < 0 || last >= table_entries) return st_set(gs_bad_count2, position, status);
  const int n = last - first + 1;
  const float fn = static_cast<float>(n);
  const float steps = static_cast<float>(levels - 1);
  const float spans = static_cast<float>(num_points - 1);
  for (int j = 1; j <= n; ++j) {
    // One level has no steps: every index takes the first control colour.
    float p = 1.0f;
    if (levels > 1) {
      // Worked through for black to white with 4 indices and 4 levels: j / n * 3 is 0.75, 1.5,
      // 2.25 and 3, which round to 1, 2, 2 and 3 and give greys of 1/3, 2/3, 2/3 and 1. Halves
      // round away from zero. The test on levels above keeps steps from being a zero divisor.
      const float q = std::round(static_cast<float>(j) / fn * steps);
      p = q / steps * spans + 1.0f;
    }
    const int k = std::clamp(static_cast<int>(p), 1, num_points);
    // At the last control colour p equals num_points, so there is no next point to read; k2 stays
    // on the last one, with weights 1 and 0.
    const int k2 = std::min(k + 1, num_points);
    const float* a = control + 3 * (k - 1);
    const float* b = control + 3 * (k2 - 1);
    // Rows are placed by colour index, so j = 1 lands on first, and entries outside first..last
    // keep their earlier contents.
    float* e = table + 3 * (first + j - 1);
    // The weights add up to one: p = 1.25 takes 0.75 of the first control colour and 0.25 of the
    // second.
    const float wa = static_cast<float>(k + 1) - p, wb = p - static_cast<float>(k);
    for (int c = 0; c < 3; ++c) e[c] = wa * a[c] + wb * b[c];
  }
}

void gs_def_colours(int& status) {
  if (st_bad("Subroutine GS_DEF_COLOURS V0.2", status)) return;
  for (std::size_t c = 0; c < gs_db_colours.rgb.size(); ++c) gs_db_colours.rgb[c] = named[c].rgb;
  gs_cal_colours(status);
}

void gs_cal_colours(int& status) {
  if (st_bad("Subroutine GS_CAL_COLOURS V0.1", status)) return;
  GsDbColours& d = gs_db_colours;
  for (std::size_t c = 0; c < d.index.size(); ++c)
    dg_bestcolour(d.rgb[c][0], d.rgb[c][1], d.rgb[c][2], d.index[c], status);
  // These must follow the loop, which has just written a nearest-colour index into the same three
  // slots. Slots count from 0, so colour number 13 is slot 12.
  d.index[12] = 0;
  d.index[13] = 1;
  d.index[14] = -1;
}

void gs_give_colourname(int colour, bool& found, std::string& name, int& status) {
  if (st_bad("Subroutine GS_GIVE_COLOURNAME V0.1", status)) return;
  found = gs_colour_ok(colour);
  if (found) name = named[colour - 1].name;
}

void gs_give_colour(std::string_view name, bool& found, int& colour, int& status) {
  if (st_bad("Subroutine GS_GIVE_COLOUR V0.1", status)) return;
  // Only the first 132 characters are compared, far more than the longest name has.
  const std::string upper = io_upper(name.substr(0, std::min<std::size_t>(name.size(), 132)));
  found = false;
  for (int c = 1; c <= gs_num_colours; ++c) {
    if (upper != named[c - 1].name) continue;
    found = true;
    colour = c;
    return;
  }
}

void gs_inp_colour(std::string_view prompt, bool use_default, int& colour, int& status) {
  if (st_bad("Subroutine GS_INP_COLOUR V0.1", status)) return;
  static const std::string help[] = {
      "Enter one of the following available colours:",
      "BLACK, BLUE, BROWN, CYAN, GREEN, GREY, MAGENTA, ORANGE, RED, VIOLET, WHITE, YELLOW",
      "(0 INDEX), (1 INDEX)"};
  static const std::string error[] = {"Enter one of the given colours"};
  std::string answer;
  bool found = false;
  // The menu deals in words, so the current number is turned into its name to be offered as the
  // default.
  if (use_default) gs_give_colourname(colour, found, answer, status);
  io_menu(use_default, prompt, help, error, menu_order, gs_num_colours, answer, status);
  if (status != st_good_value) return;
  // The answer is looked up by name because its place in menu_order is not its colour number.
  gs_give_colour(answer, found, colour, status);
}

void gs_inp_lut(int& status) {
  if (st_bad("Subroutine GS_INP_LUT V0.2", status)) return;
  // With the graphics off there is no colour-index range to ask nor a
  // colour map to load: the choice is still taken and kept.
  const bool graphics_open = dg_db_system.open == dg_state_open;
  int first = 0, last = 0, choice = 0, levels = 0;
  if (graphics_open) dg_inq_imagerange(first, last, status);
  gs_inq_lutchoice(choice, levels, status);
  if (status != st_good_value) return;
  // With the graphics off first and last are both still 0, so n is 1.
  const int n = std::max(1, last - first + 1);
  std::array<std::string, gs_num_luts> descriptions;
  for (std::size_t i = 0; i < descriptions.size(); ++i)
    descriptions[i] = tables()[i].description;
  static const std::string error[] = {"Enter one of available colour table choices"};
  // No table built yet (choice 0): the default table is offered.
  std::string answer = tables()[static_cast<std::size_t>(choice >= 1 ? choice - 1 : 1)].name;
  io_menu(true, "COLOUR SCHEME", descriptions, error, gs_lut_names(), gs_num_luts, answer,
          status);
  if (status != st_good_value) return;
  const auto names = gs_lut_names();
  const auto it = std::find(names.begin(), names.end(), std::string(used_part(answer)));
  // A name that is not found leaves the earlier choice in place.
  if (it != names.end()) choice = static_cast<int>(it - names.begin()) + 1;
  // The stored number may come from a wider index range or be below 1; 240 levels with n = 128 are
  // offered as 128, so the default lies within the limits of the prompt.
  levels = std::clamp(levels, 1, n);
  static const std::string levels_help[] = {
      "Enter number of separate colour levels required in colour table"};
  static const std::string levels_error[] = {"Enter integer within defined range"};
  io_inpi(true, 1, n, true, "NUMBER OF LEVELS", levels_help, levels_error, levels, status);
  // Must come before gs_colours, which takes the choice and levels from gs_com_lut. If the prompt
  // for levels failed, status stops the store and the earlier settings remain.
  gs_set_lutchoice(choice, levels, status);
  if (!graphics_open) return;
  gs_colours(status);
  gs_update(status);
}
