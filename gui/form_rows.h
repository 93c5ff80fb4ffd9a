// Parameter forms from rows: one row per variable holds what gs_form takes
// in its parallel arrays (button, type, description, help line, limits and
// value), so a form reads as a table.
#pragma once

#include <span>
#include <string>

#include "gui/forms.h"
#include "services/line_input.h"

struct GsFormRow {
  std::string label;        // the variable's button
  int type = gs_form_real;  // gs_form_integer, gs_form_real, ...
  std::string description;  // the text beside the value
  std::string prompt;       // the help line
  bool range = false;       // the limits are enforced
  int integer_lower = 0, integer_upper = 0;
  float real_lower = 0.0f, real_upper = 0.0f;
  int integer_value = 0;
  bool logical_value = false;
  float real_value = 0.0f;
  std::string text_value;
};

// A real variable, its limits enforced when `range`.
GsFormRow gs_real_row(std::string label, std::string description, std::string prompt,
                      bool range, float lower, float upper, float value);

// An integer variable (or any type kept in the integer values: colour,
// scan type), its limits enforced when `range`.
GsFormRow gs_integer_row(std::string label, std::string description, std::string prompt,
                         bool range, int lower, int upper, int value,
                         int type = gs_form_integer);

// A logical variable.
GsFormRow gs_logical_row(std::string label, std::string description, std::string prompt,
                         bool value);

// A variable kept in the text values: a file name (gs_form_input_file,
// gs_form_output_file), a data-type name or a choice.
GsFormRow gs_text_row(std::string label, std::string description, std::string prompt,
                      int type, std::string value);

// Runs gs_form on the rows, in their order, and writes the edited values
// back into them; `result` and the refusals are gs_form's (0 after "O.K.",
// -1 after "CANCEL", when the caller discards the values).
void gs_form_rows(io_lines title, io_lines help, std::span<GsFormRow> rows, int& result,
                  int& status);
