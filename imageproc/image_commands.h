// The image processing commands of the keyboard interface. Each takes the
// two data-set records (services/data_set.h) and works on the region of
// interest of the current data; routines that take a `gui` flag ask through
// the graphical prompts when it is TRUE.
#pragma once

#include "services/data_set.h"

// ---- Operations on the region of the current data, in place.

// Adds a constant.
void vso_cadd(VsoDataSet& current, VsoDataSet& memory, int& status);
// An operation on the pixels of a defined value range.
void vso_selectpixel(VsoDataSet& current, VsoDataSet& memory, int& status);
// Minimum and/or maximum values.
void vso_threshold(bool gui, VsoDataSet& current, VsoDataSet& memory, int& status);
// Division by a constant.
void vso_cdiv(VsoDataSet& current, VsoDataSet& memory, int& status);
// Multiplication by a constant.
void vso_cmult(VsoDataSet& current, VsoDataSet& memory, int& status);
// Linear intensities from image-plate values.
void vso_fuji(VsoDataSet& current, VsoDataSet& memory, int& status);
// Non-linearity corrections of film data.
void vso_linearise(VsoDataSet& current, VsoDataSet& memory, int& status);
// Division by the maximum value of the region.
void vso_normalise(VsoDataSet& current, VsoDataSet& memory, int& status);
// Logarithm base 10.
void vso_logarithm(bool gui, VsoDataSet& current, VsoDataSet& memory, int& status);
// Raise to a power.
void vso_power(bool gui, VsoDataSet& current, VsoDataSet& memory, int& status);
// Reflection through the horizontal or vertical middle.
void vso_flip(VsoDataSet& current, VsoDataSet& memory, int& status);
// Variances from the current data.
void vso_variances(VsoDataSet& current, VsoDataSet& memory, int& status);
// Adds a 2-D Gaussian.
void vso_gaussian(VsoDataSet& current, VsoDataSet& memory, int& status);
// Corrects 1-D values by interpolation.
void vso_1dinterpolate(VsoDataSet& current, VsoDataSet& memory, int& status);
// Applies the polarisation effect to the intensities.
void vso_polarisation(VsoDataSet& current, VsoDataSet& memory, int& status);
// Adds a circularly symmetric function whose radial profile is the first
// memory.xnumdat values of the memory.
void vso_symfun(VsoDataSet& current, VsoDataSet& memory, int& status);
// Sets the value of one pixel.
void vso_pixel_value(VsoDataSet& current, VsoDataSet& memory, int& status);

// ---- Results written on the terminal.

// Statistics of the region.
void vso_statistics(VsoDataSet& current, VsoDataSet& memory, int& status);
// Image entropy and frequency statistics, with a work block of
// vso_entropy_work_bytes bytes from the caller.
inline constexpr long vso_entropy_work_bytes = 524288;
void vso_entropy(void* work, VsoDataSet& current, VsoDataSet& memory, int& status);

// ---- Operations between the current data and the memory.

// Divides the region of the data by the memory.
void vso_divide(VsoDataSet& current, VsoDataSet& memory, int& status);
// Offset and scale between the two data sets.
void vso_offset(VsoDataSet& current, VsoDataSet& memory, int& status);

// ---- New data.

// Defines blank data of a size asked for: defined size, region, axes, values
// and texts; marks the current data defined.
void vso_createdata(VsoDataSet& current, VsoDataSet& memory, int& status);
// Enlarges the defined data region; sets the new defined size and region end.
void vso_extend(bool gui, VsoDataSet& current, VsoDataSet& memory, int& status);

// ---- Results in the memory. Each marks the memory defined, with its size,
// region, texts and axes, only when it produced a result.

// Autocorrelation of the region.
void vso_autocorrelation(bool gui, VsoDataSet& current, VsoDataSet& memory, int& status);
// Power spectrum of the region.
void vso_powerspec(bool gui, VsoDataSet& current, VsoDataSet& memory, int& status);
// Box smoothing of the region into the same region of the memory (frame by
// vso_result_in_memory).
void vso_blur(bool gui, VsoDataSet& current, VsoDataSet& memory, int& status);
// Frequency histogram of the region as 1-D data in the memory; its region
// is the histogram's extent and its defined size reaches the region's end.
void vso_histogram(bool gui, VsoDataSet& current, VsoDataSet& memory, int& status);
// Median filter of the region into the same region of the memory (frame by
// vso_result_in_memory).
void vso_medianfilter(bool gui, VsoDataSet& current, VsoDataSet& memory, int& status);
// Convolution filter of the region into the same region of the memory
// (frame by vso_result_in_memory).
void vso_spatialfilter(VsoDataSet& current, VsoDataSet& memory, int& status);
// Rotation and translation re-binned into the memory; its region is the
// output region, its defined size grows to cover it, and it takes the texts
// and pixel sizes of the current data.
void vso_move(VsoDataSet& current, VsoDataSet& memory, int& status);
// Pixel-predictor transform of the region into the memory; its defined size
// reaches the end of its region; the texts are the current data's.
void vso_predictor(bool gui, VsoDataSet& current, VsoDataSet& memory, int& status);
// Re-bins the region into the memory, with the current data's texts and the
// new pixel sizes; result 0 when a result was produced.
void vso_rebin(bool gui, int& result, VsoDataSet& current, VsoDataSet& memory, int& status);
// Reflection about a line into the memory; result 0 when done.
void vso_reflect(bool gui, int& result, VsoDataSet& current, VsoDataSet& memory, int& status);
// Transposes the region of data and variances into the memory; result 0 when
// done, not 0 when the array dimensions do not allow it.
void vso_transpose(bool gui, int& result, VsoDataSet& current, VsoDataSet& memory, int& status);
