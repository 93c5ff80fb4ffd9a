// X11 input: clicks with a cross-hair, rubber band and spy-glass following
// the pointer; one line typed into a prompt box with cursor movement,
// deletion and a history of 40 lines; and the window's own changes.
//
// The cross-hair and the rubber band are drawn with the inverting context,
// so drawing the same lines again removes them: moving them never redraws
// the picture. A pointer motion is drawn only when no other event is queued,
// so that a burst of motions draws once, at the latest position.
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "graphics/x11/x11_driver.h"
#include "graphics/x11/x11_state.h"

namespace {

constexpr int poll_mode = 10;
constexpr long events_with_motion = x11_input_events | PointerMotionMask;

void select_motion(bool on) {
  const DgX11Db& s = dg_x11_db;
  XSelectInput(s.display, s.win, on ? events_with_motion : x11_input_events);
}

// Reads the window's next event into `report`; polling takes only one
// already waiting and is false when there is none.
bool next_event(int mode) {
  DgX11Db& s = dg_x11_db;
  if (mode == poll_mode) return XCheckWindowEvent(s.display, s.win, events_with_motion, &s.report);
  XWindowEvent(s.display, s.win, events_with_motion, &s.report);
  return true;
}

void invert_line(int x1, int y1, int x2, int y2) {
  const DgX11Db& s = dg_x11_db;
  XDrawLine(s.display, s.win, s.gc_crosshair, x1, y1, x2, y2);
}

void draw_crosshair() {
  const DgX11Db& s = dg_x11_db;
  invert_line(s.crosshair_x, 0, s.crosshair_x, s.y_pixels - 1);
  invert_line(0, s.crosshair_y, s.x_pixels - 1, s.crosshair_y);
}

void remove_crosshair() {
  DgX11Db& s = dg_x11_db;
  if (!s.crosshair_drawn) return;
  draw_crosshair();
  s.crosshair_drawn = 0;
}

void draw_rubberband() {
  const DgX11Db& s = dg_x11_db;
  const int ax = dg_x11_column(s.rubberband_x), ay = dg_x11_row(s.rubberband_y);
  if (s.rubberband_mode == 1) {
    invert_line(ax, ay, s.rubberband_to_x, s.rubberband_to_y);
  } else if (s.rubberband_mode == 2) {
    invert_line(ax, ay, s.rubberband_to_x, ay);
    invert_line(ax, ay, ax, s.rubberband_to_y);
  }
}

void remove_rubberband() {
  DgX11Db& s = dg_x11_db;
  if (!s.rubberband_drawn) return;
  draw_rubberband();
  s.rubberband_drawn = 0;
}

// Follows a pointer motion; false when a later event is queued, which is
// left to show the newer position.
bool follow_pointer(int column, int row) {
  DgX11Db& s = dg_x11_db;
  if (XPending(s.display) > 0) return false;
  // Both are taken off first, so that the spy-glass picture is never
  // inverted by a line removed over it.
  remove_crosshair();
  remove_rubberband();
  if (s.spyglass_mode > 0) Dg_x11_draw_spyglass(column, row);
  s.crosshair_x = column;
  s.crosshair_y = row;
  draw_crosshair();
  s.crosshair_drawn = 1;
  if (s.rubberband_mode == 1 || s.rubberband_mode == 2) {
    s.rubberband_to_x = column;
    s.rubberband_to_y = row;
    draw_rubberband();
    s.rubberband_drawn = 1;
  }
  return true;
}

// Page position of a window pixel.
void page_position(int column, int row, float& x, float& y) {
  const DgX11Db& s = dg_x11_db;
  const float m = static_cast<float>(std::max(s.max_pixels, 1));
  x = static_cast<float>(column) / m;
  y = static_cast<float>(s.y_pixels - row) / m;
}

// A configure notification with a size other than the window's own.
bool new_size(const XEvent& e) {
  const DgX11Db& s = dg_x11_db;
  return e.type == ConfigureNotify &&
         (e.xconfigure.width != s.x_pixels || e.xconfigure.height != s.y_pixels);
}

// Ends an input call: the feedback comes off the screen and pointer motion
// is no longer selected.
void leave_input() {
  remove_crosshair();
  remove_rubberband();
  select_motion(false);
}

// --- The line editor -------------------------------------------------------

struct LineEditor {
  std::string line;
  int cursor = 1;     // 1 before the first character, size + 1 after the last
  std::string saved;  // the line as last typed
  int h = 0;          // 0 the typed line, k the k-th most recent history entry
};

enum class KeyOutcome { edit, ended_return, ended_tab };

void bell() { XBell(dg_x11_db.display, 100); }

const std::string& history_entry(int h) {
  const DgX11Db& s = dg_x11_db;
  int k = s.history_pointer - h;
  if (k < 0) k += x11_history_lines;
  return s.history[static_cast<std::size_t>(k)];
}

void show_line(LineEditor& e, const std::string& text) {
  e.line = text;
  e.cursor = static_cast<int>(e.line.size()) + 1;
}

KeyOutcome edit_key(XKeyEvent& key, LineEditor& e) {
  const DgX11Db& s = dg_x11_db;
  char typed[41] = {};
  KeySym symbol = NoSymbol;
  const int k = std::max(XLookupString(&key, typed, 40, &symbol, nullptr), 0);
  const int n = static_cast<int>(e.line.size());
  switch (symbol) {
    case XK_Return:
    case XK_KP_Enter:
    case XK_Linefeed:
      return KeyOutcome::ended_return;
    case XK_Tab:
      return KeyOutcome::ended_tab;
    case XK_Left:
      if (e.cursor > 1) --e.cursor;
      else bell();
      return KeyOutcome::edit;
    case XK_Right:
      if (e.cursor <= n) ++e.cursor;
      else bell();
      return KeyOutcome::edit;
    case XK_Up:
      if (e.h < s.num_history) show_line(e, history_entry(++e.h));
      else bell();
      return KeyOutcome::edit;
    case XK_Down:
      if (e.h > 1) {
        show_line(e, history_entry(--e.h));
      } else if (e.h == 1) {
        e.h = 0;
        show_line(e, e.saved);
      } else {
        show_line(e, "");
      }
      return KeyOutcome::edit;
    case XK_BackSpace:
    case XK_Delete:
      if (e.cursor > 1) {
        e.line.erase(static_cast<std::size_t>(e.cursor - 2), 1);
        --e.cursor;
      } else {
        bell();
      }
      return KeyOutcome::edit;
    default:
      break;
  }
  const bool text_key = (symbol >= 0x20 && symbol <= 0x7e) || (symbol >= 0xff80 && symbol <= 0xffb9);
  if (text_key && k > 0) {
    if (n + k > x11_max_line) {
      bell();
    } else {
      e.line.insert(static_cast<std::size_t>(e.cursor - 1), typed, static_cast<std::size_t>(k));
      e.cursor += k;
      e.saved = e.line;
    }
  }
  return KeyOutcome::edit;
}

// Stores a line unless it is empty or the entry written last, taken as
// blank-padded, begins with it.
void remember(const std::string& line) {
  DgX11Db& s = dg_x11_db;
  if (line.empty()) return;
  if (s.num_history > 0) {
    std::string last = s.history[static_cast<std::size_t>(s.history_pointer - 1)];
    if (last.size() < line.size()) last.resize(line.size(), ' ');
    if (last.compare(0, line.size(), line) == 0) return;
  }
  s.num_history = std::min(s.num_history + 1, x11_history_lines);
  s.history_pointer = s.history_pointer % x11_history_lines + 1;
  s.history[static_cast<std::size_t>(s.history_pointer - 1)] = line;
}

void draw_prompt_box(float x1, float y1, float x2, float y2, const char* prompt,
                     const LineEditor& e) {
  Dg_x11_draw_prompt(x1, y1, x2, y2, static_cast<int>(std::strlen(prompt)), prompt, e.cursor,
                     static_cast<int>(e.line.size()), e.line.c_str());
}

LineEditor start_line(int use_initial, int length, const std::string& text) {
  LineEditor e;
  if (use_initial) {
    const auto n = static_cast<std::size_t>(std::clamp(length, 0, x11_max_line));
    e.line = text.substr(0, n);
  }
  e.cursor = static_cast<int>(e.line.size()) + 1;
  e.saved = e.line;
  return e;
}

// How a line input treats pointer events: dg_x11_event takes them,
// dg_x11_string ignores them and Tab.
struct LineInput {
  bool pointer;
  int mode;
  int show_prompt;
  const char* prompt;
  float x1, y1, x2, y2;
};

void read_line(const LineInput& in, LineEditor& e, int& type, float& x, float& y) {
  DgX11Db& s = dg_x11_db;
  auto redraw = [&] {
    if (in.show_prompt) draw_prompt_box(in.x1, in.y1, in.x2, in.y2, in.prompt, e);
  };
  redraw();
  while (next_event(in.mode)) {
    if (in.pointer) remove_crosshair();
    XEvent& ev = s.report;
    switch (ev.type) {
      case KeyPress: {
        const KeyOutcome outcome = edit_key(ev.xkey, e);
        if (outcome == KeyOutcome::ended_return) {
          if (in.pointer) type = 2;
          return;
        }
        if (outcome == KeyOutcome::ended_tab && in.pointer) {
          type = 3;
          return;
        }
        redraw();
        break;
      }
      case ButtonPress:
        if (!in.pointer) break;
        type = 0;
        page_position(ev.xbutton.x, ev.xbutton.y, x, y);
        return;
      case MotionNotify:
        if (in.pointer) follow_pointer(ev.xmotion.x, ev.xmotion.y);
        break;
      case Expose:
      case MapNotify:
        if (!in.pointer) break;
        type = 1;
        return;
      case ConfigureNotify:
        if (!new_size(ev)) break;
        Dg_x11_resize(ev.xconfigure.width, ev.xconfigure.height);
        if (in.mode == 1) {
          type = 1;
          return;
        }
        redraw();
        break;
      default:
        break;
    }
  }
}

// The common body of the two line inputs.
void line_input(const LineInput& in, int use_initial, int length, int& type, int& result,
                float& x, float& y, std::string& text) {
  DgX11Db& s = dg_x11_db;
  if (!dg_x11_connected(result)) return;
  if (!dg_x11_font_available()) return;
  select_motion(in.pointer);
  s.crosshair_drawn = 0;
  s.rubberband_drawn = 0;
  LineEditor e = start_line(use_initial, length, text);
  read_line(in, e, type, x, y);
  leave_input();
  text = e.line;
  remember(e.line);
}

}  // namespace

void dg_x11_coordinate(int mode, int& type, float& x, float& y, int& result) {
  DgX11Db& s = dg_x11_db;
  if (!dg_x11_connected(result)) return;
  select_motion(true);
  s.crosshair_drawn = 0;
  s.rubberband_drawn = 0;
  bool moved = false;
  for (;;) {
    if (!next_event(mode)) {
      type = moved ? -2 : -1;
      break;
    }
    const XEvent& ev = s.report;
    if (ev.type == ButtonPress) {
      type = 0;
      page_position(ev.xbutton.x, ev.xbutton.y, x, y);
      break;
    }
    if (ev.type == MotionNotify) {
      moved = follow_pointer(ev.xmotion.x, ev.xmotion.y) || moved;
    } else if (ev.type == Expose || ev.type == MapNotify) {
      if (mode > 0) {
        type = 1;
        break;
      }
    } else if (new_size(ev)) {
      Dg_x11_resize(ev.xconfigure.width, ev.xconfigure.height);
      if (mode > 0) {
        type = 1;
        break;
      }
    }
  }
  leave_input();
}

void dg_x11_event(int mode, int show_prompt, const char* prompt, int use_initial, int length,
                  float x1, float y1, float x2, float y2, int& type, int&, int& result, float& x,
                  float& y, std::string& text) {
  const LineInput in{true, mode, show_prompt, prompt, x1, y1, x2, y2};
  line_input(in, use_initial, length, type, result, x, y, text);
}

void dg_x11_string(int mode, const char* prompt, int use_initial, int length, float x1, float y1,
                   float x2, float y2, int& type, int& result, std::string& text) {
  const LineInput in{false, mode, 1, prompt, x1, y1, x2, y2};
  float x = 0.0f, y = 0.0f;
  line_input(in, use_initial, length, type, result, x, y, text);
}

void Dg_x11_draw_prompt(float x1, float y1, float x2, float y2, int prompt_length,
                        const char* prompt, int cursor, int line_length, const char* line) {
  const DgX11Db& s = dg_x11_db;
  if (s.display == nullptr || s.font_info == nullptr) return;
  const auto L = static_cast<short>(dg_x11_column(x1)), R = static_cast<short>(dg_x11_column(x2));
  const auto B = static_cast<short>(dg_x11_row(y1)), T = static_cast<short>(dg_x11_row(y2));
  const int w = R - L, h = T - B;
  XPoint box[4] = {{L, B}, {R, B}, {R, T}, {L, T}};
  XFillPolygon(s.display, s.win, s.gc_fillarea, box, 4, Convex, CoordModeOrigin);
  const int x0 = L + w / 50;
  if (prompt_length > 0)
    XDrawString(s.display, s.win, s.gc_text, x0, B + 5 * h / 9, prompt, prompt_length);
  const int baseline = B + h / 9;
  const int before = std::clamp(cursor - 1, 0, line_length);
  XDrawString(s.display, s.win, s.gc_text, x0, baseline, line, before);
  int x = x0 + XTextWidth(s.font_info, line, before);
  const char* under = cursor > line_length ? "_" : line + before;
  XDrawImageString(s.display, s.win, s.gc_cursor, x, baseline, under, 1);
  x += XTextWidth(s.font_info, under, 1);
  if (before < line_length)
    XDrawString(s.display, s.win, s.gc_text, x, baseline, line + before + 1,
                line_length - before - 1);
}

void dg_x11_rubberband(int mode, float x, float y) {
  DgX11Db& s = dg_x11_db;
  s.rubberband_mode = mode;
  s.rubberband_x = x;
  s.rubberband_y = y;
  s.rubberband_drawn = 0;
}

void dg_x11_set_update(int& result) {
  DgX11Db& s = dg_x11_db;
  if (!dg_x11_connected(result)) return;
  XEvent e{};
  e.xmap.type = MapNotify;
  e.xmap.display = s.display;
  e.xmap.event = s.win;
  e.xmap.window = s.win;
  XSendEvent(s.display, s.win, True,
             KeyPressMask | ButtonPressMask | PointerMotionMask | ExposureMask | StructureNotifyMask,
             &e);
  // The round trip puts the event in the queue before the next input call.
  XSync(s.display, False);
}

namespace {

Bool is_window_change(Display*, XEvent* e, XPointer window) {
  if (e->xany.window != *reinterpret_cast<Window*>(window)) return False;
  return e->type == Expose || e->type == MapNotify || e->type == ConfigureNotify;
}

}  // namespace

void dg_x11_poll_resize(int& resized, int& result) {
  DgX11Db& s = dg_x11_db;
  resized = 0;
  if (!dg_x11_connected(result)) return;
  Window window = s.win;
  while (XCheckIfEvent(s.display, &s.report, is_window_change, reinterpret_cast<XPointer>(&window))) {
    if (s.report.type == ConfigureNotify) {
      if (!new_size(s.report)) continue;
      Dg_x11_resize(s.report.xconfigure.width, s.report.xconfigure.height);
    }
    resized = 1;
  }
}
