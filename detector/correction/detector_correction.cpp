// Detector corrections: their settings, form and application to the
// current data.
#include "detector/correction/detector_correction.h"

#include <algorithm>
#include <array>

#include "detector/detector_kept.h"
#include "detector/spline/distortion_function.h"
#include "detector/spline/spatial_correction.h"
#include "io_menus/gui_image_io.h"
#include "gui/form_rows.h"
#include "gui/forms.h"
#include "gui/graphics_open.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "maths/region_arithmetic.h"
#include "plot/background.h"
#include "services/memory.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "services/tokens.h"

namespace {

// Used whenever the inquiry for the over-load key reports a non-zero result; the kept record
// starts from the same number.
constexpr float default_overload = 100000.0f;
constexpr int form_input_file = 7;  // a file name chosen with the file selection

// The key's own result is dropped, so a failure to store shows only through the status.
void set_text(std::string_view key, const std::string& value, int& status) {
  int result = 0;
  const int length = slen(value);
  io_set_keyvalue(key, length, value, result, status);
}

// The caller's value is replaced only when the inquiry gives result 0, so an absent key leaves the
// held name standing. A negative length counts as 0 and gives an empty name.
void inq_text(std::string_view key, std::string& value, int& status) {
  int length = 0, result = 0;
  std::string text;
  io_inq_keyvalue(key, length, text, result, status);
  if (result == 0) value = text.substr(0, static_cast<std::size_t>(std::max(0, length)));
}

// A prompt in the GUI region, shown at once.
void prompt(std::initializer_list<std::string> lines, int& status) {
  const std::vector<std::string> text(lines);
  gs_fprompt(text, status);
  gs_update(status);
}

void warning(const std::string& line, int& status) {
  const std::string text[] = {line};
  gs_fwarning(text, status);
}

// Zero variances over the defined size: after a correction the old ones
// no longer describe the values.
void clear_variances(VsoDataSet& set) {
  // Sets without variances are left alone, so the corrections can call this unconditionally.
  if (!set.variances_exist || set.variances == nullptr) return;
  // Rows lie xmaxdat apart but only the first xnumdat values of each are cleared: with xmaxdat
  // 2048, row 3 starts at offset 4096.
  for (int y = 1; y <= set.ynumdat; ++y)
    std::fill_n(set.variances + static_cast<std::size_t>(y - 1) * set.xmaxdat, set.xnumdat, 0.0f);
}

// Compares defined sizes, not regions of interest; equal sizes pass. Both images are taken to
// start at pixel (1, 1).
bool covers(const VsoDataSet& image, const VsoDataSet& current) {
  return image.xnumdat >= current.xnumdat && image.ynumdat >= current.ynumdat;
}

// A correction image into the memory through the GUI input.
void input_image(const char* title, const std::string& offered, const std::string& file_name,
                 VsoDataSet& memory, int& status) {
  const std::string lines[] = {title, "(click on \"HELP\" for list of formats)"};
  // The name from the settings wins, and the caller's file name serves only when that one is
  // empty. This is a local copy, so a change to it during input reaches neither of them.
  std::string name = offered.empty() ? file_name : offered;
  // Cleared before the read, because the caller tests this flag to learn whether an image arrived;
  // a cancelled or failed read leaves it false.
  memory.defined = false;
  // The read fills a copy of the record, so sizes and region are taken over only on success. The
  // copy points at the same pixels, which a failed read can already have changed.
  VsoDataSet read = memory;
  const bool defined = fio_gui_read(lines, 0, name, read, status);
  if (!defined || status != st_good_value) return;
  // The region becomes the whole image read, in inclusive coordinates counted from 1.
  read.xstrelm = read.ystrelm = 1;
  read.xendelm = read.xnumdat;
  read.yendelm = read.ynumdat;
  read.defined = true;
  memory = read;
}

void file_prompt(const char* first, const std::string& name, int& status) {
  // Only the displayed name is cut to 70 characters; the read gets the full one.
  prompt({first, " ", name.substr(0, 70), " ", " ", " "}, status);
}

}  // namespace

float vso_read_correction_settings(VsoCorrectionSettings& s, int& status) {
  float overload = default_overload;
  int result = 0;
  io_inq_rkeyvalue("#OVERLOAD_VALUE", overload, result, status);
  // Must be tested before the next inquiry, which reuses the same result variable.
  if (result != 0) overload = default_overload;
  io_inq_lkeyvalue("DARK_CURRENT_CORRECTION", s.dark_current, result, status);
  inq_text("DARK_CURRENT_FILE", s.dark_current_file, status);
  io_inq_lkeyvalue("FF_CORRECTION", s.flat_field, result, status);
  inq_text("FF_FILE", s.flat_field_file, status);
  io_inq_lkeyvalue("FF_SCALE", s.scale, result, status);
  io_inq_rkeyvalue("FF_SCALER", s.scaler, result, status);
  io_inq_lkeyvalue("SD_CORRECTION", s.spatial, result, status);
  inq_text("SD_FILE", s.spatial_file, status);
  return overload;
}

// Uses the same keys as the read function, so the two must change together. The over-load value is
// not among them: it is only read here.
void vso_write_correction_settings(const VsoCorrectionSettings& s, int& status) {
  int result = 0;
  io_set_lkeyvalue("DARK_CURRENT_CORRECTION", s.dark_current, result, status);
  set_text("DARK_CURRENT_FILE", s.dark_current_file, status);
  io_set_lkeyvalue("FF_CORRECTION", s.flat_field, result, status);
  set_text("FF_FILE", s.flat_field_file, status);
  io_set_lkeyvalue("FF_SCALE", s.scale, result, status);
  io_set_rkeyvalue("FF_SCALER", s.scaler, result, status);
  io_set_lkeyvalue("SD_CORRECTION", s.spatial, result, status);
  set_text("SD_FILE", s.spatial_file, status);
}

void vso_inp_correction(bool& dark_current, std::string& dark_current_file, bool& flat_field,
                        std::string& flat_field_file, bool& scale, float& scaler, bool& spatial,
                        std::string& spatial_file, int& status) {
  if (st_bad("Subroutine VSO_INP_CORRECTION V0.3", status)) return;
  static const std::string title[] = {"CONTROL OF DETECTOR", "DISTORTION CORRECTIONS"};
  static const std::string explanation[] = {"Control of dark current, flat-field, and",
                                            "spatial distortion correction"};
  // The order of the rows is fixed by the indices used after the form: inserting or moving a row
  // means renumbering the copies from rows[0] to rows[7], and each must read the member matching
  // its row's kind.
  std::array<GsFormRow, 8> rows = {
      gs_logical_row("DARK CURRENT", "SUBTRACT DARK CURRENT IMAGE",
                     "Enter \"YES\" to input a dark currentimage and subtract from the data im",
                     dark_current),
      gs_text_row("DC FILE", "NAME OF DARK CURRENT FILE",
                  "Select file containing the dark current image for subtraction",
                  form_input_file, dark_current_file),
      gs_logical_row("FLAT-FIELD", "APPLY FLAT FIELD CORRECTION",
                     "Enter \"YES\" to input a flat fieldimage and apply a correction",
                     flat_field),
      gs_text_row("FF FILE", "NAME OF FLAT-FIELD FILE",
                  "Select file containing the flat-fieldimage for correction", form_input_file,
                  flat_field_file),
      gs_logical_row("FF SCALE", "APPLY SCALING AFTER FLAT FIELD CORRECTION",
                     "Enter \"YES\" to multiply correctedimage by the user controlled scale fa",
                     scale),
      gs_real_row("FF MULTIPLIER", "FLAT FIELD MULTIPLIER TO APPLY",
                  "Scale factor to multiple imageafter flat-field correction", true, 0.0001f,
                  1.0e16f, scaler),
      gs_logical_row("SPATIAL DIS.", "APPLY SPATIAL DISTORTION CORRECTION",
                     "Enter \"YES\" to input a spatial distortion defining function and apply",
                     spatial),
      gs_text_row("SD FILE", "NAME OF SPATIAL DISTORTION FILE",
                  "Select file containing the spatial distortion defining function",
                  form_input_file, spatial_file)};
  int result = 0;
  gs_form_rows(title, explanation, rows, result, status);
  if (status != st_good_value) return;
  // A result of -1 is the cancel. Leaving before the copies below is what keeps the caller's
  // values unchanged.
  if (result == -1) {
    status = st_escape_value;
    return;
  }
  dark_current = rows[0].logical_value;
  dark_current_file = rows[1].text_value;
  flat_field = rows[2].logical_value;
  flat_field_file = rows[3].text_value;
  scale = rows[4].logical_value;
  scaler = rows[5].real_value;
  spatial = rows[6].logical_value;
  spatial_file = rows[7].text_value;
}

// True says only that the sizes matched; a failure in the arithmetic shows in the status, so
// callers need both.
bool vso_subtract_dark(VsoDataSet& current, const VsoDataSet& dark, int& status) {
  if (!covers(dark, current)) return false;
  // Each array is passed with its own allocated size, since row lengths may differ. For data of
  // 1000 x 1000 and a dark image of 1024 x 1024, dark pixels 1 to 1000 on each axis are used and
  // the rest ignored.
  ma_rsubtract(dark.xmaxdat, dark.ymaxdat, 1, 1, current.xnumdat, current.ynumdat, dark.data,
               current.xmaxdat, current.ymaxdat, current.data, status);
  clear_variances(current);
  return true;
}

bool vso_divide_flat(VsoDataSet& current, const VsoDataSet& flat, bool scale, float scaler,
                     int& status) {
  if (!covers(flat, current)) return false;
  ma_rdivide(flat.xmaxdat, flat.ymaxdat, 1, 1, current.xnumdat, current.ynumdat, flat.data,
             current.xmaxdat, current.ymaxdat, current.data, status);
  clear_variances(current);
  // The multiplier follows the division in place: 500 over a flat value of 2 gives 250, and a
  // scaler of 1000 then gives 250000.
  if (scale && status == st_good_value)
    ma_rcmult(current.xmaxdat, current.ymaxdat, 1, 1, current.xnumdat, current.ynumdat, scaler,
              current.data, status);
  return true;
}

void vso_gui_correction(std::string& file_name, VsoDataSet& current, VsoDataSet& memory,
                        int& status) {
  static constexpr const char* position = "Subroutine VSO_GUI_CORRECTION V0.8";
  if (!vso_dimensions_ok(position, current, status)) return;

  // References into the record of the run, so the form's answers remain there for the next entry.
  // Keys that are present replace the held values before the form opens.
  VsoCorrectionSettings& held = vso_detector_kept().correction;
  float& overload = vso_detector_kept().correction_overload;
  overload = vso_read_correction_settings(held, status);
  vso_inp_correction(held.dark_current, held.dark_current_file, held.flat_field,
                     held.flat_field_file, held.scale, held.scaler, held.spatial,
                     held.spatial_file, status);
  // A cancel ends here, before any key is written or any pixel is touched, and its status is
  // handed to st_def_system instead of the caller.
  if (status == st_escape_value) {
    st_def_system(status);
    return;
  }
  if (status != st_good_value) return;
  vso_write_correction_settings(held, status);
  // The confirmed settings are already stored at this point; without a memory array there is
  // nowhere to read an image or re-bin into.
  if (memory.data == nullptr) return;

  // The dark current goes first because the order changes the result: 1100 with dark 100 and flat
  // 2 gives (1100 - 100) / 2 = 500, while dividing first would give 550 - 100 = 450.
  if (held.dark_current) {
    file_prompt("INPUT OF DARK CURRENT FROM FILE:", held.dark_current_file, status);
    io_sleep(2.0f, status);
    input_image("SELECT DARK CURRENT FILE", held.dark_current_file, file_name, memory, status);
    // A read that gives no image with a good status skips just this correction, and the command
    // goes on to the next.
    if (memory.defined && status == st_good_value) {
      // Tested here to word the warning; vso_subtract_dark makes the same test, which is why its
      // return value can be ignored below.
      if (!covers(memory, current)) {
        warning("DARK CURRENT IMAGE SMALLER THAN THE DATA: NOT SUBTRACTED", status);
      } else {
        gs_background(status);
        prompt({"SUBTRACTING DARK CURRENT"}, status);
        vso_subtract_dark(current, memory, status);
      }
    }
  }
  if (status != st_good_value) return;

  if (held.flat_field) {
    file_prompt("INPUT OF FLAT-FIELD FROM FILE:", held.flat_field_file, status);
    io_sleep(3.0f, status);
    // Reads over the dark image in the same memory set, which is possible only because the
    // subtraction is finished by now.
    input_image("SELECT FLAT FIELD FILE", held.flat_field_file, file_name, memory, status);
    if (memory.defined && status == st_good_value) {
      if (!covers(memory, current)) {
        warning("FLAT-FIELD IMAGE SMALLER THAN THE DATA: NOT APPLIED", status);
      } else {
        gs_background(status);
        prompt({"APPLYING FLAT-FIELD"}, status);
        if (held.scale) prompt({"APPLYING SCALE FACTOR"}, status);
        vso_divide_flat(current, memory, held.scale, held.scaler, status);
      }
    }
  }
  // Corrections already made stay in the current data when the command stops here or at a later
  // step.
  if (status != st_good_value || !held.spatial) return;

  prompt({"INPUTTING SPATIAL DISTORTION FUNCTION"}, status);
  VsoDistortionFunction function;
  int retstat = 0;
  // A copy, so that the kept setting does not follow any change the input makes to the name.
  std::string spline_file = held.spatial_file;
  vso_in_spatial(true, 100, 100, spline_file, retstat, function, status);
  if (status != st_good_value) return;
  // These three codes come with a good status, so they are tested separately; each ends the
  // command with the data not re-binned.
  if (retstat == 1) return warning("TOO MANY COEFFICIENTS", status);
  if (retstat == 2) return warning("WRONG TYPE OF FILE", status);
  if (retstat == 3) return warning("PROBLEM OPENNING FILE", status);

  prompt({"CALCULATING CORRECTION TRANSFORMATION", "(ORIGINAL DATA TRANSFERRED TO THE MEMORY)"},
         status);
  int block = 160;
  // The kept over-load value is passed through a copy and so cannot be altered by the correction.
  float used_overload = overload;
  // Reads the current set and writes into the memory's axes and pixels, replacing any dark or flat
  // image there. Only the current set's dimensions are passed, so the memory arrays must have room
  // for the same layout.
  vso_corr_spatial(true, function, current.xmaxdat, current.ymaxdat, current.x_axis,
                   current.y_axis, current.data, current.xstrelm, current.ystrelm,
                   current.xendelm, current.yendelm, block, used_overload, memory.x_axis,
                   memory.y_axis, memory.data, status);
  if (status != st_good_value) {
    // The memory holds a part-made result: it is no data set.
    memory.defined = false;
    return;
  }
  // The corrected image keeps the input's size and region.
  vso_copy_frame(current, memory);
  // Set after the frame is copied, so that the pixel sizes of the distortion function are the ones
  // that stand.
  memory.x_pixel_size = function.x_pixel_size;
  memory.y_pixel_size = function.y_pixel_size;
  memory.defined = true;
  clear_variances(memory);
  // Comes last, once the memory describes a complete data set; until this exchange the current set
  // still holds the image as it was before re-binning.
  vso_swap_sets(current, memory);
  prompt({"CORRECTION COMPLETE"}, status);
}
