/*
 * Carries the fuzzer's bytes to readers that take a file name or ask on standard input, and
 * detects values they never stored. One scratch file per process is overwritten for each input,
 * and each set of answers replaces standard input with a fresh pipe. The sentinel works in two
 * steps: fill the array before the read, then check the counted values after it. System calls that
 * fail here mostly abort, so that a broken set-up is not taken for a result.
 */
#include "tests/fuzz/fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string make_scratch_name() {
  const char* dir = std::getenv("TMPDIR");
  std::string pattern = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") +
                        "/venso_fuzz_XXXXXX";
  // mkstemp creates the file and replaces the X's in place, so pattern then holds the real name.
  const int fd = mkstemp(pattern.data());
  if (fd < 0) {
    std::perror("venso fuzz: mkstemp");
    std::abort();
  }
  close(fd);
  return pattern;
}

// The static instance removes its file at normal exit; an abort or a trap leaves it behind.
struct Scratch {
  std::string name = make_scratch_name();
  ~Scratch() { unlink(name.c_str()); }
};

}  // namespace

const std::string& fuzz_write_file(const std::uint8_t* data, std::size_t size) {
  static Scratch scratch;
  const int fd = open(scratch.name.c_str(), O_WRONLY | O_TRUNC);
  if (fd < 0) std::abort();
  std::size_t done = 0;
  // write may take fewer bytes than asked, so the loop goes on from where it stopped. With size 0
  // it is skipped and the file stays empty.
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  close(fd);
  return scratch.name;
}

void fuzz_feed_stdin(const std::string& answers) {
  int ends[2];
  if (pipe(ends) != 0) std::abort();
  if (write(ends[1], answers.data(), answers.size()) != static_cast<ssize_t>(answers.size()))
    std::abort();
  // With the last write end closed, a reader meets end of file after the answers instead of
  // waiting.
  close(ends[1]);
  dup2(ends[0], STDIN_FILENO);
  close(ends[0]);
  // An end of file met in an earlier run stays marked on stdin until cleared.
  clearerr(stdin);
}

namespace {
constexpr std::uint32_t sentinel_bits = 0x7fa5a5a5u;
}  // namespace

float fuzz_sentinel() { return std::bit_cast<float>(sentinel_bits); }

void fuzz_fill_sentinel(float* values, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) values[i] = fuzz_sentinel();
}

void fuzz_check_no_sentinel(const float* values, std::size_t n, const std::uint8_t* data,
                            std::size_t size) {
  for (std::size_t i = 0; i < n; ++i) {
    // Compares bits, since a NaN is unequal even to itself.
    if (std::bit_cast<std::uint32_t>(values[i]) != sentinel_bits) continue;
    std::string text(reinterpret_cast<const char*>(data), size);
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (text.find("nan(") == std::string::npos) __builtin_trap();
  }
}

const std::array<const char*, 18> fuzz_series_formats{
    "2-D ASCII",
    "GAS 2-D DETECTOR (KRIV)",
    "IMAGEQUANT",
    "BINARY",
    "ADSC",
    "BRUKER",
    "BSL/OTOKO",
    "ZELOPIN",
    "VENSO STANDARD FORMAT",
    "FUJI BAS-2000",
    "HAMAMATSU PHOTONICS",
    "TARVO",
    "MAR FORMAT",
    "MAR-PCK",
    "PHOTOMETRICS CCD FORMAT",
    "PRINCETON CCD FORMAT",
    "RIGAKU R-AXIS",
    "TIFF"};
