// Graphical input of a projection region, shared by the display projection
// and the projection tools of the diffraction interfaces.
#include <string>

#include "display/projection_input.h"
#include "graphics/devices.h"
#include "graphics/kernel_state.h"
#include "graphics/primitives.h"
#include "graphics/window_control.h"
#include "graphics/workstations.h"
#include "gui/coordinate_input.h"
#include "gui/graphics_open.h"
#include "gui/value_input.h"
#include "maths/plane_geometry.h"
#include "plot/graphs.h"
#include "plot/styled_shapes.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

const std::string one_end_help[2] = {"Click on a coordinates to define the end of the",
                                     "projection line of the 1-D scan."};
const std::string two_ends_help[3] = {"Click on two coordinates to define the projection",
                                      "line i.e. the line to form the X-axis of the", "1-D output."};
const std::string limits_help[5] = {"Click on two coordinates to define the extent",
                                    "of the region to be projected onto the line.",
                                    "These two coordinates should normally define",
                                    "a line roughly perpendicular to the projection", "line."};
const std::string confirm_help[4] = {"A rectangle has been drawn around the", "projection region.",
                                     "Press the \"YES\" button to proceed, or the",
                                     "\"NO\" button to re-define the region"};
const std::string confirm_error[1] = {"Enter \"YES\" or \"NO\" only"};

}  // namespace

// The region comes back as a closed rectangle of five points in pixel coordinates, so both arrays
// need room for five. They hold a confirmed region only when status is good on return; a cancel is
// not reset here, so the caller must deal with the escape status.
void vso_inp_projection(const VsoDataSet& shown, const VsoProjectionAsk& how, float* x_corners,
                        float* y_corners, int& status) {
  constexpr const char* position = "Subroutine VSO_INP_PROJECTION V0.4";
  if (st_bad(position, status)) return;
  if (shown.xmaxdat < 1) return st_set(vso_bad_xdim, position, status);
  if (shown.ymaxdat < 1) return st_set(vso_bad_ydim, position, status);
  const VsoDataSet& c = shown;
  const int xmaxdat = c.xmaxdat, ymaxdat = c.ymaxdat, xendelm = c.xendelm, yendelm = c.yendelm;
  const float *x_axis = c.x_axis, *y_axis = c.y_axis;
  const bool mask_shown = how.mask_shown, centre_given = how.centre_given;
  const float x_centre = how.x_centre, y_centre = how.y_centre;

  // Up to two points per question, in data coordinates as given.
  const auto ask = [&](const char* prompt, io_lines help, int wanted, float* x, float* y) {
    int given = wanted;
    // Up to two points are accepted even when one is wanted, so x and y need room for two.
    gs_inps_fcoordinates(
        c,
        {.mask_display = mask_shown, .prompt = prompt, .help = help, .draw = true, .max_points = 2},
        given, x, y, status);
    // Fewer points than the question needs define no region.
    if (status == st_good_value && given < wanted) status = st_escape_value;
  };
  // The right angles are built in pixel coordinates, where the scales of the data axes play no
  // part.
  const auto to_pixels = [&](float x, float y, float& px, float& py) {
    ma_dc2pixc(xmaxdat, xendelm, x_axis, x, px, status);
    ma_dc2pixc(ymaxdat, yendelm, y_axis, y, py, status);
  };

  bool accepted = false;
  while (!accepted && status == st_good_value) {
    // The line ends in pixel coordinates: a mirror image taken there is not
    // held to the edge of the data as a data coordinate would be.
    float l1x = 0, l1y = 0, l2x = 0, l2y = 0;
    if (centre_given) {
      if (dg_window_drawable()) {
        gs_mark(x_centre, y_centre, 2.0f, status);
        dg_set_rubberband(1, 1, x_centre, y_centre, status);
      }
      float px[2] = {}, py[2] = {};
      ask("ENTER END OF PROJECTION LINE (ONE COORDINATE)", one_end_help, 1, px, py);
      if (dg_window_drawable()) {
        // Switched off before the status is tested, and with a status of its own, so that a
        // cancelled click does not leave the rubber band on.
        int off = st_good_value;
        dg_set_rubberband(1, 0, 0.0f, 0.0f, off);
      }
      if (status != st_good_value) return;
      float cx = 0, cy = 0;
      to_pixels(x_centre, y_centre, cx, cy);
      to_pixels(px[0], py[0], l2x, l2y);
      // The clicked end is mirrored through the centre: centre (50, 40) and click (70, 45) give
      // the other end (30, 35).
      l1x = 2.0f * cx - l2x;
      l1y = 2.0f * cy - l2y;
      if (dg_window_drawable()) {
        gs_linestyle(1, 1.0f, 3, status);
        gs_line(2.0f * x_centre - px[0], 2.0f * y_centre - py[0], px[0], py[0], status);
      }
    } else {
      float lx[2] = {}, ly[2] = {};
      ask("ENTER ENDS OF PROJECTION LINE (TWO COORDINATES)", two_ends_help, 2, lx, ly);
      if (status != st_good_value) return;
      to_pixels(lx[0], ly[0], l1x, l1y);
      to_pixels(lx[1], ly[1], l2x, l2y);
    }

    float qx[2] = {}, qy[2] = {};
    ask("ENTER LIMITS OF PROJECTION REGION", limits_help, 2, qx, qy);
    if (status != st_good_value) return;
    // Coinciding ends give no direction, so no perpendicular can be dropped; this test must stay
    // ahead of ma_perintersect. With a given centre, a click on the centre itself leads here.
    if (l1x == l2x && l1y == l2y) {
      io_write("WARNING: The ends of the projection line coincide; define the region again",
               status);
      continue;
    }
    // Row k is the step from the foot of the perpendicular on the line to limit point k, so only
    // the distance across the line counts, not the place along it. Line (0, 0) to (10, 0) with
    // limits (3, 4) and (7, -2) gives steps (0, 4) and (0, -2), hence corners (0, 4), (10, 4),
    // (10, -2) and (0, -2).
    float d[2][2] = {};
    for (int k = 0; k < 2; ++k) {
      float px = 0, py = 0, fx = 0, fy = 0;
      to_pixels(qx[k], qy[k], px, py);
      ma_perintersect(l1x, l1y, l2x, l2y, px, py, fx, fy, status);
      d[k][0] = px - fx;
      d[k][1] = py - fy;
    }
    if (status != st_good_value) return;
    // The corners stay in exact pixel coordinates; data coordinates serve
    // only to draw them.
    x_corners[0] = l1x + d[0][0];
    y_corners[0] = l1y + d[0][1];
    x_corners[1] = l2x + d[0][0];
    y_corners[1] = l2y + d[0][1];
    // The second side takes the line ends in reverse order, so that the outline runs round the
    // rectangle without crossing itself.
    x_corners[2] = l2x + d[1][0];
    y_corners[2] = l2y + d[1][1];
    x_corners[3] = l1x + d[1][0];
    y_corners[3] = l1y + d[1][1];
    // The first corner is repeated to close the outline.
    x_corners[4] = x_corners[0];
    y_corners[4] = y_corners[0];
    if (dg_window_drawable()) {
      float dx[5] = {}, dy[5] = {};
      for (int k = 0; k < 5; ++k) {
        ma_pc2dc(xmaxdat, xendelm, x_axis, x_corners[k], dx[k], status);
        ma_pc2dc(ymaxdat, yendelm, y_axis, y_corners[k], dy[k], status);
      }
      gs_linestyle(1, 1.0f, 3, status);
      dg_polyline(5, dx, dy, status);
      // Brings the rectangle onto the screen before the question about it is asked.
      gs_update(status);
    }
    gs_inpl(false, false, false, true, "IS THE DEFINED PROJECTION REGION O.K.", confirm_help,
            confirm_error, accepted, status);
    if (status != st_good_value) return;
    // The picture is drawn again to wipe the rejected rectangle and lines before all the questions
    // are asked afresh.
    if (!accepted && dg_window_drawable())
      gs_mplot(mask_shown, xmaxdat, ymaxdat, c.data, c.mask, x_axis, y_axis, c.xstrelm, c.ystrelm,
               xendelm, yendelm, c.title, c.xlabel, c.ylabel, c.zlabel, status);
  }
}
