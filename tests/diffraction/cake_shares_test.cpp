// The shares of a chunk of pixels in the cake kernel: the lanes give the
// bits of the one-at-a-time road on every kind of extent, and the parts of
// the usual pixels are those of the bin-part rule, each bin [k - 1, k)
// taking min(1, overlap / width) of the extent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "diffraction/integration/cake_bin_shares.h"
#include "diffraction/integration/cake_kernel_terms.h"

namespace {

namespace cd = vso_cake_detail;

constexpr int csh_nr = 40;

struct CshExtents {
  std::vector<float> lo, hi, in, divisor;
  std::vector<std::int32_t> road, index;
};

// `count` pixels whose extents `make` gives from a uniform draw u in 0..1.
CshExtents csh_extents_of(int count, unsigned seed,
                   const std::function<void(float, float&, float&)>& make) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  CshExtents x;
  for (int m = 0; m < count; ++m) {
    float s = 0, e = 0;
    make(u(rng), s, e);
    x.lo.push_back(s);
    x.hi.push_back(e);
    x.in.push_back((u(rng) - 0.3f) * 1000.0f);
    x.divisor.push_back(0.5f + u(rng));
    x.road.push_back(u(rng) < 0.8f ? cd::whole : cd::split);
    x.index.push_back(static_cast<std::int32_t>(u(rng) * 5000.0f));
  }
  return x;
}

cd::ChunkShares csh_shares_of(const CshExtents& x, int count, bool polarised, bool lanes) {
  cd::ChunkShares s;
  std::memcpy(s.road, x.road.data(), sizeof(std::int32_t) * count);
  std::memcpy(s.index, x.index.data(), sizeof(std::int32_t) * count);
  const float* divisor = polarised ? x.divisor.data() : nullptr;
  if (lanes)
    cd::chunk_shares(x.lo.data(), x.hi.data(), x.in.data(), divisor, count, csh_nr, s);
  else
    cd::chunk_shares_one_at_a_time(x.lo.data(), x.hi.data(), x.in.data(), divisor, count, csh_nr,
                                   s);
  return s;
}

template <typename T>
bool csh_same_bits(const T* a, const T* b, int count) {
  return std::memcmp(a, b, sizeof(T) * count) == 0;
}

// The values, parts, shares, first bins and roads of two chunks' shares are
// the same bits (the indices are the caller's to compare).
void csh_expect_same_shares(const cd::ChunkShares& a, const cd::ChunkShares& b, int count) {
  EXPECT_TRUE(csh_same_bits(a.value, b.value, count));
  EXPECT_TRUE(csh_same_bits(a.f0, b.f0, count));
  EXPECT_TRUE(csh_same_bits(a.f1, b.f1, count));
  EXPECT_TRUE(csh_same_bits(a.f2, b.f2, count));
  EXPECT_TRUE(csh_same_bits(a.d0, b.d0, count));
  EXPECT_TRUE(csh_same_bits(a.d1, b.d1, count));
  EXPECT_TRUE(csh_same_bits(a.d2, b.d2, count));
  EXPECT_TRUE(csh_same_bits(a.i1, b.i1, count));
  EXPECT_TRUE(csh_same_bits(a.road, b.road, count));
}

struct CshKind {
  const char* name;
  std::function<void(float, float&, float&)> make;
};

const CshKind csh_kinds[] = {
    {"one to three bins inside the scan",
     [](float u, float& s, float& e) {
       s = 1.0f + u * 36.0f;
       e = s + 0.2f + 1.9f * std::fmod(u * 97.0f, 1.0f);
     }},
    {"wider than three bins",
     [](float u, float& s, float& e) {
       s = 2.0f + u * 20.0f;
       e = s + 3.5f + 4.0f * u;
     }},
    {"across the first and the last bin",
     [](float u, float& s, float& e) {
       s = u < 0.5f ? -1.5f + u : static_cast<float>(csh_nr) - 0.7f + u;
       e = s + 1.3f;
     }},
    {"ends on bin edges",
     [](float u, float& s, float& e) {
       s = std::floor(1.0f + u * 30.0f);
       e = s + (u < 0.5f ? 1.0f : 2.0f);
     }},
    {"far outside the scan",
     [](float u, float& s, float& e) {
       s = u < 0.5f ? -1.0e9f : 1.0e9f;
       e = s * 1.000001f + 1.0f;
     }},
    {"not finite",
     [](float u, float& s, float& e) {
       s = u < 0.5f ? std::numeric_limits<float>::quiet_NaN()
                    : -std::numeric_limits<float>::infinity();
       e = std::numeric_limits<float>::infinity();
     }},
};

TEST(CakeShares, LanesGiveTheBitsOfOnePixelAtATime) {
  for (const CshKind& k : csh_kinds) {
    for (int count : {cd::chunk, 13, 7}) {
      for (bool polarised : {false, true}) {
        SCOPED_TRACE(std::string(k.name) + " / " + std::to_string(count) +
                     (polarised ? " / polarised" : ""));
        const CshExtents x = csh_extents_of(count, 3u + count, k.make);
        const cd::ChunkShares a = csh_shares_of(x, count, polarised, true);
        const cd::ChunkShares b = csh_shares_of(x, count, polarised, false);
        csh_expect_same_shares(a, b, count);
        EXPECT_TRUE(csh_same_bits(a.index, b.index, count));
        EXPECT_EQ(a.third, b.third);
        EXPECT_EQ(a.third, std::any_of(a.f2, a.f2 + count, [](float f) { return f > 0.0f; }));
      }
    }
  }
}

// The usual pixels against the bin-part rule; every other one on a
// general road.
TEST(CakeShares, UsualPixelsTakeTheBinPartsAndTheRestTheGeneralRoad) {
  for (const CshKind& k : csh_kinds) {
    SCOPED_TRACE(k.name);
    const CshExtents x = csh_extents_of(cd::chunk, 11u, k.make);
    const cd::ChunkShares s = csh_shares_of(x, cd::chunk, true, true);
    for (int m = 0; m < cd::chunk; ++m) {
      const float lo = x.lo[m], hi = x.hi[m];
      const bool finite = std::isfinite(lo) && std::isfinite(hi);
      const int first = finite && lo > -1.0f && lo < csh_nr ? static_cast<int>(lo) + 1 : -1;
      const int last = finite && hi > -1.0f && hi < csh_nr ? static_cast<int>(hi) + 1 : csh_nr + 9;
      const bool usual = first >= 1 && last <= csh_nr && last - first <= 2;
      ASSERT_EQ((s.road[m] & cd::whole_general) == 0, usual) << m << " " << lo << " " << hi;
      if (!usual) continue;
      const float value = x.in[m] / x.divisor[m];
      const float r = 1.0f / (hi - lo);
      ASSERT_EQ(s.i1[m], first);
      const float* parts[3] = {s.f0, s.f1, s.f2};
      const double* shares[3] = {s.d0, s.d1, s.d2};
      for (int b = 0; b < 3; ++b) {
        const int bin = first + b;
        const float want = bin <= last ? vso_bin_part(bin, first, last, lo, hi, r) : 0.0f;
        EXPECT_EQ(parts[b][m], want) << m << " bin " << bin;
        EXPECT_EQ(shares[b][m], want > 0.0f ? double(value * want) : 0.0) << m << " bin " << bin;
      }
      const std::int32_t index = x.road[m] == cd::whole ? x.index[m] + first : x.index[m];
      EXPECT_EQ(s.index[m], index) << m;
    }
  }
}

// Shares for a caller that keeps the kinds itself: those of whole pixels
// at index 0, the indices left alone, and the answer whether every extent
// is usual, which the returned flag of either kind gives.
TEST(CakeShares, FreshSharesAreThoseOfWholePixelsAndSayWhetherAllAreUsual) {
  for (const CshKind& k : csh_kinds) {
    for (int count : {cd::chunk, 13, 7}) {
      for (bool lanes : {true, false}) {
        SCOPED_TRACE(std::string(k.name) + " / " + std::to_string(count) +
                     (lanes ? " / lanes" : " / one at a time"));
        CshExtents x = csh_extents_of(count, 5u + count, k.make);
        const std::vector<std::int32_t> sentinel(x.index);
        std::fill(x.road.begin(), x.road.end(), cd::whole);
        std::fill(x.index.begin(), x.index.end(), 0);
        const cd::ChunkShares given = csh_shares_of(x, count, true, lanes);
        cd::ChunkShares fresh;
        std::memcpy(fresh.index, sentinel.data(), sizeof(std::int32_t) * count);
        const float* divisor = x.divisor.data();
        const bool usual =
            lanes ? cd::chunk_shares_fresh(x.lo.data(), x.hi.data(), x.in.data(), divisor, count,
                                           csh_nr, fresh)
                  : cd::chunk_shares_fresh_one_at_a_time(x.lo.data(), x.hi.data(), x.in.data(),
                                                         divisor, count, csh_nr, fresh);
        csh_expect_same_shares(given, fresh, count);
        EXPECT_TRUE(csh_same_bits(sentinel.data(), fresh.index, count));
        const bool all = std::all_of(fresh.road, fresh.road + count,
                                     [](std::int32_t r) { return r == cd::whole; });
        EXPECT_EQ(usual, all);
      }
    }
  }
}

// The shares of `count` whole pixels, unpolarised, by the routine named:
// fresh or given roads, lanes or one at a time; whether all are usual.
bool csh_whole_shares(const CshExtents& x, int count, bool fresh, bool lanes,
                      cd::ChunkShares& s) {
  std::fill(s.road, s.road + count, cd::whole);
  std::memcpy(s.index, x.index.data(), sizeof(std::int32_t) * count);
  const float* lo = x.lo.data();
  const float* hi = x.hi.data();
  const float* in = x.in.data();
  if (fresh && lanes) return cd::chunk_shares_fresh(lo, hi, in, nullptr, count, csh_nr, s);
  if (fresh) return cd::chunk_shares_fresh_one_at_a_time(lo, hi, in, nullptr, count, csh_nr, s);
  if (lanes) return cd::chunk_shares(lo, hi, in, nullptr, count, csh_nr, s);
  return cd::chunk_shares_one_at_a_time(lo, hi, in, nullptr, count, csh_nr, s);
}

// One extent that is not usual, wherever it lies among the lanes or the
// pixels after them, makes the chunk's flag false.
TEST(CakeShares, OneUnusualExtentAnywhereClearsTheFlag) {
  constexpr int count = 21;  // two groups of eight and five after them
  struct Row {
    const char* name;
    int at;  // the unusual pixel, -1 none
  };
  const Row rows[] = {
      {"every extent usual", -1},
      {"the first pixel", 0},
      {"the last of a group", 7},
      {"the first of a group", 8},
      {"the first after the groups", 16},
      {"the last pixel", 20},
  };
  for (const Row& row : rows) {
    for (bool fresh : {true, false}) {
      for (bool lanes : {true, false}) {
        SCOPED_TRACE(std::string(row.name) + (fresh ? " / fresh" : " / given") +
                     (lanes ? " / lanes" : " / one at a time"));
        CshExtents x = csh_extents_of(count, 9u, [](float u, float& s, float& e) {
          s = 2.0f + u * 30.0f;
          e = s + 0.5f;
        });
        if (row.at >= 0) {
          const auto at = static_cast<std::size_t>(row.at);
          x.hi[at] = x.lo[at] + 5.0f;  // over six bins
        }
        cd::ChunkShares s;
        const bool usual = csh_whole_shares(x, count, fresh, lanes, s);
        EXPECT_EQ(usual, row.at < 0);
      }
    }
  }
}

// Whether a chunk has a part in a third bin: one extent over three bins,
// wherever it lies, says so; one that ends on the edge of its third bin
// has no part there (its third share is +0) and does not.
TEST(CakeShares, ThirdBinOfAnyPixelIsSeen) {
  constexpr int count = 21;  // two groups of eight and five after them
  struct Row {
    const char* name;
    int at;      // the pixel over three bins, -1 none
    float over;  // its end beyond the start of its second bin after the first
  };
  const Row rows[] = {
      {"no extent over three bins", -1, 0.0f},
      {"the first pixel", 0, 0.25f},
      {"the last of a group", 7, 0.25f},
      {"the first of a group", 8, 0.25f},
      {"the first after the groups", 16, 0.25f},
      {"the last pixel", 20, 0.25f},
      {"ending on the edge of the third bin", 3, 0.0f},
      {"just past the edge of the third bin", 3, 1.0e-4f},
  };
  for (const Row& row : rows) {
    for (bool fresh : {true, false}) {
      for (bool lanes : {true, false}) {
        SCOPED_TRACE(std::string(row.name) + (fresh ? " / fresh" : " / given") +
                     (lanes ? " / lanes" : " / one at a time"));
        CshExtents x = csh_extents_of(count, 13u, [](float u, float& s, float& e) {
          s = 2.25f + static_cast<float>(static_cast<int>(u * 30.0f));  // over at most two bins
          e = s + 0.5f + u * 0.2f;
        });
        if (row.at >= 0) {
          const auto at = static_cast<std::size_t>(row.at);
          x.lo[at] = 10.5f;
          x.hi[at] = 12.0f + row.over;  // bins 11, 12 and the edge of 13
        }
        cd::ChunkShares s;
        csh_whole_shares(x, count, fresh, lanes, s);
        const bool want = row.at >= 0 && row.over > 0.0f;
        EXPECT_EQ(s.third, want);
        if (!want) {
          for (int m = 0; m < count; ++m) EXPECT_EQ(s.d2[m], 0.0) << m;
        }
      }
    }
  }
}

// Split pixels: an azimuthal extent over exactly two bins of the scan takes
// the bin parts of both; the lanes give the bits of one at a time.
TEST(CakeShares, SplitPixelsOverTwoAzimuthBins) {
  constexpr int na = 24;
  struct Case {
    const char* name;
    float s2, e2;
    bool usual;
  };
  const Case cases[] = {
      {"across the edge of bins 3 and 4", 2.6f, 3.3f, true},
      {"across the first edge", 0.2f, 1.5f, true},
      {"across the last edge", 22.5f, 23.1f, true},
      {"inside one bin", 4.2f, 4.8f, false},
      {"over three bins", 4.5f, 6.5f, false},
      {"beyond the last bin", 23.6f, 24.4f, false},
      {"below the first bin", -0.4f, 0.3f, false},
      {"ending on an edge", 3.5f, 5.0f, false},
  };
  std::vector<float> az;
  for (const Case& c : cases) {
    az.push_back(c.s2);
    az.push_back(c.e2);
  }
  // Enough pairs for the lanes, each case twice.
  const int count = 2 * static_cast<int>(std::size(cases));
  az.insert(az.end(), az.begin(), az.end());
  cd::SplitParts lanes, one;
  cd::split_parts(az.data(), count, na, lanes);
  cd::split_parts_one_at_a_time(az.data(), count, na, one);
  EXPECT_TRUE(csh_same_bits(lanes.fa0, one.fa0, count));
  EXPECT_TRUE(csh_same_bits(lanes.fa1, one.fa1, count));
  EXPECT_TRUE(csh_same_bits(lanes.j1, one.j1, count));
  EXPECT_TRUE(csh_same_bits(lanes.usual, one.usual, count));
  for (int t = 0; t < count; ++t) {
    const Case& c = cases[t % std::size(cases)];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lanes.usual[t] != 0, c.usual);
    if (!c.usual) continue;
    const int j1 = static_cast<int>(c.s2) + 1;
    const float r2 = 1.0f / (c.e2 - c.s2);
    EXPECT_EQ(lanes.j1[t], j1);
    EXPECT_EQ(lanes.fa0[t], vso_bin_part(j1, j1, j1 + 1, c.s2, c.e2, r2));
    EXPECT_EQ(lanes.fa1[t], vso_bin_part(j1 + 1, j1, j1 + 1, c.s2, c.e2, r2));
  }
}

}  // namespace
