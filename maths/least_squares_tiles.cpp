// The tiled road of the least-squares engine: Jacobian columns held only
// where they are not 0, the normal equations J^T J and J^T f built from
// them in double, and R of J's pivoted QR factors taken as the pivoted
// Cholesky factor of J^T J (the same pivots, in exact arithmetic, as the
// largest remaining column norm of Householder QR), with Q^T f = R^-T P^T
// J^T f. The iteration above it is the dense road's.
//
// Residual vectors hold one entry per element of the region, row by row;
// an element that takes no part holds 0, which changes no sum.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "maths/least_squares_tiles.h"

#include "maths/least_squares.h"
#include "maths/levenberg_marquardt.h"
#include "maths/region_check.h"
#include "maths/row_kernels.h"
#include "services/row_blocks.h"
#include "services/terminal_output.h"

// The vector helpers below are inlined inside this file only; no vector
// crosses a call between differently built code.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

constexpr const char* position = "Subroutine MA_MODELFIT_TILES V0.1";

// Elements x0..x1 of row y (the data's numbering).
struct Run {
  int y, x0, x1;
};
using Runs = std::vector<Run>;

// Sorted by row then X, overlapping or touching runs of a row joined.
Runs joined(Runs runs) {
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
    return a.y != b.y ? a.y < b.y : a.x0 < b.x0;
  });
  Runs out;
  for (const Run& r : runs) {
    if (!out.empty() && out.back().y == r.y && r.x0 <= out.back().x1 + 1)
      out.back().x1 = std::max(out.back().x1, r.x1);
    else
      out.push_back(r);
  }
  return out;
}

// A Jacobian column where it is not 0: its runs, and the values of each
// run from its offset on.
struct Column {
  Runs runs;
  std::vector<std::size_t> offsets;
  std::vector<float> values;
  int y0 = 0, y1 = -1, x0 = 0, x1 = -1;  // the box of the runs
  // Emptied, its memory given back.
  void clear() {
    runs = {};
    offsets = {};
    values = {};
    y0 = x0 = 0;
    y1 = x1 = -1;
  }
  std::size_t size() const { return values.size(); }
};

// Sum of a[i] * b[i] over n entries, in double.
double dot(const float* a, const float* b, std::int64_t n) {
  double sum = 0.0;
  constexpr std::int64_t piece = std::int64_t{1} << 30;
  for (std::int64_t i = 0; i < n; i += piece)
    sum += ma_row_dot(a + i, b + i, static_cast<int>(std::min(piece, n - i)));
  return sum;
}

constexpr int lanes = 16;

// Sum of a[i] * b[i] over a piece of at most 4096 entries, in 32 lanes of
// single precision added in double: each lane sums at most 128 products,
// far within the rounding the difference quotients of a column already
// carry.
MA_CLONES double piece_dot(const float* a, const float* b, int n) {
  constexpr int wide = 32;
  float s[wide] = {};
  int i = 0;
  for (; i + wide <= n; i += wide)
    for (int k = 0; k < wide; ++k) s[k] += a[i + k] * b[i + k];
  for (int k = 0; i < n; ++i, ++k) s[k] += a[i] * b[i];
  double total = 0.0;
  for (int k = 0; k < wide; ++k) total += s[k];
  return total;
}

// Vectors of the compiler's generic extension, with the same lane-by-lane
// arithmetic in every build; inlined inside this file only.
using v8f = float __attribute__((vector_size(32)));
using v8i = int __attribute__((vector_size(32)));
using v8d = double __attribute__((vector_size(64)));

[[gnu::always_inline]] inline void load8(v8f& v, const float* p) { std::memcpy(&v, p, sizeof v); }
[[gnu::always_inline]] inline void store8(float* p, const v8f& v) { std::memcpy(p, &v, sizeof v); }

// Eight residuals from element e: (m - d) [/ w], 0 where use is 0.
template <bool weighted>
[[gnu::always_inline]] inline void residuals8(const float* m, const float* d, const float* w,
                                              const unsigned char* use, v8f& r) {
  v8f mv, dv;
  load8(mv, m);
  load8(dv, d);
  r = mv - dv;
  if constexpr (weighted) {
    v8f wv;
    load8(wv, w);
    r = r / wv;
  }
  const v8i u = {use[0], use[1], use[2], use[3], use[4], use[5], use[6], use[7]};
  r = reinterpret_cast<v8f>(reinterpret_cast<v8i>(r) & (u != 0));
}

// One row of a Jacobian column: with r the residuals of the model m,
// out = (r - f) / h, in one pass over the row; returns the change of the
// sum of squares, sum (r - f)(r + f), summed in sixteen lanes of single
// precision over the row (a change, not the sum itself, so a few digits
// more than its display needs) and returned in double. Without weights w
// is not read.
template <bool weighted>
[[gnu::always_inline]] inline double column_lanes(const float* m, const float* d, const float* w,
                                                  const unsigned char* use, const float* f,
                                                  float h, int n, float* out) {
  v8f s0 = {}, s1 = {};
  const v8f hv = {h, h, h, h, h, h, h, h};
  int e = 0;
  for (; e + lanes <= n; e += lanes) {
    v8f r0, r1, f0, f1;
    residuals8<weighted>(m + e, d + e, w + (weighted ? e : 0), use + e, r0);
    residuals8<weighted>(m + e + 8, d + e + 8, w + (weighted ? e + 8 : 0), use + e + 8, r1);
    load8(f0, f + e);
    load8(f1, f + e + 8);
    const v8f c0 = r0 - f0, c1 = r1 - f1;
    s0 += c0 * (r0 + f0);
    s1 += c1 * (r1 + f1);
    store8(out + e, c0 / hv);
    store8(out + e + 8, c1 / hv);
  }
  float tail[lanes] = {};
  for (int k = 0; e < n; ++e, ++k) {
    float r = m[e] - d[e];
    if constexpr (weighted) r /= w[e];
    r = use[e] != 0 ? r : 0.0f;
    const float c = r - f[e];
    tail[k] = c * (r + f[e]);
    out[e] = c / h;
  }
  double total = 0.0;
  for (int k = 0; k < 8; ++k) total += static_cast<double>(s0[k] + tail[k]);
  for (int k = 0; k < 8; ++k) total += static_cast<double>(s1[k] + tail[k + 8]);
  return total;
}

MA_CLONES double column_row(const float* m, const float* d, const float* w,
                            const unsigned char* use, const float* f, float h, int n, float* out) {
  return w != nullptr ? column_lanes<true>(m, d, w, use, f, h, n, out)
                      : column_lanes<false>(m, d, w, use, f, h, n, out);
}

// The residuals of one row, (model - data) [/ weight] and 0 where the
// element takes no part; returns their sum of squares in sixteen lanes.
template <bool weighted>
[[gnu::always_inline]] inline double residual_lanes(const float* m, const float* d,
                                                    const float* w, const unsigned char* use,
                                                    int n, float* out) {
  v8d s0 = {}, s1 = {};
  int e = 0;
  for (; e + lanes <= n; e += lanes) {
    v8f r0, r1;
    residuals8<weighted>(m + e, d + e, w + (weighted ? e : 0), use + e, r0);
    residuals8<weighted>(m + e + 8, d + e + 8, w + (weighted ? e + 8 : 0), use + e + 8, r1);
    const v8d a0 = __builtin_convertvector(r0, v8d), a1 = __builtin_convertvector(r1, v8d);
    s0 += a0 * a0;
    s1 += a1 * a1;
    store8(out + e, r0);
    store8(out + e + 8, r1);
  }
  double tail[lanes] = {};
  for (int k = 0; e < n; ++e, ++k) {
    float r = m[e] - d[e];
    if constexpr (weighted) r /= w[e];
    r = use[e] != 0 ? r : 0.0f;
    tail[k] = static_cast<double>(r) * r;
    out[e] = r;
  }
  double total = 0.0;
  for (int k = 0; k < 8; ++k) total += s0[k] + tail[k];
  for (int k = 0; k < 8; ++k) total += s1[k] + tail[k + 8];
  return total;
}

MA_CLONES double residual_row(const float* m, const float* d, const float* w,
                              const unsigned char* use, int n, float* out) {
  return w != nullptr ? residual_lanes<true>(m, d, w, use, n, out)
                      : residual_lanes<false>(m, d, w, use, n, out);
}

// The dot product of two columns over the elements they share.
double column_dot(const Column& a, const Column& b) {
  if (a.y1 < b.y0 || b.y1 < a.y0 || a.x1 < b.x0 || b.x1 < a.x0) return 0.0;
  double sum = 0.0;
  std::size_t i = 0, j = 0;
  while (i < a.runs.size() && j < b.runs.size()) {
    const Run& ra = a.runs[i];
    const Run& rb = b.runs[j];
    if (ra.y != rb.y) {
      (ra.y < rb.y ? i : j)++;
      continue;
    }
    const int lo = std::max(ra.x0, rb.x0), hi = std::min(ra.x1, rb.x1);
    if (lo <= hi)
      sum += dot(a.values.data() + a.offsets[i] + (lo - ra.x0),
                 b.values.data() + b.offsets[j] + (lo - rb.x0), hi - lo + 1);
    (ra.x1 < rb.x1 ? i : j)++;
  }
  return sum;
}

// A column-major matrix of `rows` rows over a vector's storage (the vector
// may be resized while the view lives).
template <class T>
struct ColumnMajor {
  ColumnMajor(std::vector<T>& values, int row_count) : a(values), rows(row_count) {}
  std::vector<T>& a;
  int rows;
  T& operator()(int i, int j) const {
    return a[static_cast<std::size_t>(i) + static_cast<std::size_t>(rows) * j];
  }
};

// Pivoted Cholesky factor of the n x n symmetric matrix a (column-major,
// overwritten): at each step the largest remaining diagonal, until none is
// above `floor`. Returns the rank; R (n x n, upper, rows from the rank on
// 0) into r, the order of the columns into pivots.
int pivoted_cholesky(std::vector<double>& a, int n, double floor, int* pivots,
                     std::vector<double>& r) {
  const ColumnMajor A{a, n}, R{r, n};
  r.assign(static_cast<std::size_t>(n) * n, 0.0);
  for (int j = 0; j < n; ++j) pivots[j] = j;
  for (int j = 0; j < n; ++j) {
    int q = j;
    for (int k = j + 1; k < n; ++k)
      if (A(k, k) > A(q, q)) q = k;
    if (!(A(q, q) > floor)) return j;
    if (q != j) {
      for (int i = 0; i < n; ++i) std::swap(A(i, j), A(i, q));
      for (int i = 0; i < n; ++i) std::swap(A(j, i), A(q, i));
      std::swap(pivots[j], pivots[q]);
      for (int i = 0; i < j; ++i) std::swap(R(i, j), R(i, q));
    }
    const double d = std::sqrt(A(j, j));
    R(j, j) = d;
    for (int k = j + 1; k < n; ++k) R(j, k) = A(j, k) / d;
    for (int k = j + 1; k < n; ++k)
      for (int l = k; l < n; ++l) {
        A(k, l) -= R(j, k) * R(j, l);
        A(l, k) = A(k, l);
      }
  }
  return n;
}

// One element of a column from its forward and backward differences. Where
// the model steps (an element that enters or leaves a feature's cut-off),
// one of them holds the step over the difference, far beyond the slope; a
// near-round Gaussian's angle, whose slope is small, moves its cut the
// most. Two that agree within a factor 2, of one sign, give their mean,
// the slope at the point; otherwise the smaller.
inline float either(float forward, float backward) {
  const float a = std::fabs(forward), b = std::fabs(backward);
  if (a <= 2.0f * b && b <= 2.0f * a)
    return 0.5f * (forward + backward);
  return a <= b ? forward : backward;
}

// Column c (forward) made of either side with b (backward, over runs that
// cover c's): an element b does not hold is 0 there.
void either_side(Column& c, const Column& b) {
  std::size_t j = 0;
  for (std::size_t q = 0; q < c.runs.size(); ++q) {
    const Run& run = c.runs[q];
    float* v = c.values.data() + c.offsets[q];
    for (int x = run.x0; x <= run.x1; ++x) {
      while (j < b.runs.size() &&
             (b.runs[j].y < run.y || (b.runs[j].y == run.y && b.runs[j].x1 < x)))
        ++j;
      const bool held = j < b.runs.size() && b.runs[j].y == run.y && b.runs[j].x0 <= x;
      const float other =
          held ? b.values[b.offsets[j] + static_cast<std::size_t>(x - b.runs[j].x0)] : 0.0f;
      v[x - run.x0] = either(v[x - run.x0], other);
    }
  }
}

class TiledRoad final : public ma_fit_road {
 public:
  TiledRoad(const ma_fit_problem& fit, model_changes_function changes, model_reach_function reach,
            std::int64_t values)
      : fit_(fit), changes_(changes), reach_(reach), width_(fit.xendelm - fit.xstrelm + 1),
        height_(fit.yendelm - fit.ystrelm + 1),
        r_(static_cast<std::size_t>(fit.nvar) * fit.nvar, 0.0f),
        dense_(static_cast<std::size_t>(fit.nvar), 0), columns_(static_cast<std::size_t>(fit.nvar)) {
    budget_ = values > 0 ? values : std::max<std::int64_t>(std::int64_t{1} << 20, length() / 2);
    for (int i = 0; i < fit.npar; ++i)
      if (fit.varied(i)) varied_.push_back(i);
    // Which elements take part, once for the fit.
    use_.resize(static_cast<std::size_t>(length()));
    for (int y = fit.ystrelm; y <= fit.yendelm; ++y)
      taking_part(ma_index(fit.xmaxdat, fit.xstrelm, y), use_.data() + row_offset(y));
  }

  std::int64_t length() const override { return std::int64_t{width_} * height_; }
  // The elements that take part.
  std::int64_t counted() const {
    std::int64_t n = 0;
    for (unsigned char u : use_) n += u;
    return n;
  }
  float* r() override { return r_.data(); }
  std::int64_t ld() const override { return fit_.nvar; }
  // The root of the sum of squares the evaluation formed, for its own
  // residuals.
  float norm(const float* residuals, int& status) override {
    if (residuals == evaluated_) return static_cast<float>(std::sqrt(evaluated_sum_));
    float value = 0.0f;
    ma_euclideannorm(length(), length(), residuals, value, status);
    return value;
  }

  void evaluate(float* parameters, const float* start_values, int& termination, float* model,
                float* residuals, float& sum_squares, int& status) override {
    if (!ma_region_ok("Subroutine MA_MODELRESID V0.5", fit_.xmaxdat, fit_.ymaxdat, fit_.xstrelm,
                      fit_.ystrelm, fit_.xendelm, fit_.yendelm, status))
      return;
    ma_call_model(fit_, parameters, start_values, fit_.xstrelm, fit_.ystrelm, fit_.xendelm,
                  fit_.yendelm, model, fit_.xmaxdat, fit_.ymaxdat, true, termination, status);
    const double sum = reduce_row_blocks<double>(
        fit_.ystrelm, fit_.yendelm, row_block_rows(static_cast<std::size_t>(width_) * 12), 0.0,
        [&](int y0, int y1) {
          double s = 0.0;
          for (int y = y0; y <= y1; ++y) {
            const std::ptrdiff_t i = ma_index(fit_.xmaxdat, fit_.xstrelm, y);
            s += residual_row(model + i, fit_.data + i, fit_.weight_flag ? fit_.weights + i : nullptr,
                              use_.data() + row_offset(y), width_, residuals + row_offset(y));
          }
          return s;
        },
        [](double a, double b) { return a + b; });
    sum_squares = static_cast<float>(sum);
    evaluated_sum_ = sum;
    if (fit_.info_level >= 2)
      io_write("INFO: Sum of squares = " + ma_format_g14(sum_squares), status);
    // The model array is now this evaluation everywhere.
    evaluated_ = residuals;
    dirty_.clear();
    dirty_whole_ = false;
  }

  void linearise(float* parameters, const float* start_values, const float* f, int& termination,
                 float* model, float& sum_squares, int& num_evaluations, const float* step_limits,
                 float* steps_used, const float* least_steps, float* model_sizes, int* pivots,
                 float* column_norms, float* qtf, float*, float*, float*, int& status) override {
    const int n = fit_.nvar;
    // The model array holds the evaluation of f only when f was the last one.
    if (f != evaluated_) dirty_whole_ = true;
    std::vector<double> a(static_cast<std::size_t>(n) * n, 0.0), g(static_cast<std::size_t>(n), 0.0);
    const ColumnMajor A{a, n};
    double ff = evaluated_sum_;
    if (f != evaluated_) {
      ff = 0.0;
      for (std::int64_t i = 0; i < length(); ++i) ff += static_cast<double>(f[i]) * f[i];
    }
    std::vector<double> change(static_cast<std::size_t>(n), 0.0);
    std::vector<char> done(static_cast<std::size_t>(n), 0);
    std::vector<float> steps(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
      steps[k] = ma_difference_step(fit_, parameters[varied_[k]],
                                    step_limits ? step_limits + k : nullptr,
                                    least_steps ? least_steps[k] : 0.0f);
      if (steps_used) steps_used[k] = steps[k];
    }
    auto report = [&] {
      if (fit_.info_level < 2) return;
      for (int k = 0; k < n; ++k)
        if (done[k])
          io_write("INFO: Sum of squares = " + ma_format_g14(static_cast<float>(ff + change[k])),
                   status);
    };

    // What the model tells of each column's reach decides, the first time,
    // whether it is held: while the values held stay within the budget.
    std::int64_t left = budget_;
    if (!classified_) {
      classified_ = true;
      std::int64_t reserved = 0;
      for (int k = 0; k < n && reach_ != nullptr; ++k) {
        boxes_.clear();
        if (!reach_(fit_.arguments[0], varied_[k], boxes_)) continue;
        std::int64_t area = 0;
        for (const Run& run : joined(written_runs())) area += run.x1 - run.x0 + 1;
        if (reserved + area > budget_) dense_[k] = 1;
        else reserved += area;
      }
    }
    // Columns of limited reach, each from one call over the whole region.
    int last = -1;
    for (int k = 0; k < n; ++k) {
      columns_[k].clear();
      if (dense_[k]) continue;
      const int j = varied_[k];
      const float t = parameters[j];
      const Runs reach = trial(parameters, start_values, j, t + steps[k], dirty_, dirty_whole_,
                               model, termination, num_evaluations, status);
      if (termination != 0 || status != st_good_value) return report();
      Column& c = columns_[k];
      bool held = true;
      change[k] = form_column(model, f, steps[k], reach, left, c, held);
      if (model_sizes) model_sizes[k] = model_size(f, c.runs);
      done[k] = 1;
      last = k;
      dirty_ = c.runs;
      dirty_whole_ = false;
      if (two_sided_ && held) {
        // The difference backwards, over what the forward one reached and
        // what this call changed; the model array is then that trial's.
        const float back = t - (t - steps[k]);
        const Runs behind = trial(parameters, start_values, j, t - steps[k], c.runs, false, model,
                                  termination, num_evaluations, status);
        if (termination != 0 || status != st_good_value) return report();
        Column b;
        bool all = true;
        form_column(model, f, -back, behind, length(), b, all);
        either_side(c, b);
        dirty_ = b.runs;
      }
      if (!held) {
        // Beyond the budget: formed band by band from now on, from this
        // linearisation on, where its change and its evaluation are counted.
        dense_[k] = 1;
        c.clear();
        change[k] = 0.0;
        --num_evaluations;
      } else {
        left -= static_cast<std::int64_t>(c.size());
      }
    }

    // Columns of wide reach, band of rows by band of rows.
    std::vector<int> wide;
    for (int k = 0; k < n; ++k)
      if (dense_[k]) wide.push_back(k);
    if (!wide.empty()) {
      if (model_sizes) {
        const float whole = model_size(f, whole_runs());
        for (int k : wide) model_sizes[k] = whole;
      }
      const int nd = static_cast<int>(wide.size());
      const std::int64_t row = width_;
      const int band = static_cast<int>(std::clamp<std::int64_t>(
          (std::int64_t{1} << 21) / (row * (nd + 1)), 1, height_));
      // Kept from one linearisation to the next: written before read.
      const auto size = static_cast<std::size_t>(row * band);
      if (scratch_.size() < size) scratch_.resize(size);
      if (band_values_.size() < size * nd) band_values_.resize(size * nd);
      std::vector<float>& scratch = scratch_;
      std::vector<float>& values = band_values_;
      for (int yb = fit_.ystrelm; yb <= fit_.yendelm; yb += band) {
        const int ye = std::min(fit_.yendelm, yb + band - 1);
        const std::int64_t count = row * (ye - yb + 1);
        for (int d = 0; d < nd; ++d) {
          const int k = wide[d];
          const int j = varied_[k];
          const float t = parameters[j];
          // The band's model with the parameter at `at`, into scratch.
          const auto band_trial = [&](float at) {
            parameters[j] = at;
            ma_call_model(fit_, parameters, start_values, fit_.xstrelm, yb, fit_.xendelm, ye,
                          scratch.data(), width_, band, false, termination, status);
            parameters[j] = t;
            return termination == 0 && status == st_good_value;
          };
          if (!band_trial(t + steps[k])) {
            num_evaluations += d + 1;
            return report();
          }
          float* out = values.data() + static_cast<std::size_t>(row * band) * d;
          double moved = 0.0;
          // The band's model is numbered from its first element.
          for (int y = yb; y <= ye; ++y)
            moved += column(scratch.data() + static_cast<std::size_t>(y - yb) * row, y,
                            fit_.xstrelm, width_, f, steps[k],
                            out + static_cast<std::size_t>(y - yb) * row);
          change[k] += moved;
          if (two_sided_) {
            const float back = t - (t - steps[k]);
            if (!band_trial(t - steps[k])) {
              num_evaluations += d + 1;
              return report();
            }
            behind_.resize(static_cast<std::size_t>(row));
            for (int y = yb; y <= ye; ++y) {
              float* forward = out + static_cast<std::size_t>(y - yb) * row;
              column(scratch.data() + static_cast<std::size_t>(y - yb) * row, y, fit_.xstrelm,
                     width_, f, -back, behind_.data());
              for (int e = 0; e < width_; ++e) forward[e] = either(forward[e], behind_[e]);
            }
          }
        }
        const float* fb = f + row_offset(yb);
        // Their products a piece at a time, so that the pieces of every
        // column stay in the nearest cache.
        constexpr std::int64_t piece = 2048;
        for (std::int64_t p0 = 0; p0 < count; p0 += piece) {
          const int len = static_cast<int>(std::min(piece, count - p0));
          for (int d = 0; d < nd; ++d) {
            const float* cd = values.data() + static_cast<std::size_t>(row * band) * d + p0;
            const int k = wide[d];
            g[k] += piece_dot(cd, fb + p0, len);
            for (int e = d; e < nd; ++e)
              A(k, wide[e]) += piece_dot(
                  cd, values.data() + static_cast<std::size_t>(row * band) * e + p0, len);
          }
        }
        for (int d = 0; d < nd; ++d) {
          const float* cd = values.data() + static_cast<std::size_t>(row * band) * d;
          const int k = wide[d];
          // With the columns of limited reach, over their runs in the band.
          for (int l = 0; l < n; ++l) {
            const Column& c = columns_[l];
            if (dense_[l] || c.y1 < yb || c.y0 > ye) continue;
            double sum = 0.0;
            for (std::size_t q = 0; q < c.runs.size(); ++q) {
              const Run& run = c.runs[q];
              if (run.y < yb || run.y > ye) continue;
              sum += dot(cd + static_cast<std::size_t>(run.y - yb) * row + (run.x0 - fit_.xstrelm),
                         c.values.data() + c.offsets[q], run.x1 - run.x0 + 1);
            }
            A(std::min(k, l), std::max(k, l)) += sum;
          }
        }
      }
      for (int k : wide) {
        done[k] = 1;
        last = std::max(last, k);
      }
      num_evaluations += two_sided_ ? 2 * nd : nd;
    }
    report();
    if (last >= 0) sum_squares = static_cast<float>(ff + change[last]);

    // The products of the columns of limited reach.
    for (int k = 0; k < n; ++k) {
      if (dense_[k]) continue;
      const Column& c = columns_[k];
      double gk = 0.0;
      for (std::size_t q = 0; q < c.runs.size(); ++q) {
        const Run& run = c.runs[q];
        gk += dot(c.values.data() + c.offsets[q], f + row_offset(run.y) + (run.x0 - fit_.xstrelm),
                  run.x1 - run.x0 + 1);
      }
      g[k] = gk;
      A(k, k) = column_dot(c, c);
      for (int l = k + 1; l < n; ++l)
        if (!dense_[l]) A(k, l) = column_dot(c, columns_[l]);
    }
    for (int j = 0; j < n; ++j)
      for (int i = j + 1; i < n; ++i) A(i, j) = A(j, i);
    normal_ = a;
    gradient_ = g;
    factor(a, g, pivots, column_norms, qtf);
  }

  // From now on each column is taken forwards and backwards, and each of
  // its elements from the two differences (see either).
  void take_both_sides() { two_sided_ = true; }

  // J^T J of the last linearisation (n x n, column-major, both triangles).
  const std::vector<double>& normal_matrix() const { return normal_; }
  // J^T f of the last linearisation.
  const std::vector<double>& gradient() const { return gradient_; }

 private:
  std::int64_t row_offset(int y) const { return std::int64_t{y - fit_.ystrelm} * width_; }

  // The elements of one row of the region from data offset `first` that
  // take part (fit.counts): 1, else 0.
  void taking_part(std::ptrdiff_t first, unsigned char* u) const {
    const float* d = fit_.data + first;
    for (int e = 0; e < width_; ++e) u[e] = std::isfinite(d[e]) ? 1 : 0;
    if (fit_.mask_flag) {
      const auto* m = reinterpret_cast<const unsigned char*>(fit_.mask) + first;
      for (int e = 0; e < width_; ++e) u[e] &= static_cast<unsigned char>(~m[e] & 1u);
    }
    if (fit_.weight_flag) {
      const float* w = fit_.weights + first;
      for (int e = 0; e < width_; ++e) u[e] &= w[e] > 0.0f ? 1 : 0;
    }
  }

  // The model with parameter j at `at`, which is then put back: the runs
  // the call may have changed, with `before` (those where the model array
  // differs from the evaluation of f before the call), joined; the whole
  // region without a changes function or with `whole`.
  Runs trial(float* parameters, const float* start_values, int j, float at, const Runs& before,
             bool whole, float* model, int& termination, int& num_evaluations, int& status) {
    const float t = parameters[j];
    parameters[j] = at;
    ma_call_model(fit_, parameters, start_values, fit_.xstrelm, fit_.ystrelm, fit_.xendelm,
                  fit_.yendelm, model, fit_.xmaxdat, fit_.ymaxdat, true, termination, status);
    parameters[j] = t;
    ++num_evaluations;
    if (termination != 0 || status != st_good_value) return {};
    if (whole || changes_ == nullptr) return joined(whole_runs());
    boxes_.clear();
    changes_(fit_.arguments[0], boxes_);
    Runs reach = written_runs();
    reach.insert(reach.end(), before.begin(), before.end());
    return joined(std::move(reach));
  }

  Runs whole_runs() const {
    Runs runs;
    runs.reserve(static_cast<std::size_t>(height_));
    for (int y = fit_.ystrelm; y <= fit_.yendelm; ++y) runs.push_back({y, fit_.xstrelm, fit_.xendelm});
    return runs;
  }

  // The boxes the model function reported, clipped to the region.
  Runs written_runs() const {
    Runs runs;
    for (const ma_model_box& b : boxes_) {
      const int x0 = std::max(b.x0, fit_.xstrelm), x1 = std::min(b.x1, fit_.xendelm);
      const int y0 = std::max(b.y0, fit_.ystrelm), y1 = std::min(b.y1, fit_.yendelm);
      for (int y = y0; x0 <= x1 && y <= y1; ++y) runs.push_back({y, x0, x1});
    }
    return runs;
  }

  // The norm of the model, divided as the residuals are, over the runs:
  // f plus the data there.
  float model_size(const float* f, const Runs& runs) const {
    double sum = 0.0;
    for (const Run& run : runs) {
      const std::ptrdiff_t first = ma_index(fit_.xmaxdat, run.x0, run.y);
      const std::int64_t at = row_offset(run.y) + (run.x0 - fit_.xstrelm);
      for (int e = 0; e <= run.x1 - run.x0; ++e) {
        if (use_[static_cast<std::size_t>(at + e)] == 0) continue;
        const float d = fit_.weight_flag ? fit_.data[first + e] / fit_.weights[first + e]
                                         : fit_.data[first + e];
        const double m = static_cast<double>(f[at + e]) + d;
        sum += m * m;
      }
    }
    return static_cast<float>(std::sqrt(sum));
  }

  // The column values (r - f) / h of elements x0..x0 + n - 1 of row y,
  // whose model values start at m; returns sum r^2 - f^2 over them.
  double column(const float* m, int y, int x0, int n, const float* f, float h, float* out) const {
    const std::ptrdiff_t first = ma_index(fit_.xmaxdat, x0, y);
    const std::int64_t at = row_offset(y) + (x0 - fit_.xstrelm);
    return column_row(m, fit_.data + first, fit_.weight_flag ? fit_.weights + first : nullptr,
                      use_.data() + at, f + at, h, n, out);
  }

  // Column (r - f) / h over the runs, trimmed to its elements that are not
  // 0 at either end of each run; returns the change of the sum of squares.
  // Its values are held while they number at most `limit` (`held` false
  // beyond); its runs are found whatever their number.
  double form_column(const float* model, const float* f, float h, const Runs& reach,
                     std::int64_t limit, Column& c, bool& held) {
    double change = 0.0;
    held = true;
    for (const Run& run : reach) {
      const int n = run.x1 - run.x0 + 1;
      row_.resize(static_cast<std::size_t>(n));
      float* row = row_.data();
      change += column(model + ma_index(fit_.xmaxdat, run.x0, run.y), run.y, run.x0, n, f, h, row);
      int lo = 0, hi = n - 1;
      while (lo <= hi && row[lo] == 0.0f) ++lo;
      while (hi >= lo && row[hi] == 0.0f) --hi;
      if (lo > hi) continue;
      c.runs.push_back({run.y, run.x0 + lo, run.x0 + hi});
      if (held && static_cast<std::int64_t>(c.values.size()) + (hi - lo + 1) > limit) {
        held = false;
        c.values = {};
        c.offsets = {};
      }
      if (held) {
        c.offsets.push_back(c.values.size());
        c.values.insert(c.values.end(), row + lo, row + hi + 1);
      }
      if (c.y1 < c.y0) {
        c.y0 = c.y1 = run.y;
        c.x0 = run.x0 + lo;
        c.x1 = run.x0 + hi;
      } else {
        c.y1 = run.y;
        c.x0 = std::min(c.x0, run.x0 + lo);
        c.x1 = std::max(c.x1, run.x0 + hi);
      }
    }
    return change;
  }

  // Pivoted Cholesky factor of J^T J: at each step the column of largest
  // remaining norm; a column with nothing left ends the factor, R's rows
  // from it on are 0 (so the iteration sees a singular R, as after QR).
  void factor(std::vector<double>& a, const std::vector<double>& g, int* pivots,
              float* column_norms, float* qtf) {
    const int n = fit_.nvar;
    const ColumnMajor A{a, n};
    for (int j = 0; j < n; ++j)
      column_norms[j] = static_cast<float>(std::sqrt(std::max(A(j, j), 0.0)));
    const int rank = pivoted_cholesky(a, n, 0.0, pivots, rd_);
    const ColumnMajor Rd{rd_, n};
    const ColumnMajor R{r_, n};
    // Q^T f = R^-T P^T g over the leading part; 0 beyond it.
    std::vector<double> y(static_cast<std::size_t>(n), 0.0);
    for (int j = 0; j < rank; ++j) {
      double sum = g[pivots[j]];
      for (int i = 0; i < j; ++i) sum -= Rd(i, j) * y[i];
      y[j] = sum / Rd(j, j);
    }
    for (int j = 0; j < n; ++j) {
      qtf[j] = static_cast<float>(y[j]);
      for (int i = 0; i < n; ++i) R(i, j) = i <= j ? static_cast<float>(Rd(i, j)) : 0.0f;
    }
  }

  const ma_fit_problem& fit_;
  model_changes_function changes_;
  model_reach_function reach_;
  int width_, height_;
  std::vector<float> r_;
  std::vector<char> dense_;  // kept from one linearisation to the next
  std::vector<Column> columns_;
  std::vector<int> varied_;
  std::int64_t budget_ = 0;  // values the columns of limited reach may hold
  // Where the model array may differ from the evaluation of f.
  Runs dirty_;
  bool dirty_whole_ = true;
  const float* evaluated_ = nullptr;
  double evaluated_sum_ = 0.0;  // its sum of squares
  std::vector<unsigned char> use_;  // 1 where the element takes part
  bool classified_ = false;
  bool two_sided_ = false;
  std::vector<float> row_, scratch_, band_values_, behind_;
  std::vector<ma_model_box> boxes_;
  std::vector<double> rd_, normal_, gradient_;
};

ma_fit_problem problem_of(const ma_tiled_fit& t) {
  ma_fit_problem fit;
  fit.info_level = t.info_level;
  fit.function = t.function;
  fit.mask_flag = t.mask_flag;
  fit.weight_flag = t.weight_flag;
  fit.data_flag = true;
  fit.xmaxdat = t.xmaxdat;
  fit.ymaxdat = t.ymaxdat;
  fit.data = t.data;
  fit.mask = t.mask;
  fit.weights = t.weights;
  fit.xstrelm = t.xstrelm;
  fit.ystrelm = t.ystrelm;
  fit.xendelm = t.xendelm;
  fit.yendelm = t.yendelm;
  fit.scaling_mode = 1;
  fit.max_fun_calls = t.max_fun_calls;
  fit.tolerance = t.tolerance;
  fit.step_bound_factor = t.step_bound_factor;
  fit.difference_step = t.difference_step;
  fit.arguments = t.arguments;
  fit.npar = t.npar;
  fit.constraints = t.constraints;
  fit.parameter_scales = t.parameter_scales;
  fit.xmaxmod = t.xmaxdat;
  fit.ymaxmod = t.ymaxdat;
  fit.model_in_data_pixels = true;
  fit.own_units = true;
  for (int i = 0; i < t.npar; ++i) fit.nvar += fit.varied(i);
  return fit;
}

// The work vectors of one fit on the tiled road.
struct TiledWork {
  // The residual vectors are written whole before they are read.
  std::unique_ptr<float[]> residuals, trial;
  std::vector<float> start, trial_parameters, scaling, qtf, w1, w2, w3;
  std::vector<int> pivots;
  ma_fit_work work{};
  bool obtain(const ma_fit_problem& fit, std::int64_t length) {
    try {
      const auto m = static_cast<std::size_t>(length);
      const auto n = static_cast<std::size_t>(fit.nvar);
      const auto p = static_cast<std::size_t>(fit.npar);
      residuals = std::make_unique_for_overwrite<float[]>(m);
      trial = std::make_unique_for_overwrite<float[]>(std::max(m, n));
      start.resize(p);
      trial_parameters.resize(p);
      for (std::vector<float>* v : {&scaling, &qtf, &w1, &w2, &w3}) v->resize(n);
      pivots.resize(n);
    } catch (const std::bad_alloc&) {
      return false;
    }
    work = {start.data(), trial_parameters.data(), residuals.get(), trial.get(), nullptr,
            pivots.data(), scaling.data(), qtf.data(), w1.data(), w2.data(), w3.data()};
    return true;
  }
};

}  // namespace

void ma_modelfit_tiles(const ma_tiled_fit& tiled, float* parameters, float* model, int& fit_result,
                       int& num_evaluations, float& sum_squares, int& status) {
  if (!ma_region_ok(position, tiled.xmaxdat, tiled.ymaxdat, tiled.xstrelm, tiled.ystrelm,
                    tiled.xendelm, tiled.yendelm, status))
    return;
  if (tiled.max_fun_calls < 1) {
    ma_write_stdout("max_fun_calls = " + ma_format_int(tiled.max_fun_calls, 10));
    ma_fail(ma_bad_xinteger, position, status);
    return;
  }
  ma_fit_problem fit = problem_of(tiled);
  if (fit.nvar == 0) {
    fit_result = ma_fit_nothing_varied;
    return;
  }
  {
    std::unique_ptr<TiledRoad> road;
    try {
      road = std::make_unique<TiledRoad>(fit, tiled.changes, tiled.reach, tiled.column_values);
    } catch (const std::bad_alloc&) {
      st_set(io_no_memory, position, status);
      fit_result = ma_fit_no_memory;
      return;
    }
    fit.ndata = road->counted();
    if (fit.nvar > fit.ndata) {
      fit_result = ma_fit_too_few_data;
      return;
    }
    TiledWork work;
    if (!work.obtain(fit, road->length())) {
      st_set(io_no_memory, position, status);
      fit_result = ma_fit_no_memory;
      return;
    }
    ma_modelmin(fit, *road, work.work, parameters, model, fit_result, num_evaluations,
                sum_squares, status);
  }
  ma_write_fit_message(fit_result, status);
}

void ma_fit_point(const ma_tiled_fit& tiled, const float* parameters, float* model,
                  float& sum_squares, std::int64_t& ndata, float* errors, int& status,
                  float* cosines) {
  ma_fit_point(tiled, parameters, model, sum_squares, ndata, errors, status, cosines, nullptr);
}

void ma_fit_point(const ma_tiled_fit& tiled, const float* parameters, float* model,
                  float& sum_squares, std::int64_t& ndata, float* errors, int& status,
                  float* cosines, ma_point_step* step) {
  static constexpr const char* point_position = "Subroutine MA_FIT_POINT V0.1";
  if (!ma_region_ok(point_position, tiled.xmaxdat, tiled.ymaxdat, tiled.xstrelm, tiled.ystrelm,
                    tiled.xendelm, tiled.yendelm, status))
    return;
  ma_fit_problem fit = problem_of(tiled);
  fit.info_level = 0;
  const int n = fit.nvar;
  if (step != nullptr) *step = {std::vector<float>(static_cast<std::size_t>(fit.npar), 0.0f), 0.0};
  // The point in normalised units.
  std::vector<float> start(parameters, parameters + fit.npar), at(start);
  for (int i = 0; i < fit.npar; ++i)
    if (fit.varied(i)) at[i] = start[i] / fit.parameter_scales[i];
  TiledRoad road(fit, tiled.changes, tiled.reach, tiled.column_values);
  fit.ndata = road.counted();
  ndata = fit.ndata;
  std::vector<float> f(static_cast<std::size_t>(road.length()));
  int termination = 0;
  road.evaluate(at.data(), start.data(), termination, model, f.data(), sum_squares, status);
  if (errors == nullptr || status != st_good_value) return;
  std::fill(errors, errors + fit.npar, 0.0f);
  if (cosines != nullptr) std::fill(cosines, cosines + fit.npar, 0.0f);
  if (n == 0) return;
  std::vector<int> varied;
  for (int i = 0; i < fit.npar; ++i)
    if (fit.varied(i)) varied.push_back(i);
  auto undefined = [&] {
    for (int i : varied) errors[i] = std::numeric_limits<float>::infinity();
  };
  // A model function that asked to stop gave nothing to judge by; no more
  // residuals than varied parameters leave none for the variance, whatever
  // the sum of squares.
  if (termination != 0 || ndata <= n) return undefined();
  if (sum_squares == 0.0f) return;
  if (!std::isfinite(sum_squares)) return undefined();
  std::vector<int> pivots(static_cast<std::size_t>(n));
  std::vector<float> norms(static_cast<std::size_t>(n)), qtf(static_cast<std::size_t>(n));
  int evaluations = 0;
  float last = 0.0f;
  std::vector<float> steps(static_cast<std::size_t>(n)), least(steps.size()), sizes(steps.size());
  road.linearise(at.data(), start.data(), f.data(), termination, model, last, evaluations,
                 nullptr, steps.data(), nullptr, sizes.data(), pivots.data(), norms.data(),
                 qtf.data(), nullptr, nullptr, nullptr, status);
  if (status != st_good_value) return;
  // Differences the rounding of the model swamps are taken again, wider:
  // no wider than makes the rounding 1/1024 of the change (the engine's
  // least step leaves a far wider margin), for a difference wider than it
  // needs takes in more of the steps of a feature's cut-off, and a near-
  // round Gaussian's angle, whose slope is small, would be taken over a
  // good part of its error.
  constexpr float precision = 2.3842e-7f;
  const float resolved =
      std::min(1.0f, 1024.0f * precision / std::sqrt(std::max(fit.difference_step, precision)));
  auto unresolved = [&] {
    bool any = false;
    for (int k = 0; k < n; ++k) {
      least[k] = ma_least_step(fit, steps[k], norms[k], sizes[k]);
      any = any || ma_step_unresolved(fit, steps[k], least[k]);
      least[k] *= resolved;
    }
    return any;
  };
  // Then, with the least steps the first columns tell, each column from
  // both sides, so that an element the model steps at (a cut-off the
  // difference moves across) leaves no step in it.
  unresolved();
  road.take_both_sides();
  for (int round = 0; termination == 0 && round < 3; ++round) {
    road.linearise(at.data(), start.data(), f.data(), termination, model, last, evaluations,
                   nullptr, steps.data(), least.data(), sizes.data(), pivots.data(), norms.data(),
                   qtf.data(), nullptr, nullptr, nullptr, status);
    if (status != st_good_value) return;
    if (!unresolved()) break;
  }
  const bool stopped = termination != 0;
  // The model array back at the point.
  std::vector<float> again(f.size());
  float ignored = 0.0f;
  termination = 0;
  road.evaluate(at.data(), start.data(), termination, model, again.data(), ignored, status);
  if (status != st_good_value) return;
  if (stopped || termination != 0) return undefined();

  // The cosine of the residuals with each column.
  if (cosines != nullptr && sum_squares > 0.0f) {
    const std::vector<double>& a = road.normal_matrix();
    const std::vector<double>& g = road.gradient();
    const double fnorm = std::sqrt(static_cast<double>(sum_squares));
    for (int k = 0; k < n; ++k) {
      const double column = std::sqrt(a[static_cast<std::size_t>(k) * n + k]);
      if (column > 0.0)
        cosines[varied[k]] = static_cast<float>(std::fabs(g[k]) / (column * fnorm));
    }
  }
  // Judged on J^T J scaled to a unit diagonal, so that neither the units
  // of a parameter nor the size of the others decide: a parameter whose
  // column is a combination of those taken before it, to the accuracy of
  // a column, is not determined by the data; the others are taken with it
  // held. A forward difference of single-precision values holds about half
  // their digits: a part independent of the others below sqrt(single) of
  // the column is no part, and its square is the pivot left.
  std::vector<double> scaled = road.normal_matrix();
  std::vector<double> unit(static_cast<std::size_t>(n));
  const ColumnMajor S{scaled, n};
  for (int j = 0; j < n; ++j) unit[j] = S(j, j) > 0.0 ? 1.0 / std::sqrt(S(j, j)) : 0.0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      S(i, j) = i == j ? (unit[j] > 0.0 ? 1.0 : 0.0) : S(i, j) * unit[i] * unit[j];
  // A column taken with a difference small beside the model it reaches
  // carries the model's rounding, 2^-23 of it, relative to the change: two
  // columns of one shape then differ by that much, and a part independent
  // of the others within four times the roughest column's is no part.
  constexpr double single = 2.3842e-7;
  double rounding = 0.0;
  for (int k = 0; k < n; ++k) {
    const double change = static_cast<double>(steps[k]) * norms[k];
    if (change > 0.0) rounding = std::max(rounding, 1.1921e-7 * sizes[k] / change);
  }
  std::vector<double> rd;
  const int rank =
      pivoted_cholesky(scaled, n, std::max(single, 16.0 * rounding * rounding), pivots.data(), rd);
  const ColumnMajor R{rd, n};
  // Rows of R^-1 over the leading rank x rank block: the diagonal of the
  // scaled (J^T J)^-1 is the sum of squares of each row.
  std::vector<double> inverse(static_cast<std::size_t>(rank) * rank, 0.0);
  const ColumnMajor Ri{inverse, rank};
  for (int j = 0; j < rank; ++j) {
    Ri(j, j) = 1.0 / R(j, j);
    for (int i = j - 1; i >= 0; --i) {
      double sum = 0.0;
      for (int k = i + 1; k <= j; ++k) sum += R(i, k) * Ri(k, j);
      Ri(i, j) = -sum / R(i, i);
    }
  }
  const double variance = static_cast<double>(sum_squares) / static_cast<double>(ndata - n);
  for (int j = 0; j < n; ++j) {
    const int k = pivots[j];
    const int i = varied[k];
    if (j >= rank) {
      errors[i] = std::numeric_limits<float>::infinity();
      continue;
    }
    double diag = 0.0;
    for (int l = j; l < rank; ++l) diag += Ri(j, l) * Ri(j, l);
    errors[i] = static_cast<float>(std::fabs(static_cast<double>(fit.parameter_scales[i])) *
                                   unit[k] * std::sqrt(diag * variance));
  }
  if (step == nullptr || !(variance > 0.0)) return;
  // With b = P^T D g (D the unit scaling, g = J^T f) and R^-1 over the
  // leading rank: y = R^-T b, the predicted reduction y^T y and the scaled
  // step -P R^-1 y.
  const std::vector<double>& g = road.gradient();
  std::vector<double> y(static_cast<std::size_t>(rank), 0.0);
  double reduction = 0.0;
  for (int l = 0; l < rank; ++l) {
    for (int j = 0; j <= l; ++j) y[l] += Ri(j, l) * unit[pivots[j]] * g[pivots[j]];
    reduction += y[l] * y[l];
  }
  for (int j = 0; j < rank; ++j) {
    double w = 0.0;
    for (int l = j; l < rank; ++l) w += Ri(j, l) * y[l];
    const int k = pivots[j];
    const int i = varied[k];
    step->change[i] =
        static_cast<float>(-static_cast<double>(fit.parameter_scales[i]) * unit[k] * w);
  }
  step->reduction = reduction / variance;
}
