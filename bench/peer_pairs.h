// A row of the project beside its peer, timed so that one run cannot
// flatter either: both run in the one process, at the thread count the
// caller set for each, warmed by one untimed call each, then in pairs, the
// order swapped from one pair to the next, so that a change of the
// machine's load falls on both alike. The row reports the medians of the
// two times (venso_ms, peer_ms), the median of the pairs' ratios (ratio,
// the project's time over the peer's) and their spread (ratio_min,
// ratio_max); its time is the project's median.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

// Pairs a row runs: enough for a median and a spread that mean something.
constexpr int peer_pair_count = 9;

namespace peer_pairs_detail {

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 == 1 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

template <typename Call>
double seconds(Call& call) {
  const auto t0 = std::chrono::steady_clock::now();
  call();
  benchmark::ClobberMemory();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace peer_pairs_detail

// Register the row with ->Iterations(1)->UseManualTime().
template <typename Venso, typename Peer>
void run_peer_pairs(benchmark::State& state, Venso&& venso, Peer&& peer,
                    int pairs = peer_pair_count) {
  using peer_pairs_detail::seconds;
  std::vector<double> ours, theirs, ratios;
  for (auto _ : state) {
    seconds(venso);
    seconds(peer);
    for (int k = 0; k < pairs; ++k) {
      double a = 0.0, b = 0.0;
      if (k % 2 == 0) {
        a = seconds(venso);
        b = seconds(peer);
      } else {
        b = seconds(peer);
        a = seconds(venso);
      }
      ours.push_back(a);
      theirs.push_back(b);
      ratios.push_back(a / b);
    }
    state.SetIterationTime(peer_pairs_detail::median(ours));
  }
  state.counters["venso_ms"] = 1.0e3 * peer_pairs_detail::median(ours);
  state.counters["peer_ms"] = 1.0e3 * peer_pairs_detail::median(theirs);
  state.counters["ratio"] = peer_pairs_detail::median(ratios);
  state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
}
