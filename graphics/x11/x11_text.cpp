// X11 text: core fonts chosen by pixel height, aligned and rotated text,
// text widths and the text attributes.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "graphics/x11/x11_driver.h"
#include "graphics/x11/x11_messages.h"
#include "graphics/x11/x11_state.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

// Core fonts by pixel height: the proportional family (1), the fixed family
// (2) and the name every family falls back to.
struct FontRow {
  // Inclusive upper limit: a row serves the pixel heights above the limit of the row before it, up
  // to this one.
  int up_to;
  const char* proportional;
  const char* fixed;
  const char* fallback;
};

// The limits must ascend and the last must stay INT_MAX, because the row search in Dg_x11_loadfont
// has no other end. A height of 10 pixels passes the rows up to 9 and takes the one for 11, so
// timR10 or 6x10.
constexpr FontRow font_rows[] = {
    {6, "clR4x6", "clR4x6", "5x7"},       {7, nullptr, nullptr, "5x7"},
    {8, "timR08", "5x8", "5x8"},          {9, "timR08", "6x9", "6x9"},
    {11, "timR10", "6x10", "6x10"},       {12, "timR12", "6x12", "6x12"},
    {13, "timR12", "7x13", "7x13"},       {14, "timR14", "7x14", "7x14"},
    {15, "timR14", "9x15", "9x15"},       {17, "timR14", "8x16", "8x16"},
    {23, "timR18", "10x20", "10x20"},     {INT_MAX, "timR24", "12x24", "12x24"},
};

// Overwrites font_info without freeing it, so the caller must have released the old font. A null
// name, as in the 7-pixel row, fails without asking the server.
bool load_named(const char* name) {
  DgX11Db& s = dg_x11_db;
  if (name == nullptr) return false;
  s.font_info = XLoadQueryFont(s.display, name);
  return s.font_info != nullptr;
}

// A pending font load, done before the next text or width.
void load_pending_font() {
  DgX11Db& s = dg_x11_db;
  // The flag is cleared only once a font is loaded and set in both contexts, so a failed load is
  // tried again at the next text or width.
  if (!s.load_font) return;
  Dg_x11_loadfont(s.font_height);
  if (s.font_info != nullptr) {
    XSetFont(s.display, s.gc_text, s.font_info->fid);
    XSetFont(s.display, s.gc_cursor, s.font_info->fid);
    s.load_font = 0;
  }
}

// Draws text turned by the text angle: the text is drawn into a pixmap, and
// each pixel of the window box it covers takes the text colour where the
// turned-back position falls on a pixel of the text.
void draw_rotated(int x_ref, int y_ref, int dx, int dy, int width, const char* text, int length,
                  int& result) {
  DgX11Db& s = dg_x11_db;
  const int ascent = s.font_info->ascent, descent = s.font_info->descent;
  const int depth_pixels = ascent + descent;
  // The angle is in radians, and a positive one turns the text anticlockwise on the screen.
  const float c = std::cos(static_cast<float>(s.text_angle));
  const float sn = std::sin(static_cast<float>(s.text_angle));
  const float fdx = static_cast<float>(dx), fdy = static_cast<float>(dy);
  // Turns the alignment offset about the reference point, giving the left end of the baseline.
  // Taking c as 0 and sn as 1, an offset dx of -20 puts the start 20 rows below the reference, and
  // the text runs upwards from there.
  const int xa = static_cast<int>(sn * fdy + c * fdx + static_cast<float>(x_ref));
  const int ya = static_cast<int>(static_cast<float>(y_ref) - (sn * fdx - c * fdy));
  // The X server refuses a pixmap without width or height.
  if (width < 1 || depth_pixels < 1) return;

  const Pixmap pixmap = XCreatePixmap(s.display, s.win, static_cast<unsigned>(width),
                                      static_cast<unsigned>(depth_pixels),
                                      static_cast<unsigned>(s.pixmap_depth));
  if (pixmap == 0) {
    x11_say("WARNING: Problem creating pixmap for text output");
    result = -1;
    return;
  }
  // The pixmap's background only has to differ from the text colour; the
  // window's clip rectangle does not apply inside the pixmap.
  XSetBackground(s.display, s.gc_text, s.text_colour ^ 1ul);
  if (s.clip_on) XSetClipMask(s.display, s.gc_text, None);
  // XDrawImageString paints the background too. With the baseline at row ascent it fills the whole
  // pixmap, whose contents are undefined until then.
  XDrawImageString(s.display, pixmap, s.gc_text, 0, ascent, text, length);
  // gc_text also draws the unrotated text straight into the window, so its clipping has to be put
  // back here.
  if (s.clip_on) XSetClipRectangles(s.display, s.gc_text, 0, 0, &s.clip_rect, 1, Unsorted);
  XImage* source = XGetImage(s.display, pixmap, 0, 0, static_cast<unsigned>(width),
                             static_cast<unsigned>(depth_pixels), AllPlanes, ZPixmap);
  XFreePixmap(s.display, pixmap);
  if (source == nullptr) {
    x11_say("Problem obtaining copy of basic text");
    result = -2;
    return;
  }

  const float fx = static_cast<float>(xa), fy = static_cast<float>(ya);
  const float fw = static_cast<float>(width), fa = static_cast<float>(ascent),
              fd = static_cast<float>(descent);
  // Corners of the turned text box: the two at descent below the baseline, then the two at ascent
  // above it. Taking c as 0 and sn as 1, a width of 50, ascent 10 and descent 3 span columns fx-10
  // to fx+3 and rows fy-50 to fy.
  const int columns[4] = {static_cast<int>(fx + sn * fd), static_cast<int>(fx + c * fw + sn * fd),
                          static_cast<int>(fx - sn * fa), static_cast<int>(fx + c * fw - sn * fa)};
  const int rows[4] = {static_cast<int>(fy + c * fd), static_cast<int>(fy - sn * fw + c * fd),
                       static_cast<int>(fy - c * fa), static_cast<int>(fy - sn * fw - c * fa)};
  // The box is cut to the window because XGetImage fails for a rectangle reaching beyond it. Text
  // lying wholly outside leaves an empty range and ends below.
  const int x1 = std::max(*std::min_element(columns, columns + 4), 0);
  const int x2 = std::min(*std::max_element(columns, columns + 4), s.x_pixels - 1);
  const int y1 = std::max(*std::min_element(rows, rows + 4), 0);
  const int y2 = std::min(*std::max_element(rows, rows + 4), s.y_pixels - 1);
  if (x1 > x2 || y1 > y2) {
    XDestroyImage(source);
    return;
  }
  const unsigned box_width = static_cast<unsigned>(x2 - x1 + 1);
  const unsigned box_height = static_cast<unsigned>(y2 - y1 + 1);
  // Starts from what the window shows now, so pixels that the letters don't cover are written back
  // unchanged.
  XImage* box = XGetImage(s.display, s.win, x1, y1, box_width, box_height, AllPlanes, ZPixmap);
  if (box == nullptr) {
    x11_say("       (probably the window is not visible)");
    XDestroyImage(source);
    return;
  }
  for (int j = 0; j < static_cast<int>(box_height); ++j) {
    const float yw = static_cast<float>(y1 + j);
    for (int i = 0; i < static_cast<int>(box_width); ++i) {
      const float xw = static_cast<float>(x1 + i);
      // Turns each window pixel back into the text's column u and row v; going this way round
      // leaves no holes in the letters. Taking c as 0 and sn as 1, with ascent 10, a pixel 3
      // columns left of and 20 rows above the origin gives u = 20 and v = 10 - 3 - 1 = 6.
      const int u = static_cast<int>(c * (xw - fx) + sn * (fy - yw));
      const int v = ascent - static_cast<int>(c * (fy - yw) - sn * (xw - fx)) - 1;
      if (u >= 0 && u < width && v >= 0 && v < depth_pixels &&
          XGetPixel(source, u, v) == s.text_colour)
        XPutPixel(box, i, j, s.text_colour);
    }
  }
  XPutImage(s.display, s.win, s.gc_fillarea, box, 0, 0, x1, y1, box_width, box_height);
  XDestroyImage(box);
  XDestroyImage(source);
}

}  // namespace

// Has to come before any use of font_info, since dg_x11_textfont and dg_x11_textheight only ask
// for a load and leave it to be done here.
bool dg_x11_font_available() {
  load_pending_font();
  if (dg_x11_db.font_ok && dg_x11_db.font_info != nullptr) return true;
  x11_say("Font not available");
  return false;
}

// The height is a fraction of the longer window side: 1/60 on 900 pixels gives 15, so timR14 for
// family 1 and 9x15 for family 2. The caller must set the new font in the contexts and clear
// load_font. Without a display only the height is kept.
void Dg_x11_loadfont(double height) {
  DgX11Db& s = dg_x11_db;
  s.font_height = static_cast<float>(height);
  if (s.display == nullptr) return;
  if (s.font_info != nullptr) XFreeFont(s.display, s.font_info);
  // Cleared at once, so that no path leaves a pointer to the freed font.
  s.font_info = nullptr;
  s.font_ok = 1;
  const double exact = s.max_pixels * height;
  // Limited before the conversion, because turning a double outside the range of int into an int
  // is undefined.
  const int pixels = exact >= INT_MAX ? INT_MAX : exact <= 0 ? 0 : static_cast<int>(exact);

  const FontRow* row = font_rows;
  while (pixels > row->up_to) ++row;
  // Up to 7 pixels every family is served alike; above, a family other
  // than 1 or 2 has only the fallback.
  const char* family_name = nullptr;
  if (pixels <= 7 || s.font_index == 1) family_name = row->proportional;
  else if (s.font_index == 2) family_name = row->fixed;
  // The fallback is tried next unless it is the name that has just failed, as for family 2 at 12
  // pixels, where both are 6x12.
  if (load_named(family_name)) return;
  if ((family_name == nullptr || std::strcmp(family_name, row->fallback) != 0) &&
      load_named(row->fallback))
    return;

  if (s.first_font_warning) {
    int said = st_good_value;
    io_put_error(
        io_format("NOTE: Font at height %i points out found, using X-11 font 6x10 instead\n", pixels),
        said);
    s.first_font_warning = 0;
  }
  if (load_named("6x10")) return;
  x11_say("WARNING: X-11 font 6x10 not found, trying 9x15 instead");
  if (load_named("9x15")) return;
  x11_say("ERROR: Cannot open  6x10  nor  9x15 fonts,  text  cannot  be");
  x11_say("       output to the X-11 screen.  You may be able to 'load'");
  x11_say("       the necessary fonts,  or  change  the font path.  See");
  x11_say("       your system administrator or local X-11 guru. Ideally");
  x11_say("       the TIMES-ROMAN  series of fonts should be available.");
  // Makes dg_x11_font_available refuse text and widths until a later load succeeds.
  s.font_ok = 0;
}

void dg_x11_text(float x, float y, std::string_view text, int& status) {
  if (st_bad("Function DG_X11_TEXT V0.4", status)) return;
  // The text is cut at 260 characters to leave room for the closing zero. dg_x11_textc measures
  // with strlen, and a string_view need not end in a zero.
  const int n = std::min(slen(text), 260);
  if (n == 0) return;
  char buffer[261];
  std::memcpy(buffer, text.data(), static_cast<std::size_t>(n));
  buffer[n] = '\0';
  int result = 0;
  dg_x11_textc(x, y, result, buffer, static_cast<int>(sizeof buffer));
}

// Places the reference point in pixels, shifts it by the alignment, then draws directly or through
// draw_rotated. The text must end in a zero; the last argument is not used.
void dg_x11_textc(float x, float y, int& result, const char* text, int) {
  DgX11Db& s = dg_x11_db;
  if (!dg_x11_connected(result)) return;
  if (!dg_x11_font_available()) return;
  const int length = static_cast<int>(std::strlen(text));
  if (length == 0) return;

  const float px = x * s.x_scale + s.x_offset;
  // Window rows count downwards from the top, so the height is subtracted: 100 pixels up in a
  // window 800 high is row 700.
  const float py = static_cast<float>(s.y_pixels) - (y * s.y_scale + s.y_offset);
  // A reference point beyond a page width outside the window shows nothing
  // and would not survive the 16-bit coordinates.
  const float margin = static_cast<float>(std::max(s.max_pixels, 1));
  // Written as a negated test so that a NaN position returns too, instead of reaching the
  // conversion to int.
  if (!(px >= -margin && px <= s.x_pixels + margin && py >= -margin && py <= s.y_pixels + margin))
    return;
  const int x_ref = static_cast<int>(px), y_ref = static_cast<int>(py);
  const bool rotated = std::fabs(s.text_angle) > 0.001;
  // Left-aligned, unrotated text needs no width. Rotated text needs it whatever the alignment, as
  // the size of the pixmap.
  const int width = s.horizontal_alignment > 1 || rotated
                        ? XTextWidth(s.font_info, text, length)
                        : 0;
  const int dx = s.horizontal_alignment == 2 ? -(width / 2)
                 : s.horizontal_alignment == 3 ? -width
                                               : 0;
  const int ascent = s.font_info->ascent, descent = s.font_info->descent;
  int dy = 0;
  // Shift of the baseline, positive downwards. With ascent 12 and descent 4, cases 1 and 2 give 12
  // (text hangs below the reference), 3 gives 4 (middle of the full height), 5 gives -4 (text
  // stands on it) and 6 gives 6; other values keep the baseline on the reference.
  switch (s.vertical_alignment) {
    case 1:
    case 2: dy = ascent; break;
    case 3: dy = ascent - (ascent + descent) / 2; break;
    case 5: dy = -descent; break;
    case 6: dy = ascent / 2; break;
    default: break;
  }
  if (!rotated) {
    XDrawString(s.display, s.win, s.gc_text, x_ref + dx, y_ref + dy, text, length);
    return;
  }
  draw_rotated(x_ref, y_ref, dx, dy, width, text, length, result);
}

// The width is a fraction of the longer window side, the unit of the font height: 45 pixels on 900
// give 0.05. Without a display or font, width keeps its value.
void dg_x11_textwidth(int n, float& width, std::string_view text) {
  if (dg_x11_db.display == nullptr || !dg_x11_font_available()) return;
  const int count = std::clamp(n, 0, static_cast<int>(text.size()));
  width = static_cast<float>(XTextWidth(dg_x11_db.font_info, text.data(), count)) /
          static_cast<float>(dg_x11_db.max_pixels);
}

// text_colour is kept beside the context because draw_rotated compares pixels with it.
void dg_x11_textcolour(int index, int& result) {
  DgX11Db& s = dg_x11_db;
  result = 0;
  if (index == s.text_index) return;
  s.text_index = index;
  if (s.display == nullptr) return;
  s.text_colour = dg_x11_pixel(index);
  XSetForeground(s.display, s.gc_text, s.text_colour);
}

// Only marks the load as pending, so changing family and height together costs one font load.
void dg_x11_textfont(int family, int& result) {
  result = 0;
  if (family == dg_x11_db.font_index) return;
  dg_x11_db.font_index = family;
  dg_x11_db.load_font = 1;
}

// Changes of up to 0.001, which is 0.9 pixel on a side of 900, are ignored to spare a font load.
void dg_x11_textheight(float height, int& result) {
  result = 0;
  if (std::fabs(height - dg_x11_db.font_height) <= 0.001f) return;
  dg_x11_db.font_height = height;
  dg_x11_db.load_font = 1;
}

void dg_x11_textangle(float angle, int& result) {
  dg_x11_db.text_angle = angle;
  result = 0;
}

// The values are not checked; dg_x11_textc treats unknown ones as left-aligned and on the
// baseline.
void dg_x11_textalignment(int horizontal, int vertical, int& result) {
  dg_x11_db.horizontal_alignment = horizontal;
  dg_x11_db.vertical_alignment = vertical;
  result = 0;
}
