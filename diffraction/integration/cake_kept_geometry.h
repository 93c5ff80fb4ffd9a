// The kept geometry of the cake kernel and the routines of its passes: the
// per-pixel geometry build (cake_geometry_pass.cpp), the re-binning pass
// (cake_rebin_pass.cpp), the cache and its key (cake_cache.cpp), called by
// the entry (cake_kernel.cpp). Not for other callers.
#pragma once

#include <sys/mman.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <utility>
#include <vector>

// The geometry pass's loops are built for the baseline and, with GCC on
// x86-64, for AVX2 too, the one the processor offers chosen at start. Both
// give the same bits (no fused operations, each lane the operations of one
// pixel).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VSO_CAKE_AVX2 1
#else
#define VSO_CAKE_AVX2 0
#endif

namespace vso_cake_detail {

inline float atan2f_d(float y, float x) {
  return static_cast<float>(std::atan2(double(y), double(x)));
}
inline float sinf_d(float a) { return static_cast<float>(std::sin(double(a))); }
inline float cosf_d(float a) { return static_cast<float>(std::cos(double(a))); }

// Everything the kept geometry depends on.
struct CakeKey {
  int xmaxdat = 0, xstrelm = 0, ystrelm = 0, xendelm = 0, yendelm = 0;
  int scan_type = 0, num_radial = 0, num_azimuthal = 0;
  bool polarisation = false;
  // The geometry record's kernel values, then the scan's own reals: maximum
  // D-spacing, start and end azimuth, inner and outer limit, polarisation
  // factor (0 without the correction).
  std::array<float, 8> geometry{};
  std::array<float, 6> scan{};
  // The reals bit for bit: a kept geometry is reused only for the very
  // values it was built from.
  bool operator==(const CakeKey& o) const {
    return xmaxdat == o.xmaxdat && xstrelm == o.xstrelm && ystrelm == o.ystrelm &&
           xendelm == o.xendelm && yendelm == o.yendelm && scan_type == o.scan_type &&
           num_radial == o.num_radial && num_azimuthal == o.num_azimuthal &&
           polarisation == o.polarisation &&
           std::memcmp(geometry.data(), o.geometry.data(), sizeof geometry) == 0 &&
           std::memcmp(scan.data(), o.scan.data(), sizeof scan) == 0;
  }
};

// The scan variable's set-up: bin width and reference value.
struct ScanFrame {
  float two_theta_in = 0.0f;
  float delta_two_theta = 0.0f;
  float delta = 0.0f;  // scan bin width
  float s0 = 0.0f;     // scan value at the low edge of bin 1
  float q_factor = 0.0f;
  float d_factor = 0.0f;
};

// One call's set-up, as the geometry pass takes it: the region, the scan,
// the terms of the tilt (c, s the cosine and sine of minus the tilt
// rotation), the pixel disc radius r_p and the azimuth bin width.
struct CakeFrame {
  int xmaxdat, xstrelm, xendelm;
  int scan_type, nr, na;
  bool polarisation;
  float factor_p;
  float xsize, ysize, distance, xbeam, ybeam;
  float start_azimuth, azimuth_range, inner, outer;
  float c, s, sin_tau, cos2_tau;
  float rp, delta_phi;
  ScanFrame frame;
};

// First or last bin of a position in bin units (bin i covers [i - 1, i)),
// trunc(pos) + 1; positions beyond the bins give stand-ins outside 1..n
// that compare as the true values would, so no huge value is converted.
inline int bin_of(float pos, int n) {
  if (pos >= static_cast<float>(n)) return n + 1;
  if (pos <= -1.0f) return 0;
  return static_cast<int>(pos) + 1;
}

// Runs of contributing pixels, neighbours in one row, in row order: first
// `whole` pixels each wholly in the azimuth bin `column` (fraction 1), then
// `split` pixels that keep their azimuthal extent pixel by pixel.
struct CakeRun {
  std::int32_t offset;   // data index of the first pixel
  std::uint16_t column;  // (j - 1) of the azimuth bin of the whole ones
  std::uint16_t whole : 12;
  std::uint16_t split : 4;
};
inline constexpr int most_whole = (1 << 12) - 1, most_split = (1 << 4) - 1;
inline constexpr int most_column = 0xffff;

// The contributing pixels of one block of rows. What a pixel keeps are the
// ends of its extents in bin units, from which a call computes the bins and
// fractions again: the same operations on the same values as when built, so
// the same bits, in a quarter of the memory of the fractions themselves.
// The block's sums cover only the bins it reaches, a box of radial bins
// ilo..ihi by azimuth bins jlo..jhi.
struct CakeBlock {
  std::vector<CakeRun> runs;
  // s1 and e1 of every pixel, each in a row of its own (in the cache's
  // region) for loads of several pixels at once.
  float* lo = nullptr;
  float* hi = nullptr;
  std::vector<float> azimuthal;  // s2, e2 of every pixel of the runs without a bin
  float* divisor = nullptr;      // p of every pixel, with the polarisation correction
  int ilo = 0, ihi = -1, jlo = 0, jhi = -1;  // 0-based
  // This block's share of the bins of its box, and two bins more: a usual
  // pixel adds its three parts without a branch, 0 where it has none. Zero
  // between calls: the merge of the blocks clears what it has added.
  std::vector<double> sums;
  std::vector<double> weight_sums;  // its share of the summed fractions, while built
  std::size_t pixels = 0;
};

// Sums over every bin, nr by na, zero between uses: where a block being
// built shares its values before its box of bins is known.
struct SpreadGrid {
  std::vector<double> sums, weights;
};

// The memory of the per-pixel arrays of the kept geometry: one region
// from the system, asked for in huge pages, since touching fresh memory
// page by page cost more than the whole geometry pass. Kept for the next
// geometry while it is big enough.
class KeptRegion {
 public:
  KeptRegion() = default;
  KeptRegion(KeptRegion&& o) noexcept { swap(o); }
  KeptRegion& operator=(KeptRegion&& o) noexcept {
    KeptRegion gone;
    gone.swap(*this);
    swap(o);
    return *this;
  }
  KeptRegion(const KeptRegion&) = delete;
  KeptRegion& operator=(const KeptRegion&) = delete;
  ~KeptRegion() {
    if (map_ != nullptr) munmap(map_, map_bytes_);
  }
  // Room for at least `floats` values, contents undefined; a region more
  // than twice as big as needed is given back.
  float* room(std::size_t floats) {
    if (floats <= floats_ && floats_ / 2 <= floats) return data_;
    KeptRegion gone;
    gone.swap(*this);  // the old one goes before the new one is asked for
    constexpr std::size_t huge = std::size_t{2} << 20;
    const std::size_t bytes = (floats * sizeof(float) + huge - 1) / huge * huge;
    void* map = mmap(nullptr, bytes + huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                     -1, 0);
    if (map == MAP_FAILED) throw std::bad_alloc();
    map_ = map;
    map_bytes_ = bytes + huge;
    const auto at = (reinterpret_cast<std::uintptr_t>(map) + huge - 1) & ~(huge - 1);
    data_ = reinterpret_cast<float*>(at);
    floats_ = bytes / sizeof(float);
#if defined(MADV_HUGEPAGE)
    madvise(data_, bytes, MADV_HUGEPAGE);  // a hint: without it the pages come one by one
#endif
    return data_;
  }
  std::size_t bytes() const { return floats_ * sizeof(float); }

 private:
  void swap(KeptRegion& o) noexcept {
    std::swap(map_, o.map_);
    std::swap(map_bytes_, o.map_bytes_);
    std::swap(data_, o.data_);
    std::swap(floats_, o.floats_);
  }
  void* map_ = nullptr;
  std::size_t map_bytes_ = 0;
  float* data_ = nullptr;
  std::size_t floats_ = 0;
};

// vso_cake_cache: the one kept geometry.
struct CakeCache {
  bool valid = false;
  KeptRegion region;  // the blocks' radial extents and divisors
  CakeKey key;
  std::vector<unsigned char> mask;  // the region's mask bytes it was built with
  int block_rows = 1;
  std::vector<CakeBlock> blocks;
  std::vector<double> weights;  // summed fractions per bin
  bool weighed = false;          // weights summed since the last build
  float minimum_p = 1.7e38f;
  long builds = 0;
};
CakeCache& cake_cache();

// The geometry pass. Builds the pixels of the rows y0..y1 into `block`
// and, with a grid, shares the values of `data` and the fractions over its
// sums and weight sums, in the order and by the operations a later call's
// value pass uses, so with the same bits; returns the least p.
float build_block(const CakeFrame& f, const bool* mask, const float* data, int y0, int y1,
                  CakeBlock& block, SpreadGrid* grid);

// Which build of the geometry pass's loops runs: the processor's choice,
// or (for tests) the baseline or AVX2 one. False, nothing changed, for AVX2
// where the processor or the build has none. A kept geometry is not built
// again by a change.
enum class GeometryRoad { chosen, baseline, avx2 };
bool set_geometry_road(GeometryRoad road);

// The cache. Whether it holds the geometry of `key` built with this mask.
bool cache_holds(const CakeCache& cache, const CakeKey& key, const bool* mask);
// Builds the kept geometry of `key`; returns whether this call's values
// were shared over the blocks' sums on the way.
bool build_cache(CakeCache& cache, const CakeFrame& f, const bool* mask, const float* data,
                 const CakeKey& key);

// The re-binning pass. Shares the values over the bins: each block into its
// own sums, then the sums added bin by bin in block order and handed to
// finish(j, totals) one azimuth bin j (0-based, nr totals) at a time. The
// first call on a new geometry sums the fractions in the same pass; `spread`
// false: the build has shared this call's values already.
using RowSink = std::function<void(int, const double*)>;
void rebin(CakeCache& cache, const float* data, bool polarisation, bool spread,
           const RowSink& finish);

}  // namespace vso_cake_detail
