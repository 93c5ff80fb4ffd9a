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

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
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
// images that share it. Each output row keeps the input pixels that reach
// it, as runs of neighbours in the order the direct re-binning adds them,
// with their Y share of the row; each input pixel its X shares. An image is
// then re-binned row by row (rows on several cores, each written by one),
// every output pixel receiving the same products in the same order as from
// the direct re-binning. 8 bytes a pixel in X, 4 bytes a pixel and output
// row in Y, 8 a run: 67 MB for 2048 x 2048 pixels and a smooth distortion
// of a few pixels (each pixel reaching about two output rows).
struct VsoSpatialShare {
  std::int32_t first_m;  // 4 x first output pixel + last - first
  // The share of the first output pixel as float bits; when last - first
  // is above 1, the number of the pixel's {first, inner} shares in the
  // wide table instead. The second of two shares is made as 1 - the first,
  // so it is not kept.
  std::uint32_t bits;
};
using VsoSpatialWide = std::array<float, 2>;
struct VsoSpatialRun {
  std::uint32_t first;  // element of the first input pixel, from 0
  std::uint32_t count;  // with vso_steady_run for a run of steps of one output pixel
};
inline constexpr std::uint32_t vso_steady_run = 0x80000000u;
// Memory for a table of `bytes`, left unset, in large pages where the
// system has them (first touching a table of small pages costs more than
// making it). Throws std::bad_alloc.
void* vso_spatial_table_memory(std::size_t bytes);
struct VsoSpatialTableFree {
  void operator()(void* p) const noexcept;
};
// A table of plain records, unset when made: the cores that fill it touch
// its pages first.
template <typename T>
struct VsoSpatialTable {
  std::unique_ptr<T[], VsoSpatialTableFree> items;
  std::size_t size = 0;
  void make(std::size_t n) {
    items.reset(static_cast<T*>(vso_spatial_table_memory(n * sizeof(T))));
    size = n;
  }
  T* data() const { return items.get(); }
};
struct VsoSpatialRebin {
  bool ready = false;
  int xmaxdat = 0, ymaxdat = 0;
  int xendelm = 0, yendelm = 0;
  int xs = 0, ys = 0, xe = 0, ye = 0;  // corrected region
  std::vector<float> x_axis, y_axis;   // the axes it was made for
  // What the direct correction writes besides the image.
  float x_half = 0.0f, y_half = 0.0f;
  float x_pixel_size = 0.0f, y_pixel_size = 0.0f;
  float x_min = 0.0f, y_min = 0.0f, x_max = 0.0f, y_max = 0.0f;
  bool outside_valid = false;
  long long ignored_x = 0, ignored_y = 0;
  // Output row r (from 1): runs row_runs[r - 1] .. row_runs[r] - 1, their
  // pixels' Y shares from y_share[row_shares[r - 1]] on.
  std::vector<std::size_t> row_runs, row_shares;
  VsoSpatialTable<VsoSpatialRun> runs;
  VsoSpatialTable<float> y_share;
  VsoSpatialTable<VsoSpatialShare> x_share;  // rows ys..ye, xmaxdat a row
  std::vector<VsoSpatialWide> x_wide;        // of pixels over more than two
  std::size_t bytes() const;
};

// Makes `rebin` for what vso_corr_spatial would do without prompts with a
// positive block size, writing nothing. A block size below 1 (the corner
// re-binning), arrays of more than 2**32 elements or a failed allocation
// leave it not ready.
void vso_prepare_spatial_rebin(const VsoDistortionFunction& function, int xmaxdat, int ymaxdat,
                               const float* x_axis, const float* y_axis, int xstrelm,
                               int ystrelm, int xendelm, int yendelm, int block_size,
                               VsoSpatialRebin& rebin, int& status);

// The memory and the lines vso_corr_spatial without prompts gives, bit for
// bit, from a prepared re-binning (only the two times may differ). False,
// with nothing changed or written, when `rebin` is not ready or was made
// for another array size or other axes.
bool vso_corr_spatial_prepared(const VsoSpatialRebin& rebin, int xmaxdat, int ymaxdat,
                               const float* x_axis, const float* y_axis, const float* data,
                               float& overload, float* memory_x_axis, float* memory_y_axis,
                               float* memory_data, int& status);
