// The peak list over the displayed image: markers by status, and the
// "EDIT PEAK LIST" sub-menu that adds and removes peaks by clicks.
#pragma once

#include <string>

#include "series/peak_search.h"
#include "services/data_set.h"

// Pixels within which a click removes a good peak.
inline constexpr float vso_peak_remove_distance = 10.0f;

// Marks the first num_peaks entries that lie in the data region last drawn:
// good peaks red crosses, saturated ones yellow crosses, bad ones red
// asterisks (only with draw_bad), bad saturated ones yellow asterisks. A
// list of no capacity: 110001.
void vso_draw_peaks(bool draw_bad, const VsoPeakList& list, int& status);

// Appends peaks at the given positions (status 0, intensity and sigma 0,
// so that statistics leave them out) with their D-spacings; true when all
// fitted, false when the list filled up first.
bool vso_add_peaks(int num_points, const float* x, const float* y, float x_beam, float y_beam,
                   float x_pixel_size, float y_pixel_size, float distance, float wavelength,
                   VsoPeakList& list);

// For each position in turn, removes the good peak nearest to it (the
// first of equal distances) when within vso_peak_remove_distance; returns
// how many were removed.
int vso_remove_peaks(int num_points, const float* x, const float* y, VsoPeakList& list);

// The editor menu over the current data; the list is changed in place.
void vso_editpeaks(bool draw_bad, VsoDataSet& current, VsoDataSet& memory, VsoPeakList& list,
                   int& status);

// The editor's help text: in a message box with `gui`, else on the terminal.
void vso_editpeakshelp(bool gui, int& status);
