// "SAVE GEOMETRY" and "LOAD GEOMETRY": the experimental geometry, the pixel
// sizes and the region of interest in a small key = value text file.
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/geometry_record.h"
#include "diffraction/diffraction_kept.h"
#include "diffraction/geometry_commands.h"
#include "formats/codecs/fixed_fields.h"
#include "services/macros.h"
#include "services/prompts.h"
#include "services/run_outcome.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"
#include "services/text_to_number.h"
#include "services/tokens.h"

namespace {

constexpr int geometry_unit = 20;
constexpr std::string_view header = "! VENSO Experimental Geometry Parameter File";
constexpr std::size_t line_buffer = 256;
constexpr std::size_t token_length = 80;
constexpr int max_tokens = 20;

const std::string unacceptable[1] = {"Unacceptable input"};

// Asks the file name (file-name mode: as typed, help on "?").
void ask_name(std::string_view help_line, std::string& name, int& status) {
  const std::string help[1] = {std::string(help_line)};
  int length = 0;
  io_inps(true, "GEOMETRY FILE NAME", help, unacceptable, 11, length, name, status);
}

// One line of the open file without its end of line, cut to the buffer
// size; false at the end of the file or on a read error.
bool read_line(std::FILE* file, std::string& line) {
  line.clear();
  int c = 0;
  bool any = false;
  // Passed over to its end, but no further than the longest line a text
  // file holds: a file without line ends is not read to its end.
  for (std::size_t read = 0; read < io_max_line_length && (c = std::fgetc(file)) != EOF; ++read) {
    any = true;
    if (c == '\n') return true;
    if (line.size() < line_buffer) line.push_back(static_cast<char>(c));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any && !std::ferror(file);
}

std::string real_line(std::string_view key, float value) {
  return std::string(key) + " = " + fio_field_g(value, 12, 5, false) + "\n";
}

std::string integer_line(std::string_view key, int value) {
  return std::string(key) + " = " + fio_field_i(value, 10) + "\n";
}

}  // namespace

void vso_savegeometry(VsoDataSet& current, VsoDataSet&, int& status) {
  static constexpr const char* position = "Subroutine VSO_SAVEGEOMETRY V0.1";
  if (st_bad(position, status)) return;
  const VsoDataSet& c = current;
  if (c.xstrelm < 1 || c.xstrelm > c.xendelm || c.xendelm > c.xmaxdat) {
    st_set(vso_bad_xregion, position, status);
    return;
  }
  if (c.ystrelm < 1 || c.ystrelm > c.yendelm || c.yendelm > c.ymaxdat) {
    st_set(vso_bad_yregion, position, status);
    return;
  }
  std::string& name = vso_diffraction_kept().geometry_files.save;
  ask_name("Enter Name of file to save geometrical values", name, status);
  if (status != st_good_value) return;
  std::string file_name = name;
  int result = 0;
  io_open_asciifile(false, "WRITE", geometry_unit, file_name, result, status);
  if (status != st_good_value) return;
  std::FILE* file = io_unit_file(geometry_unit);
  if (result != 0 || file == nullptr) {
    io_report_failed_write(file_name, status);
    return;
  }
  VsoGeometry g;
  g.x_beam = (c.xstrelm + c.xendelm) * 0.5f;
  g.y_beam = (c.ystrelm + c.yendelm) * 0.5f;
  g.distance = 0.2f;
  g.wavelength = 1.488e-10f;
  g.x_pixel_size = c.x_pixel_size;
  g.y_pixel_size = c.y_pixel_size;
  vso_geometry_load(g, status);
  std::string text = std::string(header) + "\n \n";
  // The record's keys in their order, then the pixel sizes.
  for (int k = 0; k < vso_geometry_values; ++k)
    text += real_line(vso_geometry_keys[k], g.value(static_cast<VsoGeometryValue>(k)));
  text += real_line("X_PIXEL_SIZE", g.x_pixel_size);
  text += real_line("Y_PIXEL_SIZE", g.y_pixel_size);
  text += integer_line("X_START_ELEMENT", c.xstrelm);
  text += integer_line("Y_START_ELEMENT", c.ystrelm);
  text += integer_line("X_END_ELEMENT", c.xendelm);
  text += integer_line("Y_END_ELEMENT", c.yendelm);
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() &&
                       std::fflush(file) == 0;
  // The old file is replaced only by a whole new one.
  if (!written) io_abandon_unit(geometry_unit);
  if (!written || !io_close_unit(geometry_unit)) io_report_failed_write(file_name, status);
}

void vso_loadgeometry(VsoDataSet& current, VsoDataSet&, int& status) {
  static constexpr const char* position = "Subroutine VSO_LOADGEOMETRY V0.2";
  if (st_bad(position, status)) return;
  std::string& name = vso_diffraction_kept().geometry_files.load;
  ask_name("Enter Name of file containing geometrical values", name, status);
  if (status != st_good_value) return;
  std::string file_name = name;
  int result = 0;
  errno = 0;
  io_open_asciifile(false, "READ", geometry_unit, file_name, result, status);
  if (status != st_good_value) return;
  std::FILE* file = io_unit_file(geometry_unit);
  if (result != 0 || file == nullptr) {
    io_refuse_load("Geometry file", file_name, io_reason_text(errno != 0 ? errno : ENOENT, false),
                   status);
    return;
  }
  std::string line;
  if (!read_line(file, line) || used_part(line) != header) {
    io_close_unit(geometry_unit);
    io_refuse_load("Geometry file", file_name, "not a VENSO geometry file", status);
    return;
  }

  // The caller's values change only once the whole file is read and found
  // usable, so a bad region or pixel size never reaches the data set.
  float pixel_size[2] = {current.x_pixel_size, current.y_pixel_size};
  int region[4] = {current.xstrelm, current.ystrelm, current.xendelm, current.yendelm};
  constexpr const char* pixel_keys[2] = {"X_PIXEL_SIZE", "Y_PIXEL_SIZE"};
  constexpr const char* region_keys[4] = {"X_START_ELEMENT", "Y_START_ELEMENT", "X_END_ELEMENT",
                                          "Y_END_ELEMENT"};
  // The geometry keys are stored only when the whole file is usable: a
  // file with a bad value is refused, and the geometry stays as it was.
  std::vector<std::pair<const char*, float>> geometry_values;
  std::string refusal;
  std::array<std::string, max_tokens> tokens;
  while (status == st_good_value && refusal.empty() && read_line(file, line)) {
    bool all = false;
    int count = 0;
    io_tokens(line, max_tokens, all, count, tokens, status);
    if (!all || count < 3) continue;
    const std::string& key = tokens[0];
    const std::string value = tokens[2].substr(0, token_length);
    bool number = false;
    bool known = false;
    for (int r = 0; r < vso_geometry_values; ++r) {
      const char* k = vso_geometry_keys[r];
      if (key != k) continue;
      known = true;
      float v = 0.0f;
      io_toktr(value, number, v, status);
      if (number && !vso_geometry_length_usable(static_cast<VsoGeometryValue>(r), v, status))
        refusal = "the value of " + key + " is not usable";
      else if (number)
        geometry_values.emplace_back(k, v);
    }
    for (int k = 0; k < 2; ++k) {
      if (key != pixel_keys[k]) continue;
      known = true;
      float v = 0.0f;
      io_toktr(value, number, v, status);
      if (number && vso_geometry_pixels_usable(v, v))
        pixel_size[k] = v;
      else if (number)
        refusal = key + " must be above 0";
    }
    for (int k = 0; k < 4; ++k) {
      if (key != region_keys[k]) continue;
      known = true;
      int v = 0;
      io_tokti(value, number, v, status);
      if (number) region[k] = v;
    }
    if (known && !number && refusal.empty()) refusal = "the value of " + key + " is not a number";
  }
  io_close_unit(geometry_unit);
  if (status != st_good_value) return;
  if (!refusal.empty()) return io_refuse_load("Geometry file", file_name, refusal, status);
  for (const auto& [key, value] : geometry_values) {
    int key_result = 0;
    io_set_rkeyvalue(key, value, key_result, status);
  }

  current.x_pixel_size = pixel_size[0];
  current.y_pixel_size = pixel_size[1];
  const bool x_ok = 1 <= region[0] && region[0] <= region[2] && region[2] <= current.xmaxdat;
  const bool y_ok = 1 <= region[1] && region[1] <= region[3] && region[3] <= current.ymaxdat;
  if (!x_ok || !y_ok) {
    io_write("WARNING: The region of interest in the file does not lie within the data arrays;",
             status);
    io_write("         the region of interest is unchanged", status);
    return;
  }
  current.xstrelm = region[0];
  current.ystrelm = region[1];
  current.xendelm = region[2];
  current.yendelm = region[3];
}
