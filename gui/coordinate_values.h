// Coordinate values as the coordinate inputs write and bound them.
#pragma once

#include <cstdio>
#include <string>

#include "services/number_text.h"

// A value as the macro and log lines hold it: one digit before the point,
// seven after, in 14 characters.
inline std::string exponent_form(float v) { return io_scientific_text(v, 14, 7); }

// Points written to the macro being recorded as typed lines (the count, then
// x and y of each), and to the log as graphical input, a line a point.
void gs_macro_points(int num_points, const float* x, const float* y, int& status);
void gs_log_points(int num_points, const float* x, const float* y, int& status);

// A value as the pointer dialogues show it, in 14 characters.
inline std::string fourteen(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%14.6G", static_cast<double>(v));
  return text;
}

// Moves a coordinate just outside [low, high] (at most 2 % of the width)
// onto the nearer edge.
inline float snapped(float v, float low, float high) {
  const float band = 0.02f * (high - low);
  if (v < low && low - v <= band) return low;
  if (v > high && v - high <= band) return high;
  return v;
}

// The typed form of the coordinate inputs, for macros and for no window: a
// count (one beyond the caller's arrays is refused with a warning and
// `gs_bad_count` at position), then x and y of each point. False when no
// count was taken; else typed is the number of points whose two values
// were read (all wanted, or none below 1, while status stays good).
bool gs_typed_points(int max_points, int& typed, float* x, float* y, const char* position,
                     int& status);
