// The screen of the file selection tool: the division of its region into
// boxes, the sizing of a scrollable name list, and the names of one list.
// Everything is drawn in page coordinates; only the visible lines of a list
// are written, so a directory of many thousand files draws as fast as a
// small one.
#include <algorithm>
#include <string>

#include "graphics/devices.h"
#include "graphics/primitives.h"
#include "graphics/transform.h"
#include "gui/file_selection.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "plot/gs_codes.h"
#include "plot/styled_shapes.h"
#include "services/status.h"

// Divides a region into the boxes of the tool and draws them, with both name lists.
// gs_draw_selection computes every box and stores it in the shared gs_db_fileselection before it
// draws. For each list it calls gs_draw_slist, which sizes the characters and bars into a
// GsListLayout; gs_draw_list then writes the names from that layout, so the layout must be
// complete first. The first columns come from the shared record, the top lines from the caller.
GsDbFileSelection gs_db_fileselection;

// With all starts at 1 every name is empty until the store is filled. An order of 0 is no name
// number, so entry(e) may be asked only for e in 1..num_selected.
GsNameList::GsNameList(int max_names_, int store_length)
    : max_names(max_names_),
      store(static_cast<std::size_t>(store_length), ' '),
      starts(static_cast<std::size_t>(max_names_) + 1, 1),
      flags(std::make_unique<bool[]>(static_cast<std::size_t>(max_names_))),
      order(static_cast<std::size_t>(max_names_), 0) {}

std::string_view GsNameList::name(int k) const {
  // Starts of 1, 5, 9 give name 2 as four characters from offset 4 of the store. The last name
  // needs the extra start at max_names + 1.
  const int from = starts[static_cast<std::size_t>(k - 1)];
  const int to = starts[static_cast<std::size_t>(k)];
  // Equal or descending starts mean an empty name; a negative length would turn into a huge
  // unsigned one below.
  if (to <= from) return {};
  return std::string_view(store).substr(static_cast<std::size_t>(from - 1),
                                        static_cast<std::size_t>(to - from));
}

namespace {

// A scroll bar of six equal elements, 1 at the bottom (or the left): to the
// end, a page, a line, a line back, a page back, to the start.
void draw_scroll_bar(const GsBox& b, bool vertical, int& status) {
  gs_linestyle(1, 1.0f, 1, status);
  gs_fillstyle(1, 2, status);
  gs_rectangle(b.x1, b.y1, b.x2, b.y2, true, true, status);
  gs_fillstyle(1, 5, status);
  const float along = vertical ? b.y2 - b.y1 : b.x2 - b.x1;
  const float across = vertical ? b.x2 - b.x1 : b.y2 - b.y1;
  const float step = along / 6.0f;
  // A point of element e at (a along the element, c across), in page units.
  const auto at = [&](int e, float a, float c, float& x, float& y) {
    // Elements are counted from the low coordinate: e = 3 with a = 0.5 lies 2.5 steps along the
    // bar.
    const float s = static_cast<float>(e - 1) * step + a * step;
    x = vertical ? b.x1 + c * across : b.x1 + s;
    y = vertical ? b.y1 + s : b.y1 + c * across;
  };
  for (int e = 1; e <= 6 && status == st_good_value; ++e) {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    at(e, 0.0f, 0.0f, x1, y1);
    at(e, 1.0f, 1.0f, x2, y2);
    gs_rectangle(x1, y1, x2, y2, true, false, status);
    // Arrows point towards the end the element moves to.
    const bool towards_end = e <= 3;
    // Page elements (2 and 5) get two arrows, line elements (3 and 4) one, and the end elements (1
    // and 6) a block instead.
    const int arrows = e == 2 || e == 5 ? 2 : e == 3 || e == 4 ? 1 : 0;
    if (arrows == 0) {
      float bx1 = 0, by1 = 0, bx2 = 0, by2 = 0;
      // The blocks mirror each other: element 1 is filled from 0.2 to 0.3 of its length, element 6
      // from 0.7 to 0.8.
      const float a = e == 1 ? 0.2f : 0.7f;
      at(e, a, 0.2f, bx1, by1);
      at(e, a + 0.1f, 0.8f, bx2, by2);
      gs_rectangle(std::min(bx1, bx2), std::min(by1, by2), std::max(bx1, bx2),
                   std::max(by1, by2), false, true, status);
    }
    for (int k = 0; k < arrows; ++k) {
      // A single arrow covers 0.3 to 0.6 of the element, a pair 0.15 to 0.45 and 0.55 to 0.85.
      const float base = arrows == 1 ? 0.3f : 0.15f + 0.4f * static_cast<float>(k);
      const float tip = towards_end ? base : base + 0.3f;
      const float back = towards_end ? base + 0.3f : base;
      float tx = 0, ty = 0, ax = 0, ay = 0, cx = 0, cy = 0;
      at(e, tip, 0.5f, tx, ty);
      at(e, back, 0.2f, ax, ay);
      at(e, back, 0.8f, cx, cy);
      gs_triangle(tx, ty, ax, ay, cx, cy, false, true, status);
    }
  }
}

int box_fault(const GsBox& b) {
  // Negated comparisons also catch equal edges and NaN coordinates, which a plain >= would let
  // through.
  if (!(b.x1 < b.x2)) return gs_bad_x_order;
  if (!(b.y1 < b.y2)) return gs_bad_y_order;
  return 0;
}

}  // namespace

void gs_draw_list(const GsListLayout& layout, float x_margin, float y_margin, int first_column,
                  const GsNameList& list, int top, int& status) {
  constexpr const char* position = "Subroutine GS_DRAW_LIST V0.1";
  if (st_bad(position, status)) return;
  if (list.max_names < 1) return st_set(gs_bad_size, position, status);
  const int n = list.num_selected;
  // At least one name is required here; gs_draw_slist deals with the empty list before it calls.
  if (n < 1 || n > list.max_names) return st_set(gs_bad_count, position, status);
  if (const int fault = box_fault(layout.box)) return st_set(fault, position, status);
  const GsBox& b = layout.box;
  gs_fillstyle(1, 6, status);
  gs_rectangle(b.x1, b.y1, b.x2, b.y2, true, true, status);
  // Without a positive character height only the background is drawn. This returns before clipping
  // is switched on, so none is left active.
  if (!(layout.char_height > 0.0f)) return;
  gs_textstyle(1, 5, layout.char_height, 1.0f, 0.0f, 0, 1, 1, 0.0f, 1.0f, status);
  dg_clipwindow(b.x1, b.y1, b.x2, b.y2, status);
  dg_clip(true, status);
  // With top 11 and 10 lines the last entry is 20, or 15 when only 15 names are selected.
  const int last = std::min(n, top + layout.lines_shown - 1);
  const int column = std::max(first_column, 1);
  float y = b.y2 - y_margin;
  for (int e = std::max(top, 1); e <= last && status == st_good_value; ++e, y -= layout.pitch) {
    const std::string_view name = list.entry(e);
    // A name that ends before the first column leaves its line blank: the loop still steps y, so
    // later names keep their places. It also keeps substr from throwing on a start beyond the
    // name's end.
    if (static_cast<int>(name.size()) < column) continue;
    dg_text(b.x1 + x_margin, y, name.substr(static_cast<std::size_t>(column - 1)), status);
  }
  dg_clip(false, status);
}

void gs_draw_slist(const GsBox& area, int most, int fewest, float x_margin, float y_margin,
                   const GsNameList& list, int top, int first_column, std::string_view empty_text,
                   GsListLayout& layout, int& status) {
  constexpr const char* position = "Subroutine GS_DRAW_SLIST V0.1";
  if (st_bad(position, status)) return;
  if (list.max_names < 1) return st_set(gs_bad_size, position, status);
  const int n = list.num_selected;
  if (n < 0 || n > list.max_names) return st_set(gs_bad_count, position, status);
  if (const int fault = box_fault(area)) return st_set(fault, position, status);

  if (n < 1) {
    // The caller's layout outlives one drawing, so bars recorded for an earlier, longer list have
    // to be cleared.
    layout.has_vbar = layout.has_hbar = false;
    layout.box = area;
    const std::string line[1] = {std::string(empty_text)};
    gs_prompt(false, line, area.x1, area.y1, area.x2, area.y2, status);
    return;
  }
  int longest = 0;
  // All entries are measured, not just the visible ones, so the character size stays the same
  // while the list scrolls.
  for (int e = 1; e <= n; ++e)
    longest = std::max(longest, static_cast<int>(list.entry(e).size()));
  layout.longest = longest;

  layout.has_hbar = longest > most;
  float bottom = area.y1;
  if (layout.has_hbar) {
    layout.hbar = {area.x1, area.y1, area.x2, area.y1 + (area.y2 - area.y1) / 15.0f};
    bottom = layout.hbar.y2 + y_margin;
  }
  // With limits 20 and 25, a longest name of 12 is sized for 20 characters, 23 for 23, and 40 for
  // 25 with a horizontal bar.
  const float across = static_cast<float>(std::max(std::min(longest, most), fewest));
  float right = area.x2;
  layout.char_height = 1.7f * (area.x2 - area.x1) / across;
  layout.pitch = 1.1f * layout.char_height;
  layout.lines_shown = static_cast<int>((area.y2 - bottom) / layout.pitch);
  // Decided once, from the full width; the sizing below does not revisit it.
  layout.has_vbar = layout.lines_shown < n;
  if (layout.has_vbar) {
    layout.vbar = {area.x2 - (area.x2 - area.x1) / 15.0f, bottom, area.x2, area.y2};
    right = layout.vbar.x1 - x_margin;
    if (layout.has_hbar) layout.hbar.x2 = right;
    // The bar takes width from the names, so the sizes are computed again. For an area 75 wide,
    // margin 1 and 20 characters, right is 69 from the left edge, the height drops from 6.375 to
    // 5.865 and the pitch becomes 7.038.
    layout.char_height = 1.7f * (right - area.x1) / across;
    layout.pitch = 1.2f * layout.char_height;
    layout.lines_shown = static_cast<int>((area.y2 - bottom) / layout.pitch);
  }
  layout.box = {area.x1, bottom, right, area.y2};
  gs_draw_list(layout, x_margin, y_margin, first_column, list, top, status);
  gs_linestyle(1, 1.0f, 1, status);
  if (layout.has_vbar) draw_scroll_bar(layout.vbar, true, status);
  if (layout.has_hbar) draw_scroll_bar(layout.hbar, false, status);
}

void gs_draw_selection(const GsBox& region, io_lines title, std::string_view directory,
                       const GsNameList& files, int file_top, const GsNameList& directories,
                       int directory_top, io_lines items, io_lines labels, int& status) {
  constexpr const char* position = "Subroutine GS_DRAW_SELECTION V0.7";
  if (st_bad(position, status)) return;
  // Sizes and counts are checked before anything is stored, so a refused call leaves the recorded
  // boxes as they were.
  if (files.max_names < 1 || directories.max_names < 1)
    return st_set(gs_bad_size, position, status);
  if (files.num_names < 0 || files.num_names > files.max_names || directories.num_names < 0 ||
      directories.num_names > directories.max_names)
    return st_set(gs_bad_count, position, status);

  GsDbFileSelection& db = gs_db_fileselection;
  const float w = region.x2 - region.x1, h = region.y2 - region.y1;
  const float dx = w / 250.0f, dy = h / 250.0f;
  db.dx = dx;
  db.dy = dy;
  const float xl = region.x1 + dx, xr = region.x2 - dx;
  // The halves are split by a gap of dx: a region from 0 to 250 gives xm = 124.5 and xn = 125.5.
  const float xm = region.x1 + w / 2.0f - dx / 2.0f, xn = region.x1 + w / 2.0f + dx / 2.0f;
  const float xq = region.x1 + w / 4.0f - dx / 2.0f;
  // For a height of 250 from 0, ya is 37.5, yb 206.25 and yt 218.75: the input box lies below ya,
  // the directory line between yb and yt, the title above.
  const float ya = region.y1 + 0.15f * h, yb = region.y2 - 0.175f * h;
  const float yt = region.y2 - 0.125f * h;
  // In the same example the buttons reach down to yc = 192.1875, and yd = 100 parts the directory
  // list from the menu and labels.
  const float yc = yb - (yb - ya) / 12.0f, yd = ya + (yb - ya) / 2.7f;
  const float xe = xl + (xm - xl) / 4.0f;
  db.title_box = {xl, yt + dy, xr, region.y2 - dy};
  db.directory_line = {xl, yb + dy, xr, yt};
  db.up_dir = {xl, yc, xq, yb};
  db.update = {xq + dx, yc, xm, yb};
  db.directory_area = {xl, yd, xm, yc - dy};
  db.file_area = {xn, ya, xr, yb};
  db.menu_region = {xl, ya, xe, yd - dy};
  db.label_box = {xe + dx, ya, xm, yd - dy};
  db.input_box = {xl, region.y1 + dy, xr, ya - dy};

  gs_linestyle(1, 2.0f, 5, status);
  gs_fillstyle(1, 5, status);
  // The filled background has to come first, or it would cover the boxes.
  gs_rectangle(region.x1, region.y1, region.x2, region.y2, true, true, status);
  const GsBox& t = db.title_box;
  if (!title.empty()) gs_prompt(false, title, t.x1, t.y1, t.x2, t.y2, status);
  // The cut at 245 keeps the line, with its 11 character prefix, within 256 characters.
  const std::string line[1] = {"DIRECTORY: " + std::string(directory.substr(0, 245))};
  const GsBox& d = db.directory_line;
  gs_prompt(false, line, d.x1, d.y1, d.x2, d.y2, status);

  gs_draw_slist(db.file_area, db.most_chars, db.fewest_chars, dx, dy, files, file_top,
                db.file_first_column, "NO SELECTED FILES", db.files, status);

  static const std::string up[1] = {"UP DIR"}, update[1] = {"UPDATE"};
  gs_prompt(true, up, db.up_dir.x1, db.up_dir.y1, db.up_dir.x2, db.up_dir.y2, status);
  gs_prompt(true, update, db.update.x1, db.update.y1, db.update.x2, db.update.y2, status);
  // The smaller side limits the bevel: buttons 61 wide and 14.0625 high give about 1.17, and a
  // text height of about 5.82, limited by the width. Both are only recorded here, not used for
  // drawing.
  db.button_bevel = std::min((yb - yc) / 12.0f, (xq - xl) / 12.0f);
  db.button_text_height =
      std::min(0.8f * ((yb - yc) - db.button_bevel), 1.75f * ((xq - xl) - db.button_bevel) / 18.0f);

  gs_draw_slist(db.directory_area, db.most_chars, db.fewest_chars, dx, dy, directories,
                directory_top, db.directory_first_column, "NO SUB-DIRECTORIES", db.directories,
                status);
  const GsBox& m = db.menu_region;
  gs_menu({}, items, m.x1, m.y1, m.x2, m.y2, status);
  const GsBox& l = db.label_box;
  gs_prompt(false, labels, l.x1, l.y1, l.x2, l.y2, status);
}
