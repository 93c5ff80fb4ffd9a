// The editors a form opens for values chosen from a list (colour, data
// type, scan type, a free choice list), and the splitter that fits a text
// into a small box. Each menu editor draws over the caller's menu and puts
// the drawn-menu record back, so the form's buttons still map clicks.
#include <algorithm>
#include <string>

#include "graphics/window_control.h"
#include "gui/forms.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "plot/colours.h"
#include "plot/gs_codes.h"
#include "services/status.h"
#include "services/tokens.h"

// The lists behind the gs_form_choice variables: texts[v - 1] holds the items of variable v,
// counted from 1, and counts[v - 1] says how many of them are offered. gs_inp_formmenu refuses a
// variable whose entry is missing or does not fit its count.
GsFormChoices gs_db_fchoices;

namespace {

constexpr int x11_id = 1;

// The drawn-menu record as it was before an editor drew its own menu.
class KeptMenuRecord {
 public:
  // The copy is taken at construction, so an editor declares its KeptMenuRecord before it draws.
  // The destructor then restores the record on every return path, failures included.
  KeptMenuRecord() : saved_(gs_drawn_menu) {}
  ~KeptMenuRecord() { gs_drawn_menu = saved_; }
  KeptMenuRecord(const KeptMenuRecord&) = delete;
  KeptMenuRecord& operator=(const KeptMenuRecord&) = delete;

 private:
  GsDrawnMenu saved_;
};

// A menu of items with "?" and "HELP" that waits until another item is
// chosen; gives its index (-1 none: a failure or no choice possible).
struct ListMenu {
  int fill_order, columns, title_width, item_width;
  io_lines items;
  io_lines item_helps;
};

// Draws the menu, then loops on gs_inp_menuchoice, where type 1 carries a chosen word, type 2 asks
// for a redraw and type -1 means no answer can come. first_title heads the first drawing and title
// the later ones, so a caller can open with a general heading and fall back to its prompt.
int run_list_menu(const ListMenu& menu, std::string_view first_title, std::string_view title,
                  io_lines help, bool standard_region, int& status) {
  bool marked = false;
  const auto draw = [&](std::string_view t) {
    gs_set_menulayout(menu.fill_order, menu.columns, menu.title_width, menu.item_width, status);
    const std::string lines[1] = {std::string(t)};
    // The standard form leaves the placing to gs_fmenu. Otherwise the menu goes into the current
    // GUI region, which gs_draw_form has set to the input strip, so the menu leaves the columns
    // above it visible.
    if (standard_region) {
      gs_fmenu(lines, menu.items, status);
    } else {
      float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      gs_inq_guiregion(x1, y1, x2, y2, status);
      gs_menu(lines, menu.items, x1, y1, x2, y2, status);
    }
  };
  draw(first_title);
  int chosen = -1;
  while (status == st_good_value) {
    std::string choice = "null";
    int type = 0;
    float x = 0, y = 0;
    gs_inp_menuchoice(menu.items, 1, type, choice, x, y, status);
    if (status != st_good_value) break;
    // Nothing can answer (no window, or control back from a macro).
    if (type == -1) break;
    if (type == 2) {
      draw(title);
      marked = true;
      continue;
    }
    if (type != 1) continue;
    // The answer and the items pass through the same used_text and io_upper, so "Radial" still
    // matches "RADIAL".
    const std::string word = io_upper(used_text(choice));
    // Without item helps the words "?" and "HELP" are not special and are looked up among the
    // items like the rest.
    if (!menu.item_helps.empty() && word == "?") {
      gs_message(menu.item_helps, status);
    } else if (!menu.item_helps.empty() && word == "HELP") {
      gs_message(help, status);
    } else {
      // The search runs to the end, so with two equal items the later index wins. A word that
      // matches nothing leaves chosen at -1, and the menu asks again without being redrawn.
      for (std::size_t i = 0; i < menu.items.size(); ++i)
        if (io_upper(used_text(menu.items[i])) == word) chosen = static_cast<int>(i);
      if (chosen >= 0) break;
      continue;
    }
    // Reached after a help message, which has been shown over the menu.
    draw(title);
    marked = true;
  }
  // A status of its own keeps this call from changing the one the caller gets, which may already
  // hold a failure.
  int put_back = st_good_value;
  if (marked) dg_set_update(x11_id, put_back);
  return chosen;
}

}  // namespace

// Takes one answer and does not loop: a failure, an answer that is no menu choice, or a name
// gs_give_colour does not find leaves colour as it was.
void gs_gui_colour(std::string_view title, int, int& colour, int& status) {
  if (st_bad("Subroutine GS_GUI_COLOUR V0.2", status)) return;
  static const std::string colours[15] = {
      "BLACK", "BLUE",  "BROWN",  "CYAN",      "GREEN",     "GREY",   "MAGENTA", "ORANGE",
      "RED",   "VIOLET", "WHITE", "YELLOW",    "(0 INDEX)", "(1 INDEX)", "INVERSE"};
  const KeptMenuRecord kept;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  gs_inq_guiregion(x1, y1, x2, y2, status);
  gs_set_menulayout(0, 5, 12, 8, status);
  const std::string lines[1] = {std::string(title)};
  gs_menu(lines, colours, x1, y1, x2, y2, status);
  std::string choice = "null";
  int type = 0;
  float x = 0, y = 0;
  gs_inp_menuchoice(colours, 0, type, choice, x, y, status);
  if (status != st_good_value || type != 1) return;
  bool found = false;
  int number = colour;
  gs_give_colour(used_text(choice), found, number, status);
  if (found) colour = number;
}

void gs_inp_datatype(bool, std::string_view prompt, io_lines help, io_lines,
                     std::string& value, int& status) {
  if (st_bad("Subroutine GS_INP_DATATYPE V0.3", status)) return;
  static const std::string items[6] = {"?", "HELP", "4-BYTE INTEGER", "BYTE VALUES",
                                       "INTEGER (2-BYTE)", "REAL (4-BYTE IEEE)"};
  static const std::string helps[6] = {
      "?: Description of available menu choices",
      "HELP: Description of required input choice",
      "4-BYTE INTEGER: Signed or unsigned, either byte order",
      "BYTE VALUES: Single byte signed or unsigned integers",
      "INTEGER (2-BYTE): Signed or unsigned either byte order",
      "REAL (4-BYTE IEEE): Floating point real numbers",
  };
  const KeptMenuRecord kept;
  const ListMenu menu{0, 2, 40, 6, items, helps};
  const int chosen = run_list_menu(menu, prompt, prompt, help, false, status);
  // Indexes 0 and 1 are "?" and "HELP", which run_list_menu answers itself, so a real choice is 2
  // or more. The item text itself becomes the value, and -1 leaves the old one in place.
  if (chosen >= 2) value = items[chosen];
}

void gs_inp_scantype(bool, std::string_view prompt, io_lines help, io_lines, int& scan_type,
                     int& status) {
  if (st_bad("Subroutine GS_INP_SCANTYPE V0.1", status)) return;
  static const std::string items[6] = {"?", "HELP", "2-THETA", "D-SPACINGS", "Q-SPACE", "RADIAL"};
  static const std::string helps[6] = {
      "?: Description of available menu choices",
      "HELP: Description of required input choice",
      "2-THETA: Equal angle output elements",
      "D-SPACINGS: Equal D-spacing output elements",
      "Q-SPACE: Equal Q output elements",
      "RADIAL: Equal radial distance output elements",
  };
  // Codes by menu position, which is not code order: "D-SPACINGS" at index 3 gives 3, but
  // "Q-SPACE" at index 4 gives 2. They must agree with the names table in gs_form_value_text,
  // which turns the code back into text.
  static constexpr int codes[6] = {0, 0, 1, 3, 2, 0};
  const KeptMenuRecord kept;
  const ListMenu menu{1, 2, 30, 12, items, helps};
  const int chosen =
      run_list_menu(menu, "SELECT TYPE OF OUTPUT SCAN", prompt, help, false, status);
  if (chosen >= 2) scan_type = codes[chosen];
}

void gs_inp_formmenu(int variable, std::string_view prompt, io_lines, io_lines,
                     std::string& value, int& status) {
  if (st_bad("Subroutine GS_INP_FORMMENU V0.2", status)) return;
  const KeptMenuRecord kept;
  // The range test comes first because variable - 1 is used as an index; a variable of 0 would
  // otherwise wrap to a huge one. An unknown variable gets a count of 0 and so ends in the warning
  // below.
  const bool known = variable >= 1 && variable <= 12 &&
                     gs_db_fchoices.texts.size() >= static_cast<std::size_t>(variable);
  const int k = known ? gs_db_fchoices.counts[static_cast<std::size_t>(variable - 1)] : 0;
  if (k < 1 || k > 16 ||
      static_cast<std::size_t>(k) > gs_db_fchoices.texts[static_cast<std::size_t>(variable - 1)].size()) {
    static const std::string warning[1] = {"WARNING: Bad form menu data"};
    gs_fwarning(warning, status);
    return;
  }
  const auto& texts = gs_db_fchoices.texts[static_cast<std::size_t>(variable - 1)];
  const io_lines items(texts.data(), static_cast<std::size_t>(k));
  // Keeps the menu to four rows at most: 7 items in 2 columns, 12 in 3 and 16 in 4 each need four.
  const int columns = k <= 7 ? 2 : k <= 12 ? 3 : 4;
  // The empty helps make index 0 an ordinary choice, hence the test for chosen >= 0 below. The
  // items are a view of gs_db_fchoices, so the lists must stay unchanged while the menu is up.
  const ListMenu menu{0, columns, 30, 12, items, {}};
  const int chosen = run_list_menu(menu, prompt, prompt, {}, true, status);
  if (chosen >= 0) value = used_text(items[static_cast<std::size_t>(chosen)]);
}

namespace {

// Lines of `chars` characters from the start, at most `max_parts` of them,
// the last holding the rest (at most 80 characters).
void cut_lines(std::string_view text, std::size_t chars, int max_parts,
               std::vector<std::string>& lines) {
  for (int part = 1; !text.empty(); ++part) {
    // With chars 20, a text of 45 characters gives lines of 20, 20 and 5; with max_parts 2 it
    // gives 20 and 25. What goes beyond 80 characters in the last line is dropped.
    if (text.size() <= chars || part == max_parts) {
      lines.emplace_back(text.substr(0, 80));
      return;
    }
    lines.emplace_back(text.substr(0, chars));
    text.remove_prefix(chars);
  }
}

}  // namespace

// Mode 0 cuts at a fixed width, mode 1 breaks at blanks and mode 2 parts a path into directory and
// file. A bad mode or width gives no lines, which gs_sprompt takes as nothing to draw, while a
// blank text gives one blank line so that its box is still drawn.
std::vector<std::string> gs_sprompt_lines(int chars, int mode, std::string_view text) {
  std::vector<std::string> lines;
  const std::string_view used = used_part(text);
  if (mode < 0 || mode > 2 || chars < 1) return lines;
  if (used.empty()) return {" "};
  const auto c = static_cast<std::size_t>(chars);
  if (mode == 0) {
    cut_lines(used, c, 5, lines);
  } else if (mode == 1) {
    std::string_view rest = used;
    for (int formed = 0; !rest.empty(); ++formed) {
      // The fourth line takes whatever is left, up to 80 characters, even if it is wider than c.
      if (rest.size() <= c || formed == 3) {
        lines.emplace_back(rest.substr(0, 80));
        break;
      }
      // The last blank among characters 5 to c + 1 ends the line.
      std::size_t cut = std::string_view::npos;
      // With c = 15, "Number of output pixels" has its last usable blank at index 9, giving
      // "Number of" and then "output pixels". Index c itself may be the cut, since the blank is
      // dropped and the line then has exactly c characters.
      if (chars > 3)
        for (std::size_t i = std::min(c, rest.size() - 1); i >= 4; --i)
          if (rest[i] == ' ') {
            cut = i;
            break;
          }
      if (cut == std::string_view::npos) {
        lines.emplace_back(rest.substr(0, c));
        rest.remove_prefix(c);
      } else {
        lines.emplace_back(rest.substr(0, cut));
        rest.remove_prefix(cut + 1);
      }
    }
  } else {
    // The slash stays with the directory: "/data/run1/img.tif" gives "/data/run1/" and "img.tif".
    // A name without a slash is all file, and a path ending in one has no file line.
    const std::size_t slash = used.rfind('/');
    const std::string_view directory =
        slash == std::string_view::npos ? std::string_view() : used.substr(0, slash + 1);
    const std::string_view file =
        slash == std::string_view::npos ? used : used.substr(slash + 1);
    if (!used_part(directory).empty()) cut_lines(directory, c, 4, lines);
    if (!used_part(file).empty()) cut_lines(file, c, 4, lines);
  }
  return lines;
}

void gs_sprompt(bool button_look, int max_lines, int chars, int mode, std::string_view text,
                float x1, float y1, float x2, float y2, int& status) {
  constexpr const char* position = "Subroutine GS_SPROMPT V0.1";
  if (st_bad(position, status)) return;
  if (max_lines < 1 || max_lines > 5 || chars < 1 || chars > 80)
    return st_set(gs_bad_integer, position, status);
  // Written as a negation so that equal limits and NaN are refused too.
  if (!(x1 < x2)) return st_set(gs_bad_x_order, position, status);
  if (!(y1 < y2)) return st_set(gs_bad_y_order, position, status);
  const std::vector<std::string> lines = gs_sprompt_lines(chars, mode, text);
  if (lines.empty()) return;
  gs_prompt(button_look, lines, x1, y1, x2, y2, status);
}
