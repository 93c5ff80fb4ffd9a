// Images, contour plots and x/y graphs of the current data, and the world
// window of the last one drawn. Arrays are dimensioned (xmaxdat, ymaxdat),
// X fastest; the region is xstrelm..xendelm by ystrelm..yendelm.
#pragma once

#include <string>

#include "plot/image_display.h"
#include "plot/plot_settings.h"

// The region as an image, or as an x/y graph when it is one row or column.
void gs_plot(int xmaxdat, int ymaxdat, const float* data, const float* x_axis, const float* y_axis,
             int xstrelm, int ystrelm, int xendelm, int yendelm, const std::string& title,
             const std::string& xlabel, const std::string& ylabel, const std::string& zlabel,
             int& status);

// The region as a contour plot of ten levels at the centres of ten equal
// bins of its range, in the frame an image of it gets, with axes, grid,
// titles and annotations (no colour bar; the z label is not drawn).
void gs_2dcontour(int xmaxdat, int ymaxdat, const float* data, const float* x_axis,
                  const float* y_axis, int xstrelm, int ystrelm, int xendelm, int yendelm,
                  const std::string& title, const std::string& xlabel, const std::string& ylabel,
                  const std::string& zlabel, int& status);

// The contour lines of num_levels levels (0..max_levels, 140005; max_levels
// at least 1, 140001) of the region (two columns and rows at least) in the
// current data window, solid, width 1, colour 1, the positions from the
// axis values. An empty level list draws nothing.
void gs_2dcontlines(int xmaxdat, int ymaxdat, const float* data, const float* x_axis,
                    const float* y_axis, int xstrelm, int ystrelm, int xendelm, int yendelm,
                    int max_levels, const float* levels, int num_levels, int& status);

// The region as cells filling the image display region, scaled by `mode`
// (minimum and maximum in and out: the range drawn with, widened where it
// cannot be drawn). With the write-values flag on and at most 21 x 21
// cells, each value is written in its cell in the mask colour.
void gs_2dcellarray(int xmaxdat, int ymaxdat, const float* data, int xstrelm, int ystrelm,
                    int xendelm, int yendelm, int mode, float& minimum, float& maximum,
                    int& status);

// The frame an image of the region gets: the image display region reaching
// half a pixel spacing beyond the outermost centres, stored as the drawn
// data display range and made the data window; the graph page position,
// shrunk about its centre for square pixels when asked, stored as the drawn
// one and made the viewport.
void gs_image_frame(const float* x_axis, const float* y_axis, int xstrelm, int ystrelm,
                    int xendelm, int yendelm, int& status);

// The region with its mask as an image, or as an x/y graph when it is one
// column or row; with use_mask, masked elements take the mask colour (a
// row's masked points are marked with curve 1's marker in it).
void gs_mplot(bool use_mask, int xmaxdat, int ymaxdat, const float* data, const bool* mask,
              const float* x_axis, const float* y_axis, int xstrelm, int ystrelm, int xendelm,
              int yendelm, const std::string& title, const std::string& xlabel,
              const std::string& ylabel, const std::string& zlabel, int& status);

// The region (at least two columns, 140005, and two rows, 140006) as an
// image with its axis frame, grid, title, labels, colour bar and
// annotations. The image display region reaches half a pixel spacing
// beyond the outermost pixel centres; with square pixels the frame shrinks
// about its centre so that every pixel is square on the page. The range
// drawn with is stored as the scaling limits unless it had to be corrected.
void gs_2dimage(int xmaxdat, int ymaxdat, const float* data, const float* x_axis,
                const float* y_axis, int xstrelm, int ystrelm, int xendelm, int yendelm,
                const std::string& title, const std::string& xlabel, const std::string& ylabel,
                const std::string& zlabel, int& status);
void gs_2dmimage(bool use_mask, int xmaxdat, int ymaxdat, const float* data, const bool* mask,
                 const float* x_axis, const float* y_axis, int xstrelm, int ystrelm, int xendelm,
                 int yendelm, const std::string& title, const std::string& xlabel,
                 const std::string& ylabel, const std::string& zlabel, int& status);

// The image cells alone, into the image display region, scaled by `mode`;
// minimum and maximum come back as the range used. A range that does not
// rise comes back corrected, with a warning, and no cells are drawn.
void gs_2dmcellarray(bool use_mask, int xmaxdat, int ymaxdat, const float* data, const bool* mask,
                     int xstrelm, int ystrelm, int xendelm, int yendelm, int mode,
                     float& minimum, float& maximum, int& status);

// The intensity range of the region by scaling mode (0 smallest..largest,
// 1 as given, 2 given minimum, 3 given maximum, 4 weak-peak range), over
// blocks of `binning` x `binning` elements. A range that does not rise is
// corrected to 1000 above the minimum (or below the maximum in mode 2) with
// a warning.
void gs_cal_zrange(int xmaxdat, int ymaxdat, const float* data, int xstrelm, int ystrelm,
                   int xendelm, int yendelm, int binning, int mode, float& minimum,
                   float& maximum, int& status);

// work(y) = data(column, y) for y = ystrelm..yendelm; `length` is not used
// and the status neither tested nor set.
void gs_plotsub(int xmaxdat, int ymaxdat, const float* data, int column, int ystrelm, int yendelm,
                int length, float* work, int& status);
void gs_mplotsub(int xmaxdat, int ymaxdat, const float* data, int column, int ystrelm, int yendelm,
                 int length, float* work, int& status);

// ---- x/y graphs.
// Curve c of a graph uses column c of x(maxdat, maxcurves) and y(maxdat,
// maxcurves), elements str(c)..end(c); the error arrays of the same shape
// give the distance of the error box below and above each point. Curve c
// takes curve style ((c - 1) mod 40) + 1. Logarithmic data (the data flags)
// are drawn as decimal logarithms, values below 1e-30 taken as 1e-30.

// The whole graph: range (automatic sides from the data with a 5 % margin,
// error boxes included), frame with inside ticks and unnumbered opposite
// axes, the curves clipped to the frame, grid, title, labels, key and
// annotations. Checks maxdat >= 1 (140001), maxcurves >= 1 (140002),
// 0 <= ncurves <= maxcurves (140006), each curve 1 <= str <= end <= maxdat
// (140005). A graph of no curves draws its frame. The wanted range of
// logarithmic data, and the caller's axes styles, come back afterwards;
// every graph leaves outward ticks.
void gs_xyegraph(int maxdat, int maxcurves, int ncurves, const int* str, const int* end,
                 const float* x, const float* y, const float* xlow, const float* xhigh,
                 const float* ylow, const float* yhigh, const std::string& title,
                 const std::string& xlabel, const std::string& ylabel, int& status);
// The same without error boxes (ncurves above maxcurves: 140014); the
// error flags come back as they were.
void gs_xygraph(int maxdat, int maxcurves, int ncurves, const int* str, const int* end,
                const float* x, const float* y, const std::string& title,
                const std::string& xlabel, const std::string& ylabel, int& status);
// Elements str..end of one curve (0 <= str <= end <= maxdat, 140005).
void gs_xysgraph(int maxdat, int str, int end, const float* x, const float* y,
                 const std::string& title, const std::string& xlabel, const std::string& ylabel,
                 int& status);

// Every curve into the current data window (none when ncurves < 1).
void gs_xycurves(int maxdat, int maxcurves, int ncurves, const int* str, const int* end,
                 const float* x, const float* y, const float* xlow, const float* xhigh,
                 const float* ylow, const float* yhigh, int& status);
// One curve in curve style `style`: line, then markers, then error boxes;
// a curve of one point with its line on and markers off is one marker.
void gs_xycurve(int maxdat, int str, int end, const float* x, const float* y, const float* xlow,
                const float* xhigh, const float* ylow, const float* yhigh, int style,
                int& status);

// The work arrays of a drawing (maxend x ncurves each): x, y and the four
// errors, logarithmic where the data flags say; errors only when their
// flag is on.
void gs_subxyegraph(int maxdat, int maxcurves, int ncurves, const int* str, const int* end,
                    const float* x, const float* y, const float* xlow, const float* xhigh,
                    const float* ylow, const float* yhigh, int maxend, float* work_x,
                    float* work_y, float* work_xlow, float* work_xhigh, float* work_ylow,
                    float* work_yhigh, int& status);

// The range of the graph: automatic sides from the data, ranges of no
// extent widened, an inverted range corrected with a warning; stored as
// the wanted range when a side is automatic, and made the kernel's data
// window and clip window. ncurves above maxcurves: 140014.
void gs_cal_ddr(int maxdat, int maxcurves, int ncurves, const int* str, const int* end,
                const float* x, const float* y, const float* xlow, const float* xhigh,
                const float* ylow, const float* yhigh, int& status);

// The key of the first n curves (at most 40), when key output is on: each
// curve's style beside its label, laid out in the key's page rectangle.
void gs_key(int ncurves, int& status);
