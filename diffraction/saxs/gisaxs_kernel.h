// The projection re-binning: the pixels inside a rectangle drawn about a
// line through the beam centre, re-binned by their signed position along
// that line into a 1-D scan whose middle is the beam centre.
#pragma once

// Scan of radial distance (scan_type 0, metres), 2-theta (1, degrees),
// Q (2, inverse nanometres) or D-spacing (3, Angstroms), n bins of width
// bin_size centred on the beam centre. region_x, region_y: the five
// corners P0..P4 (pixel coordinates, P4 = P0); P0 -> P1 is the direction of
// the line. Per pixel centre (i - 0.5, j - 0.5) inside the rectangle and the
// region of interest (masked ones skipped with use_mask):
//   s = signed distance from the beam centre along the line,
//   tau = tilt_angle * cos(folded line direction - tilt_rotation),
//   r = D s cos(tau) / (D + s sin(tau)),
// and the extent r -/+ (xsize + ysize) / 2, converted to bin units, is
// shared over the bins it overlaps. Each bin holds the share-weighted mean;
// variances (when variances_exist) the summed share * I^2; work the summed
// shares. With geometrical_correction (not for D-spacings) the bins are
// multiplied by 1 / cos^3(2 theta), the variances by 1 / cos^6.
// Refuses dimensions below 1 (20001 / 20002), a region of interest outside
// the arrays (20005 / 20006), n outside 1..out_dim (20013), pixel sizes,
// bin size or distance not above 0 (20021 / 20022 / 20023 / 20024), a
// wavelength not above 0 for Q and D-spacing scans (20025) and a scan type
// outside 0..3 (20017).
void vso_cal_gisaxs(bool use_mask, int scan_type, float x_beam, float y_beam,
                    float sample_distance, float wavelength, float tilt_rotation,
                    float tilt_angle, bool geometrical_correction, int xmaxdat, int ymaxdat,
                    int xstrelm, int ystrelm, int xendelm, int yendelm, const float* data,
                    const bool* mask, float x_pixel_size, float y_pixel_size,
                    const float* region_x, const float* region_y, int reserved,
                    bool variances_exist, float bin_size, int out_dim, int n, int& scratch,
                    float* axis, float* out_data, float* out_variances, float* work,
                    int& status);
