// What the ring fits share: the radial mismatch of a ring point with the
// cone of its ring as a tilted detector sees it, the engine runs every ring
// fit makes, and the estimate of the position error. The points and
// controls of a fit reach its model function as the engine's first user
// argument (VsoRingFitData); lengths are metres, angles radians.
//
// A point (x, y) of ring k lies on the cone of half-angle 2 theta_k about
// the beam when R = L t_k, t_k = tan(2 theta_k), with
//   u = dx cos(rho) + dy sin(rho),  v = -dx sin(rho) + dy cos(rho),
//   R = sqrt(v^2 + u^2 (cos^2 tau - t_k^2 sin^2 tau) - 2 L t_k^2 sin(tau) u),
// (dx, dy) the offset from the beam centre, rho the tilt-plane rotation and
// tau the tilt angle: the detector is inclined by tau along u.
#pragma once

#include <vector>

#include "diffraction/calibrant/ring_search.h"
#include "maths/least_squares.h"

// The points and controls of one ring fit: what a ring-fit driver hands its
// model function through the engine, so that a fit needs no shared state.
struct VsoRingFitData {
  const VsoComRings* rings = nullptr;
  int num_rings = 0;
  bool weighted = false;
  float detector_gain = 1.0f;
  const float* d_spacings = nullptr;  // of rings 1..num_rings; the calibrant fit's
};

// The record a ring model function was handed as `argument1`. A call
// without one is refused: `termination` is set non-zero (the engine ends the
// fit), the status bad, and null comes back; the model is left alone.
const VsoRingFitData* vso_ring_fit_data(const void* argument1, const char* position,
                                        int& termination, int& status);

// The points of rings 1..num_rings of `rings`.
int vso_ring_point_count(const VsoComRings& rings, int num_rings);

// R of the point at offset (dx, dy) from the beam centre; false when the
// radicand is negative (no such point on the tilted plane).
bool vso_cone_radius(double dx, double dy, double distance, double t, double cos_rho,
                     double sin_rho, double cos_tau, double sin_tau, double& radius);

// The detector of one evaluation: beam centre, distance, rotation, tilt.
struct VsoConeFrame {
  double x_beam, y_beam, distance, tilt_rotation, tilt_angle;
};

// One residual per point of the fitted rings, ring by ring, into
// model[0 .. limit - 1]: R - L t_k, times sqrt(I / I1) when the fit is
// weighted (I1 the intensity of the first point). A ring whose cones[k] is
// false, or a point off the plane, gets the penalty residual.
void vso_cone_residuals(const VsoRingFitData& data, const VsoConeFrame& frame,
                        const double* tans, const bool* cones, int limit, float* model);

// One engine run over n residuals with the settings of every ring fit;
// `data` is the model function's first user argument.
void vso_ring_engine_run(int info_level, model_function function, const VsoRingFitData& data,
                         int n, int npar, const int* constraints, const float* scales,
                         float* parameters, float* model, int& fit_result, int& calls,
                         int& status);

// The two runs of a ring fit, each warning "WARNING: Problem fitting the
// powder pattern" when it stopped short; then the residuals at the returned
// parameters (the engine's last evaluation may be a trial it refused):
// their sum of squares, and the second run's calls, are reported as
// "INFO: Number of function calls = " (an integer of calls_width) and
// "INFO: Sum of squares = ". The residuals at the returned parameters come
// back in `residuals`.
void vso_ring_fit_runs(int info_level, model_function function, const VsoRingFitData& data,
                       int n, int npar, const int* constraints, const float* scales,
                       float* parameters, int calls_width, double& sum,
                       std::vector<float>& residuals, int& status);

// The estimated coordinate radial position error of a fit of p quantities
// to n points: 0 when sum <= 0, the undetermined marker when n <= p, else
// sqrt(sum / (n - p)), divided by the mean weight of all points when the
// fit was weighted.
float vso_ring_position_error(double sum, int n, int p, const VsoRingFitData& data);

// Where a ring fit's parameters sit among the model function's: the beam
// centre's (always 0 and 1), and the distance, wavelength, tilt-plane
// rotation and tilt angle (-1: the model has none).
struct VsoRingFitRoles {
  int distance = -1, wavelength = -1, rotation = -1, tilt = -1;
};

// What one ring's residuals keep that random scatter cannot give them: the
// part of them that a mean and a trend with azimuth (the first and second
// harmonics about the beam centre) describe, fitted to the ring's points
// with those more than vso_outlying_scatter times the scatter from it left
// out. The scatter is the robust one the points show about that part (the
// median absolute deviation as a standard deviation); the part is
// systematic when it stands out of the scatter by more than chance
// allows (vso_systematic_sigmas, on all five terms together) and it is
// as large as the scatter itself, so that more points make a ring's trend
// no easier to refuse once it is measured, and as a share of the ring's
// own width at half height (the median of its points'; no centre of
// gravity of a profile sampled on pixels is trusted to better). Lengths
// in metres.
struct VsoRingMiss {
  int ring = 0;              // 1-based; 0: no ring judged
  int points = 0;            // of it, those judged
  double scatter = 0.0;      // robust standard deviation about its trend
  double offset = 0.0;       // mean residual the model leaves (+: outside its cone)
  double trend = 0.0;        // rms of the systematic part over its points
  double largest = 0.0;      // the systematic part's largest miss (signed)
  double azimuth = 0.0;      // where that miss lies (radians about the beam centre)
  double sigmas = 0.0;       // the systematic part in its standard errors
  bool systematic = false;
};
inline constexpr double vso_systematic_sigmas = 6.0;
inline constexpr double vso_outlying_scatter = 5.0;
inline constexpr double vso_sampled_width_share = 25.0;

// How a ring fit stands against its points: its residual (rms over the
// points of rings 1..num_rings) with the robust scatter of each ring about
// its own trend, the ring whose systematic part stands out most; the
// standard error of the beam centre (the larger of X and Y) and how far a
// change of the tilt by its standard error moves a point, for points that
// err by the pooled robust scatter; and, for a model with a wavelength,
// what the rings say of it: when held, the relative change a free
// wavelength would make with the rest refitted, and what it would remove
// (rms over the points, and in standard errors): the points point to it
// when that stands out of the scatter (vso_systematic_sigmas) and is as
// large as the scatter, and refute it when it is as large as the share of
// the points' width besides, as a ring's trend is; when refined with the
// distance, both their relative standard errors. All lengths in metres. It
// fits its points when no ring keeps a systematic part and a held
// wavelength is not refuted; it fixes the centre when its error is at most
// vso_most_centre_error pixels and the tilt when its move is at most as
// much.
struct VsoFitScatter {
  double residual = 0.0;
  double scatter = 0.0;  // pooled over the rings judged
  double width = 0.0;    // the median width at half height of the points
  VsoRingMiss miss;      // the ring whose systematic part stands out most
  double centre_error = 0.0;
  double tilt_move = 0.0;
  bool wavelength_held = false;
  double wavelength_shift = 0.0;   // relative, a held wavelength freed
  double wavelength_sigmas = 0.0;  // what the change removes, in standard errors
  double wavelength_removes = 0.0; // and as an rms over the points
  double wavelength_error = 0.0, distance_error = 0.0;  // relative, both refined
  bool fits() const;
  bool wavelength_points() const;
  bool wavelength_refuted() const;
  bool fixes_centre(double pixel) const;
  bool fixes_tilt(double pixel) const;
};
inline constexpr double vso_most_centre_error = 1.0;

// A wavelength and distance refined together that the rings fix only to
// more than this (relative standard error) trade off: the geometry is
// stored and the report says so.
inline constexpr double vso_traded_off = 1.0e-3;

// The judgement of a ring fit of model `function` (parameters 1 and 2 the
// beam centre, in metres) at `parameters`.
VsoFitScatter vso_judge_ring_fit(model_function function, const VsoRingFitData& data, int npar,
                                 const int* constraints, const float* scales,
                                 const float* parameters, const VsoRingFitRoles& roles,
                                 int& status);

// The standard errors of the parameters of a ring fit at `parameters`, for
// points whose radial positions err by `sigma` (m):
// sqrt(sigma^2 (J^T J)^-1 (j, j)) over the varied parameters (constraints
// 0), J the Jacobian of the model function's n residuals by central
// differences of a thousandth of each parameter's scale; 0 for a held one,
// +infinity for one the points do not determine: no residual depends on
// it, or it has a part in a combination of parameters that none depends
// on (an eigenvector of J^T J, scaled to a unit diagonal, whose eigenvalue
// is lost to rounding). A parameter outside every such combination keeps
// its error.
void vso_ring_fit_errors(model_function function, const VsoRingFitData& data, int n, int npar,
                         const int* constraints, const float* scales, const float* parameters,
                         double sigma, double* errors, int& status);

// The tilt-plane rotation brought into -pi..pi by whole turns.
float vso_wrap_rotation(float rho);
