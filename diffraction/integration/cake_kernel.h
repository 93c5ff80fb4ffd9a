// The re-binning kernel of cake and scan integration.
//
// Every unmasked pixel of the region is taken as a disc of the area of an
// average pixel, r_p = ((Xsize + Ysize) / 2) / sqrt(pi), centred on the
// pixel centre, and shared by overlap over radial (scan) bins i = 1..Nr and
// azimuthal bins j = 1..Na. The radial position is the tilt-corrected
// equivalent radius
//   R = D sqrt((cos^2(tau) x'^2 + y'^2) / (D + x' sin(tau))^2),  tan 2theta = R / D,
// with (x', y') the pixel's offset from the beam centre turned by -rho into
// the tilt plane. Scans run in radial distance (metres), 2-theta (radians),
// Q = 4 pi sin(theta) / lambda (inverse nanometres) or D-spacing
// lambda / (2 sin theta) (Angstroms). Optional corrections: polarisation
//   p = 0.5 (1 + cos^2 2theta - P cos(2 phi) sin^2 2theta),  I := I / p,
// normalisation by the summed pixel fractions, and 1 / cos^3 2theta for a
// flat detector (2-theta and Q scans, normalised results only).
//
// Errors 1100xx: 01 / 02 dimensions, 05 / 06 region or bin counts, 13 end
// azimuth below the start, 14 a bin width that is not positive, 17 scan
// type, 45 start azimuth outside -pi..pi.
//
// The per-pixel geometry (the ends of each pixel's radial extent in bin
// units and its polarisation divisor, 12 bytes a pixel, and the azimuthal
// extent, 8 more, of a pixel split between two azimuth bins) is kept
// between calls and reused while the geometry, the region, the mask, the
// scan type, the bins and the polarisation are unchanged; a call then only
// re-bins the values. Rows are spread over the cores in fixed blocks whose
// sums are added in a fixed order, so the result does not depend on the
// number of threads, nor on whether the call built the geometry.
#pragma once

#include <cstddef>

#include "diffraction/integration/scan_request.h"
#include "services/data_set.h"
#include "services/geometry_record.h"

// The kernel on the geometry record (its pixel sizes, distance,
// wavelength, beam centre and tilt; the detector rotation is not used), the
// scan request (scan type, maximum D-spacing, start and end azimuth, inner
// and outer limit, radial and azimuthal bins, conservation, polarisation
// and its factor, the flat-detector factor as its Lorentz type) and the
// input data set (its declared dimensions, region of interest, values and
// mask, null for none masked; nothing else of it is read). The bins go to
// output(i, j) and their summed fractions to weight(i, j), i = 1..Nr radial
// and j = 1..Na azimuthal, first dimensions xmaxout and xmaxwork; `axes`
// gets their widths and start. The kept geometry is keyed on the record's
// kernel values and the request's own.
void vso_cal2_cake(const VsoGeometry& geometry, const VsoScanRequest& scan,
                   const VsoDataSet& input, int xmaxout, int ymaxout, int xmaxwork, int ymaxwork,
                   VsoScanAxes& axes, float* weight, float* output, int& status);

// The kept geometry: how often it was built, and the bytes it holds.
struct VsoCakeCacheInfo {
  long builds = 0;
  std::size_t bytes = 0;
  std::size_t pixels = 0;  // pixels of the region that contribute
  // Of the bytes, those of the contributing pixels' terms and of their runs
  // (the rest are the blocks' sums, the summed fractions and the mask).
  std::size_t pixel_bytes = 0;
};
VsoCakeCacheInfo vso_inq_cake_cache();

// Forgets the kept geometry: the next call builds it again, in the memory
// the kept one used.
void vso_clear_cake_cache();
