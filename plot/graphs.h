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

// The region of the data with its mask as an image, or as an x/y graph when
// it is one row; `flag` is passed FALSE.
void gs_mplot(bool flag, int xmaxdat, int ymaxdat, const float* data, const bool* mask,
              const float* x_axis, const float* y_axis, int xstrelm, int ystrelm, int xendelm,
              int yendelm, const std::string& title, const std::string& xlabel,
              const std::string& ylabel, const std::string& zlabel, int& status);
