// The questions of "TIFF" and "IMAGEQUANT" input: the file name, the choice
// of the input region and re-binning (a form in the GUI, prompts at the
// keyboard) and the region kept for the run.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "formats/codecs/formats_kept.h"
#include "formats/codecs/stream_io.h"
#include "formats/codecs/tiff_reader.h"
#include "formats/dialogues/format_readers.h"
#include "gui/form_rows.h"
#include "gui/graphics_open.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "services/macros.h"
#include "services/file_names.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// The input region kept for the run, in pixels of the file's image (Y
// upwards from its bottom row). An end of 0 stands for the image's own
// width or length, so that files read without the dialogue are read whole
// until a region is chosen.
FioInputRegion& kept_region() { return vso_formats_kept().tiff_region; }

int clamp_int(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}

// The last pixel that the arrays can hold from `start` on at `factor`.
int last_that_fits(int start, int maxdat, int factor) {
  return clamp_int(static_cast<std::int64_t>(start) + static_cast<std::int64_t>(maxdat) * factor - 1);
}

void close_input() {
  int result = 0;
  fio_fileclosec(fio_input_stream, result);
}
// The region and re-binning form of the GUI; false when it was cancelled.
bool region_form(int width, int length, int xmaxdat, int ymaxdat, int& status) {
  FioInputRegion& kept = kept_region();
  static const std::string title[] = {"INPUT REGION AND RE-BIN FACTOR FORM"};
  static const std::string help[] = {
      "This form allows you to specify the size and position of",
      "the region of data to be input, and if required to re-bin",
      "the raw data on input. These options allow handling of very",
      "large images, by working on sub-regions, or by working at",
      "reduced resolution. By default the whole of the image will be",
      "input at full resolution (provided that the program arrays",
      "are large enough).",
      "",
      "Take care to define valid regions e.g. The end pixel must",
      "be greater of equal to the start pixel in each dimension.",
  };
  while (true) {
    // The form opens on the whole image (as much of it as the arrays hold)
    // at full resolution, whatever was chosen before.
    kept = FioInputRegion{1, 1, std::min(width, xmaxdat), std::min(length, ymaxdat), 1, 1};
    std::array<GsFormRow, 6> rows = {
        gs_integer_row("X-START", "LEFT-HAND PIXEL INPUT LIMIT",
                       "Enter number of horizontal pixel for left limit of input region", true,
                       1, width, kept.xstart),
        gs_integer_row("Y-START", "LOWER PIXEL INPUT LIMIT",
                       "Enter number of vertical pixel for lower limit of input region", true, 1,
                       length, kept.ystart),
        gs_integer_row("X-END", "RIGHT-HAND PIXEL INPUT LIMIT",
                       "Enter number of horizontal pixel for right limit of input region", true,
                       1, width, kept.xend),
        gs_integer_row("Y-END", "UPPER PIXEL INPUT LIMIT",
                       "Enter number of vertical pixel for upper limit of input region", true, 1,
                       length, kept.yend),
        gs_integer_row("X RE-BIN", "HORIZONTAL RE-BIN FACTOR",
                       "Enter number of horizontal raw data pixels to be re-binned into one pi",
                       true, 1, width, kept.xfactor),
        gs_integer_row("Y RE-BIN", "VERTICAL RE-BIN FACTOR",
                       "Enter number of vertical raw data pixels to be re-binned into one pixe",
                       true, 1, length, kept.yfactor)};
    int result = 0;
    gs_form_rows(title, help, rows, result, status);
    if (status != st_good_value || result == -1) return false;
    kept = FioInputRegion{rows[0].integer_value, rows[1].integer_value, rows[2].integer_value,
                          rows[3].integer_value, rows[4].integer_value, rows[5].integer_value};
    if (kept.xend < kept.xstart || kept.yend < kept.ystart) {
      const std::string warning[] = {"INPUT REGION IMPOSSIBLY DEFINED"};
      gs_fwarning(warning, status);
    } else if ((kept.xend - kept.xstart + 1) / kept.xfactor > xmaxdat ||
               (kept.yend - kept.ystart + 1) / kept.yfactor > ymaxdat) {
      const std::string warning[] = {"INPUT REGION TOO LARGE FOR ARRAYS"};
      gs_fwarning(warning, status);
    } else {
      return true;
    }
  }
}

// The six region prompts of the keyboard; false when the status went bad.
bool region_prompts(int width, int length, int xmaxdat, int ymaxdat, int& status) {
  FioInputRegion& kept = kept_region();
  static const std::string x_rebin_help[] = {"Number of pixels for rebinning in X-direction"};
  static const std::string y_rebin_help[] = {"Number of pixels for rebinning in Y-direction"};
  static const std::string rebin_error[] = {"Number of pixels must be postive"};
  static const std::string pixel_help[] = {"Enter number of pixel of region of image to input"};
  static const std::string pixel_error[] = {"Value must be within given range"};
  while (true) {
    kept.xfactor = std::clamp(kept.xfactor, 1, width);
    kept.yfactor = std::clamp(kept.yfactor, 1, length);
    io_inpi(true, 1, width, true, "X REBIN NUMBER", x_rebin_help, rebin_error, kept.xfactor,
            status);
    io_inpi(true, 1, length, true, "Y REBIN NUMBER", y_rebin_help, rebin_error, kept.yfactor,
            status);
    io_inpi(false, 0, 0, true, "LEFT-HAND PIXEL OF IMAGE REGION", pixel_help, pixel_error,
            kept.xstart, status);
    io_inpi(false, 0, 0, true, "LOWER PIXEL OF IMAGE REGION", pixel_help, pixel_error,
            kept.ystart, status);
    const int x_limit = last_that_fits(kept.xstart, xmaxdat, kept.xfactor);
    const int y_limit = last_that_fits(kept.ystart, ymaxdat, kept.yfactor);
    kept.xend = std::min(width, x_limit);
    kept.yend = std::min(length, y_limit);
    io_inpi(true, kept.xstart, x_limit, true, "RIGHT-HAND PIXEL OF IMAGE REGION", pixel_help,
            pixel_error, kept.xend, status);
    io_inpi(true, kept.ystart, y_limit, true, "UPPER PIXEL OF IMAGE REGION", pixel_help,
            pixel_error, kept.yend, status);
    if (status != st_good_value) return false;
    if ((static_cast<std::int64_t>(kept.xend) - kept.xstart + 1) / kept.xfactor <= xmaxdat &&
        (static_cast<std::int64_t>(kept.yend) - kept.ystart + 1) / kept.yfactor <= ymaxdat)
      return true;
    io_write("WARNING: Program arrays are not large enough to hold requested image.", status);
    io_write("Redefine smaller region (or change array sizes).", status);
  }
}

// Opens the file at the keyboard, asking until it opens; false after an
// escape or a failed "~" translation (retstat set).
bool open_asked(std::string& file_name, int& retstat, int& status) {
  static const std::string help[] = {"Name of tiff file containing image"};
  static const std::string errors[] = {"Unacceptable input"};
  IoRefusedLine refused;
  while (true) {
    io_inpc(true, "DATA FILE NAME", help, errors, 1, file_name, status);
    if (status != st_good_value) {
      retstat = 1;
      return false;
    }
    int translated = 0;
    std::string path;
    io_trans_path(file_name, translated, path, status);
    if (translated != 0) {
      retstat = translated;
      return false;
    }
    file_name = path;
    int result = 0, id = 0;
    fio_fileopen(file_name, "READ", result, id, status);
    if (status != st_good_value) return false;
    if (result == 0) return true;
    if (!io_retype_name("Error in opening file, Please retype name", "DATA FILE NAME", refused,
                        status)) {
      retstat = 1;
      return false;
    }
  }
}

}  // namespace

void fio_in_iq(bool mirror, bool square_law, FioInputRead& read, VsoDataSet& set, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_IQ V0.12";
  if (st_bad(position, status)) return;
  FioInputRegion& kept = kept_region();
  if (set.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (set.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  const int xmaxdat = set.xmaxdat, ymaxdat = set.ymaxdat;

  read.retstat = 1;
  if (read.gui) {
    int result = 0, id = 0;
    fio_fileopen(read.file_name, "READ", result, id, status);
    if (status != st_good_value || result != 0) return;
  } else if (!open_asked(read.file_name, read.retstat, status)) {
    return;
  }
  read.retstat = 1;
  int width = 0, length = 0;
  const int found = fio_iq_image_size(width, length, status);
  if (found == 1 && read.gui) {
    const std::string warning[] = {"THE FILE IS EMPTY"};
    gs_fwarning(warning, status);
  } else if (found == 2 && status == st_good_value) {
    if (read.gui) {
      const std::string warning[] = {"IMAGE SIZE NOT RETURNED FROM FILE"};
      gs_fwarning(warning, status);
    } else {
      io_write("WARNING: Image size not returned from file", status);
    }
  }
  if (found != 0) return;

  if (read.input_options && (read.gui ? !region_form(width, length, xmaxdat, ymaxdat, status)
                                      : !region_prompts(width, length, xmaxdat, ymaxdat, status)))
    return close_input();
  vso_formats_kept().input_image = {width, length};
  // The region kept is the one chosen: what this file and these arrays
  // allow of it is this read's alone, so a smaller file does not shrink the
  // region of the files after it.
  FioInputRegion region = kept;
  if (!read.input_options) {
    region.xend = std::min(region.xend == 0 ? width : region.xend,
                           last_that_fits(kept.xstart, xmaxdat, kept.xfactor));
    region.yend = std::min(region.yend == 0 ? length : region.yend,
                           last_that_fits(kept.ystart, ymaxdat, kept.yfactor));
  }

  if (read.gui) {
    const std::string prompt[] = {"INPUTTING DATA FROM FILE"};
    gs_fprompt(prompt, status);
    gs_update(status);
  }
  FioImageView view = fio_image_view(set);
  fio_read_iq_region(mirror, square_law, view, region, read.file_name, read.retstat, status);
  fio_take_view(view, set);
}
