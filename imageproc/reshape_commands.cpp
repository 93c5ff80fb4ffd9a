// Extend, flip and transpose of the current data, and the re-binning of its
// region of interest into the memory.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "imageproc/command_support.h"
#include "imageproc/image_commands.h"
#include "imageproc/imageproc_kept.h"
#include "maths/region_arithmetic.h"
#include "maths/rotate_rebin.h"
#include "services/prompts.h"
#include "services/status.h"

namespace {

// Extends an axis of n defined values to `size` with the step of its last
// two values (1.0 with a single value).
void extend_axis(float* axis, int n, int size) {
  // At least one defined value is required, since axis[n - 1] is read below; vso_extend checks
  // this before calling.
  const float step = n >= 2 ? axis[n - 1] - axis[n - 2] : 1.0f;
  // Each value is formed from the last defined one, so rounding errors do not build up along the
  // axis. The values 0.5, 1.5, 2.5 extended to 5 gain 3.5 and 4.5; with size equal to n nothing is
  // written.
  for (int k = 1; k <= size - n; ++k) axis[n - 1 + k] = axis[n - 1] + static_cast<float>(k) * step;
}

}  // namespace

// Enlarges the defined data in place toward higher X and Y, filling the new pixels and their
// variances with zero and continuing the axes. Sizes are bounded by the arrays already allocated,
// so nothing is reallocated and the memory data set is not used.
void vso_extend(bool gui, VsoDataSet& current, VsoDataSet&, int& status) {
  static constexpr const char* position = "Subroutine VSO_EXTEND V0.1";
  if (!vso_region_ok(position, current, status)) return;
  VsoDataSet& c = current;
  // Without this the prompts below could get a lower limit above their upper one, and the axis
  // extension would have no last value to start from. The status is left as it was.
  if (c.xnumdat < 1 || c.ynumdat < 1 || c.xnumdat > c.xmaxdat || c.ynumdat > c.ymaxdat) return;
  int xsize = c.xmaxdat;
  int ysize = c.ymaxdat;
  const std::string error[] = {"Enter a valid integer within given range"};
  const std::string x_help[] = {"Enter size of extended data region horizontally"};
  const std::string y_help[] = {"Enter size of extended data region vertically"};
  // The present size is the lower limit, so the data can grow or stay but not shrink; the default
  // is the whole array.
  vso_ask_integer(gui, true, c.xnumdat, c.xmaxdat, "X-NUMBER OF PIXELS", x_help, error, xsize,
                  status);
  vso_ask_integer(gui, true, c.ynumdat, c.ymaxdat, "Y-NUMBER OF PIXELS", y_help, error, ysize,
                  status);
  if (status != st_good_value) return;
  const bool variances = c.variances_exist && c.variances != nullptr;
  for (float* array : {c.data, variances ? c.variances : nullptr}) {
    if (array == nullptr) continue;
    // The strip to the right covers the old rows, then the strip beyond them covers the full new
    // width, so the corner is filled once. Going from 3 by 2 to 5 by 4 clears columns 4-5 of rows
    // 1-2, then columns 1-5 of rows 3-4.
    if (xsize > c.xnumdat)
      ma_rvalue(c.xmaxdat, c.ymaxdat, c.xnumdat + 1, 1, xsize, c.ynumdat, 0.0f, array, status);
    if (ysize > c.ynumdat)
      ma_rvalue(c.xmaxdat, c.ymaxdat, 1, c.ynumdat + 1, xsize, ysize, 0.0f, array, status);
  }
  if (status != st_good_value) return;
  // The axes come before the new counts are stored, because they continue from the old number of
  // defined values.
  extend_axis(c.x_axis, c.xnumdat, xsize);
  extend_axis(c.y_axis, c.ynumdat, ysize);
  // The region's end moves to the new size while its start stays where it was.
  c.xnumdat = c.xendelm = xsize;
  c.ynumdat = c.yendelm = ysize;
}

// Reflects the region in place, left to right or top to bottom. The axes are not touched, so the
// values move to new coordinates within the region. The answer is a reference into the kept state
// and becomes the next default.
void vso_flip(VsoDataSet& current, VsoDataSet&, int& status) {
  static constexpr const char* position = "Subroutine VSO_FLIP V0.1";
  if (!vso_full_region_ok(position, current, status)) return;
  bool& left_right = vso_imageproc_kept().geometry.flip_left_right;
  const std::string help[] = {
      "\"YES\" for reflection in vertical plane, \"NO\" for reflection in horizontal"};
  const std::string error[] = {"Enter \"YES\" or \"NO\""};
  io_inpl(false, false, true, true, "FLIP LEFT TO RIGHT (\"NO\" = TOP/BOTTOM)", help, error,
          left_right, status);
  if (status != st_good_value) return;
  const VsoDataSet& c = current;
  ma_rflip(left_right, c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, c.data,
           status);
  // Variances get the same reflection over the same limits, so each one stays with its value.
  if (c.variances_exist && c.variances != nullptr)
    ma_rflip(left_right, c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
             c.variances, status);
}

// Writes the transposed region into the memory with its axes, labels and pixel sizes exchanged.
// `result` becomes 1 when the transposed data would not fit and 0 on success; the other early
// returns leave it unchanged, so the caller must look at the status as well.
void vso_transpose(bool gui, int& result, VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_TRANSPOSE V0.1";
  if (!vso_full_region_ok(position, current, status)) return;
  const VsoDataSet& c = current;
  // The Y end becomes an X end and the reverse, so each is held against the other dimension. With
  // arrays of 2000 by 1000, a region ending at 1500, 800 fails on the second, as 1500 exceeds
  // 1000. If both fail, the first is reported.
  const bool first = c.yendelm > c.xmaxdat;
  if (first || c.xendelm > c.ymaxdat) {
    const std::string which = first ? "first" : "second";
    if (gui) {
      const std::string lines[] = {"The operation is not possible because the",
                                   which + " dimension of the work arrays is not",
                                   "large enough to contain the transposed data"};
      vso_warn(true, lines, status);
    } else {
      const std::string lines[] = {
          "WARNING: The operation is not possible because the " + which + " dimension of",
          "         the work arrays is not large enough to contain the transposed",
          std::string("         ") + (first ? "Y" : "X") + "-limit of the ADR"};
      vso_warn(false, lines, status);
    }
    result = 1;
    return;
  }
  if (!vso_memory_arrays_ok(memory, status)) return;
  int xs = 0, ys = 0, xe = 0, ye = 0;
  ma_rtranspose(c.xmaxdat, c.ymaxdat, c.data, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
                memory.xmaxdat, memory.ymaxdat, memory.data, xs, ys, xe, ye, status);
  if (c.variances_exist && c.variances != nullptr && memory.variances != nullptr) {
    // The variance call returns its own output limits; they go into throwaways so that those of
    // the data stand.
    int a = 0, b = 0, d = 0, e = 0;
    ma_rtranspose(c.xmaxdat, c.ymaxdat, c.variances, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
                  memory.xmaxdat, memory.ymaxdat, memory.variances, a, b, d, e, status);
  }
  if (status != st_good_value) return;
  // The axes are copied from pixel 1 rather than from the region's start, so pixels before the
  // region have coordinates too, in step with the defined counts set below.
  std::copy_n(c.y_axis, c.yendelm, memory.x_axis);
  std::copy_n(c.x_axis, c.xendelm, memory.y_axis);
  memory.xstrelm = xs;
  memory.ystrelm = ys;
  memory.xendelm = xe;
  memory.yendelm = ye;
  memory.xnumdat = c.yendelm;
  memory.ynumdat = c.xendelm;
  memory.title = c.title;
  memory.xlabel = c.ylabel;
  memory.ylabel = c.xlabel;
  memory.zlabel = c.zlabel;
  // The axes change places, and with them the pixel sizes.
  memory.x_pixel_size = c.y_pixel_size;
  memory.y_pixel_size = c.x_pixel_size;
  // The memory is marked as defined after the kernels have succeeded and its description is
  // complete.
  memory.defined = true;
  result = 0;
}

// Rebins the region into the memory by one of two routes: whole factors in both directions use
// block rebinning, anything else a general scaling about a reference point. `result` starts at -1
// and turns to 0 at the very end, so an escape or a failure on the way leaves it at -1.
void vso_rebin(bool gui, int& result, VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_REBIN V0.1";
  result = -1;
  if (!vso_full_region_ok(position, current, status)) return;
  if (!vso_memory_arrays_ok(memory, status)) return;
  // These are references into the kept state, so the limits applied below and the answers given
  // change the defaults of the next call directly.
  float& xfactor = vso_imageproc_kept().geometry.xfactor;
  float& yfactor = vso_imageproc_kept().geometry.yfactor;
  float& xreference = vso_imageproc_kept().geometry.xreference;
  float& yreference = vso_imageproc_kept().geometry.yreference;
  const VsoDataSet& c = current;
  // The region's extent is also the largest factor offered, which puts the whole region into one
  // output pixel along that axis.
  const int width = c.xendelm - c.xstrelm + 1;
  const int height = c.yendelm - c.ystrelm + 1;
  const std::string factor_help[] = {
      "Enter number of input pixels (in the X-direction) to be rebinned",
      "(scaled) into 1 output pixel. (If whole numbers are specified for both",
      "the X and the Y-directions the operation will be much faster.",
      "Values smaller than one make one input pixel expand to cover more than",
      "one output pixel."};
  const std::string factor_error[] = {"Enter value within given range"};
  const std::string positive[] = {"Must be postive"};
  // Defaults outside the ranges of this region are brought inside them.
  xfactor = std::clamp(xfactor, 0.1f, static_cast<float>(width));
  yfactor = std::clamp(yfactor, 0.1f, static_cast<float>(height));
  vso_ask_real(gui, true, 0.1f, static_cast<float>(width),
               "X REBIN NUMBER (NUMBER INPUT TO 1 OUTPUT)", factor_help, factor_error, xfactor,
               status);
  // The help is shared with the X prompt; its first line, which names the X-direction, is dropped
  // here.
  vso_ask_real(gui, true, 0.1f, static_cast<float>(height),
               "Y REBIN NUMBER (NUMBER INPUT TO 1 OUTPUT)", io_lines(factor_help).subspan(1),
               factor_error, yfactor, status);
  const long nx = std::lround(xfactor), ny = std::lround(yfactor);
  // Both factors must be whole within 0.00001: 2.000005 counts as 2, while 2.5 does not. The
  // smallest factor, 0.1, rounds to 0 but misses by 0.1, so a zero factor cannot reach the block
  // kernel.
  const bool whole = std::fabs(xfactor - static_cast<float>(nx)) <= 0.00001f &&
                     std::fabs(yfactor - static_cast<float>(ny)) <= 0.00001f;
  // These defaults place the output at pixel 1 and, for the general scaling, let it fill the
  // array.
  int xs = 1, ys = 1, xe = c.xmaxdat, ye = c.ymaxdat;
  // Just the start is asked for here, because the output's end follows from the region and the
  // factors and is returned by the kernel in xe and ye.
  if (whole) {
    const std::string xh[] = {"X Starting pixel for output"};
    const std::string yh[] = {"Y Starting pixel for output"};
    vso_ask_integer(gui, true, 1, c.xmaxdat, "X START OUTPUT", xh, positive, xs, status);
    vso_ask_integer(gui, true, 1, c.ymaxdat, "Y START OUTPUT", yh, positive, ys, status);
  } else {
    const std::string xrh[] = {"Enter X-data coordinate for reference origin of scaling"};
    const std::string yrh[] = {"Enter Y-data coordinate for reference origin of scaling"};
    // The kept reference may come from a larger region, so it is brought inside the limits of the
    // prompts that follow.
    xreference = std::clamp(xreference, 0.0f, static_cast<float>(c.xendelm));
    yreference = std::clamp(yreference, 0.0f, static_cast<float>(c.yendelm));
    vso_ask_real(gui, true, 0.0f, static_cast<float>(c.xendelm),
                 "X-REFERENCE POSITION FOR SCALING", xrh, positive, xreference, status);
    vso_ask_real(gui, true, 0.0f, static_cast<float>(c.yendelm),
                 "Y-REFERENCE POSITION FOR SCALING", yrh, positive, yreference, status);
    const std::string lxh[] = {"X lower pixel limit for output"};
    const std::string lyh[] = {"Y lower pixel limit for output"};
    const std::string uxh[] = {"X upper pixel limit for output"};
    const std::string uyh[] = {"Y upper pixel limit for output"};
    vso_ask_integer(gui, true, 1, c.xmaxdat, "LOWER X-LIMIT FOR OUTPUT", lxh, positive, xs, status);
    vso_ask_integer(gui, true, 1, c.ymaxdat, "LOWER Y-LIMIT FOR OUTPUT", lyh, positive, ys, status);
    // The upper limits are asked after the lower ones and start from them, so the output has at
    // least one pixel along each axis.
    vso_ask_integer(gui, true, xs, c.xmaxdat, "UPPER X-LIMIT FOR OUTPUT", uxh, positive, xe,
                    status);
    vso_ask_integer(gui, true, ys, c.ymaxdat, "UPPER Y-LIMIT FOR OUTPUT", uyh, positive, ye,
                    status);
  }
  // An escape from any prompt above is handled here, before the memory has been written.
  if (status == st_escape_value) {
    st_def_system(status);
    return;
  }
  if (status != st_good_value) return;
  const bool variances =
      c.variances_exist && c.variances != nullptr && memory.variances != nullptr;
  if (whole) {
    // The kernel refuses an output end beyond the array before writing.
    ma_rrebin(c.xmaxdat, c.ymaxdat, c.data, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
              static_cast<int>(nx), static_cast<int>(ny), false, xs, ys, memory.xmaxdat,
              memory.ymaxdat, memory.data, xe, ye, status);
    // A refused output ends the command here, before the variances or axes of the memory are
    // written.
    if (status != st_good_value) return;
    if (variances)
      ma_rrebin(c.xmaxdat, c.ymaxdat, c.variances, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
                static_cast<int>(nx), static_cast<int>(ny), false, xs, ys, memory.xmaxdat,
                memory.ymaxdat, memory.variances, xe, ye, status);
    // The ends from the axis calls go into throwaways, since xe and ye must keep the limits of the
    // image for the framing below.
    int end = 0, unused = 0;
    ma_rrebin(c.xmaxdat, 1, c.x_axis, c.xstrelm, 1, c.xendelm, 1, static_cast<int>(nx), 1, true,
              xs, 1, memory.xmaxdat, 1, memory.x_axis, end, unused, status);
    // The Y axis is passed as an image one row high, so ny and ys stand in the X places of the
    // call.
    ma_rrebin(c.ymaxdat, 1, c.y_axis, c.ystrelm, 1, c.yendelm, 1, static_cast<int>(ny), 1, true,
              ys, 1, memory.ymaxdat, 1, memory.y_axis, end, unused, status);
  } else {
    // The factors count input pixels per output pixel while this kernel takes the inverse, a
    // magnification: 2.5 becomes 0.4.
    ma_rscale(c.xmaxdat, c.ymaxdat, c.data, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
              1.0f / xfactor, 1.0f / yfactor, xreference, yreference, xs, ys, xe, ye,
              memory.xmaxdat, memory.ymaxdat, memory.data, status);
    if (status != st_good_value) return;
    if (variances)
      ma_rscale(c.xmaxdat, c.ymaxdat, c.variances, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm,
                1.0f / xfactor, 1.0f / yfactor, xreference, yreference, xs, ys, xe, ye,
                memory.xmaxdat, memory.ymaxdat, memory.variances, status);
    // After general scaling the axes are simply pixel centres, 0.5, 1.5 and so on, counted from
    // pixel 1 and not from the output's lower limit.
    for (int i = 1; i <= xe; ++i) memory.x_axis[i - 1] = static_cast<float>(i) - 0.5f;
    for (int j = 1; j <= ye; ++j) memory.y_axis[j - 1] = static_cast<float>(j) - 0.5f;
  }
  // This catches a failure in the variances or the axes, so the memory is not framed as a finished
  // result.
  if (status != st_good_value) return;
  vso_frame_memory(c, xs, ys, xe, ye, memory);
  // The defined data run from pixel 1 to the output's end, even where the region written starts
  // later.
  memory.xnumdat = xe;
  memory.ynumdat = ye;
  // One output pixel covers `xfactor` input pixels, so a 100 micron pixel rebinned by 2 becomes
  // 200 microns; a factor below one makes it smaller.
  memory.x_pixel_size = c.x_pixel_size * xfactor;
  memory.y_pixel_size = c.y_pixel_size * yfactor;
  result = 0;
}
