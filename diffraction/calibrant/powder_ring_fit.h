// Refinement of the beam centre, the distance and the detector tilt from
// points on the rings of any powder: no d-spacings are needed, each ring's
// 2-theta angle is fitted as a parameter of its own. The points are those
// of qolm_vso_comrings; the residual of a point is its radial mismatch with
// its ring's cone (ring_residuals.h) with t_k = tan(2 theta_k). Lengths are
// metres, angles radians.
#pragma once

// The parameters of the fit: the geometry (X0, Y0, L, rho, tau), then one
// angle per ring; one optimiser unit of each into scales (5 + num_rings).
inline constexpr int vso_powder_geometry_parameters = 5;
void vso_powder_scales(int num_rings, float* scales);

// Fit, optional outlier rejection and re-fit. With rejection the rotation
// comes back in -pi..pi; without, as the fit left it. The rejection is
// skipped while the estimated error is not positive (an exact or
// undetermined fit gives no scale to reject by). two_thetas holds the N
// start angles in and the fitted ones out. Refuses max_rings < 1 (110001),
// N outside 0..min(max_rings, 15) (110009); no points: 119999.
void vso_fitpowder(bool full_info, int max_rings, int num_rings, bool weighted,
                   float detector_gain, bool reject_outliers, float reject_limit,
                   bool refine_beam, bool refine_distance, bool refine_tilt, float& distance,
                   float& x_beam, float& y_beam, float* two_thetas, float& tilt_rotation,
                   float& tilt_angle, float& position_error, int& status);

// Two engine runs over the points of rings 1..N with the parameters
// (X0, Y0, L, rho, tau, 2 theta_1 .. 2 theta_N); the ring angles always
// vary, the geometry as the refine flags say. With full_info the engine
// reports its iterations. position_error = sqrt(S / (n - 5 - N))
// (weighted: divided by the mean weight), 0 when S <= 0, the undetermined
// marker when n <= 5 + N.
void vso_lsqpowder(bool full_info, int max_rings, int num_rings, bool weighted,
                   float detector_gain, bool refine_beam, bool refine_distance,
                   bool refine_tilt, float& distance, float& x_beam, float& y_beam,
                   float* two_thetas, float& tilt_rotation, float& tilt_angle,
                   float& position_error, int& status);

// Model function: R - L tan(2 theta_k) per point (times sqrt(I / I1)
// weighted). A ring angle outside 0..pi/2 has no cone on the detector and
// its points get the penalty residual. argument1 is the fit's
// VsoRingFitData; without it the call is refused.
void vso_funpowder(bool mask_flag, int xmaxdat, int ymaxdat, const float* data, const bool* mask,
                   int xstrelm, int ystrelm, int xendelm, int yendelm, void* argument1,
                   void* argument2, void* argument3, void* argument4, int npar,
                   const float* parameters, int xmaxmod, int ymaxmod, bool model_in_data_pixels,
                   int& termination, float* model, int& status);
