// Sorting a directory listing of 10^4 and 10^5 names such as run_000123.tif.
//
// Target: io_filesorder within 3x of std::stable_sort of the same names as
// std::string (BM_reference_sort) in the same run: O(n log n), so 10^5 names
// take milliseconds, not the minutes a quadratic sort would.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "services/directories.h"
#include "services/status.h"

namespace {

struct Names {
  std::vector<std::string> list;
  std::string store;
  std::vector<int> starts;
  explicit Names(int n) {
    std::mt19937 random(12345);
    for (int i = 0; i < n; ++i) {
      const std::string number = std::to_string(random() % 1000000);
      list.push_back("run_" + std::string(6 - number.size(), '0') + number + ".tif");
    }
    for (const std::string& s : list) {
      starts.push_back(static_cast<int>(store.size()) + 1);
      store += s;
    }
    starts.push_back(static_cast<int>(store.size()) + 1);
  }
};

void BM_reference_sort(benchmark::State& state) {
  const Names names(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<std::string> copy = names.list;
    std::stable_sort(copy.begin(), copy.end());
    benchmark::DoNotOptimize(copy.data());
  }
}

void BM_io_filesorder(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Names names(n);
  const std::unique_ptr<bool[]> match(new bool[static_cast<std::size_t>(n)]);
  std::fill(match.get(), match.get() + n, true);
  std::vector<int> order(static_cast<std::size_t>(n));
  for (auto _ : state) {
    int status = st_good_value;
    io_filesorder(n, n, names.starts, names.store, n,
                  std::span<const bool>(match.get(), static_cast<std::size_t>(n)), order, status);
    benchmark::DoNotOptimize(order.data());
  }
}

BENCHMARK(BM_reference_sort)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_io_filesorder)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
