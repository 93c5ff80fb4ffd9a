// The peak search kernel. A strip is first classed (background, candidate,
// excluded) against the statistics of a box of columns that slides along
// it, then searched for centres, which are recorded in order. Classing
// depends on the strip alone, so the driver classes many strips at once
// and searches them one after another: the list does not depend on the
// number of threads.
#include "series/peak_search.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "services/geometry_record.h"
#include "formats/codecs/fixed_fields.h"
#include "maths/filters.h"
#include "maths/region_arithmetic.h"
#include "services/row_blocks.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

constexpr const char* strip_position = "Subroutine VSO_PEAKSTRIP V0.10";
constexpr const char* integrate_position = "Subroutine VSO_PEAKINTEGRATE V0.3";
constexpr const char* search_position = "Subroutine VSO_PEAKSEARCH V0.9";

constexpr std::uint8_t background = 0, candidate = 1, excluded = 2;

std::size_t at(int xmaxdat, int x, int y) {
  return static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(xmaxdat) +
         static_cast<std::size_t>(x - 1);
}

// Running background statistics.
struct Stats {
  int n = 0;
  double sum = 0.0, sum_sq = 0.0;
  void add(double v) {
    ++n;
    sum += v;
    sum_sq += v * v;
  }
  void remove(double v) {
    --n;
    sum -= v;
    sum_sq -= v * v;
  }
  double mean() const { return sum / n; }
  double variance_term() const { return sum_sq - n * mean() * mean(); }
};

// What classing a strip leaves for its search.
struct Classed {
  int nrows = 0;
  float mean = 0.0f;      // the last background mean formed
  std::string panic;      // diagnostics, written when the strip is searched
  bool non_finite = false;  // a smoothed value of the strip was not finite
};

struct Thresholds {
  float upper = 3.4e38f, lower = -3.4e38f;
};

void panic_lines(const Stats& s, std::string& out) {
  out += "PANIC: SQRT OF NEGATIVE TO CALCULATE SIGMA !\n";
  out += "sum, sum_squared, term num_pixels = ";
  fio_append_e(out, s.sum, 14, 5);
  fio_append_e(out, s.sum_sq, 14, 5);
  fio_append_e(out, s.variance_term(), 14, 5);
  fio_append_i(out, s.n, 6);
  out += '\n';
}

// Mean and thresholds from window totals; a negative variance term keeps
// the thresholds and reports itself.
void new_thresholds(const Stats& s, const VsoPeakSettings& set, double& mean, Thresholds& t,
                    std::string& panic) {
  mean = s.mean();
  const double term = s.variance_term();
  if (term < 0.0) return panic_lines(s, panic);
  const double sigma = std::sqrt(term / (s.n - 1));
  t.upper = static_cast<float>(mean + set.peak_sigma * sigma);
  t.lower = static_cast<float>(mean - set.bad_sigma * sigma);
}

// Whether a value is infinite or not a number, from its exponent bits.
bool non_finite(float v) {
  return (std::bit_cast<std::uint32_t>(v) & 0x7f800000u) == 0x7f800000u;
}

bool masked(bool use_mask, const bool* mask, std::size_t k) {
  return use_mask && mask != nullptr && mask[k];
}

// Steps of classing: the initial box with its iterative clipping, then the
// box sliding one column at a time on the kept column sums.
Classed class_strip(bool use_mask, const VsoPeakSettings& set, int xmaxdat, const bool* mask,
                    const float* smoothed, int xstrelm, int xendelm, int yendelm, int s,
                    VsoPeakWork& work) {
  Classed out;
  const int w = xendelm - xstrelm + 1;
  const int nrows = std::min(yendelm - s + 1, work.rows);
  out.nrows = nrows;
  const int ncols = std::min(set.box_size, w);
  std::uint8_t* cls = work.classes.data();
  auto cell = [&](int i, int j) -> std::uint8_t& {
    return cls[static_cast<std::size_t>(j - 1) * w + (i - 1)];
  };
  auto value = [&](int i, int j) { return smoothed[at(xmaxdat, xstrelm + i - 1, s + j - 1)]; };
  auto is_masked = [&](int i, int j) {
    return masked(use_mask, mask, at(xmaxdat, xstrelm + i - 1, s + j - 1));
  };
  const auto enough = [&](int n) { return n > set.min_background; };

  Stats box;
  for (int j = 1; j <= nrows; ++j)
    for (int i = 1; i <= ncols; ++i) {
      const float v = value(i, j);
      if (is_masked(i, j) || v < set.data_minimum) {
        cell(i, j) = excluded;
        out.non_finite |= non_finite(v);
      } else {
        cell(i, j) = background;
        box.add(v);
      }
    }
  out.non_finite |= non_finite(static_cast<float>(box.sum));
  bool short_of_background = !enough(box.n);
  double mean = 0.0;
  Thresholds t;
  if (!short_of_background) {
    auto recompute = [&](float& upper, double& noise) {
      mean = box.mean();
      const double sigma = std::sqrt(std::max(0.0, box.variance_term()) / (box.n - 1));
      upper = static_cast<float>(mean + set.peak_sigma * sigma);
      noise = std::sqrt(mean / set.blur_size);
      t.lower = static_cast<float>(mean - set.bad_sigma * sigma);
    };
    float upper = 0.0f, previous = -1.0e7f;
    double noise = 0.0;
    recompute(upper, noise);
    // A negative mean leaves the noise undefined: no pass.
    while (std::fabs(static_cast<double>(upper) - previous) > noise) {
      for (int j = 1; j <= nrows; ++j)
        for (int i = 1; i <= ncols; ++i)
          if (cell(i, j) == background && value(i, j) > upper) {
            cell(i, j) = candidate;
            box.remove(value(i, j));
          }
      if (!enough(box.n)) {
        short_of_background = true;
        break;
      }
      previous = upper;
      recompute(upper, noise);
    }
    t.upper = upper;
    if (!short_of_background) {
      for (int j = 1; j <= nrows; ++j)
        for (int i = 1; i <= ncols; ++i)
          if (cell(i, j) == background && value(i, j) < t.lower) cell(i, j) = excluded;
    }
  }

  const int column_rows = std::min(nrows, set.box_size);
  Stats total;
  for (int i = 1; i <= ncols; ++i) {
    Stats col;
    for (int j = 1; j <= column_rows; ++j)
      if (cell(i, j) == background) col.add(value(i, j));
    work.count[i - 1] = col.n;
    work.sum[i - 1] = col.sum;
    work.sum_sq[i - 1] = col.sum_sq;
    total.n += col.n;
    total.sum += col.sum;
    total.sum_sq += col.sum_sq;
  }
  if (enough(total.n)) {
    if (!short_of_background) new_thresholds(total, set, mean, t, out.panic);
  } else {
    short_of_background = true;
  }

  for (int c = ncols + 1; c <= w; ++c) {
    Stats col;
    const float* column = smoothed + at(xmaxdat, xstrelm + c - 1, s);
    std::uint8_t* column_class = cls + (c - 1);
    const bool* column_mask =
        use_mask && mask != nullptr ? mask + at(xmaxdat, xstrelm + c - 1, s) : nullptr;
    for (int j = 0; j < nrows; ++j) {
      const float v = column[static_cast<std::size_t>(j) * xmaxdat];
      const bool m = column_mask != nullptr && column_mask[static_cast<std::size_t>(j) * xmaxdat];
      std::uint8_t k;
      if (short_of_background)
        k = (!m && v >= set.data_minimum) ? background : excluded;
      else
        k = m ? excluded : v > t.upper ? candidate : v < t.lower ? excluded : background;
      column_class[static_cast<std::size_t>(j) * w] = k;
      // A value that is not a number shows in the column's sum; an
      // infinity is the sum's too, or one of the few candidates, looked at
      // one by one (below the lower threshold it spoils nothing).
      if (k == background)
        col.add(v);
      else if (k == candidate && non_finite(v))
        out.non_finite = true;
    }
    out.non_finite |= non_finite(static_cast<float>(col.sum));
    work.count[c - 1] = col.n;
    work.sum[c - 1] = col.sum;
    work.sum_sq[c - 1] = col.sum_sq;
    Stats window;
    for (int k = c - set.box_size + 1; k <= c; ++k) {
      window.n += work.count[k - 1];
      window.sum += work.sum[k - 1];
      window.sum_sq += work.sum_sq[k - 1];
    }
    if (enough(window.n)) {
      new_thresholds(window, set, mean, t, out.panic);
      short_of_background = false;
    } else {
      short_of_background = true;
    }
  }
  out.mean = static_cast<float>(mean);
  return out;
}

// The search of a classed strip for centres, in row order.
void search_strip(int integrate, const VsoPeakSettings& set, int xmaxdat, int ymaxdat,
                  const float* data, const float* smoothed, int xstrelm, int ystrelm,
                  int xendelm, int yendelm, int s, int r1, int r2, int first_peak,
                  const VsoPeakWork& work, const Classed& classed, VsoPeakList& list,
                  int& overflow, int& status) {
  if (!classed.panic.empty()) {
    int said = st_good_value;  // written whatever the caller's status
    io_put(classed.panic, said);
  }
  const int w = xendelm - xstrelm + 1;
  const std::uint8_t* cls = work.classes.data();
  auto cell = [&](int x, int y) {
    return cls[static_cast<std::size_t>(y - s) * w + static_cast<std::size_t>(x - xstrelm)];
  };
  auto smooth = [&](int x, int y) { return smoothed[at(xmaxdat, x, y)]; };
  auto raw = [&](int x, int y) { return data[at(xmaxdat, x, y)]; };
  const float mean = classed.mean;
  const float spacing_sq = static_cast<float>(set.min_spacing) * static_cast<float>(set.min_spacing);
  const int h = set.min_spacing / 2;
  overflow = 0;
  for (int y = r1; y <= r2; ++y) {
    for (int x = xstrelm + 2; x <= xendelm - 2; ++x) {
      if (cell(x, y) != candidate) continue;
      const float v = smooth(x, y);
      if (!(v > smooth(x + 1, y) && v > smooth(x + 2, y))) continue;
      bool highest = true;
      for (int j = y + 1; j <= y + 2 && highest; ++j)
        for (int i = x - 1; i <= x + 2; ++i)
          if (!(v > smooth(i, j))) {
            highest = false;
            break;
          }
      if (!highest) continue;
      int candidates = 0;
      for (int j = y - 2; j <= y + 2; ++j)
        for (int i = x - 2; i <= x + 2; ++i) candidates += cell(i, j) == candidate;
      if (candidates < set.min_candidates) continue;
      const float px = static_cast<float>(x) - 0.5f, py = static_cast<float>(y) - 0.5f;
      bool spaced = true;
      for (int k = list.num_peaks; k >= first_peak && k >= 1; --k) {
        const float dx = px - list.x[k - 1], dy = py - list.y[k - 1];
        if (dx * dx + dy * dy < spacing_sq) {
          spaced = false;
          break;
        }
      }
      if (!spaced) continue;

      // Isolation, on the raw values (non-finite ones left out).
      float border = -1.7e38f, interior = -1.7e38f;
      const auto higher = [](float& top, float v) {
        if (v > top && !non_finite(v)) top = v;
      };
      for (int side : {x - h, x + h}) {
        if (side < xstrelm || side > xendelm) continue;
        for (int j = std::max(ystrelm, y - h - 1); j <= std::min(yendelm, y + h + 1); ++j)
          higher(border, raw(side, j));
      }
      for (int side : {y - h, y + h}) {
        if (side < ystrelm || side > yendelm) continue;
        for (int i = std::max(xstrelm, x - h); i <= std::min(xendelm, x + h); ++i)
          higher(border, raw(i, side));
      }
      for (int j = std::max(ystrelm, y - h); j <= std::min(yendelm, y + h); ++j)
        for (int i = std::max(xstrelm, x - h); i <= std::min(xendelm, x + h); ++i)
          higher(interior, raw(i, j));

      if (list.num_peaks >= list.capacity) {
        overflow = 1;
        return;
      }
      const std::size_t e = static_cast<std::size_t>(list.num_peaks);
      ++list.num_peaks;
      list.x[e] = px;
      list.y[e] = py;
      list.intensity[e] = 0.0f;
      list.sigma[e] = 0.0f;
      list.d[e] = 0.0f;
      list.status[e] = vso_peak_good;
      if (raw(x, y) >= set.saturation) {
        list.status[e] = vso_peak_saturated;
        ++list.num_saturated;
      }
      if (0.9f * (interior - mean) < border - mean) {
        if (list.status[e] == vso_peak_saturated) --list.num_saturated;
        list.status[e] += vso_peak_bad;
        ++list.num_bad;
      } else if (integrate == 1) {
        vso_peakintegrate(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, data,
                          set.detector_offset, set.detector_gain, s, set.blur_size,
                          set.box_size, work, set.min_background, h, x, y, mean, list.x[e],
                          list.y[e], list.intensity[e], list.sigma[e], status);
        if (status != st_good_value) return;
      }
    }
  }
}

// The top-hat smoothing of the region into `smoothed` (a copy for a blur
// size of 1).
void smooth(int blur, int xmaxdat, int ymaxdat, const float* from, int xstrelm, int ystrelm,
            int xendelm, int yendelm, float* to, int& status) {
  if (blur > 1)
    ma_tophatcon(xmaxdat, ymaxdat, from, xstrelm, ystrelm, xendelm, yendelm, blur, blur, true,
                 xmaxdat, ymaxdat, to, status);
  else
    ma_rcopy(xmaxdat, ymaxdat, from, xstrelm, ystrelm, xendelm, yendelm, xmaxdat, ymaxdat, to,
             status);
}

// The smoothing again where the data holds non-finite pixels, which the
// running sums carried along whole rows and columns: each box becomes the
// mean of its finite pixels (not a number when it has none), and `mask`
// the caller's mask (when used) with every non-finite pixel masked, so
// that they are left out as masked ones are. Every value whose box held no
// such pixel stays as it was, bit for bit.
void smooth_finite(int blur, int xmaxdat, int ymaxdat, const float* data, bool use_mask,
                   const bool* given_mask, int xstrelm, int ystrelm, int xendelm, int yendelm,
                   float* smoothed, std::unique_ptr<bool[]>& mask, int& status) {
  // The finite values (others 0) and the share of finite pixels, smoothed
  // alike: their ratio is the mean over the finite pixels of each box.
  const std::size_t n = at(xmaxdat, xendelm, yendelm) + 1;
  std::vector<float> clean, finite, share;
  try {
    clean.assign(data, data + n);
    finite.assign(n, 1.0f);
    share.assign(n, 0.0f);
    mask = std::make_unique<bool[]>(n);
  } catch (const std::bad_alloc&) {
    return st_set(io_no_memory, search_position, status);
  }
  for (std::size_t k = 0; k < n; ++k) {
    if (non_finite(clean[k])) clean[k] = finite[k] = 0.0f;
    mask[k] = finite[k] == 0.0f || masked(use_mask, given_mask, k);
  }
  smooth(blur, xmaxdat, ymaxdat, clean.data(), xstrelm, ystrelm, xendelm, yendelm, smoothed,
         status);
  smooth(blur, xmaxdat, ymaxdat, finite.data(), xstrelm, ystrelm, xendelm, yendelm, share.data(),
         status);
  if (status != st_good_value) return;
  const float none = std::numeric_limits<float>::quiet_NaN();
  for (int y = ystrelm; y <= yendelm; ++y)
    for (int x = xstrelm; x <= xendelm; ++x) {
      const std::size_t k = at(xmaxdat, x, y);
      if (share[k] <= 0.0f)
        smoothed[k] = none;
      else if (share[k] != 1.0f)
        smoothed[k] /= share[k];
    }
}

// The argument checks vso_peakstrip and vso_peaksearch share after the
// dimensions.
bool settings_refused(int integrate, const VsoPeakSettings& set, const char* position,
                      int& status) {
  if ((integrate != 0 && integrate != 1) || set.blur_size < 1) {
    st_set(vso_bad_xinteger, position, status);
    return true;
  }
  if (set.min_spacing <= set.blur_size) {
    st_set(vso_bad_xrelation, position, status);
    return true;
  }
  return false;
}

}  // namespace

void vso_peakstrip(int integrate, bool use_mask, const VsoPeakSettings& settings, int xmaxdat,
                   int ymaxdat, const float* data, const bool* mask, const float* smoothed,
                   int xstrelm, int ystrelm, int xendelm, int yendelm, int s, int r1, int r2,
                   int first_peak, VsoPeakWork& work, VsoPeakList& list, int& overflow,
                   int& status) {
  if (st_bad(strip_position, status)) return;
  if (xmaxdat < 1 || work.columns < 1 || list.capacity < 1)
    return st_set(vso_bad_xdim, strip_position, status);
  if (ymaxdat < 1 || work.rows < 1) return st_set(vso_bad_ydim, strip_position, status);
  if (settings_refused(integrate, settings, strip_position, status)) return;
  if (work.columns < xendelm - xstrelm + 1 || work.rows < settings.box_size)
    return st_set(vso_bad_yexternal, strip_position, status);
  const Classed classed =
      class_strip(use_mask, settings, xmaxdat, mask, smoothed, xstrelm, xendelm, yendelm, s, work);
  search_strip(integrate, settings, xmaxdat, ymaxdat, data, smoothed, xstrelm, ystrelm, xendelm,
               yendelm, s, r1, r2, first_peak, work, classed, list, overflow, status);
}

void vso_peakintegrate(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                       int yendelm, const float* data, float detector_offset,
                       float detector_gain, int s, int blur_size, int box_size,
                       const VsoPeakWork& work, int min_background, int half, int x, int y,
                       float strip_mean, float& peak_x, float& peak_y, float& intensity,
                       float& sigma, int& status) {
  if (st_bad(integrate_position, status)) return;
  if (xmaxdat < 1) return st_set(vso_bad_xdim, integrate_position, status);
  if (ymaxdat < 1) return st_set(vso_bad_ydim, integrate_position, status);
  const int w = work.columns;
  const int c = x - xstrelm + 1;
  Stats window;
  for (int k = std::max(1, c - box_size / 2); k <= std::min(w, c + box_size / 2); ++k) {
    window.n += work.count[k - 1];
    window.sum += work.sum[k - 1];
    window.sum_sq += work.sum_sq[k - 1];
  }
  // The background error belongs to this peak's window alone: none
  // without enough background, none for a variance that rounding took
  // below zero.
  double mean = strip_mean;
  float background_error = 0.0f;
  if (window.n > min_background) {
    mean = window.mean();
    const double term = window.variance_term();
    const double sigma_b = term < 0.0 ? 0.0 : std::sqrt(term / (window.n - 1));
    background_error = static_cast<float>(sigma_b / std::sqrt(static_cast<double>(window.n)) *
                                          blur_size * blur_size);
  }
  const float m = static_cast<float>(mean);
  const int last_row = s + std::min(yendelm - s + 1, work.rows) - 1;
  float sum = 0.0f;
  int n = 0;
  for (int j = std::max({ystrelm, s, y - half}); j <= std::min({yendelm, last_row, y + half}); ++j)
    for (int i = std::max(xstrelm, x - half); i <= std::min(xendelm, x + half); ++i)
      if (work.classes[static_cast<std::size_t>(j - s) * w + static_cast<std::size_t>(i - xstrelm)] ==
          candidate) {
        sum += data[at(xmaxdat, i, j)];
        ++n;
      }
  intensity = sum - m * static_cast<float>(n);
  // Counts are what lies above the detector's zero level.
  const float counted = sum - detector_offset * static_cast<float>(n);
  const float spread = static_cast<float>(n) * background_error;
  sigma = std::sqrt(std::max(0.0f, detector_gain * counted + spread * spread));
  float weight = 0.0f, wx = 0.0f, wy = 0.0f;
  for (int j = std::max(ystrelm, y - half); j <= std::min(yendelm, y + half); ++j)
    for (int i = std::max(xstrelm, x - half); i <= std::min(xendelm, x + half); ++i) {
      if (non_finite(data[at(xmaxdat, i, j)])) continue;
      const float v = data[at(xmaxdat, i, j)] - m;
      weight += v;
      wx += v * (static_cast<float>(i) - 0.5f);
      wy += v * (static_cast<float>(j) - 0.5f);
    }
  if (weight > 0.0f) {
    peak_x = wx / weight;
    peak_y = wy / weight;
  }
}

float vso_peak_dspacing(float x, float y, float x_beam, float y_beam, float x_pixel_size,
                        float y_pixel_size, float distance, float wavelength) {
  const float dx = (x - x_beam) * x_pixel_size, dy = (y - y_beam) * y_pixel_size;
  const float r = std::sqrt(dx * dx + dy * dy);
  const float two_theta = std::atan(r / distance);
  return wavelength / (2.0f * std::sin(two_theta / 2.0f)) * 1.0e10f;
}

void vso_peaksearch(float x_pixel_size, float y_pixel_size, int integrate, bool use_mask,
                    const VsoPeakSettings& settings, int xmaxdat, int ymaxdat, const float* data,
                    const bool* mask, int xstrelm, int ystrelm, int xendelm, int yendelm,
                    float* smoothed, int& overflow, VsoPeakList& list, int& status) {
  if (st_bad(search_position, status)) return;
  if (xmaxdat < 1 || list.capacity < 1) return st_set(vso_bad_xdim, search_position, status);
  if (ymaxdat < 1) return st_set(vso_bad_ydim, search_position, status);
  if (settings_refused(integrate, settings, search_position, status)) return;
  if (xstrelm < 1 || xendelm > xmaxdat || xstrelm > xendelm)
    return st_set(vso_bad_xregion, search_position, status);
  if (ystrelm < 1 || yendelm > ymaxdat || ystrelm > yendelm)
    return st_set(vso_bad_yregion, search_position, status);

  VsoGeometry geometry;
  geometry.distance = 0.1f;
  geometry.wavelength = 1.0e-10f;
  vso_geometry_load(geometry, status);
  if (status != st_good_value) return;
  const float x_beam = geometry.x_beam, y_beam = geometry.y_beam;
  const float distance = geometry.distance, wavelength = geometry.wavelength;

  const int h = std::max(settings.min_spacing + 9, settings.box_size);
  const int w = xendelm - xstrelm + 1;

  smooth(settings.blur_size, xmaxdat, ymaxdat, data, xstrelm, ystrelm, xendelm, yendelm, smoothed,
         status);
  if (status != st_good_value) return;
  io_write("INFO: Data smoothed or copied", status);

  list.clear();
  overflow = 0;

  // The strips, each searching rows s + 2 .. s + H - 3 and stepping H - 4.
  struct Strip {
    int s, r1, r2;
  };
  std::vector<Strip> strips;
  for (int s = ystrelm;; s += h - 4) {
    const bool last = s + h - 2 >= yendelm;
    strips.push_back({s, s + 2, last ? yendelm - 2 : s + h - 3});
    if (last) break;
  }
  // Classing a batch of strips at once; the batch size is fixed, so the
  // work is cut the same way whatever the thread count.
  constexpr int batch = 32;
  const int slots = std::min(batch, static_cast<int>(strips.size()));
  std::vector<VsoPeakWork> work;
  std::vector<Classed> classed(static_cast<std::size_t>(slots));
  try {
    work.reserve(static_cast<std::size_t>(slots));
    for (int k = 0; k < slots; ++k) work.emplace_back(w, h);
  } catch (const std::bad_alloc&) {
    return st_set(io_no_memory, search_position, status);
  }
  std::vector<int> peaks_after(strips.size(), 0);
  // The mask the strips are classed with: the caller's, until non-finite
  // pixels are met, then that mask with them masked too.
  const bool* classing_mask = use_mask ? mask : nullptr;
  std::unique_ptr<bool[]> repaired;
  for (std::size_t first = 0; first < strips.size() && status == st_good_value && overflow == 0;
       first += batch) {
    const int count = static_cast<int>(std::min<std::size_t>(batch, strips.size() - first));
    const auto class_batch = [&] {
      for_row_blocks(0, count - 1, 1, [&](int k0, int k1) {
        for (int k = k0; k <= k1; ++k)
          classed[static_cast<std::size_t>(k)] =
              class_strip(classing_mask != nullptr, settings, xmaxdat, classing_mask, smoothed,
                          xstrelm, xendelm, yendelm, strips[first + static_cast<std::size_t>(k)].s,
                          work[static_cast<std::size_t>(k)]);
      });
    };
    class_batch();
    // The strips searched so far held no value a non-finite pixel reached,
    // and keep their peaks; this batch is classed again.
    if (repaired == nullptr && std::any_of(classed.begin(), classed.begin() + count,
                                        [](const Classed& c) { return c.non_finite; })) {
      smooth_finite(settings.blur_size, xmaxdat, ymaxdat, data, use_mask, mask, xstrelm, ystrelm,
                    xendelm, yendelm, smoothed, repaired, status);
      if (status != st_good_value) break;
      classing_mask = repaired.get();
      class_batch();
    }
    for (int k = 0; k < count && status == st_good_value; ++k) {
      const std::size_t n = first + static_cast<std::size_t>(k);
      const int first_peak = n < 2 ? 1 : std::max(1, peaks_after[n - 2]);
      int strip_overflow = 0;
      search_strip(integrate, settings, xmaxdat, ymaxdat, data, smoothed, xstrelm, ystrelm,
                   xendelm, yendelm, strips[n].s, strips[n].r1, strips[n].r2, first_peak,
                   work[static_cast<std::size_t>(k)], classed[static_cast<std::size_t>(k)], list,
                   strip_overflow, status);
      peaks_after[n] = list.num_peaks;
      if (strip_overflow == 1) {
        overflow = 1;
        break;
      }
    }
  }
  if (status != st_good_value) return;
  for (int e = 0; e < list.num_peaks; ++e)
    list.d[e] = vso_peak_dspacing(list.x[e], list.y[e], x_beam, y_beam, x_pixel_size,
                                  y_pixel_size, distance, wavelength);
}
