// INTEGRATE: the unmasked pixels of the region of interest of the current
// data, over the whole circle of azimuth, into one 1-D scan of radial
// distance, 2-theta, Q or D-spacing.
#pragma once

#include "services/geometry_record.h"
#include "services/data_set.h"

// The geometry form, then the integration control form. Proposes the outer
// limit (the farthest region corner from the beam centre), about one bin
// per pixel along it and the maximum 2-theta there; after "O.K." returns
// the edited choices and writes "SCAN_TYPE". "CANCEL" gives the escape
// status. `geometrical_correction` follows `correction_type` (0 none,
// 1 flat detector) and sets it back.
void vso_inq_integrate(int xmaxdat, int ymaxdat, int xnumdat, int ynumdat, int xstrelm,
                       int ystrelm, int xendelm, int yendelm, float& x_pixel_size,
                       float& y_pixel_size, float& sample_distance, float& wavelength,
                       float& x_beam, float& y_beam, float& tilt_rotation, float& tilt_angle,
                       float& outer_limit, int& scan_type, float& maximum_d,
                       bool& conserve_intensity, bool& polarisation, float& polarisation_factor,
                       bool& geometrical_correction, float& maximum_two_theta, int& num_bins,
                       int& correction_type, float& scan_bin_width, float& maximum_q,
                       int& status);

// Asks the forms, integrates the current data into the memory, gives it its
// axis, title and labels and exchanges the two, so that the scan becomes
// the current data and the image the memory. The geometry and correction
// values are the calling interface's own and may be edited by the forms.
// "CANCEL" redraws the image and changes nothing else.
void vso_integrate(VsoGeometry& geometry, bool& polarisation, float& polarisation_factor,
                   int& correction_type, VsoDataSet& current, VsoDataSet& memory, int& status);
