// How the kernel reaches its back ends. Each workstation class (10 X11, 20
// PostScript) has one device record of entry points; every kernel routine
// that draws, sets an attribute or changes the transform walks the
// workstation table through dg_dispatch, which is the one place that turns a
// slot's class into its device.
//
// Entry points return 0 when done. A non-zero value is a back-end failure,
// which dg_dispatch turns into the kernel's status with the position the
// calling routine names, and then goes on with the next slot. A back end
// that reports through the status itself returns 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "graphics/kernel_state.h"
#include "services/status.h"

// What a device type means: class, window format or page shape, colour.
struct DgDeviceType {
  int type;          // 11, 12 X11; 21..24 PostScript
  int wk_class;
  int format;        // 1 portrait, 2 landscape
  bool colour;
  float page_x, page_y;
};

// The row of a device type, or nullptr when the type is unknown.
const DgDeviceType* dg_device_type(int type);

// A region of an image array (1-based first element, nx by ny elements of
// an xmaxdat by ymaxdat array) drawn onto the rectangle x1, y1 .. x2, y2 of
// data coordinates.
struct DgCellRegion {
  float x1, y1, x2, y2;
  int xmaxdat, ymaxdat;
  int xstrelm, ystrelm, nx, ny;
};

// What the spy-glass shows while the pointer moves over a drawn image: the
// displayed region (inclusive element limits), the image's rectangle in page
// coordinates, the spy-glass box in data coordinates and the elements it
// shows across and up.
struct DgSpyglass {
  int mode;
  int xmaxdat, ymaxdat;
  int xstrelm, ystrelm, xendelm, yendelm;
  const float* image;
  float image_x1, image_y1, image_x2, image_y2;
  float glass_x1, glass_y1, glass_x2, glass_y2;
  int width, height;
};

// A line typed into the window: the prompt (NUL-ended, at most 132
// characters), whether it is drawn, whether editing starts from the text's
// first `length` characters, and the box (data coordinates) it is drawn in.
struct DgLineRequest {
  int mode;
  int show_prompt;
  const char* prompt;
  bool use_initial;
  int length;
  float x1, y1, x2, y2;
};

// The written box x1..x2 by y1..y2 (1-based cells, stored rows) of the
// kernel's raster of width x height colour-index bytes, laid over a page of
// page_x by page_y.
struct DgRasterBox {
  int width, height;
  int x1, y1, x2, y2;
  float page_x, page_y;
  const std::uint8_t* cells;
};

struct DgDevice {
  int wk_class;
  int DgDbOpenwk::*open_count;   // the open count of the class
  const char* max_open_warning;  // written when one is already open

  // Opens the device; false when it is not to be recorded.
  bool (*open)(const DgDeviceType& type, int connection, int& status);
  void (*close)();
  int (*update)(int& status);
  int (*transform)(const DgDbTransform& t, int& status);
  int (*clip)(bool on, const DgDbTransform& t, int& status);
  int (*clear)(int& status);
  int (*polyline)(int n, const float* x, const float* y, int& status);
  int (*polymarker)(int n, const float* x, const float* y, int& status);
  int (*fillarea)(int n, const float* x, const float* y, int& status);
  int (*text)(float x, float y, std::string_view text, int& status);
  int (*linestyle)(int style, int& status);
  int (*linewidth)(float width, int& status);
  int (*linecolour)(int index, int& status);
  int (*fillcolour)(int index, int& status);
  int (*markertype)(int type, int& status);
  int (*markerscale)(float scale, int& status);
  int (*markerwidth)(float width, int& status);
  int (*markercolour)(int index, int& status);
  int (*textfont)(int font, int& status);
  int (*textcolour)(int index, int& status);
  int (*textheight)(float page_height, int& status);
  int (*textalignment)(int horizontal, int vertical, int& status);
  int (*textangle)(float degrees, int& status);
  // Loads the colour table's allocated range; nullptr for a device that
  // takes colours with each attribute.
  int (*load_colours)(int& status);
  // Colour mapping and depth; nullptr for a device that is not asked.
  int (*inq_colourmapping)(int& mapping, int& depth, int& status);

  // Images. A real region scaled between `lower` and `upper` onto the image
  // colours (masked elements in the mask colour; result 1 no memory for the
  // image, 2 a refused scaling range), and a region of colour indices.
  int (*realcells)(const DgCellRegion& region, bool use_mask, const float* image,
                   const bool* mask, float lower, float upper, int mask_colour, int& status);
  int (*cells)(const DgCellRegion& region, const int* array, int& status);
  // Keeps the spy-glass settings; nullptr for a device without one.
  int (*spyglass)(const DgSpyglass& settings, int& status);

  // Input, nullptr for a device that gives none. A click comes back in page
  // coordinates. `resized` takes the window changes waiting (exposures,
  // mappings, new sizes) and leaves clicks and keys queued.
  int (*coordinate)(int mode, int& type, float& x, float& y, int& status);
  int (*line)(const DgLineRequest& request, int& type, std::string& text, float& x, float& y,
              int& status);
  int (*resized)(bool& resized, int& status);
  int (*set_update)(int& status);
  int (*rubberband)(int type, float x, float y, int& status);

  // Raster mode: the size of a raster drawn for the device, in cells with
  // rows stored top-down (nullptr for a page raster of 950 cells a page
  // unit, rows bottom-up), and the transfer of its written box.
  int (*raster_size)(int& width, int& height, int& status);
  int (*raster)(const DgRasterBox& box, int& status);
};

// The device of a class, nullptr for an unknown class.
const DgDevice* dg_device(int wk_class);

// Puts another device in place of a class's own and returns the one it
// replaces (tests record the kernel's calls this way).
const DgDevice* dg_replace_device(int wk_class, const DgDevice* device);

// Slot (0-based) of a recorded workstation id, -1 when not recorded.
int dg_find_slot(int id);

// Calls `call(device, status)` for every recorded slot whose state is at
// least `min_state`, in slot order; a non-zero return sets the status to
// `failure` with `position`.
template <typename Call>
void dg_dispatch(int min_state, int failure, std::string_view position, int& status, Call&& call) {
  for (int slot = 0; slot < dg_db_system.count; ++slot) {
    if (dg_db_system.state[static_cast<std::size_t>(slot)] < min_state) continue;
    const DgDevice* device = dg_device(dg_db_system.wk_class[static_cast<std::size_t>(slot)]);
    if (device == nullptr) continue;
    if (call(*device, status) != 0) st_set(failure, position, status);
  }
}

inline constexpr int dg_failed = dg_bad_xdim;
inline constexpr int dg_failed_other = dg_other;
