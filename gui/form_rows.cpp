/*
 * Turns a list of row records into the parallel arrays gs_form works on, runs the form and copies
 * the edited values back. The builders start from a default GsFormRow and fill the fields their
 * kind of variable uses, leaving the rest at zero or empty. gs_form_rows then lends gs_form local
 * copies, so the rows themselves do not change while the form is up.
 */
#include "gui/form_rows.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

GsFormRow gs_real_row(std::string label, std::string description, std::string prompt,
                      bool range, float lower, float upper, float value) {
  GsFormRow row;
  row.label = std::move(label);
  row.type = gs_form_real;
  row.description = std::move(description);
  row.prompt = std::move(prompt);
  row.range = range;
  row.real_lower = lower;
  row.real_upper = upper;
  row.real_value = value;
  return row;
}

// The limits count for gs_form_integer; the colour and scan type editors do not look at them.
GsFormRow gs_integer_row(std::string label, std::string description, std::string prompt,
                         bool range, int lower, int upper, int value, int type) {
  GsFormRow row;
  row.label = std::move(label);
  row.type = type;
  row.description = std::move(description);
  row.prompt = std::move(prompt);
  row.range = range;
  row.integer_lower = lower;
  row.integer_upper = upper;
  row.integer_value = value;
  return row;
}

// range stays false, so a logical variable accepts both values.
GsFormRow gs_logical_row(std::string label, std::string description, std::string prompt,
                         bool value) {
  GsFormRow row;
  row.label = std::move(label);
  row.type = gs_form_logical;
  row.description = std::move(description);
  row.prompt = std::move(prompt);
  row.logical_value = value;
  return row;
}

GsFormRow gs_text_row(std::string label, std::string description, std::string prompt,
                      int type, std::string value) {
  GsFormRow row;
  row.label = std::move(label);
  row.type = type;
  row.description = std::move(description);
  row.prompt = std::move(prompt);
  row.text_value = std::move(value);
  return row;
}

// An empty list of rows is refused by gs_form through status.
void gs_form_rows(io_lines title, io_lines help, std::span<GsFormRow> rows, int& result,
                  int& status) {
  const std::size_t n = rows.size();
  // The labels and help lines leave room for the form's five buttons.
  std::vector<std::string> labels(n + 5), prompts(n + 5), descriptions(n), texts(n);
  std::vector<int> types(n), integer_lower(n), integer_upper(n), integers(n);
  std::vector<float> real_lower(n), real_upper(n), reals(n);
  // std::vector<bool> has no contiguous storage to lend as a span.
  const auto ranges = std::make_unique<bool[]>(n + 1);
  // The extra place keeps the array from having zero length when there are no rows; the spans
  // passed on cover just n.
  const auto logicals = std::make_unique<bool[]>(n + 1);
  for (std::size_t k = 0; k < n; ++k) {
    const GsFormRow& r = rows[k];
    labels[k] = r.label;
    prompts[k] = r.prompt;
    descriptions[k] = r.description;
    texts[k] = r.text_value;
    types[k] = r.type;
    integer_lower[k] = r.integer_lower;
    integer_upper[k] = r.integer_upper;
    integers[k] = r.integer_value;
    real_lower[k] = r.real_lower;
    real_upper[k] = r.real_upper;
    reals[k] = r.real_value;
    ranges[k] = r.range;
    logicals[k] = r.logical_value;
  }
  gs_form(title, help, static_cast<int>(n), labels, types, descriptions, prompts,
          std::span<const bool>(ranges.get(), n), integer_lower, integer_upper, real_lower,
          real_upper, integers, std::span<bool>(logicals.get(), n), reals, texts, result, status);
  // The values are copied back whatever the result, so edits made before a "CANCEL" reach the rows
  // too. After a refusal the arrays still hold what came from the rows, and the copy changes
  // nothing.
  for (std::size_t k = 0; k < n; ++k) {
    GsFormRow& r = rows[k];
    r.integer_value = integers[k];
    r.logical_value = logicals[k];
    r.real_value = reals[k];
    r.text_value = texts[k];
  }
}
