#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "maths/autocorrelation.h"
#include "maths/fft_1d.h"
#include "maths/fft_2d.h"
#include "maths/region_check.h"

namespace {

int good() {
  int s = st_good_value;
  st_def_system(s);
  return s;
}

using cd = std::complex<double>;
constexpr double two_pi = 6.283185307179586;

std::vector<float> random_values(std::size_t n, unsigned seed) {
  std::mt19937 g(seed);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<float> v(n);
  for (float& x : v) x = u(g);
  return v;
}

std::vector<float> table_for(int n) {
  std::vector<float> t(2 * static_cast<std::size_t>(n));
  int s = good();
  ma_expnt(2 * n, 2 * n, 16, t.data(), s);
  EXPECT_EQ(s, st_good_value);
  return t;
}

// S(k) = sum x(n) exp(+2 pi i n k / N), directly.
cd direct(const std::vector<float>& x, int k) {
  cd sum = 0;
  const int n = static_cast<int>(x.size());
  for (int j = 0; j < n; ++j) sum += double(x[j]) * std::polar(1.0, two_pi * j * k / n);
  return sum;
}

// The harmonic held by pair j >= 1 of a transform of length n.
int harmonic_of_pair(int j, int n, bool order) {
  if (order) return j;
  int digits = 0;
  while ((2 << digits) < n) ++digits;
  int r = 0;
  for (int i = 0; i < digits; ++i) r = (r << 1) | ((j >> i) & 1);
  return r;
}

// Checks a packed spectrum against the direct sums, to a tolerance scaled by
// the size of the spectrum.
void expect_packed(const std::vector<float>& x, const std::vector<float>& d, bool order) {
  const int n = static_cast<int>(x.size());
  double scale = 1.0;
  for (float v : x) scale += std::fabs(v);
  const double tol = 4e-7 * scale * std::log2(2.0 * n);
  EXPECT_NEAR(d[0], direct(x, 0).real(), tol);
  if (n > 1) {
    EXPECT_NEAR(d[1], direct(x, n / 2).real(), tol);
  }
  for (int j = 1; j < n / 2; ++j) {
    const cd s = direct(x, harmonic_of_pair(j, n, order));
    EXPECT_NEAR(d[2 * j], s.real(), tol) << "n " << n << " pair " << j;
    EXPECT_NEAR(d[2 * j + 1], s.imag(), tol) << "n " << n << " pair " << j;
  }
}

TEST(Fft1d, TableHoldsTheExponentials) {
  for (int interval : {1, 16, 1000}) {
    const int n = 256;
    std::vector<float> t(2 * n);
    int s = good();
    ma_expnt(2 * n, 2 * n, interval, t.data(), s);
    ASSERT_EQ(s, st_good_value);
    for (int k = 0; k < n; ++k) {
      EXPECT_NEAR(t[2 * k], std::cos(two_pi * k / n), 2e-6) << interval << " " << k;
      EXPECT_NEAR(t[2 * k + 1], std::sin(two_pi * k / n), 2e-6) << interval << " " << k;
    }
  }
}

TEST(Fft1d, TableArgumentFaults) {
  struct Case {
    const char* name;
    int dimension, length, interval, code;
  };
  const Case cases[] = {{"no table", 0, 2, 16, 20001},
                        {"table shorter than its length", 15, 16, 16, 20005},
                        {"interval 0", 16, 16, 0, 20017}};
  for (const Case& c : cases) {
    std::vector<float> t(32, 7.0f);
    int s = good();
    ma_expnt(c.dimension, c.length, c.interval, t.data(), s);
    EXPECT_EQ(s, c.code) << c.name;
    EXPECT_EQ(t, std::vector<float>(32, 7.0f)) << c.name;
  }
}

TEST(Fft1d, SmallLengths) {
  const std::vector<float> t = table_for(4);
  int s = good();
  std::vector<float> one = {3.0f};
  ma_ffa8(1, 1, 8, t.data(), true, one.data(), s);
  EXPECT_EQ(one[0], 3.0f);
  std::vector<float> two = {3.0f, 5.0f};
  ma_ffa8(2, 2, 8, t.data(), true, two.data(), s);
  EXPECT_EQ(two, (std::vector<float>{8.0f, -2.0f}));
  ma_ffs8(2, 2, 8, t.data(), true, two.data(), s);
  EXPECT_EQ(two, (std::vector<float>{6.0f, 10.0f}));
  std::vector<float> four = {1.0f, 2.0f, 3.0f, 4.0f};
  ma_ffa8(4, 4, 8, t.data(), true, four.data(), s);
  EXPECT_EQ(four, (std::vector<float>{10.0f, -2.0f, -2.0f, -2.0f}));
  EXPECT_EQ(s, st_good_value);
}

TEST(Fft1d, ForwardMatchesDirectSumsInBothOrders) {
  for (int n = 8; n <= 2048; n *= 2)
    for (bool order : {true, false}) {
      const std::vector<float> x = random_values(n, n);
      const std::vector<float> t = table_for(n);
      std::vector<float> d = x;
      int s = good();
      ma_ffa8(n, n, 2 * n, t.data(), order, d.data(), s);
      ASSERT_EQ(s, st_good_value);
      expect_packed(x, d, order);
    }
}

TEST(Fft1d, ReversedOrderOfSixteen) {
  // Pairs 1, 2, 3 hold harmonics 4, 2, 6.
  std::vector<float> x(16, 0.0f);
  const std::vector<float> t = table_for(16);
  for (int h : {4, 2, 6}) {
    for (int j = 0; j < 16; ++j) x[j] = static_cast<float>(std::cos(two_pi * h * j / 16));
    std::vector<float> d = x;
    int s = good();
    ma_ffa8(16, 16, 32, t.data(), false, d.data(), s);
    const int pair = h == 4 ? 1 : h == 2 ? 2 : 3;
    EXPECT_NEAR(d[2 * pair], 8.0f, 1e-5) << h;
  }
}

TEST(Fft1d, CosineAndSineLandInTheirBins) {
  const int n = 64, h = 3;
  const std::vector<float> t = table_for(n);
  std::vector<float> c(n), s(n);
  for (int j = 0; j < n; ++j) {
    c[j] = static_cast<float>(std::cos(two_pi * h * j / n));
    s[j] = static_cast<float>(std::sin(two_pi * h * j / n));
  }
  int st = good();
  ma_ffa8(n, n, 2 * n, t.data(), true, c.data(), st);
  ma_ffa8(n, n, 2 * n, t.data(), true, s.data(), st);
  for (int e = 0; e < n; ++e) {
    EXPECT_NEAR(c[e], e == 2 * h ? n / 2 : 0.0, 2e-5) << e;      // element 2h + 1
    EXPECT_NEAR(s[e], e == 2 * h + 1 ? n / 2 : 0.0, 2e-5) << e;  // element 2h + 2
  }
}

TEST(Fft1d, SynthesisOfUnitSpectra) {
  const int n = 16;
  const std::vector<float> t = table_for(n);
  for (int e = 0; e < 4; ++e) {
    std::vector<float> d(n, 0.0f);
    d[e] = 1.0f;
    int s = good();
    ma_ffs8(n, n, 2 * n, t.data(), true, d.data(), s);
    for (int j = 0; j < n; ++j) {
      const double a = two_pi * j / n;
      const double want = e == 0 ? 1.0 : e == 1 ? (j % 2 ? -1.0 : 1.0) : e == 2 ? 2 * std::cos(a)
                                                                               : 2 * std::sin(a);
      EXPECT_NEAR(d[j], want, 1e-6) << e << " " << j;
    }
  }
}

TEST(Fft1d, RoundTripsGiveNTimesTheSeries) {
  for (int n : {16, 32, 64, 512, 4096})
    for (bool order : {true, false}) {
      const std::vector<float> x = random_values(n, 7 * n);
      const std::vector<float> t = table_for(n);
      std::vector<float> d = x;
      int s = good();
      ma_ffa8(n, n, 2 * n, t.data(), order, d.data(), s);
      ma_ffs8(n, n, 2 * n, t.data(), order, d.data(), s);
      ASSERT_EQ(s, st_good_value);
      for (int j = 0; j < n; ++j) EXPECT_NEAR(d[j] / n, x[j], 1e-6) << n << " " << j;
    }
}

TEST(Fft1d, FaultsChangeNothing) {
  struct Case {
    const char* name;
    int data_dimension, n, table_dimension, code;
  };
  const int big = 2 * ma_fft_max_length;
  const Case cases[] = {
      {"length 6", 16, 6, 32, 20025},
      {"length 0", 16, 0, 32, 20025},
      {"longer than the data", 8, 16, 32, 20005},
      {"table one short", 16, 16, 31, 20013},
      {"no data", 0, 1, 32, 20001},
      {"above 2^20", big, big, 2 * big, 20025},
  };
  for (const Case& c : cases) {
    std::vector<float> d(static_cast<std::size_t>(std::max(c.data_dimension, 16)), 1.5f);
    std::vector<float> t(static_cast<std::size_t>(std::max(c.table_dimension, 32)), 0.5f);
    for (bool inverse : {false, true}) {
      int s = good();
      (inverse ? ma_ffs8 : ma_ffa8)(c.data_dimension, c.n, c.table_dimension, t.data(), true,
                                    d.data(), s);
      EXPECT_EQ(s, c.code) << c.name;
      EXPECT_EQ(d[0], 1.5f) << c.name;
      EXPECT_EQ(d[5], 1.5f) << c.name;
    }
  }
  std::vector<float> d = {1.0f, 2.0f};
  const std::vector<float> t = table_for(2);
  int s = st_mod_ma + 5;
  ma_ffa8(2, 2, 4, t.data(), true, d.data(), s);
  EXPECT_EQ(d, (std::vector<float>{1.0f, 2.0f}));
}

// The 2-D region as a grid with a declared X dimension, and its direct
// transform G(k, l).
struct Region {
  int xmaxdat, ymaxdat, nx, ny;
  std::vector<float> a;
  Region(int xm, int ym, int x, int y, unsigned seed)
      : xmaxdat(xm), ymaxdat(ym), nx(x), ny(y), a(static_cast<std::size_t>(xm) * ym) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (float& v : a) v = u(g);
  }
  float& at(int x, int y) { return a[ma_index(xmaxdat, x, y)]; }
  float at(int x, int y) const { return a[ma_index(xmaxdat, x, y)]; }
  cd direct(int k, int l) const {
    cd sum = 0;
    for (int n = 0; n < ny; ++n)
      for (int m = 0; m < nx; ++m)
        sum += double(at(m + 1, n + 1)) *
               std::polar(1.0, two_pi * (double(m) * k / nx + double(n) * l / ny));
    return sum;
  }
};

// Expected content of element (x, y) of the packed 2-D spectrum.
double packed_2d(const Region& r, int x, int y) {
  const int nx = r.nx, ny = r.ny;
  const int l = y - 1;
  if (x > 2) {
    const cd g = r.direct((x - 1) / 2, l);
    return x % 2 ? g.real() : g.imag();
  }
  if (ny == 1) return r.direct(x == 1 ? 0 : nx / 2, 0).real();
  if (l == 0) return r.direct(0, x == 1 ? 0 : ny / 2).real();
  if (l == ny / 2) return r.direct(nx / 2, x == 1 ? 0 : ny / 2).real();
  const cd g = l < ny / 2 ? r.direct(0, l) : r.direct(nx / 2, ny - l);
  return x == 1 ? g.real() : g.imag();
}

struct Tables {
  std::vector<float> x, y;
  bool ready = false;
  Tables(int xm, int ym) : x(2 * static_cast<std::size_t>(xm)), y(2 * static_cast<std::size_t>(ym)) {}
};

TEST(Fft2d, ForwardMatchesDirectSums) {
  const int sizes[][2] = {{8, 8}, {16, 8}, {4, 32}, {32, 4}, {2, 8}, {8, 2}, {2, 2}, {8, 1}, {1, 1}};
  for (const auto& size : sizes) {
    const int nx = size[0], ny = size[1];
    Region r(nx, ny, nx, ny, 11 * nx + ny);
    const Region original = r;
    Tables t(nx, ny);
    int s = good();
    ma_2dfrfft(nx, ny, nx, ny, ny, true, t.ready, t.x.data(), t.y.data(), r.a.data(), s);
    ASSERT_EQ(s, st_good_value);
    EXPECT_TRUE(t.ready);
    for (int y = 1; y <= ny; ++y)
      for (int x = 1; x <= nx; ++x)
        EXPECT_NEAR(r.at(x, y), packed_2d(original, x, y), 2e-5 * nx * ny)
            << nx << "x" << ny << " element " << x << "," << y;
  }
}

TEST(Fft2d, KnownCosineLandsInItsPackedBins) {
  const int nx = 16, ny = 8;
  Region r(nx, ny, nx, ny, 1);
  for (int n = 0; n < ny; ++n)
    for (int m = 0; m < nx; ++m)
      r.at(m + 1, n + 1) = static_cast<float>(std::cos(two_pi * (3.0 * m / nx + 2.0 * n / ny)));
  Tables t(nx, ny);
  int s = good();
  ma_2dfrfft(nx, ny, nx, ny, ny, true, t.ready, t.x.data(), t.y.data(), r.a.data(), s);
  for (int y = 1; y <= ny; ++y)
    for (int x = 1; x <= nx; ++x)
      EXPECT_NEAR(r.at(x, y), (x == 7 && y == 3) ? nx * ny / 2 : 0.0, 1e-4) << x << "," << y;
}

TEST(Fft2d, ReversedOrderLayout) {
  const int nx = 8, ny = 8;
  Region r(nx, ny, nx, ny, 5);
  const Region original = r;
  Tables t(nx, ny);
  int s = good();
  ma_2dfrfft(nx, ny, nx, ny, ny, false, t.ready, t.x.data(), t.y.data(), r.a.data(), s);
  auto rev = [](int v, int digits) {
    int out = 0;
    for (int i = 0; i < digits; ++i) out = (out << 1) | ((v >> i) & 1);
    return out;
  };
  for (int j = 0; j < ny; ++j)
    for (int p = 1; p < nx / 2; ++p) {
      const cd g = original.direct(rev(p, 2), rev(j, 3));
      EXPECT_NEAR(r.at(2 * p + 1, j + 1), g.real(), 1e-4) << p << " " << j;
      EXPECT_NEAR(r.at(2 * p + 2, j + 1), g.imag(), 1e-4) << p << " " << j;
    }
  for (int y = 1; y <= ny; ++y)
    for (int x = 1; x <= 2; ++x) EXPECT_NEAR(r.at(x, y), packed_2d(original, x, y), 1e-4);
}

TEST(Fft2d, RoundTripsRestoreTheRegion) {
  const int sizes[][2] = {{8, 8}, {16, 8}, {8, 16}, {32, 4}, {4, 32}, {2, 8},
                          {8, 2}, {2, 2},  {64, 64}, {8, 1}, {1, 1}};
  for (const auto& size : sizes)
    for (bool order : {true, false})
      for (bool keep_tables : {true, false}) {
        const int nx = size[0], ny = size[1];
        Region r(nx + 3, ny + 2, nx, ny, nx * 31 + ny);  // room beside the region
        const Region original = r;
        Tables t(nx + 3, ny + 2);
        int s = good();
        ma_2dfrfft(r.xmaxdat, r.ymaxdat, nx, ny, ny, order, t.ready, t.x.data(), t.y.data(),
                   r.a.data(), s);
        if (!keep_tables) t.ready = false;
        ma_2dihfft(r.xmaxdat, r.ymaxdat, nx, ny, order, t.ready, t.x.data(), t.y.data(),
                   r.a.data(), s);
        ASSERT_EQ(s, st_good_value);
        for (int y = 1; y <= r.ymaxdat; ++y)
          for (int x = 1; x <= r.xmaxdat; ++x) {
            if (x <= nx && y <= ny)
              EXPECT_NEAR(r.at(x, y), original.at(x, y), 1e-6) << nx << "x" << ny;
            else
              EXPECT_EQ(r.at(x, y), original.at(x, y)) << "outside, " << x << "," << y;
          }
      }
}

TEST(Fft2d, ZeroRowsAreSkippedWithTheSameResult) {
  const int nx = 16, ny = 16;
  Region full(nx, ny, nx, ny, 3);
  for (int y = 6; y <= ny; ++y)
    for (int x = 1; x <= nx; ++x) full.at(x, y) = 0.0f;
  Region part = full;
  Tables t1(nx, ny), t2(nx, ny);
  int s = good();
  ma_2dfrfft(nx, ny, nx, ny, ny, true, t1.ready, t1.x.data(), t1.y.data(), full.a.data(), s);
  ma_2dfrfft(nx, ny, nx, ny, 5, true, t2.ready, t2.x.data(), t2.y.data(), part.a.data(), s);
  ASSERT_EQ(s, st_good_value);
  for (std::size_t i = 0; i < full.a.size(); ++i) EXPECT_EQ(full.a[i], part.a[i]);
}

TEST(Fft2d, FaultsChangeNothing) {
  struct Case {
    const char* name;
    int xmaxdat, ymaxdat, nx, ny, nrows, code;
  };
  const Case cases[] = {
      {"X length 12", 16, 16, 12, 8, 8, 20025},  {"Y length 12", 16, 16, 8, 12, 8, 20026},
      {"both 12", 16, 16, 12, 12, 12, 20026},    {"rows beyond NY", 16, 16, 8, 8, 9, 20006},
      {"negative rows", 16, 16, 8, 8, -1, 20006}, {"wider than the array", 4, 16, 8, 8, 8, 20005},
      {"one column, many rows", 1, 8, 1, 8, 8, 20005},
      {"one column in a wider array", 4, 8, 1, 8, 8, 20005},
      {"no rows", 16, 0, 8, 8, 8, 20002},
  };
  for (const Case& c : cases)
    for (bool inverse : {false, true}) {
      if (inverse && c.nrows != c.ny) continue;  // the inverse takes no row count
      std::vector<float> a(256, 2.5f), tx(64, 9.0f), ty(64, 9.0f);
      bool ready = false;
      int s = good();
      if (inverse)
        ma_2dihfft(c.xmaxdat, c.ymaxdat, c.nx, c.ny, true, ready, tx.data(), ty.data(), a.data(),
                   s);
      else
        ma_2dfrfft(c.xmaxdat, c.ymaxdat, c.nx, c.ny, c.nrows, true, ready, tx.data(), ty.data(),
                   a.data(), s);
      EXPECT_EQ(s, c.code) << c.name << (inverse ? " inverse" : "");
      EXPECT_FALSE(ready) << c.name;
      EXPECT_EQ(a, std::vector<float>(256, 2.5f)) << c.name;
      EXPECT_EQ(tx, std::vector<float>(64, 9.0f)) << c.name;
    }
}

TEST(Fft2d, BuildingBlocksCheckTheirLengths) {
  std::vector<float> a(64, 1.0f), t(64, 0.0f);
  int s = good();
  ma_frclfft(8, 8, 6, 8, true, t.data(), a.data(), s);
  EXPECT_EQ(s, 20025);
  s = good();
  ma_irowfft(8, 8, 8, 6, true, t.data(), a.data(), s);
  EXPECT_EQ(s, 20026);
  EXPECT_EQ(a, std::vector<float>(64, 1.0f));
}

// The row passes over a region give each row the bits of its own 1-D
// transform, whether rows go one at a time or several side by side, and
// columns beyond the row length stay as they were.
TEST(Fft2d, RowPassesMatchOneRowAtATime) {
  struct Case {
    int xmaxdat, nx, rows;
    bool order;
  };
  const Case cases[] = {
      {8, 8, 9, true},    {8, 8, 9, false},   {10, 8, 17, true},  {16, 16, 26, false},
      {64, 64, 11, true}, {70, 64, 40, true}, {128, 128, 3, true}, {256, 256, 18, false},
      {4, 4, 12, true},   {2, 2, 5, true},    {512, 512, 10, true},
  };
  for (const Case& c : cases) {
    const std::vector<float> t = table_for(c.nx);
    const std::vector<float> original =
        random_values(static_cast<std::size_t>(c.xmaxdat) * c.rows, 7 * c.nx + c.rows);
    for (bool inverse : {false, true}) {
      std::vector<float> region = original, each = original;
      int s = good();
      (inverse ? ma_ihclfft : ma_frclfft)(c.xmaxdat, c.rows, c.nx, c.rows, c.order, t.data(),
                                          region.data(), s);
      ASSERT_EQ(s, st_good_value);
      for (int y = 0; y < c.rows; ++y) {
        int r = good();
        (inverse ? ma_ffs8 : ma_ffa8)(c.nx, c.nx, 2 * c.nx, t.data(), c.order,
                                      each.data() + static_cast<std::size_t>(y) * c.xmaxdat, r);
        ASSERT_EQ(r, st_good_value);
      }
      EXPECT_EQ(region, each) << "X dimension " << c.xmaxdat << ", length " << c.nx << ", "
                              << c.rows << " rows, order " << c.order << ", inverse " << inverse;
    }
  }
}

// R(p, q) = sum x(m, n) x((m + p) mod nx, (n + q) mod ny), directly.
double circular(const Region& r, int p, int q) {
  double sum = 0;
  for (int n = 0; n < r.ny; ++n)
    for (int m = 0; m < r.nx; ++m)
      sum += double(r.at(m + 1, n + 1)) * r.at((m + p) % r.nx + 1, (n + q) % r.ny + 1);
  return sum;
}

TEST(Autocorrelation, MatchesDirectCircularSums) {
  const int sizes[][2] = {{8, 8}, {16, 4}, {4, 16}, {16, 1}, {1, 1}};
  for (const auto& size : sizes)
    for (bool centre : {false, true}) {
      const int nx = size[0], ny = size[1];
      Region r(nx + 2, ny + 1, nx, ny, nx + 100 * ny);
      const Region original = r;
      int s = good();
      ma_autocorrelation(centre, r.xmaxdat, r.ymaxdat, nx, ny, ny, r.a.data(), s);
      ASSERT_EQ(s, st_good_value);
      for (int q = 0; q < ny; ++q)
        for (int p = 0; p < nx; ++p) {
          const int x = centre ? (p + nx / 2) % nx + 1 : p + 1;
          const int y = centre ? (q + ny / 2) % ny + 1 : q + 1;
          EXPECT_NEAR(r.at(x, y), circular(original, p, q), 2e-5 * nx * ny)
              << nx << "x" << ny << " lag " << p << "," << q << (centre ? " centred" : "");
        }
      for (int y = 1; y <= r.ymaxdat; ++y)
        for (int x = 1; x <= r.xmaxdat; ++x)
          if (x > nx || y > ny) {
            EXPECT_EQ(r.at(x, y), original.at(x, y));
          }
    }
}

TEST(Autocorrelation, ImpulseAndCentring) {
  for (bool centre : {false, true})
    for (int ny : {8, 1}) {
      const int nx = 8;
      std::vector<float> a(static_cast<std::size_t>(nx) * ny, 0.0f);
      a[0] = 1.0f;
      int s = good();
      ma_autocorrelation(centre, nx, ny, nx, ny, ny, a.data(), s);
      ASSERT_EQ(s, st_good_value);
      const int peak = centre ? ma_index(nx, nx / 2 + 1, ny / 2 + 1) : 0;
      for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(a[i], static_cast<int>(i) == peak ? 1.0 : 0.0, 1e-6)
            << ny << (centre ? " centred " : " ") << i;
    }
}

TEST(Autocorrelation, FaultsLeaveTheDataUnchanged) {
  struct Case {
    const char* name;
    int xmaxdat, nx, ny, nrows, code;
  };
  const Case cases[] = {{"X length 12", 16, 12, 4, 4, 20025},
                        {"rows beyond NY", 16, 8, 4, 5, 20006},
                        {"one column, several rows", 1, 1, 4, 4, 20005},
                        {"wider than the array", 4, 8, 4, 4, 20005}};
  for (const Case& c : cases) {
    std::vector<float> a(256, 3.0f);
    int s = good();
    ma_autocorrelation(true, c.xmaxdat, 16, c.nx, c.ny, c.nrows, a.data(), s);
    EXPECT_EQ(s, c.code) << c.name;
    EXPECT_EQ(a, std::vector<float>(256, 3.0f)) << c.name;
  }
  std::vector<float> a(8192, 1.0f);
  int s = good();
  ma_autocorrelation(false, 8192, 1, 8192, 1, 1, a.data(), s);
  EXPECT_EQ(s, st_good_value);
  EXPECT_NEAR(a[0], 8192.0f, 0.05f);
}

}  // namespace
