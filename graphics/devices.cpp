// The device records of the two back ends: what each kernel call becomes on
// an X11 window and on a PostScript file.
#include "graphics/devices.h"

#include <array>

#include "graphics/colour_table.h"
#include "graphics/postscript/postscript_driver.h"
#include "graphics/x11/x11_driver.h"
#include "services/pi.h"
#include "services/terminal_output.h"

namespace {

// Each pair of rows differs only in orientation: the landscape row swaps the two page sides of the
// portrait row before it. Types 21 and 22 write colour, 23 and 24 are the same pages without it.
// The table is searched by type number, so the order of the rows does not matter.
constexpr DgDeviceType device_types[] = {
    {11, dg_class_x11, 1, true, dg_page_short, dg_page_long},
    {12, dg_class_x11, 2, true, dg_page_long, dg_page_short},
    {21, dg_class_postscript, 1, true, dg_page_short, dg_page_long},
    {22, dg_class_postscript, 2, true, dg_page_long, dg_page_short},
    {23, dg_class_postscript, 1, false, dg_page_short, dg_page_long},
    {24, dg_class_postscript, 2, false, dg_page_long, dg_page_short},
};

// --- X11: results of the back end go back to the kernel ---------------------

// Runs a back-end routine and hands back its result.
template <typename Call>
int x11_result(Call call) {
  // Starts at 0, the kernel's value for done, so a routine that does not touch its result counts
  // as successful.
  int result = 0;
  call(result);
  return result;
}

// Opens the window, then brings it to the kernel's present state: colours, transform and text
// colour. The unnamed argument is the connection, which only the PostScript back end uses.
bool x11_open(const DgDeviceType& type, int, int& status) {
  DgDbColours& c = dg_db_colours;
  // The sides stand in the ratio 1 to 1.414, with the long one upright for format 1 and lying for
  // format 2.
  int width = type.format == 1 ? 500 : 707;
  int height = type.format == 1 ? 707 : 500;
  int result = 0;
  dg_x11_open(type.format, c.shared_cells, c.private_size, width, height, result);
  // Without a window nothing below can work, so the function leaves before any other back-end
  // call; false keeps the workstation out of the kernel's table.
  if (result != 0) {
    io_write("WARNING: X-11 workstation not opened successfully (DG_OPEN_WK)", status);
    st_set(dg_no_window, "Subroutine DG_X11_OPEN V0.7", status);
    return false;
  }
  // The range call has to come before dg_def_colours, which places the named colours from the
  // lowest allocated index and spreads the image colours over the image range.
  dg_x11_colourrange(c.min_index, c.max_index, c.min_image, c.max_image);
  dg_def_colours(status);
  const DgDbTransform& t = dg_db_transform;
  // The calls are joined with | and not ||, so all three run even when an early one fails, and the
  // window gets as much of its state as it can take. The colours are loaded here directly because
  // the workstation is recorded only after this function returns, so a change sent to the active
  // workstations does not reach it yet.
  const int failed =
      x11_result([&](int& r) {
        dg_x11_colourmap(c.max_index, c.min_index, c.max_index, c.rgb.data(), c.min_image,
                         c.max_image, r);
      }) |
      x11_result([&](int& r) {
        dg_x11_transform(t.wx1, t.wy1, t.wx2, t.wy2, t.vx1, t.vy1, t.vx2, t.vy2, r);
      }) |
      // The new window starts with black text; the kernel sends a colour
      // only when it changes, so the one in force is given it here.
      x11_result([&](int& r) { dg_x11_textcolour(dg_db_textatts.colour, r); });
  // A failed setup call sets the status, but the window exists by now, so true is still returned
  // and the workstation is recorded.
  if (failed != 0) st_set(dg_failed, "Subroutine DG_OPEN_WK V0.7", status);
  return true;
}

int x11_update(int&) {
  dg_x11_update();
  return 0;
}

int x11_transform(const DgDbTransform& t, int&) {
  return x11_result([&](int& r) {
    dg_x11_transform(t.wx1, t.wy1, t.wx2, t.wy2, t.vx1, t.vy1, t.vx2, t.vy2, r);
  });
}

int x11_clip(bool on, const DgDbTransform& t, int&) {
  // The rectangle is handed over in both cases; the first argument alone says whether it applies.
  return x11_result([&](int& r) { dg_x11_clip(on ? 1 : 0, t.cx1, t.cy1, t.cx2, t.cy2, r); });
}

int x11_clear(int&) { return x11_result([](int& r) { dg_x11_clear(r); }); }

// The back-end routine is a template argument, not a captured value, so each instance is a plain
// function whose address fits an entry of DgDevice.
template <void (*routine)(int, const float*, const float*, int&)>
int x11_points(int n, const float* x, const float* y, int&) {
  return x11_result([&](int& r) { routine(n, x, y, r); });
}

int x11_text(float x, float y, std::string_view text, int& status) {
  // Text reports through the status itself, so 0 is returned to keep dg_dispatch from setting a
  // second one.
  dg_x11_text(x, y, text, status);
  return 0;
}

// Adapter for attributes of a single value. T has to match the routine's parameter exactly, int
// for indices and styles, float for sizes.
template <typename T, void (*routine)(T, int&)>
int x11_value(T value, int&) {
  return x11_result([&](int& r) { routine(value, r); });
}

int x11_textangle(float degrees, int& status) {
  // The kernel gives degrees and this back end takes radians: 90 becomes about 1.571.
  return x11_value<float, dg_x11_textangle>(degrees * vso_pi / 180.0f, status);
}

int x11_textalignment(int horizontal, int vertical, int&) {
  return x11_result([&](int& r) { dg_x11_textalignment(horizontal, vertical, r); });
}

// Hands over the table from entry 0, together with the allocated range and the image range inside
// it; the kernel's colour record is read at the time of the call, so changes must be stored there
// first.
int x11_load_colours(int&) {
  const DgDbColours& c = dg_db_colours;
  return x11_result([&](int& r) {
    dg_x11_colourmap(c.max_index, c.min_index, c.max_index, c.rgb.data(), c.min_image,
                     c.max_image, r);
  });
}

int x11_inq_colourmapping(int& mapping, int& depth, int&) {
  return x11_result([&](int& r) { dg_x11_inq_colourmapping(mapping, depth, r); });
}

int x11_realcells(const DgCellRegion& r, bool use_mask, const float* image, const bool* mask,
                  float lower, float upper, int mask_colour, int&) {
  // Sent before each real image, because the limits passed below were prepared for the scaling
  // this flag selects; a stale setting in the back end would scale them the wrong way.
  dg_x11_zscaling(dg_db_colours.log_zscaling ? 1 : 0);
  return x11_result([&](int& result) {
    dg_x11_rmca(use_mask ? 1 : 0, r.x1, r.y1, r.x2, r.y2, r.xmaxdat, r.ymaxdat, r.xstrelm,
                r.ystrelm, r.nx, r.ny, image, mask, lower, upper, mask_colour, result);
  });
}

int x11_cells(const DgCellRegion& r, const int* array, int&) {
  return x11_result([&](int& result) {
    dg_x11_ca(r.x1, r.y1, r.x2, r.y2, r.xmaxdat, r.ymaxdat, r.xstrelm, r.ystrelm, r.nx, r.ny,
              array, result);
  });
}

int x11_spyglass(const DgSpyglass& g, int&) {
  return x11_result([&](int& result) {
    dg_x11_spyglass(g.mode, g.xmaxdat, g.ymaxdat, g.xstrelm, g.ystrelm, g.xendelm, g.yendelm,
                    g.image, g.image_x1, g.image_y1, g.image_x2, g.image_y2, g.glass_x1,
                    g.glass_y1, g.glass_x2, g.glass_y2, g.width, g.height, result);
  });
}

int x11_coordinate(int mode, int& type, float& x, float& y, int&) {
  return x11_result([&](int& result) { dg_x11_coordinate(mode, type, x, y, result); });
}

int x11_line(const DgLineRequest& q, int& type, std::string& text, float& x, float& y, int&) {
  // Receives the workstation number the event routine reports; the kernel's interface has no place
  // for it, so it is dropped.
  int event_wk = 0;
  return x11_result([&](int& result) {
    dg_x11_event(q.mode, q.show_prompt, q.prompt, q.use_initial ? 1 : 0, q.length, q.x1, q.y1,
                 q.x2, q.y2, type, event_wk, result, x, y, text);
  });
}

int x11_resized(bool& resized, int&) {
  // Starts at 0, so `resized` comes back false unless the poll reports a change, and it is set
  // even when the poll fails.
  int changed = 0;
  const int failed = x11_result([&](int& result) { dg_x11_poll_resize(changed, result); });
  resized = changed != 0;
  return failed;
}

int x11_set_update(int&) { return x11_result([](int& result) { dg_x11_set_update(result); }); }

int x11_rubberband(int type, float x, float y, int&) {
  dg_x11_rubberband(type, x, y);
  return 0;
}

int x11_raster_size(int& width, int& height, int&) {
  return x11_result([&](int& result) { dg_x11_inq_size(width, height, result); });
}

int x11_raster(const DgRasterBox& b, int&) {
  return x11_result([&](int& result) {
    // The box is 1-based and inclusive. The first two arguments are its corner counted from 0, the
    // later pair its first cell counted from 1, followed by the cell counts: x1 = 11 and x2 = 20
    // give 10, 11 and a count of 10.
    dg_x11_bca(b.x1 - 1, b.y1 - 1, b.width, b.height, b.x1, b.y1, b.x2 - b.x1 + 1,
               b.y2 - b.y1 + 1, b.cells, result);
  });
}

// The entries are matched to the members of DgDevice by position alone. Neighbours often share a
// signature, such as x11_update and x11_clear, or the marker scale and width, so a swapped pair
// still compiles; a new member needs its entry at the same place in both records.
const DgDevice x11_device = {
    dg_class_x11,
    &DgDbOpenwk::x11,
    "WARNING: Maximum number of X-11 workstations are already open (DG_OPEN_WK)",
    x11_open,
    dg_x11_close,
    x11_update,
    x11_transform,
    x11_clip,
    x11_clear,
    x11_points<dg_x11_pl>,
    x11_points<dg_x11_pm>,
    x11_points<dg_x11_fa>,
    x11_text,
    x11_value<int, dg_x11_linestyle>,
    x11_value<float, dg_x11_linewidth>,
    x11_value<int, dg_x11_linecolour>,
    x11_value<int, dg_x11_fillcolour>,
    x11_value<int, dg_x11_markertype>,
    x11_value<float, dg_x11_markerscale>,
    x11_value<float, dg_x11_markerwidth>,
    x11_value<int, dg_x11_markercolour>,
    x11_value<int, dg_x11_textfont>,
    x11_value<int, dg_x11_textcolour>,
    x11_value<float, dg_x11_textheight>,
    x11_textalignment,
    x11_textangle,
    x11_load_colours,
    x11_inq_colourmapping,
    x11_realcells,
    x11_cells,
    x11_spyglass,
    x11_coordinate,
    x11_line,
    x11_resized,
    x11_set_update,
    x11_rubberband,
    x11_raster_size,
    x11_raster,
};

// --- PostScript: the back end takes the status and colours as red, green, blue

bool ps_open(const DgDeviceType& type, int connection, int& status) {
  // Format and colour become 0 or 1 flags: type 22 gives landscape 1 and colour 1, type 23 gives 0
  // and 0.
  dg_ps_open(connection, 0, type.format == 2 ? 1 : 0, type.colour ? 1 : 0, status);
  const DgDbTransform& t = dg_db_transform;
  // The transform in force is written at once, since the kernel otherwise sends it only to
  // workstations already in its table.
  dg_ps_transform(t.wx1, t.wy1, t.wx2, t.wy2, t.vx1, t.vy1, t.vx2, t.vy2, status);
  return true;
}

void ps_close() {}  // the file is finished and closed by the caller

int ps_update(int& status) {
  dg_ps_update(status);
  return 0;
}

int ps_transform(const DgDbTransform& t, int& status) {
  dg_ps_transform(t.wx1, t.wy1, t.wx2, t.wy2, t.vx1, t.vy1, t.vx2, t.vy2, status);
  return 0;
}

int ps_clip(bool on, const DgDbTransform& t, int& status) {
  dg_ps_clip(on, t.cx1, t.cy1, t.cx2, t.cy2, status);
  return 0;
}

int ps_clear(int& status) {
  dg_ps_clear(status);
  return 0;
}

template <void (*routine)(int, const float*, const float*, int&)>
int ps_points(int n, const float* x, const float* y, int& status) {
  routine(n, x, y, status);
  return 0;
}

// The kernel fills areas of two points, which PostScript refuses: they
// enclose nothing, and are written as a triangle with its last corner
// repeated, so that the file goes on.
int ps_fillarea(int n, const float* x, const float* y, int& status) {
  if (n == 2) {
    // Points (0, 0) and (2, 1) become x = 0, 2, 2 and y = 0, 1, 1. Every other count goes through
    // unchanged below.
    const float px[3] = {x[0], x[1], x[1]}, py[3] = {y[0], y[1], y[1]};
    dg_ps_fa(3, px, py, status);
    return 0;
  }
  dg_ps_fa(n, x, y, status);
  return 0;
}

int ps_text(float x, float y, std::string_view text, int& status) {
  dg_ps_text(x, y, text, status);
  return 0;
}

template <typename T, void (*routine)(T, int&)>
int ps_value(T value, int& status) {
  routine(value, status);
  return 0;
}

// Widths, scales and text heights that the kernel takes without a check are
// brought into what PostScript accepts (dg_ps_usable_size), so that no
// attribute stops the file.
template <void (*routine)(float, int&)>
int ps_size(float value, int& status) {
  routine(dg_ps_usable_size(value), status);
  return 0;
}

int ps_textheight(float page_height, int& status) {
  dg_ps_textheight(dg_ps_usable_height(page_height), status);
  return 0;
}

// Colour attributes reach PostScript as the colour table's red, green, blue.
template <void (*routine)(float, float, float, int&)>
int ps_colour(int index, int& status) {
  // Three floats stand at 3 * index, so index 4 reads elements 12, 13 and 14. The index must lie
  // in 0..255, as nothing is tested here; -1 would point three floats before the table, which is
  // why ps_linecolour deals with it first.
  const float* rgb = &dg_db_colours.rgb[static_cast<std::size_t>(3 * index)];
  routine(rgb[0], rgb[1], rgb[2], status);
  return 0;
}

// Index -1 (inverse drawing) has no PostScript form; every other index is a
// colour of the table.
int ps_linecolour(int index, int& status) {
  // Nothing is written to the file, so lines keep the colour they had, and returning 0 stops
  // dg_dispatch from treating the request as a failure.
  if (index == -1) {
    io_write("WARNING: The PostScript driver does not support inverse video", status);
    return 0;
  }
  return ps_colour<dg_ps_linecolour>(index, status);
}

int ps_textalignment(int horizontal, int vertical, int& status) {
  dg_ps_textalignment(horizontal, vertical, status);
  return 0;
}

int ps_realcells(const DgCellRegion& r, bool use_mask, const float* image, const bool* mask,
                 float lower, float upper, int mask_colour, int& status) {
  dg_ps_rmca(use_mask, r.x1, r.y1, r.x2, r.y2, r.xmaxdat, r.ymaxdat, r.xstrelm, r.ystrelm, r.nx,
             r.ny, image, mask, lower, upper, mask_colour, status);
  return 0;
}

int ps_cells(const DgCellRegion& r, const int* array, int& status) {
  dg_ps_ca(r.x1, r.y1, r.x2, r.y2, r.xmaxdat, r.ymaxdat, r.xstrelm, r.ystrelm, r.nx, r.ny, array,
           status);
  return 0;
}

// The raster's box as an image over its part of the page.
int ps_raster(const DgRasterBox& b, int& status) {
  // Made float so that the divisions below keep their fractions; whole-number division would push
  // nearly every edge to 0.
  const float w = static_cast<float>(b.width), h = static_cast<float>(b.height);
  // The low edges use x1 - 1 and y1 - 1, the high edges x2 and y2, so the box covers its last
  // cells in full. With a width of 950 and page_x of 1, cells 96..190 run from 0.1 to 0.2, and the
  // full box fills the page.
  dg_ps_bca(b.page_x * static_cast<float>(b.x1 - 1) / w, b.page_y * static_cast<float>(b.y1 - 1) / h,
            b.page_x * static_cast<float>(b.x2) / w, b.page_y * static_cast<float>(b.y2) / h,
            b.width, b.height, b.x1, b.y1, b.x2 - b.x1 + 1, b.y2 - b.y1 + 1, b.cells, status);
  return 0;
}

// Null entries mark what a file cannot do: load a colour table, answer colour mapping, show a
// spy-glass, take input or give a raster size. Callers have to test these before the call, as
// dg_spyglass does. The order rule of x11_device holds here too.
const DgDevice postscript_device = {
    dg_class_postscript,
    &DgDbOpenwk::postscript,
    "WARNING: Maximum number of PostScript workstations are already open (DG_OPEN_WK)",
    ps_open,
    ps_close,
    ps_update,
    ps_transform,
    ps_clip,
    ps_clear,
    ps_points<dg_ps_pl>,
    ps_points<dg_ps_pm>,
    ps_fillarea,
    ps_text,
    ps_value<int, dg_ps_linestyle>,
    ps_size<dg_ps_linewidth>,
    ps_linecolour,
    ps_colour<dg_ps_fillcolour>,
    ps_value<int, dg_ps_markertype>,
    ps_size<dg_ps_markerscale>,
    ps_size<dg_ps_markerwidth>,
    ps_colour<dg_ps_markercolour>,
    ps_value<int, dg_ps_textfont>,
    ps_colour<dg_ps_textcolour>,
    ps_textheight,
    ps_textalignment,
    ps_value<float, dg_ps_textangle>,
    nullptr,
    nullptr,
    ps_realcells,
    ps_cells,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    ps_raster,
};

struct ClassDevice {
  int wk_class;
  const DgDevice* device;
};

// Not const, because dg_replace_device exchanges the pointers; the device records themselves stay
// unchanged.
std::array<ClassDevice, 2> devices = {{
    {dg_class_x11, &x11_device},
    {dg_class_postscript, &postscript_device},
}};

}  // namespace

// The pointer leads into the constant table, so it stays valid for the whole run and must not be
// freed.
const DgDeviceType* dg_device_type(int type) {
  for (const DgDeviceType& t : device_types)
    if (t.type == type) return &t;
  return nullptr;
}

// dg_dispatch asks this for every slot it serves, so a replaced device takes effect from the next
// lookup, also for workstations already open.
const DgDevice* dg_device(int wk_class) {
  for (const ClassDevice& d : devices)
    if (d.wk_class == wk_class) return d.device;
  return nullptr;
}

// Only the pointer is stored, so the new device has to live as long as it is in place. Passing the
// returned pointer back restores the former device. An unknown class changes nothing and gives
// nullptr, and a null device makes dg_dispatch pass over the class.
const DgDevice* dg_replace_device(int wk_class, const DgDevice* device) {
  for (ClassDevice& d : devices)
    if (d.wk_class == wk_class) {
      const DgDevice* old = d.device;
      d.device = device;
      return old;
    }
  return nullptr;
}

// Looks only at the first `count` slots, which are the recorded ones, and ignores their state, so
// an open but inactive workstation is found as well.
int dg_find_slot(int id) {
  for (int slot = 0; slot < dg_db_system.count; ++slot)
    if (dg_db_system.id[static_cast<std::size_t>(slot)] == id) return slot;
  return -1;
}
