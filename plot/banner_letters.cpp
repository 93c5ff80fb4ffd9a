/*
 * Draws banner letters as filled polygons taken from a fixed table of shapes in cell coordinates.
 * The cell size is held in one file-wide setting, so it must be set before the first letter and
 * applies to each letter drawn until it is changed. Drawing looks the text up, stretches its
 * polygons by the cell size, places them at the caller's position and hands them to the kernel.
 * The caller's x is then moved on, so successive calls with the same variable write a word from
 * left to right.
 */
#include "plot/banner_letters.h"

#include <vector>

#include "graphics/primitives.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

struct CellPoint {
  float u, v;
};

// One shape in unscaled cell units. Points may lie below the base line, as the negative v values
// of "g" and "p" do, or reach beyond the advance.
struct Letter {
  std::string_view name;
  std::vector<std::vector<CellPoint>> polygons;  // filled in this order
  float advance;
};

// The table is built at the first call and kept for the rest of the run, so the returned reference
// stays valid.
const std::vector<Letter>& letters() {
  static const std::vector<Letter> table = {
      {"b", {{{0, 0}, {0.3f, 0.7f}, {0.15f, 0.08f}},
             {{0.15f, 0.08f}, {0.45f, 0.45f}, {0.1f, 0.2f}, {0.35f, 0.35f}}}, 0.45f},
      {"c", {{{0, 0.2f}, {0.5f, 0.65f}, {0.13f, 0.23f}, {0.45f, 0}}}, 0.5f},
      {"d", {{{0, 0.1f}, {0.2f, 0}, {0.4f, 0.2f}, {0.5f, 1}, {0.3f, 0.2f}, {0.2f, 0.1f}},
             {{0.4f, 0.6f}, {0, 0.1f}, {0.01f, 0.095f}, {0.4f, 0.5f}}}, 0.5f},
      {"e", {{{0, 0.2f}, {0.25f, 0.45f}, {0.13f, 0.23f}, {0.45f, 0}},
             {{0.25f, 0.45f}, {0.45f, 0.47f}, {0.25f, 0.13f}, {0.6f, 0.6f}}}, 0.5f},
      {"f", {{{0.2f, 0}, {0.3f, 0.6f}, {0.7f, 0.9f}, {0.4f, 0.6f}},
             {{0, 0.3f}, {0.3f, 0.5f}, {0.6f, 0.6f}, {0.3f, 0.4f}}}, 0.5f},
      {"g", {{{0, 0.1f}, {0.3f, 0.4f}, {0.13f, 0.15f}, {0.36f, 0}},
             {{0.3f, 0.4f}, {0.46f, 0.42f}, {0.3f, -0.2f}, {0.05f, -0.7f}, {0.35f, -0.25f},
              {0.58f, 0.55f}}}, 0.6f},
      {"h", {{{0, 0}, {0.2f, 0.8f}, {0.3f, 0.9f}},
             {{0.15f, 0.35f}, {0.5f, 0.55f}, {0.35f, 0.05f}, {0.4f, 0.43f}}}, 0.5f},
      {"i", {{{0, 0}, {0.1f, 0.4f}, {0.2f, 0.5f}},
             {{0.2f, 0.5f}, {0.2f, 0.6f}, {0.3f, 0.7f}, {0.25f, 0.6f}}}, 0.3f},
      {"l", {{{0.2f, 0}, {0, 0.2f}, {0.2f, 0.9f}, {0.1f, 0.2f}}}, 0.3f},
      {"n", {{{0, 0}, {0.1f, 0.4f}, {0.2f, 0.5f}},
             {{0.15f, 0.35f}, {0.5f, 0.55f}, {0.35f, 0.05f}, {0.4f, 0.43f}}}, 0.5f},
      {"o", {{{0, 0}, {0.1f, 0.45f}, {0.4f, 0.6f}, {0.2f, 0.4f}},
             {{0, 0}, {0.3f, 0.1f}, {0.4f, 0.6f}, {0.25f, 0.2f}}}, 0.4f},
      {"p", {{{-0.2f, -0.7f}, {0.15f, 0.45f}, {0.55f, 0.6f}, {0.25f, 0.4f}},
             {{0.55f, 0.6f}, {0.5f, 0.25f}, {0.05f, 0}, {0.4f, 0.3f}}}, 0.6f},
      {"s", {{{0.1f, 0.4f}, {0.5f, 0.65f}, {0.23f, 0.4f}, {0.45f, 0.35f}, {0, 0}, {0.33f, 0.35f}}},
       0.5f},
      {"t", {{{0.3f, 0}, {0.1f, 0.2f}, {0.3f, 0.9f}, {0.2f, 0.2f}},
             {{0, 0.4f}, {0.22f, 0.6f}, {0.4f, 0.7f}, {0.2f, 0.5f}}}, 0.4f},
      {"v", {{{0, 0.4f}, {0.2f, 0}, {0.5f, 0.5f}, {0.2f, 0.15f}}}, 0.4f},
      {"x", {{{0, 0}, {0.5f, 0.5f}, {0.55f, 0.65f}}, {{0.2f, 0.55f}, {0.4f, 0}, {0.3f, 0.55f}}},
       0.3f},
      {"2", {{{0.1f, 0}, {0.4f, 0.5f}, {0.2f, 0.8f}, {0, 0.4f}, {0.2f, 0.9f}, {0.5f, 0.5f},
              {0.2f, 0.1f}, {0.6f, 0}}}, 0.6f},
      {"zel", {{{0, 0.75f}, {0.2f, 1}, {0.35f, 0.4f}, {0.5f, 0}, {0.6f, 0.15f}, {0.5f, -0.1f},
                {0.3f, 0.35f}, {0.15f, 0.9f}},
               {{0, -0.1f}, {0.35f, 0.35f}, {0.65f, 1}, {0.3f, 0.45f}}}, 0.6f},
  };
  return table;
}

struct CharScaling {
  float x = 0.0f, y = 0.0f;
};
// Zero sizes shrink a letter to a single point and leave x where it was, so nothing useful appears
// until a size is set.
CharScaling gs_character_scalingdb;

}  // namespace

void gs_set_char_scaling(float x_scale, float y_scale, int& status) {
  if (st_bad("Subroutine GS_SET_CHAR_SCALING V0.1", status)) return;
  gs_character_scalingdb = {x_scale, y_scale};
}

void gs_inq_char_scaling(float& x_scale, float& y_scale, int& status) {
  if (st_bad("Subroutine GS_INQ_CHAR_SCALING V0.1", status)) return;
  x_scale = gs_character_scalingdb.x;
  y_scale = gs_character_scalingdb.y;
}

void gs_draw_character(std::string_view letter, float& x, float y, int& status) {
  if (st_bad("Subroutine GS_DRAW_CHARACTER: V0.3", status)) return;
  // Blank-padded comparison, case kept.
  const std::string_view text = used_part(letter);
  const float sx = gs_character_scalingdb.x, sy = gs_character_scalingdb.y;
  // Names are compared whole, which lets "zel" stand beside the one-letter entries.
  for (const Letter& l : letters()) {
    if (text != l.name) continue;
    std::vector<float> px, py;
    for (const auto& polygon : l.polygons) {
      // The two vectors are reused for each polygon and must be emptied first, or the points of
      // the previous one would be joined on.
      px.clear();
      py.clear();
      for (const CellPoint& p : polygon) {
        // With a cell width of 2 and x at 1, a point at u = 0.5 lands at 2.
        px.push_back(x + sx * p.u);
        py.push_back(y + sy * p.v);
      }
      dg_fillarea(static_cast<int>(px.size()), px.data(), py.data(), status);
    }
    // Moved only after all polygons are placed, since they share the same starting x. At a cell
    // width of 2, "b" advances x by 0.9.
    x += sx * l.advance;
    return;
  }
  // These ten are the lower-case letters without a table entry. A letter added to the table
  // returns above and never reaches this test.
  if (text.size() == 1 && std::string_view("ajkmqruwyz").find(text[0]) != std::string_view::npos)
    io_write("WARNING: Letter not available", status);
}
