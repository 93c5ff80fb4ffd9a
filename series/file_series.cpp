// The series definition and the naming rule of the series commands.
#include "series/file_series.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formats/codecs/file_type.h"
#include "io_menus/gui_image_io.h"
#include "graphics/devices.h"
#include "graphics/workstations.h"
#include "gui/file_selection.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/value_input.h"
#include "plot/background.h"
#include "plot/graphs.h"
#include "services/file_names.h"
#include "services/numbered_file_names.h"
#include "services/status.h"
#include "services/terminal_output.h"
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
const std::string uncountable[2] = {"THE SERIES HAS MORE FILES THAN CAN BE COUNTED:",
                                    "CHOOSE NEARER FIRST AND LAST FILES"};

// Files from the first number to the last, in 64 bits: the span of two
// numbers of the integer range may not fit one.
std::int64_t span_of(const VsoSeriesDefinition& s) {
  return std::llabs(std::int64_t(s.end) - std::int64_t(s.start)) + 1;
}

// Files after this many in a row not found end a pass: a range typed too
// wide, or the wrong folder, must not try every name it could hold.
constexpr int missing_limit = 100;

// One input of the first file; true when it was read. A reader that fails
// after writing part of the arrays leaves the data undefined.
bool input_first(std::string& file_name, VsoDataSet& c, int& status) {
  const VsoDataSetValues before(c);
  const bool read = fio_gui_read(first_prompt, 0, file_name, c, status);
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
  s.format = fio_input_format();
  fio_input_image_size(s.image_x, s.image_y);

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
  if (span_of(s) > INT_MAX) {
    gs_fwarning(uncountable, status);
    s.result = -1;
    return;
  }
  vso_fs_clear(status);
  s.result = 0;
  if (!ask_increment) return;
  // The prompt takes the size of the step; its sign is the series' direction.
  const int direction = s.end < s.start ? -1 : 1;
  const int span = static_cast<int>(span_of(s));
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
  return vso_fs_rows_fit(files, current, status) ? files : 0;
}

bool vso_fs_rows_fit(int files, const VsoDataSet& current, int& status) {
  if (files <= current.ymaxdat) return true;
  // The result keeps the width of the arrays and needs a row per file.
  char counts[96], restart[96];
  std::snprintf(counts, sizeof counts, "THE SERIES HAS %d FILES, THE PROGRAM ARRAYS %d ROWS:",
                files, current.ymaxdat);
  std::snprintf(restart, sizeof restart, "START VENSO WITH -dim%dx%d TO HOLD ONE ROW PER FILE",
                current.xmaxdat, files);
  const std::string lines[3] = {counts, restart, "(OR CHOOSE A LARGER INCREMENT)"};
  gs_fwarning(lines, status);
  return false;
}

std::string vso_fs_postfix(const VsoSeriesDefinition& s) {
  const std::string text = used_text(s.postfix).empty()
                               ? used_text(s.extension)
                               : used_text(s.postfix) + used_text(s.extension);
  return text.substr(0, 256);
}

int vso_fs_count(const VsoSeriesDefinition& s) {
  if (s.increment == 0) return 1;
  const std::int64_t n = (std::int64_t(s.end) - std::int64_t(s.start)) / s.increment;
  return n > 0 ? static_cast<int>(std::min<std::int64_t>(n + 1, INT_MAX)) : 1;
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

std::string vso_fs_result_title(const VsoSeriesDefinition& s, int used, int& status) {
  const int n = vso_fs_count(s);
  if (used == n) return vso_fs_title(s, status);
  return vso_fs_title(s, status) + ", " + std::to_string(used) + " of " + std::to_string(n);
}

std::string vso_fs_output_name(const VsoSeriesDefinition& s, std::string_view member,
                               std::string_view extension) {
  std::string_view added = used_part(extension);
  if (!added.empty() && added.front() == '.') added.remove_prefix(1);
  const std::string name(used_part(member));
  const std::size_t slash = name.rfind('/');
  const std::size_t own = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = name.rfind('.');
  // Where the number of the member starts: after the prefix's own part.
  const std::string prefix(used_part(s.prefix));
  const std::size_t prefix_slash = prefix.rfind('/');
  const std::size_t number_at =
      own + (prefix_slash == std::string::npos ? prefix.size() : prefix.size() - prefix_slash - 1);
  const bool replace = dot != std::string::npos && dot >= own && dot >= number_at;
  return (replace ? name.substr(0, dot) : name) + "." + std::string(added);
}

namespace {

// The file a name stands for, when it exists.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct FileIdentityHash {
  std::size_t operator()(const FileIdentity& f) const {
    return std::hash<std::uint64_t>()(static_cast<std::uint64_t>(f.inode) * 1000003u ^
                                      static_cast<std::uint64_t>(f.device));
  }
};

// A name for a line of a box: its end, where a long path keeps the file's own name.
std::string line_end(const std::string& name) {
  return name.size() <= 80 ? name : "..." + name.substr(name.size() - 77);
}

// The file a name would be written to, through its links even where the
// last one's target does not exist yet: a link made beforehand to a name
// that another output of the run will create is that output.
std::string written_path(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path path = fs::absolute(name, error);
  if (error) return name;
  for (int hops = 0; hops < 40; ++hops) {
    if (!fs::is_symlink(fs::symlink_status(path, error))) break;
    const fs::path target = fs::read_symlink(path, error);
    if (error) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  const fs::path resolved = fs::weakly_canonical(path, error);
  return (error ? path.lexically_normal() : resolved).string();
}

bool identify(const std::string& name, FileIdentity& identity) {
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) return false;
  identity = {info.st_dev, info.st_ino};
  return true;
}

}  // namespace

bool vso_fs_outputs_collide(const VsoSeriesDefinition& s, std::string_view extension,
                            int& status) {
  if (status != st_good_value) return false;
  const int n = vso_fs_count(s);
  std::unordered_set<std::string> members, outputs;
  std::unordered_map<FileIdentity, std::string, FileIdentityHash> member_files, output_files;
  // Where each name leads, for the names whose file does not exist yet.
  std::unordered_map<std::string, std::string> member_paths, output_paths;
  std::vector<std::string> names;
  for (int k = 0; k < n; ++k) {
    std::string name = k == 0 ? used_text(s.first_file) : vso_fs_name(s, vso_fs_number(s, k), status);
    if (name.empty()) continue;
    members.insert(name);
    FileIdentity file;
    if (identify(name, file))
      member_files.emplace(file, name);
    else
      member_paths.emplace(written_path(name), name);
    names.push_back(std::move(name));
  }
  for (const std::string& name : names) {
    const std::string output = vso_fs_output_name(s, name, extension);
    // An output that exists already is the file it resolves to.
    FileIdentity file;
    const bool exists = identify(output, file);
    const auto member_file = exists ? member_files.find(file) : member_files.end();
    const auto output_file = exists ? output_files.find(file) : output_files.end();
    std::string same;
    if (member_file != member_files.end() && member_file->second != output)
      same = member_file->second;
    else if (output_file != output_files.end() && output_file->second != output)
      same = output_file->second;
    // An output not there yet is where its links lead.
    const std::string path = exists ? std::string() : written_path(output);
    const auto member_path = exists ? member_paths.end() : member_paths.find(path);
    const auto output_path = exists ? output_paths.end() : output_paths.find(path);
    if (same.empty() && member_path != member_paths.end() && member_path->second != output)
      same = member_path->second;
    else if (same.empty() && output_path != output_paths.end() && output_path->second != output)
      same = output_path->second;
    const bool member = members.count(output) > 0 || member_file != member_files.end() ||
                        member_path != member_paths.end();
    if (member || !outputs.insert(output).second || output_file != output_files.end() ||
        output_path != output_paths.end()) {
      std::vector<std::string> lines = {member ? "THE OUTPUT FILES WOULD REPLACE THE INPUT FILES:"
                                               : "TWO OUTPUT FILES WOULD HAVE ONE NAME:",
                                        line_end(output)};
      if (!same.empty()) lines.insert(lines.end(), {"IS THE SAME FILE AS", line_end(same)});
      lines.push_back("CHOOSE ANOTHER EXTENSION");
      gs_fwarning(lines, status);
      return true;
    }
    if (exists)
      output_files.emplace(file, output);
    else
      output_paths.emplace(path, output);
  }
  return false;
}

bool vso_fs_work_image(int nx, int ny, VsoSeriesWork& w) {
  const int wx = nx + 1, wy = ny + 1;
  try {
    w.data.assign(static_cast<std::size_t>(wx) * static_cast<std::size_t>(wy), 0.0f);
    w.x_axis.assign(static_cast<std::size_t>(wx), 0.0f);
    w.y_axis.assign(static_cast<std::size_t>(wy), 0.0f);
  } catch (const std::bad_alloc&) {
    return false;
  }
  w.set = VsoDataSet{};
  w.set.data = w.data.data();
  w.set.x_axis = w.x_axis.data();
  w.set.y_axis = w.y_axis.data();
  w.set.xmaxdat = wx;
  w.set.ymaxdat = wy;
  return true;
}

namespace {

// Puts out what a member's reader said: all of it, or, for a member read,
// its warnings and errors with the lines that go on from them.
void put_reader_lines(const io_kept_output& said, bool read) {
  if (!read) return io_put_kept_work(said, true);
  io_kept_output kept;
  bool going_on = false;
  for (const io_kept_output::Text& t : said.texts) {
    const bool fault = t.text.starts_with("WARNING") || t.text.starts_with("ERROR");
    going_on = fault || (going_on && t.text.starts_with(" ") && !t.text.empty());
    if (going_on) kept.texts.push_back(t);
  }
  io_put_kept_work(kept, false);
}

bool is_tiff(std::string_view head) {
  return head.starts_with(std::string_view("II*\0", 4)) ||
         head.starts_with(std::string_view("MM\0*", 4));
}

bool is_own_format(std::string_view head) { return head.starts_with("\\$FFF_START:"); }

// The formats whose files carry a mark of their own in their first bytes,
// with the word a reason names them by.
struct FormatMark {
  std::string_view format, word;
  bool (*marked)(std::string_view head);
};
constexpr FormatMark format_marks[] = {
    {"TIFF", "TIFF", is_tiff},
    {"VENSO STANDARD FORMAT", "VENSO", is_own_format},
};

// Why a member that exists was not read: looked at only after a failed
// read, so that a good member costs nothing more.
std::string failure_of(const std::string& file, std::string_view format) {
  int denied = 0;
  if (::access(file.c_str(), R_OK) != 0) denied = errno;
  std::string head;
  if (denied == 0)
    if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
      head.resize(4096);
      head.resize(std::fread(head.data(), 1, head.size(), f));
      std::fclose(f);
    }
  return vso_fs_read_failure(denied, head, format);
}

}  // namespace

std::string vso_fs_read_failure(int access_error, std::string_view head,
                                std::string_view format) {
  if (access_error == EACCES || access_error == EPERM) return "permission denied";
  if (access_error != 0) return std::strerror(access_error);
  for (const FormatMark& m : format_marks)
    if (format == m.format)
      return m.marked(head) ? "damaged or cut short" : "not a " + std::string(m.word) + " file";
  // A format without a mark of its own: another format's mark still tells.
  const std::string kind = fio_file_looks_like(head);
  if (!kind.empty()) return "not a " + std::string(format) + " file (it looks like " + kind + ")";
  return "damaged or cut short";
}

VsoSeriesRun::VsoSeriesRun(const VsoSeriesDefinition& series, int& status)
    : series_(series), count_(vso_fs_count(series)) {
  struct stat info {};
  const std::string first = used_text(series.first_file);
  if (!first.empty() && ::stat(first.c_str(), &info) == 0)
    io_note_series_member(static_cast<std::uint64_t>(info.st_dev),
                          static_cast<std::uint64_t>(info.st_ino));
  char line[64];
  std::snprintf(line, sizeof line, "INFO: Number of files in the series = %6d", count_);
  io_write(line, status);
}

std::string VsoSeriesRun::name(int k, int& status) const {
  if (k == 0) return used_text(series_.first_file);
  return vso_fs_name(series_, vso_fs_number(series_, k), status);
}

std::string VsoSeriesRun::where(int k) const {
  char text[48];
  std::snprintf(text, sizeof text, " (file %d of %d)", k + 1, count_);
  return text;
}

bool VsoSeriesRun::read(int k, VsoDataSet& into, int want_x, int want_y, int& status) {
  if (status != st_good_value || !going_) return false;
  const std::string file = name(k, status);
  struct stat info {};
  if (file.empty() || ::stat(file.c_str(), &info) != 0) {
    skip(k, "not found", status);
    if (missing_in_a_row_++ == 0) first_missing_ = file;
    if (missing_in_a_row_ >= missing_limit) {
      going_ = false;
      untried_ = count_ - k - 1;
      char left[96];
      std::snprintf(left, sizeof left, "%d files in a row not found, ", missing_limit);
      io_write("WARNING: " + std::string(left) + first_missing_ + " to " + file, status);
      std::snprintf(left, sizeof left, "         the series ends here (%d files not tried)",
                    untried_);
      io_write(left, status);
    }
    return false;
  }
  missing_in_a_row_ = 0;
  // Whatever becomes of it, a raw file of the series is no output's to replace.
  io_note_series_member(static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino));
  // What no reader can take is named as it is, not as damaged.
  if (!S_ISREG(info.st_mode) || info.st_size == 0) {
    skip(k, S_ISREG(info.st_mode) ? "empty" : "not a regular file", status);
    return false;
  }
  bool read = false;
  std::string read_name = file;
  {
    // Nobody may be there to acknowledge a reader's warning.
    const GsUnattended unattended;
    const FioSeriesFormat member_format(series_.format);
    // The reader says the same of every member: of one it read, only what
    // was wrong is put out, so that the series' line for it stands alone.
    io_kept_output said;
    {
      const io_keep_output keep(said);
      read = fio_gui_read({}, fio_given_file, read_name, into, status);
    }
    put_reader_lines(said, read && status == st_good_value);
  }
  // A reader that failed may have written part of the arrays.
  into.defined = read;
  if (status != st_good_value) return false;
  if (!read) {
    skip(k, failure_of(file, series_.format), status);
    return false;
  }
  // The whole image too: an input region of the first file's size may lie
  // inside a larger image.
  int image_x = 0, image_y = 0;
  fio_input_image_size(image_x, image_y);
  const bool known = series_.image_x > 0 && series_.image_y > 0;
  if ((want_x > 0 && (into.xnumdat != want_x || (known && image_x != series_.image_x))) ||
      (want_y > 0 && (into.ynumdat != want_y || (known && image_y != series_.image_y))) ||
      (want_y < 0 && into.ynumdat < -want_y)) {
    // Read, but not input: nothing of it may pass for the member.
    into.defined = false;
    skip(k, "of another size than the first file", status);
    return false;
  }
  io_write("INFO: Input " + file + where(k), status);
  return true;
}

void VsoSeriesRun::first_input(int& status) {
  io_write("INFO: Input " + name(0, status) + where(0), status);
}

void VsoSeriesRun::skip(int k, std::string_view why, int& status) {
  int named = st_good_value;
  io_write("WARNING: File not input: " + name(k, named) + where(k) + ": " + std::string(why),
           status);
  skips_.push_back({k, std::string(why)});
}

void VsoSeriesRun::finish(int& status) {
  char line[64];
  std::snprintf(line, sizeof line, "INFO: Number of files read = %6d", used());
  io_write(line, status);
  std::snprintf(line, sizeof line, "INFO: Number of files skipped = %6d",
                static_cast<int>(skips_.size()));
  io_write(line, status);
  if (!skips_.empty()) io_write("INFO: Files skipped:", status);
  // Neighbours skipped for one reason (a run of missing files) share a line.
  for (std::size_t a = 0; a < skips_.size();) {
    std::size_t b = a;
    while (b + 1 < skips_.size() && skips_[b + 1].k == skips_[b].k + 1 &&
           skips_[b + 1].why == skips_[a].why)
      ++b;
    int named = st_good_value;
    std::string text = "      " + name(skips_[a].k, named);
    if (b == a) {
      text += where(skips_[a].k);
    } else {
      char files[64];
      std::snprintf(files, sizeof files, " (files %d to %d of %d)", skips_[a].k + 1,
                    skips_[b].k + 1, count_);
      text += " to " + name(skips_[b].k, named) + files;
    }
    io_write(text + ": " + skips_[a].why, status);
    a = b + 1;
  }
  if (untried_ > 0) {
    std::snprintf(line, sizeof line, "INFO: Number of files not tried = %6d", untried_);
    io_write(line, status);
  }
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
    std::string name = file;
    VsoDataSet into =
        fio_scratch_set(c.xmaxdat, c.ymaxdat, x_axis.data(), y_axis.data(), background.data());
    into.x_pixel_size = c.x_pixel_size;
    into.y_pixel_size = c.y_pixel_size;
    const bool read = fio_gui_read(prompt, 0, name, into, status);
    const int nx = into.xnumdat, ny = into.ynumdat;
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
      gs_plot(c.xmaxdat, c.ymaxdat, background.data(), x_axis.data(), y_axis.data(), 1, 1, nx, ny,
              "Background", into.xlabel, into.ylabel, into.zlabel, status);
    gs_inpl(true, false, true, true, "FILE O.K.", file_ok_help, yes_no, confirmed, status);
    if (status != st_good_value) return false;
    if (confirmed) file = used_text(name);
  }
  return true;
}
