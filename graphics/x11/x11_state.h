// The X11 back end's process-wide state, shared by its files (and read by
// tests that look at the window). Only the back end includes Xlib.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <cstdint>
#include <string>

inline constexpr int x11_none = -999;        // no colour index set yet
inline constexpr int x11_max_points = 200;   // points in one X11 call
inline constexpr int x11_history_lines = 40;  // lines kept by the line editor
inline constexpr int x11_max_line = 257;      // characters of one edited line

// Events selected between input calls; an input call adds pointer motion.
inline constexpr long x11_input_events =
    KeyPressMask | ButtonPressMask | ExposureMask | StructureNotifyMask;

struct DgX11Db {
  // Display, visual and window.
  Display* display = nullptr;
  int screen_num = 0;
  Visual* default_visual = nullptr;
  Visual* display_visual = nullptr;
  Window win = 0;
  Colormap colour_map = 0;
  Pixmap icon = 0;
  bool private_map = false;

  // Colour mapping.
  int true_colour = 0;        // 0 colour map (index = pixel), 1 true colour
  int pixmap_depth = 8;
  int format = 1;             // 1 portrait, 2 landscape
  int x_pixels = 0, y_pixels = 0, max_pixels = 0;
  int min_index = 0, max_index = 0, min_image = 0, max_image = 0;
  std::array<XColor, 256> colours{};
  int base_index = 0;
  std::array<std::uint8_t, 256> red{}, green{}, blue{};
  int red_offset = 0, green_offset = 0, blue_offset = 0;
  int rgb_reverse = 0;
  int log_zscaling = 0;

  // Transform from data coordinates to pixels.
  float x_min_wc = 0, y_min_wc = 0, x_max_wc = 1, y_max_wc = 1;
  float x_min_uc = 0, y_min_uc = 0, x_max_uc = 1, y_max_uc = 1;
  float x_scale = 0, x_offset = 0, y_scale = 0, y_offset = 0;

  // Graphics contexts.
  GC gc_crosshair = nullptr, gc_cursor = nullptr, gc_polyline = nullptr;
  GC gc_fillarea = nullptr, gc_marker = nullptr, gc_text = nullptr;

  // Attributes in force.
  int line_colour = 0, fill_colour = x11_none, marker_colour = 0;
  int text_index = x11_none;
  unsigned long text_colour = 0;
  int line_style = 0;
  float line_width = 1.0f, marker_width = 1.0f;
  int marker_type = 5;
  float marker_scale = 1.0f;
  double text_angle = 0.0;
  int horizontal_alignment = 0, vertical_alignment = 0;

  // Fonts.
  XFontStruct* font_info = nullptr;
  int font_ok = 0;
  int load_font = 1;
  int font_index = 1;
  float font_height = 1.0f / 60.0f;
  int first_font_warning = 1;

  // Clipping in force, kept so that drawing into the text pixmap can lift it.
  bool clip_on = false;
  XRectangle clip_rect{};

  // Spy-glass settings, kept by dg_x11_spyglass for the pointer motions of
  // the next input calls: the displayed region of the data (inclusive
  // element limits), the image's rectangle in page coordinates, the box in
  // data coordinates and the elements shown across and up.
  int spyglass_mode = 0;
  int sg_xmaxdat = 0, sg_ymaxdat = 0;
  int sg_xstrelm = 0, sg_ystrelm = 0, sg_xendelm = 0, sg_yendelm = 0;
  const float* data_array = nullptr;
  float xmin_image = 0, ymin_image = 0, xmax_image = 0, ymax_image = 0;
  float xmin_spyglass = 0, ymin_spyglass = 0, xmax_spyglass = 0, ymax_spyglass = 0;
  int width_spyglass = 0, height_spyglass = 0;

  // Input feedback (drawn with the inverting context), with the pointer
  // position each was last drawn at.
  int crosshair_drawn = 0;
  int crosshair_x = 0, crosshair_y = 0;
  int rubberband_mode = 0;
  float rubberband_x = 0, rubberband_y = 0;  // anchor, data coordinates
  int rubberband_drawn = 0;
  int rubberband_to_x = 0, rubberband_to_y = 0;

  // Lines typed into the window, shared by every line input of the run:
  // history_pointer is the 1-based entry written last (0 before the first).
  std::array<std::string, x11_history_lines> history{};
  int history_pointer = 0;
  int num_history = 0;

  // The one event record.
  XEvent report{};
};

extern DgX11Db dg_x11_db;

// Makes a text property from one string list; tests replace it to see a
// failure handled.
extern Status (*dg_x11_text_property)(char** list, int count, XTextProperty* property);

// Xlib error handler: reports the server's error text on the standard error.
int dg_x11_error(Display* display, XErrorEvent* event);

// True-colour pixel value of a colour index.
unsigned long Dg_x11_indextotrue(int index);

// Pixel value of a colour index in the current mapping.
unsigned long dg_x11_pixel(int index);

// Byte position of a primary's component in one image pixel; 1 found.
int dg_x11_image_offset(const char* colour_name, int mode, int& offset);

// Creates the six graphics contexts.
void Dg_x11_gc();

// Recomputes the scale and offset from the stored window and viewport.
void Dg_x11_settransform();

// Chooses and loads a core font for a height in page units.
void Dg_x11_loadfont(double height);

// Pixel line width of a width factor on the current window.
int dg_x11_pixel_width(float width);

// Window column and row of a data coordinate (the transform's truncation),
// limited to a range that 16-bit coordinates and int arithmetic survive.
int dg_x11_column(float x);
int dg_x11_row(float y);

// Starts a routine's result: 0 while the display is open (true), else 1.
bool dg_x11_connected(int& result);

// True when a font is loaded, after a pending load; otherwise writes
// "Font not available".
bool dg_x11_font_available();
