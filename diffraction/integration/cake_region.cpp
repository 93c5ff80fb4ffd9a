// The cake region: its graphical input and its outline.
#include "diffraction/integration/cake_region.h"

#include <cmath>
#include <string>

#include "diffraction/beam_centre/beam_centre_menu.h"
#include "diffraction/diffraction_kept.h"
#include "services/geometry_record.h"
#include "graphics/devices.h"
#include "graphics/transform.h"
#include "graphics/window_control.h"
#include "gui/coordinate_input.h"
#include "gui/messages.h"
#include "plot/plot_settings.h"
#include "plot/styled_shapes.h"
#include "services/io_state.h"
#include "services/settings_store.h"
#include "services/status.h"

namespace {

// The device number of the window. The presence test and the rubber-band calls share it, so the
// pointer is set up on the same device that was tested.
constexpr int x11_id = 1;
constexpr float whole_turn = vso_two_pi;
// The same count serves every arc, because an arc vanishes only when its second drawing covers
// exactly the pixels of the first.
constexpr int arc_segments = 100;
constexpr int inverse_colour = 15;

// Lines and arcs in the inverse colour: drawing one twice restores the image.
void overlay_style(int& status) { gs_linestyle(1, 1.0f, inverse_colour, status); }

// Overlays go on an image drawn in the window; without one there is
// nothing to draw them on.
bool image_shown(int& status) {
  if (dg_find_slot(x11_id) < 0) return false;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  gs_inq_dddr(x1, y1, x2, y2, status);
  // An empty or reversed extent counts as no image, and so do the zeros set above if the query
  // leaves them as they are.
  return x1 < x2 && y1 < y2;
}

// The rectangle is set before clipping goes on and is asked for afresh each time, so it follows
// the image now shown. Callers pair the two calls, since clipping left on would also cut whatever
// is drawn next.
void clip_to_image(bool on, int& status) {
  if (on) {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    gs_inq_dddr(x1, y1, x2, y2, status);
    dg_clipwindow(x1, y1, x2, y2, status);
  }
  dg_clip(on, status);
}

// False when the end lies one full turn after the start, within 0.0001 radians: start 1.0 and end
// 7.2832 differ from that by about 0.00001. Both edges then fall on one line, and drawing it twice
// in the inverse colour would wipe it out.
bool has_end_line(float start_azimuth, float end_azimuth) {
  return std::fabs(end_azimuth - whole_turn - start_azimuth) > 0.0001f;
}

// The radial edge at `azimuth` from the inner to the outer limit.
void radial_line(const VsoCakeOutline& o, float azimuth, int& status) {
  const float c = std::cos(azimuth), s = std::sin(azimuth);
  // Metres become pixels separately on each axis: with pixels of 0.0001 by 0.0002 m, a limit of
  // 0.02 m reaches 200 pixels along X but 100 along Y.
  gs_line(o.x_beam + o.inner_limit / o.x_pixel_size * c,
          o.y_beam + o.inner_limit / o.y_pixel_size * s,
          o.x_beam + o.outer_limit / o.x_pixel_size * c,
          o.y_beam + o.outer_limit / o.y_pixel_size * s, status);
}

// A circle of constant distance is an ellipse on the pixel grid.
void limit_arc(float x_pixel_size, float y_pixel_size, float x_beam, float y_beam,
               float start_azimuth, float end_azimuth, float limit, int& status) {
  gs_arcellipse(x_beam, y_beam, limit / x_pixel_size, limit / y_pixel_size, start_azimuth,
                end_azimuth, true, false, arc_segments, status);
}

// Serves for drawing and removing alike. What it draws depends on the outline passed in alone, so
// a second call with the same values meets the same pixels.
void outline_elements(const VsoCakeOutline& o, int& status) {
  overlay_style(status);
  radial_line(o, o.start_azimuth, status);
  if (has_end_line(o.start_azimuth, o.end_azimuth)) radial_line(o, o.end_azimuth, status);
  // At a zero inner limit the sector runs to the beam centre, where the inner arc would shrink to
  // a point.
  if (o.inner_limit > 0.0f)
    limit_arc(o.x_pixel_size, o.y_pixel_size, o.x_beam, o.y_beam, o.start_azimuth,
              o.end_azimuth, o.inner_limit, status);
  limit_arc(o.x_pixel_size, o.y_pixel_size, o.x_beam, o.y_beam, o.start_azimuth, o.end_azimuth,
            o.outer_limit, status);
}

const std::string outer_warning[1] = {"WARNING: Outer radial limit is less than inner limit"};

}  // namespace

bool vso_cake_click(VsoDataSet& current, bool mask_shown, const char* prompt, io_lines help,
                    int wanted, float& x, float& y, int& status) {
  GsPointsInput input;
  input.mask_display = mask_shown;
  input.spyglass = false;
  input.prompt = prompt;
  input.help = help;
  input.max_points = 1;
  // Goes in as the number of points wanted and comes back as the number given. Callers pass 0
  // where the prompt box stands for a default and 1 where a point is needed.
  int n = wanted;
  gs_inps_fcoordinates(current, input, n, &x, &y, status);
  // Callers must test the status before they use the returned flag. Without this line the
  // outer-limit loop of vso_inp_cake would go on asking after the input had ended.
  if (status == st_good_value && io_dbdb.end_of_input) status = st_escape_value;
  return n >= 1;
}

const std::string vso_cake_start_help[6] = {
    "Click on a coordinate to define the starting", "azimuth of the region to be transformed to",
    "2-theta or other scans. If you click in the", "message box (yellow, therefore active), then",
    "the X-axis (azimuth 0.0) will be used as the", "start of the region."};
const std::string vso_cake_end_help[5] = {
    "Click on a coordinate to define the end", "azimuth of the region to be transformed to",
    "2-theta or other scans. If you click in the", "message box (yellow, therefore active), then",
    "the complete 360.0 of data will be used."};
const std::string vso_cake_inner_help[6] = {
    "Click on a coordinate to define the inner radius",
    "of the \"CAKE\" region to be transformed. By clicking",
    "in the prompt box (yellow therefore active) the beam",
    "centre will be used and the output scans will be",
    "defined starting from 0.0 angle or radius in the", "2-theta / radial direction."};
const std::string vso_cake_outer_help[2] = {"Click on coordinate to define outer limit",
                                            "of \"cake\" region to be transformed."};

float vso_cake_azimuth(float x, float y, float x_beam, float y_beam, float x_pixel_size,
                       float y_pixel_size) {
  // The result lies between -pi and pi. Scaling first matters for oblong pixels: 10 pixels right
  // and 5 up, at 0.0001 by 0.0002 m, are 0.001 m each way and give pi/4.
  return std::atan2(y_pixel_size * (y - y_beam), x_pixel_size * (x - x_beam));
}

float vso_cake_radius(float x, float y, float x_beam, float y_beam, float x_pixel_size,
                      float y_pixel_size) {
  // With pixels of 0.0001 by 0.0002 m, a point 30 pixels right and 20 up is 0.003 and 0.004 m
  // away, so 0.005 m in all.
  const float dx = x_pixel_size * (x - x_beam), dy = y_pixel_size * (y - y_beam);
  return std::sqrt(dx * dx + dy * dy);
}

VsoCakeOutline vso_inq_cake_outline() { return vso_diffraction_kept().cake_drawn; }

void vso_draw_cake(bool erase, float x_pixel_size, float y_pixel_size, float x_beam,
                   float y_beam, float start_azimuth, float end_azimuth, float inner_limit,
                   float outer_limit, int& status) {
  if (st_bad("Subroutine VSO_DRAW_CAKE V0.3", status)) return;
  VsoCakeOutline& drawn = vso_diffraction_kept().cake_drawn;
  if (!image_shown(status)) {
    // Nothing is on the display: there is no outline to remove later.
    drawn = VsoCakeOutline{};
    return;
  }
  clip_to_image(true, status);
  // The old outline is removed with its own stored geometry, so this must come before the record
  // is overwritten; the new arguments would trace other pixels.
  if (erase && drawn.drawn) outline_elements(drawn, status);
  // The values are matched to the members by position, so their order must follow the declaration
  // of VsoCakeOutline.
  drawn = VsoCakeOutline{true,          x_pixel_size, y_pixel_size, x_beam,     y_beam,
                         start_azimuth, end_azimuth,  inner_limit,  outer_limit};
  gs_mark(x_beam, y_beam, 4.0f, status);
  outline_elements(drawn, status);
  clip_to_image(false, status);
}

void vso_inp_cake(float& x_beam, float& y_beam, float& start_azimuth, float& end_azimuth,
                  float& inner_limit, float& outer_limit, VsoDataSet& current, int& status) {
  static constexpr const char* position = "Subroutine VSO_INP_CAKE V0.7";
  VsoDataSet& c = current;
  if (!vso_dimensions_ok(position, c, status)) return;
  // An X start below 1 is an X fault even when the Y region is faulty too.
  if (c.xstrelm < 1) return st_set(vso_bad_xregion, position, status);
  if (!vso_full_region_ok(position, c, status)) return;
  const float xs = c.x_pixel_size, ys = c.y_pixel_size;
  // The provisional lines and arcs are drawn over the image in the window.
  const bool shown = image_shown(status);
  // Draws the start line on the first call and removes it on the second. The beam centre is
  // captured by reference and must not change between the two.
  auto provisional_start = [&](bool clicked, float sx, float sy) {
    if (!shown) return;
    overlay_style(status);
    if (clicked) {
      gs_line(x_beam, y_beam, sx, sy, status);
    } else {
      // The default line runs 2000 pixels along +X, which may pass the edge of the image, so it is
      // clipped.
      clip_to_image(true, status);
      gs_line(x_beam, y_beam, x_beam + 2000.0f, y_beam, status);
      clip_to_image(false, status);
    }
  };
  auto provisional_line = [&](float ex, float ey) {
    if (!shown) return;
    overlay_style(status);
    gs_line(x_beam, y_beam, ex, ey, status);
  };
  auto provisional_arc = [&](float limit) {
    // Written as a negation so that a limit that is not a number is turned away as well as zero.
    // Both azimuths must be set before the first arc.
    if (!shown || !(limit > 0.0f)) return;
    clip_to_image(true, status);
    overlay_style(status);
    limit_arc(xs, ys, x_beam, y_beam, start_azimuth, end_azimuth, limit, status);
    clip_to_image(false, status);
  };

  if (shown) {
    clip_to_image(true, status);
    gs_mark(x_beam, y_beam, 4.0f, status);
    clip_to_image(false, status);
  }

  int method = 0;
  // The beam-centre menu works in distances, not pixels: 512 pixels of 0.0001 m go in as 0.0512.
  // Working on copies leaves the caller's centre untouched if the menu is escaped.
  float xm = x_beam * xs, ym = y_beam * ys;
  float radius_1 = 0, radius_2 = 0, angle = 0, error = 0;
  vso_beamcentre(true, true, true, method, xm, ym, radius_1, radius_2, angle, error, c, status);
  if (status != st_good_value) return;
  x_beam = xm / xs;
  y_beam = ym / ys;

  // The band is anchored here, after the menu, because the menu may have moved the beam centre.
  if (shown) dg_set_rubberband(x11_id, 1, x_beam, y_beam, status);
  float sx = 0, sy = 0;
  const bool start_clicked = vso_cake_click(c, true, "STARTING AZIMUTH (CLICK HERE FOR 0.0)",
                                            vso_cake_start_help, 0, sx, sy, status);
  if (status != st_good_value) return;
  start_azimuth = start_clicked ? vso_cake_azimuth(sx, sy, x_beam, y_beam, xs, ys) : 0.0f;
  provisional_start(start_clicked, sx, sy);

  if (shown) dg_set_rubberband(x11_id, 1, x_beam, y_beam, status);
  float ex = 0, ey = 0;
  const bool end_clicked = vso_cake_click(c, true, "END AZIMUTH (CLICK HERE FOR START + 360.0)",
                                          vso_cake_end_help, 0, ex, ey, status);
  if (status != st_good_value) return;
  if (shown) dg_set_rubberband(x11_id, 0, 0.0f, 0.0f, status);
  // The default end is exactly one turn on, which has_end_line recognises, so the finished outline
  // gets a single radial edge.
  end_azimuth = end_clicked ? vso_cake_azimuth(ex, ey, x_beam, y_beam, xs, ys)
                            : start_azimuth + whole_turn;
  if (end_clicked) provisional_line(ex, ey);

  float ix = 0, iy = 0;
  const bool inner_clicked = vso_cake_click(c, true, "INNER LIMIT (CLICK HERE FOR BEAM CENTRE)",
                                            vso_cake_inner_help, 0, ix, iy, status);
  if (status != st_good_value) return;
  inner_limit = inner_clicked ? vso_cake_radius(ix, iy, x_beam, y_beam, xs, ys) : 0.0f;
  provisional_arc(inner_limit);

  // The outer limit must be a clicked point beyond the inner limit.
  for (;;) {
    float ox = 0, oy = 0;
    const bool clicked =
        vso_cake_click(c, true, "CLICK TO DEFINE OUTER LIMIT", vso_cake_outer_help, 1, ox, oy,
                       status);
    if (status != st_good_value) return;
    // A click in the prompt box has no default meaning here, so the question is put again.
    if (!clicked) continue;
    outer_limit = vso_cake_radius(ox, oy, x_beam, y_beam, xs, ys);
    provisional_arc(outer_limit);
    // Equal limits are refused too, as they enclose no area. In that case the trial arc has
    // cancelled the inner arc, and the second drawing below brings it back.
    if (outer_limit > inner_limit) break;
    provisional_arc(outer_limit);
    gs_fwarning(outer_warning, status);
    if (status != st_good_value) return;
  }

  // The provisional elements go, the outline comes.
  provisional_start(start_clicked, sx, sy);
  if (end_clicked) provisional_line(ex, ey);
  provisional_arc(inner_limit);
  provisional_arc(outer_limit);
  // No erase is asked for: an outline recorded earlier is left as it is on the display and its
  // record is replaced.
  vso_draw_cake(false, xs, ys, x_beam, y_beam, start_azimuth, end_azimuth, inner_limit,
                outer_limit, status);

  int result = 0;
  // Reached only after every question has been answered, so an escape leaves the previous keys as
  // a consistent set.
  io_set_rkeyvalue("CAKE_START_AZIMUTH", start_azimuth, result, status);
  io_set_rkeyvalue("CAKE_END_AZIMUTH", end_azimuth, result, status);
  io_set_rkeyvalue("CAKE_INNER_LIMIT", inner_limit, result, status);
  io_set_rkeyvalue("CAKE_OUTER_LIMIT", outer_limit, result, status);
}
