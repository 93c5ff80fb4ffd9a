#include "formats/codecs/own_format.h"

#include <algorithm>
#include <cerrno>

#include "formats/codecs/fff_readers.h"
#include "formats/codecs/fff_records.h"
#include "formats/codecs/record_files.h"
#include "formats/codecs/stream_io.h"
#include "services/run_outcome.h"
#include "services/byte_order.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_to_number.h"

namespace {

// The longest text a string item can hold.
constexpr int item_text_length = fff_record_length;

// Pixel centres 0.5, 1.5, ... for the first n values.
void pixel_centres(int n, float* axis) {
  for (int i = 0; i < n; ++i) axis[i] = static_cast<float>(i) + 0.5f;
}

// Reads an axis item, whose size has been checked against the data, into
// `axis` (dimension `maxdim`); pixel centres stand in for the first `number`
// values after anything but a whole read.
void read_axis(int unit, bool swap, const char* name, int maxdim, int number, float* axis,
               int& status) {
  int state = 1, length = 0, rows = 0;
  fio_fread_rarray(unit, swap, name, maxdim, 1, state, length, rows, axis, status);
  if (status != st_good_value) return;
  if (state != 0 && number > 0) pixel_centres(std::min(number, maxdim), axis);
}

// Opens a file of 512-byte records on the unit of these files; false (with
// the warning and retstat 1) when it does not open.
bool open_venso(const std::string& file_name, const char* mode, int& retstat, int& status) {
  int opened = 1;
  fio_open_recordfile(file_name, mode, fff_record_length, fio_unit_venso, opened, status);
  if (status != st_good_value) return false;
  if (opened != 0) {
    if (std::string_view(mode) == "READ")
      io_write("WARNING: Error in opening file " + file_name + " (" +
                   io_reason_text(errno, false) + ")",
               status);
    else
      io_report_failed_write(file_name, status);
    retstat = 1;
    return false;
  }
  return true;
}

}  // namespace

void fio_read_venso_file(const std::string& file_name, FioImageView& view, int& retstat,
                         float& x_pixel_size, float& y_pixel_size, float& overload_value,
                         int& status) {
  static constexpr const char* position = "Subroutine FIO_READ_VENSO_FILE V0.2";
  if (st_bad(position, status)) return;
  if (view.xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (view.ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  const int xmaxdat = view.xmaxdat, ymaxdat = view.ymaxdat;
  const bool variances = view.variances != nullptr;
  retstat = 0;
  if (!open_venso(file_name, "READ", retstat, status)) return;
  const int unit = fio_unit_venso;

  int state = 0;
  std::string order;
  fio_fread_string(unit, "$BIG_ENDIAN", 80, state, order, status);
  // A file without the item is taken in the machine's own order.
  const bool file_big_endian = state == 0 ? order == "TRUE" : io_big_endian(status);
  const bool swap = file_big_endian != io_big_endian(status);

  // Every single item is read into these, and every array item checked
  // against the data array, before anything of the caller's is stored: a
  // refused file leaves the data, axes and texts as they were.
  std::string texts[4];
  bool text_given[4] = {};
  const char* text_items[] = {"title", "x_axis_label", "y_axis_label", "z_axis_label"};
  for (int i = 0; i < 4; ++i) {
    fio_fread_string(unit, text_items[i], item_text_length, state, texts[i], status);
    // A damaged item leaves no text rather than the earlier image's.
    text_given[i] = state <= 0 || state >= 2;
    if (state >= 2) texts[i].clear();
  }
  float size = 0.0f;
  fio_fread_real(unit, "x_pixel_size", state, size, status);
  const float x_size = state == 0 ? size : 1.0e-4f;
  fio_fread_real(unit, "y_pixel_size", state, size, status);
  const float y_size = state == 0 ? size : 1.0e-4f;

  std::string overload_text;
  fio_fread_string(unit, "overload_value", 20, state, overload_text, status);
  float overload = 65532.5f;
  if (state == 0) {
    bool converted = false;
    float value = 0.0f;
    io_toktr(overload_text, converted, value, status);
    if (converted) overload = value;
  }

  int nx = 0, ny = 0;
  fio_fread_arraycheck(unit, "data_array", xmaxdat, ymaxdat, state, nx, ny, status);
  std::int64_t file_x = 0, file_y = 0;
  if (state <= 0) {
    int size_state = 0;
    fio_fread_arraysize(unit, "data_array", size_state, file_x, file_y, status);
  }
  if (status != st_good_value) {
    fio_close_recordfile(unit);
    return;
  }
  if (state == 3 || (state <= 0 && (nx < 1 || ny < 1))) {
    io_write("WARNING: The data array could not be input: the file is damaged or cut short",
             status);
    retstat = 1;
  } else if (state > 0) {
    io_write("WARNING: Data array not found", status);
    retstat = 1;
  }
  // Axes and variances must be of the data array's size: a longer one once
  // passed its length off as the data's, leaving old or uninitialised values
  // inside the data region.
  struct Companion {
    const char* name;
    std::int64_t x, y;
  };
  const Companion companions[] = {
      {"x_axis", file_x, 1}, {"y_axis", file_y, 1}, {"variances_array", file_x, file_y}};
  for (int i = 0; i < (variances ? 3 : 2) && retstat == 0; ++i) {
    const Companion& c = companions[i];
    int size_state = 0;
    std::int64_t x = 0, y = 0;
    fio_fread_arraysize(unit, c.name, size_state, x, y, status);
    if (size_state == 3 || (size_state == 0 && (x != c.x || y != c.y))) {
      io_write(std::string("WARNING: The size of \"") + c.name +
                   "\" disagrees with the data array",
               status);
      retstat = 1;
    }
  }
  // A variances item that is damaged or cut short is not read at all.
  bool read_variances = variances;
  if (variances && retstat == 0) {
    int variance_state = 0, vx = 0, vy = 0;
    fio_fread_arraycheck(unit, "variances_array", xmaxdat, ymaxdat, variance_state, vx, vy,
                         status);
    read_variances = variance_state <= 0;
  }
  if (retstat != 0 || status != st_good_value) {
    view.variances = nullptr;
    fio_close_recordfile(unit);
    return;
  }

  fio_fread_rarray(unit, swap, "data_array", xmaxdat, ymaxdat, state, nx, ny, view.data, status);
  if (state > 0 || status != st_good_value) {
    // Only a failure of the system (or a file cut since it was checked)
    // comes here, with part of the values stored.
    if (status == st_good_value)
      io_write("WARNING: The data array could not be input: the file is damaged or cut short",
               status);
    fio_note_arrays_overwritten();
    retstat = 1;
    view.variances = nullptr;
    fio_close_recordfile(unit);
    return;
  }
  std::string* targets[] = {&view.title, &view.xlabel, &view.ylabel, &view.zlabel};
  for (int i = 0; i < 4; ++i)
    if (text_given[i]) *targets[i] = std::move(texts[i]);
  x_pixel_size = x_size;
  y_pixel_size = y_size;
  overload_value = overload;
  view.xnumdat = nx;
  view.ynumdat = ny;
  if (state == -1) io_write("WARNING: Not all of the data could be input", status);

  read_axis(unit, swap, "x_axis", xmaxdat, view.xnumdat, view.x_axis, status);
  read_axis(unit, swap, "y_axis", ymaxdat, view.ynumdat, view.y_axis, status);

  if (read_variances) {
    fio_fread_rarray(unit, swap, "variances_array", xmaxdat, ymaxdat, state, nx, ny, view.variances,
                     status);
    if (state > 0) view.variances = nullptr;
  } else {
    view.variances = nullptr;
  }
  fio_close_recordfile(unit);
}

void fio_write_venso_file(const std::string& file_name, int xmaxdat, int ymaxdat, int xstrelm,
                          int ystrelm, int xendelm, int yendelm, const float* x_axis,
                          const float* y_axis, const float* data, const float* variance_values,
                          const std::string& title, const std::string& xlabel,
                          const std::string& ylabel, const std::string& zlabel,
                          bool variances_exist, float x_pixel_size, float y_pixel_size,
                          int& retstat, int& status) {
  static constexpr const char* position = "Subroutine FIO_WRITE_VENSO_FILE V0.1";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(fio_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(fio_bad_ydim, position, status);
  if (!open_venso(file_name, "WRITE", retstat, status)) return;
  const int unit = fio_unit_venso;

  std::string overload = "1.7e38";
  int length = 0, found = 2;
  std::string text;
  io_inq_keyvalue("#OVERLOAD_VALUE", length, text, found, status);
  if (found == 0) overload = text.substr(0, std::min<std::size_t>(20, text.size()));

  int record = 1;
  io_fwrite_string(unit, "$FFF_START", "VENSO Data File", record, status);
  io_fwrite_string(unit, "$BIG_ENDIAN", io_big_endian(status) ? "TRUE" : "FALSE", record,
                   status);
  io_fwrite_string(unit, "header", "VENSO file", record, status);
  io_fwrite_string(unit, "title", title, record, status);
  io_fwrite_string(unit, "x_axis_label", xlabel, record, status);
  io_fwrite_string(unit, "y_axis_label", ylabel, record, status);
  io_fwrite_string(unit, "z_axis_label", zlabel, record, status);
  io_fwrite_real(unit, "x_pixel_size", x_pixel_size, record, status);
  io_fwrite_real(unit, "y_pixel_size", y_pixel_size, record, status);
  io_fwrite_string(unit, "overload_value", overload, record, status);
  io_fwrite_rarray(unit, "data_array", xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm,
                   data, record, status);
  io_fwrite_rarray(unit, "x_axis", xmaxdat, 1, xstrelm, 1, xendelm, 1, x_axis, record, status);
  io_fwrite_rarray(unit, "y_axis", ymaxdat, 1, ystrelm, 1, yendelm, 1, y_axis, record, status);
  if (variances_exist)
    io_fwrite_rarray(unit, "variances_array", xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm,
                     yendelm, variance_values, record, status);
  io_fwrite_string(unit, "$FFF_END", "End of image data", record, status);
  const bool written = status == st_good_value;
  if (!fio_close_recordfile(unit) && written) {
    io_report_failed_write(file_name, status);
    st_set(fio_write_failed, position, status);
  }
  retstat = status == st_good_value ? 0 : 2;
}
