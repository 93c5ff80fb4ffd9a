// The menu loop every graphical interface runs: draw the data (or a
// welcome), draw the menu, take a choice or a click, dispatch it through
// the screen's item table. A screen is its table, its drawing and its own
// kept state; the items all data interfaces share are in
// display/interface_items.h.
//
// Each pass: the drawing when the redraw-data flag is set, the menu when
// the redraw-menu flag is set, then both flags set again before the
// choice. A window change redraws everything; no event (or a choice of
// "null") redraws nothing; a click outside the buttons goes to the screen's
// click routine; an item that needs data warns "DATA NEEDED, BUT NONE IS
// DEFINED" when there is none, else runs, and an item that keeps the image
// leaves the data undrawn. After the pass a user escape is reset (back to
// the menu), any other bad status ends the interface with that status, and
// the end of input ends it with the status reset. A screen with rules of
// its own keeps them in the hooks of GsScreen.
#pragma once

#include <any>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "services/data_set.h"

struct GsItem;

// What one visit of an interface works on and leaves for its next pass.
struct GsPass {
  GsPass(std::string& file, VsoDataSet& current_set, VsoDataSet& memory_set,
         std::span<const GsItem> menu, std::any kept_state = {})
      : file_name(file), current(current_set), memory(memory_set), items(menu),
        kept(std::move(kept_state)) {}
  std::string& file_name;
  VsoDataSet& current;
  VsoDataSet& memory;
  std::string graphics_type = "image";  // what PRINT draws again
  bool current_mask_shown = false;
  bool memory_mask_shown = false;
  std::span<const GsItem> items;     // the menu; an action may put another in place
  std::vector<std::string> titles;   // the menu's title lines
  std::any kept;                     // the screen's own kept state, by address
  std::string choice;                // the item chosen in this pass; empty: none
  float x = 0.0f, y = 0.0f;          // the click that made the choice
  // The event of the last choice: 1 typed or clicked text, 0 a click beside
  // the buttons, 2 the window changed, -1 or -2 none.
  int input_type = 0;
  bool dispatched = false;  // the last choice came with a good status and was acted on
  bool draw_data = true, draw_menu = true, carry_on = true;
  // 10: the menu choice returns at once when nothing happened (a screen
  // that polls); 2 waits for an event; 1 waits for a button, a click
  // beside them being no event.
  int menu_mode = 2;
  bool no_event = false;  // the last menu choice brought no event
};

// The screen's kept state (the pointer handed in as `kept`); a mismatched
// type throws, it never reads the wrong record.
template <class Kept>
Kept& gs_kept(GsPass& pass) {
  return *std::any_cast<Kept*>(pass.kept);
}

struct GsItem {
  const char* name;
  const char* help;  // its line in the "?" list
  void (*action)(GsPass&, int& status);
  bool needs_data;   // refused with a warning while no data is defined
  bool keeps_image;  // what the action leaves on the screen stays: no data redraw
};

// The menu layout: fill order and columns in a landscape window (format 1
// or 3) and in a portrait one, with the title and item widths.
struct GsMenuLayout {
  int landscape_fill = 1, landscape_columns = 1;
  int portrait_fill = 0, portrait_columns = 4;
  int title_width = 12, item_width = 9;
  // A portrait window's own widths; 0 takes the landscape ones.
  int portrait_title_width = 0, portrait_item_width = 0;
};

struct GsScreen {
  GsMenuLayout layout;
  void (*draw)(GsPass&, int& status);   // the data, or the welcome without it
  void (*click)(GsPass&, int& status);  // a click outside the buttons
  bool draw_on_entry = true;  // false: the caller's picture stays under the menu
  // Every pass ends with the status reported (st_out), and any bad status,
  // a user escape too, ends the menu.
  bool report_status = false;
  // A user escape ends the menu too, unreported, its status returned.
  bool escape_ends = false;
  // Before each menu choice, when set: true when it acted in place of the
  // choice (`choice` then names the item to run, or is empty).
  bool (*poll)(GsPass&, int& status) = nullptr;
  // During a file-series run an empty event chooses this item, so that the
  // run goes on with the next file; null: the empty event is as any other.
  const char* series_item = nullptr;
  // When set, the screen draws its menu itself (its own region or layout)
  // in place of the layout above and the standard menu region.
  void (*draw_menu)(GsPass&, std::span<const std::string> names, int& status) = nullptr;
  // When the choice brought nothing and nothing more can come (no event,
  // no macro): when set and true, the pass goes on as after a choice of
  // nothing; else the interface gives way.
  bool (*no_answer)(GsPass&, int& status) = nullptr;
  // After each pass that the end of input did not end, before the status
  // rules: what the screen does after every choice, made or not
  // (`dispatched` tells which).
  void (*after_pass)(GsPass&, int& status) = nullptr;
};

// Runs the loop until an item clears `carry_on`, a bad status or the end
// of input; `pass.items` holds the menu on entry.
void gs_interface(const GsScreen& screen, GsPass& pass, int& status);

// The items whose work is the loop's own.
void gs_item_exit(GsPass& pass, int& status);  // ends the loop, nothing redrawn
void gs_item_list(GsPass& pass, int& status);  // "?": the help lines of the items
// For an item that checks for data itself (to choose its own redraw): true,
// after the warning "DATA NEEDED, BUT NONE IS DEFINED", when no data is defined.
bool gs_refuse_without_data(GsPass& pass, int& status);
// The warning of an item that needs the memory arrays.
void gs_warn_no_memory(int& status);
