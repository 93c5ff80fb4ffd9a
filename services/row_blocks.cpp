// The row-block thread pool: workers made once, woken per call, each taking
// the next block from a shared counter until none is left.
#include "services/row_blocks.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>

#include <sched.h>

namespace {

constexpr int max_threads = 256;

// The cores the process may run on: under a restricted CPU set (taskset,
// a container's cpuset) more threads than that only take turns. The set
// grows until the kernel's fits (machines of more than 1024 CPUs).
int affinity_cores() {
  for (std::size_t cpus = CPU_SETSIZE; cpus <= (1u << 16); cpus *= 2) {
    std::vector<unsigned long> words(cpus / (8 * sizeof(unsigned long)));
    auto* set = reinterpret_cast<cpu_set_t*>(words.data());
    const std::size_t bytes = words.size() * sizeof(unsigned long);
    if (sched_getaffinity(0, bytes, set) == 0) {
      const int n = CPU_COUNT_S(bytes, set);
      if (n >= 1) return n;
      break;
    }
    if (errno != EINVAL) break;
  }
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(std::min<unsigned>(cores, max_threads));
}

int default_threads() {
  if (const char* text = std::getenv("VENSO_THREADS")) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && n >= 1) return static_cast<int>(std::min<long>(n, max_threads));
  }
  return std::min(affinity_cores(), max_threads);
}

std::atomic<int> requested_threads{0};  // 0: not set by the program
thread_local bool inside_block = false;

// Block k of the rows first..last; computed wide so that rows near INT_MAX do
// not overflow.
void call_block(int first, int last, int block, int k, row_blocks_detail::block_call call,
                void* context) {
  const long long y0 = first + static_cast<long long>(k) * block;
  const long long y1 = std::min<long long>(last, y0 + block - 1);
  call(context, k, static_cast<int>(y0), static_cast<int>(y1));
}

class Pool {
 public:
  ~Pool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
  }

  // Runs the job with `threads` threads in all, the caller being one of them.
  // False when another thread holds the pool: the caller then runs serially.
  bool run(int first, int block, int count, row_blocks_detail::block_call call, void* context,
           int threads, int last) {
    std::unique_lock<std::mutex> busy(busy_, std::try_to_lock);
    if (!busy.owns_lock()) return false;
    grow(threads - 1);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = Job{first, last, block, count, call, context};
      next_.store(0, std::memory_order_relaxed);
      error_ = nullptr;
      helpers_ = std::min(threads - 1, static_cast<int>(workers_.size()));
      active_ = helpers_;
      ++generation_;
    }
    wake_.notify_all();
    work();
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return active_ == 0; });
    if (error_) std::rethrow_exception(error_);
    return true;
  }

 private:
  struct Job {
    int first = 0, last = -1, block = 1, count = 0;
    row_blocks_detail::block_call call = nullptr;
    void* context = nullptr;
  };

  void grow(int wanted) {
    while (static_cast<int>(workers_.size()) < wanted) {
      const int index = static_cast<int>(workers_.size());
      workers_.emplace_back([this, index] { loop(index); });
    }
  }

  void loop(int index) {
    inside_block = true;
    unsigned long seen = 0;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stopping_ || (generation_ != seen && index < helpers_); });
        if (stopping_) return;
        seen = generation_;
      }
      work();
      std::lock_guard<std::mutex> lock(mutex_);
      if (--active_ == 0) done_.notify_one();
    }
  }

  // Takes blocks until none is left; the first exception stops the taking.
  void work() {
    const bool was_inside = inside_block;
    inside_block = true;
    for (;;) {
      const int k = next_.fetch_add(1, std::memory_order_relaxed);
      if (k >= job_.count) break;
      try {
        call_block(job_.first, job_.last, job_.block, k, job_.call, job_.context);
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!error_) error_ = std::current_exception();
        next_.store(job_.count, std::memory_order_relaxed);
      }
    }
    inside_block = was_inside;
  }

  std::mutex busy_;  // one job at a time
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::vector<std::thread> workers_;
  Job job_;
  std::atomic<int> next_{0};
  std::exception_ptr error_;
  unsigned long generation_ = 0;
  int helpers_ = 0, active_ = 0;
  bool stopping_ = false;
};

Pool& pool() {
  static Pool p;
  return p;
}

}  // namespace

int row_block_threads() {
  const int n = requested_threads.load(std::memory_order_relaxed);
  if (n >= 1) return n;
  static const int machine = default_threads();
  return machine;
}

void set_row_block_threads(int threads) {
  requested_threads.store(std::clamp(threads, 0, max_threads), std::memory_order_relaxed);
}

int row_block_rows(std::size_t row_bytes, std::size_t bytes_per_block) {
  if (row_bytes == 0) return 1 << 20;
  const std::size_t rows = bytes_per_block / row_bytes;
  return rows < 1 ? 1 : static_cast<int>(std::min<std::size_t>(rows, 1 << 20));
}

namespace row_blocks_detail {

void run_blocks(int first, int last, int block, block_call call, void* context) {
  if (block < 1) block = 1;
  const int count = block_count(first, last, block);
  if (count == 0) return;
  const int threads = std::min(row_block_threads(), count);
  if (threads > 1 && !inside_block &&
      pool().run(first, block, count, call, context, threads, last))
    return;
  for (int k = 0; k < count; ++k) call_block(first, last, block, k, call, context);
}

}  // namespace row_blocks_detail
