// Bragg peak search of an image: a top-hat smoothing, then strips of rows
// searched against a background box that slides along each strip; peaks
// are classed good or bad (not isolated) and saturated or not, integrated
// in a square about their centre and given their D-spacing.
//
// Pixel coordinates: pixel i spans i - 1 to i, so the centre of pixel
// (x, y) is (x - 0.5, y - 0.5). Arrays are xmaxdat by ymaxdat, X fastest,
// with 1-based element limits. Faults carry module 11 of the status
// convention: 110001/110002 dimensions, 110013 a minimum spacing not above
// the blur size, 110017 a bad flag or blur size, 110038 work arrays too small.
#pragma once

#include <cstdint>
#include <vector>

// Peak status values.
inline constexpr int vso_peak_good = 0;
inline constexpr int vso_peak_saturated = 1;
inline constexpr int vso_peak_bad = 10;
inline constexpr int vso_peak_bad_saturated = 11;

// The peak list: parallel arrays of `capacity` entries, the first
// `num_peaks` in use (bad ones included). `num_saturated` counts status 1
// only, `num_bad` statuses 10 and 11. D is in Angstroms.
struct VsoPeakList {
  explicit VsoPeakList(int max_peaks = 0)
      : capacity(max_peaks), status(Size(max_peaks)), x(Size(max_peaks)), y(Size(max_peaks)),
        intensity(Size(max_peaks)), sigma(Size(max_peaks)), d(Size(max_peaks)) {}
  int capacity = 0;
  int num_peaks = 0, num_saturated = 0, num_bad = 0;
  std::vector<int> status;
  std::vector<float> x, y, intensity, sigma, d;
  void clear() { num_peaks = num_saturated = num_bad = 0; }

 private:
  static std::size_t Size(int n) { return n > 0 ? static_cast<std::size_t>(n) : 0u; }
};

// The settings of a search (see the control form for their limits).
struct VsoPeakSettings {
  int blur_size = 3;            // smoothing box; also scales noise and background error
  int box_size = 31;            // columns of the background box
  int min_background = 16;      // more than this many background pixels make statistics
  float peak_sigma = 3.5f;      // candidate threshold, sigmas above the mean
  float bad_sigma = 12.0f;      // exclusion threshold, sigmas below the mean
  int min_candidates = 16;      // candidates needed in the 5 x 5 block about a centre
  int min_spacing = 12;         // pixels between peak centres
  float data_minimum = 1.0f;    // lowest accepted value (inclusive)
  float saturation = 65534.5f;  // raw value at or above which a peak is saturated
  float detector_offset = 0.0f; // the detector's zero level, taken off the counts
  float detector_gain = 3.0f;   // multiplier of the counting-statistics term
};

// The work arrays of one strip: pixel classes (W x H bytes: 0 background,
// 1 candidate, 2 excluded) and, per ROI column, the background count, sum
// and sum of squares.
struct VsoPeakWork {
  VsoPeakWork(int w, int h)
      : columns(w), rows(h), classes(static_cast<std::size_t>(w) * h), count(w), sum(w),
        sum_sq(w) {}
  int columns, rows;
  std::vector<std::uint8_t> classes;
  std::vector<int> count;
  std::vector<double> sum, sum_sq;
};

// Searches rows r1..r2 of the strip that starts at row s and appends its
// peaks (those at least the minimum spacing from entries first_peak.. of
// the list). overflow is 1 when the list filled up (the strip then ends),
// else 0. integrate 1: good peaks are integrated by vso_peakintegrate.
void vso_peakstrip(int integrate, bool use_mask, const VsoPeakSettings& settings, int xmaxdat,
                   int ymaxdat, const float* data, const bool* mask, const float* smoothed,
                   int xstrelm, int ystrelm, int xendelm, int yendelm, int s, int r1, int r2,
                   int first_peak, VsoPeakWork& work, VsoPeakList& list, int& overflow,
                   int& status);

// The intensity above background of the peak centred on pixel (x, y) of
// the strip starting at row s, summed over its n candidate pixels in the
// square of half side `half` (clipped to the ROI and the strip), its sigma
// sqrt(gain (S - n offset) + (n e)^2) with e the error of the background
// of this peak's window (0 for a window short of background, which uses
// `strip_mean`), and the centroid of the background-subtracted finite
// values of the square when they sum above 0.
void vso_peakintegrate(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                       int yendelm, const float* data, float detector_offset,
                       float detector_gain, int s, int blur_size, int box_size,
                       const VsoPeakWork& work, int min_background, int half, int x, int y,
                       float strip_mean, float& peak_x, float& peak_y, float& intensity,
                       float& sigma, int& status);

// One whole search of the ROI: the data smoothed into `smoothed` over the
// ROI (a copy for a blur size of 1; a non-finite pixel is left out like a
// masked one, not-a-number there, and the boxes about it are the means of
// their finite pixels), strips of max(min spacing + 9, box
// size) rows, stepping so that every row from ystrelm + 2 to yendelm - 2 is
// searched once, then every entry's D-spacing from the geometry and the
// pixel sizes (metres). The list is emptied first; overflow 1 when it
// filled up. The strips are classed on several cores; the list is the same
// whatever the number of threads.
void vso_peaksearch(float x_pixel_size, float y_pixel_size, int integrate, bool use_mask,
                    const VsoPeakSettings& settings, int xmaxdat, int ymaxdat, const float* data,
                    const bool* mask, int xstrelm, int ystrelm, int xendelm, int yendelm,
                    float* smoothed, int& overflow, VsoPeakList& list, int& status);

// D-spacing in Angstroms of a point (pixel coordinates) for a beam centre
// (pixels), pixel sizes, distance and wavelength (metres):
// D = lambda / (2 sin(theta)) 1e10, 2 theta = atan(r / L). Infinite at the centre.
float vso_peak_dspacing(float x, float y, float x_beam, float y_beam, float x_pixel_size,
                        float y_pixel_size, float distance, float wavelength);
