// The on-line crystallography interface. While automatic input runs the
// menu is polled, and the next file of the series is read once, whole, as
// soon as its writer has finished it: the folder is watched (inotify) for
// files closed after writing or moved in, so that a file still open for
// writing is not taken, pre-sized or not; a file the folder says nothing of
// (one there before the watch, or on a network file system) is taken once it
// has stood unchanged for a while. Files found finished together are read
// one after the other, and a report wakes the poll at once. One the reader
// refuses may still be being written: the reader's lines are kept, one line
// says the run waits for it, and it is tried again once it changes. The
// judgement of each look (auto_input_poll.h) goes past a next file that is
// refused, empty, missing or no regular file only once a later member of the
// series exists, by how long it has stood so, and bounds the wait for one
// that keeps changing. Nothing in automatic input waits for a click; when it
// stops it says what it read and what it skipped.
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "diffraction/geometry_commands.h"
#include "display/interface_items.h"
#include "io_menus/gui_image_io.h"
#include "graphics/devices.h"
#include "graphics/workstations.h"
#include "gui/coordinate_input.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/value_input.h"
#include "maths/region_arithmetic.h"
#include "series/auto_input_poll.h"
#include "series/peak_control.h"
#include "series/peak_editing.h"
#include "series/series_interfaces.h"
#include "series/series_kept.h"
#include "series/xtallography_interface.h"
#include "services/memory.h"
#include "services/numbered_file_names.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

constexpr int list_capacity = 20000;

using XtalKept = VsoSeriesKept::XtalKept;
XtalKept& vso_xtal_kept() { return vso_series_kept().xtallography; }

// Seconds on the clock of the files' modification times.
double wall_now() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<double>(t.tv_sec) + 1.0e-9 * static_cast<double>(t.tv_nsec);
}

// What a look at a file sees (through links): whether it is there and a
// regular file, its size and the time of its last change.
VsoNextLook look_at(const std::string& file_name, double now) {
  VsoNextLook look;
  look.now = now;
  struct stat s {};
  if (stat(file_name.c_str(), &s) != 0) return look;
  look.kind = S_ISREG(s.st_mode) ? VsoNextLook::Kind::regular : VsoNextLook::Kind::other;
  look.size = static_cast<long long>(s.st_size);
  look.changed = static_cast<long long>(s.st_mtim.tv_sec) * 1000000000LL + s.st_mtim.tv_nsec;
  look.age = now - 1.0e-9 * static_cast<double>(look.changed);
  return look;
}

// The folder of the series, watched for files closed after writing or moved
// in; each report noted by the file's own name with the time it was taken.
class FolderWatch {
 public:
  FolderWatch() = default;
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;
  ~FolderWatch() { stop(); }

  void start(const std::string& file_name) {
    stop();
    const std::size_t slash = file_name.rfind('/');
    folder_ = slash == std::string::npos ? "." : file_name.substr(0, slash + 1);
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0 && inotify_add_watch(fd_, folder_.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
      close(fd_);
      fd_ = -1;
    }
    started_ = wall_now();
  }
  void stop() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    reported_ = false;
    closed_.clear();
  }
  bool watched() const { return fd_ >= 0; }
  // Whether the folder has reported anything since the watch began.
  bool reported() const { return reported_; }
  double started() const { return started_; }

  // Takes the reports that have come; true when there were any.
  bool drain(double now) {
    if (fd_ < 0) return false;
    bool any = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        if ((e->mask & IN_Q_OVERFLOW) != 0) {
          // Reports were lost: what changed before now is judged unwatched.
          closed_.clear();
          started_ = now;
        } else if (e->len > 0) {
          closed_[e->name] = now;
          reported_ = true;
        }
        any = true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    return any;
  }
  // Whether the file was reported closed or moved in since it last changed.
  bool closed(const std::string& file_name, const VsoNextLook& look) const {
    const std::size_t slash = file_name.rfind('/');
    const auto it = closed_.find(slash == std::string::npos ? file_name : file_name.substr(slash + 1));
    return it != closed_.end() && it->second >= 1.0e-9 * static_cast<double>(look.changed);
  }
  void forget(const std::string& file_name) {
    const std::size_t slash = file_name.rfind('/');
    closed_.erase(slash == std::string::npos ? file_name : file_name.substr(slash + 1));
  }
  // Waits up to `seconds` for a report; true when one came.
  bool wait(double seconds) const {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    const int ms = static_cast<int>(std::min(seconds * 1000.0, double(INT_MAX)));
    int ready = 0;
    do {
      ready = ::poll(&p, 1, ms);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
  }

 private:
  int fd_ = -1;
  std::string folder_;
  double started_ = 0.0;
  bool reported_ = false;
  std::unordered_map<std::string, double> closed_;
};

// How far on a later member of the series is looked for, behind a next
// file that cannot be read.
constexpr int later_limit = 100;

// The time between two looks for the next file, shortened for tests.
float poll_interval() { return io_wait_seconds(1.0f); }

// The rules of the judgement at this run's time scale: a file left as it
// was for the steady time has been left so; an unwatched file unchanged for
// two looks is taken as finished.
VsoPollRules poll_rules(bool watched) {
  VsoPollRules r;
  r.steady = io_wait_seconds(10.0f);
  r.settle = 2.0 * poll_interval();
  r.watched = watched;
  return r;
}

// Kept while the interface runs.
struct XtalVisit {
  explicit XtalVisit() : list(list_capacity) {}
  VsoPeakList list;
  bool auto_input = false;
  float last_input = 0.0f, last_attempt = 0.0f, last_event = 0.0f;
  // Look again at once: a file was read or skipped, or the folder reported.
  bool look_now = false;
  FolderWatch watch;
  // The folder is watched but reports nothing (a network file system): a
  // file there is taken once it has stood unchanged, as in one unwatched.
  bool silent = false;
  // The next file, what the looks made of it and how it stood at the last.
  std::string next_name;
  VsoNextState next;
  VsoNextLook seen;
  // The reader's lines of a refused try, put out when it is given up.
  io_kept_output refused_lines;
  // The next file whose wait has been told (once).
  std::string told_name;
  // The last file skipped since the last input, from which the series goes
  // on; empty while none.
  std::string skipped_name;
  // The "NEXT FILE" being run was chosen by the poll, not by the user.
  bool polled = false;
  // What automatic input did, for its closing lines.
  int files_read = 0;
  std::vector<std::pair<std::string, std::string>> skips;
};

float now() {
  float elapsed = 0.0f, cpu = 0.0f;
  int status = st_good_value;
  io_times(elapsed, cpu, status);
  return elapsed;
}

const std::string welcome[4] = {"WELCOME TO ON-LINE", "CRYSTALLOGRAPHY GUI", "PRESS \"INPUT\" TO",
                                "SELECT A FILE"};
const std::string input_prompt[2] = {"SELECT FILE TO INPUT IMAGE DATA",
                                     "(click on \"HELP\" for list of formats)"};

std::span<const GsItem> menu(bool automatic);

void draw(GsPass& p, int& status) {
  if (!p.current.defined) return gs_pprompt(welcome, status);
  vso_draw_image_or_welcome(p, welcome, status);
  const XtalVisit& v = gs_kept<XtalVisit>(p);
  if (v.list.num_peaks > 0) vso_draw_peaks(vso_xtal_kept().draw_bad, v.list, status);
}

void draw_peaks(GsPass& p, int& status) {
  const XtalVisit& v = gs_kept<XtalVisit>(p);
  if (v.list.num_peaks > 0) vso_draw_peaks(vso_xtal_kept().draw_bad, v.list, status);
}

// The closing lines of automatic input: files read, files skipped and their
// names with the reasons.
void automatic_summary(const XtalVisit& v) {
  int status = st_good_value;
  char line[64];
  std::snprintf(line, sizeof line, "INFO: Number of files read = %6d", v.files_read);
  io_write(line, status);
  std::snprintf(line, sizeof line, "INFO: Number of files skipped = %6d",
                static_cast<int>(v.skips.size()));
  io_write(line, status);
  if (!v.skips.empty()) io_write("INFO: Files skipped:", status);
  for (const auto& [name, why] : v.skips) io_write("      " + name + ": " + why, status);
}

void stop_automatic(GsPass& p) {
  XtalVisit& v = gs_kept<XtalVisit>(p);
  if (v.auto_input) {
    int said = st_good_value;
    io_write("INFO: Automatic input stopped", said);
    automatic_summary(v);
  }
  v.auto_input = false;
  v.watch.stop();
  p.items = menu(false);
  p.menu_mode = 2;
}

// An input of the file `step` numbers on (0: chosen in the file
// selection). The data is defined, the list emptied and the region reset
// only when a file was read.
bool input(GsPass& p, int step, int& status) {
  VsoDataSet& c = p.current;
  const VsoDataSetValues before(c);
  const bool succeeded = fio_gui_read(input_prompt, step, p.file_name, c, status);
  if (!succeeded) {
    if (c.defined && !before.unchanged(c)) c.defined = false;
    return false;
  }
  c.defined = true;
  c.xstrelm = c.ystrelm = 1;
  c.xendelm = c.xnumdat;
  c.yendelm = c.ynumdat;
  XtalVisit& v = gs_kept<XtalVisit>(p);
  v.list.clear();
  v.skipped_name.clear();
  return true;
}

void search(GsPass& p, bool interactive, int& status) {
  XtalVisit& v = gs_kept<XtalVisit>(p);
  if (p.memory.data == nullptr) return gs_warn_no_memory(status);
  vso_gui_peaksearch(interactive, p.file_name, interactive, p.current, p.memory, v.list,
                     vso_xtal_kept().draw_bad, status);
  // The memory now holds the smoothed image over the region.
  if (status == st_good_value) vso_result_in_memory(p.current, p.memory);
}

void item_input(GsPass& p, int& status) { input(p, 0, status); }

// One line, once per file, that automatic input waits for `name`.
void tell_wait(XtalVisit& v, const std::string& name, const std::string& why, int& status) {
  if (v.told_name == name) return;
  v.told_name = name;
  io_write("INFO: Waiting for " + name + ": " + why, status);
}

// The next file is done with: a fresh judgement for the one after it.
void forget_next(XtalVisit& v) {
  v.watch.forget(v.next_name);
  v.next_name.clear();
  v.next = VsoNextState{};
  v.refused_lines = {};
  v.look_now = true;
}

// Gives up the next file: the series goes on from it.
void skip_next(XtalVisit& v, const std::string& name, const std::string& why, int& status) {
  io_write("WARNING: File skipped: " + name + ": " + why, status);
  v.skips.emplace_back(name, why);
  v.skipped_name = name;
  forget_next(v);
}

void next_file(GsPass& p, int& status) {
  XtalVisit& v = gs_kept<XtalVisit>(p);
  const bool automatic = std::exchange(v.polled, false) && v.auto_input;
  if (!automatic) {
    if (input(p, 1, status)) v.last_input = now();
    return;
  }
  // Nobody may be there to acknowledge a warning: the input goes on.
  const GsUnattended unattended;
  const std::string wanted = v.next_name;
  // After a skipped file the series goes on from it; the data keep their
  // own name unless the next one is read.
  const std::string own_name = p.file_name;
  if (!v.skipped_name.empty()) p.file_name = v.skipped_name;
  // A refusal may only mean the file is still being written: what the
  // reader says is kept until the file is read or given up.
  io_kept_output said;
  bool read = false;
  {
    const io_keep_output keep(said);
    read = input(p, 1, status);
  }
  if (!read) p.file_name = own_name;
  if (read || status != st_good_value) io_put_kept_work(said, status != st_good_value);
  if (status != st_good_value) return;
  if (!read) {
    // No new input: the alarm clock runs on.
    vso_poll_refused(v.seen, v.next);
    v.refused_lines = std::move(said);
    tell_wait(v, wanted, "not readable yet (tried again once it changes)", status);
    return;
  }
  ++v.files_read;
  forget_next(v);
  v.last_input = now();
  if (vso_xtal_kept().auto_search) search(p, false, status);
}

void previous_file(GsPass& p, int& status) { input(p, -1, status); }

void peak_search(GsPass& p, int& status) { search(p, true, status); }

void help(GsPass&, int& status) { vso_gui_xtalhelp(true, status); }

void z_scaling(GsPass& p, int& status) {
  vso_item_z_scaling(p, status);
  draw_peaks(p, status);
}

void mask(GsPass& p, int& status) {
  vso_item_mask(p, status);
  draw_peaks(p, status);
}

void geometry(GsPass& p, int& status) { vso_geometry(true, p.current, p.memory, status); }

void spy_glass(GsPass& p, int& status) {
  const VsoDataSet& c = p.current;
  static const std::string help_lines[2] = {
      "Move the cursor into the image to see a zoomed region about the cursor",
      "CLICK HERE TO END"};
  float x = 0.0f, y = 0.0f;
  GsPointsInput input;
  input.mask_display = p.current_mask_shown;
  input.prompt = "MOVE CURSOR INTO IMAGE FOR ZOOMED VIEW; CLICK HERE TO END";
  input.help = help_lines;
  input.max_points = 1;
  int n = 0;
  gs_inps_fcoordinates(c, input, n, &x, &y, status);
  if (status == st_escape_value) st_def_system(status);
}

void start_automatic(GsPass& p, int& status) {
  // The polling runs on the window's events: without it nothing would be read.
  if (!dg_window_open())
    return io_write("WARNING: AUTO INPUT needs the graphics window, which this run has not opened",
                    status);
  if (!p.current.defined) {
    static const std::string none[1] = {"NO FILES DEFINED: USE \"INPUT\" TO SELECT A FILE"};
    return gs_fwarning(none, status);
  }
  XtalVisit& v = gs_kept<XtalVisit>(p);
  XtalKept& k = vso_xtal_kept();
  v.auto_input = true;
  forget_next(v);
  v.skipped_name.clear();
  v.told_name.clear();
  v.files_read = 0;
  v.skips.clear();
  v.silent = false;
  v.watch.start(p.file_name);
  p.items = menu(true);
  p.menu_mode = 10;
  static const std::string alarm_help[2] = {
      "An alarm sounds when no new file arrives within a set number of",
      "seconds: this helps to spot failures in data collection."};
  gs_inpl(false, false, false, true, "SET TIME-OUT ALARM", alarm_help, {}, k.alarm, status);
  if (status != st_good_value) return;
  if (k.alarm) {
    static const std::string seconds_help[2] = {
        "Enter number of seconds between data input, prior to", "issuing a warning alarm."};
    static const std::string range[1] = {"Must be within the range 5 to 3600 seconds"};
    gs_inpi(true, 5, 3600, true, "ALARM TIME-OUT (SECONDS)", seconds_help, range,
            k.alarm_seconds, status);
    if (status != st_good_value) return;
    v.last_input = now();
  }
  static const std::string search_help[3] = {
      "The peak search may be applied automatically to each image on input.",
      "Normal peaks are drawn as red crosses, saturated peaks as yellow",
      "crosses and bad saturated peaks as yellow asterisks."};
  gs_inpl(false, false, false, true, "AUTO PEAK SEARCH", search_help, {}, k.auto_search, status);
}

void stop_input(GsPass& p, int&) { stop_automatic(p); }

// Whether a member of the series after `name` exists, within later_limit,
// and how long since the nearest one last changed.
bool later_member(const std::string& name, double now, double& age, int& status) {
  for (int step = 1; step <= later_limit && status == st_good_value; ++step) {
    int result = 0;
    std::string later;
    io_newfilename(name, step, 0, result, later, status);
    if (result != 0) return false;
    const VsoNextLook look = look_at(later, now);
    if (look.kind != VsoNextLook::Kind::missing) {
      age = look.age;
      return true;
    }
  }
  return false;
}

// One look for the next file of the series: true when it is to be read
// now. A file gone past is skipped here, and the look goes on to the one
// after it, so that a run of holes costs one pass.
bool look_for_next(GsPass& p, int& status) {
  XtalVisit& v = gs_kept<XtalVisit>(p);
  const VsoPollRules rules = poll_rules(v.watch.watched() && !v.silent);
  for (int holes = 0; holes <= 1000 && status == st_good_value; ++holes) {
    int result = 0;
    std::string next;
    io_newfilename(v.skipped_name.empty() ? p.file_name : v.skipped_name, 1, 0, result, next,
                   status);
    if (status != st_good_value || result != 0) return false;
    if (next != v.next_name) {
      forget_next(v);
      v.next_name = next;
    }
    const double t = wall_now();
    VsoNextLook look = look_at(next, t);
    look.closed = look.kind == VsoNextLook::Kind::regular && v.watch.closed(next, look);
    look.before_watch = 1.0e-9 * static_cast<double>(look.changed) < v.watch.started();
    if (vso_poll_wants_later(look, v.next, rules))
      look.later = later_member(next, t, look.later_age, status);
    v.seen = look;
    const VsoPollDecision d = vso_poll_next(look, rules, v.next);
    switch (d.action) {
      case VsoPollDecision::Action::read:
        // Finished by the steady time alone, where no report ever came: the
        // folder does not report, and the files after it are judged so.
        if (rules.watched && !look.closed && !look.before_watch && !v.watch.reported())
          v.silent = true;
        return true;
      case VsoPollDecision::Action::skip:
        io_put_kept_work(v.refused_lines, false);
        skip_next(v, next, d.why, status);
        continue;
      case VsoPollDecision::Action::wait:
        if (!d.why.empty()) tell_wait(v, next, d.why, status);
        return false;
    }
  }
  return false;
}

// In place of a menu choice while automatic input runs and the user is
// idle: the time-out alarm, or the next file once it is complete.
bool poll(GsPass& p, int& status) {
  XtalVisit& v = gs_kept<XtalVisit>(p);
  const float t = now();
  if (!p.no_event) {
    v.last_event = t;
    return false;
  }
  if (!v.auto_input) return false;
  XtalKept& k = vso_xtal_kept();
  if (k.alarm && std::floor(t - v.last_input) > static_cast<float>(k.alarm_seconds)) {
    int said = st_good_value;
    for (int n = 0; n < 20; ++n) io_put("\a\n", said);
    static const std::string late[1] = {"TIME-OUT ALARM: NEW FILE DOESN'T EXIST YET"};
    k.alarm = false;
    stop_automatic(p);
    gs_fwarning(late, status);
    return true;
  }
  const float interval = poll_interval();
  if (v.watch.drain(wall_now())) v.look_now = true;
  if (v.look_now || t - v.last_attempt > interval) {
    v.look_now = false;
    v.last_attempt = t;
    if (look_for_next(p, status)) {
      p.choice = "NEXT FILE";
      v.polled = true;
      return true;
    }
    if (status != st_good_value) return true;
    if (v.look_now) return false;
  }
  // Idle: a report from the folder ends the wait at once.
  if (t - v.last_event > interval) {
    if (v.watch.watched()) {
      if (v.watch.wait(interval)) v.look_now = true;
    } else {
      io_sleep(1.0f, status);
    }
  }
  return false;
}

const GsItem manual_items[20] = {
    {"EXIT", "EXIT: Exit Interface and return to main interfaces menu", gs_item_exit, false,
     true},
    {"?", "?: This help on the menu choices", gs_item_list, false, false},
    {"HELP", "HELP: Help text on this grphical menu", help, false, false},
    {"AUTO INPUT", "AUTO INPUT: Automatically input files from a sequence", start_automatic,
     false, false},
    {"DISPLAY", "DISPLAY: Further graphical display possibilities", vso_item_display, true,
     false},
    {"EXCHANGE", "EXCHANGE: Swap current data with the \"memory\"", vso_item_exchange, false,
     false},
    {"FULL", "FULL: View image of full data", vso_item_whole_region, false, false},
    {"INPUT", "INPUT: Input data from a file on disk", item_input, false, false},
    {"OPTIONS", "OPTIONS: Further display control menu", vso_item_options, false, true},
    {"MOVEMENT", "MOVEMENT: Easily controlled movement around an image", vso_item_movement, true,
     true},
    {"PRINT", "PRINT: Output current graphics to PostScript file", vso_item_print, true, true},
    {"UN-ZOOM", "UN-ZOOM: Zoom out to see more of the data", vso_item_unzoom, false, false},
    {"ZOOM IN", "ZOOM IN: Graphical region definition", vso_item_zoom_in, true, false},
    {"Z-SCALING", "Z-SCALING: Automatic or user control of intensity display range", z_scaling,
     true, true},
    {"NEXT FILE", "NEXT FILE: Input \"next\" file in a file sequence", next_file, false, false},
    {"PREV FILE", "PREV FILE: Input \"previous\" file in a file sequence", previous_file, false,
     false},
    {"SET GEOMETRY", "SET GEOMETRY: Define diffraction geometry", geometry, true, false},
    {"PEAK SEARCH", "PEAK SEARCH: Find, display, and calculate statistics on peaks", peak_search,
     true, true},
    {"SPY-GLASS", "SPY-GLASS: Cursor controlled \"real-time\" zoom window", spy_glass, true,
     true},
    {"MASK", "MASK: Defined regions to be ignored in the peak search, etc.", mask, true, true},
};

// While automatic input runs the fourth item stops it.
std::array<GsItem, 20> automatic_menu() {
  std::array<GsItem, 20> items = std::to_array(manual_items);
  items[3] = {"STOP INPUT", "STOP INPUT: Cancel automatic input of files from a file sequence",
              stop_input, false, false};
  return items;
}
const std::array<GsItem, 20> automatic_items = automatic_menu();

std::span<const GsItem> menu(bool automatic) {
  if (automatic) return automatic_items;
  return manual_items;
}

GsScreen make_screen() {
  GsScreen s{{1, 1, 1, 4, 12, 9}, draw, vso_click_data};
  s.poll = poll;
  return s;
}
const GsScreen screen = make_screen();

const std::string help_text[] = {
    "              WELCOME TO THE ON-LINE CRYSTALLOGRAPHY MENU",
    "",
    "This menu monitors the quality of diffraction images as they are",
    "collected. Each image is shown as it arrives, and a peak search may",
    "be applied to it: a simple box integration of the Bragg peaks, with",
    "the numbers of peaks by ranges of I/sigma(I) and, with a defined",
    "experimental geometry, by resolution shell.",
    "",
    "\"AUTO INPUT\", \"NEXT FILE\" and \"PREV FILE\" step through a series of",
    "files of the same format and size as the one input with \"INPUT\": the",
    "series is numbered, and the number in the name is counted up or down.",
    "",
    "EXIT: Leave the menu and return to the main interfaces menu.",
    "",
    "?: A list of the menu choices with a short description of each.",
    "",
    "HELP: This text.",
    "",
    "AUTO INPUT: Input each new file of the series as it arrives: as soon",
    "as its writer has closed it (a file still being written is not",
    "taken), or, where the folder does not tell (a network disc), once it",
    "has stayed the same for two seconds. Files that arrive together are",
    "input one after the other. A file found cut short is waited for and",
    "tried again once it changes. Once a later file of the series exists,",
    "a next file that is cut short, empty, missing or no regular file is",
    "skipped when it has stayed so for ten seconds, and one that keeps",
    "changing after thirty, so that the files after it are input. Each",
    "skipped file is reported and automatic input goes on; when it stops,",
    "the files input and skipped are listed. A",
    "time-out alarm may be set: when no new file arrives within the set",
    "number of seconds the terminal bell sounds and automatic input stops.",
    "The peak search may be applied to each new image. While automatic",
    "input runs the button reads \"STOP INPUT\", which stops it.",
    "",
    "DISPLAY: Further graphical display possibilities.",
    "",
    "EXCHANGE: Swap the current data with the \"memory\".",
    "",
    "FULL: Show the whole of the image.",
    "",
    "INPUT: Input an image from a file; the peak list is emptied.",
    "",
    "OPTIONS: Further display control.",
    "",
    "MOVEMENT: Easily controlled movement around an image.",
    "",
    "PRINT: Output the current graphics to a PostScript file.",
    "",
    "UN-ZOOM: Zoom out to see more of the image.",
    "",
    "ZOOM IN: Define a smaller region of the image to display; the peak",
    "search works on the region displayed.",
    "",
    "Z-SCALING: Automatic or user control of the intensity display range.",
    "",
    "NEXT FILE: Input the next file of the series.",
    "",
    "PREV FILE: Input the previous file of the series.",
    "",
    "SET GEOMETRY: Define the diffraction geometry (beam centre, sample",
    "to detector distance, wavelength), used for the D-spacings.",
    "",
    "PEAK SEARCH: Set the peak search controls, find the peaks, draw them",
    "(good peaks red crosses, saturated peaks yellow crosses, bad",
    "saturated peaks yellow asterisks), edit the list, save it and show",
    "the statistics. The smoothed image is left in the \"memory\".",
    "",
    "SPY-GLASS: A zoomed view of the region about the cursor.",
    "",
    "MASK: Define regions to be ignored in the peak search.",
};

}  // namespace

void vso_gui_xtalhelp(bool gui, int& status) { gs_help_message(gui, help_text, status); }

void vso_gui_xtallography(std::string& file_name, VsoDataSet& current, VsoDataSet& memory,
                          int& status) {
  static constexpr const char* position = "Subroutine VSO_GUI_XTALLOGRAPHY V0.29";
  if (!vso_dimensions_ok(position, current, status)) return;
  XtalVisit visit;
  vso_ensure_mask(current, memory, vso_series_kept().xtal_own_mask, status);
  if (status != st_good_value) return;
  visit.last_input = visit.last_attempt = visit.last_event = now();
  GsPass pass(file_name, current, memory, manual_items, &visit);
  pass.current_mask_shown = true;
  gs_interface(screen, pass, status);
  // Left while automatic input ran: what it did is said all the same.
  if (visit.auto_input) automatic_summary(visit);
}
