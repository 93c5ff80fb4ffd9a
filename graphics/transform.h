// Data window, viewport and clipping. Data coordinates map linearly onto
// page coordinates (0..0.7071 across and 0..1 up on a portrait page):
//   page = P1 + (data - D1) * (P2 - P1) / (D2 - D1)
// per axis, with D1, D2 the data window's and P1, P2 the viewport's limits.
// Changes of the window or viewport reach every open workstation at once.
#pragma once

// The data window; x1 not below x2 gives 130013, y1 not below y2 130014.
void dg_datawindow(float x1, float y1, float x2, float y2, int& status);

// The viewport in page coordinates; the same checks.
void dg_viewport(float x1, float y1, float x2, float y2, int& status);

// save true: keeps the window and viewport and sets both to 0..1, so that
// data coordinates are page coordinates; false: restores the kept pair
// (131007 when none is kept). One level deep.
void dg_unitytransform(bool save, int& status);

// One coordinate from data to page and back, along x (x_axis true) or y.
float dg_wc2pc(bool x_axis, float data, int& status);
float dg_pc2wc(bool x_axis, float page, int& status);

// Page units per data unit along x and y.
void dg_inq_scaling(float& x_scale, float& y_scale, int& status);

void dg_inq_datawindow(float& x1, float& y1, float& x2, float& y2, int& status);
void dg_inq_viewport(float& x1, float& y1, float& x2, float& y2, int& status);

// The clip window in data coordinates; takes effect at the next dg_clip.
void dg_clipwindow(float x1, float y1, float x2, float y2, int& status);

// Clipping to the clip window on the active workstations (on) or none.
void dg_clip(bool on, int& status);
