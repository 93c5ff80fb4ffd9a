// The walk over a calibration grid from its three starting peaks, and the
// rotation of the result into grid order.
//
// During the walk the peak arrays (M by N) hold the search layout, in pixel
// coordinates: the starting peak at (1, 1), columns to its right at
// 2, 3, ..., R, columns to its left at M, M - 1, ..., M - L + 1, rows above
// at 2, ..., U and rows below at N, ..., N - D + 1. Every routine returns at
// once on a bad status; argument faults give the maths codes 20001, 20002
// (dimensions), 20005, 20006 (region), 20017 (s, d or an arm code).
//
// A peak is accepted when its search finds it and its peak value over the
// last accepted one (`last_value`, replaced at every acceptance) is above
// the detection ratio.
#pragma once

// The arguments of every search: the data with its region, the pixel and
// sub-pixel templates, s sub-pixels per pixel, search distance d (pixels)
// and the detection ratio.
struct VsoGridSearch {
  int xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm;
  const float* data;
  int xmaxtemplate, ymaxtemplate, x_size, y_size;
  const float* pixel_template;
  int xmaxsub, ymaxsub, x_subsize, y_subsize;
  int subpixels;
  const float* sub_template;
  int distance;
  float ratio;
};

// Stores the three starting peaks, follows the central cross (right, up,
// left, down), then fills the four quadrants. grid_result: 0 found, 1 the
// arrays are too small (nx > M or ny > N), 2 peaks missing from the cross
// (the quadrants are then not searched). nx = R + L and ny = U + D are
// returned in every case.
void vso_find2dgrid(const VsoGridSearch& search, float x_start, float y_start, float x_right,
                    float y_right, float x_upper, float y_upper, int progress, int max_xpeaks,
                    int max_ypeaks, float& last_value, int& grid_result, int& nx, int& ny,
                    int& num_found, int& left, int& down, float* x_peaks, float* y_peaks,
                    int& status);

// One arm of the cross: 0 right, 1 up, 2 left, 3 down. `count` is the
// number of columns or rows from the neighbour (right, up) or from the
// starting peak (left, down) to the last accepted peak.
void vso_findline(const VsoGridSearch& search, int arm, int max_xpeaks, int max_ypeaks,
                  float& last_value, int& num_found, int& count, float* x_peaks, float* y_peaks,
                  int& status);

// The quadrants, row by row outwards from the cross; `columns` is R for the
// right ones and L for the left ones, `rows` U for the upper ones and D for
// the lower ones.
void vso_findurquad(const VsoGridSearch& search, int progress, int max_xpeaks, int max_ypeaks,
                    int columns, int rows, float& last_value, int& num_found, float* x_peaks,
                    float* y_peaks, int& status);
void vso_findulquad(const VsoGridSearch& search, int progress, int max_xpeaks, int max_ypeaks,
                    int columns, int rows, float& last_value, int& num_found, float* x_peaks,
                    float* y_peaks, int& status);
void vso_findlrquad(const VsoGridSearch& search, int progress, int max_xpeaks, int max_ypeaks,
                    int columns, int rows, float& last_value, int& num_found, float* x_peaks,
                    float* y_peaks, int& status);
void vso_findllquad(const VsoGridSearch& search, int progress, int max_xpeaks, int max_ypeaks,
                    int columns, int rows, float& last_value, int& num_found, float* x_peaks,
                    float* y_peaks, int& status);

// Brings the search layout into grid order (peak (i, j) the i-th from the
// left, the j-th from the bottom; the starting peak at (left + 1,
// down + 1)) and converts the centres to data coordinates; the work arrays
// are as big as the peak arrays. Faults: 20001, 20002 (dimensions), 20005
// (nx > M), 20006 (ny > N), 20013 (left not below nx), 20014 (down not
// below ny).
void vso_findrotate(int xmaxdat, int ymaxdat, int xendelm, int yendelm, const float* x_axis,
                    const float* y_axis, int max_xpeaks, int max_ypeaks, int nx, int ny, int left,
                    int down, float* x_peaks, float* y_peaks, float* x_work, float* y_work,
                    int& status);
