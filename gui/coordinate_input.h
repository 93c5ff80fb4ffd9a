// Coordinates given on the displayed data, in the GUI region.
#pragma once

#include <string>
#include <string_view>

#include "services/data_set.h"
#include "services/line_input.h"

// Points clicked on the displayed graph or image (its drawn data display
// range, with a 2 % band snapped onto its edges), with the prompt in a box
// in the page rectangle x1..x2 by y1..y2. num_points in: the number wanted,
// or 0 or less for up to max_points, finished by a click on the prompt box;
// out: the number given. With `join` the points are joined as they come.
// While input comes from a macro or the command stream the count and the
// values are typed; a count beyond max_points is refused (140005).
// Checks: x1 >= x2 140013, y1 >= y2 140014, no help line 140017,
// num_points > max_points 140005.
void gs_inp_coordinates(float x1, float y1, float x2, float y2, std::string_view prompt,
                        io_lines help, bool join, int max_points, int& num_points, float* x,
                        float* y, int& status);

// The same with the prompt box in the GUI region.
void gs_inp_fcoordinates(std::string_view prompt, io_lines help, bool join, int max_points,
                         int& num_points, float* x, float* y, int& status);

// One click anywhere, returned in page coordinates (typed as page
// coordinates from a macro or the command stream).
void gs_inp_pc(float x1, float y1, float x2, float y2, std::string_view prompt, io_lines help,
               float& x, float& y, int& status);

// ---- Points with a menu of CANCEL, HELP, KEYBOARD and a switch between
// one-click input and two-click input, whose second click is made in a
// magnified view of the pixels round the first (at most 21 x 21, held to the
// region of interest). The mode chosen lasts for the rest of the run. A
// spy-glass at the left of the region follows the pointer when asked for
// (2-D data only). num_points in: the number wanted, or 0 or less for up to
// max_points, finished by a click on the prompt box; out: the number given.
// With `join` the points are joined as they come, and three or more close
// into a polygon. The data arguments only redraw the data and feed the
// magnified view. While input comes from a macro or the command stream the
// count and values are typed (a count beyond max_points is refused,
// 140005); a pointer input is recorded in a macro as those typed values. A
// cancel gives the user-escape status and leaves num_points alone.

// The prompt, menu and spy-glass in the page region x1..x2 by y1..y2.
// Checks: x1 >= x2 140013, y1 >= y2 140014, no help line 140017,
// num_points > max_points 140005.
void gs_inps_coordinates(bool mask_display, bool spyglass, int xmaxdat, int ymaxdat, int xstrelm,
                         int ystrelm, int xendelm, int yendelm, const float* data,
                         const bool* mask, const float* x_axis, const float* y_axis,
                         const std::string& title, const std::string& xlabel,
                         const std::string& ylabel, const std::string& zlabel, float x1,
                         float y1, float x2, float y2, std::string_view prompt, io_lines help,
                         bool draw, int max_points, int& num_points, float* x, float* y,
                         int& status);

// The same in the GUI region; `mask` may be null. A count above the
// maximum is written to the terminal and refused (140005).
void gs_inps_fcoordinates(bool mask_display, bool spyglass, int xmaxdat, int ymaxdat, int xstrelm,
                          int ystrelm, int xendelm, int yendelm, const float* data,
                          const bool* mask, const float* x_axis, const float* y_axis,
                          const std::string& title, const std::string& xlabel,
                          const std::string& ylabel, const std::string& zlabel,
                          std::string_view prompt, io_lines help, bool draw, int max_points,
                          int& num_points, float* x, float* y, int& status);

// The same on a data set (its arrays, region and texts) with the input's
// choices in one record.
struct GsPointsInput {
  bool mask_display = false;
  bool spyglass = true;
  std::string_view prompt;
  io_lines help;
  bool draw = false;
  int max_points = 0;
};
void gs_inps_fcoordinates(const VsoDataSet& shown, const GsPointsInput& input, int& num_points,
                          float* x, float* y, int& status);

// The second click of a two-click input for the first click (cx, cy), in
// data coordinates inside the displayed range: the magnified view of the
// pixels round it, and one point added (entered goes up by one) in data
// coordinates through the axis values. A cancel gives the user-escape
// status and adds nothing.
void gs_inp_twoclick(bool mask_display, bool spyglass, int xmaxdat, int ymaxdat, int xstrelm,
                     int ystrelm, int xendelm, int yendelm, const float* data, const bool* mask,
                     const float* x_axis, const float* y_axis, const std::string& title,
                     const std::string& xlabel, const std::string& ylabel,
                     const std::string& zlabel, float x1, float y1, float x2, float y2,
                     std::string_view prompt, io_lines help, float cx, float cy, int max_points,
                     int wanted, int& entered, float* x, float* y, int& status);

// The window's spy-glass on or off for the box x1..x2 by y1..y2 (page
// coordinates) over the displayed region of `data`; the box is cleared white.
void gs_spyglass(bool on, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                 int yendelm, const float* data, float x1, float y1, float x2, float y2,
                 int& status);
