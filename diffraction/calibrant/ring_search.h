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

// The detector a cone search follows: the distance (m, above 0), the
// tilt-plane rotation and the tilt angle (rad), as the ring fits model it.
struct VsoRingCone {
  float distance;
  float tilt_rotation;
  float tilt_angle;
};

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
// (continuous), intensity as vso_search_rings says (the integrated one over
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

// The band of one search: pixel sizes, beam centre and half-width (m), its
// sections, the rings it searches (1..num_rings of the ring record) and
// the cones it follows (none, or one without a usable tilt: circles about
// the centre).
struct VsoRingBand {
  float x_pixel_size = 0.0f, y_pixel_size = 0.0f;
  float x_beam = 0.0f, y_beam = 0.0f;
  float half_width = 0.0f;
  int num_sections = 90;
  int num_rings = 0;
  bool integrated_intensity = false;
  bool full_info = false;
  const VsoRingCone* cone = nullptr;
};

// Searches rings 1..band.num_rings of `rings` at their search radii over
// the displayed region of the image, within +-half_width of each: without
// a cone the annulus of the radius about the beam centre; with one, ring k
// is the cone tan(2 theta) = search_radii[k] / L where it meets the tilted
// plane about the beam centre, its band +-half_width about that curve
// along each direction from the centre, and a point's radius the curve's
// in the section's mid direction plus the centroid of its offsets.
// nb = int(2 w / ((px + py) / 2)) + 1 radial bins per section. Each
// section gives the point of its profile (vso_profile_point), with its
// error and width; masked pixels and the region's edge take away only the
// bins they empty, and a ring's noise, where a section's profile is too
// short to tell its own, is the ring's. With integrated_intensity a
// point's intensity is the sum of its net profile over the inner bins,
// else the mean of the three bins round its centre. Counts, points,
// errors and widths are written only for the searched rings, in order of
// increasing azimuth, at most one per section. Refuses an image
// xmaxdat < 1 (110001) or ymaxdat < 1 (110002), a bad region (110005,
// 110006), sections outside 4..vso_max_ring_points (110017, with a line on
// standard output), pixel sizes not above 0 (110021, 110022), num_rings
// outside 0..vso_max_rings (110009), a band of more than 100000 bins
// (110017).
void vso_search_rings(const VsoDataSet& image, const VsoRingBand& band, VsoComRings& rings,
                      int& status);
