// Value boxes in the GUI region: a text box with "CANCEL", "HELP" and
// "O.K." on which the number boxes are built, and a yes/no menu. Input
// from a macro or the command stream answers them as text instead, and
// without a window they are the terminal prompts.
#include <algorithm>
#include <string>

#include "graphics/devices.h"
#include "graphics/kernel_state.h"
#include "graphics/primitives.h"
#include "graphics/workstations.h"
#include "graphics/transform.h"
#include "graphics/window_control.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/messages.h"
#include "gui/postscript_output.h"
#include "gui/value_input.h"
#include "plot/plot_settings.h"
#include "plot/styled_shapes.h"
#include "services/io_state.h"
#include "services/line_translation.h"
#include "services/macros.h"
#include "services/number_to_text.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_to_number.h"
#include "services/tokens.h"

namespace {

// Asks the user for text, a number or yes/no inside the graphics window and hands back a value or
// the escape status. Text input is the base: it runs the box, logs and records the typed line,
// then translates it, and the number loop calls it until an answer converts and lies in range.
// Yes/no has its own menu loop. The boxes work on shared state, namely the drawn-menu record, the
// menu layout, the data window and the macro recording flag, so what they borrow has to be put
// back before control returns to the caller's menu.
constexpr int x11_id = 1;

// A number written without its leading and trailing blanks.
std::string unpadded(const std::string& text) {
  // Leading blanks are cut here and used_text takes care of the trailing ones. Text of blanks
  // alone gives an empty string, since there is no start to cut from.
  const std::size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : used_text(text.substr(start));
}

// The parts of the drawn-menu record a box's own buttons overwrite, put
// back when the box is done so that the caller's menu still maps clicks.
class SavedMenuRecord {
 public:
  // Copies the whole record, so it has to be constructed before the box draws its buttons. The
  // count says how many button rectangles to put back and must cover every button the box draws: 3
  // for the text box, 4 for yes/no.
  explicit SavedMenuRecord(int buttons) : buttons_(buttons), saved_(gs_drawn_menu) {}
  // Restoring in the destructor covers early returns and bad statuses as well as the normal end of
  // a box.
  ~SavedMenuRecord() {
    GsDrawnMenu& m = gs_drawn_menu;
    m.x1 = saved_.x1;
    m.y1 = saved_.y1;
    m.x2 = saved_.x2;
    m.y2 = saved_.y2;
    m.num_items = saved_.num_items;
    for (int i = 0; i < buttons_; ++i) {
      m.bx1[i] = saved_.bx1[i];
      m.by1[i] = saved_.by1[i];
      m.bx2[i] = saved_.bx2[i];
      m.by2[i] = saved_.by2[i];
    }
    m.depth = saved_.depth;
    m.text_height = saved_.text_height;
  }
  // A copy would restore the record a second time, at a moment when another menu may already be
  // drawn.
  SavedMenuRecord(const SavedMenuRecord&) = delete;
  SavedMenuRecord& operator=(const SavedMenuRecord&) = delete;

 private:
  int buttons_;
  GsDrawnMenu saved_;
};

// A prompt longer than 50 characters breaks at the first blank from its
// 40th character on, if that leaves a second line.
struct PromptLines {
  std::string first, second;
  // Length of the longer line, to which the text height is fitted. It is at least 1 because it is
  // used as a divisor.
  int size_length = 1;
};

PromptLines split_prompt(std::string_view prompt) {
  const std::string used = used_text(prompt);
  const int length = static_cast<int>(used.size());
  PromptLines lines{used, "", std::max(length, 1)};
  if (length <= 50) return lines;
  // Index 39 is the 40th character.
  const std::size_t blank = used.find(' ', 39);
  if (blank == std::string::npos) return lines;
  // p is the position of the blank counted from 1. For 60 characters with the blank at p = 45, the
  // first line has 44 characters, the second 15, and size_length is 44.
  const int p = static_cast<int>(blank) + 1;
  // With at most one character left after the blank, the prompt stays on one line and its text is
  // drawn smaller instead.
  if (p >= length - 1) return lines;
  lines.first = used.substr(0, blank);
  lines.second = used.substr(blank + 1);
  lines.size_length = std::max(p - 1, length - p);
  return lines;
}

void draw_text_box(const PromptLines& lines, float x1, float y1, float x2, float y2,
                   float text_height, int& status) {
  const float w = x2 - x1, h = y2 - y1;
  gs_linestyle(1, 1.0f, 1, status);
  gs_fillstyle(1, 2, status);
  gs_rectangle(x1, y1, x2, y2, true, true, status);
  gs_set_menulayout(1, 1, 12, 7, status);
  static const std::string buttons[3] = {"CANCEL", "HELP  ", "O.K.  "};
  // The buttons take the right 15 % of the box; the prompt and the input field share the rest.
  gs_menu({}, buttons, x1 + 0.85f * w, y1, x2, y2, status);
  // The prompt is placed in page coordinates, so the transform is set here, after gs_menu,
  // whatever that call left in force.
  dg_unitytransform(true, status);
  gs_textstyle(1, 1, text_height, 1.0f, 0.0f, 0, 1, 1, 0.0f, 1.0f, status);
  dg_text(x1 + 0.02f * w, y2 - 0.0625f * h, lines.first, status);
  // The second line lies 0.3125 of the box height under the first. The text is at most 0.25 of
  // that height, so the two do not overlap.
  if (!lines.second.empty())
    dg_text(x1 + 0.02f * w, y2 - 0.0625f * h - 0.3125f * h, lines.second, status);
  // Set last because these styles are meant to be in force when edit_in_box goes on to wait for
  // typed text.
  gs_fillstyle(1, 6, status);
  gs_textstyle(1, 5, text_height, 1.0f, 0.0f, 0, 1, 1, 0.0f, 1.0f, status);
}

// The text box with the pointer; true when accepted, false on a cancel or
// a bad status.
bool edit_in_box(bool show_default, std::string_view prompt, io_lines help, std::string& value,
                 int& status) {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  gs_inq_guiregion(x1, y1, x2, y2, status);
  const float w = x2 - x1, h = y2 - y1;
  const PromptLines lines = split_prompt(prompt);
  // The smallest of a fixed limit, a fit to the width beside the buttons and a quarter of the box
  // height. A box 0.8 wide and 0.2 high with 44 characters gives 0.03, about 0.026 and 0.05, so
  // 0.026 is used.
  const float text_height = std::min(
      {0.03f, 1.7f * 0.85f * w / static_cast<float>(lines.size_length), 0.25f * h});

  // Recording is off while the box runs, so that message windows opened from it add no lines to
  // the macro. The flag must be back before gs_inps writes the answer itself.
  const bool recording = io_dbdb.outmacro_open;
  io_dbdb.outmacro_open = false;
  int fill_order = 0, columns = 1, title_width = 40, item_width = 20;
  gs_inq_menulayout(fill_order, columns, title_width, item_width, status);
  float wx1 = 0, wy1 = 0, wx2 = 1, wy2 = 1, px1 = 0, py1 = 0, px2 = 1, py2 = 1;
  gs_inq_dddr(wx1, wy1, wx2, wy2, status);
  gs_inq_dgpp(px1, py1, px2, py2, status);
  bool accepted = false, refresh = false;
  {
    // Has to outlive the loop, which maps clicks against the box's own buttons; the caller's
    // buttons return at the end of this block.
    const SavedMenuRecord saved(3);
    dg_unitytransform(true, status);
    // Editing works on this text and not on value, so a cancel leaves value unchanged while a
    // redraw of the box keeps what has been typed so far.
    std::string text = show_default ? used_text(value) : std::string();
    while (status == st_good_value) {
      draw_text_box(lines, x1, y1, x2, y2, text_height, status);
      int type = 0, event_wk = 0;
      float x = 0, y = 0;
      // The input field is the lower 0.3125 of the box, left of the buttons.
      dg_inp_event(x11_id, 1, 1, " ", true, x1 + 0.02f * w, y1, x1 + 0.85f * w,
                   y1 + 0.3125f * h, type, event_wk, text, x, y, status);
      if (status != st_good_value) break;
      // Type 2 accepts the text just as the O.K. button does. Type 0 carries a position to look up
      // among the buttons, and type 1 leads to a redraw.
      if (type == 2) {
        accepted = true;
        break;
      }
      if (type == 0) {
        bool in_region = false;
        int item = 0;
        // Items count from 1 in the order of the button texts: 1 CANCEL, 2 HELP, 3 O.K. A click on
        // none of them goes round the loop and draws the box again.
        gs_cal_menuchoice(x, y, in_region, item, status);
        if (item == 1) break;
        if (item == 3) {
          accepted = true;
          break;
        }
        if (item == 2) {
          gs_message(help, status);
          dg_unitytransform(true, status);
          refresh = true;
        }
      } else if (type == 1) {
        refresh = true;
      }
    }
    if (accepted) value = text;
    // Put back with a status of its own, so that this also happens after an error. Without it the
    // caller's next drawing would use the box's page coordinates.
    if (wx1 < wx2 && wy1 < wy2) {
      int put_back = st_good_value;
      dg_datawindow(wx1, wy1, wx2, wy2, put_back);
      dg_viewport(px1, py1, px2, py2, put_back);
    }
    int put_back = st_good_value;
    if (refresh) dg_set_update(x11_id, put_back);
  }
  int put_back = st_good_value;
  gs_set_menulayout(fill_order, columns, title_width, item_width, put_back);
  io_dbdb.outmacro_open = recording;
  return accepted;
}

// Shows lines in the message window and remembers that the interface must
// redraw.
void show(io_lines lines, bool& shown, int& status) {
  gs_message(lines, status);
  shown = true;
}

// The number boxes' loop; `convert` reads a number from the answer, and
// `text_of` writes one without leading blanks.
template <typename Number, typename Convert, typename TextOf>
void number_box(bool range_check, Number lower, Number upper, bool show_default,
                std::string_view prompt, io_lines help, io_lines errors, const char* warning,
                Number& value, Convert convert, TextOf text_of, int& status) {
  std::string shown_prompt = used_text(prompt);
  // No default is offered outside the range.
  if (range_check && !(value >= lower && value <= upper)) show_default = false;
  if (range_check)
    shown_prompt += " (Range: " + text_of(lower) + " to " + text_of(upper) + ")";
  // The range is appended before the cut, so a long prompt loses the end of its range text first.
  shown_prompt = shown_prompt.substr(0, 100);
  static const std::string escape_lines[1] = {"Error in macro input of a character string"};
  bool help_wanted = false, refused = false, shown = false;
  IoRefusedLine first_refused;
  while (status == st_good_value) {
    // After a refusal the help follows the warning and error windows of the previous turn, just
    // before the question is asked again.
    if (help_wanted || refused) show(help, shown, status);
    help_wanted = refused = false;
    // Each turn starts from the default again, not from the answer that was refused.
    std::string answer = show_default ? text_of(value) : std::string();
    int length = 0;
    gs_inps(show_default, shown_prompt, help, escape_lines, 2, length, answer, status);
    if (status != st_good_value) return;
    const std::string used = used_text(answer);
    bool ok = false, not_number = false;
    // Starting from the old value lets an empty answer accept the default without a conversion.
    Number got = value;
    if (used.empty()) {
      ok = show_default;
      refused = !ok;
    } else if (used == "?" || used == "HELP") {
      help_wanted = true;
    } else {
      bool found = false;
      convert(used, found, got, status);
      if (!found) {
        not_number = true;
        // Text that is no number gets the conversion warning as well as the error lines. A number
        // out of range, such as 12 for 1 to 10, gets the error lines alone.
        refused = true;
      } else if (range_check && (got < lower || got > upper)) {
        refused = true;
      } else {
        ok = true;
      }
    }
    if (ok) {
      value = got;
      break;
    }
    // An answer from a macro or the command stream is asked for once more;
    // a second refusal stops the input. Said before the message windows,
    // which may take a line of their own (O.K.).
    if (refused && io_refused_answer(used_text(prompt), first_refused,
                                     "Subroutine GS_NUMBER_BOX V0.1", status) == IoRefusal::stopped)
      break;
    if (not_number) {
      const std::string line[1] = {warning};
      show(line, shown, status);
    }
    if (refused) show(errors, shown, status);
    // Only a help request or a refused answer gets here. gs_inps has recorded that line already,
    // so the recording is stepped back before the next answer is written.
    if (io_dbdb.outmacro_open) io_backspace_outmacro(status);
  }
  int put_back = st_good_value;
  if (shown && dg_window_drawable()) dg_set_update(x11_id, put_back);
}

// From a macro or the command stream a yes/no box is asked as the
// terminal asks it: its own prompt and default, "?" and HELP for the help
// (the line after answers), a refused line asked once more. "CANCEL", the
// box's button as a recording has it, is the user escape.
void yes_no_from_input(bool show_default, std::string_view prompt, io_lines help,
                       io_lines errors, bool& value, int& status) {
  // The lines shown are the box's own, below; the prompt needs some.
  static const std::string none[1] = {"Enter YES or NO"};
  const std::string question = used_text(prompt);
  IoRefusedLine refused;
  while (status == st_good_value) {
    std::string answer = value ? "YES" : "NO";
    // The error and help lines passed are placeholders, because this loop recognises help and
    // refused words itself and shows the caller's lines in the message window.
    io_inptoken(show_default, question, none, none, 2, answer, status);
    if (status != st_good_value) return;
    const std::string word = used_text(answer);
    if (word == "CANCEL") {
      status = st_escape_value;
      return;
    }
    if (word == "?" || word == "HELP") {
      // In the message window, which takes its own O.K. line as recorded.
      if (!help.empty()) gs_message(help, status);
      // Asks again without counting the help request as a refused answer.
      continue;
    }
    bool found = false, got = value;
    io_toktl(word, found, got, status);
    if (found) {
      value = got;
      return;
    }
    // Said before the message window, which may take a line of its own.
    if (io_refused_answer(question, refused, "Subroutine GS_INPL V0.5", status) ==
        IoRefusal::stopped)
      return;
    // A caller may give no error lines; the window then shows the YES or NO hint.
    gs_message(errors.empty() ? io_lines(none) : errors, status);
  }
}

}  // namespace

// The error lines reach only the terminal prompt: macro input replaces them with its own line, and
// the box accepts any text. A cancel returns st_escape_value and leaves value unchanged.
void gs_inps(bool show_default, std::string_view prompt, io_lines help, io_lines errors, int mode,
             int& length, std::string& value, int& status) {
  if (st_bad("Subroutine GS_INPS V0.5", status)) return;
  if (!dg_window_drawable()) return io_inps(show_default, prompt, help, errors, mode, length, value, status);
  if (io_dbdb.inmacro) {
    static const std::string macro_error[1] = {"Error in macro input of a character string"};
    return io_inps(show_default, prompt, help, macro_error, mode, length, value, status);
  }
  // The box edits a copy; value is assigned at the very end, after the translation has succeeded.
  std::string text = value;
  const bool accepted = edit_in_box(show_default, prompt, help, text, status);
  if (status != st_good_value) return;
  const std::string used_prompt = used_text(prompt);
  if (!accepted) {
    if (io_dbdb.log_open) {
      io_write_file(io_unit_log, "GRAPHICAL PROMPT: " + used_prompt, status);
      io_write_file(io_unit_log, "GRAPHICAL INPUT: <CANCEL>", status);
    }
    // A cancel is recorded as a single backslash, so that the macro has a line for this prompt
    // too.
    if (io_dbdb.outmacro_open) io_write_file(io_unit_outmacro, "\\", status);
    status = st_escape_value;
    return;
  }
  const std::string typed = used_text(text);
  if (io_dbdb.log_open) {
    io_write_file(io_unit_log, "GRAPHICAL PROMPT: " + used_prompt, status);
    io_write_file(io_unit_log, "GRAPHICAL INPUT: " + typed, status);
  }
  // Log and macro get the line as typed; the caller gets the translated one.
  if (io_dbdb.outmacro_open) io_write_file(io_unit_outmacro, typed, status);
  std::string line = typed;
  length = static_cast<int>(line.size());
  int return_code = 0;
  io_translate(length, line, return_code, io_line_length, status);
  if (status != st_good_value) return;
  value = line;
}

void gs_inpc(bool show_default, std::string_view prompt, io_lines help, io_lines errors, int mode,
             std::string& value, int& status) {
  if (st_bad("Subroutine GS_INPC V0.5", status)) return;
  int length = 0;
  gs_inps(show_default, prompt, help, errors, mode, length, value, status);
}

void gs_inpi(bool range_check, int lower, int upper, bool show_default, std::string_view prompt,
             io_lines help, io_lines errors, int& value, int& status) {
  if (st_bad("Subroutine GS_INPI V0.5", status)) return;
  if (!dg_window_drawable()) return io_inpi(range_check, lower, upper, show_default, prompt, help, errors, value, status);
  // There is no macro test here because number_box reads through gs_inps, which turns to io_inps
  // for macro input. The answer then passes the same conversion and range check as a typed one.
  number_box(range_check, lower, upper, show_default, prompt, help, errors,
             "WARNING: Input value: cannot convert to a integer number", value,
             [](std::string_view t, bool& found, int& v, int& st) { io_tokti(t, found, v, st); },
             [](int v) { return unpadded(io_itoc(v)); },
             status);
}

void gs_inpr(bool range_check, float lower, float upper, bool show_default, std::string_view prompt,
             io_lines help, io_lines errors, float& value, int& status) {
  if (st_bad("Subroutine GS_INPR V0.5", status)) return;
  if (!dg_window_drawable()) return io_inpr(range_check, lower, upper, show_default, prompt, help, errors, value, status);
  number_box(range_check, lower, upper, show_default, prompt, help, errors,
             "WARNING: Input value: cannot convert to a real number", value,
             [](std::string_view t, bool& found, float& v, int& st) { io_toktr(t, found, v, st); },
             [](float v) { return unpadded(io_rtoc(v)); },
             status);
}

// The range arguments matter only at the terminal; the menu offers both answers whatever they are.
void gs_inpl(bool range_check, bool lower, bool upper, bool show_default, std::string_view prompt,
             io_lines help, io_lines errors, bool& value, int& status) {
  if (st_bad("Subroutine GS_INPL V0.5", status)) return;
  if (!dg_window_drawable()) return io_inpl(range_check, lower, upper, show_default, prompt, help, errors, value, status);
  // Made before gs_menu draws the four items, and kept to the end of the function so that the
  // macro path restores the caller's record too.
  const SavedMenuRecord saved(4);
  gs_set_menulayout(0, 2, 40, 6, status);
  const std::string title[1] = {used_text(prompt)};
  static const std::string items[4] = {"CANCEL    ", "HELP      ", "YES       ", "NO        "};
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  gs_inq_guiregion(x1, y1, x2, y2, status);
  gs_menu(title, items, x1, y1, x2, y2, status);
  if (io_dbdb.inmacro) return yes_no_from_input(show_default, prompt, help, errors, value, status);
  bool cancelled = false, refresh = false;
  while (status == st_good_value) {
    // Reset each turn, so that an event which sets no choice matches none of the words below.
    std::string choice = "null";
    int type = 0;
    float x = 0, y = 0;
    gs_inp_menuchoice(items, 1, type, choice, x, y, status);
    if (status != st_good_value) break;
    const std::string word = used_text(choice);
    if (type == -1 && !io_dbdb.inmacro && gs_doc_control.print_forms) {
      bool open = false;
      gs_on_print(true, open, status);
      // An escape at the file name prompt drops the print alone; the yes/no question goes on.
      if (status == st_escape_value) status = st_good_value;
      if (open && status == st_good_value) {
        // Output goes to the file at this point, so this call draws the menu on the printed page.
        // gs_off_print must follow before the window is drawn again.
        gs_menu(title, items, x1, y1, x2, y2, status);
        gs_off_print(status);
        gs_close_ps(status);
      }
      // Needed even when nothing was printed, because the prompt for the file name uses the same
      // region of the window.
      gs_menu(title, items, x1, y1, x2, y2, status);
      refresh = true;
    } else if (type == 2) {
      gs_menu(title, items, x1, y1, x2, y2, status);
      refresh = true;
    } else if (type == 1 && word == "CANCEL") {
      cancelled = true;
      break;
    } else if (type == 1 && word == "HELP") {
      gs_message(help, status);
      gs_menu(title, items, x1, y1, x2, y2, status);
      refresh = true;
    } else if (type == 1 && (word == "YES" || word == "NO")) {
      value = word == "YES";
      break;
    }
  }
  int put_back = st_good_value;
  if (refresh) dg_set_update(x11_id, put_back);
  // An error already in status is kept and not replaced by the escape.
  if (cancelled && status == st_good_value) status = st_escape_value;
}
