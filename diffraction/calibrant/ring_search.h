// Points on powder rings: around each predicted ring a radial band is cut
// into azimuthal sections, and each section's band is re-binned into a short
// radial profile whose background-subtracted centre of gravity gives one
// point. Lengths are metres, angles radians; pixel (i, j) has its centre at
// ((i - 0.5) px, (j - 0.5) py), the frame of the beam centre.
#pragma once

inline constexpr int vso_max_rings = 15;
inline constexpr int vso_max_ring_points = 360;

// The found points of up to 15 rings, read by the ring, outlier and
// polarisation fits. In the two-dimensional fields the point index varies
// fastest: point p of ring r is element [r - 1][p - 1].
struct VsoComRings {
  int counts[vso_max_rings] = {};
  float x[vso_max_rings][vso_max_ring_points] = {};
  float y[vso_max_rings][vso_max_ring_points] = {};
  float intensities[vso_max_rings][vso_max_ring_points] = {};
  float d_spacings[vso_max_rings] = {};  // written by the calibrant ring fit
  float azimuths[vso_max_rings][vso_max_ring_points] = {};
  float search_radii[vso_max_rings] = {};  // written by the caller before a search
};
extern VsoComRings qolm_vso_comrings;

// Searches rings 1..num_rings at their search radii within +-half_width.
// nb = int(2 w / ((px + py) / 2)) + 1 radial bins per section. The
// coordinate arrays have max_points as first dimension (point fastest);
// counts, x, y, intensities and azimuths are written only for the searched
// rings. With integrated_intensity a point's intensity is the sum of its net
// profile over the inner bins, else the mean of the three bins round the
// centroid. Refuses max_points < 5 or xmaxdat < 1 (110001), ymaxdat < 1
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
