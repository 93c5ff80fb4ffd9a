// PENDING: the projection region input is built only as far as the
// projection scan needs it: the line through a given centre. Without a
// centre it writes that it is not available and returns the escape status.
#include <cmath>
#include <string>

#include "display/projection_input.h"
#include "graphics/devices.h"
#include "graphics/primitives.h"
#include "graphics/window_control.h"
#include "gui/coordinate_input.h"
#include "gui/graphics_open.h"
#include "gui/value_input.h"
#include "maths/plane_geometry.h"
#include "plot/graphs.h"
#include "plot/primitives.h"
#include "services/status.h"
#include "services/terminal_output.h"

// Asks for a projection region in steps that repeat until the answer is yes: one end of the line,
// its mirror image through the centre, two points that bound the width, and a confirmation. Points
// are given in data coordinates, but the geometry is worked in pixel coordinates, and the five
// corners come back in pixels. A window in slot 1 adds the marker, rubber band, outline and
// redraw; the questions are put either way. The corners are filled before the confirmation, so
// they count only when the status comes back good.
void vso_inp_projection(bool mask_shown, bool centre_given, float x_centre, float y_centre,
                        int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                        int yendelm, const float* x_axis, const float* y_axis, const float* data,
                        const bool* mask, const std::string& title, const std::string& xlabel,
                        const std::string& ylabel, const std::string& zlabel, float, float,
                        float* corner_x, float* corner_y, int& status) {
  static constexpr const char* position = "Subroutine VSO_INP_PROJECTION V0.0";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(st_mod_vso + 1, position, status);
  if (ymaxdat < 1) return st_set(st_mod_vso + 2, position, status);
  if (!centre_given) {
    io_write("NOTE: This input is not available yet (VSO_INP_PROJECTION)", status);
    status = st_escape_value;
    return;
  }
  const bool window = dg_find_slot(1) >= 0;
  const bool* shown_mask = mask_shown ? mask : nullptr;
  auto to_pixels = [&](float x, float y, float& px, float& py) {
    ma_dc2pixc(xmaxdat, xendelm, x_axis, x, px, status);
    ma_dc2pixc(ymaxdat, yendelm, y_axis, y, py, status);
  };
  auto to_data = [&](float px, float py, float& x, float& y) {
    ma_pc2dc(xmaxdat, xendelm, x_axis, px, x, status);
    ma_pc2dc(ymaxdat, yendelm, y_axis, py, y, status);
  };
  bool ok = false;
  while (!ok && status == st_good_value) {
    // The rubber band starts at the centre and has to be set before the input that uses it. Each
    // pass sets it anew, because it is switched off again after the first point.
    if (window) {
      gs_mark(x_centre, y_centre, 2.0f, status);
      dg_set_rubberband(1, 1, x_centre, y_centre, status);
    }
    static const std::string end_help[2] = {"Click on a coordinates to define the end of the",
                                            "projection line of the 1-D scan."};
    float ex[2] = {}, ey[2] = {};
    // num goes in as the number of points wanted and comes back as the number given, so it is set
    // again before each input.
    int num = 1;
    gs_inps_fcoordinates(mask_shown, true, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm,
                         data, shown_mask, x_axis, y_axis, title, xlabel, ylabel, zlabel,
                         "ENTER END OF PROJECTION LINE (ONE COORDINATE)", end_help, true, 2, num,
                         ex, ey, status);
    if (window) {
      // A status of its own lets the rubber band be switched off even after a cancelled input, and
      // keeps the reason for the failure in status.
      int off = st_good_value;
      dg_set_rubberband(1, 0, 0.0f, 0.0f, off);
    }
    if (status == st_good_value && num < 1) status = st_escape_value;
    if (status != st_good_value) return;
    // The mirror image is taken in pixel coordinates, where it cannot be
    // held to the edge of the data.
    float l2x = 0, l2y = 0, cx = 0, cy = 0;
    to_pixels(ex[0], ey[0], l2x, l2y);
    to_pixels(x_centre, y_centre, cx, cy);
    // The centre is the midpoint of the line, so L1 = 2 C - L2: with the centre at pixel 50 and
    // the end at pixel 80, the other end falls at 20.
    const float l1x = 2.0f * cx - l2x, l1y = 2.0f * cy - l2y;
    if (window) {
      gs_linestyle(1, 1.0f, 3, status);
      gs_line(2.0f * x_centre - ex[0], 2.0f * y_centre - ey[0], ex[0], ey[0], status);
    }
    if (status != st_good_value) return;

    static const std::string limit_help[5] = {
        "Click on two coordinates to define the extent",
        "of the region to be projected onto the line.",
        "These two coordinates should normally define",
        "a line roughly perpendicular to the projection", "line."};
    float lx[2] = {}, ly[2] = {};
    num = 2;
    gs_inps_fcoordinates(mask_shown, true, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm,
                         data, shown_mask, x_axis, y_axis, title, xlabel, ylabel, zlabel,
                         "ENTER LIMITS OF PROJECTION REGION", limit_help, true, 2, num, lx, ly,
                         status);
    if (status == st_good_value && num < 2) status = st_escape_value;
    if (status != st_good_value) return;
    // Each offset runs from the foot of the perpendicular on the line to the clicked point, so
    // only the distance from the line counts, not where along it the click fell.
    float dx[2] = {}, dy[2] = {};
    for (int k = 0; k < 2; ++k) {
      float px = 0, py = 0, fx = 0, fy = 0;
      to_pixels(lx[k], ly[k], px, py);
      // An end placed on the centre gives a line of no length, which has no perpendicular; the
      // foot is then the point itself.
      if (l1x == l2x && l1y == l2y) {
        fx = l1x;
        fy = l1y;
      } else {
        ma_perintersect(l1x, l1y, l2x, l2y, px, py, fx, fy, status);
      }
      dx[k] = px - fx;
      dy[k] = py - fy;
    }
    // With L1 (20, 50), L2 (80, 50) and clicks at (40, 60) and (60, 45), the offsets are (0, 10)
    // and (0, -5), and the corners (20, 60), (80, 60), (80, 45) and (20, 45).
    corner_x[0] = l1x + dx[0];
    corner_y[0] = l1y + dy[0];
    corner_x[1] = l2x + dx[0];
    corner_y[1] = l2y + dy[0];
    corner_x[2] = l2x + dx[1];
    corner_y[2] = l2y + dy[1];
    corner_x[3] = l1x + dx[1];
    corner_y[3] = l1y + dy[1];
    corner_x[4] = corner_x[0];
    corner_y[4] = corner_y[0];
    if (window) {
      float ox[5], oy[5];
      // The outline is drawn in data coordinates, so the corners are converted into copies and the
      // results stay in pixels.
      for (int k = 0; k < 5; ++k) to_data(corner_x[k], corner_y[k], ox[k], oy[k]);
      gs_linestyle(1, 1.0f, 3, status);
      dg_polyline(5, ox, oy, status);
      gs_update(status);
    }
    if (status != st_good_value) return;
    static const std::string question_help[4] = {
        "A rectangle has been drawn around the", "projection region.",
        "Press the \"YES\" button to proceed, or the", "\"NO\" button to re-define the region"};
    static const std::string question_error[1] = {"Enter \"YES\" or \"NO\" only"};
    gs_inpl(false, false, false, true, "IS THE DEFINED PROJECTION REGION O.K.", question_help,
            question_error, ok, status);
    if (status != st_good_value) return;
    // A refusal leaves ok false and the loop starts over; the redraw first removes the refused
    // line and rectangle.
    if (!ok && window)
      gs_mplot(mask_shown, xmaxdat, ymaxdat, data, mask, x_axis, y_axis, xstrelm, ystrelm,
               xendelm, yendelm, title, xlabel, ylabel, zlabel, status);
  }
}
