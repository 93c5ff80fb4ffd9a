// The 2-D fit model against closed forms: each feature type, the shared
// symmetry centre, the refusals, and the kept evaluation of a fit, which
// must give the numbers of a whole evaluation whatever the thread count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "fitting/feature_tiles.h"
#include "fitting/fit_model.h"
#include "services/row_blocks.h"
#include "tests/support/status_helpers.h"

namespace {

constexpr int N = 48;

struct Image {
  std::vector<float> x = axis(), y = axis(), model = std::vector<float>(N * N, 0.0f);
  static std::vector<float> axis() {
    std::vector<float> a(N);
    for (int i = 0; i < N; ++i) a[i] = i + 0.5f;
    return a;
  }
  float at(int i, int j) const { return model[(j - 1) * N + (i - 1)]; }
};

// A model of features given as (code without the parameter digits, values).
struct Model {
  std::vector<float> values;
  std::vector<int> codes;
  void add(int type, int feature, std::vector<float> p) {
    for (std::size_t k = 0; k < p.size(); ++k) {
      values.push_back(p[k]);
      codes.push_back(static_cast<int>(k + 1) * 10000 + type * 100 + feature);
    }
  }
};

// The model through the model function, as the engine calls it, over the
// region x0..x1 by y0..y1 (the whole image unless given), through `cache`
// when one is given.
struct Region {
  int x0 = 1, y0 = 1, x1 = N, y1 = N;
};

int evaluate(const Model& m, int features, Image& image, int kx = 0, int ky = 0,
             VsoFeatureCache* cache = nullptr, Region r = {}, float* into = nullptr,
             bool in_data_pixels = true) {
  VsoFitShape shape;
  shape.number_features = features;
  shape.x_order = kx;
  shape.y_order = ky;
  shape.x_min_poly = 0.5f;
  shape.x_max_poly = N - 0.5f;
  shape.y_min_poly = 0.5f;
  shape.y_max_poly = N - 0.5f;
  VsoFitEvaluation e;
  e.shape = &shape;
  e.descriptions = m.codes.data();
  e.x_axis = image.x.data();
  e.y_axis = image.y.data();
  e.cache = cache;
  int status = good_status(), termination = 1;
  const int total = static_cast<int>(m.values.size());
  const int width = in_data_pixels ? N : r.x1 - r.x0 + 1;
  const int height = in_data_pixels ? N : r.y1 - r.y0 + 1;
  vso_funvenso(false, N, N, nullptr, nullptr, r.x0, r.y0, r.x1, r.y1, &e, nullptr, nullptr,
               nullptr, total, m.values.data(), width, height, in_data_pixels, termination,
               into != nullptr ? into : image.model.data(), status);
  EXPECT_EQ(termination, 0);
  return status;
}

double gaussian(double x, double y, double h, double x0, double y0, double s1, double s2,
                double a) {
  const double dx = x - x0, dy = y - y0;
  const double u = (dx * std::cos(a) + dy * std::sin(a)) / s1;
  const double v = (dy * std::cos(a) - dx * std::sin(a)) / s2;
  if (std::max(std::fabs(u), std::fabs(v)) > 4.0) return 0.0;
  return h * std::exp(-0.5 * (u * u + v * v));
}

TEST(FitModel, RotatedGaussianMatchesItsClosedForm) {
  Model m;
  m.add(vso_type_gaussian, 1, {20.3f, 25.7f, 10.0f, 2.0f, 3.0f, 0.4f});
  Image image;
  ASSERT_EQ(evaluate(m, 1, image), st_good_value);
  for (int j = 1; j <= N; ++j)
    for (int i = 1; i <= N; ++i)
      ASSERT_NEAR(image.at(i, j), gaussian(i - 0.5, j - 0.5, 10, 20.3, 25.7, 2, 3, 0.4), 2e-3)
          << i << "," << j;
}

TEST(FitModel, NegativeHeightIsRaisedToTheSmallestPositive) {
  Model m;
  m.add(vso_type_gaussian, 1, {24.0f, 24.0f, -5.0f, 2.0f, 2.0f, 0.0f});
  Image image;
  ASSERT_EQ(evaluate(m, 1, image), st_good_value);
  EXPECT_GT(image.at(24, 24), 0.0f);
  EXPECT_LT(image.at(24, 24), 1.0e-36f);
}

TEST(FitModel, ChebyshevBackgroundIsTheLibrarySeries) {
  // Degree-0 terms count half in each sum: f = sum' sum' c(i,j) Ti(x) Tj(y).
  Model m;
  const float c00 = 8.0f, c10 = 2.0f, c01 = -1.0f, c11 = 0.5f;
  m.add(vso_type_chebyshev, 1, {c00, c10, c01, c11});
  Image image;
  ASSERT_EQ(evaluate(m, 1, image, 1, 1), st_good_value);
  for (int j = 1; j <= N; j += 7)
    for (int i = 1; i <= N; i += 5) {
      const double x = ((i - 0.5) - 0.5 - ((N - 0.5) - (i - 0.5))) / (N - 1.0);
      const double y = ((j - 0.5) - 0.5 - ((N - 0.5) - (j - 0.5))) / (N - 1.0);
      const double f = c00 / 4.0 + c10 * x / 2.0 + c01 * y / 2.0 + c11 * x * y;
      ASSERT_NEAR(image.at(i, j), f, 1e-5) << i << "," << j;
    }
}

TEST(FitModel, SharedCentreFeaturesUseTheLastDefiningCentre) {
  struct Case {
    const char* name;
    int defining_type;
    std::vector<float> defining;
  };
  // Polar peak (height 5 at (30, 24), widths 1.5 and 0.1) about (24, 24).
  const Case cases[] = {
      {"after a polar Gaussian", vso_type_polar, {24.0f, 24.0f, 10.0f, 40.0f, 3.0f, 1.0f, 0.05f}},
      {"after a twin", vso_type_twin, {24.0f, 24.0f, 10.0f, 40.0f, 3.0f, 1.0f, 0.05f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model shared, own;
    shared.add(c.defining_type, 1, c.defining);
    shared.add(vso_type_polar_shared, 2, {30.0f, 24.0f, 5.0f, 1.5f, 0.1f});
    own.add(c.defining_type, 1, c.defining);
    own.add(vso_type_polar, 2, {24.0f, 24.0f, 30.0f, 24.0f, 5.0f, 1.5f, 0.1f});
    Image a, b;
    ASSERT_EQ(evaluate(shared, 2, a), st_good_value);
    ASSERT_EQ(evaluate(own, 2, b), st_good_value);
    EXPECT_EQ(a.model, b.model);
    // About (24, 24): r0 = 6, phi0 = 0.
    const double r = std::hypot(6.5, 0.5), phi = std::atan2(0.5, 6.5);
    const double u = (r - 6.0) / 1.5, v = phi / 0.1;
    EXPECT_NEAR(a.at(31, 25), 5.0 * std::exp(-0.5 * (u * u + v * v)), 0.02);
  }
}

TEST(FitModel, TwinWithZeroSecondHeightAddsOnlyTheFirstPeak) {
  Model twin, single;
  twin.add(vso_type_twin, 1, {24.0f, 24.0f, 34.0f, 24.0f, 7.0f, 1.0f, 0.1f, 0.0f});
  single.add(vso_type_polar, 1, {24.0f, 24.0f, 34.0f, 24.0f, 7.0f, 1.0f, 0.1f});
  Image a, b;
  ASSERT_EQ(evaluate(twin, 1, a), st_good_value);
  ASSERT_EQ(evaluate(single, 1, b), st_good_value);
  EXPECT_EQ(a.model, b.model);
  // With a second height the mirror appears through the centre.
  twin.values[7] = 7.0f;
  ASSERT_EQ(evaluate(twin, 1, a), st_good_value);
  EXPECT_NEAR(a.at(14, 24), b.at(35, 25), 1e-3f);
}

TEST(FitModel, RefusedFeatures) {
  struct Case {
    const char* name;
    int type;
    std::vector<float> values;
    int kx, ky, expected;
  };
  std::vector<float> rowline(13, 1.0f);
  rowline[0] = -101.0f;
  const Case cases[] = {
      {"X order 40", vso_type_chebyshev, {1.0f}, 40, 0, 110009},
      {"Y order 40", vso_type_chebyshev, {1.0f}, 0, 40, 110010},
      {"row-line order beyond -100", vso_type_rowline, rowline, 0, 0, 110005},
      {"negative polar width", vso_type_polar, {24, 24, 30, 24, 1, -1, 0.1f}, 0, 0, 20021},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Model m;
    m.add(c.type, 1, c.values);
    Image image;
    EXPECT_EQ(evaluate(m, 1, image, c.kx, c.ky), c.expected);
  }
}

TEST(FitModel, ProjectionOfTheCentreDirectionIsTheCentre) {
  int status = good_status();
  float x = 0.0f, y = 0.0f;
  vso_cal_projection(0.2f, 1e-4f, 1e-4f, 12.5f, 30.0f, 0.6f, 0.8f, 0.0f, 0.0f, x, y, status);
  EXPECT_EQ(status, st_good_value);
  EXPECT_FLOAT_EQ(x, 12.5f);
  EXPECT_FLOAT_EQ(y, 30.0f);
  // Along the direction by D tan b.
  vso_cal_projection(0.2f, 1e-4f, 1e-4f, 0.0f, 0.0f, 0.6f, 0.8f, 0.0f, 0.01f, x, y, status);
  EXPECT_NEAR(x, 0.6 * 0.2 * std::tan(0.01) / 1e-4, 1e-2);
  EXPECT_NEAR(y, 0.8 * 0.2 * std::tan(0.01) / 1e-4, 1e-2);
  vso_cal_projection(0.0f, 1e-4f, 1e-4f, 0, 0, 1, 0, 0, 0, x, y, status);
  EXPECT_EQ(status, 110021);
}

TEST(FitModel, PolarIntegralInsideTheRegion) {
  Image image;
  std::vector<float> work(N * N);
  int status = good_status();
  float integral = 0.0f;
  // r0 = 15, widths 1 and 0.1: about 2 pi h sr sa r0.
  vso_pgauint(N, N, 1, 1, N, N, image.x.data(), image.y.data(), 3.0f, 39.0f, 24.0f, 24.0f, 24.0f,
              1.0f, 0.1f, work.data(), integral, status);
  ASSERT_EQ(status, st_good_value);
  EXPECT_NEAR(integral, 2 * M_PI * 3.0 * 1.0 * 0.1 * 15.0, 0.3);
  // Half the peak outside the region.
  float half = 0.0f;
  vso_pgauint(N, N, 1, 1, N, 24, image.x.data(), image.y.data(), 3.0f, 39.0f, 24.0f, 24.0f,
              24.0f, 1.0f, 0.1f, work.data(), half, status);
  EXPECT_NEAR(half, integral / 2.0f, 0.05f * integral);
}

// Pixels of 100 microns at 0.315 m.
VsoGeometry fm_geometry() {
  VsoGeometry g;
  g.x_pixel_size = g.y_pixel_size = 1e-4f;
  g.distance = 0.315f;
  return g;
}

TEST(FitModel, RowlineOrdersArePairedAboutTheLine) {
  // Orders -2..2 about the line from the centre through the row-line centre.
  Image image;
  std::vector<float> intensities(201, 0.0f);
  for (int n = -2; n <= 2; ++n) intensities[100 + n] = 10.0f;
  int status = good_status();
  vso_rowline(fm_geometry(), N, N, 1, 1, N, N, 9, 100, -2, 2, 24.0f, 10.0f, 24.0f, 30.0f, 0.0f,
              0.004f, 0.0f, 1.0f, 0.8f, 0.05f, intensities.data(), image.x.data(), image.y.data(),
              image.model.data(), status);
  ASSERT_EQ(status, st_good_value);
  // Mirror symmetry about x = 24.
  for (int j = 1; j <= N; ++j)
    for (int i = 1; i <= N / 2; ++i)
      ASSERT_NEAR(image.at(i, j), image.at(N + 1 - i, j), 1e-3f) << i << "," << j;
  float total = 0.0f;
  for (float v : image.model) total += v;
  EXPECT_GT(total, 0.0f);
  int refused = good_status();
  vso_rowline(fm_geometry(), N, N, 1, 1, N, N, 1, 100, 2, 1, 24.0f, 10.0f, 24.0f, 30.0f, 0.0f,
              0.004f, 0.0f, 1.0f, 0.8f, 0.05f, intensities.data(), image.x.data(), image.y.data(),
              image.model.data(), refused);
  EXPECT_EQ(refused, 110013);
}

class Threads {
 public:
  explicit Threads(int n) { set_row_block_threads(n); }
  ~Threads() { set_row_block_threads(0); }
};

// The engine's road: a base evaluation, then one parameter moved at a time
// and put back, then every parameter moved together.
std::vector<std::vector<float>> jacobian_road(const Model& start, int features, bool keep,
                                              int kx, int ky,
                                              VsoFeatureCache::Counts* counts = nullptr) {
  std::vector<std::vector<float>> models;
  Model m = start;
  Image image;
  VsoFeatureCache* cache = nullptr;
  auto call = [&] {
    EXPECT_EQ(evaluate(m, features, image, kx, ky, cache), st_good_value);
    models.push_back(image.model);
  };
  auto road = [&] {
    call();
    for (std::size_t k = 0; k < m.values.size(); ++k) {
      const float t = m.values[k];
      m.values[k] = t + 0.01f * (std::fabs(t) + 1.0f);
      call();
      m.values[k] = t;
    }
    call();
    for (float& v : m.values) v *= 1.001f;
    call();
  };
  if (keep) {
    VsoFeatureCache kept;
    cache = &kept;
    road();
    if (counts != nullptr) *counts = kept.counts();
  } else {
    road();
  }
  return models;
}

Model busy_model() {
  Model m;
  m.add(vso_type_chebyshev, 1, {4.0f, 0.5f, -0.3f, 0.2f});
  m.add(vso_type_gaussian, 2, {12.0f, 14.0f, 10.0f, 2.0f, 3.0f, 0.4f});
  m.add(vso_type_gaussian, 3, {14.0f, 16.0f, 6.0f, 1.5f, 2.5f, -0.2f});  // overlaps 2
  m.add(vso_type_polar, 4, {24.0f, 24.0f, 36.0f, 30.0f, 8.0f, 1.2f, 0.08f});
  m.add(vso_type_twin_shared, 5, {30.0f, 36.0f, 5.0f, 1.0f, 0.1f, 3.0f});
  return m;
}

TEST(FitModel, KeptEvaluationGivesTheNumbersOfAWholeOne) {
  const Model m = busy_model();
  VsoFeatureCache::Counts counts;
  const auto whole = jacobian_road(m, 5, false, 1, 1);
  const auto kept = jacobian_road(m, 5, true, 1, 1, &counts);
  ASSERT_EQ(whole.size(), kept.size());
  for (std::size_t k = 0; k < whole.size(); ++k) EXPECT_EQ(whole[k], kept[k]) << "call " << k;
  // Only the first call and the final all-moved call evaluate everything.
  EXPECT_EQ(counts.whole, 2);
  EXPECT_EQ(counts.single, static_cast<int>(m.values.size()) + 1);
}

// The model drawn feature by feature, as MODEL IMAGE draws it: feature
// `only` alone when given, else each in turn.
std::vector<float> drawn(const Model& m, int features, int only = 0) {
  VsoFitModel model;
  model.shape.number_features = features;
  model.shape.x_min_poly = 0.5f;
  model.shape.x_max_poly = N - 0.5f;
  model.shape.y_min_poly = 0.5f;
  model.shape.y_max_poly = N - 0.5f;
  model.total_params = static_cast<int>(m.values.size());
  std::copy(m.values.begin(), m.values.end(), model.values.begin());
  std::copy(m.codes.begin(), m.codes.end(), model.descriptions.begin());
  Image image;
  int status = good_status();
  for (int f = only > 0 ? only : 1; f <= (only > 0 ? only : features); ++f)
    vso_feature(VsoGeometry{}, f, model, N, N, 1, 1, N, N, image.x.data(), image.y.data(),
                image.model.data(), status);
  EXPECT_EQ(status, st_good_value);
  return image.model;
}

TEST(FitModel, ModelImageTakesTheSharedCentreTheFitTakes) {
  // Each drawing starts from the model's own first centre, whatever was
  // drawn before it: a shared-centre feature first is about the origin.
  const Model busy = busy_model();
  Model shared_first;
  shared_first.add(vso_type_polar_shared, 1, {30.0f, 36.0f, 5.0f, 1.0f, 0.1f});
  Model shared_only;
  shared_only.add(vso_type_twin_shared, 1, {30.0f, 36.0f, 5.0f, 1.0f, 0.1f, 3.0f});
  Image fitted;
  ASSERT_EQ(evaluate(shared_first, 1, fitted), st_good_value);
  drawn(busy, 5);
  EXPECT_EQ(drawn(shared_first, 1), fitted.model);
  // A feature drawn alone takes the centre the features before it leave.
  Model about;
  about.add(vso_type_polar, 1, {20.0f, 26.0f, 36.0f, 30.0f, 0.0f, 1.2f, 0.08f});
  about.add(vso_type_twin_shared, 2, {30.0f, 36.0f, 5.0f, 1.0f, 0.1f, 3.0f});
  drawn(shared_only, 1);
  Image whole;
  ASSERT_EQ(evaluate(about, 2, whole), st_good_value);
  EXPECT_EQ(drawn(about, 2, 2), whole.model);
}

TEST(FitModel, ResultsDoNotDependOnTheThreadCount) {
  const Model m = busy_model();
  std::vector<std::vector<float>> one, four;
  {
    const Threads t(1);
    one = jacobian_road(m, 5, true, 1, 1);
  }
  {
    const Threads t(4);
    four = jacobian_road(m, 5, true, 1, 1);
  }
  EXPECT_EQ(one, four);
}

TEST(FitModel, FunctionTypeFindsTheFirstParameter) {
  Model m;
  m.add(vso_type_chebyshev, 1, {1.0f});
  m.add(vso_type_gaussian, 2, {1, 2, 3, 4, 5, 6});
  int status = good_status(), type = -1, index = -1;
  vso_funtype(200, m.codes.data(), 7, 2, type, index, status);
  EXPECT_EQ(type, vso_type_gaussian);
  EXPECT_EQ(index, 2);
  vso_funtype(200, m.codes.data(), 7, 3, type, index, status);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(index, 0);
  vso_funtype(200, m.codes.data(), 0, 1, type, index, status);
  EXPECT_EQ(status, 110005);
}

}  // namespace

namespace {

// The detector position of a direction read back: its distance along the
// unit direction u and across it (towards (-uy, ux)), in metres.
TEST(FitModel, ProjectionWithBothAnglesReadsBackAlongAndAcrossTheDirection) {
  struct Case {
    const char* name;
    float ux, uy, a, b;
  };
  const float c = 0.6f, s = 0.8f;
  const Case cases[] = {
      {"across to the left", c, s, 0.02f, 0.03f},
      {"across to the right", c, s, -0.02f, 0.03f},
      {"a direction in the third quadrant", -s, -c, 0.05f, 0.01f},
      {"inward along the direction", 0.0f, 1.0f, 0.04f, -0.02f},
  };
  const double d = 0.2, px = 1e-4, py = 1.5e-4, cx = 40.0, cy = 25.0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    int status = good_status();
    float x = 0.0f, y = 0.0f;
    vso_cal_projection(0.2f, 1e-4f, 1.5e-4f, 40.0f, 25.0f, k.ux, k.uy, k.a, k.b, x, y, status);
    ASSERT_EQ(status, st_good_value);
    const double dx = (x - cx) * px, dy = (y - cy) * py;
    const double along = dx * k.ux + dy * k.uy, across = -dx * k.uy + dy * k.ux;
    EXPECT_NEAR(across, d * std::tan(double(k.a)), 2e-8);
    EXPECT_NEAR(along, d * std::tan(double(k.b)) / std::cos(double(k.a)), 2e-8);
  }
}

// A polar Gaussian in double, as the model defines it.
double polar(double x, double y, double h, double px, double py, double cx, double cy, double sr,
             double sa) {
  const double r0 = std::hypot(px - cx, py - cy), r = std::hypot(x - cx, y - cy);
  double dphi = std::atan2(y - cy, x - cx) - std::atan2(py - cy, px - cx);
  while (dphi > M_PI) dphi -= 2.0 * M_PI;
  while (dphi < -M_PI) dphi += 2.0 * M_PI;
  const double u = (r - r0) / sr, v = dphi / sa;
  return u * u + v * v <= 16.0 ? h * std::exp(-0.5 * (u * u + v * v)) : 0.0;
}

TEST(FitModel, RowlinePeakAndItsMirrorLieEitherSideWithTheRatio) {
  // One order, a rotated row-line and a ratio of 0.4: the peak at
  // a = -s cos(rot), its mirror at +s cos(rot) with 0.4 of its height,
  // both at b = beta0 - s sin(rot), placed here from the geometry alone.
  const float sym_x = 24.0f, sym_y = 8.0f, line_x = 24.0f, line_y = 26.0f;
  const float rotation = 0.3f, spacing = 0.01f, offset = 0.002f, ratio = 0.4f;
  const float sr = 0.8f, sa = 0.02f, height = 10.0f;
  std::vector<float> intensities(201, 0.0f);
  intensities[100 + 1] = height;
  Image image;
  int status = good_status();
  const VsoGeometry g = fm_geometry();
  vso_rowline(g, N, N, 1, 1, N, N, 1, 100, 1, 1, sym_x, sym_y, line_x, line_y, rotation, spacing,
              offset, ratio, sr, sa, intensities.data(), image.x.data(), image.y.data(),
              image.model.data(), status);
  ASSERT_EQ(status, st_good_value);
  const double d = (line_y - sym_y) * 1e-4, beta0 = std::atan(d / 0.315);
  const double s = 1 * spacing + offset;
  const double a = s * std::cos(rotation), b = beta0 - s * std::sin(rotation);
  // The direction is +Y: along is Y, across is -X.
  const double along = 0.315 * std::tan(b) / std::cos(a) / 1e-4;
  const double across = 0.315 * std::tan(a) / 1e-4;
  const double peak_x = sym_x + across, mirror_x = sym_x - across, y = sym_y + along;
  ASSERT_GT(std::fabs(peak_x - mirror_x), 8.0 * sr);
  for (int j = 1; j <= N; ++j)
    for (int i = 1; i <= N; ++i) {
      const double want = polar(i - 0.5, j - 0.5, height, peak_x, y, sym_x, sym_y, sr, sa) +
                          polar(i - 0.5, j - 0.5, height * ratio, mirror_x, y, sym_x, sym_y, sr, sa);
      ASSERT_NEAR(image.at(i, j), want, 0.02) << i << "," << j;
    }
}

TEST(FitModel, ABandOfRowsGetsTheValuesOfTheWholeRegion) {
  // The engine forms wide columns band by band, the model numbered from
  // the band's first element: every element as in a whole evaluation, and
  // a cache's kept base left as it was.
  const Model m = busy_model();
  Image whole;
  ASSERT_EQ(evaluate(m, 5, whole, 1, 1), st_good_value);
  VsoFeatureCache cache;
  Image kept;
  ASSERT_EQ(evaluate(m, 5, kept, 1, 1, &cache), st_good_value);
  const Region band{1, 10, N, 21};
  std::vector<float> rows(static_cast<std::size_t>(N) * 12, -1.0f);
  ASSERT_EQ(evaluate(m, 5, kept, 1, 1, &cache, band, rows.data(), false), st_good_value);
  for (int j = band.y0; j <= band.y1; ++j)
    for (int i = 1; i <= N; ++i)
      ASSERT_EQ(rows[static_cast<std::size_t>(j - band.y0) * N + (i - 1)], whole.at(i, j))
          << i << "," << j;
  // One feature moved after the band: still the whole evaluation's numbers.
  Model moved = m;
  moved.values[5] += 0.3f;
  Image again;
  ASSERT_EQ(evaluate(moved, 5, again, 1, 1), st_good_value);
  ASSERT_EQ(evaluate(moved, 5, kept, 1, 1, &cache), st_good_value);
  EXPECT_EQ(kept.model, again.model);
  EXPECT_EQ(cache.counts().single, 1);
}

TEST(FitModel, TheWrittenBoxesCoverEveryElementThatChanged) {
  const Model m = busy_model();
  VsoFeatureCache cache;
  Image image;
  ASSERT_EQ(evaluate(m, 5, image, 1, 1, &cache), st_good_value);
  auto inside = [&cache](int i, int j) {
    for (const ma_model_box& b : cache.written())
      if (i >= b.x0 && i <= b.x1 && j >= b.y0 && j <= b.y1) return true;
    return false;
  };
  Model moved = m;
  for (std::size_t k = 0; k < m.values.size(); ++k) {
    SCOPED_TRACE(k);
    const std::vector<float> before = image.model;
    moved.values[k] = m.values[k] + 0.05f * (std::fabs(m.values[k]) + 1.0f);
    ASSERT_EQ(evaluate(moved, 5, image, 1, 1, &cache), st_good_value);
    moved.values[k] = m.values[k];
    int changed = 0;
    for (int j = 1; j <= N; ++j)
      for (int i = 1; i <= N; ++i)
        if (image.at(i, j) != before[(j - 1) * N + (i - 1)]) {
          ++changed;
          ASSERT_TRUE(inside(i, j)) << i << "," << j;
        }
    EXPECT_GT(changed, 0);
  }
}

}  // namespace
