// TRANSFORM of the GEOMETRIC sub-menu: one form for the pixel sizes, the
// centre and angle of rotation, the shift and the output region, then the
// area-exact move of the region into the memory. Centre and shift are in
// pixel coordinates and pixels.
#include <algorithm>
#include <string>
#include <vector>

#include "gui/form_rows.h"
#include "gui/message_boxes.h"
#include "imageproc/command_support.h"
#include "imageproc/geometric_menu.h"
#include "imageproc/imageproc_kept.h"
#include "imageproc/output_region_rows.h"
#include "maths/image_moves.h"
#include "services/data_set.h"
#include "services/memory.h"
#include "services/pi.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

constexpr float form_pi = vso_pi;

}  // namespace

void vso_transform(bool, int& result, VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_TRANSFORM V0.1";
  if (!vso_region_ok(position, current, status)) return;
  VsoDataSet& c = current;
  if (!vso_memory_arrays_ok(memory, status)) return;
  // The answers of the run: the centre starts at the middle of the first
  // region the form is used on.
  auto& kept = vso_imageproc_kept().geometric_menu;
  bool& first_use = kept.first_use;
  float &centre_x = kept.centre_x, &centre_y = kept.centre_y;
  float& angle = kept.angle;  // radians
  float &shift_x = kept.shift_x, &shift_y = kept.shift_y;
  if (first_use) {
    centre_x = static_cast<float>(c.xstrelm - 1 + c.xendelm) * 0.5f;
    centre_y = static_cast<float>(c.ystrelm - 1 + c.yendelm) * 0.5f;
    first_use = false;
  }
  const std::string title[] = {"ROTATION PARAMETER", "CONTROL FORM"};
  const std::string text[] = {"Enter rotation centre, angle of rotation,",
                              "and output region limits"};
  std::vector<GsFormRow> rows = {
      gs_real_row("X-PIXEL SIZE", "SIZE OF HORIZONTAL PIXELS (MICRONS)",
                  "Enter dimension of pixels horizontally, as displayed (micron", true, 0.001f,
                  10000.0f, c.x_pixel_size * 1.0e6f),
      gs_real_row("Y-PIXEL SIZE", "SIZE OF VERTICAL PIXELS (MICRONS)",
                  "Enter dimension of pixels vertically, as displayed (microns)", true, 0.001f,
                  10000.0f, c.y_pixel_size * 1.0e6f),
      gs_real_row("X-CENTRE", "X-CENTRE OF ROTATION (PIXELS)",
                  "X-coordinate of centre of rotation (pixels)", false, 0.0f, 0.0f, centre_x),
      gs_real_row("Y-CENTRE", "Y-CENTRE OF ROTATION (PIXELS)",
                  "Y-coordinate of centre of rotation (pixels)", false, 0.0f, 0.0f, centre_y),
      gs_real_row("ANGLE", "ROTATION ANGLE (DEGREES)", "Angle of rotation anticlockwise (degrees)",
                  true, -360.0f, 360.0f, angle * 180.0f / form_pi),
      gs_real_row("X-TRANSLATION", "X-COMPONENT OF TRANSLATION VECTOR",
                  "Number of pixels to translate horizontally", false, 0.0f, 0.0f, shift_x),
      gs_real_row("Y-TRANSLATION", "Y-COMPONENT OF TRANSLATION VECTOR",
                  "Number of pixels to translate vertically", false, 0.0f, 0.0f, shift_y),
  };
  const auto region = vso_output_region_rows(c.xmaxdat, c.ymaxdat);
  rows.insert(rows.end(), region.begin(), region.end());
  int form_result = 0;
  gs_form_rows(title, text, rows, form_result, status);
  if (status != st_good_value) return;
  if (form_result == -1) {
    status = st_escape_value;
    return;
  }
  const int xs = rows[7].integer_value, ys = rows[8].integer_value;
  const int xe = rows[9].integer_value, ye = rows[10].integer_value;
  // An output region that ends before it starts is an input mistake: the
  // form's other answers are kept, the memory is left alone.
  if (xe < xs || ye < ys) {
    const std::string lines[] = {"THE END OF THE OUTPUT REGION", "IS BEFORE ITS START"};
    vso_warn(true, lines, status);
    return;
  }
  c.x_pixel_size = rows[0].real_value / 1.0e6f;
  c.y_pixel_size = rows[1].real_value / 1.0e6f;
  centre_x = rows[2].real_value;
  centre_y = rows[3].real_value;
  angle = rows[4].real_value * form_pi / 180.0f;
  shift_x = rows[5].real_value;
  shift_y = rows[6].real_value;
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
