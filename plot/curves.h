// The visible elements of one curve of an x/y graph in the current data
// window: markers, smooth lines through the points and error boxes. A curve
// is x(maxdat), y(maxdat) with the element range str..end (1-based); the
// error arrays give the distance of the box below and above each point.
// Marker sizes are page units, so markers look the same whatever the range.
#pragma once

// Markers of curve style `curve` (1..40) at points str..end: type 1 the
// kernel's dot, 2..13 drawn from lines and shapes of half-size 0.005 x size
// factor page units. maxdat < 1: 140001.
void gs_markers(int maxdat, int str, int end, const float* x, const float* y, int curve,
                int& status);

// Error boxes in the current line style: box type 1 a kite and 2 a
// rectangle when both directions are on, otherwise the cross hair of the
// directions that are on. maxdat < 1: 140001.
void gs_xyerrorbars(int maxdat, int str, int end, const float* x, const float* y,
                    const float* xlow, const float* xhigh, const float* ylow, const float* yhigh,
                    bool x_errors, bool y_errors, int box_type, int& status);

// A cubic spline through the points with geometric tangents (slopes
// clamped to -100..100), and a piecewise monotonic cubic that never
// overshoots, each segment drawn with `sub_points` samples; closed joins
// the last point to the first. maxdat < 1: 140001; str < end <= maxdat
// (140005). Repeated consecutive points are passed over.
void gs_csline(int maxdat, const float* x, const float* y, int str, int end, bool closed,
               int sub_points, int& status);
void gs_pmline(int maxdat, const float* x, const float* y, int str, int end, bool closed,
               int sub_points, int& status);

// One cubic segment from (x1, y1) with slope s1 to (x2, y2) with slope s2
// (dy/dx) in `sub_points` samples (at most 100, 140009; below 2 the straight
// chord); two equal points: 140013. A vertical chord is drawn as x a cubic
// in y with the inverse slopes.
void gs_spline(float x1, float y1, float s1, float x2, float y2, float s2, int sub_points,
               int& status);
