/*
 * Wraps the C library's memory, timing, sleeping and shell calls. The work is mostly done by an
 * inner function without a status, while the outer one returns at once on a bad status and, for
 * memory and times, turns a failure into a status. Sleeps are scaled by io_wait_scale, which reads
 * an environment variable at each call.
 */
#include "services/memory.h"

#include <sys/times.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>

#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

// `address` changes only on success; on failure it keeps its old value and `result` stays -1.
void io_mallocc(std::int64_t bytes, void*& address, int& result, bool zeroed) {
  result = -1;
  if (bytes < 1 || static_cast<std::uint64_t>(bytes) > std::numeric_limits<std::size_t>::max())
    return;
  const auto size = static_cast<std::size_t>(bytes);
  void* p = zeroed ? std::calloc(1, size) : std::malloc(size);
  if (p == nullptr) return;
  address = p;
  result = 0;
}

namespace {

void allocate(const char* position, std::int64_t bytes, void*& address, bool zeroed, int& status) {
  if (st_bad(position, status)) return;
  // Tested here as well as in io_mallocc, so that a bad size and a lack of memory give different
  // statuses.
  if (bytes < 1) {
    st_set(io_bad_xinteger, position, status);
    return;
  }
  int result = -1;
  io_mallocc(bytes, address, result, zeroed);
  if (result != 0) st_set(io_no_memory, position, status);
}

}  // namespace

void io_malloc(std::int64_t bytes, void*& address, int& status) {
  allocate("Subroutine IO_MALLOC V0.1", bytes, address, false, status);
}

void io_calloc(std::int64_t bytes, void*& address, int& status) {
  allocate("Subroutine IO_CALLOC V0.1", bytes, address, true, status);
}

void io_freec(void* address) { std::free(address); }

// The pointer comes by value, so the caller's copy still holds the freed address and must not be
// used again.
void io_free(void* address, int& status) {
  if (st_bad("Subroutine IO_FREE V0.1", status)) return;
  io_freec(address);
}

// `elapsed` and `cpu` are set only when `result` is 0. The first successful call starts the clock,
// so its elapsed time is close to 0.
void io_timesc(float& elapsed, float& cpu, int& result) {
  const long ticks = sysconf(_SC_CLK_TCK);
  if (ticks <= 0) {
    int said = st_good_value;
    io_put("ERROR: Number of CPU clock ticks per second is unknown", said);
    result = 2;
    return;
  }
  struct tms t {};
  const clock_t now = times(&t);
  if (now == static_cast<clock_t>(-1)) {
    result = 1;
    return;
  }
  const float rate = static_cast<float>(ticks);
  // Seconds since the first call: the clock's own count is large enough
  // (ticks since some point near boot, offset by 2^32 on Linux) that a
  // float of it keeps only whole seconds or worse.
  static const auto start = std::chrono::steady_clock::now();
  elapsed = std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
  // Includes child processes that have ended and been waited for. At 100 ticks per second, 250
  // ticks are 2.5 seconds.
  cpu = static_cast<float>(t.tms_utime + t.tms_stime + t.tms_cutime + t.tms_cstime) / rate;
  result = 0;
}

void io_times(float& elapsed, float& cpu, int& status) {
  if (st_bad("Subroutine IO_TIMES V0.1", status)) return;
  int result = 0;
  io_timesc(elapsed, cpu, result);
  if (result != 0) st_set(io_other, "Subroutine IO_TIMESC V0.1", status);
}

float io_wait_scale() {
  // Read at every wait (rare and never per pixel), so that a test can change it.
  const char* text = std::getenv("VENSO_WAIT_SCALE");
  if (text == nullptr) return 1.0f;
  char* end = nullptr;
  const float value = std::strtof(text, &end);
  // Text after the number, as in "0.5x", is refused, and the negated range test also catches NaN;
  // both give the normal scale of 1.
  if (end == text || *end != '\0' || !(value >= 0.0f && value <= 1.0f)) return 1.0f;
  return value;
}

float io_wait_seconds(float seconds) { return seconds * io_wait_scale(); }

void io_sleepc(float seconds) {
  // Truncate toward zero, never less than one second; clamp before the cast.
  unsigned whole = 1;
  // 2.7 becomes 2 and 0.2 stays at 1, as does NaN, which fails the comparison.
  if (seconds >= 1.0f)
    whole = seconds >= 1.0e6f ? 1000000u : static_cast<unsigned>(seconds);
  const float scale = io_wait_scale();
  if (scale == 1.0f) {
    sleep(whole);
    return;
  }
  // The scale is applied after the one-second minimum, so a scaled wait can be shorter: 3 seconds
  // at 0.5 take 1.5, and a scale of 0 does not wait.
  const auto wait = std::chrono::duration<double>(static_cast<double>(whole) * scale);
  std::this_thread::sleep_for(wait);
}

void io_sleep(float seconds, int& status) {
  if (st_bad("Subroutine IO_SLEEP V0.2", status)) return;
  io_sleepc(seconds);
}

// `result` is what std::system returns, on POSIX a wait status: a command that exits with 1 gives
// 256.
void io_systemc(int& result, const char* command) { result = std::system(command); }

void io_system(std::string_view command, int& result, int& status) {
  if (st_bad("Subroutine IO_SYSTEM V0.2", status)) return;
  // Copied because a string_view need not end in the null character that std::system requires; the
  // command is then cut to 255 characters.
  std::string buffer(command.substr(0, static_cast<std::size_t>(slen(command))));
  if (buffer.size() > 255) buffer.resize(255);
  io_systemc(result, buffer.c_str());
}

// Does not return: the whole process ends here, with exit status 0.
void io_detachc() {
  int said = st_good_value;
  io_put("ERROR: Shared memory is not available owing to errors in Mac OSX\n", said);
  std::exit(0);
}
