// BAS-2000 (and BAS-1500) image plates: a ten-line text header file (".inf")
// and a headerless big-endian pixel file (".img") on the scanner's
// logarithmic scale, linearised by
//   T(i) = 100 (4000 / S) 10^(L (i / 2^B - 0.5)),  i = 0 .. 2^B - 1.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "formats/format_readers.h"
#include "formats/raw_blocks.h"
#include "formats/reader_common.h"
#include "formats/stream_io.h"
#include "gui/file_selection.h"
#include "gui/graphics_open.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "services/byte_order.h"
#include "services/directories.h"
#include "services/file_names.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_to_number.h"
#include "services/tokens.h"

namespace {

// What the header lines yield. The pixel sizes are in metres and have usable defaults, so a
// missing one costs only a warning; a missing value among the others clears complete, and the
// image is then not read.
struct BasHeader {
  float x_pixel = 1.0e-4f, y_pixel = 1.0e-4f;
  int bits = 0, xsize = 0, ysize = 0, sensitivity = 0;
  float latitude = 0.0f;
  bool complete = true;
};

// One warning, as a box on the GUI road and a terminal line otherwise.
void warn(bool gui, const char* box, const char* line, int& status) {
  if (gui) {
    const std::string lines[] = {box};
    gs_fwarning(lines, status);
  } else {
    io_write(line, status);
  }
}

void progress(bool gui, const char* box, const char* line, int& status) {
  if (gui) {
    const std::string lines[] = {box};
    gs_fprompt(lines, status);
    gs_update(status);
  } else {
    io_write(line, status);
  }
}

// Strips line feeds and carriage returns from the end, so that lines ended by both are read like
// those ended by one; blanks stay.
std::string trimmed(const std::string& line) {
  std::size_t end = line.size();
  while (end > 0 && (line[end - 1] == '\n' || line[end - 1] == '\r')) --end;
  return line.substr(0, end);
}

// Reads the ten header lines; false when line 1 cannot be read.
bool read_header(bool gui, BasHeader& h, int& status) {
  std::string lines[10];
  for (int i = 0; i < 10; ++i) {
    int result = 0;
    // The second line may be up to 256 characters long, the others 80.
    fio_asciireadc(fio_input_stream, i == 1 ? 256 : 80, result, lines[i]);
    if (result != 0) {
      // Only an unreadable first line counts as a failed read. A later line that cannot be read is
      // left empty, so its value is reported below as undefined.
      if (i == 0) return false;
      lines[i].clear();
    }
    lines[i] = trimmed(lines[i]);
  }
  bool found = false;
  float size = 0.0f;
  // The number goes into a local first, so that a failed conversion cannot disturb the default.
  // The header gives micrometres: 100 becomes 1.0e-4 m.
  io_toktr(lines[3], found, size, status);
  if (found) h.x_pixel = size * 1.0e-6f;
  else warn(gui, "X PIXEL SIZE NOT PROPERLY DEFINED", "WARNING: X pixel size not properly defined",
            status);
  io_toktr(lines[4], found, size, status);
  if (found) h.y_pixel = size * 1.0e-6f;
  else warn(gui, "Y PIXEL SIZE NOT PROPERLY DEFINED", "WARNING: Y pixel size not properly defined",
            status);
  // One whole number the image cannot be read without: the index of its line, counted from 0, the
  // field of h it fills and the two wordings of its warning.
  struct Needed {
    int line;
    int* value;
    const char* box;
    const char* text;
  };
  const Needed needed[] = {
      {5, &h.bits, "NUMBER OF BITS IS NOT PROPERLY DEFINED",
       "WARNING: Number of bits is not properly defined"},
      {6, &h.xsize, "NUMBER OF PIXELS IN X-DIRECTION UNDEFINED",
       "WARNING: Number of pixels in X-direction undefined"},
      {7, &h.ysize, "NUMBER OF PIXELS IN Y-DIRECTION UNDEFINED",
       "WARNING: Number of pixels in Y-direction undefined"},
      {8, &h.sensitivity, "SENSITIVITY UNDEFINED", "WARNING: Sensitivity undefined"},
  };
  // The loop goes on after a missing value, so the user sees every gap in one attempt.
  for (const Needed& n : needed) {
    io_tokti(lines[n.line], found, *n.value, status);
    if (!found) {
      warn(gui, n.box, n.text, status);
      h.complete = false;
    }
  }
  io_toktr(lines[9], found, h.latitude, status);
  if (!found) {
    warn(gui, "LATITUDE UNDEFINED", "WARNING: Latitude undefined", status);
    h.complete = false;
  }
  // True says only that the header was read; the caller must still look at complete.
  return true;
}

bool exists(const std::string& name, int& status) {
  bool there = false;
  int kind = 0, result = 0;
  io_fileexist(name, there, kind, result, status);
  return there && kind == 1;
}

// The pixel file beside the header file; empty when the user gave up.
std::string pixel_file(bool gui, const std::string& header_name, int& retstat, int& status) {
  std::string stem;
  io_noextension(header_name, stem, status);
  // Exchanges the last three characters whether or not a dot precedes them, so "plateinf" leads to
  // "plateimg". A shorter name gives an empty candidate, which the search skips.
  auto last_three = [&](const char* ext) {
    return header_name.size() >= 3 ? header_name.substr(0, header_name.size() - 3) + ext
                                   : std::string();
  };
  const std::string candidates[] = {stem.empty() ? std::string() : stem + ".img",
                                    stem.empty() ? std::string() : stem + ".IMG",
                                    last_three("img"), last_three("IMG")};
  for (const std::string& c : candidates)
    if (!c.empty() && exists(c, status)) return c;
  // The last candidate, ending in "IMG", is what the user is offered to correct.
  std::string name = candidates[3];
  if (gui) {
    const std::string prompt[] = {"THE MATCHING .IMG FILE HAS NOT BEEN FOUND",
                                  "PLEASE SELECT THE BINARY FILE"};
    int result = 0;
    gs_fileselection(prompt, prompt, 1, 0, result, name, status);
    if (status != st_good_value || result != 0) {
      // A bad status with a zero result must still be reported as a failure, hence the 1.
      retstat = result != 0 ? result : 1;
      return {};
    }
    return name;
  }
  const std::string help[] = {"Name of file containing the binary data"};
  const std::string errors[] = {"Unacceptable input"};
  io_inpc(true, "BINARY DATA FILE NAME (.img file)", help, errors, 11, name, status);
  if (status != st_good_value) {
    // Giving up at the prompt ends this input only: the status is made good again and retstat
    // alone carries the refusal.
    status = st_good_value;
    retstat = 1;
    return {};
  }
  return name;
}

}  // namespace

// Reads the header, finds the pixel file beside it, then reads and linearises the part that fits
// the arrays. A nonzero retstat means no image: 2 for a pixel file that is too short, the open
// status when it cannot be opened, and 1 for header trouble.
void fio_in_bas2000(bool gui, int xmaxdat, int ymaxdat, bool variances, std::string& file_name,
                    int& retstat, int& xnumdat, int& ynumdat, float* x_axis, float* y_axis,
                    float* data, float* variance_values, std::string& title,
                    std::string& xlabel, std::string& ylabel, std::string& zlabel,
                    float& x_pixel_size, float& y_pixel_size, int& status) {
  static constexpr const char* position = "Subroutine FIO_IN_BAS2000 V0.10";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(fio_bad_ydim, position, status);

  if (gui) {
    if (fio_open_input(file_name, "READ_ASCII", status) != 0) {
      retstat = 1;
      return;
    }
  } else {
    const std::string help[] = {"Name of file containing file header"};
    const int opened = fio_ask_open_input("DATA FILE NAME (.inf file)", help,
                                          "WARNING: Error in opening  header file, Please "
                                          "retype name",
                                          "READ_ASCII", file_name, status);
    if (opened != 0) {
      retstat = 1;
      return;
    }
  }
  // Set ahead of the work, so that the plain returns below report failure; only the last line
  // clears it.
  retstat = 1;
  BasHeader h;
  const bool header_read = read_header(gui, h, status);
  // Header and pixel file are read through the same input stream, so the first must be closed
  // before the second is opened.
  fio_close_input();
  if (!header_read) {
    io_write("WARNING: Problem reading from .inf file", status);
    return;
  }
  x_pixel_size = h.x_pixel;
  y_pixel_size = h.y_pixel;
  // The missing values have already been reported one by one in read_header.
  if (!h.complete) return;
  // The table below holds 2^B entries: refuse what it cannot hold.
  if (h.bits < 8 || h.bits > 16 || h.xsize < 1 || h.ysize < 1 || h.sensitivity == 0) {
    io_write("WARNING: The header gives an unsupported number of bits, image size or "
             "sensitivity: image not input",
             status);
    return;
  }
  io_write("INFO: Full image size = " + fio_iw(h.xsize, 9) + " * " + fio_iw(h.ysize, 9) +
               " pixels",
           status);
  if (h.xsize > xmaxdat || h.ysize > ymaxdat) {
    io_write("WARNING: The image is bigger than the presently defined program arrays", status);
    io_write("         only a part of the image will be input.", status);
  }

  // The path is translated in a copy; file_name stays as given, for the title at the end.
  std::string name = file_name;
  int translated = 0;
  std::string path;
  io_trans_path(name, translated, path, status);
  if (translated == 0) name = path;
  const std::string binary = pixel_file(gui, name, retstat, status);
  if (binary.empty() || status != st_good_value) return;
  const int opened = fio_open_input(binary, "READ", status);
  if (opened != 0) {
    io_write("WARNING: Error in opening binary file", status);
    io_write("WARNING: File open status = " + fio_iw(opened, 6), status);
    io_write("         Name of required binary file: " + binary, status);
    retstat = opened;
    return;
  }
  // Depths of 9 to 16 bits take two bytes per pixel.
  const int bytes = h.bits == 8 ? 1 : 2;
  // The test covers the full image even when only part of it will be read. The cast makes the
  // whole product 64 bits wide: 2 * 40000 * 40000 is 3.2e9, too much for a 32-bit int.
  if (!fio_input_holds(0, static_cast<std::int64_t>(bytes) * h.xsize * h.ysize, status)) {
    fio_close_input();
    retstat = 2;
    return;
  }
  progress(gui, "INPUTTING DATA FROM FILE", "INFO: Inputting data from file", status);
  const int xend = std::min(xmaxdat, h.xsize), yend = std::min(ymaxdat, h.ysize);
  // The linearising table: raw values beyond it (or below it) take its end
  // entries.
  const int entries = 1 << h.bits;
  std::vector<float> table(static_cast<std::size_t>(entries));
  const double levels = static_cast<double>(entries);
  // With 10 bits, sensitivity 4000 and latitude 4 the scale is 100: entry 0 becomes 100 * 10^-2 =
  // 1, entry 512 becomes 100 and entry 1023 about 9910.
  const double scale = 100.0 * (4000.0 / h.sensitivity);
  for (int i = 0; i < entries; ++i)
    table[static_cast<std::size_t>(i)] =
        static_cast<float>(scale * std::pow(10.0, h.latitude * (i / levels - 0.5)));
  const float top = static_cast<float>(entries - 1);
  // Adding 0.5 before the truncation rounds to the nearest entry, and the clamp comes after it, so
  // 1023 in a 10-bit image gives 1023.5 and is brought back to 1023.
  const auto linearise = [&table, top](float* __restrict row, int n) {
    for (int x = 0; x < n; ++x)
      row[x] = table[static_cast<std::size_t>(static_cast<int>(std::clamp(row[x] + 0.5f, 0.0f, top)))];
  };
  std::vector<std::int16_t> work(65536);
  // Both readers share the work array, whose 65536 words are passed as 131072 bytes here. The byte
  // reader is given no row function, so its rows are still raw when it returns.
  if (bytes == 1)
    fio_inp_2dbyte(fio_input_stream, false, false, false, false, h.xsize, h.ysize, 1, 1, xend,
                   yend, 1, 1, 1, 2 * static_cast<int>(work.size()),
                   reinterpret_cast<std::int8_t*>(work.data()), xmaxdat, ymaxdat, xnumdat,
                   ynumdat, data, status);
  else
    // 16-bit rows are linearised as they arrive, while they are in cache.
    fio_inp_2di2(fio_input_stream, !io_big_endian(status), false, false, false, false, h.xsize,
                 h.ysize, 1, 1, xend, yend, 1, 1, 1, static_cast<int>(work.size()), work.data(),
                 xmaxdat, ymaxdat, xnumdat, ynumdat, data, linearise, status);
  fio_close_input();
  if (status != st_good_value) return;

  progress(gui, "LINEARISING DATA", "INFO: Linearising data", status);
  // Only byte images are converted here. A second pass over 16-bit rows would take finished
  // intensities for raw values and look them up again.
  if (bytes == 1)
    for (int y = 0; y < ynumdat; ++y)
      linearise(data + static_cast<std::int64_t>(y) * xmaxdat, xnumdat);
  fio_finish_image(variances, xmaxdat, ymaxdat, xnumdat, ynumdat, x_axis, y_axis, data,
                   variance_values, xlabel, ylabel, zlabel, status);
  io_nodirpath(file_name, title, status);
  retstat = 0;
}
