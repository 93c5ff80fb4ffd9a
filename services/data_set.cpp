/*
 * Moves descriptions and contents between data sets, fills axes with evenly spaced values, detects
 * whether a set's values have changed, and checks dimensions and regions before use. The change
 * test takes a snapshot of the defined values and later walks the set again in the same order to
 * compare. The checks build on each other, from dimensions through region ends to region starts,
 * and the first fault found sets the status.
 */
#include "services/data_set.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "services/status.h"

void vso_copy_frame(const VsoDataSet& from, VsoDataSet& to) {
  to.xnumdat = from.xnumdat;
  to.ynumdat = from.ynumdat;
  to.xstrelm = from.xstrelm;
  to.ystrelm = from.ystrelm;
  to.xendelm = from.xendelm;
  to.yendelm = from.yendelm;
  to.title = from.title;
  to.xlabel = from.xlabel;
  to.ylabel = from.ylabel;
  to.zlabel = from.zlabel;
}

// The frame is copied first because the two counts set afterwards replace the ones it brings. With
// 512 defined columns and a region of 101..200, the memory ends with xnumdat 200 and the region
// still 101..200.
void vso_result_in_memory(const VsoDataSet& current, VsoDataSet& memory) {
  vso_copy_frame(current, memory);
  // Defined up to the end of the region the result was written over.
  memory.xnumdat = current.xendelm;
  memory.ynumdat = current.yendelm;
  // The count comes from the current set, so the memory's axis needs room for that many values; an
  // axis missing on either side is skipped.
  if (current.x_axis != nullptr && memory.x_axis != nullptr)
    std::copy_n(current.x_axis, std::clamp(current.xnumdat, 0, current.xmaxdat), memory.x_axis);
  if (current.y_axis != nullptr && memory.y_axis != nullptr)
    std::copy_n(current.y_axis, std::clamp(current.ynumdat, 0, current.ymaxdat), memory.y_axis);
  memory.defined = true;
}

void vso_swap_sets(VsoDataSet& first, VsoDataSet& second) {
  std::swap(first, second);
  // The exchange above moved every member; swapping these four again puts them back, so the mask,
  // the array dimensions and the variance flag stay with their own set while the rest changes
  // places.
  std::swap(first.mask, second.mask);
  std::swap(first.xmaxdat, second.xmaxdat);
  std::swap(first.ymaxdat, second.ymaxdat);
  std::swap(first.variances_exist, second.variances_exist);
}

void vso_axes(int dimension, int n, float start, float increment, float* axis, int& status) {
  static constexpr const char* position = "Subroutine VSO_AXES V0.1";
  if (st_bad(position, status)) return;
  if (dimension < 1) {
    st_set(vso_bad_xdim, position, status);
    return;
  }
  // Each value is computed from the start rather than from its neighbour, so rounding errors do
  // not add up: start 0.5 and increment 2 give 0.5, 2.5, 4.5. Nothing is written when n is zero or
  // negative.
  for (int i = 0; i < n; ++i) axis[i] = start + static_cast<float>(i) * increment;
}

namespace {

// The parts of a set's arrays that hold its defined values, in one order.
struct DefinedSpan {
  const float* start;
  std::size_t count;
};

template <typename Visit>
void visit_defined(const VsoDataSet& set, Visit visit) {
  const int xnum = std::clamp(set.xnumdat, 0, set.xmaxdat);
  const int ynum = std::clamp(set.ynumdat, 0, set.ymaxdat);
  for (int y = 0; y < ynum; ++y) {
    // Rows lie xmaxdat apart however few columns are defined: with xmaxdat 100 and xnum 60, the
    // third row is the 60 values from offset 200, and the 40 behind them are never visited.
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(set.xmaxdat);
    visit(DefinedSpan{set.data + row, static_cast<std::size_t>(xnum)});
    if (set.variances_exist && set.variances != nullptr)
      visit(DefinedSpan{set.variances + row, static_cast<std::size_t>(xnum)});
  }
  if (set.x_axis != nullptr) visit(DefinedSpan{set.x_axis, static_cast<std::size_t>(xnum)});
  if (set.y_axis != nullptr) visit(DefinedSpan{set.y_axis, static_cast<std::size_t>(ynum)});
}

}  // namespace

VsoDataSetValues::VsoDataSetValues(const VsoDataSet& set) : defined_(set.defined) {
  if (!defined_ || set.data == nullptr) return;
  visit_defined(set,
                [this](DefinedSpan s) { saved_.insert(saved_.end(), s.start, s.start + s.count); });
}

// Compared byte by byte, so that a NaN left in place counts as unchanged.
bool VsoDataSetValues::unchanged(const VsoDataSet& set) const {
  if (!defined_ || set.data == nullptr) return false;
  std::size_t at = 0;
  bool same = true;
  visit_defined(set, [&](DefinedSpan s) {
    // The size test comes before memcmp so that a set that has grown is not compared beyond the
    // end of the saved values.
    if (!same || at + s.count > saved_.size() ||
        std::memcmp(saved_.data() + at, s.start, s.count * sizeof(float)) != 0)
      same = false;
    at += s.count;
  });
  // The final count catches a set that has shrunk, whose remaining values could all still match.
  return same && at == saved_.size();
}

bool vso_dimensions_ok(std::string_view position, const VsoDataSet& set, int& status) {
  if (st_bad(position, status)) return false;
  if (set.xmaxdat <= 0) {
    st_set(vso_bad_xdim, position, status);
    return false;
  }
  if (set.ymaxdat <= 0) {
    st_set(vso_bad_ydim, position, status);
    return false;
  }
  return true;
}

bool vso_region_ok(std::string_view position, const VsoDataSet& set, int& status) {
  if (!vso_dimensions_ok(position, set, status)) return false;
  // Checks only the upper end and the order; a start below 1 passes here and is refused by
  // vso_full_region_ok.
  if (set.xendelm > set.xmaxdat || set.xendelm < set.xstrelm) {
    st_set(vso_bad_xregion, position, status);
    return false;
  }
  if (set.yendelm > set.ymaxdat || set.yendelm < set.ystrelm) {
    st_set(vso_bad_yregion, position, status);
    return false;
  }
  return true;
}

bool vso_full_region_ok(std::string_view position, const VsoDataSet& set, int& status) {
  if (!vso_region_ok(position, set, status)) return false;
  if (set.xstrelm < 1) {
    st_set(vso_bad_xregion, position, status);
    return false;
  }
  if (set.ystrelm < 1) {
    st_set(vso_bad_yregion, position, status);
    return false;
  }
  return true;
}
