// The interface loop.
#include "gui/interface_driver.h"

#include <vector>

#include "graphics/devices.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/messages.h"
#include "services/io_state.h"
#include "services/status.h"

namespace {

const std::string data_needed[1] = {"DATA NEEDED, BUT NONE IS DEFINED"};

void draw_menu(const GsScreen& screen, const GsPass& p, int format,
               const std::vector<std::string>& names, int& status) {
  const GsMenuLayout& l = screen.layout;
  // Portrait widths of zero or less mean "not given" and fall back to the general widths, which
  // landscape always uses.
  if (format == 1 || format == 3)
    gs_set_menulayout(l.landscape_fill, l.landscape_columns, l.title_width, l.item_width,
                      status);
  else
    gs_set_menulayout(l.portrait_fill, l.portrait_columns,
                      l.portrait_title_width > 0 ? l.portrait_title_width : l.title_width,
                      l.portrait_item_width > 0 ? l.portrait_item_width : l.item_width, status);
  gs_fmenu(p.titles, names, status);
}

void warn_data_needed(int& status) { gs_fwarning(data_needed, status); }

// The choice of modes 1 and 2: false when the interface must give way.
bool take_choice(int mode, std::span<const std::string> names, int& input_type,
                 std::string& choice, float& x, float& y, int& status) {
  // Any mode but 1 takes the answer of gs_interface_choice as it stands. In mode 1, an input type
  // of -1 gives way only outside a macro; inside one the loop goes on.
  if (mode != 1) return gs_interface_choice(names, input_type, choice, x, y, status);
  gs_inp_menuchoice(names, 1, input_type, choice, x, y, status);
  if (io_dbdb.end_of_input) {
    st_def_system(status);
    return false;
  }
  return !(input_type == -1 && !io_dbdb.inmacro);
}

// Acts on one input: 2 is a changed window, 0 a click, 1 a menu choice, and anything else counts
// as no event. The caller has already raised both draw flags, so a branch that leaves them alone
// causes a full redraw.
void dispatch(const GsScreen& screen, GsPass& p, int input_type, const std::string& choice,
              int& status) {
  p.input_type = input_type;
  if (status != st_good_value) return;
  p.dispatched = true;
  if (input_type == 2) return;  // the window changed: everything is drawn again
  if (input_type == 0) return screen.click(p, status);
  const GsItem* chosen = nullptr;
  if (input_type == 1)
    for (const GsItem& item : p.items)
      if (choice == item.name) {
        // The first item of that name wins if two share it.
        chosen = &item;
        break;
      }
  if (chosen == nullptr) {
    // Nothing happened or the text fits no item, so the page is left as it is; otherwise a polling
    // loop would redraw on every empty pass.
    p.draw_data = p.draw_menu = false;
  } else if (chosen->needs_data && !p.current.defined) {
    warn_data_needed(status);
  } else {
    p.choice = chosen->name;
    chosen->action(p, status);
    // Cleared after the action, so it overrides whatever the action asked for; the menu flag stays
    // as the action left it.
    if (chosen->keeps_image) p.draw_data = false;
  }
}

}  // namespace

// Each pass draws what is flagged, obtains one input, dispatches it and then settles the status.
// The loop ends when an action clears carry_on, the status stays bad, the input ends or nothing
// can answer. The window format is read once, on entry.
void gs_interface(const GsScreen& screen, GsPass& p, int& status) {
  int format = 0;
  gs_inq_windowformat(format, status);
  p.draw_data = screen.draw_on_entry;
  p.draw_menu = true;
  p.carry_on = true;
  std::vector<std::string> names;
  while (p.carry_on && status == st_good_value) {
    if (p.draw_data) screen.draw(p, status);
    // The texts the choice is matched against are those of the menu drawn.
    names.clear();
    for (const GsItem& item : p.items) names.emplace_back(item.name);
    if (p.draw_menu) {
      if (screen.draw_menu != nullptr)
        screen.draw_menu(p, names, status);
      else
        draw_menu(screen, p, format, names, status);
    }
    // Redrawing is the default for the next pass; a handler that wants the page kept must clear
    // these flags itself.
    p.draw_data = p.draw_menu = true;
    std::string choice = "null";
    int input_type = 0;
    p.x = p.y = 0.0f;
    p.choice.clear();
    p.input_type = -1;
    p.dispatched = false;
    // A poll that returns true uses up the pass, even with no choice set. The choice is copied for
    // dispatch, which takes it by reference and writes p.choice itself.
    if (screen.poll != nullptr && screen.poll(p, status)) {
      if (!p.choice.empty()) dispatch(screen, p, 1, std::string(p.choice), status);
    } else if (p.menu_mode == 10) {
      gs_inp_menuchoice(names, 10, input_type, choice, p.x, p.y, status);
      if (io_dbdb.end_of_input) {
        st_def_system(status);
        break;
      }
      p.no_event = input_type < 0;
      // Nothing can come without a pointer or typed input: give way.
      if (p.no_event && !io_dbdb.inmacro && dg_find_slot(1) < 0) break;
      dispatch(screen, p, input_type, choice, status);
    } else {
      // Ended input, or no pointer and no typed answer: the interface gives way.
      const bool answered =
          take_choice(p.menu_mode, names, input_type, choice, p.x, p.y, status);
      if (io_dbdb.end_of_input) break;
      // In a sequence run, a missing answer stands for choosing the series item. This comes before
      // the give-way test, so the no_answer hook is not asked.
      if (input_type == -1 && io_dbdb.sequence_run && screen.series_item != nullptr) {
        choice = screen.series_item;
        input_type = 1;
      } else if (!answered && (screen.no_answer == nullptr || !screen.no_answer(p, status))) {
        break;
      }
      p.no_event = false;
      dispatch(screen, p, input_type, choice, status);
    }
    // An action or poll can also use up the input, so this is tested again after the dispatch;
    // after_pass is then skipped.
    if (io_dbdb.end_of_input) {
      st_def_system(status);
      break;
    }
    if (screen.after_pass != nullptr) screen.after_pass(p, status);
    // With report_status, every bad status goes to st_out. Without it, only an escape is handled
    // here, unless the screen lets escape end it; other errors stop the loop at its condition.
    if (screen.report_status) {
      if (status != st_good_value) st_out(status);
    } else if (status == st_escape_value && !screen.escape_ends) {
      st_def_system(status);
    }
  }
}

// The pass still runs to its end, including after_pass, before the loop stops.
void gs_item_exit(GsPass& p, int&) {
  p.carry_on = false;
  p.draw_data = p.draw_menu = false;
}

void gs_item_list(GsPass& p, int& status) {
  std::vector<std::string> helps;
  for (const GsItem& item : p.items) helps.emplace_back(item.help);
  gs_message(helps, status);
}

void gs_warn_no_memory(int& status) {
  static const std::string none[1] = {"MEMORY DOES NOT EXIST"};
  gs_fwarning(none, status);
}

// True means refused and already warned, so the calling action should simply return.
bool gs_refuse_without_data(GsPass& p, int& status) {
  if (p.current.defined) return false;
  warn_data_needed(status);
  return true;
}
