// The rows of the kernel filter, built for the baseline, AVX2 and AVX-512
// and chosen when first called. Every output element sums its terms in the
// order j, then i, from 0, with no fused operation: every build gives the
// same bits.
#pragma once

// The kernel filter of one region: output(x, y) = sum over i = 1..kx,
// j = 1..ky of kernel(i, j) * input(x - lx + i - 1, y - ly + j - 1), the
// terms outside the region left out.
struct MaConvolution {
  const float* input;
  int xmaxdat;
  int xstrelm, ystrelm, xendelm, yendelm;
  const float* kernel;
  int xmaxkernel, kx, ky, lx, ly;
};

// Row y of the result into out[xstrelm - 1 .. xendelm - 1].
void ma_convolve_row(const MaConvolution& c, int y, float* out);

// Limits the vectors the rows use to `lanes` elements (4, 8 or 16) and
// what the processor has; 0 or less: the widest it has. Returns the width
// now in force. Lets the tests run every road on one machine.
int ma_convolution_lanes(int lanes);
