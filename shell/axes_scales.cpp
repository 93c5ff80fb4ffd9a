// "AXES SCALES": regular axis values from a start and an increment.
#include "shell/axes_scales.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "gui/value_input.h"
#include "services/data_set.h"
#include "services/prompts.h"
#include "services/status.h"
#include "shell/program_arrays.h"

namespace {

// Replaces the X and Y axis values of the current data by evenly spaced ones. The present first
// value and spacing of each axis are offered as defaults, four prompts collect the new ones, and
// both axes are written only after the last prompt has succeeded. The data values and the memory
// record are not touched.
const std::string start_help[] = {
    "Enter the axis value for the first element of the X-axis. This value",
    "corresponds to the axis value for the MIDDLE of the first pixel. All",
    "axis element values refer to the middle of the pixels. The normal",
    "default value is 0.5 for axes which are number 1, 2, 3, etc.",
};
// Shares its last three lines with the X-axis text, so it must stay below start_help: strings in
// one source file are constructed in the order they are defined.
const std::string y_start_help[] = {
    "Enter the axis value for the first element of the Y-axis. This value",
    start_help[1],
    start_help[2],
    start_help[3],
};
const std::string increment_help[] = {
    "Enter the increment between axis values for the X-axis.",
    "Negative increments may be enetered, BUT they may cuase",
    "problems with some options which have not been designed",
    "with negative axes in mind ! A value of 1.0 corresponds",
    "to a normal 1, 2, 3, scaling per pixel.",
};
const std::string y_increment_help[] = {
    "Enter the increment between axis values for the Y-axis.",
    increment_help[1],
    increment_help[2],
    increment_help[3],
    increment_help[4],
};
const std::string invalid[] = {"Enter valid real value"};

// The increment of an axis of n defined values; 1.0 for one value.
float increment_of(const float* axis, int n, int dimension) {
  // Only the first two elements are compared: 0.5 and 2.5 give 2.0, even if later spacings differ.
  // Testing the dimension as well keeps axis[1] inside an array of one element.
  return n > 1 && dimension > 1 ? axis[1] - axis[0] : 1.0f;
}

}  // namespace

void vso_axesscales(bool gui, VsoDataSet& current, VsoDataSet&, int& status) {
  const int xmaxdat = current.xmaxdat, ymaxdat = current.ymaxdat;
  const int xnumdat = current.xnumdat, ynumdat = current.ynumdat;
  float* x_axis = current.x_axis;
  float* y_axis = current.y_axis;
  static constexpr const char* position = "Subroutine VSO_AXESSCALES V0.2";
  // Must come before the axis elements are read for the defaults below.
  if (!vso_region_ok(position, current, status)) return;

  const auto ask = [gui](std::string_view prompt, io_lines help, float& value, int& status) {
    if (gui)
      gs_inpr(false, 0.0f, 0.0f, true, prompt, help, invalid, value, status);
    else
      io_inpr(false, 0.0f, 0.0f, true, prompt, help, invalid, value, status);
  };
  // Each value goes into its prompt as the default and comes back as the answer.
  float x_start = x_axis[0];
  float x_increment = increment_of(x_axis, xnumdat, xmaxdat);
  float y_start = y_axis[0];
  float y_increment = increment_of(y_axis, ynumdat, ymaxdat);
  ask("1ST X-AXIS ELEMENT VALUE", start_help, x_start, status);
  ask("X-AXIS ELEMENT INCREMENT", increment_help, x_increment, status);
  ask("1ST Y-AXIS ELEMENT VALUE", y_start_help, y_start, status);
  ask("Y-AXIS ELEMENT INCREMENT", y_increment_help, y_increment, status);
  // Nothing changes unless every answer was given.
  if (status != st_good_value) return;
  // The defined size is cut to the declared one so that no element past the end of the array is
  // written.
  vso_axes(xmaxdat, std::min(xnumdat, xmaxdat), x_start, x_increment, x_axis, status);
  vso_axes(ymaxdat, std::min(ynumdat, ymaxdat), y_start, y_increment, y_axis, status);
}
