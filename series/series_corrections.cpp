// Detector corrections of a file series.
#include "series/series_corrections.h"

#include <algorithm>
#include <new>
#include <string>

#include "detector/correction/detector_correction.h"
#include "detector/spline/spatial_correction.h"
#include "io_menus/gui_image_io.h"
#include "graphics/devices.h"
#include "graphics/workstations.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/value_input.h"
#include "maths/region_arithmetic.h"
#include "maths/region_check.h"
#include "plot/background.h"
#include "plot/page_control.h"
#include "series/file_series.h"
#include "series/series_kept.h"
#include "services/memory.h"
#include "services/row_blocks.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Used both for making the re-binning tables and for the direct re-binning, so the two routes work
// in blocks of the same height.
constexpr int spatial_rows_per_block = 40;
// Stands for 1 / 0 in the inverted flat field and caps the scaled multipliers. It is about half
// the largest float, so it is finite itself, but a scaler above about 2 would carry it to
// infinity.
constexpr float flat_zero_value = 1.7e38f;

// A reference into the kept series state: what is assigned through it is still there at the next
// use of the command.
VsoCorrectionSettings& vso_fs_correction_settings() { return vso_series_kept().corrections.settings; }
float& vso_fs_maximum_multiplier() { return vso_series_kept().corrections.maximum_multiplier; }

void warn(const char* line, int& status) {
  const std::string lines[1] = {line};
  gs_fwarning(lines, status);
}

void one_line(void (*show)(io_lines, int&), const char* line, int& status) {
  const std::string lines[1] = {line};
  show(io_lines(lines), status);
  gs_update(status);
}

// The pause lets the prompt be read; without a window there is nothing to read.
void pause_shown(float seconds, int& status) {
  if (dg_window_open()) io_sleep(seconds, status);
}

// The outcomes differ in what follows: not_read leaves the correction out and the series goes on,
// while wrong_size and failed end the preparation. Failed is the one that comes with a bad status.
enum class ImageRead { read, not_read, wrong_size, failed };

// Reads a correction image by name into `image`, one column and one row
// larger than the first image, so that a larger file shows its size. The
// axes, texts and pixel sizes it brings are not kept.
ImageRead read_correction(const char* title, const std::string& file_name,
                          const VsoSeriesCorrections& c, std::vector<float>& image,
                          int& status) {
  // For a first image of 2048 x 2048 the buffer is 2049 x 2049. These sizes have to agree with
  // those in allocate, which made the buffer.
  const int wx = c.row, wy = c.ynumdat + 1;
  std::vector<float> x_axis(static_cast<std::size_t>(wx)), y_axis(static_cast<std::size_t>(wy));
  const std::string prompt[2] = {title, "(click on \"HELP\" for list of formats)"};
  std::string name = file_name;
  VsoDataSet into = fio_scratch_set(wx, wy, x_axis.data(), y_axis.data(), image.data());
  const bool read = fio_gui_read(prompt, fio_given_file, name, into, status);
  // Tested before the result of the read, so that not_read implies a good status and the caller
  // can carry on after it.
  if (status != st_good_value) return ImageRead::failed;
  if (!read) return ImageRead::not_read;
  // A smaller image is refused as well as a larger one: the arithmetic pairs pixels one to one
  // over the whole first image.
  if (into.xnumdat != c.xnumdat || into.ynumdat != c.ynumdat) return ImageRead::wrong_size;
  return ImageRead::read;
}

// Room for (xnumdat + 1) x (ynumdat + 1) values, all zero. The factors are widened before the
// product, so a large image does not overflow int. Failure comes back as false, and the caller
// words the warning.
bool allocate(std::vector<float>& image, const VsoSeriesCorrections& c) {
  try {
    image.assign(static_cast<std::size_t>(c.row) * static_cast<std::size_t>(c.ynumdat + 1),
                 0.0f);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The scaled inverse of the flat field, the user asked for the limit when
// it held zeros.
bool scaled_inverse(std::vector<float>& flat, const VsoSeriesCorrections& c, bool scale,
                    float scaler, int& status) {
  // The inversion comes first because its result decides whether the user is asked for a limit at
  // all. Without zeros the kept maximum is still passed on below, but vso_fs_limit_flat does not
  // apply it.
  const bool zeros = vso_fs_invert_flat(c.xnumdat, c.ynumdat, c.row, flat.data());
  if (zeros) {
    warn("THE FLAT-FIELD CONTAINED ONE OR MORE ZEROS", status);
    const std::string help[1] = {"Enter maximum value to increase intensity"};
    const std::string range[1] = {"Enter real number within given range"};
    gs_inpr(true, 0.001f, 1.7e10f, true, "MAXIMUM MULTIPLER FOR FLAT-FIELD CORRECTION", help,
            range, vso_fs_maximum_multiplier(), status);
    // The status is left as it is, a cancel included; vso_fs_prepare_corrections turns the cancel
    // into a good status.
    if (status != st_good_value) return false;
  }
  vso_fs_limit_flat(c.xnumdat, c.ynumdat, c.row, scale, scaler, zeros,
                    vso_fs_maximum_multiplier(), flat.data());
  return true;
}

// The dark image is declared with its spare column and row, but the region is xnumdat x ynumdat
// from (1, 1), so the spare elements take no part.
void subtract_dark(const VsoSeriesCorrections& c, VsoDataSet& current, int& status) {
  ma_rsubtract(c.row, c.ynumdat + 1, 1, 1, c.xnumdat, c.ynumdat, c.dark.data(), current.xmaxdat,
               current.ymaxdat, current.data, status);
}

void multiply_flat(const VsoSeriesCorrections& c, VsoDataSet& current, int& status) {
  ma_rmultiply(c.row, c.ynumdat + 1, 1, 1, c.xnumdat, c.ynumdat, c.flat.data(),
               current.xmaxdat, current.ymaxdat, current.data, status);
}

// Dark current and flat field in one pass over the image, each pixel as
// the subtraction and then the multiplication give it.
void dark_and_flat(const VsoSeriesCorrections& c, VsoDataSet& current, int& status) {
  // Both regions are checked before a pixel changes, under the names of the two separate routines,
  // so a fault is reported as it would be from them. When a check fails the image stays untouched.
  if (!ma_regions_ok("Subroutine MA_RSUBTRACT V0.1", c.row, c.ynumdat + 1, current.xmaxdat,
                     current.ymaxdat, 1, 1, c.xnumdat, c.ynumdat, status) ||
      !ma_regions_ok("Subroutine MA_RMULTIPLY V0.1", c.row, c.ynumdat + 1, current.xmaxdat,
                     current.ymaxdat, 1, 1, c.xnumdat, c.ynumdat, status))
    return;
  const std::size_t row = static_cast<std::size_t>(c.row);
  const std::size_t width = static_cast<std::size_t>(current.xmaxdat);
  const int nx = c.xnumdat;
  // Rows are numbered from 1 and y1 belongs to the block, hence the y - 1 in the offsets.
  for_row_blocks(1, c.ynumdat, ma_block_rows(1, nx, sizeof(float)), [&](int y0, int y1) {
    for (int y = y0; y <= y1; ++y) {
      const float* d = c.dark.data() + static_cast<std::size_t>(y - 1) * row;
      const float* f = c.flat.data() + static_cast<std::size_t>(y - 1) * row;
      float* a = current.data + static_cast<std::size_t>(y - 1) * width;
      // With a pixel of 110, a dark value of 10 and a multiplier of 0.5 the result is 50. The dark
      // value must go first, since the multiplier belongs to the signal without it.
      for (int i = 0; i < nx; ++i) a[i] = (a[i] - d[i]) * f[i];
    }
  });
}

// The image re-binned through the distortion spline into the memory, which
// then holds it with the image's size and texts.
void correct_spatial(const VsoSeriesCorrections& c, VsoDataSet& current, VsoDataSet& memory,
                     int& status) {
  int block = spatial_rows_per_block;
  float overload = c.overload;
  // Cleared before the work and set again as the last step, so a failure between leaves the memory
  // marked as holding no image.
  memory.defined = false;
  // The tables are tried first; when they do not serve for this image, false comes back and the
  // spline is evaluated directly. Both calls pass the array size of `current` alone, so the
  // memory's arrays must have the same size.
  if (!vso_corr_spatial_prepared(c.rebin, current.xmaxdat, current.ymaxdat, current.x_axis,
                                 current.y_axis, current.data, overload, memory.x_axis,
                                 memory.y_axis, memory.data, status))
    vso_corr_spatial(true, c.function, current.xmaxdat, current.ymaxdat, current.x_axis,
                     current.y_axis, current.data, 1, 1, c.xnumdat, c.ynumdat, block, overload,
                     memory.x_axis, memory.y_axis, memory.data, status);
  if (status != st_good_value) return;
  memory.xnumdat = c.xnumdat;
  memory.ynumdat = c.ynumdat;
  memory.xstrelm = 1;
  memory.ystrelm = 1;
  memory.xendelm = c.xnumdat;
  memory.yendelm = c.ynumdat;
  memory.title = current.title;
  memory.xlabel = current.xlabel;
  memory.ylabel = current.ylabel;
  memory.zlabel = current.zlabel;
  // The re-binned pixels have the sizes given by the distortion function, not those of the image
  // that was read.
  memory.x_pixel_size = c.function.x_pixel_size;
  memory.y_pixel_size = c.function.y_pixel_size;
  memory.defined = true;
}

// The re-binning tables made once for the series from the first image's
// axes; every image with the same axes is re-binned through them. Where
// they cannot be made the images are re-binned directly, which then meets
// and reports any fault itself.
void prepare_spatial(VsoSeriesCorrections& c, const VsoDataSet& current) {
  // Noted before the attempt, because afterwards a position left by the attempt could not be told
  // from one that stood there already.
  const bool no_position = st_inq_position().find_first_not_of(' ') == std::string::npos;
  // A status of its own keeps a failure here from ending the series: the caller's status is not
  // touched.
  int prepared = st_good_value;
  vso_prepare_spatial_rebin(c.function, current.xmaxdat, current.ymaxdat, current.x_axis,
                            current.y_axis, 1, 1, c.xnumdat, c.ynumdat, spatial_rows_per_block,
                            c.rebin, prepared);
  if (prepared == st_good_value) return;
  // Partly made tables are dropped, which leaves correct_spatial to the direct route.
  c.rebin = VsoSpatialRebin{};
  if (no_position) st_def_system(prepared);
}

}  // namespace

// Works in place: 4 becomes 0.25 and a negative value stays negative. Elements of a row beyond
// xnumdat are not touched, so the spare column keeps what it held.
bool vso_fs_invert_flat(int xnumdat, int ynumdat, int row, float* flat) {
  bool zeros = false;
  for (int y = 0; y < ynumdat; ++y) {
    float* line = flat + static_cast<std::size_t>(y) * row;
    for (int x = 0; x < xnumdat; ++x) {
      if (line[x] == 0.0f) {
        line[x] = flat_zero_value;
        zeros = true;
      } else {
        line[x] = 1.0f / line[x];
      }
    }
  }
  return zeros;
}

// Expects the output of vso_fs_invert_flat and its result as `zeros`. With scaler 1000 and limit
// 5, a flat value of 100 has become 0.01 and scales to 10; it is cut to 5 if the field held a zero
// and stays 10 if not. A zero's 1.7e38 overflows in the scaling, is brought back to 1.7e38, and
// then becomes 5.
void vso_fs_limit_flat(int xnumdat, int ynumdat, int row, bool scale, float scaler, bool zeros,
                       float limit, float* flat) {
  for (int y = 0; y < ynumdat; ++y) {
    float* line = flat + static_cast<std::size_t>(y) * row;
    for (int x = 0; x < xnumdat; ++x) {
      // The product is kept finite: a zero's multiplier only meets the limit.
      if (scale) line[x] = std::min(line[x] * scaler, flat_zero_value);
      if (zeros && line[x] > limit) line[x] = limit;
    }
  }
}

// The stages run in the order vso_fs_correct uses later, and each changes the first image before
// the next correction file is read. A false return from a later stage can therefore leave
// `current` with the earlier corrections already applied.
bool vso_fs_prepare_corrections(VsoSeriesCorrections& c, VsoDataSet& current,
                                VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_FS_CORRECTIONS V0.4";
  if (st_bad(position, status)) return false;
  VsoCorrectionSettings& held = vso_fs_correction_settings();
  // Drops the images and tables of an earlier series, since an image left over would be applied
  // again: vso_fs_correct goes by whether the vectors are empty.
  c = VsoSeriesCorrections{};
  c.xnumdat = current.xnumdat;
  c.ynumdat = current.ynumdat;
  c.row = c.xnumdat + 1;
  c.overload = vso_read_correction_settings(held, status);
  // The form edits a copy, so a cancel or an input failure leaves the kept settings as they were.
  VsoCorrectionSettings edited = held;
  vso_inp_correction(edited.dark_current, edited.dark_current_file, edited.flat_field,
                     edited.flat_field_file, edited.scale, edited.scaler, edited.spatial,
                     edited.spatial_file, status);
  // Has to precede the general test, which would otherwise hand the cancel to the caller as a bad
  // status.
  if (status == st_escape_value) {
    st_def_system(status);
    return false;
  }
  if (status != st_good_value) return false;
  // Kept and written before the files are read, so the choices survive a file that then turns out
  // to be unusable.
  held = edited;
  vso_write_correction_settings(held, status);
  // Checked while the first image is still unchanged. The equal array sizes matter because
  // correct_spatial describes both data sets by the size of `current`.
  if (held.spatial && (memory.data == nullptr || memory.x_axis == nullptr ||
                       memory.y_axis == nullptr || memory.xmaxdat != current.xmaxdat ||
                       memory.ymaxdat != current.ymaxdat)) {
    warn("SPATIAL DISTORTION: THE MEMORY ARRAYS ARE NEEDED", status);
    return false;
  }

  if (held.dark_current) {
    if (!allocate(c.dark, c)) {
      warn("PROBLEM ALLOCATING MEMORY FOR DARK CURRENT IMAGE", status);
      return false;
    }
    one_line(gs_pprompt, "INPUT OF DARK CURRENT IMAGE", status);
    pause_shown(1.0f, status);
    io_write("INFO: Input of dark current image", status);
    switch (read_correction("SELECT DARK CURRENT FILE", held.dark_current_file, c, c.dark,
                            status)) {
      case ImageRead::failed:
        return false;
      case ImageRead::not_read:
        warn("PROBLEM INPUTTING THE DARK CURRENT IMAGE", status);
        // An empty vector is the sign for no dark image, so later images skip the subtraction too.
        c.dark = {};
        break;
      case ImageRead::wrong_size:
        warn("THE DARK CURRENT IMAGE IS THE WRONG SIZE", status);
        return false;
      case ImageRead::read:
        vso_fs_clear(status);
        io_write("INFO: Subtraction dark current", status);
        subtract_dark(c, current, status);
        break;
    }
  }
  if (status != st_good_value) return false;

  if (held.flat_field) {
    if (!allocate(c.flat, c)) {
      warn("PROBLEM ALLOCATING MEMORY FOR FLAT-FIELD IMAGE", status);
      return false;
    }
    one_line(gs_pprompt, "INPUT OF FLAT-FIELD IMAGE", status);
    pause_shown(1.0f, status);
    io_write("INFO: Input of flat-field image", status);
    switch (read_correction("SELECT FLAT FIELD FILE", held.flat_field_file, c, c.flat,
                            status)) {
      case ImageRead::failed:
        return false;
      case ImageRead::not_read:
        warn("PROBLEM INPUTTING THE FLAT-FIELD IMAGE", status);
        // Must be emptied: the buffer was filled with zeros and not inverted, and vso_fs_correct
        // would take its contents for multipliers.
        c.flat = {};
        break;
      case ImageRead::wrong_size:
        warn("THE FLAT-FIELD IMAGE IS THE WRONG SIZE", status);
        return false;
      case ImageRead::read:
        vso_fs_clear(status);
        one_line(gs_fprompt, "CALCULATING SCALED INVERSE OF FLAT-FIELD", status);
        // From here c.flat holds multipliers instead of the flat field, so later images need a
        // multiplication and no further inversion or question.
        if (!scaled_inverse(c.flat, c, held.scale, held.scaler, status)) {
          if (status == st_escape_value) st_def_system(status);
          return false;
        }
        io_write("INFO: Applying flat-field correction", status);
        multiply_flat(c, current, status);
        break;
    }
  }
  if (status != st_good_value) return false;

  if (held.spatial) {
    // A copy, so that the kept file name stays as the form left it.
    std::string name = held.spatial_file;
    int retstat = 0;
    vso_in_spatial(true, 100, 100, name, retstat, c.function, status);
    if (status != st_good_value) return false;
    // Trouble with the file can show in retstat while the status is good, so both are tested.
    if (retstat != 0) {
      warn("PROBLEM WITH SPATIAL DISTORTION FILE", status);
      return false;
    }
    c.spatial = true;
    one_line(gs_fprompt, "1ST IMAGE: CORRECTING SPATIAL DISTORTION", status);
    io_write("INFO: 1st image: Spatial distortion correction", status);
    // Comes before the first re-binning so that the first image can already use the tables.
    prepare_spatial(c, current);
    correct_spatial(c, current, memory, status);
    if (status != st_good_value) return false;
    // The variances of the memory do not describe the re-binned images.
    if (memory.variances_exist && memory.variances != nullptr)
      ma_rvalue(memory.xmaxdat, memory.ymaxdat, 1, 1, c.xnumdat, c.ynumdat, 0.0f,
                memory.variances, status);
    // The re-binned values are in `memory`, but callers go on with `current` as the description of
    // the image: vso_fsintegrate takes the pixel sizes for its geometry from there.
    current.x_pixel_size = c.function.x_pixel_size;
    current.y_pixel_size = c.function.y_pixel_size;
  }
  return status == st_good_value;
}

void vso_fs_correct(const VsoSeriesCorrections& c, VsoDataSet& current, VsoDataSet& memory,
                    int& status) {
  if (status != st_good_value) return;
  // With both images present one pass does the work of the two; the messages are the same as for
  // separate steps.
  if (!c.dark.empty() && !c.flat.empty()) {
    io_write("INFO: Subtracting dark current image", status);
    io_write("INFO: Applying flat-field correction", status);
    dark_and_flat(c, current, status);
  } else if (!c.dark.empty()) {
    io_write("INFO: Subtracting dark current image", status);
    subtract_dark(c, current, status);
  } else if (!c.flat.empty()) {
    io_write("INFO: Applying flat-field correction", status);
    multiply_flat(c, current, status);
  }
  // Comes last, as it re-bins the values already corrected in `current`. The result goes to
  // `memory`, which is why vso_fs_integrate_files takes its data from there when c.spatial is set.
  if (c.spatial) {
    one_line(gs_fprompt, "CORRECTING SPATIAL DISTORTION", status);
    io_write("INFO: Applying spatial distortion correction", status);
    correct_spatial(c, current, memory, status);
  }
}
