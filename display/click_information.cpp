// A click in the graphics area of a menu, outside its buttons: on the colour
// bar it opens the intensity-scaling menu in its colour-bar mode; on the
// data it draws the click information box at the top left of the page.
#include <cmath>
#include <string>

#include "diffraction/geometry/geometry_record.h"
#include "display/display_commands.h"
#include "display/intensity_scaling.h"
#include "graphics/primitives.h"
#include "graphics/transform.h"
#include "gui/graphics_open.h"
#include "gui/messages.h"
#include "maths/plane_geometry.h"
#include "plot/colour_bar.h"
#include "plot/plot_settings.h"
#include "plot/primitives.h"
#include "services/number_to_text.h"
#include "services/status.h"
#include "services/tokens.h"

namespace {

constexpr int white = 2, blue = 5;
// Compared with the whole trimmed X label to recognise a scan in 2-theta; a label with other
// wording gets no d-spacing line.
constexpr char two_theta_label[] = "2-Theta Angle (Degrees)";

std::string trimmed(std::string_view text) { return std::string(used_part(text)); }

// The pixel holding a data coordinate through axis values 1..n. A click on
// the far edge (or beyond, where the conversion stops at n) names pixel n,
// never one past the region.
int pixel_of(int dimension, int n, const float* axis, float coordinate, int& status) {
  float pixel = 0.0f;
  ma_dc2pixc(dimension, n, axis, coordinate, pixel, status);
  // The conversion counts from 0 at the near edge of pixel 1, so 12.7 lies in pixel 13. A
  // coordinate that comes back as n would give n + 1, which the next line brings back to n.
  const int element = static_cast<int>(pixel) + 1;
  return element > n ? n : element < 1 ? 1 : element;
}

// At the beam centre the sine is zero and the division gives infinity, which is shown as words and
// not as a number.
std::string d_spacing_text(float d) {
  return std::isfinite(d) ? "  d = " + io_rtoc(d) : std::string("  d = (beam centre)");
}

}  // namespace

// Takes the click in data coordinates, tries the colour bar and then the data window, and leaves
// both draw flags false unless the scaling menu was opened. The information box is laid over the
// picture, so it needs no redraw.
void vso_click(float x, float y, bool& draw_data, bool& draw_menu, VsoDataSet& current,
               VsoDataSet& memory, int& status) {
  constexpr const char* position = "Subroutine VSO_CLICK V0.9";
  if (st_bad(position, status)) return;
  const VsoDataSet& c = current;
  if (c.xmaxdat < 1) return st_set(st_mod_vso + 1, position, status);
  if (c.ymaxdat < 1) return st_set(st_mod_vso + 2, position, status);
  if (c.xendelm > c.xmaxdat || c.xendelm < c.xstrelm) return st_set(st_mod_vso + 5, position, status);
  if (c.yendelm > c.ymaxdat || c.yendelm < c.ystrelm) return st_set(st_mod_vso + 6, position, status);
  draw_data = false;
  draw_menu = false;

  float mx1 = 0, my1 = 0, mx2 = 0, top = 1;
  gs_inq_message(mx1, my1, mx2, top, status);
  float wx1 = 0, wy1 = 0, wx2 = 1, wy2 = 1;
  // Kept for two uses: testing whether the click hit the data, and putting the data window back
  // after the box is drawn.
  gs_inq_dddr(wx1, wy1, wx2, wy2, status);
  float px1 = 0, py1 = 0, px2 = 1, py2 = 1;
  gs_inq_dgpp(px1, py1, px2, py2, status);
  bool bar = false;
  float bx1 = 0, by1 = 0, bx2 = 0, by2 = 0;
  gs_inq_dlutpc(bar, bx1, by1, bx2, by2, status);
  // The colour bar's corners are compared in page coordinates, so the click is converted first.
  // This must come before the data window is reset below, because the conversion depends on the
  // window in force.
  const float xp = dg_wc2pc(true, x, status);
  const float yp = dg_wc2pc(false, y, status);
  if (status != st_good_value) return;

  if (bar && xp >= bx1 && xp <= bx2 && yp >= by1 && yp <= by2) {
    vso_gui_zscale(false, true, xp, yp, current, memory, status);
    draw_menu = true;
    return;
  }
  // The window's ends are sorted because an axis may run backwards, with wx1 greater than wx2.
  if (!(x >= std::fmin(wx1, wx2) && x <= std::fmax(wx1, wx2) && y >= std::fmin(wy1, wy2) &&
        y <= std::fmax(wy1, wy2)))
    return;

  // Makes data coordinates equal page coordinates from 0 to 1, the system in which the box and its
  // text are placed.
  dg_datawindow(0.0f, 0.0f, 1.0f, 1.0f, status);
  dg_viewport(0.0f, 0.0f, 1.0f, 1.0f, status);
  bool defined = false;
  float x_beam = 0.0f, y_beam = 0.0f, distance = 0.1f, wavelength = 1.0e-10f;
  float tilt_rotation = 0.0f, tilt_angle = 0.0f, rotation = 0.0f;
  vso_inq_geometry(defined, x_beam, y_beam, distance, wavelength, tilt_rotation, tilt_angle,
                   rotation, status);
  const bool two_d = c.xendelm > c.xstrelm && c.yendelm > c.ystrelm;
  gs_fillstyle(1, white, status);
  if (two_d) {
    const int ix = pixel_of(c.xmaxdat, c.xendelm, c.x_axis, x, status);
    const int iy = pixel_of(c.ymaxdat, c.yendelm, c.y_axis, y, status);
    gs_rectangle(0.0f, top - (defined ? 0.09f : 0.07f), 0.16f, top, false, true, status);
    gs_textstyle(1, blue, 0.018f, 1.0f, 1.0f, 0, 0, 0, 0.0f, 1.0f, status);
    if (status != st_good_value) return;
    // Rows are stored one after another, xmaxdat elements apart: pixel (3, 2) with xmaxdat = 100
    // is element 102 counted from 0.
    const float value = c.data[static_cast<std::size_t>(iy - 1) * c.xmaxdat + (ix - 1)];
    dg_text(0.0f, top - 0.02f, " X = " + io_itoc(ix), status);
    dg_text(0.0f, top - 0.04f, " Y = " + io_itoc(iy), status);
    dg_text(0.0f, top - 0.06f, "  I = " + io_rtoc(value), status);
    if (defined) {
      const float dx = (x - x_beam) * c.x_pixel_size;
      const float dy = (y - y_beam) * c.y_pixel_size;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float two_theta = std::atan(r / distance);
      // Bragg's law, d = wavelength / (2 sin theta), with the factor 1e10 turning metres into
      // Angstroms. A wavelength of 1e-10 and r equal to the distance give 2theta = 45 degrees and
      // d of about 1.31.
      const float d = wavelength / (2.0f * std::sin(two_theta / 2.0f)) * 1.0e10f;
      dg_text(0.0f, top - 0.08f, d_spacing_text(d), status);
    }
  } else {
    bool x_linear = true, y_linear = true;
    gs_inq_dataloglin(x_linear, y_linear, status);
    // On a logarithmic axis the click arrives as a power of ten, so 2 is shown as 100.
    const float shown_x = x_linear ? x : std::pow(10.0f, x);
    const float shown_y = y_linear ? y : std::pow(10.0f, y);
    gs_rectangle(0.0f, top - 0.07f, 0.14f, top, false, true, status);
    gs_textstyle(1, blue, 0.018f, 1.0f, 1.0f, 0, 0, 0, 0.0f, 1.0f, status);
    dg_text(0.0f, top - 0.02f, " X = " + io_rtoc(shown_x), status);
    dg_text(0.0f, top - 0.04f, " Y = " + io_rtoc(shown_y), status);
    if (defined && trimmed(c.xlabel) == two_theta_label) {
      // Here the X value is itself 2-theta in degrees, so it is halved and turned into radians. At
      // 60 degrees the sine is 0.5 and d equals the wavelength.
      const float d =
          wavelength / (2.0f * std::sin(shown_x / 2.0f * 3.1415926f / 180.0f)) * 1.0e10f;
      dg_text(0.0f, top - 0.06f, d_spacing_text(d), status);
    }
  }
  gs_update(status);
  // Without this the next click would be converted through the unit window of the box and name the
  // wrong pixel.
  dg_datawindow(wx1, wy1, wx2, wy2, status);
  dg_viewport(px1, py1, px2, py2, status);
}
