// The file selection dialogue: one modal loop over clicks, typed lines and
// window changes, on lists kept in storage of its own for the whole run.
// A name is tested where it resolves, whichever way it was given (click,
// Return), so that an output choice never names an existing file unasked.
#include <algorithm>
#include <array>
#include <string>

#include "graphics/devices.h"
#include "graphics/kernel_state.h"
#include "graphics/primitives.h"
#include "graphics/transform.h"
#include "graphics/window_control.h"
#include "graphics/workstations.h"
#include "gui/file_selection.h"
#include "gui/graphics_open.h"
#include "gui/gui_kept.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/postscript_output.h"
#include "gui/value_input.h"
#include "plot/gs_codes.h"
#include "plot/plot_settings.h"
#include "plot/styled_shapes.h"
#include "services/dir_navigation.h"
#include "services/directories.h"
#include "services/file_names.h"
#include "services/io_state.h"
#include "services/pager.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

// Lets the user choose a file name from lists of directories and files, or asks for it at a prompt
// when a macro is being read or no window can be drawn on. gs_fileselection saves the graph's
// transforms, sets a unit page, and runs one Dialogue. Its handlers mostly change only the current
// directory, the typed text and a few flags; the loop in run() then reads directories, reads files
// and redraws, in that order. Clicks are judged against the layout held in gs_db_fileselection, so
// the tool is drawn before the first event is awaited. The directory, extension and filter outlive
// the call.
constexpr int x11_id = 1;
constexpr int max_files = 20000;
// Room for 20000 names of 64 characters on average: a data-collection
// directory of that many numbered frames must list whole.
constexpr int file_store = max_files * 64;
// These limits size the kept lists and are also passed to the reading and sorting calls, so both
// uses must go on sharing the same constants.
constexpr int max_directories = 2000;
constexpr int directory_store = 65535;
// Climbs from an unreadable start directory before the tool gives up.
constexpr int max_climbs = 64;

// What lives from call to call: the directory and top line each class
// ended with, the extension type, the filter pattern and the labels.
struct ClassMemory {
  int top_line = 1;
  // False until a selection of this class has succeeded; until then the dialogue starts in the
  // working directory.
  bool known = false;
  std::string directory;
};
struct SelectionMemory {
  ClassMemory input, output;
  // Only 0 or 1 here: whether the extension below is applied. It must change together with the
  // extension and with label 4.
  int num_types = 0;
  std::string extension;
  std::string filter;
  // Entries 4 and 5 are rewritten by the TYPES and FILTER commands, so the order of the six is
  // fixed by those indices.
  std::array<std::string, 6> labels = {"(No file selected)", "Menu commands",
                                       "on required file",   "on file selection",
                                       "<ALL PERMITTED>",    "<NO FILTERING>"};
};
SelectionMemory gs_fileselection_memory;

// The lists, allocated at the first graphical call and kept.
VsoGuiKept::FileLists& lists() {
  std::optional<VsoGuiKept::FileLists>& kept = vso_gui_kept().file_lists;
  // Allocated once and then returned again and again. Dialogue holds references into these lists,
  // so they must not be replaced while one is running.
  if (!kept)
    kept = VsoGuiKept::FileLists{GsNameList(max_files, file_store),
                                 GsNameList(max_directories, directory_store)};
  return *kept;
}

// click() turns a menu number from 1 to 6 into one of these words and command() compares the
// words, so a changed word must be changed there too.
const std::string menu_items[6] = {"CANCEL", "?", "HELP", "INFO", "TYPES", "FILTER"};
const std::string menu_helps[6] = {
    "CANCEL: Exit without returning file name",
    "?: This help text",
    "HELP: Information about the required input or output file",
    "INFO: Information concerning use of the file selection utility",
    "TYPES: Specify types of file to input (by file extensions)",
    "FILTER: Specify pattern which file names must match",
};

void warn(std::string_view text, int& status) {
  const std::string line[1] = {std::string(text)};
  gs_fwarning(line, status);
}

// A name appended to a directory: no separator after the root.
bool join_directory(std::string& directory, std::string_view name, int& status) {
  // A directory shorter than two characters is the root or blank: "/" and "data" give "/data",
  // while "/data" and "run" give "/data/run". The caller's directory changes only when the result
  // fits, so a refused name leaves the user where they were.
  const std::string d = used_text(directory);
  std::string joined = d.size() < 2 ? d + std::string(name) : d + io_path_separator() + std::string(name);
  if (static_cast<int>(joined.size()) > io_max_path_length) {
    warn(" !!! PATH NAME TOO LONG !!!", status);
    return false;
  }
  directory = joined;
  return true;
}

// The chosen name with the directory in front (unless it is absolute,
// begins with "~" or ".."); false when the result would be too long.
bool full_name(std::string_view directory, std::string_view name, std::string& full) {
  // Unlike join_directory this accepts names that carry their own path. In "/data", "a.dat"
  // becomes "/data/a.dat", while "/tmp/a.dat" stays as it is. The output is filled even when it is
  // too long, so callers must test the result before using it.
  const std::string n = used_text(name);
  const char sep = io_path_separator();
  const std::string d = used_text(directory);
  if (n.starts_with(sep) || n.starts_with('~') || n.starts_with("..")) {
    full = n;
  } else if (d.size() < 2 || d.back() == sep) {
    full = d + n;
  } else {
    full = d + sep + n;
  }
  return static_cast<int>(full.size()) <= io_max_path_length;
}

// Whether the name, as it resolves, exists and as what (1 a file, 2 a
// directory, 0 nothing).
int kind_of(const std::string& path, int& status) {
  int result = 0;
  std::string translated;
  io_trans_path(path, result, translated, status);
  // A path that cannot be translated, or translates to nothing, counts as not existing rather than
  // as an error.
  if (result != 0 || used_part(translated).empty()) return 0;
  bool exists = false;
  int kind = 0;
  io_fileexist(translated, exists, kind, result, status);
  return exists ? kind : 0;
}

// The prompt road: one typed answer, taken as it is.
void ask_name(int& result, std::string& file_name, int& status) {
  static const std::string help[1] = {"Enter file name"};
  static const std::string error[1] = {"Enter valid text"};
  // Edited in a copy, so that a cancel or a failed reading leaves the caller's name alone.
  std::string name = file_name;
  int length = 0;
  // A blank default is not offered.
  io_inps(!used_part(name).empty(), "FILE NAME", help, error, 11, length, name, status);
  // "<CANCEL>", the form a cancel takes in the log, cancels as well.
  if (status == st_escape_value || used_part(name) == "<CANCEL>") {
    // A cancel is an ordinary answer here, reported through result 1, so the escape status is
    // cleared; the macro line after it is then written under a good status.
    st_def_system(status);
    if (io_dbdb.outmacro_open) io_write_file(io_unit_outmacro, "\\\\", status);
    result = 1;
    return;
  }
  if (status != st_good_value) return;
  file_name = used_text(name);
  result = 0;
}

// Holds one run of the tool. Handlers do not normally read the disk or redraw the whole tool
// themselves: they set read_dirs_, read_files_ or redraw_, and run() acts on these after the
// event. reread() is the exception, for typed paths whose name must be judged against the new
// directory at once.
class Dialogue {
 public:
  Dialogue(io_lines title, io_lines help, int mode, bool confirm, std::string& file_name)
      : title_(title), help_(help), mode_(mode), confirm_(confirm), file_name_(file_name),
        entry_name_(file_name), files_(lists().files), dirs_(lists().directories) {}

  // Runs the dialogue; result as gs_fileselection's.
  int run(int& status);

 private:
  // Mode 1 remembers its place as input and modes 2 to 4 as output. Mode 0 gets null, so its final
  // directory is not remembered.
  ClassMemory* memory() {
    SelectionMemory& m = gs_fileselection_memory;
    return mode_ == 1 ? &m.input : mode_ >= 2 ? &m.output : nullptr;
  }
  bool start(int& status);
  bool read_files(int& status);
  bool read_directories(int& status);
  void draw(int& status);
  void flash(const GsBox& box, std::string_view text, int& status);
  void highlight(const GsListLayout& layout, int row, std::string_view name, int& status);
  void click(float x, float y, int& status);
  void directory_click(float y, int& status);
  void file_click(float y, int& status);
  void scroll(bool files, bool vertical, float x, float y, int& status);
  void typed(bool tab, int& status);
  void complete(int& status);
  // Both lists read again from the top; false when the tool must give up.
  bool reread(int& status);
  void command(std::string_view word, int& status);
  // The name in file_name_ chosen: confirmed, joined, done.
  void choose(int& status);
  // A file clicked or typed, tested where it resolves.
  bool passes_mode_test(const std::string& full, int& status);

  io_lines title_, help_;
  int mode_;
  bool confirm_;
  std::string& file_name_;
  // A copy, because file_name_ refers to the caller's string and is overwritten before the choice
  // is confirmed; a cancel puts this value back.
  const std::string entry_name_;
  GsNameList& files_;
  GsNameList& dirs_;
  GsBox region_;
  std::string directory_;
  std::string typed_;
  int file_top_ = 1, dir_top_ = 1;
  // A cancel sets done_ as well, so the loop needs to look only at done_ to end; failed_ marks
  // that the tool gave up.
  bool done_ = false, failed_ = false, cancelled_ = false;
  // Reading directories always leads to reading files, and reading files to a redraw, so a handler
  // sets only the earliest step it needs.
  bool read_dirs_ = false, read_files_ = false, redraw_ = false;
};

bool Dialogue::read_files(int& status) {
  const SelectionMemory& m = gs_fileselection_memory;
  const std::string types[1] = {m.extension};
  int result = 0;
  // An empty list of types lets every extension through; the stored extension is passed only when
  // num_types is 1.
  io_listfiles(used_text(directory_), max_files, m.num_types == 1 ? io_lines(types) : io_lines(),
               used_text(m.filter), result, files_.num_names, files_.flag_span(),
               files_.num_selected, files_.order, files_.starts, files_.store, status);
  if (status != st_good_value) return false;
  if (result == 0) return true;
  static const char* causes[] = {"Problem opening directory ",
                                 "Too many files in directory to store names",
                                 "Not enough space to store all file names"};
  // Results 1 to 3 select the three messages; the clamp keeps an unexpected value, such as 5,
  // inside the array by giving it the last one.
  warn(causes[std::clamp(result, 1, 3) - 1], status);
  // The counts are cleared so that a partly filled list is neither drawn nor clicked on.
  files_.num_names = files_.num_selected = 0;
  return false;
}

bool Dialogue::read_directories(int& status) {
  int result = 0;
  io_directory(false, used_text(directory_), max_directories, result, dirs_.num_names, dirs_.starts,
               dirs_.store, status);
  if (status != st_good_value) return false;
  if (result != 0) {
    io_write("WARNING: Problem obtaining list of directories", status);
    dirs_.num_names = dirs_.num_selected = 0;
    return false;
  }
  // Extension and filter do not apply to directories, so each one is marked as selected. The flags
  // are set at every reading because complete() uses the same ones for its matches.
  std::fill_n(dirs_.flags.get(), dirs_.num_names, true);
  dirs_.num_selected = dirs_.num_names;
  if (dirs_.num_names > 0)
    io_filesorder(max_directories, dirs_.num_names, dirs_.starts, dirs_.store, dirs_.num_names,
                  dirs_.flag_span(), dirs_.order, status);
  return status == st_good_value;
}

bool Dialogue::start(int& status) {
  const char sep = io_path_separator();
  const std::string name = used_text(file_name_);
  typed_ = name.substr(0, 256);
  // Mode 0 has no memory of its own but starts from the output one, so that kept is not null
  // below.
  ClassMemory* kept = mode_ == 0 ? &gs_fileselection_memory.output : memory();
  file_top_ = kept->top_line;
  if (name.starts_with(sep)) {
    // An absolute name decides the directory by itself and takes precedence over the remembered
    // one; only its last part goes into the input line.
    io_dirpath(name, directory_, status);
    io_nodirpath(name, typed_, status);
    // "/data/" and "/data" are one directory; the root keeps its separator.
    while (directory_.size() > 1 && directory_.back() == sep) directory_.pop_back();
  } else {
    int result = 0;
    io_getcwd(result, directory_, status);
    if (result != 0) {
      io_write("WARNING: Can't find out current directory", status);
      return false;
    }
    // The working directory is only the starting point for a class that has no remembered
    // directory yet.
    if (kept->known) directory_ = kept->directory;
  }
  if (!read_files(status)) return false;
  // An unreadable directory: climb until one can be read, within bounds.
  for (int climb = 0; status == st_good_value; ++climb) {
    int result = 0;
    io_directory(false, used_text(directory_), max_directories, result, dirs_.num_names,
                 dirs_.starts, dirs_.store, status);
    if (status != st_good_value) return false;
    if (result == 0) break;
    io_write("WARNING: Problem obtaining list of directories", status);
    if (result != 1) {
      io_write(result == 2 ? "         Too many directories" : "         List of names too long",
               status);
      return false;
    }
    io_write("         Bad directory name:", status);
    io_write(directory_, status);
    int up = 0;
    io_up_directory(directory_, up, status);
    if (up != 0 || climb >= max_climbs) return false;
    io_write("NOTE: Automatically climbing one directory level", status);
  }
  std::fill_n(dirs_.flags.get(), dirs_.num_names, true);
  dirs_.num_selected = dirs_.num_names;
  if (dirs_.num_names > 0)
    io_filesorder(max_directories, dirs_.num_names, dirs_.starts, dirs_.store, dirs_.num_names,
                  dirs_.flag_span(), dirs_.order, status);
  gs_set_menulayout(1, 1, 12, 6, status);
  draw(status);
  return status == st_good_value;
}

// Draws everything from the current members, so a handler that has covered or changed part of the
// tool only has to set redraw_.
void Dialogue::draw(int& status) {
  gs_draw_selection(region_, title_, directory_, files_, file_top_, dirs_, dir_top_, menu_items,
                    gs_fileselection_memory.labels, status);
}

// Draws the button with its bevel reversed, updates the window so that this is seen, and draws it
// raised again. Callers use it before slow work such as reading a directory.
void Dialogue::flash(const GsBox& box, std::string_view text, int& status) {
  const GsDbFileSelection& db = gs_db_fileselection;
  gs_linestyle(1, 1.0f, 1, status);
  gs_fillstyle(1, 6, status);
  if (db.button_text_height > 0.0f)
    gs_textstyle(1, 5, db.button_text_height, 1.0f, 0.0f, 0, 2, 3, 0.0f, 1.0f, status);
  gs_stringbutton(box.x1, box.y1, box.x2, box.y2, -db.button_bevel, text, status);
  gs_update(status);
  gs_stringbutton(box.x1, box.y1, box.x2, box.y2, db.button_bevel, text, status);
}

void Dialogue::highlight(const GsListLayout& layout, int row, std::string_view name, int& status) {
  const GsDbFileSelection& db = gs_db_fileselection;
  const GsBox& b = layout.box;
  // Rows count from 0 at the top. With the box top at 0.80, dy 0.01 and a pitch of 0.02, row 3 has
  // its upper edge at 0.80 - 0.01 - 0.06 = 0.73 and its lower edge at 0.71.
  const float top = b.y2 - db.dy - layout.pitch * static_cast<float>(row);
  gs_fillstyle(1, 2, status);
  gs_rectangle(b.x1, top - layout.pitch, b.x2, top, false, true, status);
  if (layout.pitch > 0.0f)
    gs_textstyle(1, 1, layout.pitch / 1.2f, 1.0f, 0.0f, 0, 1, 1, 0.0f, 1.0f, status);
  // A long name would run out of its box, so it is clipped, and clipping goes off again before
  // anything else is drawn.
  dg_clipwindow(b.x1, b.y1, b.x2, b.y2, status);
  dg_clip(true, status);
  dg_text(b.x1 + db.dx, top, name.substr(0, 80), status);
  dg_clip(false, status);
  gs_update(status);
}

void Dialogue::directory_click(float y, int& status) {
  const GsListLayout& layout = gs_db_fileselection.directories;
  const int row = static_cast<int>((layout.box.y2 - y - gs_db_fileselection.dy) / layout.pitch);
  const int entry = dir_top_ + row;
  // The box can be taller than its list, so a click below the last name must be dropped before the
  // entry is looked up.
  if (row < 0 || entry < 1 || entry > dirs_.num_names) return;
  const std::string name(dirs_.entry(entry));
  highlight(layout, row, name, status);
  // The lists still show the old directory at this point; run() reads the new one and goes back to
  // its first line.
  if (join_directory(directory_, name, status)) read_dirs_ = true;
}

// Mode 1 accepts only a name that exists as a file, and mode 4 refuses one that does. The other
// modes pass without touching the disk. The caller gives the full name, so the test does not
// depend on the working directory.
bool Dialogue::passes_mode_test(const std::string& full, int& status) {
  if (mode_ == 1 && kind_of(full, status) != 1) {
    warn(" !!! FILE DOES NOT EXIST !!!", status);
    return false;
  }
  if (mode_ == 4 && kind_of(full, status) == 1) {
    warn(" !!! FILE MUST NOT ALREADY EXIST !!!", status);
    return false;
  }
  return true;
}

void Dialogue::file_click(float y, int& status) {
  const GsListLayout& layout = gs_db_fileselection.files;
  const int row = static_cast<int>((layout.box.y2 - y - gs_db_fileselection.dy) / layout.pitch);
  const int entry = file_top_ + row;
  // The limit is the number selected, not the number read, because the rows show only files that
  // passed the extension and the filter.
  if (row < 0 || entry < 1 || entry > files_.num_selected) return;
  const std::string name(files_.entry(entry));
  highlight(layout, row, name, status);
  std::string full;
  if (!full_name(directory_, name, full)) {
    warn(" !!! PATH NAME TOO LONG !!!", status);
    return;
  }
  // A click is a choice only when the name passes the test of the mode; a
  // refused one leaves the list as it now stands on the disk.
  if (!passes_mode_test(full, status)) {
    read_files_ = true;
    return;
  }
  // Stored without its directory; choose() puts the directory in front after any confirmation.
  file_name_ = name;
  choose(status);
}

// Serves all four scroll bars. It picks the list and the bar from the two flags, changes the top
// line or first column through a reference, and redraws just that list at once instead of setting
// redraw_.
void Dialogue::scroll(bool files, bool vertical, float x, float y, int& status) {
  GsDbFileSelection& db = gs_db_fileselection;
  const GsListLayout& layout = files ? db.files : db.directories;
  const GsBox& bar = vertical ? layout.vbar : layout.hbar;
  const float f = vertical ? (y - bar.y1) / (bar.y2 - bar.y1) : (x - bar.x1) / (bar.x2 - bar.x1);
  // Each bar has six equal buttons, counted from the bottom or the left. A click at 0.55 gives
  // 3.3, cut to 3, so button 4; one exactly on the far edge gives 7 and is held to 6.
  const int e = std::clamp(static_cast<int>(6.0f * f) + 1, 1, 6);
  int& t = files ? file_top_ : dir_top_;
  int& c = files ? db.file_first_column : db.directory_first_column;
  const GsNameList& list = files ? files_ : dirs_;
  const int n = list.num_selected, lines = layout.lines_shown, m = layout.longest;
  // The last page stays full: 100 names in 30 lines give 71, and a list shorter than its box gives
  // 1, so it cannot move.
  const int last_top = std::max(n - lines + 1, 1);
  if (vertical) {
    switch (e) {
      case 1: t = last_top; break;
      // A page moves by two lines less than are shown, so that two lines stay in view: with 30
      // lines the top goes from 1 to 29.
      case 2: t = std::min(t + lines - 2, last_top); break;
      case 3: t = std::min(t + 1, last_top); break;
      case 4: t = std::max(t - 1, 1); break;
      case 5: t = std::max(t - lines + 2, 1); break;
      default: t = 1; break;
    }
    // Single steps keep the sideways position; larger jumps return to the first character of the
    // names.
    if (e != 3 && e != 4) c = 1;
  } else {
    switch (e) {
      case 1: c = 1; break;
      case 2: c = std::max(c - 10, 1); break;
      case 3: c = std::max(c - 1, 1); break;
      // Stops ten characters before the end of the longest name, so that part of it stays in view.
      case 4: c = std::min(c + 1, m - 10); break;
      case 5: c = std::min(c + 10, m - 10); break;
      default: c = std::max(m - 10, 1); break;
    }
    // For names of ten characters or fewer, m - 10 is zero or negative; column 1 is the lowest
    // allowed.
    c = std::max(c, 1);
  }
  gs_linestyle(1, 1.0f, 1, status);
  gs_draw_list(layout, db.dx, db.dy, c, list, t, status);
}

// The first area that holds the point takes the click, with the menu before the buttons and the
// lists. An empty list is skipped, so the box that is then shown in its place does not react.
void Dialogue::click(float x, float y, int& status) {
  bool in_region = false;
  int item = 0;
  gs_cal_menuchoice(x, y, in_region, item, status);
  if (item >= 1 && item <= 6) return command(menu_items[item - 1], status);
  const GsDbFileSelection& db = gs_db_fileselection;
  if (db.up_dir.holds(x, y)) return command("UP", status);
  if (db.update.holds(x, y)) return command("UPDATE", status);
  if (dirs_.num_names > 0 && db.directories.box.holds(x, y)) return directory_click(y, status);
  if (files_.num_selected > 0 && db.files.box.holds(x, y)) return file_click(y, status);
  if (files_.num_selected > 0 && db.files.has_vbar && db.files.vbar.holds(x, y))
    return scroll(true, true, x, y, status);
  if (files_.num_selected > 0 && db.files.has_hbar && db.files.hbar.holds(x, y))
    return scroll(true, false, x, y, status);
  if (dirs_.num_names > 0 && db.directories.has_vbar && db.directories.vbar.holds(x, y))
    return scroll(false, true, x, y, status);
  if (dirs_.num_names > 0 && db.directories.has_hbar && db.directories.hbar.holds(x, y))
    return scroll(false, false, x, y, status);
  // A click beside everything under -DFORM prints the tool.
  if (!gs_doc_control.print_forms) return;
  bool open = false;
  gs_on_print(true, open, status);
  // Cancelling the print dialogue must not end the file selection, so the escape is turned back
  // into a good status.
  if (status == st_escape_value) status = st_good_value;
  if (open && status == st_good_value) {
    // With the output open, the tool is drawn once more so that it goes into the print, and only
    // then is the output ended and closed.
    draw(status);
    gs_off_print(status);
    gs_close_ps(status);
  }
  redraw_ = true;
}

void Dialogue::complete(int& status) {
  const std::string typed = used_text(typed_).substr(0, 80);
  const std::string pattern = typed + "*";
  // Matching starts from every name read, so the earlier marks left by extension, filter or a
  // previous Tab play no part.
  std::fill_n(files_.flags.get(), files_.num_names, true);
  std::fill_n(dirs_.flags.get(), dirs_.num_names, true);
  int file_matches = 0, dir_matches = 0;
  if (files_.num_names > 0)
    io_filesmatch(max_files, files_.num_names, files_.starts, files_.store, pattern,
                  files_.flag_span(), file_matches, status);
  if (dirs_.num_names > 0)
    io_filesmatch(max_directories, dirs_.num_names, dirs_.starts, dirs_.store, pattern,
                  dirs_.flag_span(), dir_matches, status);
  if (status != st_good_value) return;
  // A single matching file only fills the input line, and Return is still needed to choose it. A
  // single matching directory is entered at once and the line is cleared, ready for a name inside
  // it.
  if (file_matches + dir_matches == 1) {
    if (file_matches == 1) {
      for (int k = 1; k <= files_.num_names; ++k)
        if (files_.flags[static_cast<std::size_t>(k - 1)]) typed_ = std::string(files_.name(k));
    } else {
      for (int k = 1; k <= dirs_.num_names; ++k)
        if (dirs_.flags[static_cast<std::size_t>(k - 1)]) {
          if (join_directory(directory_, dirs_.name(k), status)) {
            typed_.clear();
            read_dirs_ = true;
          }
          break;
        }
    }
    return;
  }
  if (file_matches + dir_matches > 1) {
    std::string common = typed_;
    // Uses the match flags just set. If "fr" matches "frame_001" and "frame_002", the line becomes
    // "frame_00". With no match the typed text stays as it is.
    gs_subfile(files_, dirs_, common, status);
    typed_ = used_text(common);
  }
}

// Handles Return and Tab alike up to the point where the path is resolved. A directory is entered;
// otherwise Tab completes the name, while Return tests and chooses it.
void Dialogue::typed(bool tab, int& status) {
  if (used_part(typed_).empty()) return;
  const std::string old_directory = directory_;
  int code = 0;
  bool is_file = false;
  // Can change both the directory and the typed text, which is why the old directory was copied
  // first.
  io_changedir(directory_, typed_, code, is_file, status);
  if (status != st_good_value) return;
  typed_ = used_text(typed_);
  if (code == 0 && !is_file) {
    read_dirs_ = true;
    return;
  }
  // A path into another directory: its lists are read before the name is
  // completed or tested, so that nothing is judged on the old directory.
  if (used_text(directory_) != used_text(old_directory)) {
    if (!reread(status)) return;
  }
  // Tab leaves before the warnings, since a half-typed name is expected not to exist yet.
  if (tab) return complete(status);
  if (code == 1 && mode_ <= 2) warn(" !!! FILE DOES NOT EXIST, OR WRONG PATH !!!", status);
  if (code == 2) warn(" BAD FILE PATH SYNTAX ", status);
  if (status != st_good_value) return;
  // Code 1 is a name that was not found, which modes 3 and 4 accept as a new file: "new.dat" goes
  // on to be chosen in mode 4, while in modes 0 to 2 it has just been warned about and the
  // dialogue continues.
  if (code == 0 || (code == 1 && mode_ >= 3)) {
    std::string full;
    if (!full_name(directory_, typed_, full)) {
      warn(" !!! PATH NAME TOO LONG !!!", status);
      return;
    }
    if (!passes_mode_test(full, status)) {
      typed_.clear();
      // The refused name shows that the disk may differ from the list, so the files are read
      // again.
      read_files_ = true;
      return;
    }
    file_name_ = typed_;
    choose(status);
  }
}

// Reads at once instead of waiting for run(), because typed() goes on to complete or test the name
// in the new directory. A failure sets failed_, which ends the loop when the handler returns.
bool Dialogue::reread(int& status) {
  GsDbFileSelection& db = gs_db_fileselection;
  if (!read_directories(status) || !read_files(status)) {
    failed_ = true;
    return false;
  }
  dir_top_ = file_top_ = 1;
  db.directory_first_column = db.file_first_column = 1;
  redraw_ = true;
  return true;
}

// Takes the six menu words and also UP and UPDATE from the two separate buttons. Commands that put
// up a message or an input box ask for a redraw, as that covers part of the tool.
void Dialogue::command(std::string_view word, int& status) {
  SelectionMemory& m = gs_fileselection_memory;
  const GsDbFileSelection& db = gs_db_fileselection;
  if (word == "CANCEL") {
    cancelled_ = done_ = true;
  } else if (word == "?") {
    gs_message(menu_helps, status);
    redraw_ = true;
  } else if (word == "UP") {
    flash(db.up_dir, "UP DIR", status);
    int result = 0;
    io_up_directory(directory_, result, status);
    // At the root the directory has not changed, so the lists stay and only a warning is given.
    if (result == 0) read_dirs_ = true;
    else warn("WARNING: You can't go above the \"root\" directory", status);
  } else if (word == "UPDATE") {
    flash(db.update, "UPDATE", status);
    read_dirs_ = true;
  } else if (word == "HELP") {
    gs_message(help_, status);
    redraw_ = true;
  } else if (word == "INFO") {
    gs_helpfileselect(true, status);
    redraw_ = true;
  } else if (word == "TYPES") {
    static const std::string help[1] = {"Enter file extension (no .)"};
    static const std::string error[1] = {"Enter valid characters"};
    std::string extension = m.extension;
    gs_inpc(true, "ENTER FILE EXTENSION TYPE TO SELECT", help, error, 1, extension, status);
    if (status == st_escape_value) {
      // A cancelled box keeps the old extension; only the status has to be made good, or the main
      // loop would end.
      st_def_system(status);
    } else if (status == st_good_value) {
      m.extension = used_text(extension).substr(0, 20);
      // A blank answer removes the restriction. For "tif" the count becomes 1 and the label
      // ".tif".
      m.num_types = m.extension.empty() ? 0 : 1;
      m.labels[4] = m.extension.empty() ? "<ALL PERMITTED>" : "." + m.extension;
    }
    read_files_ = redraw_ = true;
  } else if (word == "FILTER") {
    static const std::string help[1] = {"Enter pattern, using asterisks as wild-cards"};
    static const std::string error[1] = {"Enter valid characters"};
    std::string filter = m.filter;
    gs_inpc(true, "ENTER FILE NAME PATTERN TO MATCH", help, error, 1, filter, status);
    if (status == st_escape_value) {
      st_def_system(status);
    } else if (status == st_good_value) {
      m.filter = used_text(filter).substr(0, 80);
      // The pattern may have 80 characters, but the label shows only the first 30 of them.
      m.labels[5] = m.filter.empty() ? "<NO FILTERING>" : m.filter.substr(0, 30);
    }
    read_files_ = redraw_ = true;
  }
}

// The last step for a clicked and a typed name alike. It expects file_name_ without the directory,
// asks if confirmation is wanted, and sets done_ only when the full path fits.
void Dialogue::choose(int& status) {
  if (confirm_) {
    static const std::string help[1] = {"Enter \"YES\" if the choice is O.K."};
    const std::string prompt = "File Selection O.K. ? :   " + used_text(file_name_).substr(0, 230);
    bool ok = true;
    gs_inpl(false, false, false, true, prompt, help, help, ok, status);
    if (status == st_escape_value) {
      // CANCEL in the box leaves the tool as its own CANCEL does.
      st_def_system(status);
      cancelled_ = done_ = true;
      return;
    }
    if (status != st_good_value) return;
    if (!ok) {
      // The same layout that start() set, put back before the menu is drawn again. The refused
      // name stays in file_name_, but a later cancel replaces it with the name given at the start.
      gs_set_menulayout(1, 1, 12, 6, status);
      redraw_ = true;
      return;
    }
  }
  std::string full;
  if (!full_name(directory_, file_name_, full)) {
    warn(" !!! PATH NAME TOO LONG !!!", status);
    return;
  }
  file_name_ = full;
  done_ = true;
}

// Returns 0 for a chosen name, 1 for a cancel, 2 when the tool gave up, and -1 after an error
// status in the loop. The caller's result and the macro are left to gs_fileselection.
int Dialogue::run(int& status) {
  gs_inq_message(region_.x1, region_.y1, region_.x2, region_.y2, status);
  GsDbFileSelection& db = gs_db_fileselection;
  // Only the top line is remembered between calls; sideways scrolling starts again at the first
  // character.
  db.directory_first_column = db.file_first_column = 1;
  db.fewest_chars = 20;
  db.most_chars = 25;
  if (!start(status)) {
    failed_ = true;
    return 2;
  }
  while (!done_ && status == st_good_value) {
    const GsBox& box = db.input_box;
    gs_fillstyle(1, 6, status);
    gs_textstyle(1, 5, (box.y2 - box.y1) / 5.0f, 1.0f, 0.0f, 0, 1, 1, 0.0f, 1.0f, status);
    // A window that can no longer deliver events leaves the type as it
    // was: the tool then gives up rather than wait on it for ever.
    constexpr int no_event = -99;
    int type = no_event, event_wk = 0;
    float x = 0, y = 0;
    // The line is offered with the text held so far, so that a name completed by Tab can be edited
    // further.
    std::string text = typed_;
    dg_inp_event(x11_id, 1, 1, "File Name (Optional)", true, box.x1, box.y1, box.x2, box.y2, type,
                 event_wk, text, x, y, status);
    if (status != st_good_value) break;
    if (type < 0 || type > 3) {
      failed_ = true;
      break;
    }
    if (type == 1) {
      redraw_ = true;
    } else if (type == 0) {
      click(x, y, status);
    } else if (type == 2 || type == 3) {
      // Stored before the handler runs, as typed() works on typed_ and may replace it.
      typed_ = used_text(text);
      typed(type == 3, status);
    }
    // Once a choice is made or the tool has failed, reading and drawing again would be wasted, so
    // the pending flags are dropped.
    if (done_ || failed_ || status != st_good_value) break;
    // Directories come first because a changed directory needs its files as well. Both top lines
    // return to 1, since the old positions belong to another list.
    if (read_dirs_) {
      read_dirs_ = false;
      if (!read_directories(status)) {
        failed_ = true;
        break;
      }
      dir_top_ = 1;
      db.directory_first_column = 1;
      read_files_ = true;
    }
    if (read_files_) {
      read_files_ = false;
      if (!read_files(status)) {
        failed_ = true;
        break;
      }
      file_top_ = 1;
      db.file_first_column = 1;
      redraw_ = true;
    }
    if (redraw_) {
      redraw_ = false;
      draw(status);
    }
  }
  if (status != st_good_value) {
    io_write("WARNING: Problem in file selection widget, bad internal error status", status);
    st_out(status);
    return -1;
  }
  if (failed_) return 2;
  if (cancelled_) {
    file_name_ = entry_name_;
    return 1;
  }
  // Remembered only after a successful choice, so a cancel or a failure leaves the next call
  // starting where the last good one ended.
  if (ClassMemory* kept = memory()) {
    kept->known = true;
    kept->directory = directory_;
    kept->top_line = file_top_;
  }
  return 0;
}

}  // namespace

// Result is 0 with the full name in file_name, 1 after a cancel, or 2 when the dialogue could not
// go on. When an argument is refused or an error status stops the dialogue, result is not set, so
// callers must look at status first.
void gs_fileselection(io_lines title, io_lines help, int mode, int confirm, int& result,
                      std::string& file_name, int& status) {
  constexpr const char* position = "Subroutine GS_FILESELECTION V0.31";
  if (st_bad(position, status)) return;
  if (title.size() > 10) return st_set(gs_bad_count, position, status);
  if (mode < 0 || mode > 4) return st_set(gs_bad_integer, position, status);
  if (io_dbdb.inmacro || !dg_window_drawable()) return ask_name(result, file_name, status);

  const bool recording = io_dbdb.outmacro_open;
  // Held off so that the boxes opened inside the dialogue leave nothing in the macro; the one
  // answer is written at the end.
  io_dbdb.outmacro_open = false;
  float wx1 = 0, wy1 = 0, wx2 = 1, wy2 = 1, px1 = 0, py1 = 0, px2 = 1, py2 = 1;
  gs_inq_dddr(wx1, wy1, wx2, wy2, status);
  gs_inq_dgpp(px1, py1, px2, py2, status);
  // The tool is laid out on a page from 0 to 1 both ways, so the range and position are set for
  // the device as well as in the kept settings.
  dg_datawindow(0.0f, 0.0f, 1.0f, 1.0f, status);
  dg_viewport(0.0f, 0.0f, 1.0f, 1.0f, status);
  gs_set_dddr(0.0f, 0.0f, 1.0f, 1.0f, status);
  gs_set_dgpp(0.0f, 0.0f, 1.0f, 1.0f, status);

  Dialogue dialogue(title, help, mode, confirm != 0, file_name);
  // If saving or setting the transforms failed, the dialogue is not started, but the restoring
  // below still runs.
  const int outcome = status == st_good_value ? dialogue.run(status) : -1;

  // The transforms of the last graph come back whatever happened.
  int put_back = st_good_value;
  gs_set_dddr(wx1, wy1, wx2, wy2, put_back);
  gs_set_dgpp(px1, py1, px2, py2, put_back);
  // An empty or reversed range is not sent to the device; the kept settings are restored in either
  // case.
  if (wx1 < wx2 && wy1 < wy2) {
    dg_datawindow(wx1, wy1, wx2, wy2, put_back);
    dg_viewport(px1, py1, px2, py2, put_back);
  }
  // Comes before the returns below, so that a failure cannot leave recording switched off.
  io_dbdb.outmacro_open = recording;
  if (outcome < 0) return;
  result = outcome;
  if (outcome == 2) return;
  const std::string answer = outcome == 0 ? used_text(file_name) : std::string();
  // One line answers the dialogue on replay: the full name, or two backslashes for a cancel, the
  // same line ask_name writes.
  if (recording) io_write_file(io_unit_outmacro, outcome == 0 ? answer : "\\\\", status);
  if (io_dbdb.log_open) {
    io_write_file(io_unit_log, "GUI: FILE SELECTION", status);
    io_write_file(io_unit_log, outcome == 0 ? "FILE = >" + answer : "FILE = ><CANCEL>", status);
  }
}

// Finds the longest beginning shared by the flagged names of both lists. Names without a flag are
// passed over, so the caller must have run the matching first.
void gs_subfile(const GsNameList& files, const GsNameList& directories, std::string& common,
                int& status) {
  constexpr const char* position = "Subroutine GS_SUBFILE V0.1";
  if (st_bad(position, status)) return;
  if (files.max_names <= 1) return st_set(gs_bad_count, position, status);
  bool first = true;
  std::size_t kept = 0;
  const auto visit = [&](const GsNameList& list) {
    for (int k = 1; k <= list.num_names; ++k) {
      if (!list.flags[static_cast<std::size_t>(k - 1)]) continue;
      const std::string_view name = list.name(k);
      if (first) {
        // The first flagged name is the text that all others are compared with; from then on only
        // the length in kept changes.
        common = std::string(name);
        kept = used_part(common).size();
        first = false;
        continue;
      }
      // Limited by both lengths, so neither string is read past its end, and kept can only shrink.
      // For "scan_01", "scan_02" and "scale" it goes from 7 to 6 to 3, which leaves "sca".
      const std::size_t n = std::min(name.size(), kept);
      std::size_t same = 0;
      while (same < n && name[same] == common[same]) ++same;
      kept = same;
    }
  };
  visit(files);
  visit(directories);
  // With no flagged name the caller's text is left unchanged.
  if (!first) common.resize(kept);
}

// The text tells users what the scroll buttons, Return, Tab, TYPES and FILTER do, so a change in
// scroll(), typed() or command() needs a matching change here.
void gs_helpfileselect(bool graphics, int& status) {
  if (status != st_good_value) return;
  static const std::string text[] = {
      "------------------------------------------------------------",
      "          INTERACTIVE FILE SELECTION GRAPHICS MENU",
      "------------------------------------------------------------",
      "",
      "At the top of the file selection tool one or more lines",
      "describe the file which is required.",
      "",
      "Below them the current directory is shown. Its contents",
      "are listed below: on the left the sub-directories, on the",
      "right the files. By default all files are listed; the",
      "\"TYPES\" and \"FILTER\" commands narrow the file list.",
      "",
      "A directory without sub-directories shows a white box with",
      "\"NO SUB-DIRECTORIES\"; a file list without files a white",
      "box with \"NO SELECTED FILES\". Anything which is blue on a",
      "yellow background is \"active\".",
      "",
      "A list too long for its box gets a vertical scroll bar, and",
      "names too long for it a horizontal scroll bar. Each bar has",
      "six buttons: the two end buttons go to the end or the start",
      "of the list, the double arrows move by a page, the single",
      "arrows by one line (or one character sideways).",
      "",
      "Clicking on a sub-directory name moves down the directory",
      "tree into it; \"UP DIR\" moves up one level.",
      "",
      "\"UPDATE\" reads the current directory again: useful for a",
      "directory which receives new files during data collection.",
      "",
      "The file list behaves like the directory list. Clicking on",
      "a file name selects that file.",
      "",
      "\"TYPES\" selects the files by extension: enter the extension",
      "without the dot. Delete all characters to remove the",
      "selection.",
      "",
      "\"FILTER\" lists only the files whose names match a pattern,",
      "with asterisks as wild-cards: a filter \"f*\" lists only",
      "files starting with \"f\".",
      "",
      "NOTE: Both the \"TYPES\" and the \"FILTER\" are case-sensitive.",
      "",
      "A file name, or a path, may also be typed in the input line",
      "at the bottom: Return chooses it, Tab completes the name",
      "as far as the listed names agree.",
      "",
      "When a choice must be confirmed, \"YES\" accepts it and \"NO\"",
      "goes on with the selection.",
      "",
      "\"CANCEL\" leaves the file selection without a file.",
      "",
      "------------------------------------------------------------",
      "                     END OF HELP TEXT",
      "------------------------------------------------------------",
  };
  gs_help_message(graphics, text, status);
}
