// The display commands of the keyboard interface: image display menu, graphs
// and views of the region of interest, printing and display dialogues.
// Arrays are dimensioned (xmaxdat, ymaxdat), X fastest; the region of
// interest is xstrelm..xendelm by ystrelm..yendelm (1-based, inclusive).
#pragma once

#include <string>

// Interactive 3-D surface view of the region; sets the graphics type.
void vso_3dsurface(std::string& graphics_type, int xmaxdat, int ymaxdat, const float* data,
                   const float* x_axis, const float* y_axis, int xstrelm, int ystrelm, int xendelm,
                   int yendelm, const std::string& title, const std::string& xlabel,
                   const std::string& ylabel, const std::string& zlabel, int& status);

// "ASPECT RATIO": square pixels or not.
void vso_aspectratio(int& status);

// "DISPLAY LIMITS": most pixels shown per direction.
void vso_displaylimits(int& status);

// Draws the cake region outline over the current graphics.
void vso_draw_cake_cmd(float x_pixel_size, float y_pixel_size, int& status);

// The interactive image display menu; may change the region of interest and
// sets the graphics type of what it drew.
void vso_image(bool gui, int xmaxdat, int ymaxdat, int xnumdat, int ynumdat, const float* x_axis,
               const float* y_axis, const float* data, const float* variances,
               const std::string& title, const std::string& xlabel, const std::string& ylabel,
               const std::string& zlabel, bool variances_exist, float x_pixel_size,
               float y_pixel_size, int& xstrelm, int& ystrelm, int& xendelm, int& yendelm,
               int mxnumdat, int mynumdat, const float* memory_x_axis, const float* memory_y_axis,
               const float* memory_data, const float* memory_variances, int mxstrelm, int mystrelm,
               int mxendelm, int myendelm, const std::string& mtitle, const std::string& mxlabel,
               const std::string& mylabel, const std::string& mzlabel, bool memory_defined,
               float mx_pixel_size, float my_pixel_size, std::string& graphics_type, int& status);

// Click a pixel and print its coordinates and values.
void vso_peep(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
              const float* x_axis, const float* y_axis, const float* data, const float* variances,
              const std::string& title, const std::string& xlabel, const std::string& ylabel,
              const std::string& zlabel, bool variances_exist, float x_pixel_size,
              float y_pixel_size, int& status);

// "POSTSCRIPT OPTIONS".
void vso_postscript(int& status);

// Draws the graphics named by the graphics type again into a PostScript file.
void vso_print(bool gui, std::string& graphics_type, bool mask_allocated, int xmaxdat, int ymaxdat,
               const float* x_axis, const float* y_axis, const float* data, const float* variances,
               const bool* mask, const std::string& title, const std::string& xlabel,
               const std::string& ylabel, const std::string& zlabel, bool variances_exist,
               int xstrelm, int ystrelm, int xendelm, int yendelm, int& status);

// Interactive rotation of the colour table.
void vso_rotatelut(int xmaxdat, int ymaxdat, int xnumdat, int ynumdat, const float* x_axis,
                   const float* y_axis, const float* data, const float* variances,
                   const std::string& title, const std::string& xlabel, const std::string& ylabel,
                   const std::string& zlabel, bool variances_exist, int xstrelm, int ystrelm,
                   int xendelm, int yendelm, int& status);

// One row as an x/y graph with error bars.
void vso_xygraph(bool flag, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                 int yendelm, bool variances_exist, const float* data, const float* variances,
                 const float* x_axis, const float* y_axis, const std::string& title,
                 const std::string& xlabel, const std::string& ylabel, const std::string& zlabel,
                 int& status);

// "Z-SCALE": the image intensity scaling.
void vso_zscale(int& status);

// A click in the graphics area of a menu at x, y: the colour bar gives the
// intensity-scaling menu, the data the click-information box. The two flags
// say what the caller must draw again.
void vso_click(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
               const float* x_axis, const float* y_axis, const float* data,
               const std::string& title, const std::string& xlabel, const std::string& ylabel,
               const std::string& zlabel, float x, float y, float x_pixel_size,
               float y_pixel_size, bool& draw_data, bool& draw_menu, int& status);

// The display OPTIONS sub-menu.
void vso_options(int xmaxdat, int ymaxdat, int xnumdat, int ynumdat, const float* x_axis,
                 const float* y_axis, const float* data, const float* variances,
                 const std::string& title, const std::string& xlabel, const std::string& ylabel,
                 const std::string& zlabel, float x_pixel_size, float y_pixel_size,
                 bool variances_exist, int& xstrelm, int& ystrelm, int& xendelm, int& yendelm,
                 std::string& graphics_type, int& status);
