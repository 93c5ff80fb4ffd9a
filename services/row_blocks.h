// Row blocks: the one way the kernels spread rows over the machine's cores.
//
// Contract:
// - The rows first..last (any integers, first <= last, else nothing runs) are
//   cut into blocks of `block` rows (the last one may be shorter). The cut
//   depends only on first, last and block, never on the number of threads.
// - Each block is run once, by the calling thread or by a worker of one small
//   pool made at first use (no thread is created per call). Blocks may run in
//   any order and at the same time: a block must write only its own rows (or
//   its own slot) and read nothing another block writes.
// - A reduction keeps one partial result per block and adds the partials in
//   block order on the calling thread, so its result is bit for bit the same
//   whatever the number of threads.
// - The number of threads is the environment variable VENSO_THREADS if set,
//   else the cores of the process's CPU affinity; set_row_block_threads overrides both. 1 runs
//   every block in order on the calling thread (the serial road). A call made
//   from inside a block, or while another thread uses the pool, runs serially.
// - The first exception thrown by a block is thrown again by the call, after
//   every started block has ended.
//
// Example, the sum of a ny x nx image held row by row, 64 rows a block:
//
//   double total = reduce_row_blocks<double>(
//       0, ny - 1, 64, 0.0,
//       [&](int y0, int y1) {
//         double s = 0.0;
//         for (int y = y0; y <= y1; ++y)
//           for (int x = 0; x < nx; ++x) s += image[std::size_t(y) * nx + x];
//         return s;
//       },
//       [](double a, double b) { return a + b; });
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// Threads the row-block calls use (at least 1).
int row_block_threads();

// Sets the number of threads; 0 or less goes back to VENSO_THREADS or the
// cores the process may run on. Capped at the size the pool can grow to.
void set_row_block_threads(int threads);

// The thread count set for the life of a scope, then given back to
// VENSO_THREADS or the cores (as set_row_block_threads(0)).
class ScopedRowBlockThreads {
 public:
  explicit ScopedRowBlockThreads(int threads) { set_row_block_threads(threads); }
  ~ScopedRowBlockThreads() { set_row_block_threads(0); }
  ScopedRowBlockThreads(const ScopedRowBlockThreads&) = delete;
  ScopedRowBlockThreads& operator=(const ScopedRowBlockThreads&) = delete;
};

// Rows a block should hold so that one block touches about `bytes_per_block`
// bytes, given the bytes of one row; at least 1. A fixed function of its
// arguments, so the blocks never depend on the thread count.
int row_block_rows(std::size_t row_bytes, std::size_t bytes_per_block = 256 * 1024);

namespace row_blocks_detail {
using block_call = void (*)(void* context, int block, int y0, int y1);
// Runs call(context, k, y0, y1) for every block k = 0..count - 1.
void run_blocks(int first, int last, int block, block_call call, void* context);
inline int block_count(int first, int last, int block) {
  if (last < first) return 0;
  if (block < 1) block = 1;
  const long long rows = static_cast<long long>(last) - first + 1;
  return static_cast<int>((rows + block - 1) / block);
}
}  // namespace row_blocks_detail

// Runs body(y0, y1) on every block [y0, y1] of the rows first..last.
template <typename Body>
void for_row_blocks(int first, int last, int block, Body&& body) {
  auto call = [](void* context, int, int y0, int y1) { (*static_cast<Body*>(context))(y0, y1); };
  row_blocks_detail::run_blocks(first, last, block, call, static_cast<void*>(&body));
}

// Reduces the rows first..last: partial(y0, y1) gives each block's value,
// combine(total, value) adds them in block order starting from `initial`.
template <typename T, typename Partial, typename Combine>
T reduce_row_blocks(int first, int last, int block, T initial, Partial&& partial,
                    Combine&& combine) {
  const int count = row_blocks_detail::block_count(first, last, block);
  if (count == 0) return initial;
  std::vector<T> parts(static_cast<std::size_t>(count), initial);
  struct Context {
    Partial* partial;
    T* parts;
  } context{&partial, parts.data()};
  auto call = [](void* c, int k, int y0, int y1) {
    auto* ctx = static_cast<Context*>(c);
    ctx->parts[k] = (*ctx->partial)(y0, y1);
  };
  row_blocks_detail::run_blocks(first, last, block, call, &context);
  T total = std::move(initial);
  for (T& part : parts) total = combine(std::move(total), std::move(part));
  return total;
}
