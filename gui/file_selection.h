// The interactive file selection tool: directory and file lists with
// scroll bars, "UP DIR" and "UPDATE", extension types and a name filter,
// and a line for typed names (Return chooses, Tab completes).
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gui/page_box.h"
#include "services/line_input.h"

// Chooses a file name. Mode 0 an existing object, 1 an existing file (to
// read), 2 an existing object (output class), 3 any name (to write), 4 a
// name that is not an existing file; other modes 140017. With `confirm` not
// 0 a chosen name is confirmed in a yes/no box. On entry file_name is the
// default (its directory part selects where the lists start). Result 0 a
// name was chosen (file_name holds it with its directory path), 1 the user
// cancelled (file_name unchanged), 2 the directory could not be read. From
// a macro or the command stream, or without a window, the name is asked as
// "FILE NAME" and returned as answered.
void gs_fileselection(io_lines title, io_lines help, int mode, int confirm, int& result,
                      std::string& file_name, int& status);

// The help text of the tool: in the message window with `graphics`, else
// on the terminal.
void gs_helpfileselect(bool graphics, int& status);

// A list of names as the directory listing delivers it: one character
// store, the 1-based start of each name (name k runs to the position before
// the start of name k + 1), a selection flag per name, and the selected
// names in ascending order. Sized once for the largest list it takes.
struct GsNameList {
  GsNameList(int max_names, int store_length);
  int max_names;
  std::string store;
  std::vector<int> starts;         // max_names + 1
  std::unique_ptr<bool[]> flags;   // max_names
  std::vector<int> order;          // max_names
  int num_names = 0;
  int num_selected = 0;

  std::span<bool> flag_span() { return {flags.get(), static_cast<std::size_t>(max_names)}; }
  std::span<const bool> flag_span() const {
    return {flags.get(), static_cast<std::size_t>(max_names)};
  }
  // Name k (1-based) and its length.
  std::string_view name(int k) const;
  // The name shown at list entry e (1-based): order(e).
  std::string_view entry(int e) const { return name(order[static_cast<std::size_t>(e - 1)]); }
};

// The longest beginning shared by all flagged names, files first, then
// directories, into `common`; no flagged name leaves it unchanged. A file
// list of fewer than 2 names' room gives 140005.
void gs_subfile(const GsNameList& files, const GsNameList& directories, std::string& common,
                int& status);

// How one scrollable list was sized and drawn.
struct GsListLayout {
  int lines_shown = 0;       // lines the list box can show
  GsBox box;                 // the names only
  int longest = 0;           // length of the longest name listed
  float char_height = 0;
  float pitch = 0;           // line pitch
  bool has_vbar = false;
  GsBox vbar;
  bool has_hbar = false;
  GsBox hbar;
};

// The screen of the tool, written when it is drawn and read to locate
// clicks; the dialogue keeps the scroll positions in it.
struct GsDbFileSelection {
  GsBox directory_line, up_dir, update;
  float button_text_height = 0, button_bevel = 0;
  GsBox directory_area, file_area;
  GsListLayout directories, files;
  GsBox menu_region, title_box, label_box, input_box;
  float dx = 0, dy = 0;  // margins: 1/250 of the region's width and height
  int fewest_chars = 20, most_chars = 25;
  int directory_first_column = 1, file_first_column = 1;
};
extern GsDbFileSelection gs_db_fileselection;

// Draws the whole tool in the region: title lines, the directory line,
// "UP DIR" and "UPDATE", both lists from their top lines and first columns
// (kept in gs_db_fileselection), the menu items and their labels. Records
// every box in gs_db_fileselection.
void gs_draw_selection(const GsBox& region, io_lines title, std::string_view directory,
                       const GsNameList& files, int file_top, const GsNameList& directories,
                       int directory_top, io_lines items, io_lines labels, int& status);

// Sizes a list in the area (for `fewest` to `most` characters across, with
// a horizontal bar for longer names and a vertical bar when not all lines
// fit), draws it from the top line and first column, and gives the layout.
// With no names the empty text fills the area. Refuses max names below 1
// (140001), a count outside 0..max (140005), x1 >= x2 (140013), y1 >= y2
// (140014).
void gs_draw_slist(const GsBox& area, int most, int fewest, float x_margin, float y_margin,
                   const GsNameList& list, int top, int first_column, std::string_view empty_text,
                   GsListLayout& layout, int& status);

// Writes the visible names of a list into its box (yellow, blue names,
// clipped): entries top .. top + lines - 1, each from the first column.
void gs_draw_list(const GsListLayout& layout, float x_margin, float y_margin, int first_column,
                  const GsNameList& list, int top, int& status);
