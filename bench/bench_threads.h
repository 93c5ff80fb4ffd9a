// Thread count of a benchmark: the row-block threads are set for the run
// of one benchmark and put back after it. Figures "on one core" take 1.
#pragma once

#include <benchmark/benchmark.h>

#include "services/row_blocks.h"

class BenchThreads {
 public:
  explicit BenchThreads(int threads) { set_row_block_threads(threads); }
  ~BenchThreads() { set_row_block_threads(0); }
  BenchThreads(const BenchThreads&) = delete;
  BenchThreads& operator=(const BenchThreads&) = delete;
};
