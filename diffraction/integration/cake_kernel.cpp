// The entry of the cake kernel: the checks, the scan's set-up, the reuse
// or the build of the kept geometry, and the bins written out.
#include "diffraction/integration/cake_kernel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <string>
#include <vector>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "diffraction/integration/cake_kept_geometry.h"
#include "services/geometry_record.h"
#include "diffraction/integration/cake_kernel_terms.h"
#include "formats/codecs/fixed_fields.h"
#include "services/status.h"
#include "services/terminal_output.h"

using namespace vso_cake_detail;

namespace {

constexpr const char* position = "Subroutine VSO_CAL2_CAKE V0.15";

// The bin width and the value at the low edge of bin 1 of each scan type:
// radial (outer - inner) / Nr from inner; 2-theta from atan(inner / D);
// Q = 4 pi sin(theta) / lambda; D-spacing lambda / (2 sin theta), from the
// D-spacing at the outer limit up to the maximum.
ScanFrame scan_frame(int scan_type, float maximum_d, float distance, float wavelength,
                     float inner, float outer, int nr) {
  ScanFrame f;
  f.two_theta_in = atan2f_d(inner, distance);
  const float two_theta_out = atan2f_d(outer, distance);
  f.delta_two_theta = (two_theta_out - f.two_theta_in) / static_cast<float>(nr);
  f.q_factor = 12.56637f / (wavelength * 1.0e9f);
  f.d_factor = wavelength * 1.0e10f;
  switch (scan_type) {
    case 0:
      f.delta = (outer - inner) / static_cast<float>(nr);
      f.s0 = inner;
      break;
    case 1:
      f.delta = f.delta_two_theta;
      f.s0 = f.two_theta_in;
      break;
    case 2:
      f.s0 = f.q_factor * sinf_d(f.two_theta_in / 2.0f);
      f.delta = (f.q_factor * sinf_d(two_theta_out / 2.0f) - f.s0) / static_cast<float>(nr);
      break;
    default: {
      f.s0 = f.d_factor / (2.0f * sinf_d(two_theta_out / 2.0f));
      float top = f.d_factor / (2.0f * sinf_d(f.two_theta_in / 2.0f));
      if (!(top <= maximum_d)) top = maximum_d;  // infinite at an inner limit of 0
      f.delta = (top - f.s0) / static_cast<float>(nr);
      break;
    }
  }
  return f;
}

void progress_lines(int rows, int& status) {
  for (int done = 300; done <= rows; done += 300) {
    const int percent = static_cast<int>(static_cast<long long>(done) * 100 / rows);
    io_write("INFO: Number of rows treated = " + fio_field_i(done, 6) + " (" +
                 fio_field_i(percent, 3) + "%)",
             status);
  }
}

// The mean of each bin, total / weight where the weight in single
// precision is above 0.01 and 0 elsewhere; without a branch, so two bins at
// a time (the quotient is taken for every bin and kept where it counts).
void bin_means(const double* total, const double* weight, int n, float* mean) {
  int i = 0;
#if defined(__SSE2__)
  const __m128 least = _mm_set1_ps(0.01f);
  for (; i + 2 <= n; i += 2) {
    const __m128d w = _mm_loadu_pd(weight + i);
    const __m128 q = _mm_cvtpd_ps(_mm_div_pd(_mm_loadu_pd(total + i), w));
    const __m128 keep = _mm_cmpgt_ps(_mm_cvtpd_ps(w), least);
    _mm_storel_pi(reinterpret_cast<__m64*>(mean + i), _mm_and_ps(q, keep));
  }
#endif
  for (; i < n; ++i) {
    const float q = static_cast<float>(total[i] / weight[i]);
    mean[i] = static_cast<float>(weight[i]) > 0.01f ? q : 0.0f;
  }
}

// The data's first dimension and the region a call re-bins.
struct CakeRegion {
  int xmaxdat, xstrelm, ystrelm, xendelm, yendelm;
};

// What a call sets up from the record, the request and the region: the
// frame the geometry pass takes and the key the kept geometry is reused on.
struct CakeSetUp {
  CakeFrame frame;
  CakeKey key;
};

CakeSetUp cake_set_up(const VsoGeometry& g, const VsoScanRequest& scan, const CakeRegion& region) {
  const int nr = scan.num_radial, na = scan.num_azimuthal;
  CakeSetUp set{};
  CakeFrame& f = set.frame;
  f.xmaxdat = region.xmaxdat;
  f.xstrelm = region.xstrelm;
  f.xendelm = region.xendelm;
  f.scan_type = scan.scan_type;
  f.nr = nr;
  f.na = na;
  f.polarisation = scan.polarisation;
  f.factor_p = scan.polarisation_factor;
  f.xsize = g.x_pixel_size;
  f.ysize = g.y_pixel_size;
  f.distance = g.distance;
  f.xbeam = g.x_beam;
  f.ybeam = g.y_beam;
  f.start_azimuth = scan.start_azimuth;
  f.azimuth_range = scan.end_azimuth - scan.start_azimuth;
  f.inner = scan.inner_limit;
  f.outer = scan.outer_limit;
  f.c = cosf_d(-g.tilt_rotation);
  f.s = sinf_d(-g.tilt_rotation);
  f.sin_tau = sinf_d(g.tilt_angle);
  const float cos_tau = cosf_d(g.tilt_angle);
  f.cos2_tau = cos_tau * cos_tau;
  f.rp = vso_pixel_disc_radius(g.x_pixel_size, g.y_pixel_size);
  f.delta_phi = (scan.end_azimuth - scan.start_azimuth) / static_cast<float>(na);
  f.frame = scan_frame(scan.scan_type, scan.maximum_d, g.distance, g.wavelength,
                       scan.inner_limit, scan.outer_limit, nr);

  CakeKey& key = set.key;
  key.xmaxdat = region.xmaxdat;
  key.xstrelm = region.xstrelm;
  key.ystrelm = region.ystrelm;
  key.xendelm = region.xendelm;
  key.yendelm = region.yendelm;
  key.scan_type = scan.scan_type;
  key.num_radial = nr;
  key.num_azimuthal = na;
  key.polarisation = scan.polarisation;
  key.geometry = vso_geometry_kernel_values(g);
  key.scan = {scan.maximum_d,   scan.start_azimuth, scan.end_azimuth,
              scan.inner_limit, scan.outer_limit,
              scan.polarisation ? scan.polarisation_factor : 0.0f};
  return set;
}

}  // namespace

void vso_cal2_cake(const VsoGeometry& geometry, const VsoScanRequest& scan,
                   const VsoDataSet& input, int xmaxout, int ymaxout, int xmaxwork, int ymaxwork,
                   VsoScanAxes& axes, float* weight, float* output, int& status) {
  if (st_bad(position, status)) return;
  const int xmaxdat = input.xmaxdat, ymaxdat = input.ymaxdat;
  const int xstrelm = input.xstrelm, ystrelm = input.ystrelm;
  const int xendelm = input.xendelm, yendelm = input.yendelm;
  const float* const data = input.data;
  const bool* const mask = input.mask;
  const int nr = scan.num_radial, na = scan.num_azimuthal;
  if (vso_rebin_region_refused(position, std::min({xmaxdat, xmaxout, xmaxwork}),
                               std::min({ymaxdat, ymaxout, ymaxwork}), xmaxdat, ymaxdat, xstrelm,
                               ystrelm, xendelm, yendelm, status))
    return;
  const auto refuse = [&](int code) { st_set(code, position, status); };
  if (nr < 1 || nr > xmaxwork || nr > xmaxdat || nr > xmaxout) return refuse(vso_bad_xregion);
  if (!(scan.start_azimuth >= -vso_pi && scan.start_azimuth <= vso_pi))
    return refuse(vso_bad_xvalue);
  if (!(scan.start_azimuth <= scan.end_azimuth)) return refuse(vso_bad_xrelation);
  if (na < 1 || na > ymaxwork || na > ymaxdat || na > ymaxout) return refuse(vso_bad_yregion);
  if (scan.scan_type < 0 || scan.scan_type > 3) return refuse(vso_bad_xinteger);

  const CakeSetUp set = cake_set_up(geometry, scan, {xmaxdat, xstrelm, ystrelm, xendelm, yendelm});
  const ScanFrame& frame = set.frame.frame;
  // A bin width of 0 or below (a maximum D-spacing under the D-spacing at
  // the outer limit, limits in the wrong order, an empty azimuth range)
  // would give a meaningless result.
  if (!(frame.delta > 0.0f) || !std::isfinite(frame.delta) || !(set.frame.delta_phi > 0.0f))
    return refuse(vso_bad_yrelation);
  axes.azimuth_bin_width = set.frame.delta_phi;
  axes.scan_bin_width = frame.delta;
  axes.scan_start = frame.two_theta_in;

  io_write("INFO: Starting to transform active data region (this may take some time)", status);
  CakeCache& cache = cake_cache();
  const bool correct = !scan.conserve_intensity && scan.lorentz_type == 1 &&
                       (scan.scan_type == 1 || scan.scan_type == 2);
  // The flat-detector correction of each radial bin, at its low edge.
  std::vector<float> correction;
  // Each row of totals goes to the output as it is complete.
  auto put_row = [&](int j0, const double* total) {
    const double* sums = cache.weights.data() + static_cast<std::size_t>(j0) * nr;
    float* w = weight + static_cast<std::size_t>(j0) * xmaxwork;
    float* o = output + static_cast<std::size_t>(j0) * xmaxout;
    for (int i = 0; i < nr; ++i) w[i] = static_cast<float>(sums[i]);
    if (scan.conserve_intensity) {
      for (int i = 0; i < nr; ++i) o[i] = static_cast<float>(total[i]);
      return;
    }
    bin_means(total, sums, nr, o);
    if (correct)
      for (int i = 0; i < nr; ++i) o[i] *= correction[static_cast<std::size_t>(i)];
  };
  try {
    const bool kept = cache_holds(cache, set.key, mask);
    const bool shared = !kept && build_cache(cache, set.frame, mask, data, set.key);
    if (correct) {
      correction.resize(static_cast<std::size_t>(nr));
      for (int i = 1; i <= nr; ++i) {
        const float angle =
            frame.two_theta_in + static_cast<float>(i - 1) * frame.delta_two_theta;
        correction[static_cast<std::size_t>(i - 1)] = vso_flat_lorentz(cosf_d(angle));
      }
    }
    rebin(cache, data, scan.polarisation, !shared, put_row);
  } catch (const std::bad_alloc&) {
    const long builds = cache.builds;
    cache = CakeCache{};
    cache.builds = builds;
    return st_set(vso_no_memory, position, status);
  }
  progress_lines(yendelm - ystrelm + 1, status);
  if (scan.polarisation) {
    io_write("", status);
    io_write("INFO: Minimum fractional intensity decrease owing to polarisation = " +
                 fio_field_f(cache.minimum_p, 7, 4),
             status);
    io_write("INFO: (The reciprocal value is applied to the data.)", status);
  }
  if (scan.scan_type == 2 || scan.scan_type == 3) axes.scan_start = frame.s0;
}
