// The questions of DOLV input: the file and its size, then the region and
// the blocks summed, remembered for the run.
#include <algorithm>
#include <string>

#include "formats/codecs/dolv_format.h"
#include "formats/codecs/formats_kept.h"
#include "formats/dialogues/format_readers.h"
#include "maths/region_arithmetic.h"
#include "services/macros.h"
#include "services/file_names.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Upper limit of both sizes typed for the file. The largest image is therefore 10000 x 10000 =
// 100,000,000 pixels, a count that still fits a 32-bit int.
constexpr int largest_size = 10000;

using DolvState = VsoFormatsKept::DolvState;
DolvState& dolv_state() { return vso_formats_kept().dolv; }

}  // namespace

// Works in three stages: open the file with the typed size, settle a region whose summed blocks
// fit the program arrays, then read and build the axes. The file stays open between the first and
// last stage, so an exit in the middle one must close it.
void fio_in_dolv(VsoDataSet& set, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_DOLV V0.3";
  if (st_bad(position, status)) return;
  if (set.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (set.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  DolvState& s = dolv_state();
  const std::string limits[] = {"Must be within defined limits"};

  IoRefusedLine refused;
  // The name and both sizes are asked again after a refused open, because fio_open_dolv is given
  // the sizes as well as the path and any of the three may be the wrong one.
  while (true) {
    const std::string name_help[] = {"Name of file containing data set"};
    const std::string name_errors[] = {"Unacceptable input"};
    io_inpc(true, "DATA FILE NAME", name_help, name_errors, 11, s.file_name, status);
    const std::string x_help[] = {"Number of pixels in the input data image in the X-dimension"};
    io_inpi(true, 1, largest_size, true, "INPUT DATA X-SIZE", x_help, limits, s.xsize, status);
    const std::string y_help[] = {"Number of pixels in the input data image in the Y-dimension"};
    io_inpi(true, 1, largest_size, true, "INPUT DATA Y-SIZE", y_help, limits, s.ysize, status);
    // One check serves the three prompts above; nothing typed is used before it.
    if (status != st_good_value) return;
    int translated = 0;
    std::string path;
    io_trans_path(s.file_name, translated, path, status);
    // A name that does not translate is given code 1, the same as a failed open, and fio_open_dolv
    // is not called for it.
    const int opened = translated == 0 ? fio_open_dolv(path, s.xsize, s.ysize, status) : 1;
    if (status != st_good_value) return;
    if (opened == 0) break;
    // Only code 1 goes through io_retype_name, which can end the command. Another non-zero code
    // returns straight to the questions.
    if (opened == 1 && !io_retype_name("Error in opening file, Please retype name",
                                       "DATA FILE NAME", refused, status))
      return;
  }

  // The first region offered is the whole image. These stand outside the loop so that a region
  // refused as too large comes back as the next default, ready to be trimmed.
  int xstart = 1, ystart = 1, xend = s.xsize, yend = s.ysize;
  while (true) {
    const std::string xs_help[] = {"Start of input region in the X-dimension"};
    io_inpi(true, 1, s.xsize, true, "X-START ELEMENT", xs_help, limits, xstart, status);
    const std::string ys_help[] = {"Start of input region in the Y-dimension"};
    io_inpi(true, 1, s.ysize, true, "Y-START ELEMENT", ys_help, limits, ystart, status);
    // The end may not lie before the start, so its default is lifted to the new start. With an old
    // end of 100 and a start of 150, the end prompt offers 150 within the range 150 to xsize.
    xend = std::max(xend, xstart);
    yend = std::max(yend, ystart);
    const std::string xe_help[] = {"End of input region in the X-dimension"};
    io_inpi(true, xstart, s.xsize, true, "X-END ELEMENT", xe_help, limits, xend, status);
    const std::string ye_help[] = {"End of input region in the Y-dimension"};
    io_inpi(true, ystart, s.ysize, true, "Y-END ELEMENT", ye_help, limits, yend, status);
    const std::string positive[] = {"Number of pixels must be postive"};
    const std::string xr_help[] = {"Number of pixels for rebinning in X-direction"};
    // The factors are kept from earlier reads and may exceed the new region. For elements 11 to 20
    // the width is 20 - 11 + 1 = 10, so a kept factor of 16 is cut to 10 before it is offered.
    s.xrebin = std::clamp(s.xrebin, 1, xend - xstart + 1);
    s.yrebin = std::clamp(s.yrebin, 1, yend - ystart + 1);
    io_inpi(true, 1, xend - xstart + 1, true, "X REBIN NUMBER", xr_help, positive, s.xrebin,
            status);
    const std::string yr_help[] = {"Number of pixels for rebinning in Y-direction"};
    io_inpi(true, 1, yend - ystart + 1, true, "Y REBIN NUMBER", yr_help, positive, s.yrebin,
            status);
    if (status != st_good_value) {
      fio_close_dolv();
      return;
    }
    // Integer division drops an incomplete block at the end: 10 pixels summed in threes give 3
    // output pixels, and the tenth input pixel belongs to none of them.
    set.xnumdat = (xend - xstart + 1) / s.xrebin;
    set.ynumdat = (yend - ystart + 1) / s.yrebin;
    // The test is on the size after rebinning, so a large region can be made to fit by larger
    // factors as well as by nearer limits.
    if (set.xnumdat <= set.xmaxdat && set.ynumdat <= set.ymaxdat) break;
    io_write("WARNING: Dynamic arrays not large enough to hold requested image.", status);
    io_write("Redefine smaller region (or change array sizes).", status);
  }

  // The region holds the full file row length, the 1-based starts and the factors, but no ends.
  // How far the read goes follows from the output counts passed beside it.
  const FioDolvRegion region{s.xsize, xstart, ystart, s.xrebin, s.yrebin};
  if (!fio_read_dolv(region, set.xmaxdat, set.xnumdat, set.ynumdat, set.data, status)) {
    // A failed read leaves the set with size zero, so that partly filled data is not taken for an
    // image.
    set.xnumdat = set.ynumdat = 0;
    return;
  }
  // Each variance is set equal to the intensity of its pixel. The copy must follow the read, since
  // it takes the summed values.
  if (set.variances_exist && set.variances != nullptr)
    ma_rcopy(set.xmaxdat, set.ymaxdat, set.data, 1, 1, set.xnumdat, set.ynumdat, set.xmaxdat,
             set.ymaxdat, set.variances, status);
  // Axis values are block centres in input pixel units, where element 1 spans 0.0 to 1.0. With
  // xstart 11 and a factor of 4 the first block covers 10.0 to 14.0, so its centre is 10 + 0.5 * 4
  // = 12, and the next is 16.
  for (int i = 0; i < set.xnumdat; ++i)
    set.x_axis[i] = static_cast<float>(xstart - 1) + (static_cast<float>(i) + 0.5f) * s.xrebin;
  for (int j = 0; j < set.ynumdat; ++j)
    set.y_axis[j] = static_cast<float>(ystart - 1) + (static_cast<float>(j) + 0.5f) * s.yrebin;
  set.title = "Collagen";
  set.xlabel = "Columns";
  set.ylabel = "Rows";
  set.zlabel = "Intensity";
}
