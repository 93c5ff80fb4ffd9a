// What the ring refinements share at their start: the check of the data
// they work on, and a control form laid out from a table of fields.
#pragma once

#include <span>

#include "services/data_set.h"
#include "services/line_input.h"

// xmaxdat < 1 gives 110001, ymaxdat < 1 110002, an X region not within
// 1 <= xstrelm <= xendelm <= xmaxdat 110005, a Y region 110006, each with
// the position; true when the data was refused.
bool vso_refused_region(const VsoDataSet& current, const char* position, int& status);

// One variable of a control form: integer fields take the limits as
// integers, real fields as they are, logical fields have none.
struct VsoFormField {
  const char* label;
  const char* description;
  const char* help;
  int type;
  float lower, upper;
};

// The form over the fields, one value per field in the array of its type
// (the other arrays' entries are not used). False when it was cancelled or
// the status is bad: the values are then as they came.
bool vso_control_form(io_lines title, io_lines help, std::span<const VsoFormField> fields,
                      std::span<int> integers, std::span<bool> logicals, std::span<float> reals,
                      int& status);
