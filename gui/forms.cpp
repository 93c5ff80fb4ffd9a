// The form: up to 20 typed variables in three columns (description, value,
// button) under a row of control buttons, edited in any order until "O.K."
// or "CANCEL". While it is up the kernel works in page coordinates, and the
// last graph's transform comes back when it ends, whatever happened.
#include <algorithm>
#include <string>
#include <vector>

#include "graphics/devices.h"
#include "graphics/kernel_state.h"
#include "graphics/transform.h"
#include "graphics/workstations.h"
#include "gui/file_selection.h"
#include "gui/forms.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/postscript_output.h"
#include "gui/value_input.h"
#include "plot/colours.h"
#include "plot/gs_codes.h"
#include "plot/plot_settings.h"
#include "plot/styled_shapes.h"
#include "services/io_state.h"
#include "services/number_to_text.h"
#include "services/pager.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

// The boxes of the form on the screen, shared by the functions below. gs_form sets region,
// gs_draw_form has compute_boxes derive the others from it, and single values are later redrawn
// into the same boxes, so a form must be drawn before a field of it is.
GsDbForm gs_db_form;

namespace {

// With the five control buttons a form therefore has at most 25 buttons.
constexpr int max_variables = 20;
constexpr const char* click_text = "Click on variable to change, or 'O.K.'";

std::string unpadded(std::string_view text) {
  const std::string t = used_text(text);
  const std::size_t start = t.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : t.substr(start);
}

struct Control {
  const char* label;
  const char* prompt;
};
// gs_form copies these behind the caller's labels and prompts, and the row of buttons is drawn in
// this order. Its loop compares the chosen word with the same labels written out, so a label
// changed here must be changed there too.
constexpr Control controls[5] = {
    {"O.K.", "O.K.: Return with new values"},
    {"CANCEL", "CANCEL: Interrupt operation: No values changed"},
    {"?", "?: Description of button commands"},
    {"HELP", "HELP: Specific help information on required form input"},
    {"INFO", "INFO: General information on using the form"},
};

// The row of variable i (1-based) of n in a column: its text box, which
// leaves gy / 3 at top and bottom.
GsBox row_box(const GsBox& column, int i, int n, float gy) {
  // Row 1 is at the top. For a column from 0 to 100 with n = 4 and gy = 3, each row is 25 high,
  // and row 2 has its top at 75 and its box from 51 to 74. n must not be 0.
  const float r = (column.y2 - column.y1) / static_cast<float>(n);
  const float top = column.y2 - static_cast<float>(i - 1) * r;
  return {column.x1, top - r + gy / 3.0f, column.x2, top - gy / 3.0f};
}

void draw_value(int type, const GsBox& box, const std::string& text, int& status) {
  // File names are split into directory and file, other values at blanks, in lines of 15
  // characters.
  const int mode = type == gs_form_input_file || type == gs_form_output_file ? 2 : 1;
  gs_sprompt(false, 5, 15, mode, text, box.x1, box.y1, box.x2, box.y2, status);
}

// Also puts the input strip back to its resting text after an editor has used it.
void draw_click_text(int& status) {
  const std::string line[1] = {click_text};
  const GsBox& b = gs_db_form.input;
  gs_prompt(false, line, b.x1, b.y1, b.x2, b.y2, status);
}

// For a region from 0 to 150 both ways the gaps are 1, and from the top the title takes y 127.5 to
// 149, the controls 120 to 126.5, the columns 23.5 to 111.5 and the input strip 1 to 22.5. The
// band left between columns and controls holds the headings, which gs_draw_form works out from the
// same fractions, so the two must change together.
void compute_boxes() {
  GsDbForm& f = gs_db_form;
  const GsBox r = f.region;
  const float w = r.x2 - r.x1, h = r.y2 - r.y1;
  const float gx = w / 150.0f, gy = h / 150.0f;
  f.gx = gx;
  f.gy = gy;
  f.title = {r.x1 + gx, r.y1 + 0.85f * h, r.x2 - gx, r.y2 - gy};
  f.controls = {r.x1 + gx, r.y1 + 0.8f * h, r.x2 - gx, r.y1 + 0.85f * h - gy};
  const float y1 = r.y1 + 0.15f * h + gy, y2 = r.y1 + 0.75f * h - gy;
  f.change = {r.x1 + 0.75f * w + gx, y1, r.x2 - gx, y2};
  f.values = {r.x1 + 0.5f * w, y1, r.x1 + 0.75f * w, y2};
  f.descriptions = {r.x1 + gx, y1, r.x1 + 0.5f * w - gx, y2};
  f.input = {r.x1 + gx, r.y1 + gy, r.x2 - gx, r.y1 + 0.15f * h};
}

}  // namespace

// Picks the one value that belongs to the type and ignores the others, so callers can pass all
// four without looking at the type.
std::string gs_form_value_text(int type, int integer_value, bool logical_value, float real_value,
                               std::string_view text_value) {
  const std::string text = used_text(text_value);
  switch (type) {
    case gs_form_integer: return unpadded(io_itoc(integer_value)).substr(0, 20);
    case gs_form_logical: return logical_value ? "YES" : "NO";
    case gs_form_real: return unpadded(io_rtoc(real_value)).substr(0, 20);
    case gs_form_colour: {
      std::string name;
      bool found = false;
      // A local status, so a colour index without a name gives an empty text and not a failed
      // form.
      int s = st_good_value;
      gs_give_colourname(integer_value, found, name, s);
      return found ? used_text(name) : std::string();
    }
    case gs_form_input_file:
    case gs_form_output_file:
      // The end of a path is kept because the file name is there: of 60 characters the first 15
      // go.
      return text.size() > 45 ? text.substr(text.size() - 45) : text;
    case gs_form_scan_type: {
      // Indexed by the codes that gs_inp_scantype stores; a code outside 0 to 3 shows as empty.
      static const char* names[4] = {"RADIAL", "2-THETA", "Q-SPACE", "D-SPACINGS"};
      return integer_value >= 0 && integer_value <= 3 ? names[integer_value] : "";
    }
    // Here the start is kept: 50 characters become the first 42 and "...", 45 in all.
    default: return text.size() > 45 ? text.substr(0, 42) + "..." : text;
  }
}

// Draws two menus, the control buttons and the variables' buttons, and joins them into one
// drawn-menu record. In that record the variables come first and the controls after them, the
// order of labels, so a click anywhere on the form maps to one list of items.
void gs_draw_form(int longest_label, io_lines title, int num_variables,
                  std::span<const std::string> labels, std::span<const int> types,
                  io_lines value_texts, io_lines descriptions, int& status) {
  constexpr const char* position = "Subroutine GS_DRAW_FORM V0.8";
  if (st_bad(position, status)) return;
  const int max_items = static_cast<int>(labels.size());
  if (max_items <= 0 || title.empty()) return st_set(gs_bad_size, position, status);
  const int n = num_variables;
  // labels must hold the five control labels behind the n variables. No variables at all is
  // accepted here, though gs_form refuses it.
  if (n < 0 || n > max_items || n + 5 > max_items || static_cast<int>(types.size()) < n ||
      static_cast<int>(value_texts.size()) < n || static_cast<int>(descriptions.size()) < n)
    return st_set(gs_bad_count, position, status);
  if (!dg_window_drawable()) return;
  int format = 0;
  gs_inq_windowformat(format, status);
  compute_boxes();
  const GsDbForm& f = gs_db_form;
  // The value editors draw in the GUI region, so from here on they appear in the input strip.
  // gs_form puts the caller's region back at its end.
  gs_set_guiregion(f.input.x1, f.input.y1, f.input.x2, f.input.y2, status);
  gs_fillstyle(1, 5, status);
  gs_rectangle(f.region.x1, f.region.y1, f.region.x2, f.region.y2, false, true, status);
  gs_prompt(false, title, f.title.x1, f.title.y1, f.title.x2, f.title.y2, status);

  gs_set_menulayout(0, 5, 6, 6, status);
  gs_menu({}, labels.subspan(static_cast<std::size_t>(n), 5), f.controls.x1, f.controls.y1,
          f.controls.x2, f.controls.y2, status);
  if (status != st_good_value) return;
  // The control buttons move behind the variables' places; with fewer than
  // five variables the places overlap, so copy from the top down.
  GsDrawnMenu& m = gs_drawn_menu;
  // With n = 2, place 4 goes to 6, then 3 to 5 and 2 to 4; going upwards, place 0 would overwrite
  // place 2 before it had been moved.
  for (int k = 4; k >= 0; --k) {
    m.bx1[n + k] = m.bx1[k];
    m.by1[n + k] = m.by1[k];
    m.bx2[n + k] = m.bx2[k];
    m.by2[n + k] = m.by2[k];
  }
  // Copied after the move, so the control boxes already sit at n to n + 4, and before the
  // variables' menu is drawn with the same record.
  GsDrawnMenu control_record = m;

  const float heading_y1 = f.region.y1 + 0.75f * (f.region.y2 - f.region.y1);
  const float heading_y2 = f.region.y1 + 0.8f * (f.region.y2 - f.region.y1) - f.gy;
  const struct {
    const char* text;
    const GsBox& column;
  } headings[3] = {{"DESCRIPTIONS", f.descriptions}, {"VALUES", f.values}, {"CHANGE", f.change}};
  for (const auto& heading : headings) {
    const std::string line[1] = {heading.text};
    gs_prompt(false, line, heading.column.x1, heading_y1, heading.column.x2, heading_y2, status);
  }
  const bool portrait = format == 0 || format == 2;
  for (int i = 1; i <= n && status == st_good_value; ++i) {
    const std::string& description = descriptions[static_cast<std::size_t>(i - 1)];
    const GsBox d = row_box(f.descriptions, i, n, f.gy);
    // A long description is broken at blanks into lines of 24 characters in the narrower window
    // formats; otherwise it stays on one line.
    if (portrait && slen(description) > 24) {
      gs_sprompt(false, 5, 24, 1, description, d.x1, d.y1, d.x2, d.y2, status);
    } else {
      const std::string line[1] = {used_text(description)};
      gs_prompt(false, line, d.x1, d.y1, d.x2, d.y2, status);
    }
    draw_value(types[static_cast<std::size_t>(i - 1)], row_box(f.values, i, n, f.gy),
               value_texts[static_cast<std::size_t>(i - 1)], status);
  }
  gs_set_menulayout(1, 1, 12, longest_label, status);
  // Skipped without variables, since there is then no item to draw.
  if (n > 0)
    gs_menu({}, labels.first(static_cast<std::size_t>(n)), f.change.x1, f.change.y1, f.change.x2,
            f.change.y2, status);
  if (status != st_good_value) return;
  // Brings the control boxes back from the copy, behind the boxes the variables' menu has just
  // recorded.
  for (int k = n; k < n + 5; ++k) {
    m.bx1[k] = control_record.bx1[k];
    m.by1[k] = control_record.by1[k];
    m.bx2[k] = control_record.bx2[k];
    m.by2[k] = control_record.by2[k];
  }
  // The count must match the items gs_form passes to gs_inp_menuchoice, n variables and five
  // controls.
  m.num_items = n + 5;
  // The buttons lie in two separate areas, so the record's own limits are opened to the whole
  // page; those of the CHANGE column would leave the control row outside.
  m.x1 = m.y1 = 0.0f;
  m.x2 = m.y2 = 1.0f;
  draw_click_text(status);
}

// The text explains the control buttons and how values are edited, so a change to controls or to
// FormRun::edit may need one here.
void gs_helpform(bool graphics, int& status) {
  if (status != st_good_value) return;
  static const std::string text[] = {
      "       INTERACTIVE VARIABLE UPDATING FORM",
      "       ----------------------------------",
      "",
      "A form shows the variables of a task together, each",
      "with a description, its present value and a button.",
      "The variables may be changed in any order, as often as",
      "wanted, before the values are accepted.",
      "",
      "At the top of the form the title box says what the",
      "values are for. Below it is the row of control buttons:",
      "",
      "  O.K.:   returns with the values as they are now set",
      "  CANCEL: quits the form without taking the changes",
      "  ?:      lists the prompts of the variables and the",
      "          purposes of the control buttons",
      "  HELP:   gives the specific information of this form",
      "  INFO:   gives this general explanation",
      "",
      "Below the buttons are three columns:",
      "",
      "  DESCRIPTIONS: what each variable means",
      "  VALUES:       the present value of each variable",
      "  CHANGE:       a button for each variable",
      "",
      "To change a variable click on its button in the CHANGE",
      "column. A value box then appears in the input strip at",
      "the bottom of the form, with the prompt of the variable",
      "and its present value. The value may be edited there:",
      "the left and right arrow keys move the cursor, the",
      "Delete or BackSpace key removes the character before",
      "it, typed characters are inserted, and Return accepts",
      "the new value. The value box has its own CANCEL and",
      "HELP buttons; CANCEL leaves the value as it was.",
      "",
      "Values which must lie within a range are refused when",
      "they are outside it, and asked for again.",
      "",
      "A logical (YES/NO) variable simply changes from YES",
      "to NO, or from NO to YES, each time its button is",
      "clicked.",
      "",
      "Colours, data types, scan types and other choices are",
      "made from a small menu; file names with the file",
      "selection tool.",
      "",
      "After each change the VALUES column shows the new",
      "value. When all the values are as required, click on",
      "\"O.K.\".",
      "",
      "-------------------------------------------------------",
      "                  END OF HELP TEXT",
      "-------------------------------------------------------",
  };
  gs_help_message(graphics, text, status);
}

namespace {

// Views of the caller's arrays, not copies: an edit goes straight into them, and "CANCEL" does not
// undo it but is reported through result.
struct FormArgs {
  io_lines title, help;
  int n;
  std::span<std::string> labels;
  std::span<const int> types;
  io_lines descriptions;
  std::span<std::string> prompts;
  std::span<const bool> range_flags;
  std::span<const int> integer_lower, integer_upper;
  // Logical variables borrow these limits, with 0 as NO and anything else as YES.
  std::span<const float> real_lower, real_upper;
  std::span<int> integers;
  std::span<bool> logicals;
  std::span<float> reals;
  std::span<std::string> texts;
};

// Keeps the texts shown beside the buttons in step with the caller's values while the form is up.
// It holds a reference to the FormArgs, which must therefore outlive it.
class FormRun {
 public:
  explicit FormRun(const FormArgs& a) : a_(a), value_texts_(static_cast<std::size_t>(a.n)) {
    for (int i = 0; i < a.n; ++i) {
      // Just the variables' labels count, since this width is for the CHANGE column and not for
      // the control row.
      longest_ = std::max(longest_, slen(a.labels[static_cast<std::size_t>(i)]));
      rebuild(i);
    }
  }
  void draw(int& status) {
    // Macro input answers a form without a window to draw it in.
    if (!dg_window_drawable()) return;
    gs_draw_form(longest_, a_.title, a_.n, a_.labels, a_.types, value_texts_, a_.descriptions,
                 status);
  }
  // The variable's value text built again and its field drawn.
  void show_value(int i, int& status) {
    // Done before the window test, so a later full drawing has the new text even if nothing can be
    // drawn now.
    rebuild(i);
    if (!dg_window_drawable()) return;
    const GsDbForm& f = gs_db_form;
    // i counts from 0 but row_box from 1. The boxes are those of the last full drawing.
    draw_value(a_.types[static_cast<std::size_t>(i)], row_box(f.values, i + 1, a_.n, f.gy),
               value_texts_[static_cast<std::size_t>(i)], status);
    draw_click_text(status);
  }
  // Edits variable i (0-based); true when the whole form is to be drawn.
  bool edit(int i, int& status);
  int longest() const { return longest_; }

 private:
  void rebuild(int i) {
    const auto k = static_cast<std::size_t>(i);
    value_texts_[k] = gs_form_value_text(a_.types[k], a_.integers[k], a_.logicals[k],
                                         a_.reals[k], a_.texts[k]);
  }
  const FormArgs& a_;
  std::vector<std::string> value_texts_;
  int longest_ = 0;
};

// Hands the variable to the editor for its type, which changes the caller's value in place, and
// then redraws just its field. True is returned after a file selection, the one editor here that
// asks for the whole form again.
bool FormRun::edit(int i, int& status) {
  const auto k = static_cast<std::size_t>(i);
  const std::string prompt = used_text(a_.prompts[k]);
  const bool ranged = a_.range_flags[k];
  bool redraw = false;
  switch (a_.types[k]) {
    case gs_form_integer: {
      const std::string error[1] = {ranged ? "Enter integer value within given range"
                                           : "Enter valid integer value"};
      gs_inpi(ranged, a_.integer_lower[k], a_.integer_upper[k], true, prompt, a_.help, error,
              a_.integers[k], status);
      break;
    }
    case gs_form_logical:
      // While a macro is read or written, or without a window, the value is asked for as YES or
      // NO. A plain flip would give a result that depends on the value set before, so the same
      // macro could end differently.
      if (io_dbdb.inmacro || io_dbdb.outmacro_open || !dg_window_drawable()) {
        static const std::string error[1] = {"Enter \"YES\" or \"NO\""};
        // A local copy, so a failed or cancelled input leaves the variable as it was.
        bool value = a_.logicals[k];
        gs_inpl(ranged, a_.real_lower[k] != 0.0f, a_.real_upper[k] != 0.0f, true, prompt,
                a_.help, error, value, status);
        if (status == st_good_value) a_.logicals[k] = value;
      } else {
        a_.logicals[k] = !a_.logicals[k];
      }
      // The layout gs_draw_form uses for the CHANGE column.
      gs_set_menulayout(1, 1, 12, longest_, status);
      break;
    case gs_form_real: {
      const std::string error[1] = {ranged ? "Enter real value within given range"
                                           : "Enter valid real value"};
      gs_inpr(ranged, a_.real_lower[k], a_.real_upper[k], true, prompt, a_.help, error,
              a_.reals[k], status);
      break;
    }
    case gs_form_text: {
      static const std::string error[1] = {"Enter character string"};
      gs_inpc(true, prompt, a_.help, error, 1, a_.texts[k], status);
      break;
    }
    case gs_form_colour:
      gs_gui_colour("SELECT REQUIRED COLOUR", 1, a_.integers[k], status);
      break;
    case gs_form_data_type: {
      static const std::string error[1] = {"Enter character string"};
      gs_inp_datatype(true, prompt, a_.help, error, a_.texts[k], status);
      break;
    }
    case gs_form_input_file:
    case gs_form_output_file: {
      const std::string title[1] = {prompt};
      int chosen = 0;
      // Selection works on a copy, which is taken over just when chosen is 0; a cancelled
      // selection keeps the old name.
      std::string name = a_.texts[k];
      gs_fileselection(title, a_.help, a_.types[k] == gs_form_input_file ? 1 : 3, 0, chosen,
                       name, status);
      if (status == st_good_value && chosen == 0) a_.texts[k] = name;
      gs_set_menulayout(1, 1, 12, longest_, status);
      redraw = true;
      break;
    }
    case gs_form_scan_type: {
      static const std::string error[1] = {"Click on scan type"};
      gs_inp_scantype(true, prompt, a_.help, error, a_.integers[k], status);
      break;
    }
    case gs_form_choice:
      // gs_inp_formmenu numbers its variables from 1 to 12, so index 11 is the last that has a
      // list.
      if (i >= 12) {
        static const std::string warning[1] = {"MENU ONLY POSSILE FOR FIRST 12 CHOICES"};
        gs_fwarning(warning, status);
      } else {
        gs_inp_formmenu(i + 1, prompt, a_.help, {}, a_.texts[k], status);
      }
      break;
    default: break;
  }
  // An escape means the variable keeps its value, not that the form has failed, so it is dealt
  // with here and does not reach gs_form as an escape.
  if (status == st_escape_value) st_def_system(status);
  // Runs even if the value did not change, because the input strip has to get its resting text
  // back.
  if (status == st_good_value) show_value(i, status);
  return redraw;
}

}  // namespace

// Checks the arrays, saves the caller's transform and GUI region, switches to page coordinates,
// and then draws and answers choices until something ends the loop. Past the checks there is no
// early return, so the restoring code at the end is reached from every way out.
void gs_form(io_lines title, io_lines help, int num_variables, std::span<std::string> labels,
             std::span<const int> types, io_lines descriptions, std::span<std::string> prompts,
             std::span<const bool> range_flags, std::span<const int> integer_lower,
             std::span<const int> integer_upper, std::span<const float> real_lower,
             std::span<const float> real_upper, std::span<int> integer_values,
             std::span<bool> logical_values, std::span<float> real_values,
             std::span<std::string> text_values, int& result, int& status) {
  static constexpr const char* position = "Subroutine GS_FORM V0.24";
  if (st_bad(position, status)) return;
  if (num_variables <= 0) return st_set(gs_bad_integer, position, status);
  if (num_variables > max_variables) return st_set(gs_bad_points, position, status);
  const int n = num_variables;
  const std::size_t max_items = std::min(labels.size(), prompts.size());
  // A form of 20 variables needs 25 places in both labels and prompts.
  if (static_cast<std::size_t>(n) + 5 > max_items) return st_set(gs_bad_count, position, status);
  // Every per-variable array must hold the n variables.
  const std::size_t need = static_cast<std::size_t>(n);
  if (types.size() < need || descriptions.size() < need || range_flags.size() < need ||
      integer_lower.size() < need || integer_upper.size() < need || real_lower.size() < need ||
      real_upper.size() < need || integer_values.size() < need || logical_values.size() < need ||
      real_values.size() < need || text_values.size() < need)
    return st_set(gs_bad_count, position, status);

  // Written into the caller's own arrays at n to n + 4, so whatever stood in those places is lost.
  // It has to come after the size check above.
  for (int k = 0; k < 5; ++k) {
    labels[need + static_cast<std::size_t>(k)] = controls[k].label;
    prompts[need + static_cast<std::size_t>(k)] = controls[k].prompt;
  }
  float wx1 = 0, wy1 = 0, wx2 = 1, wy2 = 1, px1 = 0, py1 = 0, px2 = 1, py2 = 1;
  float gx1 = 0, gy1 = 0, gx2 = 0, gy2 = 0;
  // Read before the page coordinates are set, since they are what the end of the function puts
  // back.
  gs_inq_dddr(wx1, wy1, wx2, wy2, status);
  gs_inq_dgpp(px1, py1, px2, py2, status);
  gs_inq_guiregion(gx1, gy1, gx2, gy2, status);
  // Graphics off: a macro answers the form and there is no transform to set.
  const bool graphics = dg_db_system.open == 1;
  if (graphics) {
    dg_datawindow(0.0f, 0.0f, 1.0f, 1.0f, status);
    dg_viewport(0.0f, 0.0f, 1.0f, 1.0f, status);
  }
  gs_set_dddr(0.0f, 0.0f, 1.0f, 1.0f, status);
  gs_set_dgpp(0.0f, 0.0f, 1.0f, 1.0f, status);
  // The form fills the area used for messages. The region must be known before the first drawing,
  // because compute_boxes starts from it.
  GsBox& region = gs_db_form.region;
  gs_inq_message(region.x1, region.y1, region.x2, region.y2, status);

  const FormArgs args{title,         help,          n,          labels,         types,
                      descriptions,  prompts,       range_flags, integer_lower, integer_upper,
                      real_lower,    real_upper,    integer_values, logical_values, real_values,
                      text_values};
  FormRun form(args);
  form.draw(status);
  // The variables come first and the controls behind them, the same order as the boxes in the
  // drawn-menu record.
  const std::span<const std::string> items(labels.data(), need + 5);
  // Without a window and without input from a macro nothing can show the
  // form or answer it: it returns as after "O.K." with the values given.
  if (!dg_window_drawable() && !io_dbdb.inmacro) result = 0;
  // The condition is tested afresh on each round because a macro can end while the form is up.
  while (status == st_good_value && (dg_window_drawable() || io_dbdb.inmacro)) {
    std::string choice = "null";
    int type = 0;
    float x = 0, y = 0;
    gs_inp_menuchoice(items, 2, type, choice, x, y, status);
    // Leaves the loop and not the function, so the caller's settings are still put back.
    if (status != st_good_value) break;
    const std::string word = io_upper(used_text(choice));
    bool redraw = type == 2;
    if (type == -1 && !io_dbdb.inmacro && gs_doc_control.print_forms) {
      // A click beside the buttons under -DFORM prints the form.
      bool open = false;
      gs_on_print(true, open, status);
      // An escape while the print file is being opened gives up the printing, not the form.
      if (status == st_escape_value) status = st_good_value;
      if (open && status == st_good_value) {
        // The form is drawn a second time while printing is on, which is what sends it to the
        // print file; switching off and closing must follow in this order.
        form.draw(status);
        gs_off_print(status);
        gs_close_ps(status);
      }
      redraw = true;
    } else if (type == -1) {
      // Control came back from a macro with no answer for the form: it
      // waits for the pointer now.
      if (!dg_window_drawable()) {
        result = -1;
        break;
      }
    } else if (type == 1 && word == "O.K.") {
      result = 0;
      break;
    } else if (type == 1 && word == "CANCEL") {
      result = -1;
      break;
    } else if (type == 1 && word == "?") {
      // Lists the prompts of the variables together with those of the five controls.
      gs_message(std::span<const std::string>(prompts.data(), need + 5), status);
      redraw = true;
    } else if (type == 1 && word == "INFO") {
      gs_helpform(true, status);
      redraw = true;
    } else if (type == 1 && word == "HELP") {
      gs_message(help, status);
      redraw = true;
    } else if (type == 1) {
      // The control words were tested first, so a variable labelled "HELP" or "?" could not be
      // reached. The search does not stop at a match, so two variables with the same label would
      // be edited one after the other; labels need to be distinct.
      for (int i = 0; i < n && status == st_good_value; ++i)
        if (io_upper(used_text(labels[static_cast<std::size_t>(i)])) == word)
          redraw = form.edit(i, status) || redraw;
    }
    // A single changed value has already been redrawn by show_value, so the full drawing is kept
    // for messages, window changes and file selection.
    if (redraw && status == st_good_value) form.draw(status);
    if (status != st_good_value) {
      io_write("WARNING: Problem in form widget, bad internal error status", status);
      st_out(status);
      break;
    }
  }
  // With a status of its own the restoring starts from a good status even after a failure, and it
  // cannot hide that failure from the caller.
  int put_back = st_good_value;
  gs_set_dddr(wx1, wy1, wx2, wy2, put_back);
  gs_set_dgpp(px1, py1, px2, py2, put_back);
  // An empty or reversed saved window, such as one with wx1 equal to wx2, is not set again, as it
  // would give no usable transform.
  if (graphics && wx1 < wx2 && wy1 < wy2) {
    dg_datawindow(wx1, wy1, wx2, wy2, put_back);
    dg_viewport(px1, py1, px2, py2, put_back);
  }
  // gs_draw_form had moved the region to the input strip. A saved region still at its starting
  // zeros is empty and is not put back.
  if (gx1 < gx2 && gy1 < gy2) gs_set_guiregion(gx1, gy1, gx2, gy2, put_back);
}
