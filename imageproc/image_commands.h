// The image processing commands of the keyboard interface. Arrays are
// dimensioned (xmaxdat, ymaxdat), X fastest; the region of interest is
// xstrelm..xendelm by ystrelm..yendelm (1-based, inclusive). Routines that
// take a `gui` flag ask through the graphical prompts when it is TRUE.
#pragma once

#include <string>

// ---- Operations on the region of the current data, in place.

// Adds a constant.
void vso_cadd(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
              float* data, int& status);
// An operation on the pixels of a defined value range.
void vso_selectpixel(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                     float* data, int& status);
// Minimum and/or maximum values.
void vso_threshold(bool gui, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                   int yendelm, float* data, int& status);
// Division by a constant.
void vso_cdiv(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
              bool variances_exist, float* data, float* variances, int& status);
// Multiplication by a constant.
void vso_cmult(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
               bool variances_exist, float* data, float* variances, int& status);
// Linear intensities from image-plate values.
void vso_fuji(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
              bool variances_exist, float* data, float* variances, int& status);
// Non-linearity corrections of film data.
void vso_linearise(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                   bool variances_exist, float* data, float* variances, int& status);
// Division by the maximum value of the region.
void vso_normalise(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                   bool variances_exist, float* data, float* variances, int& status);
// Logarithm base 10.
void vso_logarithm(bool gui, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                   int yendelm, bool variances_exist, float* data, float* variances, int& status);
// Raise to a power.
void vso_power(bool gui, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
               int yendelm, bool variances_exist, float* data, float* variances, int& status);
// Reflection through the horizontal or vertical middle.
void vso_flip(bool variances_exist, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
              int yendelm, float* data, float* variances, int& status);
// Variances from the current data.
void vso_variances(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                   const float* data, float* variances, int& status);
// Adds a 2-D Gaussian.
void vso_gaussian(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                  const float* x_axis, const float* y_axis, float* data, int& status);
// Corrects 1-D values by interpolation.
void vso_1dinterpolate(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                       const float* x_axis, const float* y_axis, float* data, int& status);
// Adds a powder diffraction ring.
void vso_powderring(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                    float x_pixel_size, float y_pixel_size, float* data, int& status);
// Applies the polarisation effect to the intensities.
void vso_polarisation(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                      float x_pixel_size, float y_pixel_size, bool variances_exist, float* data,
                      float* variances, int& status);
// Adds a circularly symmetric function whose radial profile is the first
// mxnumdat values of the memory (first dimension memory_xmaxdat).
void vso_symfun(float mx_pixel_size, int memory_xmaxdat, int mxnumdat, const float* memory_data,
                float x_pixel_size, float y_pixel_size, int xmaxdat, int ymaxdat, int xstrelm,
                int ystrelm, int xendelm, int yendelm, float* data, int& status);
// Sets the value of one pixel.
void vso_pixel_value(int xmaxdat, int ymaxdat, int xnumdat, int ynumdat, float* data, int& status);

// ---- Results written on the terminal.

// Statistics of the region.
void vso_statistics(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                    const float* x_axis, const float* y_axis, const float* data, int& status);
// Image entropy and frequency statistics, with a work block of
// vso_entropy_work_bytes bytes from the caller.
inline constexpr long vso_entropy_work_bytes = 524288;
void vso_entropy(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                 const float* data, void* work, int& status);
// Predicts part of a diffraction pattern over the displayed data.
void vso_difpattern(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                    const float* data, const float* x_axis, const float* y_axis,
                    const std::string& title, const std::string& xlabel, const std::string& ylabel,
                    const std::string& zlabel, float x_pixel_size, float y_pixel_size, int& status);

// ---- Operations between the current data and the memory.

// Divides the region of the data by the memory.
void vso_divide(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                bool variances_exist, const float* memory_data, const float* memory_variances,
                float* data, float* variances, int& status);
// Offset and scale between the two data sets.
void vso_offset(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                bool variances_exist, float* data, float* variances, const float* memory_data,
                const float* memory_variances, int& status);

// ---- New data.

// Defines blank data of a size asked for: defined size, region, axes, values
// and texts.
void vso_createdata(bool variances_exist, int xmaxdat, int ymaxdat, int& xnumdat, int& ynumdat,
                    int& xstrelm, int& ystrelm, int& xendelm, int& yendelm, float* x_axis,
                    float* y_axis, float* data, float* variances, std::string& title,
                    std::string& xlabel, std::string& ylabel, std::string& zlabel, int& status);
// Enlarges the defined data region; sets the new defined size and region end.
void vso_extend(bool gui, int xmaxdat, int ymaxdat, bool variances_exist, int& xnumdat,
                int& ynumdat, int& xstrelm, int& ystrelm, int& xendelm, int& yendelm, float* x_axis,
                float* y_axis, float* data, float* variances, int& status);

// ---- Results in the memory.

// Autocorrelation of the region; sets the memory's size, region, axes,
// texts and defined flag.
void vso_autocorrelation(bool gui, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                         int yendelm, const float* x_axis, const float* y_axis, const float* data,
                         bool& memory_defined, int& mxnumdat, int& mynumdat, int& mxstrelm,
                         int& mystrelm, int& mxendelm, int& myendelm, float* memory_x_axis,
                         float* memory_y_axis, float* memory_data, std::string& mtitle,
                         std::string& mxlabel, std::string& mylabel, std::string& mzlabel,
                         int& status);
// Power spectrum of the region; as vso_autocorrelation.
void vso_powerspec(bool gui, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                   int yendelm, const float* x_axis, const float* y_axis, const float* data,
                   bool& memory_defined, int& mxnumdat, int& mynumdat, int& mxstrelm, int& mystrelm,
                   int& mxendelm, int& myendelm, float* memory_x_axis, float* memory_y_axis,
                   float* memory_data, std::string& mtitle, std::string& mxlabel,
                   std::string& mylabel, std::string& mzlabel, int& status);
// Box smoothing of the region into the same region of the memory.
void vso_blur(bool gui, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
              int yendelm, bool variances_exist, const float* data, const float* variances,
              float* memory_data, float* memory_variances, int& status);
// Frequency histogram of the region as 1-D data in the memory; sets the
// memory region to its extent.
void vso_histogram(bool gui, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                   int yendelm, const float* data, const std::string& title, int& mxstrelm,
                   int& mystrelm, int& mxendelm, int& myendelm, float* memory_data,
                   float* memory_x_axis, float* memory_y_axis, std::string& mtitle,
                   std::string& mxlabel, std::string& mylabel, std::string& mzlabel, int& status);
// Median filter of the region into the same region of the memory.
void vso_medianfilter(bool gui, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                      int yendelm, const float* data, float* memory_data, int& status);
// Convolution filter of the region into the same region of the memory.
void vso_spatialfilter(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                       const float* data, float* memory_data, int& status);
// Rotation and translation re-binned into the memory; sets the memory region
// to the output region.
void vso_move(int xmaxdat, int ymaxdat, const float* x_axis, const float* y_axis, const float* data,
              const float* variances, int xstrelm, int ystrelm, int xendelm, int yendelm,
              bool variances_exist, float x_pixel_size, float y_pixel_size, float* memory_x_axis,
              float* memory_y_axis, float* memory_data, float* memory_variances, int& mxstrelm,
              int& mystrelm, int& mxendelm, int& myendelm, int& status);
// Pixel-predictor transform of the region into the memory; sets the memory
// region.
void vso_predictor(bool gui, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                   int yendelm, const float* x_axis, const float* y_axis, const float* data,
                   int& mxstrelm, int& mystrelm, int& mxendelm, int& myendelm, float* memory_x_axis,
                   float* memory_y_axis, float* memory_data, int& status);
// Re-bins the region into the memory; result 0 when a result was produced.
void vso_rebin(bool gui, float x_pixel_size, float y_pixel_size, int xmaxdat, int ymaxdat,
               const float* x_axis, const float* y_axis, const float* data, const float* variances,
               int xstrelm, int ystrelm, int xendelm, int yendelm, bool variances_exist,
               int& result, float* memory_x_axis, float* memory_y_axis, float* memory_data,
               float* memory_variances, int& mxstrelm, int& mystrelm, int& mxendelm, int& myendelm,
               int& mxnumdat, int& mynumdat, float& mx_pixel_size, float& my_pixel_size,
               int& status);
// Reflection about a line into the memory; sets the memory's size, region,
// texts and defined flag; result 0 when done.
void vso_reflect(bool gui, int xmaxdat, int ymaxdat, const float* x_axis, const float* y_axis,
                 const float* data, const float* variances, int xnumdat, int ynumdat, int xstrelm,
                 int ystrelm, int xendelm, int yendelm, const std::string& title,
                 const std::string& xlabel, const std::string& ylabel, const std::string& zlabel,
                 bool variances_exist, float x_pixel_size, float y_pixel_size, int& result,
                 bool& memory_defined, float* memory_x_axis, float* memory_y_axis,
                 float* memory_data, float* memory_variances, int& mxnumdat, int& mynumdat,
                 int& mxstrelm, int& mystrelm, int& mxendelm, int& myendelm, std::string& mtitle,
                 std::string& mxlabel, std::string& mylabel, std::string& mzlabel, int& status);
// Transposes the region of data and variances into the memory; result 0 when
// done, not 0 when the array dimensions do not allow it.
void vso_transpose(bool gui, int xmaxdat, int ymaxdat, const float* x_axis, const float* y_axis,
                   const float* data, const float* variances, int xnumdat, int ynumdat, int xstrelm,
                   int ystrelm, int xendelm, int yendelm, const std::string& title,
                   const std::string& xlabel, const std::string& ylabel, const std::string& zlabel,
                   bool variances_exist, int& result, bool& memory_defined, float* memory_x_axis,
                   float* memory_y_axis, float* memory_data, float* memory_variances, int& mxnumdat,
                   int& mynumdat, int& mxstrelm, int& mystrelm, int& mxendelm, int& myendelm,
                   std::string& mtitle, std::string& mxlabel, std::string& mylabel,
                   std::string& mzlabel, int& status);
