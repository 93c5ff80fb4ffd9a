// The kept geometry of the cake kernel: its key, the mask it was built
// with, its blocks of rows and its build over the cores.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "diffraction/diffraction_kept.h"
#include "diffraction/integration/cake_kernel.h"
#include "diffraction/integration/cake_kept_geometry.h"
#include "services/row_blocks.h"

namespace vso_cake_detail {

namespace {

// Rows per block: at most 64 blocks, fewer when the blocks' bin sums would
// take much memory (each block's cover only the bins it reaches, for a cake
// about a quarter of them). A fixed function of the sizes only.
int block_rows_for(int rows, int bins) {
  const std::size_t per_block = static_cast<std::size_t>(bins) * sizeof(double);
  const std::size_t budget = std::size_t{24} << 20;
  const int most = static_cast<int>(std::clamp<std::size_t>(budget / per_block, 1, 64));
  const int count = std::min(most, std::max(1, rows / 8));
  return (rows + count - 1) / count;
}

// Whether any of the n mask bytes from `row` on is set: eight bytes at a
// time, folded without a branch, so that a clear mask (the usual case,
// looked at on every call) costs no more than reading it.
bool any_set(const bool* row, std::size_t n) {
  std::uint64_t folded = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, row + i, sizeof word);
    folded |= word;
  }
  for (; i < n; ++i) folded |= static_cast<std::uint64_t>(row[i]);
  return folded != 0;
}

// The mask is kept only where one was given with a pixel set.
bool mask_clear(const bool* mask, const CakeKey& key) {
  if (mask == nullptr) return true;
  const std::size_t cols = static_cast<std::size_t>(key.xendelm - key.xstrelm + 1);
  for (int y = key.ystrelm; y <= key.yendelm; ++y) {
    const bool* row = mask + static_cast<std::size_t>(y - 1) * key.xmaxdat + (key.xstrelm - 1);
    if (any_set(row, cols)) return false;
  }
  return true;
}

bool mask_unchanged(const CakeCache& cache, const bool* mask, const CakeKey& key) {
  if (cache.mask.empty()) return mask_clear(mask, key);
  if (mask == nullptr) return false;  // the kept one has a pixel set
  const std::size_t cols = static_cast<std::size_t>(key.xendelm - key.xstrelm + 1);
  std::size_t at = 0;
  for (int y = key.ystrelm; y <= key.yendelm; ++y, at += cols) {
    const bool* row = mask + static_cast<std::size_t>(y - 1) * key.xmaxdat + (key.xstrelm - 1);
    if (std::memcmp(row, cache.mask.data() + at, cols) != 0) return false;
  }
  return true;
}

void keep_mask(CakeCache& cache, const bool* mask, const CakeKey& key) {
  cache.mask.clear();
  if (mask_clear(mask, key)) {
    cache.mask.shrink_to_fit();
    return;
  }
  const std::size_t cols = static_cast<std::size_t>(key.xendelm - key.xstrelm + 1);
  const std::size_t rows = static_cast<std::size_t>(key.yendelm - key.ystrelm + 1);
  cache.mask.assign(cols * rows, 0);
  std::size_t at = 0;
  for (int y = key.ystrelm; y <= key.yendelm; ++y, at += cols) {
    const bool* row = mask + static_cast<std::size_t>(y - 1) * key.xmaxdat + (key.xstrelm - 1);
    std::memcpy(cache.mask.data() + at, row, cols);
  }
}

// The grids of the blocks being built, one a thread at most, for one call.
class GridPool {
 public:
  explicit GridPool(std::size_t bins) : bins_(bins) {}
  std::unique_ptr<SpreadGrid> take() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!free_.empty()) {
        std::unique_ptr<SpreadGrid> grid = std::move(free_.back());
        free_.pop_back();
        return grid;
      }
    }
    // Two bins more: a usual pixel adds its three parts without a branch.
    auto grid = std::make_unique<SpreadGrid>();
    grid->sums.assign(bins_ + 2, 0.0);
    grid->weights.assign(bins_ + 2, 0.0);
    return grid;
  }
  void give(std::unique_ptr<SpreadGrid> grid) {
    std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(std::move(grid));
  }

 private:
  std::size_t bins_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<SpreadGrid>> free_;
};

// Up to this many bins the build shares the call's values and fractions
// over the blocks' sums on the way; more bins would take each thread a grid
// of fresh memory, dearer than a second pass.
constexpr int most_shared_bins = 1 << 14;

}  // namespace

CakeCache& cake_cache() { return vso_diffraction_kept().cake_geometry; }

bool cache_holds(const CakeCache& cache, const CakeKey& key, const bool* mask) {
  return cache.valid && cache.key == key && mask_unchanged(cache, mask, key);
}

bool build_cache(CakeCache& cache, const CakeFrame& g, const bool* mask, const float* data,
                 const CakeKey& key) {
  cache.valid = false;
  cache.key = key;
  keep_mask(cache, mask, key);
  const int rows = key.yendelm - key.ystrelm + 1;
  const int bins = g.nr * g.na;
  cache.block_rows = block_rows_for(rows, bins);
  const int count = (rows + cache.block_rows - 1) / cache.block_rows;
  cache.blocks.resize(static_cast<std::size_t>(count));
  // Each block's slice of the region holds as many pixels as its rows.
  const auto width = static_cast<std::size_t>(key.xendelm - key.xstrelm + 1);
  const std::size_t pixels = width * static_cast<std::size_t>(rows);
  const std::size_t per_pixel = g.polarisation ? 3 : 2;
  float* region = cache.region.room(per_pixel * pixels);
  for (int k = 0; k < count; ++k) {
    const std::size_t before = width * static_cast<std::size_t>(k) * cache.block_rows;
    CakeBlock& b = cache.blocks[static_cast<std::size_t>(k)];
    b.lo = region + before;
    b.hi = region + pixels + before;
    b.divisor = g.polarisation ? region + 2 * pixels + before : nullptr;
  }
  std::vector<float> minima(static_cast<std::size_t>(count), 1.7e38f);
  const int first_row = key.ystrelm;
  const int block_rows = cache.block_rows;
  const bool shared = bins <= most_shared_bins;
  GridPool grids(static_cast<std::size_t>(bins));
  for_row_blocks(key.ystrelm, key.yendelm, block_rows, [&](int y0, int y1) {
    const std::size_t k = static_cast<std::size_t>((y0 - first_row) / block_rows);
    if (!shared) {
      minima[k] = build_block(g, mask, data, y0, y1, cache.blocks[k], nullptr);
      return;
    }
    std::unique_ptr<SpreadGrid> grid = grids.take();
    minima[k] = build_block(g, mask, data, y0, y1, cache.blocks[k], grid.get());
    grids.give(std::move(grid));
  });
  cache.minimum_p = *std::min_element(minima.begin(), minima.end());
  cache.weights.assign(static_cast<std::size_t>(bins), 0.0);
  cache.weighed = false;
  ++cache.builds;
  cache.valid = true;
  return shared;
}

}  // namespace vso_cake_detail

VsoCakeCacheInfo vso_inq_cake_cache() {
  using namespace vso_cake_detail;
  VsoCakeCacheInfo info;
  const CakeCache& c = cake_cache();
  info.builds = c.builds;
  if (!c.valid) return info;
  std::size_t bytes =
      c.region.bytes() + c.mask.capacity() + c.weights.capacity() * sizeof(double);
  const std::size_t per_pixel = (c.key.polarisation ? 3 : 2) * sizeof(float);
  for (const CakeBlock& b : c.blocks) {
    const std::size_t kept = b.pixels * per_pixel + b.runs.size() * sizeof(CakeRun) +
                             b.azimuthal.size() * sizeof(float);
    bytes += b.runs.capacity() * sizeof(CakeRun) + b.azimuthal.capacity() * sizeof(float) +
             b.sums.capacity() * sizeof(double);
    info.pixels += b.pixels;
    info.pixel_bytes += kept;
  }
  info.bytes = bytes;
  return info;
}

void vso_clear_cake_cache() { vso_cake_detail::cake_cache().valid = false; }
