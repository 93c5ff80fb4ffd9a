// Raster mode: the raster's life, and lines and polygons drawn into it.
#include "graphics/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "graphics/devices.h"
#include "graphics/kernel_state.h"
#include "services/terminal_output.h"

namespace {

constexpr int page_cells = 950;  // raster cells per page unit of a PostScript page
// Sizes the fixed arrays of dg_ras_fa, which refuses a larger polygon with dg_bad_xlimit before it
// writes to them.
constexpr int max_fill_vertices = 19;

// The raster while raster mode is on.
std::vector<std::uint8_t> raster_store;

// Writes a cell given by a bottom-up row, when it lies in the raster.
inline void put_cell(int column, int row, int width, int height, std::uint8_t* raster,
                     std::uint8_t value) {
  // Lines rely on this test, because dg_ras_pl lets them run slightly past the edges.
  if (column < 1 || column > width || row < 1 || row > height) return;
  // Drawing counts rows from the bottom. In a top-down raster of height 100, row 1 is therefore
  // stored as row 100, the last in memory.
  const int stored = dg_db_rastermode.top_down ? height - row + 1 : row;
  raster[static_cast<std::ptrdiff_t>(stored - 1) * width + (column - 1)] = value;
}

// Cell of a raster coordinate: trunc(u) + 1, toward zero; far values are
// held where no integer overflows.
inline int cell_of(float u) {
  // Truncation makes cell 1 take values from just above -1 up to just below 1: both -0.5 and 0.5
  // give 1, while -1.2 gives 0.
  const float held = std::clamp(u, -1.0e9f, 1.0e9f);
  return static_cast<int>(held) + 1;
}

// Cuts the segment (u1, v1)-(u2, v2) to the box lo..hi in both directions;
// false when nothing of it lies inside.
bool clip_segment(float& u1, float& v1, float& u2, float& v2, float ulo, float uhi, float vlo,
                  float vhi) {
  // The part kept is the range t0..t1 of the segment's parameter, 0 at the first end and 1 at the
  // second. A negative p means the segment enters across that edge and raises t0; a positive p
  // means it leaves and lowers t1. With u from -12 to 8 and ulo = -2, p = -20 and q = -10 give t0
  // = 0.5, which moves the first end to u = -2.
  double t0 = 0.0, t1 = 1.0;
  const double du = static_cast<double>(u2) - u1, dv = static_cast<double>(v2) - v1;
  const auto edge = [&](double p, double q) {
    // A segment parallel to the edge has no crossing to divide for; it stays if it lies on the
    // inner side or on the edge itself.
    if (p == 0.0) return q >= 0.0;
    const double r = q / p;
    if (p < 0.0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
    return true;
  };
  if (!edge(-du, u1 - ulo) || !edge(du, uhi - u1) || !edge(-dv, v1 - vlo) ||
      !edge(dv, vhi - v1))
    return false;
  const float a1 = u1, b1 = v1;
  // An end that was not cut keeps its exact coordinates, so that two segments of a polyline still
  // meet in the same cell.
  if (t1 < 1.0) {
    u2 = static_cast<float>(a1 + t1 * du);
    v2 = static_cast<float>(b1 + t1 * dv);
  }
  if (t0 > 0.0) {
    u1 = static_cast<float>(a1 + t0 * du);
    v1 = static_cast<float>(b1 + t0 * dv);
  }
  return true;
}

// Bresenham between two cells, both included.
void cell_line(int c1, int r1, int c2, int r2, int width, int height, std::uint8_t* raster,
               std::uint8_t value) {
  const int dx = c2 - c1, dy = r2 - r1;
  const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const int ax = std::abs(dx), ay = std::abs(dy);
  const bool x_major = 2 * ax > 2 * ay;
  const int major = x_major ? ax : ay, minor = x_major ? ay : ax;
  // The sign of error decides when the minor direction steps. For dx = 4, dy = 2 it starts at 0,
  // and columns 0 to 4 from the start get row offsets 0, 1, 1, 2, 2. When both ends share a cell,
  // major is 0 and the loop writes that one cell.
  int error = 2 * minor - major;
  int c = c1, r = r1;
  for (int k = 0; k <= major; ++k) {
    put_cell(c, r, width, height, raster, value);
    if (error >= 0) {
      if (x_major) r += sy; else c += sx;
      error -= 2 * major;
    }
    error += 2 * minor;
    if (x_major) c += sx; else r += sy;
  }
}

// The four corners and the page polygon of one workstation's transfer.
void send_raster(int slot, const DgDevice& device, int background, int x1, int y1, int x2,
                 int y2, int& status) {
  const DgDbRastermode& r = dg_db_rastermode;
  const float px = dg_db_system.page_x[static_cast<std::size_t>(slot)];
  const float py = dg_db_system.page_y[static_cast<std::size_t>(slot)];
  // With window and viewport both 0 to 1, data coordinates equal page units, so the page polygon
  // below can be given by px and py. The kernel's own transform is not changed, only this copy,
  // and it is sent again after the transfer.
  DgDbTransform unity = dg_db_transform;
  unity.wx1 = unity.wy1 = unity.vx1 = unity.vy1 = 0.0f;
  unity.wx2 = unity.wy2 = unity.vx2 = unity.vy2 = 1.0f;
  int failed = device.transform(unity, status);
  // Just the box is transferred, so the trimmed margin has to be painted as background beforehand.
  // Painting it later would cover the picture.
  const bool partial = x1 > 1 || y1 > 1 || x2 < r.width || y2 < r.height;
  if (partial && background >= 0) {
    const float page_xs[4] = {0.0f, px, px, 0.0f}, page_ys[4] = {0.0f, 0.0f, py, py};
    failed |= device.fillcolour(background, status);
    failed |= device.fillarea(4, page_xs, page_ys, status);
  }
  // A raster all in the background has no box left to send.
  if (x1 <= x2 && y1 <= y2 && device.raster != nullptr) {
    const DgRasterBox box{r.width, r.height, x1, y1, x2, y2, px, py, dg_db_prastermode};
    failed |= device.raster(box, status);
  }
  failed |= device.transform(dg_db_transform, status);
  // The workstation was given no colours while the raster took them; the
  // kernel's current ones are made true again, as its setters send only
  // changes.
  failed |= device.linecolour(r.line_colour, status);
  failed |= device.fillcolour(r.fill_colour, status);
  // Results are gathered with |= so that a failed step does not keep the later ones from restoring
  // the transform and colours; the error is set once at the end.
  if (failed != 0) st_set(dg_failed_other, "Function DG_SET_RASTERMODE V0.6", status);
}

void raster_on(int& status) {
  DgDbRastermode& r = dg_db_rastermode;
  if (r.raster_mode) {
    dg_say("WARNING: Raster mode is already enabled");
    return;
  }
  // Each active workstation that yields a size overwrites the one before, so the last of them in
  // the table decides the raster's size and row order. One whose raster_size call fails is passed
  // over.
  for (int slot = 0; slot < dg_db_system.count; ++slot) {
    const auto s = static_cast<std::size_t>(slot);
    if (dg_db_system.state[s] != dg_state_active) continue;
    const DgDevice* device = dg_device(dg_db_system.wk_class[s]);
    if (device == nullptr) continue;
    if (device->raster_size != nullptr) {
      int width = 0, height = 0;
      if (device->raster_size(width, height, status) != 0) continue;
      r.top_down = true;
      r.width = width;
      r.height = height;
      r.size = std::max(width, height);
    } else {
      r.top_down = false;
      r.size = page_cells;
      // A page 0.7 units wide gives 665 columns.
      r.width = static_cast<int>(std::lround(dg_db_system.page_x[s] * page_cells));
      r.height = static_cast<int>(std::lround(dg_db_system.page_y[s] * page_cells));
    }
  }
  const DgDbTransform& t = dg_db_transform;
  const float n = static_cast<float>(r.size);
  // Window, viewport and raster size are folded into one scale and offset per axis, with the same
  // n for both so that a page unit is equally long either way. With n = 950, a window of 0 to 10
  // and a viewport of 0 to 0.5, x_scale is 47.5 and x_offset 0, so x = 4 lands at 190, in column
  // 191.
  r.x_scale = n * (t.vx2 - t.vx1) / (t.wx2 - t.wx1);
  r.y_scale = n * (t.vy2 - t.vy1) / (t.wy2 - t.wy1);
  r.x_offset = n * t.vx1 - t.wx1 * r.x_scale;
  r.y_offset = n * t.vy1 - t.wy1 * r.y_scale;

  // A size of zero or less takes the same path as a failed allocation: a warning, and raster_mode
  // stays false, so drawing continues straight to the devices.
  bool allocated = r.width > 0 && r.height > 0;
  if (allocated) {
    try {
      // Cleared, so that no cell holds what the memory held before.
      raster_store.assign(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height),
                          0);
    } catch (const std::bad_alloc&) {
      allocated = false;
    }
  }
  if (!allocated) {
    raster_store.clear();
    raster_store.shrink_to_fit();
    st_def_system(status);
    io_write("WARNING: Dynamic memory allocation has failed. The internal graphics", status);
    io_write("         raster cannot be created, so all graphics output will be", status);
    io_write("         direct to the output device", status);
    return;
  }
  // This points into raster_store, which must not be resized or cleared while raster mode is on.
  dg_db_prastermode = raster_store.data();
  // Fills take their value from this byte, whereas dg_ras_pl reads line_colour afresh on each
  // call. Only the low 8 bits of the colour are kept.
  dg_db_brastermode = static_cast<std::uint8_t>(r.fill_colour);
  // Set last, because the primitives use the pointer and sizes as soon as they see this flag.
  r.raster_mode = true;
}

void raster_off(int& status) {
  DgDbRastermode& r = dg_db_rastermode;
  if (!r.raster_mode) {
    dg_say("WARNING: Raster mode is not enabled");
    return;
  }
  // These values describe the whole raster with no known background, in case the search below
  // returns early.
  int background = -1, x1 = 1, y1 = 1, x2 = r.width, y2 = r.height;
  dg_bmaxsetregion(r.width, r.height, 1, 1, r.width, r.height, dg_db_prastermode, background,
                   x1, y1, x2, y2, status);
  // A failed search means nothing is sent, but the raster is still released below and the mode
  // ends.
  if (status == st_good_value) {
    for (int slot = 0; slot < dg_db_system.count; ++slot) {
      const auto s = static_cast<std::size_t>(slot);
      if (dg_db_system.state[s] != dg_state_active) continue;
      const DgDevice* device = dg_device(dg_db_system.wk_class[s]);
      if (device != nullptr) send_raster(slot, *device, background, x1, y1, x2, y2, status);
    }
  }
  // The flag and pointer are reset before the memory goes, so neither refers to freed cells.
  r.raster_mode = false;
  dg_db_prastermode = nullptr;
  raster_store.clear();
  raster_store.shrink_to_fit();
}

}  // namespace

void dg_set_rastermode(bool on, int& status) {
  // A bad status on entry leaves the mode as it was; switching off then neither sends nor frees
  // the raster.
  if (st_bad("Function DG_SET_RASTERMODE V0.6", status)) return;
  if (on)
    raster_on(status);
  else
    raster_off(status);
}

// Finds a background value from the corner cells, then moves each side of the region inward over
// rows or columns that hold nothing else. Coordinates are 1-based and inclusive. The outputs keep
// the caller's values when an argument is refused.
void dg_bmaxsetregion(int width, int height, int c1, int r1, int c2, int r2,
                      const std::uint8_t* raster, int& background, int& x1, int& y1, int& x2,
                      int& y2, int& status) {
  static constexpr char position[] = "Subroutine DG_BMAXSETREGION V0.2";
  if (st_bad(position, status)) return;
  if (width < 1) return st_set(ma_bad_xdim, position, status);
  if (height < 1) return st_set(ma_bad_ydim, position, status);
  if (c1 < 1 || c1 > c2 || c2 > width)
    return st_set(ma_bad_xregion, position, status);
  if (r1 < 1 || r1 > r2 || r2 > height)
    return st_set(ma_bad_yregion, position, status);
  // Rows are counted as stored, without the flip of put_cell, so in a top-down raster the corners
  // called bottom here are at the top of the picture.
  const auto at = [&](int c, int r) {
    return static_cast<int>(raster[static_cast<std::ptrdiff_t>(r - 1) * width + (c - 1)]);
  };
  const int bl = at(c1, r1), br = at(c2, r1), tl = at(c1, r2), tr = at(c2, r2);
  int b = -1;
  // Two corners on a common side must agree; a diagonal match does not count, since no full row or
  // column could then be clear at an edge. If the upper pair holds 3 and the lower pair 7, the
  // first test picks 3 and just the upper side is trimmed.
  if (tl == tr)
    b = tl;
  else if (bl == br || bl == tl)
    b = bl;
  else if (br == tr)
    b = br;
  background = b;
  x1 = c1;
  y1 = r1;
  x2 = c2;
  y2 = r2;
  if (b < 0) return;
  const auto row_clear = [&](int r) {
    const std::uint8_t* p = raster + static_cast<std::ptrdiff_t>(r - 1) * width + (c1 - 1);
    return std::all_of(p, p + (c2 - c1 + 1), [b](std::uint8_t v) { return v == b; });
  };
  // y1 and y2 are captured by reference, so columns are searched over the rows left after the row
  // trimming.
  const auto column_clear = [&](int c) {
    for (int r = y1; r <= y2; ++r)
      if (at(c, r) != b) return false;
    return true;
  };
  // An edge row can be clear only if both its corners are background, so this test saves a useless
  // scan.
  if (bl == b && br == b) {
    int r = r1;
    while (r <= r2 && row_clear(r)) ++r;
    // One clear row is kept as a margin: with rows 1 to 3 clear, r stops at 4 and y1 becomes 3. If
    // all rows are clear, y1 becomes r2 and y2 later becomes r1, so a region of several rows ends
    // up with y1 > y2, which send_raster takes as empty.
    y1 = r > r2 ? r2 : std::max(r1, r - 1);
  }
  if (tl == b && tr == b) {
    int r = r2;
    while (r >= r1 && row_clear(r)) --r;
    y2 = r < r1 ? r1 : std::min(r2, r + 1);
  }
  if (bl == b && tl == b) {
    int c = c1;
    while (c <= c2 && column_clear(c)) ++c;
    x1 = c > c2 ? c2 : std::max(c1, c - 1);
  }
  if (br == b && tr == b) {
    int c = c2;
    while (c >= c1 && column_clear(c)) --c;
    x2 = c < c1 ? c1 : std::min(c2, c + 1);
  }
}

void dg_ras_pl(int n, const float* x, const float* y, int width, int height,
               std::uint8_t* raster, int& status) {
  static constexpr char position[] = "Function DG_RAS_PL V0.4";
  if (st_bad(position, status)) return;
  if (n < 2) return st_set(dg_bad_xinteger, position, status);
  const DgDbRastermode& r = dg_db_rastermode;
  // The cell holds the low 8 bits of the colour index, so 256 would be stored as 0.
  const auto value = static_cast<std::uint8_t>(r.line_colour & 0xFF);
  // Segments are cut a little outside the raster, so that a far end costs
  // no walk over cells that are never written.
  const float ulo = -2.0f, vlo = -2.0f;
  const float uhi = static_cast<float>(width) + 2.0f, vhi = static_cast<float>(height) + 2.0f;
  for (int k = 0; k + 1 < n; ++k) {
    float u1 = r.x_offset + r.x_scale * x[k], v1 = r.y_offset + r.y_scale * y[k];
    float u2 = r.x_offset + r.x_scale * x[k + 1], v2 = r.y_offset + r.y_scale * y[k + 1];
    // A segment with an infinite or undefined end is left out and the rest of the polyline is
    // still drawn; converting such a value to an integer would be undefined.
    if (!(std::isfinite(u1) && std::isfinite(v1) && std::isfinite(u2) && std::isfinite(v2)))
      continue;
    if (!clip_segment(u1, v1, u2, v2, ulo, uhi, vlo, vhi)) continue;
    cell_line(cell_of(u1), cell_of(v1), cell_of(u2), cell_of(v2), width, height, raster, value);
  }
}

// Fills one run of cells per row, from the leftmost to the rightmost edge crossing at the row's
// centre. The result therefore suits polygons that meet a row in a single run, such as convex
// ones.
void dg_ras_fa(int n, const float* x, const float* y, int width, int height,
               std::uint8_t* raster, int& status) {
  static constexpr char position[] = "Subroutine DG_RAS_FA V0.4";
  if (st_bad(position, status)) return;
  if (n < 3) return st_set(dg_bad_xinteger, position, status);
  if (n > max_fill_vertices) return st_set(dg_bad_xlimit, position, status);
  const DgDbRastermode& r = dg_db_rastermode;
  float xs[max_fill_vertices + 1], ys[max_fill_vertices + 1];
  float ymin = 1.7e38f, ymax = -1.7e38f;
  for (int k = 0; k < n; ++k) {
    xs[k] = r.x_offset + r.x_scale * x[k];
    ys[k] = r.y_offset + r.y_scale * y[k];
    ymin = std::min(ymin, ys[k]);
    ymax = std::max(ymax, ys[k]);
  }
  // Repeating the first point closes the polygon, so edge k can run from k to k + 1 without
  // wrapping; the arrays have one extra element for it.
  xs[n] = xs[0];
  ys[n] = ys[0];
  if (!(std::isfinite(ymin) && std::isfinite(ymax))) return;
  enum Kind { unusable, vertical, sloped };
  Kind kind[max_fill_vertices];
  float slope[max_fill_vertices], intercept[max_fill_vertices];
  for (int k = 0; k < n; ++k) {
    // Edges are sorted once, before the row loop. A zero-length edge has no slope and adds
    // nothing, and a vertical one would divide by zero.
    if (xs[k] == xs[k + 1] && ys[k] == ys[k + 1]) {
      kind[k] = unusable;
    } else if (xs[k] == xs[k + 1]) {
      kind[k] = vertical;
    } else {
      kind[k] = sloped;
      slope[k] = (ys[k + 1] - ys[k]) / (xs[k + 1] - xs[k]);
      intercept[k] = ys[k] - xs[k] * slope[k];
    }
  }
  // Row r has its centre at r - 0.5. For ymin = 2 and ymax = 5 rows 3 to 6 are tried; the centre
  // of row 6, at 5.5, meets no edge and the row is skipped below.
  const int first_row = std::max(1, cell_of(std::max(ymin, -1.0e9f) + 0.5f));
  const int last_row = std::min(height, cell_of(std::min(ymax, 1.0e9f) + 0.5f));
  const std::uint8_t value = dg_db_brastermode;
  for (int row = first_row; row <= last_row; ++row) {
    const float scan = static_cast<float>(row) - 0.5f;
    // Starting with left beyond right marks a row with no crossing yet.
    float left = static_cast<float>(width + 1), right = -1.0f;
    for (int k = 0; k < n; ++k) {
      if (kind[k] == unusable) continue;
      const float ya = std::min(ys[k], ys[k + 1]), yb = std::max(ys[k], ys[k + 1]);
      // Both ends count, so a vertex on the scan line is found by two edges. That does no harm, as
      // only the smallest and largest crossing matter.
      if (scan < ya || scan > yb) continue;
      const float xa = std::min(xs[k], xs[k + 1]), xb = std::max(xs[k], xs[k + 1]);
      if (kind[k] == vertical) {
        left = std::min(left, xs[k]);
        right = std::max(right, xs[k]);
      } else if (std::fabs(slope[k]) <= 1.0e-4f) {
        if (std::fabs(scan - intercept[k]) <= 1.0e-4f) {
          left = std::min(left, xa);
          right = std::max(right, xb);
        }
      } else {
        const float cross = (scan - intercept[k]) / slope[k];
        if (cross >= xa && cross <= xb) {
          left = std::min(left, cross);
          right = std::max(right, cross);
        }
      }
    }
    if (left > right) continue;
    const int c1 = std::max(1, cell_of(left + 0.5f));
    // Limiting the run to columns 1 to width keeps the fill from spilling into a neighbouring row
    // of the array.
    const int c2 = std::min(width, cell_of(right + 0.5f));
    if (c1 > c2) continue;
    // The flip of put_cell, done once per row because the whole run is written directly.
    const int stored = r.top_down ? height - row + 1 : row;
    std::uint8_t* p = raster + static_cast<std::ptrdiff_t>(stored - 1) * width;
    std::fill(p + (c1 - 1), p + c2, value);
  }
}
