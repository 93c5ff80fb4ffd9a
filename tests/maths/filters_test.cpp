#include "maths/filters.h"

#include <gtest/gtest.h>

#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "maths/filter_convolution.h"
#include "maths/region_check.h"
#include "services/row_blocks.h"
#include "tests/support/status_helpers.h"

namespace {

std::vector<float> scrambled(int nx, int ny, unsigned seed = 7u) {
  std::vector<float> a(static_cast<std::size_t>(nx) * ny);
  unsigned v = seed;
  for (float& e : a) {
    v = v * 1664525u + 1013904223u;
    e = static_cast<float>((v >> 9) % 2001) / 100.0f - 10.0f;
  }
  return a;
}

constexpr float untouched = -777.0f;

struct Region {
  int xs, ys, xe, ye;
  bool inside(int x, int y) const { return x >= xs && x <= xe && y >= ys && y <= ye; }
};

// Window of element (x, y) for a box of n elements, cut to the region.
void window(int c, int n, int lo, int hi, int& first, int& last) {
  first = std::max(lo, c - (n - 1) / 2);
  last = std::min(hi, c + n / 2);
}

// Every element outside the region must keep the marker.
void expect_outside_untouched(const std::vector<float>& out, int nx, int ny, Region r,
                              const std::string& name) {
  for (int y = 1; y <= ny; ++y)
    for (int x = 1; x <= nx; ++x) {
      if (!r.inside(x, y)) {
        ASSERT_EQ(out[ma_index(nx, x, y)], untouched) << name;
      }
    }
}

TEST(TopHat, EvenBoxAlongARow) {
  const std::vector<float> in = {1, 2, 3, 4, 5};
  std::vector<float> out(5, untouched);
  int s = good_status();
  ma_tophatcon(5, 1, in.data(), 1, 1, 5, 1, 4, 1, false, 5, 1, out.data(), s);
  EXPECT_EQ(out, (std::vector<float>{6, 10, 14, 12, 9}));
}

TEST(TopHat, BoxWiderThanTheRegion) {
  // The window of the first element is columns 1..4; column 6 (outside the
  // region) is never read.
  const std::vector<float> in = {1, 2, 3, 4, 5, 1000};
  std::vector<float> out(6, untouched);
  int s = good_status();
  ma_tophatcon(6, 1, in.data(), 1, 1, 5, 1, 7, 1, false, 6, 1, out.data(), s);
  EXPECT_EQ(out, (std::vector<float>{10, 15, 15, 15, 14, untouched}));
}

TEST(TopHat, AverageOfAConstantIsTheConstant) {
  const std::vector<float> in(6 * 5, 2.5f);
  std::vector<float> out(in.size(), untouched);
  int s = good_status();
  ma_tophatcon(6, 5, in.data(), 1, 1, 6, 5, 3, 3, true, 6, 5, out.data(), s);
  for (float v : out) EXPECT_EQ(v, 2.5f);
}

// Against a direct sum over each window; region tall enough for whole
// groups of swept rows and a remainder.
TEST(TopHat, AgainstDirectSums) {
  const int nx = 16, ny = 22, ox = 14, oy = 23;
  const Region r{2, 2, 14, 20};
  const std::vector<float> in = scrambled(nx, ny);
  struct Case {
    int bx, by;
  };
  for (const Case c : {Case{1, 1}, Case{2, 3}, Case{3, 3}, Case{4, 2}, Case{5, 7}, Case{11, 1},
                       Case{1, 30}, Case{20, 20}}) {
    for (const bool average : {false, true}) {
      const std::string name = std::to_string(c.bx) + "x" + std::to_string(c.by) +
                               (average ? " average" : " sum");
      std::vector<float> out(static_cast<std::size_t>(ox) * oy, untouched);
      int s = good_status();
      ma_tophatcon(nx, ny, in.data(), r.xs, r.ys, r.xe, r.ye, c.bx, c.by, average, ox, oy,
                   out.data(), s);
      ASSERT_EQ(s, st_good_value) << name;
      for (int y = r.ys; y <= r.ye; ++y)
        for (int x = r.xs; x <= r.xe; ++x) {
          int x1, x2, y1, y2;
          window(x, c.bx, r.xs, r.xe, x1, x2);
          window(y, c.by, r.ys, r.ye, y1, y2);
          double sum = 0;
          for (int j = y1; j <= y2; ++j)
            for (int i = x1; i <= x2; ++i) sum += in[ma_index(nx, i, j)];
          if (average) sum /= (x2 - x1 + 1) * (y2 - y1 + 1);
          ASSERT_NEAR(out[ma_index(ox, x, y)], sum, 2e-4 * (1 + std::fabs(sum)))
              << name << " at " << x << "," << y;
        }
      expect_outside_untouched(out, ox, std::min(oy, ny), r, name);
    }
  }
}

TEST(TopHat, Refusals) {
  const std::vector<float> in(20, 1.0f);
  std::vector<float> out(20, untouched), work(5);
  struct Case {
    const char* name;
    int bx, by, work_length, xmaxout, code;
  };
  const Case cases[] = {
      {"X box 0", 0, 1, 5, 5, 20017},       {"Y box 0", 1, 0, 5, 5, 20018},
      {"work too short", 1, 1, 4, 5, 20037}, {"region past the output", 1, 1, 5, 4, 20005},
      {"output X dimension 0", 1, 1, 5, 0, 20001},
  };
  for (const Case& c : cases) {
    int s = good_status();
    ma_tophat2con(5, 4, in.data(), 1, 1, 5, 4, c.bx, c.by, false, c.work_length, c.xmaxout, 4,
                  work.data(), out.data(), s);
    EXPECT_EQ(s, c.code) << c.name;
    EXPECT_EQ(recorded_position(), "Subroutine MA_TOPHAT2CON V0.2") << c.name;
  }
  int s = good_status();
  ma_tophatcon(5, 4, in.data(), 0, 1, 5, 4, 1, 1, false, 5, 4, out.data(), s);
  EXPECT_EQ(s, 20005);
  for (float v : out) EXPECT_EQ(v, untouched);
}

// Median filter with the caller's work space sized for the box.
std::vector<float> median(const std::vector<float>& in, int nx, int ny, Region r, int bx, int by,
                          int& s) {
  std::vector<float> out(in.size(), untouched), column(by), values(bx * by);
  std::vector<int> columns(bx * by);
  ma_medfilter(nx, ny, in.data(), r.xs, r.ys, r.xe, r.ye, bx, by, bx * by, by, nx, ny,
               column.data(), values.data(), columns.data(), out.data(), s);
  return out;
}

TEST(Median, ThreeByOne) {
  const std::vector<float> in = {5, 1, 3};
  int s = good_status();
  EXPECT_EQ(median(in, 3, 1, {1, 1, 3, 1}, 3, 1, s), (std::vector<float>{3, 3, 2}));
}

// Against a sort of each window. Boxes with a whole-box interior take both
// the border and the interior paths (windows of 9 and 25 values their own
// in registers); the last ones exceed the interior's size limit.
TEST(Median, AgainstSortedWindows) {
  const int nx = 28, ny = 27;
  const Region r{2, 3, 27, 26};
  std::vector<float> in = scrambled(nx, ny, 99u);
  // Repeated values, so that equal entries meet in the window.
  for (std::size_t i = 0; i < in.size(); i += 3) in[i] = 1.0f;
  struct Case {
    int bx, by;
  };
  for (const Case c : {Case{1, 1}, Case{3, 3}, Case{2, 2}, Case{4, 3}, Case{5, 5}, Case{2, 1},
                       Case{1, 6}, Case{9, 1}, Case{1, 9}, Case{7, 4}, Case{11, 11}, Case{12, 11},
                       Case{17, 17}, Case{30, 3}}) {
    const std::string name = std::to_string(c.bx) + "x" + std::to_string(c.by);
    int s = good_status();
    const std::vector<float> out = median(in, nx, ny, r, c.bx, c.by, s);
    ASSERT_EQ(s, st_good_value) << name;
    std::vector<float> w;
    for (int y = r.ys; y <= r.ye; ++y)
      for (int x = r.xs; x <= r.xe; ++x) {
        int x1, x2, y1, y2;
        window(x, c.bx, r.xs, r.xe, x1, x2);
        window(y, c.by, r.ys, r.ye, y1, y2);
        w.clear();
        for (int j = y1; j <= y2; ++j)
          for (int i = x1; i <= x2; ++i) w.push_back(in[ma_index(nx, i, j)]);
        std::sort(w.begin(), w.end());
        const std::size_t h = w.size() / 2;
        const float expected = w.size() % 2 ? w[h] : 0.5f * (w[h - 1] + w[h]);
        ASSERT_EQ(out[ma_index(nx, x, y)], expected) << name << " at " << x << "," << y;
      }
    expect_outside_untouched(out, nx, ny, r, name);
  }
}

// An image whose last value is the last of a page before one that may not
// be read: a kernel that loads past the image's end faults here, whatever
// lies beyond it in an ordinary allocation.
class GuardedImage {
 public:
  explicit GuardedImage(std::size_t count) : page_(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE))) {
    const std::size_t bytes = count * sizeof(float);
    data_pages_ = (bytes + page_ - 1) / page_ * page_;
    base_ = ::mmap(nullptr, data_pages_ + page_, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base_ == MAP_FAILED) base_ = nullptr;
    if (base_ == nullptr) return;
    ::mprotect(static_cast<char*>(base_) + data_pages_, page_, PROT_NONE);
    values_ = reinterpret_cast<float*>(static_cast<char*>(base_) + data_pages_ - bytes);
  }
  ~GuardedImage() {
    if (base_ != nullptr) ::munmap(base_, data_pages_ + page_);
  }
  GuardedImage(const GuardedImage&) = delete;
  GuardedImage& operator=(const GuardedImage&) = delete;
  float* data() { return values_; }

 private:
  std::size_t page_, data_pages_ = 0;
  void* base_ = nullptr;
  float* values_ = nullptr;
};

// The 5 x 5 box's two-row road reads the further row of each window in
// whole vectors; at the image's last row and column it stays inside the
// image, for every width that leaves a part vector at the row's end.
TEST(Median, FiveByFiveReadsNothingPastTheImage) {
  for (int nx = 12; nx <= 21; ++nx) {
    const int ny = 8;
    const std::vector<float> in = scrambled(nx, ny, 5u + static_cast<unsigned>(nx));
    GuardedImage guarded(in.size());
    ASSERT_NE(guarded.data(), nullptr);
    std::copy(in.begin(), in.end(), guarded.data());
    std::vector<float> out(in.size(), untouched), column(5), values(25);
    std::vector<int> columns(25);
    ScopedRowBlockThreads scoped(1);
    int s = good_status();
    ma_medfilter(nx, ny, guarded.data(), 1, 1, nx, ny, 5, 5, 25, 5, nx, ny, column.data(),
                 values.data(), columns.data(), out.data(), s);
    ASSERT_EQ(s, st_good_value) << nx;
    int s2 = good_status();
    EXPECT_EQ(out, median(in, nx, ny, {1, 1, nx, ny}, 5, 5, s2)) << nx;
  }
}

// The 5 x 5 box takes its interior two rows at a time, one row at a time
// for an odd row left over, and the whole exchange network for the rows
// whose windows hold a NaN or a negative zero: every window without a NaN
// still gets its median, at one thread and at several.
TEST(Median, FiveByFiveAgainstSortedWindows) {
  const int nx = 33, ny = 30;
  const Region r{1, 2, 33, 30};  // 25 interior rows
  std::vector<float> in = scrambled(nx, ny, 31u);
  for (std::size_t i = 0; i < in.size(); i += 4) in[i] = 2.0f;
  in[ma_index(nx, 10, 12)] = std::numeric_limits<float>::quiet_NaN();
  in[ma_index(nx, 20, 24)] = -0.0f;
  for (int x = 15; x <= 25; x += 2) in[ma_index(nx, x, 25)] = 0.0f;
  for (int threads : {1, 3}) {
    ScopedRowBlockThreads scoped(threads);
    int s = good_status();
    const std::vector<float> out = median(in, nx, ny, r, 5, 5, s);
    ASSERT_EQ(s, st_good_value);
    std::vector<float> w;
    for (int y = r.ys; y <= r.ye; ++y)
      for (int x = r.xs; x <= r.xe; ++x) {
        int x1, x2, y1, y2;
        window(x, 5, r.xs, r.xe, x1, x2);
        window(y, 5, r.ys, r.ye, y1, y2);
        w.clear();
        for (int j = y1; j <= y2; ++j)
          for (int i = x1; i <= x2; ++i) w.push_back(in[ma_index(nx, i, j)]);
        if (std::any_of(w.begin(), w.end(), [](float v) { return std::isnan(v); })) continue;
        std::sort(w.begin(), w.end());
        const std::size_t h = w.size() / 2;
        const float expected = w.size() % 2 ? w[h] : 0.5f * (w[h - 1] + w[h]);
        ASSERT_EQ(out[ma_index(nx, x, y)], expected) << x << "," << y << ", " << threads;
      }
    expect_outside_untouched(out, nx, ny, r, "5 x 5");
  }
}

TEST(Median, Refusals) {
  const std::vector<float> in(12, 1.0f);
  std::vector<float> out(12), column(3), values(9);
  std::vector<int> columns(9);
  struct Case {
    const char* name;
    int list, column, code;
  };
  for (const Case& c : {Case{"lists shorter than the box", 8, 3, 20005},
                        Case{"column buffer shorter than the box", 9, 2, 20037},
                        Case{"no lists", 0, 3, 20001}}) {
    int s = good_status();
    ma_medfilter(4, 3, in.data(), 1, 1, 4, 3, 3, 3, c.list, c.column, 4, 3, column.data(),
                 values.data(), columns.data(), out.data(), s);
    EXPECT_EQ(s, c.code) << c.name;
    EXPECT_EQ(recorded_position(), "Subroutine MA_MEDFILTER V0.3") << c.name;
  }
  int s = good_status();
  s = 20005;
  ma_medfilter(4, 3, in.data(), 1, 1, 4, 3, 3, 3, 9, 3, 4, 3, column.data(), values.data(),
               columns.data(), out.data(), s);
  EXPECT_EQ(recorded_position(), "Subroutine MA_MEDIANFILTER V0.3");
}

TEST(Kernel, CornerElementShiftsTheImage) {
  const int n = 5;
  const std::vector<float> in = scrambled(n, n);
  const std::vector<float> kernel = {1, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<float> out(in.size(), untouched);
  int s = good_status();
  ma_sconvolution(n, n, in.data(), 1, 1, n, n, 3, 3, 3, 3, kernel.data(), n, n, out.data(), s);
  for (int y = 1; y <= n; ++y)
    for (int x = 1; x <= n; ++x)
      EXPECT_EQ(out[ma_index(n, x, y)],
                x == 1 || y == 1 ? 0.0f : in[ma_index(n, x - 1, y - 1)]);
}

// The kernel filter of `in` over region r, every element against the sum
// of its terms in the order j, then i, bit for bit.
void expect_direct_sums(int nx, int ny, const Region& r, const std::vector<float>& in, int kdim,
                        const std::vector<float>& kernel, int kx, int ky,
                        const std::string& name) {
  std::vector<float> out(in.size(), untouched);
  int s = good_status();
  ma_sconvolution(nx, ny, in.data(), r.xs, r.ys, r.xe, r.ye, kdim, kdim, kx, ky, kernel.data(),
                  nx, ny, out.data(), s);
  ASSERT_EQ(s, st_good_value) << name;
  const int lx = (kx - 1) / 2, ly = (ky - 1) / 2;
  for (int y = r.ys; y <= r.ye; ++y)
    for (int x = r.xs; x <= r.xe; ++x) {
      float sum = 0.0f;
      for (int j = 1; j <= ky; ++j)
        for (int i = 1; i <= kx; ++i) {
          const int xx = x - lx + i - 1, yy = y - ly + j - 1;
          if (r.inside(xx, yy)) sum += kernel[ma_index(kdim, i, j)] * in[ma_index(nx, xx, yy)];
        }
      ASSERT_EQ(out[ma_index(nx, x, y)], sum) << name << " at " << x << "," << y;
    }
  expect_outside_untouched(out, nx, ny, r, name);
}

TEST(Kernel, AgainstDirectSums) {
  const int nx = 13, ny = 12, kdim = 8;
  const Region r{2, 2, 12, 11};
  const std::vector<float> in = scrambled(nx, ny, 5u);
  const std::vector<float> kernel = scrambled(kdim, kdim, 11u);
  struct Case {
    int kx, ky;
  };
  for (const Case c : {Case{1, 1}, Case{3, 3}, Case{4, 2}, Case{7, 7}, Case{2, 5}, Case{8, 8}})
    expect_direct_sums(nx, ny, r, in, kdim, kernel, c.kx, c.ky,
                       std::to_string(c.kx) + "x" + std::to_string(c.ky));
}

// Rows wide enough for the vector road with its ends: every vector width
// the processor has gives the direct sums' bits.
TEST(Kernel, EveryVectorWidthGivesTheDirectSums) {
  const int nx = 301, ny = 9, kdim = 7;
  const Region r{3, 2, 299, 8};
  const std::vector<float> in = scrambled(nx, ny, 7u);
  const std::vector<float> kernel = scrambled(kdim, kdim, 13u);
  struct Case {
    int kx, ky;
  };
  for (int lanes : {4, 8, 16}) {
    const int used = ma_convolution_lanes(lanes);
    for (const Case c : {Case{7, 7}, Case{1, 3}, Case{6, 2}})
      expect_direct_sums(nx, ny, r, in, kdim, kernel, c.kx, c.ky,
                         std::to_string(used) + " lanes " + std::to_string(c.kx) + "x" +
                             std::to_string(c.ky));
  }
  ma_convolution_lanes(0);
}

// Regions of every width about the vector strips (whole strips of 8
// vectors, single vectors, element-wise ends, rows narrower than the
// kernel) on every road, into an output array wider and taller than the
// input: each element the direct sum's bits, nothing else written.
TEST(Kernel, EveryRoadOverRowsOfAnyWidth) {
  struct Shape {
    int kx, ky;
  };
  const Shape shapes[] = {{7, 7}, {8, 2}, {1, 1}, {9, 1}, {3, 5}};
  const int widths[] = {1, 2, 6, 15, 16, 17, 33, 63, 64, 65, 127, 128, 129, 130, 141, 255, 257};
  const int kdim = 9, ny = 7, xs = 3, ys = 2;
  for (int lanes : {4, 8, 16}) {
    const int used = ma_convolution_lanes(lanes);
    for (const int width : widths) {
      const int nx = width + xs + 1, mx = nx + 5, my = ny + 2;
      const Region r{xs, ys, xs + width - 1, ny - 1};
      const std::vector<float> in = scrambled(nx, ny, static_cast<unsigned>(width));
      const std::vector<float> kernel = scrambled(kdim, kdim, 17u);
      for (const Shape sh : shapes) {
        const std::string name = std::to_string(used) + " lanes, width " + std::to_string(width) +
                                 ", " + std::to_string(sh.kx) + "x" + std::to_string(sh.ky);
        std::vector<float> out(static_cast<std::size_t>(mx) * my, untouched);
        int s = good_status();
        ma_sconvolution(nx, ny, in.data(), r.xs, r.ys, r.xe, r.ye, kdim, kdim, sh.kx, sh.ky,
                        kernel.data(), mx, my, out.data(), s);
        ASSERT_EQ(s, st_good_value) << name;
        const int lx = (sh.kx - 1) / 2, ly = (sh.ky - 1) / 2;
        for (int y = 1; y <= my; ++y)
          for (int x = 1; x <= mx; ++x) {
            float expected = untouched;
            if (r.inside(x, y)) {
              expected = 0.0f;
              for (int j = 1; j <= sh.ky; ++j)
                for (int i = 1; i <= sh.kx; ++i) {
                  const int xx = x - lx + i - 1, yy = y - ly + j - 1;
                  if (r.inside(xx, yy))
                    expected += kernel[ma_index(kdim, i, j)] * in[ma_index(nx, xx, yy)];
                }
            }
            ASSERT_EQ(out[ma_index(mx, x, y)], expected) << name << " at " << x << "," << y;
          }
      }
    }
  }
  ma_convolution_lanes(0);
}

#if defined(__x86_64__) && defined(__GNUC__)
// Whether the upper halves of the vector registers hold anything (XGETBV
// with ECX = 1), or -1 where the processor cannot say.
int kernel_test_upper_halves_in_use() {
  unsigned a, b, c, d;
  if (!__get_cpuid_count(0xd, 1, &a, &b, &c, &d) || (a & 4u) == 0) return -1;
  unsigned low, high;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
  return (low >> 2) & 1u;
}

// The wide roads leave the upper halves clean, on the exit after the
// element-wise right end too: with them dirty, the baseline code that
// follows (all the rest of the program) runs several times slower.
TEST(Kernel, WideRoadsLeaveTheUpperHalvesClean) {
  const int nx = 2048 + 5, ny = 7, kdim = 7;
  const std::vector<float> in = scrambled(nx, ny, 3u);
  const std::vector<float> kernel = scrambled(kdim, kdim, 5u);
  std::vector<float> out(static_cast<std::size_t>(nx));
  const MaConvolution c{in.data(), nx, 1, 1, nx, ny, kernel.data(), kdim, kdim, kdim, 3, 3};
  int tried = 0;
  for (int lanes : {8, 16}) {
    if (ma_convolution_lanes(lanes) != lanes) continue;
    if (kernel_test_upper_halves_in_use() != 0) continue;
    ma_convolve_row(c, 4, out.data());
    const int after = kernel_test_upper_halves_in_use();
    EXPECT_EQ(after, 0) << lanes << " lanes";
    ++tried;
  }
  ma_convolution_lanes(0);
  if (tried == 0) GTEST_SKIP() << "no wide road, or its state cannot be read here";
}
#endif

TEST(Kernel, SizesBeyondTheKernelArray) {
  const std::vector<float> in(9, 1.0f), kernel(9, 1.0f);
  std::vector<float> out(9, untouched);
  struct Case {
    int kx, ky, code;
  };
  for (const Case c : {Case{4, 3, 20017}, Case{3, 4, 20018}, Case{0, 1, 20017}}) {
    int s = good_status();
    ma_sconvolution(3, 3, in.data(), 1, 1, 3, 3, 3, 3, c.kx, c.ky, kernel.data(), 3, 3,
                    out.data(), s);
    EXPECT_EQ(s, c.code);
  }
  for (float v : out) EXPECT_EQ(v, untouched);
}

TEST(RadialImage, NearestAndLinearProfileValues) {
  const std::vector<float> profile = {10, 20, 30, 40};
  struct Case {
    const char* name;
    int mode, x, y;
    float expected;
  };
  // Centre (0.5, 0.5) in pixel coordinates: element (x, 1) lies at radius
  // x - 1, element (x, y) at sqrt((x-1)^2 + (y-1)^2).
  const Case cases[] = {
      {"centre, nearest", 0, 1, 1, 10},
      {"radius 1, nearest", 0, 2, 1, 20},
      {"radius 2, nearest", 0, 3, 1, 30},
      {"beyond the profile, nearest", 0, 6, 1, 40},
      {"centre, linear", 1, 1, 1, 10},
      {"radius 1, linear", 1, 2, 1, 15},
      {"radius 2, linear", 1, 3, 1, 25},
      {"radius sqrt 2, linear", 1, 2, 2, 20 * (std::sqrt(2.0f) - 0.5f) + 10 * (1.5f - std::sqrt(2.0f))},
      {"radius 3.5 and beyond, linear", 1, 5, 1, 40},
  };
  for (const Case& c : cases) {
    std::vector<float> out(6 * 3, 1.0f);
    int s = good_status();
    ma_symfun(1.0f, 4, 4, profile.data(), 0.5f, 0.5f, c.mode, 1.0f, 1.0f, 6, 3, 1, 1, 6, 3,
              out.data(), s);
    ASSERT_EQ(s, st_good_value) << c.name;
    // The value is added to what the element held.
    EXPECT_NEAR(out[ma_index(6, c.x, c.y)], 1.0f + c.expected, 1e-4) << c.name;
  }
}

TEST(RadialImage, ScalesAndStep) {
  const std::vector<float> profile = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<float> out(9, 0.0f);
  int s = good_status();
  // X scale 2 and step 0.5: element (2, 1) at 1 pixel lies at f = 4.
  ma_symfun(0.5f, 9, 9, profile.data(), 0.5f, 0.5f, 0, 2.0f, 1.0f, 9, 1, 1, 1, 9, 1, out.data(),
            s);
  EXPECT_EQ(out[1], 4.0f);
  EXPECT_EQ(out[2], 8.0f);
}

TEST(RadialImage, Refusals) {
  const std::vector<float> profile = {1, 2};
  std::vector<float> out(4, untouched);
  struct Case {
    const char* name;
    float step;
    int values, mode, code;
  };
  for (const Case& c : {Case{"mode 2", 1.0f, 2, 2, 20017}, Case{"no values", 1.0f, 0, 0, 20017},
                        Case{"more values than the profile", 1.0f, 3, 0, 20017},
                        Case{"step 0", 0.0f, 2, 0, 20021}}) {
    int s = good_status();
    ma_symfun(c.step, 2, c.values, profile.data(), 1, 1, c.mode, 1, 1, 2, 2, 1, 1, 2, 2,
              out.data(), s);
    EXPECT_EQ(s, c.code) << c.name;
  }
  for (float v : out) EXPECT_EQ(v, untouched);
}

int masked_count(const std::vector<char>& m) {
  return static_cast<int>(std::count(m.begin(), m.end(), 1));
}

TEST(MaskGrow, DiamondOfTwoSteps) {
  const int n = 9;
  std::vector<char> mask(n * n, 0), work(n * n, 0);
  mask[ma_index(n, 5, 5)] = 1;
  int s = good_status();
  auto grow = [&](int steps, int xs, int ys, int xe, int ye) {
    ma_maskgrow(n, n, n, n, xs, ys, xe, ye, steps, reinterpret_cast<bool*>(mask.data()),
                reinterpret_cast<bool*>(work.data()), s);
  };
  grow(0, 1, 1, n, n);
  EXPECT_EQ(masked_count(mask), 1);
  grow(2, 1, 1, n, n);
  EXPECT_EQ(masked_count(mask), 13);
  for (int y = 1; y <= n; ++y)
    for (int x = 1; x <= n; ++x)
      EXPECT_EQ(mask[ma_index(n, x, y)], std::abs(x - 5) + std::abs(y - 5) <= 2) << x << "," << y;
}

TEST(MaskGrow, NeighboursOutsideTheRegionCount) {
  const int n = 6;
  std::vector<char> mask(n * n, 0), work(n * n, 0);
  mask[ma_index(n, 2, 3)] = 1;  // left of the region
  int s = good_status();
  ma_maskgrow(n, n, n, n, 3, 1, 6, 6, 1, reinterpret_cast<bool*>(mask.data()),
              reinterpret_cast<bool*>(work.data()), s);
  EXPECT_EQ(mask[ma_index(n, 3, 3)], 1);
  EXPECT_EQ(mask[ma_index(n, 2, 2)], 0);  // outside the region: not grown
  EXPECT_EQ(masked_count(mask), 2);
}

TEST(MaskGrow, NoNeighbourBeyondTheDefinedData) {
  const int n = 6;
  std::vector<char> mask(n * n, 0), work(n * n, 0);
  mask[ma_index(n, 5, 2)] = 1;  // beyond the defined 4 x 4
  int s = good_status();
  ma_maskgrow(n, n, 4, 4, 1, 1, 6, 6, 1, reinterpret_cast<bool*>(mask.data()),
              reinterpret_cast<bool*>(work.data()), s);
  // Element (4, 2) has no right neighbour (x = 4 is the last defined column).
  EXPECT_EQ(mask[ma_index(n, 4, 2)], 0);
  EXPECT_EQ(mask[ma_index(n, 6, 2)], 1);
}

}  // namespace
