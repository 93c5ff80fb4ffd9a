// Least-squares refinement of the experimental geometry from points on the
// rings of a calibrant, the rejection of out-lying points, and the fit of
// the polarisation factor from ring intensities, each on the ring points
// it is given. Lengths are metres, angles radians. The residual of a
// point is its radial mismatch with the cone of its ring
// (ring_residuals.h), the cone's tangent t_k = tan(2 asin(lambda / (2 d_k))).
#pragma once

#include <vector>

#include "diffraction/calibrant/ring_search.h"
#include "services/geometry_record.h"

// The undetermined marker of an estimated position error.
inline constexpr float vso_undetermined_error = -1.7e38f;

// The residual a point gets when its ring has no cone for the trial
// geometry (lambda / 2d >= 1, 2 theta >= 90 degrees, or a negative
// radicand): large, finite, so that the engine turns away from it.
inline constexpr float vso_ring_penalty = 1.0f;

// tan(2 theta) of a ring of d-spacing d at the wavelength; false when the
// ring cannot diffract (lambda / 2d >= 1, 2 theta >= 90 degrees, d <= 0).
bool vso_ring_tan2theta(double wavelength, double d_spacing, double& t);

// One optimiser unit of each parameter of a calibrant fit (X0, Y0, L,
// lambda, rho, tau).
inline constexpr float vso_calibrant_scales[6] = {0.0005f, 0.0005f, 0.001f,
                                                  5.0e-13f, 0.35f,   0.01f};

// What a calibrant fit refines, and how.
struct VsoCalibrantFitControl {
  bool full_info = false;
  bool weighted = false;
  float detector_gain = 1.0f;
  bool reject_outliers = false;
  float reject_limit = 4.0f;
  bool refine_beam = true;
  bool refine_distance = true;
  bool refine_wavelength = true;
  bool refine_tilt = true;
};

// One refinement of `geometry` from the points of rings 1..num_rings of
// `points`, d_spacings[k] the d-spacing of ring k + 1: fit, optional outlier
// rejection (which removes the rejected points from `points`; skipped while
// the estimated error is not positive, for an exact or undetermined fit
// gives no scale to reject by) and re-fit, the rotation brought into
// -pi..pi. The points are in metres, the beam centre of the record in its
// pixel coordinates: the centre times the record's pixel sizes is in the
// points' frame; the detector rotation and the pixel sizes are not refined.
// It prompts and draws nothing. The engine runs twice each fit; the lines
// "INFO: Number of function calls = " and "INFO: Sum of squares = " follow
// (see vso_ring_fit_runs). On success `geometry` is the refined one,
// `residuals` R - L t of every point left (ring by ring, stored order) and
// position_error = sqrt(S / (n - 6)) (weighted: divided by the mean
// weight), 0 when S <= 0, the undetermined marker when n <= 6. No points:
// "ERROR: There are no coordinates to fit !", fewer points than refined
// quantities: "ERROR: Too few coordinates for the refined quantities", both
// 119999; num_rings outside 0..15: 110009; pixel sizes of the record not
// above 0: 110021. A failure leaves geometry, residuals and error as they
// were.
void vso_refine_calibrant(const VsoCalibrantFitControl& control, VsoComRings& points,
                          int num_rings, const float* d_spacings, VsoGeometry& geometry,
                          std::vector<float>& residuals, float& position_error, int& status);

// Model function: R - L t per point (times sqrt(I / I1) weighted) for the
// parameters (X0, Y0, L, lambda, rho, tau). argument1 is the fit's
// VsoRingFitData, its d-spacings included; without it the call is refused.
void vso_funcalibrant(bool mask_flag, int xmaxdat, int ymaxdat, const float* data,
                      const bool* mask, int xstrelm, int ystrelm, int xendelm, int yendelm,
                      void* argument1, void* argument2, void* argument3, void* argument4,
                      int npar, const float* parameters, int xmaxmod, int ymaxmod,
                      bool model_in_data_pixels, int& termination, float* model, int& status);

// A detector and the cone of each ring on it: the beam centre (m, in the
// points' frame), the distance, the tilt-plane rotation and the tilt angle,
// and the 2-theta angle of rings 1..15.
struct VsoRingCones {
  float x_beam = 0.0f, y_beam = 0.0f;
  float distance = 0.0f;
  float tilt_rotation = 0.0f, tilt_angle = 0.0f;
  float two_thetas[vso_max_rings] = {};
};

// Removes from rings 1..num_rings of `points` those with R - L t > error x
// limit on their ring's cone (one-sided: points inside their cone stay),
// keeping the survivors in order with all their values. A point whose
// intensity is already below -0.1 goes too. An undetermined (negative) error marks nothing. With
// full_info, "INFO: Number of rejected coordinates = " and the count.
void vso_reject_ring_outliers(VsoComRings& points, int num_rings, const VsoRingCones& cones,
                              float position_error, float reject_limit, bool full_info,
                              int& status);

// The polarisation factor P that makes I / p uniform within every ring of
// rings 1..num_rings of `points`,
//   p = 0.5 ((1 + a) - P (1 - a) cos(2 phi)),  a = L^2 / (L^2 + r^2),
// r the ring's search radius, phi the point's azimuth. P is held to -1..1,
// where p stays positive. `fitted` says whether the fit ended well: false
// after its warning "WARNING: Problem fitting the polarisation factor", the
// start value kept. Refuses num_rings outside 0..15 (110009); no points:
// 119999.
void vso_fit_polarisation(const VsoComRings& points, float distance, int num_rings,
                          float& polarisation, bool& fitted, int& status);

// Model function of the polarisation fit: I / p less its ring's mean for
// (P, L); argument1 is the fit's VsoRingFitData, without it the call is
// refused.
void vso_funpolarisation(bool mask_flag, int xmaxdat, int ymaxdat, const float* data,
                         const bool* mask, int xstrelm, int ystrelm, int xendelm, int yendelm,
                         void* argument1, void* argument2, void* argument3, void* argument4,
                         int npar, const float* parameters, int xmaxmod, int ymaxmod,
                         bool model_in_data_pixels, int& termination, float* model,
                         int& status);
