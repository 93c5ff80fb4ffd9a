// The 3-D view state and the projected primitives.
#include "plot/view_3d.h"

#include <cmath>

#include "graphics/primitives.h"
#include "plot/gs_codes.h"
#include "services/status.h"

namespace {

// The view; the sines and cosines are kept with it so that no projection
// computes one.
struct GsDb3dview {
  // Added to the data coordinates before the rotation, so the view turns about the point
  // (-x_offset, -y_offset, -z_offset).
  float x_offset = 0, y_offset = 0, z_offset = 0;
  float rotation = 0, elevation = 0, distance = 10000.0f;
  // The window and the height scale are only stored and handed back here; gs_3dproject uses
  // neither.
  float window_x1 = -1, window_y1 = -1, window_x2 = 1, window_y2 = 1;
  float height_scale = 1;
  // The defaults equal what derive gives for zero angles, so a default-built view can project
  // without a call to derive. After a change of rotation or elevation these must be derived again.
  float cos_rot = 1, sin_rot = 0, cos_elev = 1, sin_elev = 0;
  float cos_rot_cos_elev = 1, cos_elev_sin_rot = 0, cos_rot_sin_elev = 0, sin_rot_sin_elev = 0;
};
// The one current view. It is read afresh for each projected point, so points of one figure must
// not have a view change between them.
GsDb3dview gs_db_3dview;

// Two setters share this record: gs_set_3dstyle writes the first six values and gs_set_3dsimage
// the two image flags, so neither disturbs the other's.
struct GsDb3dstyle {
  bool lines = false;
  int line_colour = 5;
  float line_width = 1.0f;
  bool fill = true, height_colours = true;
  int fill_colour = 1;
  bool low_image = false, top_image = false;
};
GsDb3dstyle gs_db_3dstyle;

struct GsDb3daxes {
  bool box = false, walls = false, numbering = false;
};
GsDb3daxes gs_db_3daxes;

// Both the size of the local buffers and the count limit given to project_points; the two uses
// must stay equal.
constexpr int max_polyline = 200;
constexpr int max_fillarea = 20;

void derive(GsDb3dview& v) {
  // The angle is negated, so sin_rot holds minus the sine of the rotation; gs_3dproject relies on
  // that sign. For a quarter turn sin_rot is -1, and the point (0, 1, 0) gets u = 1.
  v.cos_rot = std::cos(-v.rotation);
  v.sin_rot = std::sin(-v.rotation);
  v.cos_elev = std::cos(v.elevation);
  v.sin_elev = std::sin(v.elevation);
  v.cos_rot_cos_elev = v.cos_rot * v.cos_elev;
  v.cos_elev_sin_rot = v.cos_elev * v.sin_rot;
  v.cos_rot_sin_elev = v.cos_rot * v.sin_elev;
  v.sin_rot_sin_elev = v.sin_rot * v.sin_elev;
}

// Projects n points into the buffers; false (with the status) for a count
// outside least..most.
bool project_points(int n, int most, const float* x, const float* y, const float* z, float* px,
                    float* py, const char* position, int& status) {
  // The comma sets the status and then yields false. Both count tests come before the loop, so a
  // refused call writes nothing to the buffers.
  if (n < 2) return st_set(gs_bad_integer, position, status), false;
  if (n > most) return st_set(gs_bad_points, position, status), false;
  for (int k = 0; k < n; ++k) gs_3dproject(x[k], y[k], z[k], px[k], py[k]);
  return true;
}

}  // namespace

void gs_set_3dview(float x_offset, float y_offset, float z_offset, float rotation,
                   float elevation, float distance, float window_x1, float window_y1,
                   float window_x2, float window_y2, float height_scale, int& status) {
  if (st_bad("Subroutine GS_SET_3DVIEW V0.1", status)) return;
  GsDb3dview& v = gs_db_3dview;
  v.x_offset = x_offset;
  v.y_offset = y_offset;
  v.z_offset = z_offset;
  v.rotation = rotation;
  v.elevation = elevation;
  v.distance = distance;
  v.window_x1 = window_x1;
  v.window_y1 = window_y1;
  v.window_x2 = window_x2;
  v.window_y2 = window_y2;
  v.height_scale = height_scale;
  // Must follow the assignments, as it reads the new rotation and elevation.
  derive(v);
}

void gs_inq_3dview(float& x_offset, float& y_offset, float& z_offset, float& rotation,
                   float& elevation, float& distance, float& window_x1, float& window_y1,
                   float& window_x2, float& window_y2, float& height_scale, int& status) {
  // On a bad status the caller's variables keep their old values.
  if (st_bad("Subroutine GS_INQ_3DVIEW V0.1", status)) return;
  const GsDb3dview& v = gs_db_3dview;
  x_offset = v.x_offset;
  y_offset = v.y_offset;
  z_offset = v.z_offset;
  rotation = v.rotation;
  elevation = v.elevation;
  distance = v.distance;
  window_x1 = v.window_x1;
  window_y1 = v.window_y1;
  window_x2 = v.window_x2;
  window_y2 = v.window_y2;
  height_scale = v.height_scale;
}

void gs_def_3dview(int& status) {
  if (st_bad("Subroutine GS_DEF_3DVIEW V0.1", status)) return;
  // Replacing the whole record resets the stored sines and cosines along with the angles. Surface
  // style and axes are separate and stay.
  gs_db_3dview = GsDb3dview{};
}

void gs_set_3dstyle(bool lines, int line_colour, float line_width, bool fill, bool height_colours,
                    int fill_colour, int& status) {
  if (st_bad("Subroutine GS_SET_3DSTYLE V0.1", status)) return;
  GsDb3dstyle& s = gs_db_3dstyle;
  s.lines = lines;
  s.line_colour = line_colour;
  s.line_width = line_width;
  s.fill = fill;
  s.height_colours = height_colours;
  s.fill_colour = fill_colour;
}

void gs_inq_3dstyle(bool& lines, int& line_colour, float& line_width, bool& fill,
                    bool& height_colours, int& fill_colour, int& status) {
  if (st_bad("Subroutine GS_INQ_3DSTYLE V0.1", status)) return;
  const GsDb3dstyle& s = gs_db_3dstyle;
  lines = s.lines;
  line_colour = s.line_colour;
  line_width = s.line_width;
  fill = s.fill;
  height_colours = s.height_colours;
  fill_colour = s.fill_colour;
}

void gs_set_3dsimage(bool low_image, bool top_image, int& status) {
  if (st_bad("Subroutine GS_SET_3DSIMAGE V0.1", status)) return;
  gs_db_3dstyle.low_image = low_image;
  gs_db_3dstyle.top_image = top_image;
}

void gs_inq_3dsimage(bool& low_image, bool& top_image, int& status) {
  if (st_bad("Subroutine GS_INQ_3DSIMAGE V0.1", status)) return;
  low_image = gs_db_3dstyle.low_image;
  top_image = gs_db_3dstyle.top_image;
}

void gs_set_3daxes(bool box, bool walls, bool numbering, int& status) {
  if (st_bad("Subroutine GS_SET_3DAXES V0.1", status)) return;
  gs_db_3daxes = GsDb3daxes{box, walls, numbering};
}

void gs_inq_3daxes(bool& box, bool& walls, bool& numbering, int& status) {
  if (st_bad("Subroutine GS_INQ_3DAXES V0.1", status)) return;
  box = gs_db_3daxes.box;
  walls = gs_db_3daxes.walls;
  numbering = gs_db_3daxes.numbering;
}

void gs_3dproject(float x, float y, float z, float& px, float& py) {
  const GsDb3dview& v = gs_db_3dview;
  const float X = x + v.x_offset, Y = y + v.y_offset, Z = z + v.z_offset;
  // Subtracting the negated sine gives the plus sign of the formula for u.
  const float u = v.cos_rot * X - v.sin_rot * Y;
  const float vv = v.cos_elev * Z + X * v.sin_rot_sin_elev + Y * v.cos_rot_sin_elev;
  const float d = X * v.cos_elev_sin_rot + Y * v.cos_rot_cos_elev - Z * v.sin_elev;
  // For the default view, (1, 2, 3) gives u = 1, vv = 3 and d = 2, so the divisor is 10002 and the
  // image is about (0.9998, 2.9994): farther points shrink towards the origin.
  float denominator = v.distance + d;
  // A point at or behind the eye has no image; it is held just in front.
  const float nearest = 1.0e-6f * std::fabs(v.distance) + 1.0e-30f;
  // With distance 10000 the floor is 0.01; its tiny constant part keeps it above zero even for
  // distance 0. The negated test also catches a NaN.
  if (!(denominator > nearest)) denominator = nearest;
  px = v.distance * u / denominator;
  py = v.distance * vv / denominator;
}

void gs_3polyline(int n, const float* x, const float* y, const float* z, int& status) {
  static constexpr char position[] = "Function GS_3POLYLINE V0.1";
  if (st_bad(position, status)) return;
  float px[max_polyline], py[max_polyline];
  // project_points has set the status when it returns false, so nothing is left to do but leave.
  if (!project_points(n, max_polyline, x, y, z, px, py, position, status)) return;
  dg_polyline(n, px, py, status);
}

void gs_3fillarea(int n, const float* x, const float* y, const float* z, int& status) {
  static constexpr char position[] = "Function GS_3FILLAREA V0.2";
  if (st_bad(position, status)) return;
  float px[max_fillarea], py[max_fillarea];
  if (!project_points(n, max_fillarea, x, y, z, px, py, position, status)) return;
  dg_fillarea(n, px, py, status);
}

void gs_3line(float x1, float y1, float z1, float x2, float y2, float z2, int& status) {
  if (st_bad("Subroutine GS_3LINE: V0.1", status)) return;
  const float x[2] = {x1, x2}, y[2] = {y1, y2}, z[2] = {z1, z2};
  // Goes through gs_3polyline, so both ends are projected with the same view and the count of 2
  // just meets its minimum.
  gs_3polyline(2, x, y, z, status);
}

void gs_3text(float x, float y, float z, std::string_view text, int& status) {
  if (st_bad("Function GS_3TEXT V0.1", status)) return;
  float px = 0, py = 0;
  // Only the anchor is projected; the depth of the point does not change the size or direction of
  // the text.
  gs_3dproject(x, y, z, px, py);
  dg_text(px, py, text, status);
}
