// End-to-end harness: runs the built `venso` as a user would, in a fresh
// temporary directory with a temporary HOME, and checks what it shows.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

struct VensoRun {
  std::vector<std::string> args;        // command-line words after "venso"
  std::string input;                    // standard input (a pipe, not a terminal)
  std::map<std::string, std::string> files;      // files to lay in the work directory
  std::map<std::string, std::string> home_files; // files to lay in HOME
  std::map<std::string, std::string> env;        // extra environment (DISPLAY is unset)
  std::chrono::seconds timeout{60};
  // A limit on the size of the files the run writes (bytes), as a batch
  // system or `ulimit -f` sets it; 0 for none. SIGXFSZ keeps its default.
  long file_size_limit = 0;
};

struct VensoResult {
  std::string out;      // standard output
  std::string err;      // standard error
  int exit_code = -1;   // -1 when killed by a signal or the time-out
  bool timed_out = false;
  std::string work_dir; // where it ran; removed with the result
  std::string home_dir;

  VensoResult() = default;
  VensoResult(const VensoResult&) = delete;
  VensoResult& operator=(const VensoResult&) = delete;
  VensoResult(VensoResult&&) noexcept;
  VensoResult& operator=(VensoResult&&) noexcept;
  ~VensoResult();

  // Contents of a file left in the work directory or HOME ("~/name"); empty
  // optional-like: `exists` false when absent.
  bool exists(const std::string& name) const;
  std::string file(const std::string& name) const;
  std::string path(const std::string& name) const;
};

VensoResult run_venso(const VensoRun& run);

// The path of the built venso, for tests that start it their own way (in a
// pseudo-terminal).
const char* venso_binary();

// A table row of an end-to-end case.
struct VensoCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  std::vector<std::string> expect;         // texts that must appear in this order
  std::vector<std::string> expect_absent;  // texts that must not appear
  int exit_code = 0;
  std::vector<std::string> files = {};     // files that must exist afterwards
};

// Runs the case and checks it with gtest assertions.
void check_venso_case(const VensoCase& c);

// Position of the first of `texts` in order in `out`; returns the index of
// the first text not found, or texts.size() when all are found in order.
std::size_t find_in_order(const std::string& out, const std::vector<std::string>& texts);
