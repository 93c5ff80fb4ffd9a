// The distortion correction look-up table: for every pixel of an image the
// corner re-binning through the distortion splines, computed once. Pixel
// (x, y) sends fraction k / 255 of its value, k = i + 3 (j - 1) for
// i, j = 1..3, to output pixel (x + x_shift + i - 1, y + y_shift + j - 1).
//
// Arrays are xmax_lut x ymax_lut, X fastest, 1-based: the shifts of (x, y)
// are element (x - 1) + xmax_lut (y - 1). Each table row holds its
// fractions as nine planes of xmax_lut bytes, one per k (see
// vso_lut_share), so that the fast correction reads the shares of a run of
// pixels contiguously. Only 1..xnum_lut x 1..ynum_lut is defined.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "maths/bicubic_spline.h"

struct VsoLookupTable {
  int xmax_lut = 0, ymax_lut = 0;  // declared size; xmax_lut is the row stride
  int xnum_lut = 0, ynum_lut = 0;  // defined size
  std::vector<std::int8_t> x_shift, y_shift;
  std::vector<std::uint8_t> fractions;
  bool lut_defined = false;

  // Takes arrays of the given declared size (the defined size follows);
  // false, with nothing changed, when they cannot be had.
  bool allocate(int xmax, int ymax);
  bool allocated() const { return xmax_lut > 0 && ymax_lut > 0; }
};

// Element of fraction k (0..8, share k + 1 of the block) of pixel (x, y).
inline std::size_t vso_lut_share(int xmax_lut, int x, int y, int k) {
  return (9 * static_cast<std::size_t>(y - 1) + static_cast<std::size_t>(k)) *
             static_cast<std::size_t>(xmax_lut) +
         static_cast<std::size_t>(x - 1);
}

// Table pixels covering a valid region that ends at `limit` (a data
// coordinate of unit pixels), at most `maxdat`: trunc(limit - 1.0e-5) + 1,
// worked out in double so that a whole-numbered limit gives that number.
int vso_lut_size(float limit, int maxdat);

// Builds the table over 1..xnum_lut x 1..ynum_lut from the two distortion
// splines (data coordinates in, pixel displacements out) at the pixel edges
// of the current data's axes. Each pixel's footprint, its corners displaced,
// is cut into two triangles re-binned area-exactly into a 3 x 3 block; the
// shares are rounded to 1/255 and made to sum to 255. Shifts beyond +-127
// are clamped and reported. Only x_max of the valid region is used (kept
// for the callers' argument order). Checks 110001, 110002, 110005, 110006;
// lut_defined is true only after a complete build.
void vso_sdlut(float x_min, float y_min, float x_max, float y_max,
               const bicubic_spline& x_distortion, const bicubic_spline& y_distortion,
               int xmaxdat, int ymaxdat, const float* x_axis, const float* y_axis, int xmax_lut,
               int ymax_lut, int xnum_lut, int ynum_lut, std::int8_t* x_shift,
               std::int8_t* y_shift, std::uint8_t* fractions, bool& lut_defined, int& status);

// The fast correction kernel: adds every input pixel of the input region,
// through the table, to the output pixels of its block that lie in the
// output region: f_k * v for a value below `overload`, else 255 v to each
// block pixel with f_k > 0. The result is 255 times the corrected image.
// Input and output have the row stride xmaxdat, the table xmax_lut; the
// input region must lie within the table's defined size.
void vso_corr_fastc(int xmax_lut, const std::int8_t* x_shift, const std::int8_t* y_shift,
                    const std::uint8_t* fractions, float overload, int xmaxdat, int ymaxdat,
                    int in_xs, int in_ys, int in_xe, int in_ye, const float* data, int out_xs,
                    int out_ys, int out_xe, int out_ye, float* output);

// The kernel as FAST CORRECTION runs it: the whole output array (ymaxdat
// rows of xmaxdat) zeroed, the input region added over the whole of it, the
// result times `scale`; each row zeroed and scaled by the core that adds to
// it, while it is in cache. The same values as zeroing, vso_corr_fastc and
// scaling one after the other.
void vso_corr_fast_scaled(int xmax_lut, const std::int8_t* x_shift, const std::int8_t* y_shift,
                          const std::uint8_t* fractions, float overload, int xmaxdat, int ymaxdat,
                          int in_xs, int in_ys, int in_xe, int in_ye, const float* data,
                          float scale, float* output);

// "FAST CORRECTION": asks the over-load value (default the key
// "#OVERLOAD_VALUE" when set; the answer is stored there), zeroes the
// memory, corrects the region of interest through the table, scales by
// 1/255 and sets the memory's axes. The region is clipped to the table's
// defined size (refused, 110005 / 110006, when it lies wholly outside).
// A user escape leaves the memory untouched.
void vso_corr_fast(float x_pixel_size, float y_pixel_size, const VsoLookupTable& table,
                   int xmaxdat, int ymaxdat, const float* x_axis, const float* y_axis,
                   const float* data, int xstrelm, int ystrelm, int xendelm, int yendelm,
                   float& overload, float* memory_x_axis, float* memory_y_axis,
                   float* memory_data, int& status);
// The help of the over-loaded pixel question, which the distortion-corrected
// scan asks too.
extern const std::string vso_overload_help[7];
