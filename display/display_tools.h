// The measuring tools of the DISPLAY menu: slices and projections into
// one-row profiles in the memory, pixel tables and information, distances,
// saturated counts, polygon statistics, and the 3-D surface style menu.
// Each takes the two data-set records (services/data_set.h) and works on
// the region of interest of the current data as it is shown; only the
// slices and the projection write the memory. A cancelled input returns
// with a good status and changes nothing.
#pragma once

#include <string>
#include <vector>

#include "services/data_set.h"

// The wait menu after a picture that must stay on the screen ("EXIT", "?",
// "PRINT" of the picture named by the graphics type).
void vso_continue(const std::string& graphics_type, VsoDataSet& current, VsoDataSet& memory,
                  int& status);

// The help text of the DISPLAY menu: in the message window when `gui`, on
// the terminal otherwise.
void vso_displayhelp(bool gui, int& status);

// ---- Profiles into the memory: n x 1 values at positions k - 0.5, labels
// "Pixels" / "Not defined", the variances of the samples when the current
// data has variances. A profile of no points is refused with a warning.

// Writes the profile (values, and variances when the current data has them)
// into the memory with its labels, then shows it with the roots of the
// variances as error bars until the user leaves the graph. `name` goes into
// the message "INFO: The "name" is stored in the memory".
void vso_store_profile(const std::string& prefix, const std::string& name, VsoDataSet& current,
                       VsoDataSet& memory, const std::vector<float>& values,
                       const std::vector<float>& variances, int& status);

// The values of the pixels under points one pixel apart along two clicked
// points.
void vso_slice(VsoDataSet& current, VsoDataSet& memory, int& status);

// The same along the circular arc through three clicked points (start, on
// the arc, end); collinear or coincident points are refused with a warning.
void vso_arcslice(VsoDataSet& current, VsoDataSet& memory, int& status);

// Re-binning of a clicked rectangle onto its long side (disc-weighted bins
// of the mean pixel size); bin variance = sum(w^2 var) / (sum w)^2.
void vso_projection(VsoDataSet& current, VsoDataSet& memory, int& status);

// Variances of the bins of a projection (see ma_projection for the
// geometry): each pixel shares its variance over the bins its disc covers
// with the squares of its weights; the bins' weight sums come from the
// kernel. Bins of no weight get 0.
void vso_projection_variances(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                              int yendelm, const float* variances, float x_pixel_size,
                              float y_pixel_size, const float* x_corners, const float* y_corners,
                              float bin_width, int num_bins, const float* weights,
                              float* bin_variances, int& status);

// ---- Pixel tools; the first two repeat until a click in the prompt box.

// The 11 x 11 values round each clicked pixel, as a table on the terminal.
void vso_numbers(VsoDataSet& current, VsoDataSet& memory, int& status);

// Coordinates, value, 3 x 3 and 5 x 5 means and d-spacings of each clicked
// pixel, in a message window.
void vso_pixelxy(VsoDataSet& current, VsoDataSet& memory, int& status);

// Distance between two clicked points in pixels and millimetres.
void vso_distance(VsoDataSet& current, VsoDataSet& memory, int& status);

// Number of region pixels at or above a threshold kept for the run.
void vso_saturated(VsoDataSet& current, VsoDataSet& memory, int& status);

// Statistics of the pixels whose centres lie inside a clicked polygon (two
// points: the box they span), shown, written to standard output and left in
// "##MINIMUM", "##MAXIMUM", "##MEAN", "##RMS", "##SIGMA", "##TOTAL" and
// "##INTEG_MINUS_BACK" (the total minus the count times the previous call's
// mean).
void vso_gstatistics(VsoDataSet& current, VsoDataSet& memory, int& status);

// The "3-D SURFACE STYLE" menu of the 3-D viewer: lines, fill, axes,
// projected images and the output limits (applied only in normal mode).
void vso_3dstyle(bool normal_mode, VsoDataSet& current, int& status);
