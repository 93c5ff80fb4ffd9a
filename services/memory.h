// Memory, timing and operating-system services.
#pragma once

#include <cstdint>
#include <string_view>

// Allocates `bytes` bytes (not cleared). A size below 1 gives 10017, a
// refused allocation 11002; the address is then left as it was.
void io_malloc(std::int64_t bytes, void*& address, int& status);

// Typed form for real and byte arrays.
template <typename T>
void io_malloc(std::int64_t bytes, T*& address, int& status) {
  void* p = address;
  io_malloc(bytes, p, status);
  address = static_cast<T*>(p);
}

// The same, the block zeroed by the allocator: fresh pages are mapped on
// first use, so a large block costs nothing until it is touched.
void io_calloc(std::int64_t bytes, void*& address, int& status);

template <typename T>
void io_calloc(std::int64_t bytes, T*& address, int& status) {
  void* p = address;
  io_calloc(bytes, p, status);
  address = static_cast<T*>(p);
}

// Releases a block from io_malloc or io_calloc (nothing with a bad status).
void io_free(void* address, int& status);

// Elapsed and CPU seconds (children included); differences of two calls
// measure an operation. Failure gives 19999.
void io_times(float& elapsed, float& cpu, int& status);

// Pauses for the whole number of seconds, at least one.
void io_sleep(float seconds, int& status);

// The factor by which io_sleep and the polling loops shorten their waits:
// the environment variable VENSO_WAIT_SCALE (0 to 1) when set to a number in
// that range, else 1. Tests set it so that a pause which is not what they
// check costs no real time; at 1 every wait is as it always was.
float io_wait_scale();

// `seconds` of a polling interval, shortened by io_wait_scale.
float io_wait_seconds(float seconds);

// Runs a command through the command shell; its return value is the result.
void io_system(std::string_view command, int& result, int& status);

// Plain operating-system calls behind the routines above.
void io_mallocc(std::int64_t bytes, void*& address, int& result, bool zeroed = false);
void io_freec(void* address);
void io_timesc(float& elapsed, float& cpu, int& result);
void io_sleepc(float seconds);
void io_systemc(int& result, const char* command);
[[noreturn]] void io_detachc();
