// The row fit display: a row of the data with the model and its features
// (upper graph), the residuals data - model (lower graph), and the result
// lines of the last fit as text below or beside the graphs.
#pragma once

#include <span>
#include <string>

#include "fitting/koft_model.h"
#include "services/data_set.h"

// Shows row `row` of the current data (its variances as error boxes, its
// masked points in the mask colour) with the model array's row (same layout
// as the data) over the display range first..last within xstrelm..xendelm.
// Every graph setting it changes is restored; afterwards a click maps into
// the upper graph. Refuses xmaxdat or the parameter capacity below 1
// (110001), a bad X region or too many parameters (110005); a negative
// variance draws nothing, with a warning.
void vso_koftdisplay(const VsoDataSet& current, const float* model_array, int xstrelm,
                     int xendelm, int row, int first, int last, const std::string& title,
                     const VsoKoftModel& model, const float* parameters,
                     const VsoKoftBlock& block, std::span<const std::string> lines,
                     int& status);
