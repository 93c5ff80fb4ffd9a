// Every kernel that spreads its rows over the row-block threads gives the
// same bits at one thread (the serial road) and at several.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "maths/fft_2d.h"
#include "maths/filters.h"
#include "maths/image_moves.h"
#include "maths/region_arithmetic.h"
#include "maths/region_check.h"
#include "maths/region_extremes.h"
#include "maths/rotate_rebin.h"
#include "maths/spline_surface_eval.h"
#include "maths/statistics.h"
#include "services/row_blocks.h"

namespace {

// Wide enough and tall enough for several row blocks (about 256 KiB each).
constexpr int nx = 256, ny = 640;

// Values that spread over many magnitudes, so that any change in the order
// of a sum shows in the last bits; a few zeros for the divisions.
std::vector<float> rough(int seed) {
  // 163,840 floats take 640 KiB, about two and a half row blocks.
  std::vector<float> a(static_cast<std::size_t>(nx) * ny);
  // The shifts and exclusive ors below would keep a state of zero at zero for ever, so the seed is
  // added to a large constant. Each seed gives an image of its own, the same on every call.
  std::uint32_t v = 2463534242u + static_cast<std::uint32_t>(seed);
  for (float& e : a) {
    v ^= v << 13;
    v ^= v >> 17;
    v ^= v << 5;
    // Gives 0.5 to about 100.5, which the next line scales by 2^-4 to 2^11. Nothing is negative,
    // so the square root is defined for every pixel.
    const float mantissa = static_cast<float>(v % 100000u) / 1000.0f + 0.5f;
    e = mantissa * std::ldexp(1.0f, static_cast<int>(v >> 28) - 4);
    // About one pixel in 211 becomes zero.
    if (v % 211u == 0u) e = 0.0f;
  }
  return a;
}

// The bytes a kernel left behind: its output arrays and scalars, its status.
using Bytes = std::vector<unsigned char>;
// Raw bytes are kept, not numbers, so the final comparison also tells apart signed zeros and
// different NaNs.
void append(Bytes& b, const void* p, std::size_t n) {
  const auto* c = static_cast<const unsigned char*>(p);
  b.insert(b.end(), c, c + n);
}
void append(Bytes& b, const std::vector<float>& v) {
  append(b, v.data(), v.size() * sizeof(float));
}
// Copies the object as it lies in memory, so it suits plain types without padding; here it is used
// with float and int.
template <typename T>
void append_value(Bytes& b, T value) {
  append(b, &value, sizeof value);
}

// run must build its inputs anew on each call, since many kernels work in place and the runs are
// compared with each other. It must also append the int status last, where the test reads it back.
struct Case {
  const char* name;
  std::function<Bytes()> run;
};

// The list is built once, on the first call, and lives until the program ends, so the reference
// stays valid.
const std::vector<Case>& cases() {
  static const std::vector<Case> all = [] {
    std::vector<Case> c;
    c.push_back({"multiply by a constant", [] {
                   std::vector<float> a = rough(1);
                   int s = st_good_value;
                   // The factor is the float just above 1, so the products differ from the inputs
                   // only in their last bits. The region stops short of the edges, and as the
                   // whole array is recorded, pixels outside it are compared too.
                   ma_rcmult(nx, ny, 3, 2, nx - 1, ny - 3, 1.0000001f, a.data(), s);
                   Bytes b;
                   append(b, a);
                   append_value(b, s);
                   return b;
                 }});
    c.push_back({"add and divide two arrays", [] {
                   std::vector<float> a = rough(2), d = rough(3);
                   int s = st_good_value;
                   // The sum left in d goes on into the division, so recording d covers both
                   // kernels. The zeros in the images are why the test also accepts the division
                   // warning as a final status.
                   ma_radd(nx, ny, 1, 1, nx, ny, a.data(), nx, ny, d.data(), s);
                   ma_rdivide(nx, ny, 1, 1, nx, ny, rough(4).data(), nx, ny, d.data(), s);
                   Bytes b;
                   append(b, d);
                   append_value(b, s);
                   return b;
                 }});
    c.push_back({"logarithm, square root and threshold", [] {
                   std::vector<float> a = rough(5);
                   int s = st_good_value, problem = 0;
                   ma_logarithm(nx, ny, 1, 1, nx, ny, a.data(), s);
                   // Starts the status afresh, so whatever the logarithm left there for the zero
                   // pixels neither reaches the next two kernels nor ends up as the recorded
                   // status.
                   s = st_good_value;
                   ma_power(nx, ny, 1, 1, nx, ny, 0.5f, a.data(), problem, s);
                   ma_threshold(nx, ny, 1, 1, nx, ny, true, true, 0.5f, 3.0f, a.data(), s);
                   Bytes b;
                   append(b, a);
                   append_value(b, problem);
                   append_value(b, s);
                   return b;
                 }});
    c.push_back({"flips and transpose", [] {
                   std::vector<float> a = rough(6), t(a.size());
                   int s = st_good_value, xs = 0, ys = 0, xe = 0, ye = 0;
                   // The two flips take different sub-regions, one leaving out the first column
                   // and last row, the other the first row. The transpose then needs an output of
                   // ny columns by nx rows, and t alone carries the result of all three.
                   ma_rflip(true, nx, ny, 2, 1, nx, ny - 1, a.data(), s);
                   ma_rflip(false, nx, ny, 1, 2, nx, ny, a.data(), s);
                   ma_rtranspose(nx, ny, a.data(), 1, 1, nx, ny, ny, nx, t.data(), xs, ys, xe, ye,
                                 s);
                   Bytes b;
                   append(b, t);
                   append_value(b, s);
                   return b;
                 }});
    c.push_back(
        {"variances and weighted average", [] {
           std::vector<float> d1 = rough(7), v1 = rough(8), d2 = rough(9), v2 = rough(10);
           int s = st_good_value;
           // The second pair of arrays receives the results. The weighted average therefore starts
           // from the products, and d2 with v2 records both steps.
           ma_rvarmult(nx, ny, 1, 1, nx, ny, d1.data(), v1.data(), nx, ny, d2.data(), v2.data(), s);
           ma_waverage(nx, ny, 1, 1, nx, ny, d1.data(), v1.data(), nx, ny, d2.data(), v2.data(), s);
           Bytes b;
           append(b, d2);
           append(b, v2);
           append_value(b, s);
           return b;
         }});
    c.push_back({"extremes, mean, saturation and statistics", [] {
                   const std::vector<float> a = rough(11);
                   int s = st_good_value, count = 0, i1, i2, i3, i4;
                   float lo, hi, mean, mx, mn, me, total, rms, sigma, skew;
                   // The mean, total, rms, sigma and skewness rest on long sums of rounded
                   // numbers. They match only if the way partial sums are split and joined does
                   // not depend on the number of threads.
                   ma_rminmax(nx, ny, a.data(), 2, 3, nx - 5, ny - 1, lo, hi, s);
                   ma_rmean(nx, ny, a.data(), 1, 1, nx, ny, mean, s);
                   ma_saturated(nx, ny, a.data(), 1, 1, nx, ny, 20.0f, count, s);
                   ma_statistics(nx, ny, a.data(), 1, 1, nx, ny, mx, mn, me, total, rms, sigma,
                                 skew, i1, i2, i3, i4, s);
                   Bytes b;
                   for (float v : {lo, hi, mean, mx, mn, me, total, rms, sigma, skew})
                     append_value(b, v);
                   append_value(b, count);
                   append_value(b, s);
                   return b;
                 }});
    c.push_back({"2-D FFT forward and back", [] {
                   constexpr int n = 256;
                   std::vector<float> a(static_cast<std::size_t>(n) * n);
                   const std::vector<float> r = rough(12);
                   // The transform is square, 256 x 256, and takes the first 65,536 of the 163,840
                   // values.
                   std::copy(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(a.size()),
                             a.begin());
                   std::vector<float> xt(2 * n), yt(2 * n);
                   // ready and the two tables pass from the forward call to the backward one, so
                   // they must stay unchanged in between.
                   bool ready = false;
                   int s = st_good_value;
                   ma_2dfrfft(n, n, n, n, n, true, ready, xt.data(), yt.data(), a.data(), s);
                   Bytes b;
                   // Recorded before the inverse overwrites a, so a difference in the forward
                   // transform shows on its own.
                   append(b, a);
                   ma_2dihfft(n, n, n, n, true, ready, xt.data(), yt.data(), a.data(), s);
                   append(b, a);
                   append_value(b, s);
                   return b;
                 }});
    c.push_back({"area-exact rotation and reflection", [] {
                   const std::vector<float> a = rough(13);
                   std::vector<float> out(a.size()), ref(a.size());
                   int s = st_good_value;
                   // Turned by 0.3 about the image's middle, with a shift that is not a whole
                   // number of pixels, so that input pixels straddle output pixels and their
                   // shares must be added in a fixed order.
                   ma_rtransform(nx, ny, a.data(), 1, 1, nx, ny, nx / 2.0f, ny / 2.0f, 0.3f, 1.5f,
                                 -2.25f, 0.0f, 0.0f, nx, ny, 1, 1, nx, ny, out.data(), s);
                   ma_rreflect(nx, ny, a.data(), 1, 1, nx, ny, 0.0f, 3.0f, 50.0f, 600.0f, 0, 0, nx,
                               ny, 1, 1, nx, ny, ref.data(), s);
                   Bytes b;
                   append(b, out);
                   append(b, ref);
                   append_value(b, s);
                   return b;
                 }});
    c.push_back({"rotation with a change of scale", [] {
                   const std::vector<float> a = rough(14);
                   std::vector<float> out(a.size());
                   int s = st_good_value;
                   // The scales 1.0 and 0.8 differ, so the two axes are not treated alike.
                   ma_2dtransform(nx, ny, a.data(), 1, 1, nx, ny, nx / 2.0f, ny / 2.0f, -0.7f, 0.0f,
                                  0.0f, 1.0f, 0.8f, nx, ny, 1, 1, nx, ny, out.data(), s);
                   Bytes b;
                   append(b, out);
                   append_value(b, s);
                   return b;
                 }});
    c.push_back({"sub-pixel rotation and scaling", [] {
                   const std::vector<float> a = rough(15);
                   std::vector<float> rot(a.size()), big(a.size()), small(a.size());
                   int s = st_good_value;
                   ma_rrotate(nx, ny, a.data(), 1, 1, nx, ny, 10.0f, 20.0f, 0.4f, 0.0f, 0.0f, 2, 3,
                              nx, ny, 1, 1, nx, ny, rot.data(), s);
                   // One call enlarges, by 1.7 and 2.3, and the next shrinks, by 0.45 and 0.3, so
                   // pixels are both spread over several outputs and gathered into one.
                   ma_rscale(nx, ny, a.data(), 1, 1, nx, ny, 1.7f, 2.3f, 5.0f, 7.0f, 1, 1, nx, ny,
                             nx, ny, big.data(), s);
                   ma_rscale(nx, ny, a.data(), 1, 1, nx, ny, 0.45f, 0.3f, 0.0f, 0.0f, 1, 1, nx, ny,
                             nx, ny, small.data(), s);
                   Bytes b;
                   append(b, rot);
                   append(b, big);
                   append(b, small);
                   append_value(b, s);
                   return b;
                 }});
    c.push_back({"spline surface on a grid", [] {
                   const std::vector<float> knots = {0, 0, 0, 0, 3, 5, 10, 10, 10, 10};
                   // Ten knots for a cubic leave 10 - 4 = 6 coefficients along each axis, 36 in
                   // all. The knots at 0 and 10 are repeated four times, which clamps the surface
                   // at its ends.
                   const int nk = static_cast<int>(knots.size()), nc = (nk - 4) * (nk - 4);
                   const std::vector<float> r = rough(16);
                   const std::vector<float> coefficients(r.begin(), r.begin() + nc);
                   std::vector<float> xpos(nx), ypos(ny), values(static_cast<std::size_t>(nx) * ny);
                   // The positions start at 0 and stop just short of the last knot: 10 * 255 / 256
                   // is about 9.96.
                   for (int i = 0; i < nx; ++i) xpos[i] = 10.0f * i / nx;
                   for (int j = 0; j < ny; ++j) ypos[j] = 10.0f * j / ny;
                   // At any position at most four cubic B-splines differ from zero, hence four
                   // weights for each column and each row.
                   std::vector<float> xw(4 * nx), yw(4 * ny);
                   std::vector<int> xi(nx), yi(ny);
                   int s = st_good_value;
                   ma_cal_2dncubspline(0, nk, nk, knots.data(), nk, nk, knots.data(), nc,
                                       coefficients.data(), nx, xpos.data(), ny, ypos.data(), 1, 1,
                                       nx, ny, 4 * nx, 4 * ny, values.data(), xw.data(), yw.data(),
                                       xi.data(), yi.data(), s);
                   Bytes b;
                   append(b, values);
                   append_value(b, s);
                   return b;
                 }});
    c.push_back({"top-hat, median and convolution", [] {
                   const std::vector<float> a = rough(17);
                   std::vector<float> hat(a.size()), median(a.size()), conv(a.size());
                   int s = st_good_value;
                   ma_tophatcon(nx, ny, a.data(), 1, 1, nx, ny, 5, 7, true, nx, ny, hat.data(), s);
                   // Work space for a box of 5 x 9: 45 values and 9 rows. The caller passes one
                   // set only, whatever the number of threads.
                   std::vector<float> column(9), values(45);
                   std::vector<int> columns(45);
                   ma_medfilter(nx, ny, a.data(), 1, 1, nx, ny, 5, 9, 45, 9, nx, ny, column.data(),
                                values.data(), columns.data(), median.data(), s);
                   std::vector<float> median5(a.size());
                   // A smaller box on a smaller region, using the same work arrays and their
                   // declared sizes again, so leftovers from the first filter must not matter.
                   ma_medfilter(nx, ny, a.data(), 2, 1, nx, ny - 1, 5, 5, 45, 9, nx, ny,
                                column.data(), values.data(), columns.data(), median5.data(), s);
                   const std::vector<float> kernel = {1, 2, 1, 2, 4, 2, 1, 2, 1};
                   ma_sconvolution(nx, ny, a.data(), 1, 1, nx, ny, 3, 3, 3, 3, kernel.data(), nx,
                                   ny, conv.data(), s);
                   Bytes b;
                   append(b, hat);
                   append(b, median);
                   append(b, median5);
                   append(b, conv);
                   append_value(b, s);
                   return b;
                 }});
    return c;
  }();
  return all;
}

// Sets the number of row-block threads for a scope. The destructor sets 0 and does not restore an
// earlier number, so these objects should not be nested.
struct Threads {
  explicit Threads(int n) { set_row_block_threads(n); }
  ~Threads() { set_row_block_threads(0); }
};

// For each case the one-thread bytes are the reference, and every other thread count must
// reproduce them exactly.
TEST(ThreadCount, KernelsGiveTheSameBitsAtEveryThreadCount) {
  for (const Case& c : cases()) {
    Bytes serial;
    {
      // The inner braces end this setting before the loop below makes its own.
      Threads one(1);
      serial = c.run();
    }
    // Each case ends with its status: good (or the division warning), so
    // that its kernels ran rather than refused their arguments.
    int status = 0;
    // Without this check a short result would make the offset on the next line wrap round.
    ASSERT_GE(serial.size(), sizeof status) << c.name;
    // Copied out because the status may lie at an address not aligned for an int.
    std::memcpy(&status, serial.data() + serial.size() - sizeof status, sizeof status);
    EXPECT_TRUE(status == st_good_value || status == ma_warn_divzero) << c.name << ": " << status;
    // By the block size given above, three threads roughly match the number of blocks in one image
    // and eight exceed it.
    for (int threads : {2, 3, 8}) {
      Threads t(threads);
      const Bytes parallel = c.run();
      // Must hold before the bytes are compared, since memcmp reads serial.size() bytes from both
      // vectors.
      ASSERT_EQ(serial.size(), parallel.size()) << c.name;
      EXPECT_EQ(0, std::memcmp(serial.data(), parallel.data(), serial.size()))
          << c.name << " at " << threads << " threads";
    }
  }
}

}  // namespace
