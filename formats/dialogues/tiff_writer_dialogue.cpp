// The questions of "TIFF INTEGERS" output: the file name, the pixel type and
// the range of values scaled onto the integers.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats/codecs/formats_kept.h"
#include "formats/codecs/output_names.h"
#include "formats/codecs/tiff_writer.h"
#include "formats/dialogues/format_writers.h"
#include "gui/file_selection.h"
#include "gui/graphics_open.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/value_input.h"
#include "services/binary_arrays.h"
#include "services/byte_order.h"
#include "services/file_names.h"
#include "services/menu_choice.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"
#include "services/tokens.h"

namespace {

// Collects what is needed to write a region of an image as a TIFF file, checks it, and passes it
// to the file writer. The keyboard route asks for a name and a pixel type, while the GUI route
// asks only for a name and keeps the caller's type. Integer types then need a range of values to
// scale, found from the data and offered as defaults. The chosen name and the answer about the
// proposed name are kept for the run. The type must be settled before the size check and the range
// questions, since both depend on it.
constexpr int record_length = fio_tiff_header_length;
// Outer bound offered for typed limits, kept below the largest single precision value of about
// 3.4e38.
constexpr float huge_real = 1.7e38f;

using TiffOutputState = VsoFormatsKept::TiffOutputState;
TiffOutputState& tiff_output() { return vso_formats_kept().tiff_output; }

// Keyboard: the file name and the pixel type (written back to `bits`).
bool ask_name_and_type(int& bits, int& status) {
  static const std::string name_help[] = {"Name of file to contain image data in TIFF format"};
  static const std::string name_error[] = {"Unacceptable input"};
  io_inpc(true, "NAME OF TIFF OUTPUT FILE", name_help, name_error, 11, tiff_output().file_name,
          status);
  static const std::string choices[] = {"1 BYTE UNSIGNED INTEGERS", "2 BYTE UNSIGNED INTEGERS",
                                        "4 BYTE FLOATING POINT REALS"};
  static const std::string help[] = {
      "Enter data type to output for the pixel data. At present the following",
      "options are available:",
      "",
      "   1 BYTE UNSIGNED INTEGERS: 8 bits per pixel \"grey-scale\", suitable",
      "       for \"xv\" and many other \"image\" display programs.",
      "",
      "   2 BYTE UNSIGNED INTEGERS: 16 bits per pixel \"grey-scale\", suitable",
      "       for more \"scientific\" use, not suitable for \"xv\".",
      "   4 BYTE FLOATING POINT REALS: suitablefor temporary storage.",
  };
  static const std::string errors[] = {"ENTER ONE OF AVAILABLE CHOICES"};
  // Runs parallel to the list of choices, so both must keep the same order. The negative entry
  // marks floating point pixels, and its size is the bit count.
  static constexpr int choice_bits[] = {8, 16, -32};
  const std::string initial = bits == 8 ? choices[0] : bits == 16 ? choices[1] : choices[2];
  std::string choice = initial;
  // An answer of "null" is asked again, and the proposal is restored first because the menu writes
  // its answer into the same variable.
  do {
    choice = initial;
    io_menu(true, "DATA TYPE FOR PIXEL VALUES", help, errors, choices, 3, choice, status);
  } while (status == st_good_value && choice == "null");
  if (status != st_good_value) return false;
  // The answer is compared in upper case, and the matching index gives the bits. If nothing
  // matches, the caller's value stays.
  for (int i = 0; i < 3; ++i)
    if (io_upper(choice) == choices[i]) bits = choice_bits[i];
  return true;
}

// GUI: the proposed name confirmed, or a name chosen with the tool.
bool choose_file_gui(const std::string& input_file, int& status) {
  std::string proposed;
  io_outfile(false, input_file, ".tif", "data.tif", proposed, status);
  const std::string help[] = {proposed, "is the default file for output in TIFF format.",
                              "If this file is appropriate enter \"YES\". If you want",
                              "to use a different file, enter \"NO\"."};
  static const std::string errors[] = {"Enter \"YES\" or \"NO\""};
  // The prompt edits a copy, so an escape or error leaves the remembered answer unchanged.
  bool use_it = tiff_output().use_proposed;
  gs_inpl(false, false, true, true, fio_use_prompt("USE:  ", proposed, 74), help, errors, use_it,
          status);
  if (status != st_good_value) return false;
  tiff_output().use_proposed = use_it;
  if (use_it) {
    tiff_output().file_name = proposed;
    return true;
  }
  static const std::string titles[] = {"SELECT OUTPUT FILE FOR", "TIFF FORMAT"};
  static const std::string info[] = {"Use the file selection tool to select a directory",
                                     "and an output file to contain the data, storage in",
                                     "TIFF format. Normally such a file ends",
                                     "with the extension \".tif\" or \".tiff\"."};
  int selected = 0;
  // The selection tool works directly on the remembered name. Only a result of 0 with a good
  // status lets the output go on.
  gs_fileselection(titles, info, 3, 0, selected, tiff_output().file_name, status);
  return status == st_good_value && selected == 0;
}

// The range of values scaled onto 0..255 or 0..65535. The upper limit must
// lie above the lower one, or there is no scale.
bool ask_limits(bool gui, int bits, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm,
                int xendelm, int yendelm, const float* data, float& lower, float& upper,
                int& status) {
  float data_min = 0.0f, data_max = 0.0f;
  io_rminmax(xmaxdat, ymaxdat, data, xstrelm, ystrelm, xendelm, yendelm, data_min, data_max,
             status);
  if (data_max < data_min) data_min = data_max = 0.0f;  // no finite values
  char line[64];
  std::snprintf(line, sizeof line, "INFO: Data minimum value = %14.7g", static_cast<double>(data_min));
  io_write(line, status);
  std::snprintf(line, sizeof line, "INFO: Data maximum value = %14.7g", static_cast<double>(data_max));
  io_write(line, status);
  // Both prompt functions take the same arguments, so one pointer serves the GUI and the keyboard.
  const auto ask = gui ? gs_inpr : io_inpr;
  static const std::string errors[] = {"Enter a valid real number"};
  static const std::string lower_help[] = {"Enter lowest value to be scaled to output range"};
  static const std::string upper_help[] = {"Enter Highest value to be scaled to output range"};
  // Zero is proposed unless the data go below it: data from 3 to 100 give 0, data from -5 to 100
  // give -5.
  lower = data_min < 0.0f ? data_min : 0.0f;
  ask(true, -huge_real, data_max, true, "LOWER LIMIT OF RANGE", io_lines(lower_help),
      io_lines(errors), lower, status);
  // For 16 bits the proposal is at least 65535, so with a lower limit of 0 data reaching only 1200
  // are not stretched but keep their values. For 8 bits the data maximum is used.
  upper = bits == 8 ? data_max : std::max(data_max, 65535.0f);
  // Keeps the proposal above the lower limit, as for an image of zeros, where 0 becomes 1. The
  // relative part matters for large values: at 1e9 adding 1 would vanish in single precision, but
  // the step there is about 1000.
  if (upper <= lower) upper = lower + std::max(1.0f, std::fabs(lower) * 1.0e-6f);
  while (status == st_good_value) {
    // The prompt's range includes the lower limit itself, so an equal answer can get through and
    // is caught by the test below, which asks again with a fresh proposal.
    ask(true, lower, huge_real, true, "UPPER LIMIT OF RANGE", io_lines(upper_help),
        io_lines(errors), upper, status);
    if (status != st_good_value || upper > lower) break;
    io_write("WARNING: The upper limit must be above the lower limit", status);
    upper = lower + std::max(1.0f, std::fabs(lower) * 1.0e-6f);
  }
  return status == st_good_value;
}

}  // namespace

void fio_out_tiff(bool gui, const std::string& input_file, const FioWriteView& view,
                  int& bits_per_sample, int& status) {
  static constexpr const char* position = "Subroutine FIO_OUT_TIFF V0.9";
  if (st_bad(position, status)) return;
  if (view.xmaxdat < 1) return st_set(vso_bad_xdim, position, status);
  if (view.ymaxdat < 1) return st_set(vso_bad_ydim, position, status);
  if (bits_per_sample != 8 && bits_per_sample != 16 && bits_per_sample != -32)
    return st_set(vso_bad_xinteger, position, status);
  // Regions count pixels from 1 and include both ends, so a single pixel has equal start and end.
  if (view.xstrelm < 1 || view.xendelm > view.xmaxdat || view.xstrelm > view.xendelm)
    return st_set(vso_bad_xregion, position, status);
  if (view.ystrelm < 1 || view.yendelm > view.ymaxdat || view.ystrelm > view.yendelm)
    return st_set(vso_bad_yregion, position, status);

  if (gui ? !choose_file_gui(input_file, status) : !ask_name_and_type(bits_per_sample, status))
    return;
  // Taken only after the questions, because the keyboard may have changed the type.
  const int bits = bits_per_sample;
  const int bytes_per_pixel = std::abs(bits) / 8;
  const int width = view.xendelm - view.xstrelm + 1, height = view.yendelm - view.ystrelm + 1;
  // The sum is done in double because the product can overflow an int. The bound is the largest
  // 32-bit offset a classic TIFF file can hold: 40000 by 30000 pixels pass at 2 bytes each (2.4e9)
  // but not at 4 (4.8e9).
  if (record_length + static_cast<double>(bytes_per_pixel) * width * height > 4294967295.0) {
    io_write("WARNING: The region is too large for one TIFF file", status);
    return;
  }
  float lower = 0.0f, upper = 0.0f;
  // Floating point pixels are not scaled, so no range is asked and both limits stay 0.
  if (bits > 0 && !ask_limits(gui, bits, view.xmaxdat, view.ymaxdat, view.xstrelm, view.ystrelm,
                              view.xendelm, view.yendelm, view.data, lower, upper, status))
    return;

  int translated = 0;
  std::string name;
  // The translated path goes into a separate string, so the remembered name stays as it was
  // entered.
  io_trans_path(tiff_output().file_name, translated, name, status);
  if (translated != 0)
    return io_write("WARNING: Problem with file directory path (directory doesn't exist ?)",
                    status);
  int retstat = 0;
  if (gui) {
    const std::string prompt[] = {"WRITING OUTPUT FILE: PLEASE WAIT"};
    gs_fprompt(prompt, status);
    gs_update(status);
  }
  fio_write_tiff_file(name, view.xmaxdat, view.ymaxdat, view.xstrelm, view.ystrelm, view.xendelm,
                      view.yendelm, view.data, view.title, view.x_pixel_size, view.y_pixel_size,
                      bits, lower, upper, retstat, status);
  if (retstat == 1 && gui) {
    const std::string warning[] = {"ERROR IN OPENING FILE"};
    gs_fwarning(warning, status);
  }
}
