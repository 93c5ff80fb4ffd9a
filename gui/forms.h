// Parameter forms: a group of typed variables shown with their values and
// changed in any order until "O.K." or "CANCEL", and the small editors the
// form opens for values chosen from a list.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gui/page_box.h"
#include "services/line_input.h"

// Form variable types.
inline constexpr int gs_form_integer = 1;
inline constexpr int gs_form_logical = 2;
inline constexpr int gs_form_real = 3;
inline constexpr int gs_form_text = 4;
inline constexpr int gs_form_colour = 5;       // colour number, in the integer values
inline constexpr int gs_form_data_type = 6;    // data-type name, in the text values
inline constexpr int gs_form_input_file = 7;   // in the text values
inline constexpr int gs_form_output_file = 8;  // in the text values
inline constexpr int gs_form_scan_type = 9;    // scan-type code 0..3, in the integer values
inline constexpr int gs_form_choice = 10;      // a text from the variable's choice list

// Runs the form of `num_variables` variables (1 to 20, else 140017 or
// 140009). The label and prompt arrays hold at least num_variables + 5
// entries (their size is the maximum of items, else 140005): the form
// writes its control buttons "O.K.", "CANCEL", "?", "HELP" and "INFO"
// behind the variables. Values are edited in place; `result` is 0 after
// "O.K." and -1 after "CANCEL" (the caller then discards the values).
void gs_form(io_lines title, io_lines help, int num_variables, std::span<std::string> labels,
             std::span<const int> types, io_lines descriptions, std::span<std::string> prompts,
             std::span<const bool> range_flags, std::span<const int> integer_lower,
             std::span<const int> integer_upper, std::span<const float> real_lower,
             std::span<const float> real_upper, std::span<int> integer_values,
             std::span<bool> logical_values, std::span<float> real_values,
             std::span<std::string> text_values, int& result, int& status);

// Where the parts of the form went on the page, written when it is drawn.
struct GsDbForm {
  GsBox region, title, controls, change, values, descriptions, input;
  float gx = 0, gy = 0;
};
extern GsDbForm gs_db_form;

// Draws the whole form in the region of gs_db_form: title, control
// buttons, the three columns (descriptions, value texts, a button per
// variable) and the input strip, which becomes the GUI region. The
// drawn-menu record then holds the variable buttons 1..n and the control
// buttons n + 1..n + 5. Refuses labels.size() or an empty title with
// 140001, n outside 0..labels.size() with 140005.
void gs_draw_form(int longest_label, io_lines title, int num_variables,
                  std::span<const std::string> labels, std::span<const int> types,
                  io_lines value_texts, io_lines descriptions, int& status);

// The general explanation of forms: in the message window with
// `graphics`, else on the terminal.
void gs_helpform(bool graphics, int& status);

// The text of a form variable's value as its VALUES field shows it (at
// most 45 characters).
std::string gs_form_value_text(int type, int integer_value, bool logical_value, float real_value,
                               std::string_view text_value);

// The colour menu: the colour number (in and out) from the chosen name.
void gs_gui_colour(std::string_view title, int unused, int& colour, int& status);

// The data-type menu titled with the prompt; the chosen type's name into
// `value`.
void gs_inp_datatype(bool show_default, std::string_view prompt, io_lines help, io_lines errors,
                     std::string& value, int& status);

// The scan-type menu: 0 radial, 1 2-theta, 2 Q-space, 3 D-spacings.
void gs_inp_scantype(bool show_default, std::string_view prompt, io_lines help, io_lines errors,
                     int& scan_type, int& status);

// The choice list of form variable 1..12, titled with the prompt; the
// chosen text into `value`. A list of no or more than 16 choices gives the
// warning "WARNING: Bad form menu data" and leaves the value.
void gs_inp_formmenu(int variable, std::string_view prompt, io_lines help, io_lines errors,
                     std::string& value, int& status);

// The choice lists of the first 12 variables of a form: a caller fills them
// before its form (counts 1 to 16, texts of 30 characters).
struct GsFormChoices {
  std::array<int, 12> counts{};
  std::vector<std::vector<std::string>> texts =
      std::vector<std::vector<std::string>>(12, std::vector<std::string>(16));
};
extern GsFormChoices gs_db_fchoices;

// The lines a text is split into for a box `chars` characters wide: mode 0
// cut at the width, 1 at word breaks, 2 at the last "/" of a path. A blank
// text gives one blank line; another mode none.
std::vector<std::string> gs_sprompt_lines(int chars, int mode, std::string_view text);

// The split text drawn as one prompt box (gs_prompt). Refuses max_lines
// outside 1..5 or chars outside 1..80 (140017), x1 >= x2 (140013), y1 >= y2
// (140014).
void gs_sprompt(bool button_look, int max_lines, int chars, int mode, std::string_view text,
                float x1, float y1, float x2, float y2, int& status);
