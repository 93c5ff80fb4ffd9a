// Points on powder rings: around each predicted ring a radial band is cut
// into azimuthal sections, and each section's band is re-binned into a short
// radial profile; the centre of the ring's peak in it, less a straight
// background, gives one point (vso_profile_point). A band cut by the
// image's edge or by masked pixels keeps its good part. Lengths are metres,
// angles radians; pixel (i, j) has its centre at ((i - 0.5) px,
// (j - 0.5) py), the frame of the beam centre.
#pragma once

#include "services/data_set.h"

inline constexpr int vso_max_rings = 15;
inline constexpr int vso_max_ring_points = 360;

// The found points of up to 15 rings, read by the ring, outlier and
// polarisation fits, each of which is handed the block it works on. In the
// two-dimensional fields the point index varies fastest: point p of ring r
// is element [r - 1][p - 1].
struct VsoComRings {
  int counts[vso_max_rings] = {};
  float x[vso_max_rings][vso_max_ring_points] = {};
  float y[vso_max_rings][vso_max_ring_points] = {};
  float intensities[vso_max_rings][vso_max_ring_points] = {};
  float azimuths[vso_max_rings][vso_max_ring_points] = {};
  float search_radii[vso_max_rings] = {};  // written by the caller before a search
  // Written by vso_search_rings only: the standard error of each point's
  // radial position from the noise of its profile, and the full width at
  // half height of its profile (m).
  float errors[vso_max_rings][vso_max_ring_points] = {};
  float widths[vso_max_rings][vso_max_ring_points] = {};
};

// Searches rings 1..num_rings at their search radii within +-half_width.
// nb = int(2 w / ((px + py) / 2)) + 1 radial bins per section. The
// coordinate arrays have max_points as first dimension (point fastest);
// counts, x, y, intensities and azimuths are written only for the searched
// rings. Each section gives the point of its profile (vso_profile_point);
// masked pixels and the region's edge take away only the bins they empty,
// and a ring's noise, where a section's profile is too short to tell its
// own, is the ring's. With integrated_intensity a point's intensity is the
// sum of its net profile over the inner bins, else the mean of the three
// bins round its centre. Refuses max_points < 5 or xmaxdat < 1 (110001), ymaxdat < 1
// (110002), a bad region (110005, 110006), sections outside 4..max_points
// (110017, with a line on standard output), pixel sizes not above 0
// (110021, 110022), num_rings outside 0..max_rings (110009), a band of
// more than 100000 bins (110017).
void vso_findrings(bool full_info, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm,
                   int xendelm, int yendelm, const float* data, const bool* mask,
                   float x_pixel_size, float y_pixel_size, float x_beam, float y_beam,
                   int max_rings, int num_rings, const float* search_radii, float half_width,
                   int num_sections, bool integrated_intensity, int max_points, int* counts,
                   float* x, float* y, float* intensities, float* azimuths, int& status);

// The detector a cone search follows: the distance (m, above 0), the
// tilt-plane rotation and the tilt angle (rad), as the ring fits model it.
struct VsoRingCone {
  float distance;
  float tilt_rotation;
  float tilt_angle;
};

// As vso_findrings, but ring k is the cone tan(2 theta) = search_radii[k] / L
// where it meets the tilted plane about the beam centre, and its band lies
// +-half_width about that curve along each direction from the centre; a
// point's radius is the curve's in the section's mid direction plus the
// centroid of its offsets. With no tilt the rings are the circles of
// vso_findrings.
void vso_findcones(bool full_info, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm,
                   int xendelm, int yendelm, const float* data, const bool* mask,
                   float x_pixel_size, float y_pixel_size, float x_beam, float y_beam,
                   int max_rings, int num_rings, const float* search_radii, float half_width,
                   int num_sections, bool integrated_intensity, int max_points, int* counts,
                   float* x, float* y, float* intensities, float* azimuths,
                   const VsoRingCone& cone, int& status);

// The ring's position in one section's radial profile: values[k] the mean
// of bin k (0-based, bin k spanning k..k + 1), weights[k] the weight of the
// good pixels it holds, full_weights[k] the weight of the pixels of the
// whole section in it. The profile is a run of consecutive bins each
// holding at least half of its full weight (a band cut by the image's edge
// or by masked pixels keeps its good part). The peak of the net profile
// (three-bin mean) must fall to half height on both sides within the run;
// a straight background through up to three bins each side beyond 2.5
// half widths from it, as far out on one side as on the other, is taken
// off, and the position is the centre of gravity of the net profile over a
// window of twice its full width, moved until it is the window's own
// centre. Of several runs the one with the highest peak is taken; a peak
// not above four times the noise of a bin (the median step between
// neighbouring good bins beyond the background's distance, as a standard
// deviation; too few such steps cannot tell it) is none. centre in bins
// (continuous), intensity as vso_findrings says (the integrated one over
// the run's inner bins), the width between the half-height crossings, and
// the error of the centre from that noise. False: no point. work holds
// 2 nb values.
struct VsoProfilePoint {
  float centre = 0.0f;     // bins, continuous
  float intensity = 0.0f;
  float width = 0.0f;      // full width at half height, bins
  float error = 0.0f;      // standard error of the centre from the noise, bins
};
bool vso_profile_point(const float* values, const float* weights, const float* full_weights,
                       int nb, bool integrated, float* work, VsoProfilePoint& point);

// The band of one search of a refinement: pixel sizes, beam centre and
// half-width (m), its sections, and the cones it follows (none: circles
// about the centre).
struct VsoRingBand {
  float x_pixel_size = 0.0f, y_pixel_size = 0.0f;
  float x_beam = 0.0f, y_beam = 0.0f;
  float half_width = 0.0f;
  int num_sections = 90;
  bool integrated_intensity = false;
  bool full_info = false;
  const VsoRingCone* cone = nullptr;
};

// Rings 1..num_rings of `rings` at their search radii over the displayed
// region of the image, as vso_findcones (vso_findrings without a cone),
// each point with its error and width besides; refuses as they do.
void vso_search_rings(const VsoDataSet& image, const VsoRingBand& band, int num_rings,
                      VsoComRings& rings, int& status);

// One ring of radius `radius`: its points into x, y, intensities and
// azimuths (one column of max_points), in order of increasing azimuth, at
// most one per section. value_sums and weight_sums are work arrays of
// first dimension max_bins (at least nb) by num_sections.
void vso_ringcoords(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                    int yendelm, const float* data, const bool* mask, float x_pixel_size,
                    float y_pixel_size, float x_beam, float y_beam, float radius,
                    float half_width, int num_sections, bool integrated_intensity,
                    int max_points, int max_bins, int nb, float* value_sums, float* weight_sums,
                    int& count, float* x, float* y, float* intensities, float* azimuths,
                    int& status);
