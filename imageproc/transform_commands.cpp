// MOVE/ROTATE and REFLECT: the region of interest rotated and shifted, or
// mirrored in a line, and re-binned into the memory.
#include <algorithm>
#include <cmath>
#include <string>

#include "gui/coordinate_input.h"
#include "gui/form_rows.h"
#include "gui/message_boxes.h"
#include "imageproc/command_support.h"
#include "imageproc/image_commands.h"
#include "imageproc/imageproc_kept.h"
#include "imageproc/output_region_rows.h"
#include "maths/image_moves.h"
#include "maths/plane_geometry.h"
#include "maths/rotate_rebin.h"
#include "services/memory.h"
#include "services/pi.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Both commands ask for positions in data coordinates, turn them into pixel coordinates through
// the axes, have a maths routine re-bin the region into a region of the memory, and then describe
// the memory. For a move, ask_move fills a request with the help of ask_transformation, and
// move_into_memory carries it out, so all questions are over before the memory is touched.
// vso_reflect asks and works in one function, by a graphical or a terminal road that meet before
// the conversion to pixels. Most answers live in a shared kept store. The memory's axes and extent
// are changed only after the re-binning has succeeded.
constexpr float pi = vso_pi;

// The axis step at element `start` of an axis of n defined values: the step
// to the next value, or from the one before at the end of the axis; 1.0
// where there is no step or it is zero.
float axis_step(const float* axis, int n, int start) {
  // `start` counts from 1, so axis[start] is already the next value. With values 0.5, 1.5, 2.5 and
  // start 3, the second branch gives 2.5 - 1.5 = 1.0. An axis of one value fits neither branch and
  // keeps the 0 that the last line replaces.
  float step = 0.0f;
  if (start >= 1 && start < n)
    step = axis[start] - axis[start - 1];
  else if (start >= 2 && start <= n)
    step = axis[start - 1] - axis[start - 2];
  // ask_move divides by this step, so zero, infinity and NaN must not get out.
  return step != 0.0f && std::isfinite(step) ? step : 1.0f;
}

// The result is a fractional pixel position, not an element number. It counts only while the
// status is good, so callers must test that before relying on it.
float to_pixel(const float* axis, int n, float data_coordinate, int& status) {
  float pixel = 0.0f;
  ma_dc2pixc(n, n, axis, data_coordinate, pixel, status);
  return pixel;
}

const std::string real_error[] = {"Enter real number"};

// `value` is both the default offered and the place of the answer. Callers pass references into
// the kept store, so each answer is remembered at once, even if a later question is left.
void ask_real(std::string_view prompt, const char* help_line, float& value, int& status) {
  const std::string help[] = {help_line};
  io_inpr(false, 0.0f, 0.0f, true, prompt, help, real_error, value, status);
}

// What MOVE/ROTATE is asked for, in pixels of the current data: a
// rotation by `angle` (radians) about (xc, yc), then a shift by (tx, ty);
// one output pixel per input pixel (sub_pixels 1) or exact area overlaps;
// the memory's region xs..xe by ys..ye; and the steps of the current axes
// the memory's axes continue.
struct MoveRequest {
  // The shift is in pixels too: ask_move divides the data-coordinate shift by the axis steps
  // below.
  float xc = 0.0f, yc = 0.0f, angle = 0.0f, tx = 0.0f, ty = 0.0f;
  int sub_pixels = 0;
  // Inclusive limits counted from 1. ask_move keeps each end at or after its start.
  int xs = 1, ys = 1, xe = 1, ye = 1;
  // Not zero when they come from axis_step, which gives 1.0 where the axis has no usable step.
  float xstep = 1.0f, ystep = 1.0f;
};

// The rotation and translation, given directly or from two input and two
// output points, on the remembered answers; false when it was left.
bool ask_transformation(const VsoDataSet& c, int& status) {
  // Both ways of defining the transformation end in the same kept angle, centre and shift, which
  // is where ask_move reads them. An angle and shift calculated from points are therefore the
  // defaults of the next direct definition.
  auto& kept = vso_imageproc_kept().transform;
  bool& direct = kept.direct;
  float& angle = kept.angle;  // radians
  float &xshift = kept.xshift, &yshift = kept.yshift;
  float &in1x = kept.in1x, &in1y = kept.in1y, &in2x = kept.in2x, &in2y = kept.in2y;
  float &out1x = kept.out1x, &out1y = kept.out1y, &out2x = kept.out2x, &out2y = kept.out2y;
  float &xcentre = kept.xcentre, &ycentre = kept.ycentre;

  const std::string method_help[] = {
      "Either the centre and angle of rotation, and the translation vector",
      "may be specified, OR the coordinates of two input points and two",
      "output points may be entered. If the indirect method is chosen",
      "the distance between the points should be equal for this to make",
      "sense. However, the distances are different this cannot be done",
      "exactly. In this case the rotation angle will bring the two",
      "lines together, with the two lines sharing the same mid-point.",
      "",
      "\"YES\" to specify rotation and translation, \"NO\" to specify two input",
      "coordinates and two output coordinates"};
  const std::string yes_no[] = {"Enter \"YES\" or \"NO\""};
  io_inpl(false, false, true, true, "DIRECT DEFINITION TRANSLATION/ROTATION", method_help, yes_no,
          direct, status);
  if (status != st_good_value) return false;
  if (direct) {
    io_write("INFO: First the data is rotated about a fixed coordinate, THEN a", status);
    io_write("INFO: translation is applied. (Output in the memory)", status);
    // Kept in radians and shown in degrees; the kept angle is replaced only after the status test
    // below.
    float degrees = angle * 180.0f / pi;
    const std::string angle_help[] = {
        "Angle of rotation in degrees (positive angle is anti-clockwise rotation)"};
    const std::string angle_error[] = {"Enter angle within given range"};
    io_inpr(true, -360.0f, 360.0f, true, "ROTATION ANGLE (DEGREES)", angle_help, angle_error,
            degrees, status);
    if (status != st_good_value) return false;
    angle = degrees * pi / 180.0f;
    // Without a rotation the centre has no effect on the result, so it is not asked for and the
    // kept one stays.
    if (angle != 0.0f) {
      // The middle of the region replaces the remembered centre as the default each time a
      // rotation is asked for.
      xcentre = (c.x_axis[c.xstrelm - 1] + c.x_axis[c.xendelm - 1]) * 0.5f;
      ycentre = (c.y_axis[c.ystrelm - 1] + c.y_axis[c.yendelm - 1]) * 0.5f;
      ask_real("X CENTRE ROTATION", "X-coordinate of centre of rotation", xcentre, status);
      ask_real("Y CENTRE ROTATION", "Y-coordinate of centre of rotation", ycentre, status);
    }
    ask_real("X TRANSLATION", "X-component of translation vector (data coordinates)", xshift,
             status);
    ask_real("Y TRANSLATION", "Y-component of translation vector (data coordinates)", yshift,
             status);
  } else {
    for (const char* line : {"INFO: Enter two input coordinates followed by their corresponding",
                             "INFO: output coordinates from which a rotation and/or ",
                             "INFO: translation will be automatically calculated.",
                             "INFO: If the distances between the input and output coordinates",
                             "INFO: are different the operation cannot be exact,",
                             "INFO: but the vectors will be aligned with their mid-points equal."})
      io_write(line, status);
    ask_real("FIRST INPUT X-COORDINATE", "Enter X-component of first input coordinate", in1x,
             status);
    ask_real("FIRST INPUT Y-COORDINATE", "Enter Y-component of first input coordinate", in1y,
             status);
    ask_real("SECOND INPUT X-COORDINATE", "Enter X-component of second input coordinate", in2x,
             status);
    ask_real("SECOND INPUT Y-COORDINATE", "Enter Y-component of second input coordinate", in2y,
             status);
    ask_real("FIRST OUTPUT X-COORDINATE", "Enter X-component of first output coordinate", out1x,
             status);
    ask_real("FIRST OUTPUT Y-COORDINATE", "Enter Y-component of first output coordinate", out1y,
             status);
    ask_real("SECOND OUTPUT X-COORDINATE", "Enter X-component of second output coordinate",
             out2x, status);
    ask_real("SECOND OUTPUT Y-COORDINATE", "Enter Y-component of second output coordinate",
             out2y, status);
    // Tested before the calculation, so that a half-entered set of points does not replace the
    // kept angle, centre and shift.
    if (status != st_good_value) return false;
    float error = 0.0f;
    // Four points fix the rotation and shift exactly only if both pairs are equally far apart.
    // With inputs 10 apart and outputs 12 apart, lining them up on a common mid-point leaves each
    // end 1 away from its target.
    ma_cal_2dtransformation(in1x, in1y, in2x, in2y, out1x, out1y, out2x, out2y, xcentre, ycentre,
                            angle, xshift, yshift, error, status);
    io_write("INFO: Estimated distance error at transformation coordinates = " +
                 vso_field_f(error, 8, 4),
             status);
  }
  // Also false if the calculation or its message failed, so the caller has a single test to make.
  return status == st_good_value;
}

// The form of MOVE/ROTATE: the transformation, then the re-binning and the
// output region, into the request in pixels; false when it was left.
bool ask_move(const VsoDataSet& c, MoveRequest& r, int& status) {
  if (!ask_transformation(c, status)) return false;
  auto& kept = vso_imageproc_kept().transform;
  // Pixel coordinates of the centre and pixels of the shift.
  r.xstep = axis_step(c.x_axis, c.xnumdat, c.xstrelm);
  r.ystep = axis_step(c.y_axis, c.ynumdat, c.ystrelm);
  // A position goes through the axis up to the end of the region, whereas the shift below is a
  // length and needs only the step.
  r.xc = to_pixel(c.x_axis, c.xendelm, kept.xcentre, status);
  r.yc = to_pixel(c.y_axis, c.yendelm, kept.ycentre, status);
  r.angle = kept.angle;
  // A shift of 3.0 on an axis with step 0.5 becomes 6 pixels. The step is the one at the start of
  // the region, so on an uneven axis the shift is exact only there.
  r.tx = kept.xshift / r.xstep;
  r.ty = kept.yshift / r.ystep;

  const std::string sub_help[] = {
      "Two different re-binning methods are available. The fastest just puts",
      "the whole contents of each input pixel into one output pixel,",
      "depending on where the centre of the input pixel is transformed to in",
      "the output array. For this option enter: 1.",
      "   Alternatively exact area overlap calculations are applied and",
      "intensity is distributed amongst the overlapped output pixels in",
      "proportion to covered area.",
      "   Previously, there was the option to sub-divide input pixels into a",
      "defined number of sub-pixels. Since the exact area re-binning takes",
      "the same time as 2*2 sub-pixel re-binning, exact area is now used instead."};
  const std::string range_error[] = {"Enter integer within give range"};
  // Only 1 selects the whole-pixel method. 0 and 2 to 100 are accepted as well and all take the
  // other branch in move_into_memory, with no difference between them.
  io_inpi(true, 0, 100, true, "SUB-PIXELS (0 = TRIANGLE RE-BINNING)", sub_help, range_error,
          kept.sub_pixels, status);
  r.sub_pixels = kept.sub_pixels;
  // The output region is not remembered: each move starts from the full array size.
  r.xs = 1;
  r.ys = 1;
  r.xe = c.xmaxdat;
  r.ye = c.ymaxdat;
  const std::string h1[] = {"Pixel in X-direction for start of output region"};
  const std::string h2[] = {"Pixel in Y-direction for start of output region"};
  const std::string h3[] = {"Pixel in X-direction for end of output region"};
  const std::string h4[] = {"Pixel in Y-direction for end of output region"};
  io_inpi(true, 1, c.xmaxdat, true, "X-MINIMUM PIXEL", h1, range_error, r.xs, status);
  io_inpi(true, 1, c.ymaxdat, true, "Y-MINIMUM PIXEL", h2, range_error, r.ys, status);
  // The start just given is the lower bound for the end, so the region cannot run backwards: with
  // a start of 100, an end of 99 is out of range and 100 gives a single column.
  io_inpi(true, r.xs, c.xmaxdat, true, "X-MAXIMUM PIXEL", h3, range_error, r.xe, status);
  io_inpi(true, r.ys, c.ymaxdat, true, "Y-MAXIMUM PIXEL", h4, range_error, r.ye, status);
  return status == st_good_value;
}

// The region of interest of `current` moved as asked into the memory's
// region, the values and, where both sets have them, the variances; the
// memory's axes continue the current axes with their step at the start of
// the region. The time the values took is told.
void move_into_memory(const MoveRequest& r, const VsoDataSet& c, VsoDataSet& memory,
                      int& status) {
  const int xs = r.xs, ys = r.ys, xe = r.xe, ye = r.ye;
  // The values by the fitting method (translation, quarter turn or area
  // road), the variances always by the area road.
  const auto move = [&](const float* from, float* to, bool variances) {
    // With sub_pixels 1, values and variances take the same whole-pixel road and the flag plays no
    // part; it only divides the other road.
    if (r.sub_pixels == 1)
      ma_rrotate(c.xmaxdat, c.ymaxdat, from, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, r.xc,
                 r.yc, r.angle, r.tx, r.ty, 1, 1, memory.xmaxdat, memory.ymaxdat, xs, ys, xe, ye,
                 to, status);
    else if (!variances)
      ma_2dtransform(c.xmaxdat, c.ymaxdat, from, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
                     r.xc, r.yc, r.angle, r.tx, r.ty, c.x_pixel_size, c.y_pixel_size,
                     memory.xmaxdat, memory.ymaxdat, xs, ys, xe, ye, to, status);
    else
      ma_rtransform(c.xmaxdat, c.ymaxdat, from, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
                    r.xc, r.yc, r.angle, r.tx, r.ty, c.x_pixel_size, c.y_pixel_size,
                    memory.xmaxdat, memory.ymaxdat, xs, ys, xe, ye, to, status);
  };
  float elapsed0 = 0.0f, cpu0 = 0.0f, elapsed1 = 0.0f, cpu1 = 0.0f;
  // The clock is read around the values alone, so the time reported leaves out the variances.
  io_times(elapsed0, cpu0, status);
  move(c.data, memory.data, false);
  io_times(elapsed1, cpu1, status);
  io_write("INFO: Time for transformation = " + vso_field_f(elapsed1 - elapsed0, 12, 2) +
               " seconds",
           status);
  // A failure here leaves the memory's axes, extent and labels as they were, though its data may
  // already be partly written.
  if (status != st_good_value) return;
  // The variances are moved only if the current set has them and the memory has an array to take
  // them.
  if (c.variances_exist && c.variances != nullptr && memory.variances != nullptr)
    move(c.variances, memory.variances, true);
  if (status != st_good_value) return;
  // The axis is filled from element 1, not from xs, so elements before the output region have
  // coordinates as well. It is a straight line through the value at the region's start: with
  // xstrelm 11, value 10.5 and step 1, element 1 gets 0.5 and element 20 gets 19.5.
  for (int i = 1; i <= xe; ++i)
    memory.x_axis[i - 1] = c.x_axis[c.xstrelm - 1] + static_cast<float>(i - c.xstrelm) * r.xstep;
  for (int j = 1; j <= ye; ++j)
    memory.y_axis[j - 1] = c.y_axis[c.ystrelm - 1] + static_cast<float>(j - c.ystrelm) * r.ystep;
  // Data already in the memory outside the output region stays within the extent: an earlier 512
  // with xe 300 remains 512, while an undefined memory gets 300. The test needs the state from
  // before this move, hence its place ahead of vso_frame_memory.
  memory.xnumdat = memory.defined ? std::max(memory.xnumdat, xe) : xe;
  memory.ynumdat = memory.defined ? std::max(memory.ynumdat, ye) : ye;
  vso_frame_memory(c, xs, ys, xe, ye, memory);
  // A rotation and a shift do not change the scale, so an output pixel has the size of an input
  // pixel.
  memory.x_pixel_size = c.x_pixel_size;
  memory.y_pixel_size = c.y_pixel_size;
}

}  // namespace

void vso_move(VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_MOVE V0.1";
  if (!vso_full_region_ok(position, current, status)) return;
  if (!vso_memory_arrays_ok(memory, status)) return;
  // Filled completely before the memory is touched; leaving the form at any question returns with
  // the memory unchanged.
  MoveRequest request;
  if (!ask_move(current, request, status)) return;
  move_into_memory(request, current, memory, status);
}

void vso_reflect(bool gui, int& result, VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_REFLECT V0.1";
  if (!vso_full_region_ok(position, current, status)) return;
  if (!vso_memory_arrays_ok(memory, status)) return;
  auto& kept = vso_imageproc_kept().transform;
  // The terminal road writes its answers back through these references. Clicked points go into px
  // and py only, so the kept points are not changed by them.
  float &x1 = kept.reflect_x1, &y1 = kept.reflect_y1, &x2 = kept.reflect_x2, &y2 = kept.reflect_y2;
  const VsoDataSet& c = current;
  // 0 means area re-binning, and the graphical road keeps it, as it does not ask.
  int sub_pixels = 0;
  // By default the output region is the region of interest itself. The terminal road does not ask
  // for another.
  int xs = c.xstrelm, ys = c.ystrelm, xe = c.xendelm, ye = c.yendelm;
  float px[2] = {x1, x2}, py[2] = {y1, y2};
  if (gui) {
    const std::string prompt[] = {"Click on two points of line of reflection"};
    GsPointsInput input;
    input.spyglass = false;
    input.prompt = "REFLECTION LINE";
    input.help = prompt;
    input.draw = true;
    input.max_points = 2;
    // Passed in as 2 and read back as the number of points really given.
    int given = 2;
    gs_inps_fcoordinates(c, input, given, px, py, status);
    if (status != st_good_value) return;
    if (given < 2) {
      const std::string lines[] = {"TWO POINTS ARE NEEDED TO DEFINE", "THE LINE OF REFLECTION"};
      vso_warn(true, lines, status);
      // The early returns after a warning leave `result` as the caller set it.
      return;
    }
    const std::string title[] = {"OUTPUT REGION", "CONTROL FORM"};
    const std::string text[] = {"Enter pixel limits of the", "output region"};
    // The four rows are read back below by position: X start, Y start, X end, Y end. Another order
    // of rows would mix up the limits without any error.
    auto rows = vso_output_region_rows(c.xmaxdat, c.ymaxdat);
    int form_result = 0;
    gs_form_rows(title, text, rows, form_result, status);
    if (status != st_good_value) return;
    // Leaving the form is turned into the escape status, so the caller sees it as a cancelled
    // command and not as a finished one.
    if (form_result == -1) {
      status = st_escape_value;
      return;
    }
    xs = rows[0].integer_value;
    ys = rows[1].integer_value;
    xe = rows[2].integer_value;
    ye = rows[3].integer_value;
    // The form takes all four limits together, so a start cannot bound its end as in the prompts
    // of ask_move, and the order is checked here. Equal limits pass and give a region one pixel
    // wide.
    if (xe < xs || ye < ys) {
      const std::string lines[] = {"THE END OF THE OUTPUT REGION", "IS BEFORE ITS START"};
      vso_warn(true, lines, status);
      return;
    }
    const std::string wait[] = {"REFLECTING: Please wait"};
    gs_fprompt(wait, status);
  } else {
    ask_real("X COMPONENT POINT 1", "X-component of first coordinate on line of reflection", x1,
             status);
    ask_real("Y COMPONENT POINT 1", "Y-component of first coordinate on line of reflection", y1,
             status);
    ask_real("X COMPONENT POINT 2", "X-component of second coordinate on line of reflection", x2,
             status);
    ask_real("Y COMPONENT POINT 2", "Y-component of second coordinate on line of reflection", y2,
             status);
    // Offered afresh each time, not remembered.
    sub_pixels = 2;
    const std::string help[] = {"Number of sub-pixels in each direction (0 = area re-binning)"};
    const std::string error[] = {"Enter number in range"};
    io_inpi(true, 0, 100, true, "SUB-PIXELS", help, error, sub_pixels, status);
    // Counts of 1 to 4 are used as given. Larger ones, accepted by the prompt up to 100, fall back
    // to area re-binning: 5 and 100 both become 0.
    if (sub_pixels > 4) sub_pixels = 0;
    // From here on both roads have their points in px and py, and the rest no longer depends on
    // where they came from.
    px[0] = x1;
    px[1] = x2;
    py[0] = y1;
    py[1] = y2;
  }
  // Catches a prompt left on the terminal road as well as a failed wait message on the graphical
  // one.
  if (status != st_good_value) return;
  const float p1x = to_pixel(c.x_axis, c.xendelm, px[0], status);
  const float p1y = to_pixel(c.y_axis, c.yendelm, py[0], status);
  const float p2x = to_pixel(c.x_axis, c.xendelm, px[1], status);
  const float p2y = to_pixel(c.y_axis, c.yendelm, py[1], status);
  // The four conversions are tested together, before their results are compared: after a failure
  // the pixel positions could look equal without being so.
  if (status != st_good_value) return;
  // Two equal points define no line: say so and leave the memory alone.
  if (p1x == p2x && p1y == p2y) {
    if (gui) {
      const std::string lines[] = {"THE TWO POINTS ARE THE SAME:", "NO LINE OF REFLECTION"};
      vso_warn(true, lines, status);
    } else {
      io_write("WARNING: The two points are the same and define no line of reflection", status);
    }
    // The status is still good here, so the caller learns of this case only from the warning and
    // from `result`, which is not set to 0.
    return;
  }
  float elapsed0 = 0.0f, cpu0 = 0.0f, elapsed1 = 0.0f, cpu1 = 0.0f;
  // Unlike the move, the time taken here covers the values and the variances together.
  io_times(elapsed0, cpu0, status);
  // The same count is passed for both directions, since the user is asked for one number.
  ma_rreflect(c.xmaxdat, c.ymaxdat, c.data, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, p1x, p1y,
              p2x, p2y, sub_pixels, sub_pixels, memory.xmaxdat, memory.ymaxdat, xs, ys, xe, ye,
              memory.data, status);
  // The variances are reflected with the same line, sub-pixels and output region as the values, so
  // the two stay matched pixel for pixel. They are skipped if the values failed.
  if (status == st_good_value && c.variances_exist && c.variances != nullptr &&
      memory.variances != nullptr)
    ma_rreflect(c.xmaxdat, c.ymaxdat, c.variances, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
                p1x, p1y, p2x, p2y, sub_pixels, sub_pixels, memory.xmaxdat, memory.ymaxdat, xs,
                ys, xe, ye, memory.variances, status);
  io_times(elapsed1, cpu1, status);
  // Nothing that describes the memory has been changed up to here, so a failed reflection leaves
  // its axes, labels and extent alone.
  if (status != st_good_value) return;
  io_write("INFO: CPU time (seconds) for transformation = " + vso_field_f(cpu1 - cpu0, 7, 2),
           status);
  io_write("      Elapse time (seconds) for transformation = " +
               vso_field_f(elapsed1 - elapsed0, 7, 2),
           status);
  std::copy_n(c.x_axis, c.xendelm, memory.x_axis);
  std::copy_n(c.y_axis, c.yendelm, memory.y_axis);
  vso_frame_memory(c, xs, ys, xe, ye, memory);
  memory.xnumdat = xe;
  memory.ynumdat = ye;
  // A reflection keeps lengths, so the pixel sizes carry over unchanged.
  memory.x_pixel_size = c.x_pixel_size;
  memory.y_pixel_size = c.y_pixel_size;
  // Set only when the whole reflection is done; every earlier return leaves the caller's value.
  result = 0;
}
