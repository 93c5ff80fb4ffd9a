// A device that records the kernel's calls instead of drawing, put in place
// of a workstation class's own device for the length of a test.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "graphics/devices.h"

// Calls as "<class> <entry> <values>", in the order made.
inline std::vector<std::string> device_log;
// Classes whose entry points report a failure (result 1).
inline std::vector<int> failing_classes;
// What the image entries of a class report (0 done, 1 no memory, 2 range).
inline int image_result = 0;
// What the input entries hand back: the type and the position of an event
// in page coordinates, and the line typed.
inline int scripted_type = 0;
// The values the input entries give when scripted_queue is false. They are copied afresh on each
// call, so the same event repeats until the test changes them.
inline float scripted_x = 0.0f, scripted_y = 0.0f;
inline std::string scripted_text;
inline bool scripted_resize = false;
// The window size a recorded X11 device reports for a raster, and the
// cells of the last raster sent to a device.
inline int raster_width = 500, raster_height = 707;
// Holds a copy, since the raster entry is handed only a pointer to the caller's cells; each raster
// call replaces the one before.
inline std::vector<std::uint8_t> raster_copy;
// A queue of input events that, when filled, the input entries take one by
// one instead of the single scripted event; once it runs dry they fail
// with a bad status, so that a modal dialogue under test ends instead of
// waiting for ever.
struct ScriptedEvent {
  // Type and position are copied as they stand, in page coordinates. The text reaches only the
  // line entry, because the coordinate entry passes no string to fill.
  int type = 0;
  float x = 0.0f, y = 0.0f;
  std::string text;
};
// Consumed from the front, so events come back in the order a test pushed them.
inline std::deque<ScriptedEvent> scripted_events;
// Chooses between the two sources. It stays true when the queue runs dry, so an empty queue ends
// in a bad status and does not fall back to the single scripted event.
inline bool scripted_queue = false;
// Lets a test tell a drained queue from the 130001 that the kernel reports for a failing device.
inline constexpr int scripted_queue_empty = 139999;

// Takes the next queued event; false (and a bad status) when none is left.
inline bool next_scripted(int& type, float& x, float& y, std::string* text, int& status) {
  // On an empty queue type, x, y and text keep what the caller had in them; only the status
  // changes.
  if (scripted_events.empty()) {
    status = scripted_queue_empty;
    return false;
  }
  // Copied before the pop, which destroys the front element and would leave a reference dangling.
  const ScriptedEvent e = scripted_events.front();
  scripted_events.pop_front();
  type = e.type;
  x = e.x;
  y = e.y;
  // A null text means the caller has no use for the typed line.
  if (text != nullptr) *text = e.text;
  return true;
}

// Builds one log line: record(10, "clip", {1, 1, 2, 3, 4}) gives "10 clip 1 1 2 3 4". Tests
// compare these lines literally, so a change of format or spacing here breaks them.
inline void record(int wk_class, const char* entry, std::initializer_list<double> values = {}) {
  std::string line = std::to_string(wk_class) + " " + entry;
  for (double v : values) {
    // Enough for the longest result: a space, a sign, nine digits with a point and a three-digit
    // exponent, plus the closing null.
    char text[32];
    // Nine significant digits tell any two floats apart, so 0.05f is logged as 0.0500000007, while
    // whole numbers such as 4 print without a point.
    std::snprintf(text, sizeof text, " %.9g", v);
    line += text;
  }
  device_log.push_back(line);
}

// Looks the class up at the time of the call, so a test can make a device fail halfway through by
// setting failing_classes. The entries log first and ask for the outcome afterwards; a failing
// call is therefore still in the log.
inline int outcome(int wk_class) {
  for (int c : failing_classes)
    if (c == wk_class) return 1;
  return 0;
}

// Class is a template argument, so the lambdas can use it without a capture and still convert to
// plain function pointers. Each class gets its own table, built on first use and kept to the end
// of the program.
template <int Class>
const DgDevice& recording_device() {
  // The values are matched to the members of DgDevice by position, so a new or moved member there
  // needs the same change here. Where an entry is left null for PostScript, the plus sign turns
  // the lambda into a function pointer; the conditional could not otherwise combine it with
  // nullptr.
  static const DgDevice device = {
      Class,
      Class == dg_class_x11 ? &DgDbOpenwk::x11 : &DgDbOpenwk::postscript,
      Class == dg_class_x11 ? "WARNING: Maximum number of X-11 workstations are already open (DG_OPEN_WK)"
                            : "WARNING: Maximum number of PostScript workstations are already open (DG_OPEN_WK)",
      [](const DgDeviceType& t, int connection, int&) {
        // Opening succeeds whatever failing_classes holds; a test of a failed open needs the real
        // device.
        record(Class, "open", {double(t.type), double(connection)});
        return true;
      },
      [] { record(Class, "close"); },
      [](int&) { record(Class, "update"); return outcome(Class); },
      [](const DgDbTransform& t, int&) {
        // Window corners first, then viewport corners, each as x1, y1, x2, y2.
        record(Class, "transform", {t.wx1, t.wy1, t.wx2, t.wy2, t.vx1, t.vy1, t.vx2, t.vy2});
        return outcome(Class);
      },
      [](bool on, const DgDbTransform& t, int&) {
        // The switch is logged as 1 or 0, followed by the clip window taken from the transform at
        // the time of the call.
        record(Class, "clip", {double(on), t.cx1, t.cy1, t.cx2, t.cy2});
        return outcome(Class);
      },
      [](int& s) { record(Class, "clear", {double(s == st_good_value)}); return outcome(Class); },
      [](int n, const float*, const float*, int& s) {
        // The last value is 1 when the status was still good on entry, which shows whether the
        // kernel called the device after an earlier error. The points themselves are not logged,
        // only their number.
        record(Class, "polyline", {double(n), double(s == st_good_value)});
        return outcome(Class);
      },
      [](int n, const float*, const float*, int&) { record(Class, "polymarker", {double(n)}); return outcome(Class); },
      [](int n, const float*, const float*, int&) { record(Class, "fillarea", {double(n)}); return outcome(Class); },
      [](float x, float y, std::string_view, int&) { record(Class, "text", {x, y}); return outcome(Class); },
      [](int v, int&) { record(Class, "linestyle", {double(v)}); return outcome(Class); },
      [](float v, int&) { record(Class, "linewidth", {v}); return outcome(Class); },
      [](int v, int&) { record(Class, "linecolour", {double(v)}); return outcome(Class); },
      [](int v, int&) { record(Class, "fillcolour", {double(v)}); return outcome(Class); },
      [](int v, int&) { record(Class, "markertype", {double(v)}); return outcome(Class); },
      [](float v, int&) { record(Class, "markerscale", {v}); return outcome(Class); },
      [](float v, int&) { record(Class, "markerwidth", {v}); return outcome(Class); },
      [](int v, int&) { record(Class, "markercolour", {double(v)}); return outcome(Class); },
      [](int v, int&) { record(Class, "textfont", {double(v)}); return outcome(Class); },
      [](int v, int&) { record(Class, "textcolour", {double(v)}); return outcome(Class); },
      [](float v, int&) { record(Class, "textheight", {v}); return outcome(Class); },
      [](int h, int v, int&) { record(Class, "textalignment", {double(h), double(v)}); return outcome(Class); },
      [](float v, int&) { record(Class, "textangle", {v}); return outcome(Class); },
      Class == dg_class_x11 ? +[](int&) { record(Class, "load_colours"); return outcome(Class); }
                            : nullptr,
      Class == dg_class_x11 ? +[](int& mapping, int& depth, int&) {
                                 // Fixed answers that the colour mapping test expects. They are
                                 // set even when the class is listed as failing.
                                 mapping = 2;
                                 depth = 24;
                                 record(Class, "inq_colourmapping");
                                 return outcome(Class);
                               }
                            : nullptr,
      [](const DgCellRegion& r, bool use_mask, const float*, const bool*, float lower, float upper,
         int mask_colour, int& s) {
        // Logs the mask switch, the cell counts, the value limits, the mask colour and whether the
        // status came in good; the cell and mask arrays are left unread.
        record(Class, "realcells",
               {double(use_mask), double(r.nx), double(r.ny), lower, upper, double(mask_colour),
                double(s == st_good_value)});
        // The image entries ignore failing_classes: X11 reports image_result and PostScript
        // reports 0.
        return Class == dg_class_x11 ? image_result : 0;
      },
      [](const DgCellRegion& r, const int*, int&) {
        record(Class, "cells", {double(r.nx), double(r.ny)});
        return Class == dg_class_x11 ? image_result : 0;
      },
      Class == dg_class_x11 ? +[](const DgSpyglass& g, int&) {
                                 record(Class, "spyglass", {double(g.mode), double(g.width)});
                                 return outcome(Class);
                               }
                            : nullptr,
      Class == dg_class_x11 ? +[](int mode, int& type, float& x, float& y, int& s) {
                                 record(Class, "coordinate", {double(mode)});
                                 if (scripted_queue) {
                                   // The result can be dropped because an empty queue is already
                                   // reported through s; the entry's own return value still
                                   // depends on failing_classes alone.
                                   next_scripted(type, x, y, nullptr, s);
                                   return outcome(Class);
                                 }
                                 type = scripted_type;
                                 x = scripted_x;
                                 y = scripted_y;
                                 return outcome(Class);
                               }
                            : nullptr,
      Class == dg_class_x11 ? +[](const DgLineRequest& q, int& type, std::string& text, float& x,
                                  float& y, int& s) {
                                 // Pushed directly because record takes only numbers. The brackets
                                 // mark where the prompt begins and ends, so blanks at its edges
                                 // show in the log.
                                 device_log.push_back(std::to_string(Class) + " line [" + q.prompt +
                                                      "] " + std::to_string(q.length));
                                 if (scripted_queue) {
                                   // Unlike the coordinate entry this one passes its string, so
                                   // the queued text comes back with the event.
                                   next_scripted(type, x, y, &text, s);
                                   return outcome(Class);
                                 }
                                 type = scripted_type;
                                 text = scripted_text;
                                 x = scripted_x;
                                 y = scripted_y;
                                 return outcome(Class);
                               }
                            : nullptr,
      Class == dg_class_x11 ? +[](bool& resized, int&) {
                                 record(Class, "resized");
                                 // The flag is not cleared by reading it, so each call reports a
                                 // resize until the test sets scripted_resize to false.
                                 resized = scripted_resize;
                                 return outcome(Class);
                               }
                            : nullptr,
      Class == dg_class_x11 ? +[](int&) {
                                 record(Class, "set_update");
                                 return outcome(Class);
                               }
                            : nullptr,
      Class == dg_class_x11 ? +[](int type, float x, float y, int&) {
                                 record(Class, "rubberband", {double(type), x, y});
                                 return outcome(Class);
                               }
                            : nullptr,
      Class == dg_class_x11 ? +[](int& width, int& height, int&) {
                                 // Both sizes come from the variables above, so a test can pretend
                                 // the window has another size without opening one.
                                 width = raster_width;
                                 height = raster_height;
                                 record(Class, "raster_size");
                                 return outcome(Class);
                               }
                            : nullptr,
      [](const DgRasterBox& b, int&) {
        record(Class, "raster", {double(b.x1), double(b.y1), double(b.x2), double(b.y2)});
        // Takes width times height cells from the start of the buffer. The cast comes before the
        // multiplication, so the product is not limited to the range of int.
        raster_copy.assign(b.cells, b.cells + static_cast<std::ptrdiff_t>(b.width) * b.height);
        return outcome(Class);
      },
  };
  return device;
}
