// The attribute state of the plotting layer: one record per state group,
// static storage that is all zero until gs_def_attributes runs. Only the
// files of this library that own a group, and the multi-setters that write
// across groups, include this header; everybody else goes through the
// inquiries and setters.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "plot/gs_codes.h"

// Title and axis-label text.
struct GsTextStyle {
  bool draw = false;
  int font = 0, colour = 0;
  float height = 0, width = 0, spacing = 0;
};

// One pair of axes: line, ticks.
struct GsAxesStyle {
  int line_type = 0;
  float width = 0;
  int colour = 0;
  float large_tick = 0, small_tick = 0;
  int small_ticks = 0;
};

// Large tick positions of one pair of axes.
struct GsTicks {
  bool automatic = false;
  float first = 0, interval = 0;
  int count = 0;
};

// Numbering of one pair of axes.
struct GsAxisEnum {
  bool draw = false;
  int font = 0, colour = 0;
  float height = 0, width = 0, spacing = 0;
  int field = 0, fraction = 0;
  bool shorten = false, constant = false;
};

// One grid's lines.
struct GsGridLine {
  int line_type = 0;
  float width = 0;
  int colour = 0;
};

struct GsRect {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Graph frame state.
struct GsGraphState {
  GsRect gpp, dgpp;            // wanted and drawn graph page position
  GsRect ddr, dddr;            // wanted and drawn data display range
  std::array<bool, 4> autoddr{};  // x min, y min, x max, y max
  bool x_data_linear = false, y_data_linear = false;
  bool x_axes_linear = false, y_axes_linear = false;
  bool x_errors = false, y_errors = false;
  bool background_fill = false;
  int background_colour = 0;
  std::array<float, 5> layout{};  // y nums, x nums, y label, x label, title gaps
  GsTextStyle title, xlabel, ylabel;
  int ylabel_orientation = 0;
  GsAxesStyle haxes, vaxes;
  int x_axes_style = 0, y_axes_style = 0;
  std::array<bool, 4> frame{};  // x in, x out, y in, y out
  GsTicks xticks, yticks;
  GsAxisEnum xenum, yenum;
  std::array<bool, 4> grid{};  // h coarse, v coarse, h fine, v fine
  GsGridLine hcoarse, vcoarse, hfine, vfine;
};

// Curve styles, entry n - 1 for curve n.
struct GsCurveStyles {
  std::array<bool, gs_max_curves> line{}, markers{}, errors{};
  std::array<int, gs_max_curves> marker_type{}, marker_colour{};
  std::array<float, gs_max_curves> marker_size{};
  std::array<float, gs_max_curves> marker_width{};
  std::array<bool, gs_max_curves> marker_fill{};
  std::array<int, gs_max_curves> marker_fill_colour{};
  std::array<int, gs_max_curves> line_type{}, line_colour{};
  std::array<float, gs_max_curves> line_width{};
  std::array<bool, gs_max_curves> line_closed{};
  std::array<int, gs_max_curves> interpolation{};
  std::array<int, gs_max_curves> error_type{}, error_line_type{}, error_colour{};
  std::array<float, gs_max_curves> error_width{};
};

inline constexpr int gs_text_length = 256;
inline constexpr int gs_max_atext_lines = 256;

struct GsKeyStyle {
  int font = 0, colour = 0;
  float height = 0, width = 0, spacing = 0;
  int frame_line_type = 0;
  float frame_width = 0;
  int frame_colour = 0;
};

struct GsAtextStyle {
  float x = 0, y = 0;
  bool draw = false;
  int font = 0, colour = 0;
  float height = 0, width = 0, spacing = 0, line_spacing = 0;
};

struct GsLabelStyle {
  int font = 0, colour = 0;
  float height = 0, width = 0, spacing = 0, angle = 0;
};

struct GsArrowStyle {
  int line_type = 0;
  float width = 0;
  int colour = 0, head_style = 0;
  float head_length = 0, head_width = 0;
  int head_fill_colour = 0;
};

// Key, annotation text, labels and arrows.
struct GsAnnotations {
  bool key_output = false;
  GsRect key;
  bool key_frame = false;
  GsKeyStyle key_style;
  std::array<std::string, gs_max_curves> key_labels;
  std::array<std::string, gs_max_atext_lines> atext;
  int atext_lines = 0;
  GsAtextStyle atext_style;
  int num_labels = 0;
  std::array<bool, gs_max_curves> label_data{};
  std::array<float, gs_max_curves> label_x{}, label_y{};
  std::array<std::string, gs_max_curves> labels;
  std::array<GsLabelStyle, gs_max_curves> label_styles{};
  int num_arrows = 0;
  std::array<bool, gs_max_curves> arrow_data{};
  std::array<float, gs_max_curves> head_x{}, head_y{}, tail_x{}, tail_y{};
  std::array<GsArrowStyle, gs_max_curves> arrow_styles{};
};

extern GsGraphState gs_graph;
extern GsCurveStyles gs_curves;
extern GsAnnotations gs_annotations;

// A text as the records keep it: cut to 256 characters or padded with blanks.
std::string gs_fixed_text(std::string_view text);

// The image colour and scaling record: colour-table choice and levels, then
// the intensity scaling mode and limits and the two colour-bar flags.
struct GsComLut {
  int choice = 0, levels = 0;
  int mode = 0;
  float minimum = 0, maximum = 0;
  bool colour_bar = false, second_bar = false;
};

// The named colours: for colour number c at c - 1 its device colour index
// and the red, green, blue from which that index was found.
struct GsDbColours {
  std::array<int, gs_num_colours> index{};
  std::array<std::array<float, 3>, gs_num_colours> rgb{};
};

extern GsComLut gs_com_lut;
extern GsDbColours gs_db_colours;

// The device colour index of a colour number the setters have accepted.
inline int gs_device_colour(int colour) {
  return gs_db_colours.index[static_cast<std::size_t>(colour - 1)];
}

// A setter's refusal: true, with the status set, when `fault` (a status
// code, 0 for none) is not 0.
inline bool gs_refused(int fault, std::string_view position, int& status) {
  if (fault == 0) return false;
  st_set(fault, position, status);
  return true;
}

// The array entry of number k (1..40), or false with the status at `code`
// (or as it came when it was not good).
inline bool gs_entry(int k, int code, std::size_t& i, std::string_view position, int& status) {
  if (st_bad(position, status)) return false;
  if (gs_refused(k < 1 || k > gs_max_curves ? code : 0, position, status)) return false;
  i = static_cast<std::size_t>(k - 1);
  return true;
}
