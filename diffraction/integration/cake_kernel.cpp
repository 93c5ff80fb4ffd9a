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
#include "formats/fixed_fields.h"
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

}  // namespace

void vso_cal2_cake(const VsoGeometry& geometry, const VsoScanRequest& scan, int xmaxdat,
                   int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                   const float* data, const bool* mask, int xmaxout, int ymaxout, int xmaxwork,
                   int ymaxwork, VsoScanAxes& axes, float* weight, float* output, int& status) {
  if (st_bad(position, status)) return;
  const float x_pixel_size = geometry.x_pixel_size, y_pixel_size = geometry.y_pixel_size;
  const float sample_distance = geometry.distance, wavelength = geometry.wavelength;
  const float x_beam = geometry.x_beam, y_beam = geometry.y_beam;
  const float tilt_rotation = geometry.tilt_rotation, tilt_angle = geometry.tilt_angle;
  const bool conserve_intensity = scan.conserve_intensity;
  const int scan_type = scan.scan_type;
  const float maximum_d = scan.maximum_d;
  const float start_azimuth = scan.start_azimuth, end_azimuth = scan.end_azimuth;
  const float inner_limit = scan.inner_limit, outer_limit = scan.outer_limit;
  const bool polarisation = scan.polarisation;
  const float polarisation_factor = scan.polarisation_factor;
  auto fail = [&](int code) { st_set(st_mod_vso + code, position, status); };
  const int nr = scan.num_radial, na = scan.num_azimuthal;
  if (vso_rebin_region_refused(position, std::min({xmaxdat, xmaxout, xmaxwork}),
                               std::min({ymaxdat, ymaxout, ymaxwork}), xmaxdat, ymaxdat, xstrelm,
                               ystrelm, xendelm, yendelm, status))
    return;
  if (nr < 1 || nr > xmaxwork || nr > xmaxdat || nr > xmaxout) return fail(5);
  if (!(start_azimuth >= -vso_pi && start_azimuth <= vso_pi)) return fail(45);
  if (!(start_azimuth <= end_azimuth)) return fail(13);
  if (na < 1 || na > ymaxwork || na > ymaxdat || na > ymaxout) return fail(6);
  if (scan_type < 0 || scan_type > 3) return fail(17);

  const ScanFrame frame = scan_frame(scan_type, maximum_d, sample_distance, wavelength,
                                     inner_limit, outer_limit, nr);
  const float delta_phi = (end_azimuth - start_azimuth) / static_cast<float>(na);
  // A bin width of 0 or below (a maximum D-spacing under the D-spacing at
  // the outer limit, limits in the wrong order, an empty azimuth range)
  // would give a meaningless result.
  if (!(frame.delta > 0.0f) || !std::isfinite(frame.delta) || !(delta_phi > 0.0f))
    return fail(14);
  axes.azimuth_bin_width = delta_phi;
  axes.scan_bin_width = frame.delta;
  axes.scan_start = frame.two_theta_in;

  CakeFrame g{};
  g.xmaxdat = xmaxdat;
  g.xstrelm = xstrelm;
  g.xendelm = xendelm;
  g.scan_type = scan_type;
  g.nr = nr;
  g.na = na;
  g.polarisation = polarisation;
  g.factor_p = polarisation_factor;
  g.xsize = x_pixel_size;
  g.ysize = y_pixel_size;
  g.distance = sample_distance;
  g.xbeam = x_beam;
  g.ybeam = y_beam;
  g.start_azimuth = start_azimuth;
  g.azimuth_range = end_azimuth - start_azimuth;
  g.inner = inner_limit;
  g.outer = outer_limit;
  g.c = cosf_d(-tilt_rotation);
  g.s = sinf_d(-tilt_rotation);
  g.sin_tau = sinf_d(tilt_angle);
  const float cos_tau = cosf_d(tilt_angle);
  g.cos2_tau = cos_tau * cos_tau;
  g.rp = vso_pixel_disc_radius(x_pixel_size, y_pixel_size);
  g.delta_phi = delta_phi;
  g.frame = frame;

  CakeKey key;
  key.xmaxdat = xmaxdat;
  key.xstrelm = xstrelm;
  key.ystrelm = ystrelm;
  key.xendelm = xendelm;
  key.yendelm = yendelm;
  key.scan_type = scan_type;
  key.num_radial = nr;
  key.num_azimuthal = na;
  key.polarisation = polarisation;
  key.geometry = vso_geometry_kernel_values(geometry);
  key.scan = {maximum_d,   start_azimuth, end_azimuth,
              inner_limit, outer_limit,   polarisation ? polarisation_factor : 0.0f};

  io_write("INFO: Starting to transform active data region (this may take some time)", status);
  CakeCache& cache = cake_cache();
  const bool correct = !conserve_intensity && scan.lorentz_type == 1 &&
                       (scan_type == 1 || scan_type == 2);
  // The flat-detector correction of each radial bin, at its low edge.
  std::vector<float> correction;
  // Each row of totals goes to the output as it is complete.
  auto put_row = [&](int j0, const double* total) {
    const double* sums = cache.weights.data() + static_cast<std::size_t>(j0) * nr;
    float* w = weight + static_cast<std::size_t>(j0) * xmaxwork;
    float* o = output + static_cast<std::size_t>(j0) * xmaxout;
    for (int i = 0; i < nr; ++i) w[i] = static_cast<float>(sums[i]);
    if (conserve_intensity) {
      for (int i = 0; i < nr; ++i) o[i] = static_cast<float>(total[i]);
      return;
    }
    bin_means(total, sums, nr, o);
    if (correct)
      for (int i = 0; i < nr; ++i) o[i] *= correction[static_cast<std::size_t>(i)];
  };
  try {
    const bool kept = cache_holds(cache, key, mask);
    const bool shared = !kept && build_cache(cache, g, mask, data, key);
    if (correct) {
      correction.resize(static_cast<std::size_t>(nr));
      for (int i = 1; i <= nr; ++i) {
        const float angle =
            frame.two_theta_in + static_cast<float>(i - 1) * frame.delta_two_theta;
        correction[static_cast<std::size_t>(i - 1)] = vso_flat_lorentz(cosf_d(angle));
      }
    }
    rebin(cache, data, polarisation, !shared, put_row);
  } catch (const std::bad_alloc&) {
    const long builds = cache.builds;
    cache = CakeCache{};
    cache.builds = builds;
    return st_set(vso_no_memory, position, status);
  }
  progress_lines(yendelm - ystrelm + 1, status);
  if (polarisation) {
    io_write("", status);
    io_write("INFO: Minimum fractional intensity decrease owing to polarisation = " +
                 fio_field_f(cache.minimum_p, 7, 4),
             status);
    io_write("INFO: (The reciprocal value is applied to the data.)", status);
  }
  if (scan_type == 2 || scan_type == 3) axes.scan_start = frame.s0;
}
