// Refinement of the beam centre, the distance and the detector tilt from
// points on the rings of any powder: no d-spacings are needed, each ring's
// 2-theta angle is fitted as a parameter of its own. The fit is given its
// points; the residual of a point is its radial mismatch with its ring's
// cone (ring_residuals.h) with t_k = tan(2 theta_k). Lengths are metres,
// angles radians.
#pragma once

#include "diffraction/calibrant/ring_fits.h"
#include "diffraction/calibrant/ring_search.h"

// What a powder-ring fit refines, and how. The ring angles always vary.
struct VsoPowderFitControl {
  bool full_info = false;  // the engine reports its iterations
  bool weighted = false;
  float detector_gain = 1.0f;
  bool reject_outliers = false;
  float reject_limit = 4.0f;
  bool refine_beam = true;
  bool refine_distance = false;
  bool refine_tilt = true;
};

// The parameters of the fit: the geometry (X0, Y0, L, rho, tau), then one
// angle per ring.
inline constexpr int vso_powder_geometry_parameters = 5;
inline constexpr int vso_powder_most_parameters = vso_powder_geometry_parameters + vso_max_rings;

// The engine's view of a fit of rings 1..num_rings from `cones`: its
// parameters, their constraints (0: varied, as `control` says) and one
// optimiser unit of each; returns their number, 5 + num_rings.
int vso_powder_parameters(const VsoPowderFitControl& control, const VsoRingCones& cones,
                          int num_rings, float* parameters, int* constraints, float* scales);

// Fit, optional outlier rejection and re-fit of rings 1..num_rings of
// `points` from the start `cones`, which holds the fitted geometry and ring
// angles after each fit that ends well. Each fit runs the engine twice; the
// lines "INFO: Number of function calls = " and "INFO: Sum of squares = "
// follow. position_error = sqrt(S / (n - 5 - N)) (weighted: divided by the
// mean weight), 0 when S <= 0, the undetermined marker when n <= 5 + N. The
// rejection removes the points it rejects from `points`; it is skipped
// while the estimated error is not positive (an exact or undetermined fit
// gives no scale to reject by). With rejection the rotation comes back in
// -pi..pi; without, as the fit left it. Refuses num_rings outside 0..15
// (110009); no points: "ERROR: There are no coordinates to fit !", 119999.
void vso_fitpowder(const VsoPowderFitControl& control, VsoComRings& points, int num_rings,
                   VsoRingCones& cones, float& position_error, int& status);

// Model function: R - L tan(2 theta_k) per point (times sqrt(I / I1)
// weighted). A ring angle outside 0..pi/2 has no cone on the detector and
// its points get the penalty residual. argument1 is the fit's
// VsoRingFitData; without it the call is refused.
void vso_funpowder(bool mask_flag, int xmaxdat, int ymaxdat, const float* data, const bool* mask,
                   int xstrelm, int ystrelm, int xendelm, int yendelm, void* argument1,
                   void* argument2, void* argument3, void* argument4, int npar,
                   const float* parameters, int xmaxmod, int ymaxmod, bool model_in_data_pixels,
                   int& termination, float* model, int& status);
