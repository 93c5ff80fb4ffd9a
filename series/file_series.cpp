// The series definition and the naming rule of the series commands.
#include "series/file_series.h"

#include <cstdlib>
#include <string>

#include "formats/gui_image_io.h"
#include "graphics/devices.h"
#include "graphics/workstations.h"
#include "gui/file_selection.h"
#include "gui/messages.h"
#include "gui/value_input.h"
#include "plot/background.h"
#include "plot/graphs.h"
#include "services/file_names.h"
#include "services/file_series.h"
#include "services/status.h"
#include "services/tokens.h"

namespace {

const std::string first_prompt[2] = {"SELECT FIRST FILE IN SERIES",
                                     "(click on \"HELP\" for list of formats)"};
const std::string last_title[2] = {"Select LAST Input file in series",
                                   "(click on \"INFO\" for details of file types)"};
const std::string last_help[4] = {
    "Select the last file in the series to be input.",
    "The file selection tool helps you to search directories",
    "and to find the required file.", ""};
const std::string file_ok_help[1] = {"Enter \"YES\" if the file is O.K."};
const std::string yes_no[1] = {"Enter \"YES\" or \"NO\""};
const std::string increment_help[6] = {
    "The increment is the numerical step between input files.",
    "e.g. 2 inputs every second file of the series,",
    "10 defines a series numbered 10, 20, 30, and so on,",
    "starting from the first file chosen.",
    "1 inputs every file of the series.",
    "(A descending series steps down by the increment.)"};
const std::string in_range[1] = {"Enter integer in range"};
const std::string no_sequence[1] = {"COULD NOT DEDUCE REQUIRED FILE SEQUENCE"};

// One input of the first file; true when it was read. A reader that fails
// after writing part of the arrays leaves the data undefined.
bool input_first(std::string& file_name, VsoDataSet& c, int& status) {
  const VsoDataSetValues before(c);
  bool read = false;
  fio_gui_input(first_prompt, 0, c.xmaxdat, c.ymaxdat, c.variances_exist, read, file_name,
                c.xnumdat, c.ynumdat, c.x_axis, c.y_axis, c.data, c.variances, c.title,
                c.xlabel, c.ylabel, c.zlabel, c.x_pixel_size, c.y_pixel_size, status);
  if (!read && c.defined && !before.unchanged(c)) c.defined = false;
  c.defined = c.defined || read;
  if (c.defined) {
    c.xstrelm = 1;
    c.ystrelm = 1;
    c.xendelm = c.xnumdat;
    c.yendelm = c.ynumdat;
  }
  return read;
}

}  // namespace

void vso_def_fs(bool ask_increment, VsoSeriesDefinition& s, VsoDataSet& current, int& status) {
  static constexpr const char* position = "Subroutine VSO_DEF_FS V0.6";
  if (st_bad(position, status)) return;
  s.result = -2;
  std::string chosen = s.first_file;
  s.first_file.clear();
  for (bool confirmed = false; !confirmed;) {
    if (!input_first(chosen, current, status) || status != st_good_value) return;
    if (dg_window_open())
      gs_plot(current.xmaxdat, current.ymaxdat, current.data, current.x_axis, current.y_axis,
              current.xstrelm, current.ystrelm, current.xendelm, current.yendelm,
              current.title, current.xlabel, current.ylabel, current.zlabel, status);
    confirmed = false;
    gs_inpl(true, false, true, true, "FILE O.K.", file_ok_help, yes_no, confirmed, status);
    if (status != st_good_value) return;
  }
  s.first_file = chosen;

  std::string last;
  int selected = 0;
  gs_fileselection(last_title, last_help, 1, 0, selected, last, status);
  if (status != st_good_value) return;
  s.last_file = selected == 0 ? last : std::string();

  int deduced = -1;
  if (!used_part(s.last_file).empty())
    io_filesequence(s.first_file, s.last_file, deduced, s.start, s.end, s.increment, s.prefix,
                    s.variable_width, s.num_digits, s.postfix, s.extension, status);
  if (status != st_good_value) return;
  if (deduced != 0) {
    gs_fwarning(no_sequence, status);
    s.result = -1;
    return;
  }
  vso_fs_clear(status);
  s.result = 0;
  if (!ask_increment) return;
  // The prompt takes the size of the step; its sign is the series' direction.
  const int direction = s.end < s.start ? -1 : 1;
  const int span = std::abs(s.end - s.start) + 1;
  int step = std::abs(s.increment);
  if (step < 1 || step > span) step = 1;
  gs_inpi(true, 1, span, true, "FILE INCREMENT", increment_help, in_range, step, status);
  if (status != st_good_value) return;
  s.increment = direction * step;
}

int vso_def_fs_rows(VsoSeriesDefinition& s, VsoDataSet& current, int& status) {
  vso_def_fs(true, s, current, status);
  if (s.result != 0 || status != st_good_value) return 0;
  current.defined = true;
  const int files = vso_fs_count(s);
  if (files > current.ymaxdat) {
    const std::string lines[2] = {"MORE FILES IN THE SERIES THAN ROWS IN THE",
                                  "PROGRAM ARRAYS: CHOOSE A LARGER INCREMENT"};
    gs_fwarning(lines, status);
    return 0;
  }
  return files;
}

std::string vso_fs_postfix(const VsoSeriesDefinition& s) {
  const std::string text = used_text(s.postfix).empty()
                               ? used_text(s.extension)
                               : used_text(s.postfix) + used_text(s.extension);
  return text.substr(0, 256);
}

int vso_fs_count(const VsoSeriesDefinition& s) {
  if (s.increment == 0) return 1;
  const int n = (s.end - s.start) / s.increment;
  return n > 0 ? n + 1 : 1;
}

int vso_fs_number(const VsoSeriesDefinition& s, int k) { return s.start + k * s.increment; }

std::string vso_fs_name(const VsoSeriesDefinition& s, int number, int& status) {
  std::string name;
  int result = 0;
  io_filename(s.prefix, number, !s.variable_width, s.num_digits, vso_fs_postfix(s), result, name,
              status);
  return result == 0 ? used_text(name) : std::string();
}

std::string vso_fs_title(const VsoSeriesDefinition& s, int& status) {
  std::string first, last;
  io_nodirpath(used_part(s.first_file), first, status);
  io_nodirpath(used_part(s.last_file), last, status);
  return used_text(first).substr(0, 80) + " to " + used_text(last).substr(0, 80);
}

void vso_fs_clear(int& status) {
  if (dg_window_open()) gs_background(status);
}

bool vso_fs_input_background(std::string& file, const VsoDataSet& c,
                             std::vector<float>& background, int& status) {
  const std::string prompt[2] = {"SELECT FILE CONTAINING BACKGROUND IMAGE",
                                 "(click on \"HELP\" for list of formats)"};
  std::vector<float> x_axis(static_cast<std::size_t>(c.xmaxdat)),
      y_axis(static_cast<std::size_t>(c.ymaxdat));
  for (bool confirmed = false; !confirmed;) {
    std::string name = file, texts[4];
    float px = c.x_pixel_size, py = c.y_pixel_size;
    int nx = 0, ny = 0;
    bool read = false;
    fio_gui_input(prompt, 0, c.xmaxdat, c.ymaxdat, false, read, name, nx, ny, x_axis.data(),
                  y_axis.data(), background.data(), nullptr, texts[0], texts[1], texts[2],
                  texts[3], px, py, status);
    if (status != st_good_value) return false;
    const char* problem = !read                                   ? "NO BACKGROUND IMAGE INPUT"
                          : nx != c.xnumdat || ny != c.ynumdat ? "THE BACKGROUND IMAGE IS THE WRONG SIZE"
                                                               : nullptr;
    if (problem != nullptr) {
      const std::string lines[1] = {problem};
      gs_fwarning(lines, status);
      return false;
    }
    if (dg_window_open())
      gs_plot(c.xmaxdat, c.ymaxdat, background.data(), x_axis.data(), y_axis.data(), 1, 1, nx,
              ny, "Background", texts[1], texts[2], texts[3], status);
    gs_inpl(true, false, true, true, "FILE O.K.", file_ok_help, yes_no, confirmed, status);
    if (status != st_good_value) return false;
    if (confirmed) file = used_text(name);
  }
  return true;
}
