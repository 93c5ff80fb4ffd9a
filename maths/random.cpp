#include "maths/random.h"

#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>

#include "maths/region_check.h"
#include "services/terminal_output.h"

namespace {

// The three generators: modulus, multiplier, increment. Every product stays
// below 2^31.
constexpr int m1 = 259200, a1 = 7141, c1 = 54773;
constexpr int m2 = 134456, a2 = 8121, c2 = 28411;
constexpr int m3 = 243000, a3 = 4561, c3 = 51349;
constexpr float rm1 = std::bit_cast<float>(0x3681742Eu);  // 1 / 259200
constexpr float rm2 = std::bit_cast<float>(0x36F98E96u);  // 1 / 134456

// State of the generator for the whole run, and the seed of the Poisson
// draws.
struct RandomState {
  bool initialised = false;
  int i1 = 0, i2 = 0, i3 = 0;
  std::array<float, 97> table{};
  int poisson_seed = 1;
};
RandomState random_state;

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
float uniform(int& status) { return ma_rand1(random_state.poisson_seed, status); }

// A standard normal deviate (Box-Muller); a first deviate of exactly 0 is
// drawn again, since its logarithm is infinite.
float normal_deviate(int& status) {
  float u1 = uniform(status);
  while (!(u1 > 0.0f)) u1 = uniform(status);
  const float u2 = uniform(status);
  const float log_u1 = rounded(std::log(static_cast<double>(u1)));
  return rounded(std::sqrt(static_cast<double>(-2.0f * log_u1))) *
         rounded(std::cos(static_cast<double>(u2 * 6.2831855f)));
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

}  // namespace

float ma_rand1(int& seed, int& status) {
  if (st_bad("Subroutine Ma_rand1 V0.3", status)) return -1.0f;
  RandomState& st = random_state;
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
    ma_fail(ma_bad_real, position, status);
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
  ma_each_row(xmaxdat, xstrelm, ystrelm, xendelm, yendelm, array, [&status](float* row, int n) {
    for (int i = 0; i < n; ++i)
      if (row[i] >= 0.0f) row[i] = poisson_value(row[i], status);
  });
}
