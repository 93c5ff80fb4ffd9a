// Spatial correction: the current data re-binned through the X and Y
// distortion splines onto the ideal pixel grid, into the memory.
//
// Positions are pixel coordinates of the output: pixel i covers i - 1 to i.
// A data coordinate u becomes (u - x(1)) / step + 0.5, the step being twice
// the half width taken over the region of interest, so axes in any constant
// step are handled; the splines take data coordinates and give pixels.
// The splines are evaluated block by block on the grid of pixel edges; the
// blocks (|block size| - 1 pixel rows each) are re-binned on several cores,
// every other block at a time when blocks two apart reach no common output
// row, else one after another, so the result is the same whatever the
// number of threads.
#pragma once

#include <vector>

#include "detector/spline/distortion_function.h"

// Edge-centre re-binning: each pixel becomes the axis-aligned rectangle
// through its displaced edge centres, shared as an X share times a Y share
// over at most 4 x 4 output pixels. Adds into `memory` (xmaxdat x ymaxdat).
// A pixel at or above `overload` adds its whole value to every output pixel
// of its footprint. Checks 110001, 110002, 110005, 110006.
void vso_corr5_spatial(int xstrelm, int ystrelm, int xendelm, int yendelm, float overload,
                       int xs, int ys, int xe, int ye, const bicubic_spline& x_distortion,
                       const bicubic_spline& y_distortion, int xmaxdat, int ymaxdat,
                       const float* x_axis, const float* y_axis, const float* data,
                       int block_size, float* memory, int& status);

// Corner re-binning: the displaced corners make a quadrilateral, split into
// two triangles re-binned area-exactly. Same arguments and checks.
void vso_corr6_spatial(int xstrelm, int ystrelm, int xendelm, int yendelm, float overload,
                       int xs, int ys, int xe, int ye, const bicubic_spline& x_distortion,
                       const bicubic_spline& y_distortion, int xmaxdat, int ymaxdat,
                       const float* x_axis, const float* y_axis, const float* data,
                       int block_size, float* memory, int& status);

// The correction driver: clips the region of interest to the function's
// valid region, settles the over-load value (key "#OVERLOAD_VALUE" first)
// and the block size (prompted unless no_prompts; a magnitude below 2 is
// raised to 2), zeroes the memory and re-bins by the edge centres for a
// positive block size, else by the corners. The memory's axes follow the
// current data's, continued past the region by its last step. A user escape
// leaves the memory untouched.
void vso_corr_spatial(bool no_prompts, const VsoDistortionFunction& function, int xmaxdat,
                      int ymaxdat, const float* x_axis, const float* y_axis, const float* data,
                      int xstrelm, int ystrelm, int xendelm, int yendelm, int& block_size,
                      float& overload, float* memory_x_axis, float* memory_y_axis,
                      float* memory_data, int& status);

// The edge-centre re-binning of one geometry (distortion function, array
// size, axes, region of interest, block size), made once for a series of
// images that share it: the displaced edge centres of every pixel of the
// corrected region, 12 bytes per pixel (4 in X, 8 in Y), besides both axes.
struct VsoSpatialRebin {
  bool ready = false;
  int xmaxdat = 0, ymaxdat = 0;
  int xendelm = 0, yendelm = 0;
  int xs = 0, ys = 0, xe = 0, ye = 0;  // corrected region
  int rows_per_block = 1, blocks = 0;
  bool apart = true;                   // blocks two apart reach no common row
  std::vector<float> x_axis, y_axis;   // the axes it was made for
  std::vector<float> xc, yb, yt;       // per row: xe - xs + 2, then xe - xs + 1 each
};

// Makes `rebin` for what vso_corr_spatial would do without prompts with a
// positive block size (writing the same pixel size and valid region lines).
// A block size below 1 (the corner re-binning) leaves it not ready.
void vso_prepare_spatial_rebin(const VsoDistortionFunction& function, int xmaxdat, int ymaxdat,
                               const float* x_axis, const float* y_axis, int xstrelm,
                               int ystrelm, int xendelm, int yendelm, int block_size,
                               VsoSpatialRebin& rebin, int& status);

// The memory as vso_corr_spatial without prompts gives it, bit for bit,
// from a prepared re-binning. False, with nothing changed, when `rebin` is
// not ready or was made for another array size or other axes.
bool vso_corr_spatial_prepared(const VsoSpatialRebin& rebin, int xmaxdat, int ymaxdat,
                               const float* x_axis, const float* y_axis, const float* data,
                               float& overload, float* memory_x_axis, float* memory_y_axis,
                               float* memory_data, int& status);
