// The on-line crystallography interface. While automatic input runs the
// menu is polled: at most once a poll interval (a second) the next file of
// the series is looked for, and it is read only once it is a regular file
// that is not empty and its size and the time of its last change have
// stayed the same over two looks, so that a file still being written is
// not taken. One its reader refuses may still be being written: the reader's
// lines are kept, one line says the run waits for it, and it is tried again
// once it changes. A next file that stays refused, or stays empty, missing
// or no regular file while a later member of the series exists, is skipped
// after a steady time, so that it does not hold up those after it. Nothing
// in automatic input waits for a click.
#include <sys/stat.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "diffraction/geometry_commands.h"
#include "display/interface_items.h"
#include "formats/dialogues/gui_image_io.h"
#include "graphics/devices.h"
#include "graphics/workstations.h"
#include "gui/coordinate_input.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/value_input.h"
#include "maths/region_arithmetic.h"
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

// What a look at a file sees (through links): whether it is there and a
// regular file, its size and the time of its last change, in nanoseconds.
struct FileLook {
  enum class Kind { missing, regular, other };
  Kind kind = Kind::missing;
  long long size = -1;
  long long changed = 0;
  bool operator==(const FileLook&) const = default;
};

FileLook look_at(const std::string& file_name) {
  struct stat s {};
  if (stat(file_name.c_str(), &s) != 0) return {};
  return {S_ISREG(s.st_mode) ? FileLook::Kind::regular : FileLook::Kind::other,
          static_cast<long long>(s.st_size),
          static_cast<long long>(s.st_mtim.tv_sec) * 1000000000LL + s.st_mtim.tv_nsec};
}

// Why a next file cannot be tried as it stands; null when it can.
const char* not_readable(const FileLook& look) {
  switch (look.kind) {
    case FileLook::Kind::missing:
      return "not found";
    case FileLook::Kind::other:
      return "not a regular file";
    case FileLook::Kind::regular:
      return look.size > 0 ? nullptr : "empty";
  }
  return nullptr;
}

// How far on a later member of the series is looked for, behind a next
// file that cannot be read.
constexpr int later_limit = 100;

// The time between two looks for the next file, shortened for tests.
float poll_interval() { return io_wait_seconds(1.0f); }

// How long a refused file must stay as it was to be taken as finished
// with, and skipped: longer than a writer's pauses.
float steady_time() { return io_wait_seconds(10.0f); }

// Kept while the interface runs.
struct XtalVisit {
  explicit XtalVisit() : list(list_capacity) {}
  VsoPeakList list;
  bool auto_input = false;
  float last_input = 0.0f, last_attempt = 0.0f, last_event = 0.0f;
  // The next file seen at the last look, and how it stood then.
  std::string seen_name;
  FileLook seen;
  // A next file automatic input could not read, as it stood: not tried
  // again until it changes; the reader's lines of that try.
  std::string refused_name;
  FileLook refused;
  float refused_at = 0.0f;
  io_kept_output refused_lines;
  // A next file that cannot be tried (missing, empty, no regular file)
  // while a later member exists, as it stood when that was first seen.
  std::string blocked_name;
  FileLook blocked;
  float blocked_at = 0.0f;
  // The next file whose wait has been told (once).
  std::string told_name;
  // The last file skipped since the last input, from which the series goes
  // on; empty while none.
  std::string skipped_name;
  // The "NEXT FILE" being run was chosen by the poll, not by the user.
  bool polled = false;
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

void stop_automatic(GsPass& p) {
  gs_kept<XtalVisit>(p).auto_input = false;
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

// Gives up the next file: the series goes on from it.
void skip_next(XtalVisit& v, const std::string& name, const char* why, int& status) {
  io_write("WARNING: File skipped: " + name + ": " + why, status);
  v.skipped_name = name;
  v.refused_name.clear();
  v.refused_lines = {};
  v.blocked_name.clear();
}

// Puts out what an input kept; a bad status it ended with keeps its place
// for the report.
void put_kept(const io_kept_output& said, int status) {
  int put = st_good_value;
  io_put_kept(said, put);
  if (status != st_good_value && said.position.find_first_not_of(' ') != std::string::npos)
    st_save(said.position);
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
  const std::string wanted = v.seen_name;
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
  v.seen_name.clear();
  if (read || status != st_good_value) put_kept(said, status);
  if (status != st_good_value) return;
  if (!read) {
    // No new input: the alarm clock runs on.
    v.refused_name = wanted;
    v.refused = v.seen;
    v.refused_at = now();
    v.refused_lines = std::move(said);
    tell_wait(v, wanted, "not readable yet (tried again once it changes)", status);
    return;
  }
  v.refused_name.clear();
  v.refused_lines = {};
  v.blocked_name.clear();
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
  int n = 0;
  gs_inps_fcoordinates(p.current_mask_shown, true, c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm,
                       c.xendelm, c.yendelm, c.data, c.mask, c.x_axis, c.y_axis, c.title,
                       c.xlabel, c.ylabel, c.zlabel,
                       "MOVE CURSOR INTO IMAGE FOR ZOOMED VIEW; CLICK HERE TO END", help_lines,
                       false, 1, n, &x, &y, status);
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
  v.seen_name.clear();
  v.skipped_name.clear();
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

// Whether a member of the series after `name` exists, within later_limit.
bool later_member(const std::string& name, int& status) {
  for (int step = 1; step <= later_limit && status == st_good_value; ++step) {
    int result = 0;
    std::string later;
    io_newfilename(name, step, 0, result, later, status);
    if (result != 0) return false;
    if (look_at(later).kind != FileLook::Kind::missing) return true;
  }
  return false;
}

// One look for the next file of the series at time t: true when it has
// stood the same over two looks and can be read.
bool look_for_next(GsPass& p, float t, int& status) {
  XtalVisit& v = gs_kept<XtalVisit>(p);
  int result = 0;
  std::string next;
  io_newfilename(v.skipped_name.empty() ? p.file_name : v.skipped_name, 1, 0, result, next,
                 status);
  if (status != st_good_value || result != 0) return false;
  const FileLook look = look_at(next);
  const bool steady = next == v.seen_name && look == v.seen;
  v.seen_name = next;
  v.seen = look;
  if (next == v.refused_name && look == v.refused) {
    // Already refused as it stands; left so, it is given up.
    if (t - v.refused_at > steady_time()) {
      put_kept(v.refused_lines, st_good_value);
      skip_next(v, next, "unchanged and still unreadable", status);
    }
    return false;
  }
  if (const char* why = not_readable(look)) {
    // Before the next file is written nothing is wrong; once a later one
    // exists, this one is a hole the series must go past.
    if (!later_member(next, status)) {
      v.blocked_name.clear();
      return false;
    }
    if (v.blocked_name != next || !(v.blocked == look)) {
      v.blocked_name = next;
      v.blocked = look;
      v.blocked_at = t;
      tell_wait(v, next, std::string(why) + " (skipped if it stays so)", status);
    } else if (t - v.blocked_at > steady_time()) {
      skip_next(v, next, why, status);
    }
    return false;
  }
  return steady;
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
  if (t - v.last_attempt > interval) {
    v.last_attempt = t;
    if (look_for_next(p, t, status)) {
      p.choice = "NEXT FILE";
      v.polled = true;
      return true;
    }
    if (status != st_good_value) return true;
  }
  if (t - v.last_event > interval) io_sleep(1.0f, status);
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
    "AUTO INPUT: Input each new file of the series as it arrives. A new",
    "file is looked for about once a second, and is input once its size",
    "and the time of its last change have stayed the same over two looks",
    "(so that a file still being written is not taken); a file found cut",
    "short is waited for and tried again once it changes, and skipped once",
    "it has stayed the same for ten seconds, so that the files after it",
    "are input. An empty or missing next file, or one that is no regular",
    "file, is skipped in the same way once a later file of the series",
    "exists. Each skipped file is reported and automatic input goes on. A",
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
}
