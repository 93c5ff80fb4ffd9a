// The shaded perspective surface: a reduced copy of the region painted cell
// by cell, back to front, into the kernel's raster in bands of the image
// colours by height, with walls, box, axes and projected images, and shown
// as one image.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "graphics/colour_table.h"
#include "graphics/image_output.h"
#include "graphics/kernel_state.h"
#include "graphics/primitives.h"
#include "graphics/raster.h"
#include "graphics/transform.h"
#include "graphics/workstations.h"
#include "maths/region_arithmetic.h"
#include "maths/region_extremes.h"
#include "maths/rotate_rebin.h"
#include "maths/statistics.h"
#include "plot/axes.h"
#include "plot/background.h"
#include "plot/gs_codes.h"
#include "plot/image_display.h"
#include "plot/plot_settings.h"
#include "plot/styled_shapes.h"
#include "plot/view_3d.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Degrees in one radian, 180 / pi; gs_3surface takes its rotation in radians but picks walls,
// edges and painting order in degrees.
constexpr float degrees = 57.2957795f;
constexpr int wall_colour = 6;

// Elements are numbered from 1 and the end is included. Start must lie strictly below end, so an
// accepted region has at least two points a side; gs_3surface relies on that when it halves the
// side lengths. The first failed test sets the status, and the comma expression then yields false.
bool region_ok(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
               const char* position, int& status) {
  if (xmaxdat <= 0) return st_set(gs_bad_size, position, status), false;
  if (ymaxdat <= 0) return st_set(gs_bad_size + 1, position, status), false;
  if (xstrelm <= 0 || xstrelm >= xendelm || xendelm > xmaxdat)
    return st_set(gs_bad_count, position, status), false;
  if (ystrelm <= 0 || ystrelm >= yendelm || yendelm > ymaxdat)
    return st_set(gs_bad_count2, position, status), false;
  return true;
}

// Raster mode for the length of a drawing: switched off on every way out,
// so that later output reaches the workstations again.
class RasterScope {
 public:
  explicit RasterScope(int& status) { dg_set_rastermode(true, status); }
  ~RasterScope() { finish(); }
  // A copy would switch the mode off a second time, at the end of its own life, so copying is
  // ruled out.
  RasterScope(const RasterScope&) = delete;
  RasterScope& operator=(const RasterScope&) = delete;
  // Shows the raster; a failure is the caller's status.
  void show(int& status) {
    // After a successful show the destructor tests the same flag again, so a raster that is
    // already off is not switched off twice.
    if (!dg_db_rastermode.raster_mode) return;
    dg_set_rastermode(false, status);
  }

 private:
  // Uses a status of its own: an error already in the caller's status neither stops the switch-off
  // nor gets overwritten by it.
  void finish() {
    int s = st_good_value;
    if (dg_db_rastermode.raster_mode) dg_set_rastermode(false, s);
  }
};

// The reduced surface: heights at the reduced grid points and their axis
// values, with what painting a cell needs.
struct Surface {
  // Heights lie row by row with x running fastest, nx * ny in number; x has nx entries and y has
  // ny. The fields first and last are the lowest and highest image colour indices, both included,
  // and levels_per_unit converts a scaled height into a count of colour bands.
  int nx = 0, ny = 0;
  std::vector<float> z, x, y;
  float levels_per_unit = 1;
  int first = 0, last = 0;
  bool lines = false, fill = true, height_colours = true;
  // Takes grid numbers from 1: with nx = 10, at(3, 2) reads entry 1 * 10 + 2 = 12. There is no
  // range check.
  float at(int i, int j) const {
    return z[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(nx) +
             static_cast<std::size_t>(i - 1)];
  }
  // With first = 16 and levels_per_unit = 2, a height of 10.4 gives 20.8, cut to 20, so index 36.
  // Clamping before the cast keeps the float within what an int can hold. A height at the very top
  // works out one past last, and the second clamp brings it back.
  int level(float height) const {
    const float k = std::clamp(height * levels_per_unit, -1.0e6f, 1.0e6f);
    return std::clamp(first + static_cast<int>(k), first, last);
  }
};

// Corners go round the cell as a ring. In the z names the first digit stands for the x side and
// the second for the y side, so z10 belongs to (x1, y0).
void fill_quad(float x0, float y0, float x1, float y1, float z00, float z10, float z11,
               float z01, int& status) {
  const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1}, zs[4] = {z00, z10, z11, z01};
  gs_3fillarea(4, xs, ys, zs, status);
}

// One cell between reduced columns i, i + 1 and rows j, j + 1.
void paint_cell(const Surface& s, int i, int j, int& status) {
  const float x0 = s.x[static_cast<std::size_t>(i - 1)], x1 = s.x[static_cast<std::size_t>(i)];
  const float y0 = s.y[static_cast<std::size_t>(j - 1)], y1 = s.y[static_cast<std::size_t>(j)];
  const float z00 = s.at(i, j), z10 = s.at(i + 1, j), z11 = s.at(i + 1, j + 1),
              z01 = s.at(i, j + 1);
  if (s.fill && s.height_colours) {
    const int l00 = s.level(z00), l10 = s.level(z10), l11 = s.level(z11), l01 = s.level(z01);
    const int lo = std::min({l00, l10, l11, l01}), hi = std::max({l00, l10, l11, l01});
    // With the four corners in one band, a single quadrilateral does. Otherwise the cell is split
    // into four triangles about its centre, whose height is the mean of the corners; each triangle
    // is flat, so its band edges are straight lines that gs_3dsub1 can cut.
    if (lo == hi) {
      dg_db_brastermode = static_cast<std::uint8_t>(lo);
      fill_quad(x0, y0, x1, y1, z00, z10, z11, z01, status);
    } else {
      const float xc = (x0 + x1) / 2.0f, yc = (y0 + y1) / 2.0f;
      const float zc = (z00 + z10 + z11 + z01) / 4.0f;
      // Each row is one side of the cell plus the centre: the x0, y1, x1 and y0 sides in turn. The
      // three tables must keep the same corner order, or heights land on the wrong points.
      const float tx[4][3] = {{x0, x0, xc}, {x0, x1, xc}, {x1, x1, xc}, {x0, x1, xc}};
      const float ty[4][3] = {{y0, y1, yc}, {y1, y1, yc}, {y1, y0, yc}, {y0, y0, yc}};
      const float tz[4][3] = {{z00, z01, zc}, {z01, z11, zc}, {z11, z10, zc}, {z00, z10, zc}};
      for (int k = lo; k <= hi && status == st_good_value; ++k) {
        dg_db_brastermode = static_cast<std::uint8_t>(k);
        // The inverse of Surface::level: with first = 16 and levels_per_unit = 2, band 20 covers
        // heights 2.0 to 2.5. Both must change together, or the bands cut here no longer match the
        // lo and hi found from the corners.
        const float lower = static_cast<float>(k - s.first) / s.levels_per_unit;
        const float upper = static_cast<float>(k + 1 - s.first) / s.levels_per_unit;
        // The lowest and highest bands take everything beyond them.
        const float band_lo = k == s.first ? -1.7e38f : lower;
        const float band_hi = k == s.last ? 1.7e38f : upper;
        // Triangles that miss the band need no test here, since gs_3dsub1 returns without drawing
        // them.
        for (int t = 0; t < 4; ++t) gs_3dsub1(tx[t], ty[t], tz[t], band_lo, band_hi, status);
      }
    }
  } else if (s.fill) {
    fill_quad(x0, y0, x1, y1, z00, z10, z11, z01, status);
  }
  // Drawn after the cell's own fill, which would otherwise cover it; nearer cells painted later
  // can still hide it. The fifth point repeats the first to close the outline.
  if (s.lines) {
    const float xs[5] = {x0, x1, x1, x0, x0}, ys[5] = {y0, y0, y1, y1, y0};
    const float zs[5] = {z00, z10, z11, z01, z00};
    gs_3polyline(5, xs, ys, zs, status);
  }
}

// Every cell in the order that paints the far ones first.
void paint_cells(const Surface& s, float a, int& status) {
  // There is one cell fewer than grid points each way. The flags of the lambda say whether columns
  // form the outer loop and whether each loop counts upwards; with 3 by 2 cells, (false, false,
  // false) paints (3,2), (2,2), (1,2), (3,1), (2,1), (1,1).
  const int ni = s.nx - 1, nj = s.ny - 1;
  const auto each = [&](bool i_outer, bool outer_up, bool inner_up) {
    const int n_outer = i_outer ? ni : nj, n_inner = i_outer ? nj : ni;
    for (int o = 0; o < n_outer && status == st_good_value; ++o) {
      const int outer = outer_up ? o + 1 : n_outer - o;
      for (int n = 0; n < n_inner && status == st_good_value; ++n) {
        const int inner = inner_up ? n + 1 : n_inner - n;
        if (i_outer)
          paint_cell(s, outer, inner, status);
        else
          paint_cell(s, inner, outer, status);
      }
    }
  };
  // The angle must already be within 0 to 360. Inside each 90 degree quadrant both directions stay
  // fixed, starting from the sides where gs_3surface puts its walls, and the two 45 degree halves
  // differ in which loop is the outer one.
  if (a < 45.0f)
    each(false, false, false);
  else if (a < 90.0f)
    each(true, false, false);
  else if (a < 135.0f)
    each(true, false, true);
  else if (a < 180.0f)
    each(false, true, false);
  else if (a < 225.0f)
    each(false, true, true);
  else if (a < 270.0f)
    each(true, true, true);
  else if (a < 315.0f)
    each(true, true, false);
  else
    // As in the first sector, rows far to near are the outer loop: looked
    // at mostly along y, a later column must not cover rows behind it.
    each(false, false, true);
}

// Averages of `factor` consecutive axis values from `start`.
std::vector<float> reduced_axis(const float* axis, int start, int count, int factor) {
  // The start is numbered from 1. For axis values 1 to 7, start 2, count 2 and factor 3, the
  // results are the means of 2, 3, 4 and of 5, 6, 7: 3 and 6. The caller must see that count *
  // factor values exist from the start.
  std::vector<float> out(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    double sum = 0;
    for (int m = 0; m < factor; ++m) sum += axis[start - 1 + k * factor + m];
    out[static_cast<std::size_t>(k)] = static_cast<float>(sum / factor);
  }
  return out;
}

}  // namespace

// Fills the part of one triangle whose heights lie between lower and upper. It clips the outline
// twice, first against the lower limit and then the result against the upper one; a part that
// vanishes draws nothing and leaves the status as it was.
void gs_3dsub1(const float* x, const float* y, const float* z, float lower, float upper,
               int& status) {
  if (st_bad("Subroutine GS_3DSUB1 V0.1", status)) return;
  // The triangle cut by z >= lower, then by z <= upper: at most 5 corners.
  float ax[8], ay[8], az[8];
  int n = 0;
  const auto cut = [](const float* ix, const float* iy, const float* iz, int in, float limit,
                      bool keep_above, float* ox, float* oy, float* oz) {
    int out = 0;
    for (int k = 0; k < in; ++k) {
      // The modulus joins the last corner to the first, so the closing edge is cut too.
      const int m = (k + 1) % in;
      const bool k_in = keep_above ? iz[k] >= limit : iz[k] <= limit;
      const bool m_in = keep_above ? iz[m] >= limit : iz[m] <= limit;
      if (k_in) {
        ox[out] = ix[k];
        oy[out] = iy[k];
        oz[out] = iz[k];
        ++out;
      }
      if (k_in != m_in) {
        // One end is inside and the other outside, so their heights differ and the division cannot
        // be by zero. From height 1 to 5 with limit 2, t = 0.25.
        const float t = (limit - iz[k]) / (iz[m] - iz[k]);
        ox[out] = ix[k] + (ix[m] - ix[k]) * t;
        oy[out] = iy[k] + (iy[m] - iy[k]) * t;
        // Takes the limit itself instead of an interpolated height, so no rounding moves the new
        // corner off the plane.
        oz[out] = limit;
        ++out;
      }
    }
    return out;
  };
  n = cut(x, y, z, 3, lower, true, ax, ay, az);
  if (n < 3) return;
  float bx[8], by[8], bz[8];
  n = cut(ax, ay, az, n, upper, false, bx, by, bz);
  if (n < 3) return;
  gs_3fillarea(n, bx, by, bz, status);
}

// Projects an image onto a parallelogram in space given by three corners. The limits are passed by
// value, so the adjustments below do not reach the caller.
void gs_3drmcellarray(bool use_mask, float x1, float y1, float z1, float x2, float y2, float z2,
                      float x3, float y3, float z3, int xmaxdat, int ymaxdat, const float* data,
                      const bool* mask, int xstrelm, int ystrelm, int xendelm, int yendelm,
                      float minimum, float maximum, int& status) {
  if (st_bad("Subroutine GS_3DRMCELLARRAY V0.2", status)) return;
  if (xmaxdat <= 0) return st_set(dg_bad_xdim, "Function GS_3DRMCELLARRAY V0.2", status);
  bool logarithmic = false;
  dg_inq_logzscaling(logarithmic, status);
  if (logarithmic) {
    // A minimum too small for a logarithmic scale is replaced by one chosen from the maximum: 500
    // exceeds 100 but not 1000, so it gets 0.001. A maximum of 0.01 or less passes no entry and
    // keeps the thousandth part set first.
    if (maximum > 0.0f && minimum < 1.0e-5f) {
      const float tops[7] = {10000, 1000, 100, 10, 1, 0.1f, 0.01f};
      const float lows[7] = {0.1f, 0.01f, 0.001f, 1.0e-4f, 1.0e-5f, 1.0e-6f, 1.0e-7f};
      minimum = maximum / 1000.0f;
      for (int k = 0; k < 7; ++k)
        if (maximum > tops[k]) {
          minimum = lows[k];
          break;
        }
    } else if (maximum <= 0.0f) {
      // With no positive maximum there is nothing to take a logarithm of, so a tiny positive range
      // is used instead.
      minimum = 1.0e-10f;
      maximum = 1.0e-9f;
    } else if (minimum == maximum) {
      // Equal limits widen by ratio here: 4 and 4 become 2 and 8.
      minimum *= 0.5f;
      maximum *= 2.0f;
    }
  } else if (minimum == maximum) {
    // Equal limits of either sign widen about the value.
    const float spread = std::fabs(minimum) > 0.0f ? 0.1f * std::fabs(minimum) : 0.1f;
    // A value of -20 gives a spread of 2 and limits -22 and -18; zero gives -0.1 and 0.1.
    minimum -= spread;
    maximum += spread;
  }
  // The fourth corner completes the parallelogram, opposite corner 2: (0,0), (0,5), (8,5) give
  // (8,0). The projected corners then go on in ring order 1, 4, 3, 2.
  const float x4 = x3 - (x2 - x1), y4 = y3 - (y2 - y1), z4 = z3 - (z2 - z1);
  float p[8];
  gs_3dproject(x1, y1, z1, p[0], p[1]);
  gs_3dproject(x4, y4, z4, p[2], p[3]);
  gs_3dproject(x3, y3, z3, p[4], p[5]);
  gs_3dproject(x2, y2, z2, p[6], p[7]);
  static const bool no_mask = false;
  dg_3dmimage(use_mask, minimum, maximum, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], xmaxdat,
              ymaxdat, xstrelm, ystrelm, xendelm, yendelm, data,
              use_mask && mask != nullptr ? mask : &no_mask, 1, status);
}

// Draws by overpainting, so the order of steps carries the hidden-surface work: walls and floor,
// the image on the far side, box and wall lines, the cells from far to near, then the image on the
// near side. After the raster is shown, the near box edges and the axes go on top. The caller's
// data stay unchanged; heights are scaled in a reduced copy. Window and viewport must be set
// beforehand, as gs_3dsurface does.
void gs_3surface(float rotation, float elevation, float height_scale, int xmaxdat, int ymaxdat,
                 const float* data, const float* x_axis, const float* y_axis, int xstrelm,
                 int ystrelm, int xendelm, int yendelm, int& status) {
  static constexpr char position[] = "Subroutine GS_3SURFACE V0.11";
  if (st_bad(position, status)) return;
  if (!region_ok(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, position, status)) return;
  // Made after the region check, so a refused call never enters raster mode; the early returns
  // below leave it through the destructor.
  RasterScope raster(status);
  gs_background(status);
  Surface s;
  int line_colour = 5, fill_colour = 1;
  float line_width = 1;
  gs_inq_3dstyle(s.lines, line_colour, line_width, s.fill, s.height_colours, fill_colour, status);
  bool low_image = false, top_image = false;
  gs_inq_3dsimage(low_image, top_image, status);
  bool box = false, walls = false, numbering = false;
  gs_inq_3daxes(box, walls, numbering, status);
  int mode = 0;
  float zlo = 0, zhi = 1;
  gs_inq_imagescale(mode, zlo, zhi, status);
  bool logarithmic = false;
  dg_inq_logzscaling(logarithmic, status);
  int limit = 0, limit_3d = 200;
  gs_inq_pixellimits(limit, limit_3d, status);
  gs_linestyle(1, line_width, line_colour, status);
  gs_fillstyle(1, fill_colour, status);
  if (status != st_good_value) return;

  // Blocks of b x b; a long thin region keeps at least two points a side.
  const int nx = xendelm - xstrelm + 1, ny = yendelm - ystrelm + 1;
  // Rounds the longer side over the limit upwards: 500 points with a limit of 200 give blocks of
  // 3. The inner max prevents a division by zero.
  const int b = (std::max(nx, ny) - 1) / std::max(limit_3d, 1) + 1;
  // Half the side is at least 1 for an accepted region, so each reduced side keeps two points or
  // more. A region of 500 by 4 gets blocks of 3 by 2 and a grid of 166 by 2; the two columns left
  // over are dropped.
  const int bx = std::min(b, nx / 2), by = std::min(b, ny / 2);
  s.nx = nx / bx;
  s.ny = ny / by;
  s.z.assign(static_cast<std::size_t>(s.nx) * static_cast<std::size_t>(s.ny), 0.0f);
  int xend_out = 0, yend_out = 0;
  ma_rrebin(xmaxdat, ymaxdat, data, xstrelm, ystrelm, xendelm, yendelm, bx, by, true, 1, 1, s.nx,
            s.ny, s.z.data(), xend_out, yend_out, status);
  s.x = reduced_axis(x_axis, xstrelm, s.nx, bx);
  s.y = reduced_axis(y_axis, ystrelm, s.ny, by);
  if (status != st_good_value) return;

  // Mode 1 matches no branch and keeps both limits from gs_inq_imagescale; modes 2 and 3 replace
  // just one. The values searched are those of the reduced grid, not the full data.
  if (mode == 0)
    ma_rminmax(s.nx, s.ny, s.z.data(), 1, 1, s.nx, s.ny, zlo, zhi, status);
  else if (mode == 2)
    ma_rmax(s.nx, s.ny, s.z.data(), 1, 1, s.nx, s.ny, zhi, status);
  else if (mode == 3)
    ma_rmin(s.nx, s.ny, s.z.data(), 1, 1, s.nx, s.ny, zlo, status);
  else if (mode == 4)
    ma_difzscale(s.nx, s.ny, s.z.data(), 1, 1, s.nx, s.ny, zlo, zhi, status);
  if (status != st_good_value) return;
  if (logarithmic) {
    if (zhi <= 0.0f) {
      io_write("WARNING: Logarithmic scaling demanded of data which is all below zero !", status);
      return st_set(gs_warn_logzero, position, status);
    }
    // The upper limit goes first because the fallback for zlo uses its logarithm: zhi = 10000
    // becomes 4, and a zlo of 0 or less becomes min(0, 4 - 6) = -2.
    zhi = std::log10(zhi);
    zlo = zlo > 0.0f ? std::log10(zlo) : std::min(0.0f, zhi - 6.0f);
    ma_logarithm(s.nx, s.ny, 1, 1, s.nx, s.ny, s.z.data(), status);
    if (status != st_good_value) st_def_system(status);
  }
  ma_threshold(s.nx, s.ny, 1, 1, s.nx, s.ny, true, true, zlo, zhi, s.z.data(), status);
  // Heights now start at 0 for zlo and reach R for zhi: with limits 10 and 60 and a scale of 0.2,
  // a value of 35 becomes 5 and R is 10.
  for (float& v : s.z) v = height_scale * (v - zlo);
  const float R = height_scale * (zhi - zlo);
  dg_inq_imagerange(s.first, s.last, status);
  const int n_levels = s.last - s.first + 1;
  // A flat surface has R near 0; dividing by 1 instead keeps the factor finite.
  s.levels_per_unit = static_cast<float>(n_levels) / (std::fabs(R) < 1.0e-36f ? 1.0f : R);
  // The sign is turned, and fmod keeps the sign of its argument, hence the added 360: a rotation
  // of 0.5 gives about -28.65, then 331.35.
  float a = std::fmod(-rotation * degrees, 360.0f);
  if (a < 0.0f) a += 360.0f;
  if (status != st_good_value) return;

  const float xa = s.x.front(), xb = s.x.back(), ya = s.y.front(), yb = s.y.back();
  // Walls stand on the two sides away from the viewer, where paint_cells begins. Seen from below,
  // the floor moves up to R for the same reason.
  const float wall_y = (a > 90.0f && a < 270.0f) ? ya : yb;
  const float wall_x = a <= 180.0f ? xb : xa;
  const float floor_z = elevation >= 0.0f ? 0.0f : R;
  if (walls) {
    gs_fillstyle(1, wall_colour, status);
    const float wx[4] = {xa, xb, xb, xa}, wy[4] = {wall_y, wall_y, wall_y, wall_y};
    const float wz[4] = {0, 0, R, R};
    gs_3fillarea(4, wx, wy, wz, status);
    const float vx[4] = {wall_x, wall_x, wall_x, wall_x}, vy[4] = {ya, yb, yb, ya};
    gs_3fillarea(4, vx, vy, wz, status);
    const float fx[4] = {xa, xb, xb, xa}, fy[4] = {ya, ya, yb, yb};
    const float fz[4] = {floor_z, floor_z, floor_z, floor_z};
    gs_3fillarea(4, fx, fy, fz, status);
  }
  // The images span the full region's end values, while xa to yb come from block averages and can
  // lie slightly further in.
  const float ix1 = x_axis[xstrelm - 1], ix2 = x_axis[xendelm - 1];
  const float iy1 = y_axis[ystrelm - 1], iy2 = y_axis[yendelm - 1];
  const auto image_at = [&](float z) {
    gs_3drmcellarray(false, ix1, iy1, z, ix1, iy2, z, ix2, iy2, z, xmaxdat, ymaxdat, data,
                     nullptr, xstrelm, ystrelm, xendelm, yendelm, zlo, zhi, status);
  };
  // The image beyond the surface is painted before the cells so that they can cover it; its
  // counterpart on the near side follows after them.
  if (elevation >= 0.0f && low_image) image_at(0.0f);
  if (elevation < 0.0f && top_image) image_at(R);

  int axis_type = 1, axis_colour = 1, small_ticks = 0;
  float axis_width = 1, large = 0.01f, small = 0.005f;
  gs_inq_haxesstyle(axis_type, axis_width, axis_colour, large, small, small_ticks, status);
  if (box) {
    gs_linestyle(axis_type, axis_width, axis_colour, status);
    // The twelve edges go in before the cells, which then hide the far ones; the near edges are
    // drawn again once the raster is shown.
    for (float z : {0.0f, R}) {
      gs_3line(xa, ya, z, xb, ya, z, status);
      gs_3line(xb, ya, z, xb, yb, z, status);
      gs_3line(xb, yb, z, xa, yb, z, status);
      gs_3line(xa, yb, z, xa, ya, z, status);
    }
    for (float x : {xa, xb})
      for (float y : {ya, yb}) gs_3line(x, y, 0.0f, x, y, R, status);
  }
  if (walls) {
    float first = 0, step = 1;
    int count = 0;
    gs_cal_ticks(xa, xb, first, step, count, status);
    for (int k = 0; k < count && status == st_good_value; ++k) {
      const float x = first + static_cast<float>(k) * step;
      gs_3line(x, wall_y, 0.0f, x, wall_y, R, status);
    }
    gs_cal_ticks(ya, yb, first, step, count, status);
    for (int k = 0; k < count && status == st_good_value; ++k) {
      const float y = first + static_cast<float>(k) * step;
      gs_3line(wall_x, y, 0.0f, wall_x, y, R, status);
    }
    // Without a range there are no height ticks to work out.
    if (zlo < zhi) {
      gs_cal_ticks(zlo, zhi, first, step, count, status);
      for (int k = 0; k < count && status == st_good_value; ++k) {
        // Ticks are in data units and need the same scaling as the heights: with zlo = 10 and a
        // scale of 0.2, tick 30 sits at 4.
        const float z = height_scale * (first + static_cast<float>(k) * step - zlo);
        gs_3line(xa, wall_y, z, xb, wall_y, z, status);
        gs_3line(wall_x, ya, z, wall_x, yb, z, status);
      }
    }
  }
  paint_cells(s, a, status);
  s.z.clear();
  if (elevation < 0.0f && low_image) image_at(0.0f);
  if (elevation >= 0.0f && top_image) image_at(R);
  // Must come before the lines below, which are meant to lie over the finished image.
  raster.show(status);
  if (status != st_good_value) return;

  if (box) {
    const auto vertical = [&](float x, float y) { gs_3line(x, y, 0.0f, x, y, R, status); };
    // Each test leaves out the quadrant in which that corner is the farthest, so three uprights
    // are drawn. The bounds are inclusive: at exactly 90 degrees the four are drawn.
    if (a <= 180.0f || a >= 270.0f) vertical(xa, ya);
    if (a <= 270.0f) vertical(xa, yb);
    if (a >= 90.0f) vertical(xb, yb);
    if (a <= 90.0f || a >= 180.0f) vertical(xb, ya);
    for (float z : {0.0f, R}) {
      if (a <= 90.0f || a >= 270.0f) gs_3line(xa, ya, z, xb, ya, z, status);
      if (a >= 90.0f && a <= 270.0f) gs_3line(xa, yb, z, xb, yb, z, status);
      if (a <= 180.0f) gs_3line(xa, ya, z, xa, yb, z, status);
      if (a >= 180.0f) gs_3line(xb, ya, z, xb, yb, z, status);
    }
  }
  if (walls) {
    if (elevation >= 0.0f) {
      // The x and y axes run along the near sides of the floor, opposite the walls. Axis values
      // that do not increase get no axis.
      const float axis_y = (a <= 90.0f || a >= 270.0f) ? ya : yb;
      if (xa < xb)
        gs_3linaxis(1, xa, xb, xa, xb, axis_y, 0.0f, 0, 0, -1, numbering, 2, 1, status);
      const float axis_x = a <= 180.0f ? xa : xb;
      if (ya < yb)
        gs_3linaxis(2, ya, yb, ya, yb, axis_x, 0.0f, 0, 0, -1, numbering, 1, 3, status);
    }
    // The height axis stands at a corner that is neither nearest nor farthest, and d1, d2 point
    // outwards from the box there: up to 90 degrees that is (xa, yb) with -1, 1.
    float ex = xa, ey = yb, d1 = -1, d2 = 1;
    if (a > 90.0f && a <= 180.0f) {
      ex = xb; ey = yb; d1 = 1; d2 = 1;
    } else if (a > 180.0f && a < 270.0f) {
      ex = xb; ey = ya; d1 = 1; d2 = -1;
    } else if (a >= 270.0f) {
      ex = xa; ey = ya; d1 = -1; d2 = -1;
    }
    // Runs from 0 to R in space but is numbered from zlo to zhi.
    if (R > 0.0f && zlo < zhi)
      gs_3linaxis(3, 0.0f, R, zlo, zhi, ex, ey, d1, d2, 0, numbering, 3, 3, status);
  }
}

// Sets window and viewport from the stored view, has gs_3surface draw into them, then adds the
// title. The three unnamed texts are not used. The region is checked here as well, so that a
// refusal comes before the coordinates are changed.
void gs_3dsurface(int xmaxdat, int ymaxdat, const float* data, const float* x_axis,
                  const float* y_axis, int xstrelm, int ystrelm, int xendelm, int yendelm,
                  std::string_view title, std::string_view, std::string_view, std::string_view,
                  int& status) {
  static constexpr char position[] = "Subroutine GS_3DSURFACE V0.3";
  if (st_bad(position, status)) return;
  if (!region_ok(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, position, status)) return;
  float xo = 0, yo = 0, zo = 0, rotation = 0, elevation = 0, distance = 1, wx1 = -1, wy1 = -1,
        wx2 = 1, wy2 = 1, h = 1;
  gs_inq_3dview(xo, yo, zo, rotation, elevation, distance, wx1, wy1, wx2, wy2, h, status);
  dg_datawindow(wx1, wy1, wx2, wy2, status);
  float px1 = 0, py1 = 0, px2 = 1, py2 = 1;
  gs_inq_gpp(px1, py1, px2, py2, status);
  dg_viewport(px1, py1, px2, py2, status);
  gs_3surface(rotation, elevation, h, xmaxdat, ymaxdat, data, x_axis, y_axis, xstrelm, ystrelm,
              xendelm, yendelm, status);
  bool draw = false;
  int font = 1, colour = 1;
  float height = 1, width = 1, spacing = 0;
  gs_inq_titlestyle(draw, font, colour, height, width, spacing, status);
  // Finds the last character that is not blank; a title of blanks alone gives npos and is not
  // drawn.
  const std::size_t end = title.find_last_not_of(' ');
  if (!draw || status != st_good_value) return;
  // The title is placed on the page, not in the surface's coordinates. The earlier window and
  // viewport are not put back.
  dg_datawindow(0.0f, 0.0f, 1.0f, 1.0f, status);
  dg_viewport(0.0f, 0.0f, 1.0f, 1.0f, status);
  float page_x = 0.7071f, page_y = 1.0f;
  dg_inq_maxpc(1, page_x, page_y, status);
  // The style's height is a multiple of 0.02, and the title's distance from the top grows with it:
  // on a page 1.0 high, a height of 1.5 puts it at 0.955.
  gs_textstyle(font, colour, height * 0.02f, width, spacing, 0, 2, 4, 0.0f, 1.0f, status);
  if (end != std::string_view::npos)
    dg_text(page_x / 2.0f, page_y - 0.03f * height, title.substr(0, end + 1), status);
}
