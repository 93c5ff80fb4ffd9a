// TRANSFORM of the GEOMETRIC sub-menu: one form for the pixel sizes, the
// centre and angle of rotation, the shift and the output region, then the
// area-exact move of the region into the memory. Centre and shift are in
// pixel coordinates and pixels.
#include <algorithm>
#include <array>
#include <string>

#include "gui/forms.h"
#include "gui/message_boxes.h"
#include "imageproc/command_support.h"
#include "imageproc/geometric_menu.h"
#include "maths/image_moves.h"
#include "services/memory.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "shell/program_arrays.h"

namespace {

// The answers of the run: the centre starts at the middle of the first
// region the form is used on.
bool first_use = true;
float centre_x = 0.0f, centre_y = 0.0f;
float angle = 0.0f;  // radians
float shift_x = 0.0f, shift_y = 0.0f;

constexpr float form_pi = 3.1415925f;

}  // namespace

void vso_transform(bool, int& result, VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_TRANSFORM V0.1";
  if (!vso_region_ok(position, current, status)) return;
  VsoDataSet& c = current;
  if (!vso_memory_arrays_ok(memory, status)) return;
  if (first_use) {
    centre_x = static_cast<float>(c.xstrelm - 1 + c.xendelm) * 0.5f;
    centre_y = static_cast<float>(c.ystrelm - 1 + c.yendelm) * 0.5f;
    first_use = false;
  }
  constexpr int n = 11;
  const std::string title[] = {"ROTATION PARAMETER", "CONTROL FORM"};
  const std::string text[] = {"Enter rotation centre, angle of rotation,",
                              "and output region limits"};
  std::array<std::string, n + 5> names = {
      "X-PIXEL SIZE",  "Y-PIXEL SIZE",  "X-CENTRE",    "Y-CENTRE",    "ANGLE",    "X-TRANSLATION",
      "Y-TRANSLATION", "X-START OUT",   "Y-START OUT", "X-END OUT",   "Y-END OUT"};
  const std::array<int, n> types = {gs_form_real,    gs_form_real,    gs_form_real,
                                    gs_form_real,    gs_form_real,    gs_form_real,
                                    gs_form_real,    gs_form_integer, gs_form_integer,
                                    gs_form_integer, gs_form_integer};
  const std::string descriptions[n] = {"SIZE OF HORIZONTAL PIXELS (MICRONS)",
                                       "SIZE OF VERTICAL PIXELS (MICRONS)",
                                       "X-CENTRE OF ROTATION (PIXELS)",
                                       "Y-CENTRE OF ROTATION (PIXELS)",
                                       "ROTATION ANGLE (DEGREES)",
                                       "X-COMPONENT OF TRANSLATION VECTOR",
                                       "Y-COMPONENT OF TRANSLATION VECTOR",
                                       "STARTING PIXEL OF OUTPUT REGION (X)",
                                       "STARTING PIXEL OF OUTPUT REGION (Y)",
                                       "END PIXEL OF OUTPUT REGION (X)",
                                       "END PIXEL OF OUTPUT REGION (Y)"};
  std::array<std::string, n + 5> helps = {
      "Enter dimension of pixels horizontally, as displayed (micron",
      "Enter dimension of pixels vertically, as displayed (microns)",
      "X-coordinate of centre of rotation (pixels)",
      "Y-coordinate of centre of rotation (pixels)",
      "Angle of rotation anticlockwise (degrees)",
      "Number of pixels to translate horizontally",
      "Number of pixels to translate vertically",
      "Minimum pixel of output region (horizontally)",
      "Minimum pixel of output region (vertically)",
      "Maximum pixel of output region (horizontally)",
      "Maximum pixel of output region (vertically)"};
  const std::array<bool, n> enforced = {true,  true, false, false, true, false,
                                        false, true, true,  true,  true};
  const std::array<int, n> int_lower = {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1};
  const std::array<int, n> int_upper = {0, 0, 0, 0, 0, 0, 0, c.xmaxdat, c.ymaxdat, c.xmaxdat,
                                        c.ymaxdat};
  const std::array<float, n> real_lower = {0.001f, 0.001f, 0.0f, 0.0f, -360.0f, 0.0f,
                                           0.0f,   0.0f,   0.0f, 0.0f, 0.0f};
  const std::array<float, n> real_upper = {10000.0f, 10000.0f, 0.0f, 0.0f, 360.0f, 0.0f,
                                           0.0f,     0.0f,     0.0f, 0.0f, 0.0f};
  std::array<int, n> integers = {0, 0, 0, 0, 0, 0, 0, 1, 1, c.xmaxdat, c.ymaxdat};
  std::array<bool, n> logicals{};
  std::array<float, n> reals = {c.x_pixel_size * 1.0e6f,
                                c.y_pixel_size * 1.0e6f,
                                centre_x,
                                centre_y,
                                angle * 180.0f / form_pi,
                                shift_x,
                                shift_y,
                                0.0f,
                                0.0f,
                                0.0f,
                                0.0f};
  std::array<std::string, n> texts{};
  int form_result = 0;
  gs_form(title, text, n, names, types, descriptions, helps, enforced, int_lower, int_upper,
          real_lower, real_upper, integers, logicals, reals, texts, form_result, status);
  if (status != st_good_value) return;
  if (form_result == -1) {
    status = st_escape_value;
    return;
  }
  const int xs = integers[7], ys = integers[8], xe = integers[9], ye = integers[10];
  // An output region that ends before it starts is an input mistake: the
  // form's other answers are kept, the memory is left alone.
  if (xe < xs || ye < ys) {
    const std::string lines[] = {"THE END OF THE OUTPUT REGION", "IS BEFORE ITS START"};
    vso_warn(true, lines, status);
    return;
  }
  c.x_pixel_size = reals[0] / 1.0e6f;
  c.y_pixel_size = reals[1] / 1.0e6f;
  centre_x = reals[2];
  centre_y = reals[3];
  angle = reals[4] * form_pi / 180.0f;
  shift_x = reals[5];
  shift_y = reals[6];
  const std::string wait[] = {"TRANSFORMING: Please wait"};
  gs_fprompt(wait, status);
  float elapsed0 = 0.0f, cpu0 = 0.0f, elapsed1 = 0.0f, cpu1 = 0.0f;
  io_times(elapsed0, cpu0, status);
  ma_2dtransform(c.xmaxdat, c.ymaxdat, c.data, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
                 centre_x, centre_y, angle, shift_x, shift_y, c.x_pixel_size, c.y_pixel_size,
                 memory.xmaxdat, memory.ymaxdat, xs, ys, xe, ye, memory.data, status);
  io_times(elapsed1, cpu1, status);
  if (status != st_good_value) return;
  io_write("INFO: CPU time (seconds) for transformation = " + vso_field_f(cpu1 - cpu0, 7, 2),
           status);
  io_write("      Elapse time (seconds) for transformation = " +
               vso_field_f(elapsed1 - elapsed0, 7, 2),
           status);
  memory.title = c.title;
  memory.xlabel = c.xlabel;
  memory.ylabel = c.ylabel;
  memory.zlabel = c.zlabel;
  memory.xstrelm = xs;
  memory.ystrelm = ys;
  memory.xendelm = xe;
  memory.yendelm = ye;
  memory.xnumdat = std::max(memory.defined ? memory.xnumdat : 0, xe);
  memory.ynumdat = std::max(memory.defined ? memory.ynumdat : 0, ye);
  // The memory axes continue the first step of the data's axes; one pixel
  // has no step, taken as 1.
  const float x_step = c.xmaxdat > 1 ? c.x_axis[1] - c.x_axis[0] : 1.0f;
  const float y_step = c.ymaxdat > 1 ? c.y_axis[1] - c.y_axis[0] : 1.0f;
  vso_axes(memory.xmaxdat, memory.xnumdat, c.x_axis[0], x_step, memory.x_axis, status);
  vso_axes(memory.ymaxdat, memory.ynumdat, c.y_axis[0], y_step, memory.y_axis, status);
  if (status != st_good_value) return;
  memory.x_pixel_size = c.x_pixel_size;
  memory.y_pixel_size = c.y_pixel_size;
  memory.defined = true;
  result = 0;
}
