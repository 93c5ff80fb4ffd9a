// The row-block thread count set for the life of a scope; the program's own
// choice (VENSO_THREADS or the cores) comes back at its end.
#pragma once

#include "services/row_blocks.h"

class ScopedThreadCount {
 public:
  explicit ScopedThreadCount(int threads) { set_row_block_threads(threads); }
  ~ScopedThreadCount() { set_row_block_threads(0); }
  ScopedThreadCount(const ScopedThreadCount&) = delete;
  ScopedThreadCount& operator=(const ScopedThreadCount&) = delete;
};
