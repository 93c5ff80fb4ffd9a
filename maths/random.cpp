#include "maths/random.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "maths/maths_kept.h"
#include "maths/region_check.h"
#include "services/pi.h"
#include "services/row_blocks.h"
#include "services/terminal_output.h"

namespace {

// The three generators: modulus, multiplier, increment. Every product stays
// below 2^31.
constexpr int m1 = 259200, a1 = 7141, c1 = 54773;
constexpr int m2 = 134456, a2 = 8121, c2 = 28411;
constexpr int m3 = 243000, a3 = 4561, c3 = 51349;
constexpr float rm1 = std::bit_cast<float>(0x3681742Eu);  // 1 / 259200
constexpr float rm2 = std::bit_cast<float>(0x36F98E96u);  // 1 / 134456

using RandomState = VsoMathsKept::Random;

int step(int i, int a, int c, int m) { return (a * i + c) % m; }

float table_entry(int i1, int i2) {
  return (static_cast<float>(i1) + static_cast<float>(i2) * rm2) * rm1;
}

void initialise(RandomState& st, int seed) {
  st.initialised = true;
  // Seeds above c1 would make the states negative; reduce them into range.
  int i1 = static_cast<int>((static_cast<std::int64_t>(c1) - seed) % m1);
  if (i1 < 0) i1 += m1;
  i1 = step(i1, a1, c1, m1);
  st.i2 = i1 % m2;
  i1 = step(i1, a1, c1, m1);
  st.i3 = i1 % m3;
  for (float& entry : st.table) {
    i1 = step(i1, a1, c1, m1);
    st.i2 = step(st.i2, a2, c2, m2);
    entry = table_entry(i1, st.i2);
  }
  st.i1 = i1;
}

float rounded(double v) { return static_cast<float>(v); }

// A uniform deviate drawn with the Poisson seed.
float uniform(int& status) { return ma_rand1(vso_maths_kept().random.poisson_seed, status); }

// A standard normal deviate (Box-Muller); a first deviate of exactly 0 is
// drawn again, since its logarithm is infinite.
float normal_deviate(int& status) {
  float u1 = uniform(status);
  while (!(u1 > 0.0f)) u1 = uniform(status);
  const float u2 = uniform(status);
  const float log_u1 = rounded(std::log(static_cast<double>(u1)));
  return rounded(std::sqrt(static_cast<double>(-2.0f * log_u1))) *
         rounded(std::cos(static_cast<double>(u2 * vso_two_pi_nearest)));
}

// Whole part of a non-negative value, 0 for a negative one.
float whole_or_zero(float v) { return v < 0.0f ? 0.0f : std::trunc(v); }

// A Poisson deviate of the mean lambda >= 0, as a real (means beyond the
// integer range stay representable).
float poisson_value(float lambda, int& status) {
  if (lambda < 30.0f) {
    const float limit = rounded(std::exp(static_cast<double>(-lambda)));
    int k = 0;
    float p = uniform(status);
    while (p > limit) {
      p *= uniform(status);
      ++k;
    }
    return static_cast<float>(k);
  }
  const float root = rounded(std::sqrt(static_cast<double>(lambda)));
  auto square_root_transform = [root](float z) {
    const float t = z * 0.5f + root;
    return whole_or_zero(t * t - 0.33f + 0.5f);
  };
  if (lambda < 87.0f) return square_root_transform(normal_deviate(status));
  if (lambda < 500.0f) {
    // Ratio of uniforms.
    float u = 0.0f, v = 0.0f;
    for (;;) {
      u = uniform(status);
      v = (uniform(status) * 2.0f - 1.0f) * 0.8577639f;
      if (u > 0.0f && v * v / (4.0f * u * u) <= -rounded(std::log(static_cast<double>(u))))
        break;
    }
    return square_root_transform(v / u);
  }
  return whole_or_zero(root * normal_deviate(status) + lambda + 0.5f);
}

// ---- The noise of a region: exact Poisson deviates from a generator of
// each row (splitmix64), the transformed rejection with squeeze for means of
// 10 and more (Hoermann 1993), the multiplication method below.

std::uint64_t mix64(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

class RowGenerator {
 public:
  // The start of a row's stream is a hash of the call key and the row, so
  // neighbouring rows do not share a stretch of one sequence.
  RowGenerator(std::uint64_t key, int row)
      : state_(mix64(key ^ mix64(static_cast<std::uint64_t>(row) + 0x632BE59BD9B4E019ull))) {}
  // Uniform in [0, 1), 53 bits.
  double uniform() {
    state_ += 0x9E3779B97F4A7C15ull;
    return static_cast<double>(mix64(state_) >> 11) * 0x1.0p-53;
  }

 private:
  std::uint64_t state_;
};

// ln k! for whole k >= 0: a table to 15, Stirling's series beyond (error
// below 1e-13 there).
double log_factorial(double k) {
  static const std::array<double, 16> table = [] {
    std::array<double, 16> t{};
    double sum = 0.0;
    for (int i = 1; i < 16; ++i) t[i] = sum += std::log(static_cast<double>(i));
    return t;
  }();
  if (k < 16.0) return table[static_cast<std::size_t>(k)];
  const double n = k + 1.0, r = 1.0 / n, r2 = r * r;
  return (n - 0.5) * std::log(n) - n + 0.91893853320467274178 +
         r * (1.0 / 12.0 - r2 * (1.0 / 360.0 - r2 / 1260.0));
}

// Beyond this mean the normal approximation is exact to well below the
// resolution of a float result.
constexpr double normal_limit = 1.0e10;

double poisson_deviate(double lambda, RowGenerator& g) {
  if (lambda < 10.0) {
    const double limit = std::exp(-lambda);
    double p = g.uniform();
    int k = 0;
    while (p > limit) {
      p *= g.uniform();
      ++k;
    }
    return k;
  }
  const double root = std::sqrt(lambda);
  if (lambda >= normal_limit) {
    const double u1 = 1.0 - g.uniform(), u2 = g.uniform();
    const double z = std::sqrt(-2.0 * std::log(u1)) * std::cos(vso_two_pi_d * u2);
    return std::max(0.0, std::floor(lambda + root * z + 0.5));
  }
  const double b = 0.931 + 2.53 * root;
  const double a = -0.059 + 0.02483 * b;
  const double vr = 0.9277 - 3.6224 / (b - 2.0);
  for (;;) {
    const double u = g.uniform() - 0.5;
    const double v = g.uniform();
    const double us = 0.5 - std::fabs(u);
    const double k = std::floor((2.0 * a / us + b) * u + lambda + 0.43);
    if (us >= 0.07 && v <= vr) return k;
    if (!(k >= 0.0) || (us < 0.013 && v > us)) continue;
    const double inverse_alpha = 1.1239 + 1.1328 / (b - 3.4);
    if (std::log(v * inverse_alpha / (a / (us * us) + b)) <=
        -lambda + k * std::log(lambda) - log_factorial(k))
      return k;
  }
}

}  // namespace

float ma_rand1(int& seed, int& status) {
  if (st_bad("Subroutine Ma_rand1 V0.3", status)) return -1.0f;
  RandomState& st = vso_maths_kept().random;
  if (seed < 0 || !st.initialised) {
    initialise(st, seed);
    seed = 1;
  }
  st.i1 = step(st.i1, a1, c1, m1);
  st.i2 = step(st.i2, a2, c2, m2);
  st.i3 = step(st.i3, a3, c3, m3);
  const int j = (97 * st.i3) / m3;
  const float result = st.table[j];
  st.table[j] = table_entry(st.i1, st.i2);
  return result;
}

int ma_poisson(float mean, int& status) {
  static constexpr const char* position = "Function Ma_poisson V0.1";
  if (st_bad(position, status)) return -1;
  if (!(mean >= 0.0f)) {
    ma_fail(ma_bad_xreal, position, status);
    return 0;
  }
  const float v = poisson_value(mean, status);
  return v < 2147483648.0f ? static_cast<int>(v) : INT_MAX;
}

void ma_2dpoisson(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                  float mode, float* array, int& status) {
  if (!ma_region_ok("Subroutine MA_2DPOISSON V0.1", xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm,
                    yendelm, status))
    return;
  if (mode >= 0.0f) {
    io_write("NOT IMPLEMENTED YET", status);
    return;
  }
  // The key of this call comes from the run's generator, so that every run
  // gives the same noise and successive calls give fresh noise; each row
  // then draws from its own generator, whatever thread does the row.
  const auto bits = [](float u) {
    return static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(u));
  };
  const float first = uniform(status);
  const float second = uniform(status);
  if (status != st_good_value) return;
  const std::uint64_t key = mix64((bits(first) << 32) | bits(second));
  const int n = xendelm - xstrelm + 1;
  constexpr double largest_float = std::numeric_limits<float>::max();
  for_row_blocks(ystrelm, yendelm, ma_block_rows(xstrelm, xendelm, sizeof(float)),
                 [&](int y0, int y1) {
                   for (int y = y0; y <= y1; ++y) {
                     RowGenerator generator(key, y);
                     float* row = array + ma_index(xmaxdat, xstrelm, y);
                     for (int i = 0; i < n; ++i) {
                       const float mean = row[i];
                       // Negative, infinite and undefined values have no
                       // Poisson distribution and stay as they are.
                       if (mean >= 0.0f && mean < std::numeric_limits<float>::infinity())
                         row[i] = static_cast<float>(std::min(poisson_deviate(mean, generator),
                                                              largest_float));
                     }
                   }
                 });
}
