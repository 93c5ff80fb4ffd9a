// Images, contour plots and x/y graphs of the current data, and the world
// window of the last one drawn. Arrays are dimensioned (xmaxdat, ymaxdat),
// X fastest; the region is xstrelm..xendelm by ystrelm..yendelm.
#pragma once

#include <string>

// The region as an image, or as an x/y graph when it is one row or column.
void gs_plot(int xmaxdat, int ymaxdat, const float* data, const float* x_axis, const float* y_axis,
             int xstrelm, int ystrelm, int xendelm, int yendelm, const std::string& title,
             const std::string& xlabel, const std::string& ylabel, const std::string& zlabel,
             int& status);

// The region as a contour plot.
void gs_2dcontour(int xmaxdat, int ymaxdat, const float* data, const float* x_axis,
                  const float* y_axis, int xstrelm, int ystrelm, int xendelm, int yendelm,
                  const std::string& title, const std::string& xlabel, const std::string& ylabel,
                  const std::string& zlabel, int& status);

// Elements xstrelm..xendelm of the first row as one x/y curve without error
// bars.
void gs_xysgraph(int xmaxdat, int xstrelm, int xendelm, const float* x_axis, const float* data,
                 const std::string& title, const std::string& xlabel, const std::string& ylabel,
                 int& status);

// The image display region, in pixel coordinates (pixel i lies between
// i - 1 and i).
void gs_set_idr(float x_start, float y_start, float x_end, float y_end, int& status);

// The data display range: the world window of the last graph or image drawn.
void gs_inq_dddr(float& x1, float& y1, float& x2, float& y2, int& status);

// The region of the data with its mask as an image, or as an x/y graph when
// it is one row; `flag` is passed FALSE.
void gs_mplot(bool flag, int xmaxdat, int ymaxdat, const float* data, const bool* mask,
              const float* x_axis, const float* y_axis, int xstrelm, int ystrelm, int xendelm,
              int yendelm, const std::string& title, const std::string& xlabel,
              const std::string& ylabel, const std::string& zlabel, int& status);
