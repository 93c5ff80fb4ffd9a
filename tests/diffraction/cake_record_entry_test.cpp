// The re-binning kernel on the geometry record and the scan request: a kept
// geometry serves the next call with the same bits, and is reused only
// while the record's kernel values and the request's own values are bit for
// bit the same.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "services/geometry_record.h"
#include "diffraction/integration/cake_kernel.h"
#include "services/status.h"

namespace {

// The image is square, 48 by 48 pixels, and the output grid has 30 radial by 8 azimuthal bins, so
// each result array holds 240 floats.
constexpr int cre_n = 48, cre_nr = 30, cre_na = 8;

// The fixed seed makes repeated calls return the same pixels, so differences between two results
// cannot come from the image.
std::vector<float> cre_image() {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> d(0.0f, 500.0f);
  std::vector<float> v(static_cast<std::size_t>(cre_n) * cre_n);
  for (float& e : v) e = d(rng);
  return v;
}

// Starting point for the cases below. A case that expects a rebuild must set a value different
// from the one given here, or nothing would change.
VsoGeometry cre_geometry() {
  VsoGeometry g;
  g.x_pixel_size = 1.0e-4f;
  g.y_pixel_size = 1.2e-4f;
  g.distance = 0.1f;
  g.wavelength = 1.0e-10f;
  g.x_beam = 23.5f;
  g.y_beam = 25.25f;
  g.tilt_rotation = 0.4f;
  g.tilt_angle = 0.05f;
  g.detector_rotation = 0.3f;
  return g;
}

// All that a run is compared on: both output arrays, the three axis values and the status.
struct CreResult {
  std::vector<float> out, weight;
  float widths[3] = {};
  int status = st_good_value;
};

// Runs the kernel once with everything fixed except the geometry, the image and the outer limit.
// Both arrays start at -7, so an element the kernel leaves unwritten has a defined value that is
// the same in each run.
CreResult cre_record(const VsoGeometry& g, std::vector<float>& image, float outer) {
  CreResult r;
  r.out.assign(cre_nr * cre_na, -7.0f);
  r.weight.assign(cre_nr * cre_na, -7.0f);
  VsoScanRequest request;
  request.scan_type = 2;
  request.maximum_d = 20.0f;
  request.start_azimuth = -3.0f;
  request.end_azimuth = 3.0f;
  request.inner_limit = 0.0005f;
  request.outer_limit = outer;
  request.num_radial = cre_nr;
  request.num_azimuthal = cre_na;
  request.polarisation = true;
  request.polarisation_factor = 0.95f;
  request.lorentz_type = 1;
  VsoScanAxes axes;
  VsoDataSet input;
  input.data = image.data();
  input.xmaxdat = input.ymaxdat = input.xendelm = input.yendelm = cre_n;
  vso_cal2_cake(g, request, input, cre_nr, cre_na, cre_nr, cre_na, axes, r.weight.data(),
                r.out.data(), r.status);
  r.widths[0] = axes.azimuth_bin_width;
  r.widths[1] = axes.scan_bin_width;
  r.widths[2] = axes.scan_start;
  return r;
}

// Compares bytes rather than values: +0 and -0 differ here, while NaNs of the same pattern agree.
// The lengths come from a alone, which holds because cre_record gives every result the same size.
bool cre_same_bits(const CreResult& a, const CreResult& b) {
  return a.status == b.status &&
         std::memcmp(a.out.data(), b.out.data(), a.out.size() * sizeof(float)) == 0 &&
         std::memcmp(a.weight.data(), b.weight.data(), a.weight.size() * sizeof(float)) == 0 &&
         std::memcmp(a.widths, b.widths, sizeof a.widths) == 0;
}

TEST(CakeRecordEntry, ABuiltGeometryServesTheNextCall) {
  std::vector<float> image = cre_image();
  const VsoGeometry g = cre_geometry();
  // Drops any geometry kept by an earlier test, so the first call has to build its own.
  vso_clear_cake_cache();
  const CreResult fresh = cre_record(g, image, 0.004f);
  ASSERT_EQ(fresh.status, st_good_value);
  const long builds = vso_inq_cake_cache().builds;
  EXPECT_TRUE(cre_same_bits(cre_record(g, image, 0.004f), fresh));
  EXPECT_EQ(vso_inq_cake_cache().builds, builds);
}

TEST(CakeRecordEntry, KeptGeometryFollowsTheRecord) {
  std::vector<float> image = cre_image();
  struct Case {
    const char* name;
    std::function<void(VsoGeometry&)> change;
    // Whether the change must cost exactly one build; otherwise the count must stay as it was.
    bool rebuilds;
  };
  const Case cases[] = {
      {"x pixel size", [](VsoGeometry& g) { g.x_pixel_size = 1.1e-4f; }, true},
      {"y pixel size", [](VsoGeometry& g) { g.y_pixel_size = 1.1e-4f; }, true},
      {"distance", [](VsoGeometry& g) { g.distance = 0.11f; }, true},
      {"wavelength", [](VsoGeometry& g) { g.wavelength = 1.1e-10f; }, true},
      {"x beam", [](VsoGeometry& g) { g.x_beam = 24.0f; }, true},
      {"y beam", [](VsoGeometry& g) { g.y_beam = 24.0f; }, true},
      {"tilt rotation", [](VsoGeometry& g) { g.tilt_rotation = 0.5f; }, true},
      {"tilt angle", [](VsoGeometry& g) { g.tilt_angle = 0.06f; }, true},
      {"tilt angle of minus zero", [](VsoGeometry& g) { g.tilt_angle = -0.0f; }, true},
      // Not an argument of the kernel: the kept geometry stays.
      {"detector rotation", [](VsoGeometry& g) { g.detector_rotation = 1.0f; }, false},
      {"defined", [](VsoGeometry& g) { g.defined = !g.defined; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VsoGeometry base = cre_geometry();
    // Starting from +0 leaves the sign bit as the only difference. An == comparison would take
    // 0.0f and -0.0f as equal and keep the geometry, so this case tells a comparison of bits from
    // one of values.
    if (std::strcmp(c.name, "tilt angle of minus zero") == 0) base.tilt_angle = 0.0f;
    ASSERT_EQ(cre_record(base, image, 0.004f).status, st_good_value);
    VsoGeometry changed = base;
    c.change(changed);
    // Read after the base run, so it does not matter whether that run built or reused, nor that
    // the previous round cleared the cache.
    const long before = vso_inq_cake_cache().builds;
    const CreResult kept = cre_record(changed, image, 0.004f);
    ASSERT_EQ(kept.status, st_good_value);
    EXPECT_EQ(vso_inq_cake_cache().builds, before + (c.rebuilds ? 1 : 0));
    // Whether kept or rebuilt, the result is that of a fresh build.
    vso_clear_cake_cache();
    EXPECT_TRUE(cre_same_bits(kept, cre_record(changed, image, 0.004f)));
  }
  // A scan value of its own rebuilds too.
  const VsoGeometry g = cre_geometry();
  ASSERT_EQ(cre_record(g, image, 0.004f).status, st_good_value);
  const long before = vso_inq_cake_cache().builds;
  // Same geometry record, with only the outer limit moved from 0.004 to 0.0041, so the one extra
  // build comes from the request.
  ASSERT_EQ(cre_record(g, image, 0.0041f).status, st_good_value);
  EXPECT_EQ(vso_inq_cake_cache().builds, before + 1);
}

}  // namespace
