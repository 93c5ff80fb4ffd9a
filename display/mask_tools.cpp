/*
 * Changes the mask of the current data in place, one tool per menu command. A tool first checks
 * the status and the region, then gathers clicked points or prompted values, and touches the mask
 * only once those are good. Points arrive in data coordinates: the peak and arc tools turn them
 * into pixel positions here, while the polygon tool hands the axes to its kernel. Threshold and
 * invert run their own loops, and the other tools finish in a vso_cal_ kernel. Answers worth
 * offering again, such as the arc width, live in vso_display_kept().mask_tools between calls.
 */
#include "display/mask_tools.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "display/display_kept.h"
#include "display/mask_kernels.h"
#include "gui/coordinate_input.h"
#include "gui/graphics_open.h"
#include "gui/message_boxes.h"
#include "gui/value_input.h"
#include "maths/plane_geometry.h"
#include "services/pi.h"
#include "services/prompts.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

constexpr float pi = vso_pi_nearest;
constexpr float two_pi = vso_two_pi_nearest;

const std::string peak_lines[] = {"Click on coordinates to define centre of",
                                  "circular regions to mask-out. Click in prompt",
                                  "test region to end defining coordinates."};
const std::string polygon_lines[] = {
    "Click on coordinates to define vertices of", "polygon region. (Clicking just outside the",
    "image region is equivalent to clicking on", "the edge.) Click in the prompt text box to",
    "finish entering vertices."};
const std::string arc_lines[] = {"In order to define an arc, three coordinates must",
                                 "be input in the following order: starting point,",
                                 "a point on the arc, and the end point. Note that",
                                 "(This option can be used to define a  straight", "line !)"};

// Sizes the coordinate buffers and is also the limit given to the prompt, so the two cannot drift
// apart.
constexpr int max_peaks = 200;
constexpr int max_vertices = 199;

// Points clicked on the masked image; false when there are none to use (an
// escape is then set back to good, any other fault left in the status).
bool clicked_points(const VsoDataSet& c, const char* prompt, io_lines help, bool join,
                    int max_points, int& n, float* x, float* y, int& status) {
  n = 0;
  gs_inps_fcoordinates(c,
                       {.mask_display = true,
                        .spyglass = false,
                        .prompt = prompt,
                        .help = help,
                        .draw = join,
                        .max_points = max_points},
                       n, x, y, status);
  if (status == st_escape_value) {
    st_def_system(status);
    return false;
  }
  // Finishing without a point gives false with a good status, so the calling tool returns quietly
  // and the mask stays as it was.
  return status == st_good_value && n > 0;
}

// The shared region check on the data set's dimensions and region.
bool region_bad(const char* position, const VsoDataSet& c, int& status) {
  return vso_mask_region_bad(position, c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm,
                             c.yendelm, status);
}

}  // namespace

bool vso_mask_region_bad(const char* position, int xmaxdat, int ymaxdat, int xstrelm,
                         int ystrelm, int xendelm, int yendelm, int& status) {
  // The first fault found is the one reported, dimensions before region. With xmaxdat 100, a
  // region from 20 to 10 gives vso_bad_xregion. Only the ends are compared, so callers must supply
  // starts of at least 1, which the j - 1 and xstrelm - 1 offsets rely on.
  int fault = 0;
  if (xmaxdat < 1)
    fault = vso_bad_xdim;
  else if (ymaxdat < 1)
    fault = vso_bad_ydim;
  else if (xendelm > xmaxdat || xendelm < xstrelm)
    fault = vso_bad_xregion;
  else if (yendelm > ymaxdat || yendelm < ystrelm)
    fault = vso_bad_yregion;
  if (fault != 0) st_set(fault, position, status);
  return fault != 0;
}

void vso_maskpeaks(const VsoDataSet& c, float radius, int& status) {
  static constexpr const char* position = "Subroutine VSO_MASKPEAKS V0.3";
  if (st_bad(position, status)) return;
  if (region_bad(position, c, status)) return;
  const int xmaxdat = c.xmaxdat, ymaxdat = c.ymaxdat, xendelm = c.xendelm, yendelm = c.yendelm;
  const float *x_axis = c.x_axis, *y_axis = c.y_axis;
  bool* mask = c.mask;
  float x[max_peaks], y[max_peaks];
  int n = 0;
  if (!clicked_points(c, "CLICK ON PEAKS TO MASK", peak_lines, false, max_peaks, n, x, y, status))
    return;
  // The defined extent is cut to the array size, so the clip limits given to the disc kernel
  // cannot exceed the dimensions.
  const int xnum = std::min(c.xnumdat, xmaxdat), ynum = std::min(c.ynumdat, ymaxdat);
  for (int k = 0; k < n; ++k) {
    float xp = 0.0f, yp = 0.0f;
    ma_dc2pixc(xmaxdat, xendelm, x_axis, x[k], xp, status);
    ma_dc2pixc(ymaxdat, yendelm, y_axis, y[k], yp, status);
    // Tested before the disc is drawn, so a point that cannot be converted masks nothing. Discs of
    // earlier points remain.
    if (status != st_good_value) return;
    // Pixel positions count from 0 at the near edge of the first element, so truncating and adding
    // 1 gives the element number: 4.7 lies in element 5.
    vso_cal_maskdisc(xmaxdat, xnum, ynum, static_cast<int>(xp) + 1, static_cast<int>(yp) + 1,
                     radius, mask);
  }
}

void vso_maskpolygon(const VsoDataSet& c, bool mask_value, int& status) {
  static constexpr const char* position = "Subroutine VSO_MASKPOLYGON V0.4";
  if (st_bad(position, status)) return;
  if (region_bad(position, c, status)) return;
  float x[max_vertices], y[max_vertices];
  int n = 0;
  if (!clicked_points(c, "ENTER COORDINATES OF MASKED REGION", polygon_lines, true, max_vertices,
                      n, x, y, status))
    return;
  if (n < 2) return;
  const std::string wait[] = {"PLEASE WAIT: CALCULATING POLYGON MASK"};
  // The message is put up and the display updated before the calculation starts. A fault in either
  // leaves the mask unchanged.
  gs_fprompt(wait, status);
  gs_update(status);
  if (status != st_good_value) return;
  // The crossings of each row are gathered for this polygon alone, so any
  // number of vertices the input allows fits.
  vso_cal_maskpolygon(c.xmaxdat, c.xendelm, c.yendelm, c.x_axis, c.y_axis, n, x, y, mask_value,
                      c.mask);
}

// Converts the three points to pixel positions, finds the circle through them, and describes the
// arc as a range of angles from a1 up to a3. A box around that arc, cut to the region, then limits
// the elements handed to the band kernel.
void vso_maskarc(const VsoDataSet& c, int& status) {
  static constexpr const char* position = "Subroutine VSO_MASKARC V0.3";
  if (st_bad(position, status)) return;
  if (region_bad(position, c, status)) return;
  const int xmaxdat = c.xmaxdat, ymaxdat = c.ymaxdat, xstrelm = c.xstrelm, ystrelm = c.ystrelm,
            xendelm = c.xendelm, yendelm = c.yendelm;
  const float *x_axis = c.x_axis, *y_axis = c.y_axis;
  bool* mask = c.mask;
  float x[3], y[3];
  int n = 0;
  if (!clicked_points(c, "ENTER ARC THREE COORDINATES (START, MIDDLE, END)", arc_lines, true, 3, n,
                      x, y, status))
    return;
  // Fewer than three points fix no circle, so the command ends with a good status and no change.
  if (n < 3) return;
  float px[3], py[3];
  for (int k = 0; k < 3; ++k) {
    ma_dc2pixc(xmaxdat, xendelm, x_axis, x[k], px[k], status);
    ma_dc2pixc(ymaxdat, yendelm, y_axis, y[k], py[k], status);
  }
  int state = 0;
  float xc = 0.0f, yc = 0.0f, r = 0.0f;
  ma_cal_circentre(px[0], py[0], px[1], py[1], px[2], py[2], state, xc, yc, r, status);
  // The six conversions above are not tested one by one; their status is looked at here, before
  // the circle is used.
  if (status != st_good_value) return;
  if (state != 0) {
    io_write("WARNING: Arc centre cannot be calculated", status);
    return;
  }

  VsoDisplayKept::MaskTools& k = vso_display_kept().mask_tools;
  // The prompt works on a copy, so an escape or a fault leaves the remembered width as it was.
  float width = k.arc_width;
  const std::string help[] = {"Enter number of pixels for width of masking arc"};
  const std::string error[] = {"Enter integer within given range"};
  gs_inpr(true, 0.5f, 100.0f, true, "WIDTH OF ARC (PIXELS)", help, error, width, status);
  if (status != st_good_value) return;
  k.arc_width = width;

  // atan2 gives angles from -pi to pi, and adding two_pi to the negative ones brings both ends
  // into 0 to two_pi. A point at -pi/2 becomes 3 pi/2.
  float a1 = std::atan2(py[0] - yc, px[0] - xc), a3 = std::atan2(py[2] - yc, px[2] - xc);
  if (a1 < 0.0f) a1 += two_pi;
  if (a3 < 0.0f) a3 += two_pi;
  int clockwise_state = 0, direction = 0;
  // Two arcs join the end points, and the middle point decides which is meant. The steps below
  // assume the angle grows from a1 to a3, so the ends are exchanged when direction is 1.
  ma_clockwise(px[0], py[0], px[1], py[1], px[2], py[2], clockwise_state, direction, status);
  if (clockwise_state == 0 && direction == 1) std::swap(a1, a3);
  bool wraps = false;
  // The arc crosses angle zero, so its start is moved back one turn to keep a1 <= a3. For example,
  // 5.5 to 1.0 becomes about -0.78 to 1.0.
  if (a1 > a3) {
    a1 -= two_pi;
    wraps = true;
  }

  // The box of the three points, widened to the circle's extreme points
  // the arc passes through.
  float xmin = std::min({px[0], px[1], px[2]}), xmax = std::max({px[0], px[1], px[2]});
  float ymin = std::min({py[0], py[1], py[2]}), ymax = std::max({py[0], py[1], py[2]});
  // The circle's extremes lie at angles 0, pi/2, pi and 3 pi/2. After wrapping, a1 is negative, so
  // the last three must also be looked for one turn lower. With a1 = -2.0 and a3 = 0.5 the arc
  // passes -pi/2, which is 3 pi/2 less a turn, and ymin becomes yc - r. Without this the box would
  // cut off part of the band.
  if (a1 <= 0.0f && 0.0f <= a3) xmax = xc + r;
  if ((a1 <= pi / 2.0f && pi / 2.0f <= a3) || (wraps && a1 <= -3.0f * pi / 2.0f)) ymax = yc + r;
  if ((a1 <= pi && pi <= a3) || (wraps && a1 <= -pi)) xmin = xc - r;
  if ((a1 <= 3.0f * pi / 2.0f && 3.0f * pi / 2.0f <= a3) || (wraps && a1 <= -pi / 2.0f))
    ymin = yc - r;
  const float half = width / 2.0f;
  // Half the width is added on each side before converting to element numbers. A ymin of 12.3 with
  // width 4 gives 10.3, so element 11. Limits outside the region are replaced by its edges.
  const int j1 = std::max(ystrelm, static_cast<int>(ymin - half) + 1);
  const int j2 = std::min(yendelm, static_cast<int>(ymax + half) + 1);
  const int i1 = std::max(xstrelm, static_cast<int>(xmin - half) + 1);
  const int i2 = std::min(xendelm, static_cast<int>(xmax + half) + 1);
  // The box and the region do not overlap, so there is nothing to mask.
  if (i1 > i2 || j1 > j2) return;
  vso_cal_maskband(xmaxdat, i1, j1, i2, j2, xc, yc, r, width, a1, a3, wraps, mask);
}

// Asks for the comparison and then the threshold, through either set of prompts, and makes one
// pass over the region. The mask is written only after both answers are good.
void vso_maskthreshold(bool gui, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                       int yendelm, const float* data, bool* mask, int& status) {
  static constexpr const char* position = "Subroutine VSO_MASKTHRESHOLD V0.3";
  if (st_bad(position, status)) return;
  if (vso_mask_region_bad(position, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, status))
    return;
  if (!gui) {
    io_write("", status);
    io_write("WARNING: This option used to also \"un-mask\" elements; this behaviour", status);
    io_write("         has been changed so now elements are only masked or left", status);
    io_write("         in their previous state. To un-mask elements, use \"CLEAR", status);
    io_write("         MASK\" before this command.", status);
    io_write("", status);
  }
  VsoDisplayKept::MaskTools& k = vso_display_kept().mask_tools;
  bool less_than = k.less_than;
  const std::string comparison_help[] = {
      "\"YES\" if mask elements are to be selected by a lesser than comparison", "(exclusive),",
      "\"NO\" if mask elements are to be selected by a greater than comparison", "(exclusive)"};
  const std::string comparison_error[] = {"Enter \"YES\" or \"NO\""};
  if (gui)
    gs_inpl(true, false, true, true, "LESS THAN COMPARISON", comparison_help, comparison_error,
            less_than, status);
  else
    io_inpl(true, false, true, true, "LESS THAN COMPARISON", comparison_help, comparison_error,
            less_than, status);
  if (status != st_good_value) return;
  // Stored before the next prompt, so the chosen comparison is remembered even if the threshold
  // prompt is escaped.
  k.less_than = less_than;
  float threshold = k.threshold;
  const std::string threshold_help[] = {"Input pixel data value for threshold decision"};
  const std::string threshold_error[] = {"Enter real number"};
  if (gui)
    gs_inpr(false, 0.0f, 0.0f, true, "DECISION THRESHOLD DATA VALUE", threshold_help,
            threshold_error, threshold, status);
  else
    io_inpr(false, 0.0f, 0.0f, true, "DECISION THRESHOLD DATA VALUE", threshold_help,
            threshold_error, threshold, status);
  if (status != st_good_value) return;
  k.threshold = threshold;
  if (gui) {
    const std::string wait[] = {"CALCULATING MASK: PLEASE WAIT"};
    gs_fprompt(wait, status);
    gs_update(status);
    if (status != st_good_value) return;
  }
  for (int j = ystrelm; j <= yendelm; ++j) {
    // Element numbers start at 1, so row 3 of an array 100 wide starts at offset 200. The product
    // is formed in size_t to avoid int overflow on large arrays.
    const std::size_t row = static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(xmaxdat);
    const float* v = data + row;
    bool* m = mask + row;
    // Only true is ever written, so earlier masking survives. With threshold 10, a value of
    // exactly 10 is left alone in both directions, and so is a NaN, since both comparisons are
    // false for it.
    if (less_than) {
      for (int i = xstrelm - 1; i < xendelm; ++i)
        if (v[i] < threshold) m[i] = true;
    } else {
      for (int i = xstrelm - 1; i < xendelm; ++i)
        if (v[i] > threshold) m[i] = true;
    }
  }
}

void vso_maskgrow(bool gui, int xmaxdat, int ymaxdat, int xnumdat, int ynumdat, int xstrelm,
                  int ystrelm, int xendelm, int yendelm, bool* mask, int& status) {
  static constexpr const char* position = "Subroutine VSO_MASKGROW V0.2";
  if (st_bad(position, status)) return;
  if (vso_mask_region_bad(position, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, status))
    return;
  VsoDisplayKept::MaskTools& k = vso_display_kept().mask_tools;
  // The count from the settings store takes precedence over the one kept in memory, provided it
  // was read with result 0 and is in range. A stored 60 is ignored and the kept count is offered
  // instead.
  int result = 0, stored = k.growth_cycles;
  io_inq_ikeyvalue("MASK_GROWTH_CYCLES", stored, result, status);
  if (status != st_good_value) return;
  // A stored count the prompt would refuse is not offered.
  if (result == 0 && stored >= 1 && stored <= 40) k.growth_cycles = stored;
  int cycles = k.growth_cycles;
  const std::string help[] = {"Enter number of cycles to grow the mask"};
  const std::string error[] = {"Enter integer within given range"};
  if (gui)
    gs_inpi(true, 1, 40, true, "NUMBER OF GROWTH CYCLES", help, error, cycles, status);
  else
    io_inpi(true, 1, 40, true, "NUMBER OF GROWTH CYCLES", help, error, cycles, status);
  if (status != st_good_value) return;
  k.growth_cycles = cycles;
  // The answer is saved before the mask is grown, so it persists even if the growth runs out of
  // memory. A bad status from saving returns with the mask unchanged.
  io_set_ikeyvalue("MASK_GROWTH_CYCLES", cycles, result, status);
  if (status != st_good_value) return;
  // Failure to allocate is turned into a status here, because callers learn of faults through the
  // status argument.
  try {
    vso_cal_maskgrow(xmaxdat, ymaxdat, xnumdat, ynumdat, xstrelm, ystrelm, xendelm, yendelm,
                     cycles, mask);
  } catch (const std::bad_alloc&) {
    st_set(vso_no_memory, position, status);
  }
}

// Follows the region alone, so elements of it beyond the defined data are inverted too. Running it
// twice on the same region restores the mask.
void vso_maskinvert(int xmaxdat, int ymaxdat, int, int, int xstrelm, int ystrelm, int xendelm,
                    int yendelm, bool* mask, int& status) {
  static constexpr const char* position = "Subroutine VSO_MASKINVERT V0.1";
  if (st_bad(position, status)) return;
  if (vso_mask_region_bad(position, xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, status))
    return;
  for (int j = ystrelm; j <= yendelm; ++j) {
    bool* m = mask + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(xmaxdat);
    // The index runs from xstrelm - 1 up to but not including xendelm: elements 11 to 20 are
    // indices 10 to 19.
    for (int i = xstrelm - 1; i < xendelm; ++i) m[i] = !m[i];
  }
}
