// What the service routines keep for the run between calls: the variable
// the definition command offers next, the open DO loop of the input macro
// and the files read. One record, so a test (or a fresh start) can put them
// back with one reset.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct VsoServicesKept {
  // The number of the variable defined last; the next definition offers the
  // one after it, wrapping.
  int last_variable = 0;
  // The one open DO loop of the input macro.
  struct DoLoop {
    std::string name;
    int value = 0;
    int end = 0;
    int step = 1;
    int do_line = 0;  // macro line number of the DO statement
    long body = 0;    // file position of the loop's first line
  } do_loop;
  // The image files the run has read, as (device, inode): no output name is
  // proposed over one of them.
  std::set<std::pair<std::uint64_t, std::uint64_t>> files_read;
  // The raw files of the series the run has worked on, as (device, inode):
  // no output replaces one, whatever name it is given.
  std::set<std::pair<std::uint64_t, std::uint64_t>> series_members;
  // What the run lost (run_outcome.h): the kind, the file's name and the
  // reason, in the order met.
  struct Loss {
    int kind = 0;
    std::string name;
    std::string reason;
  };
  std::vector<Loss> losses;
  int write_error = 0;       // the system's reason for the last failed output
  std::string output_name;   // the output file opened last
  bool write_report_pending = false;  // a failed write reported, not yet claimed
  std::string write_report;           // its line
  int writes_reported = 0;   // failed writes reported
};

// The record of the run.
VsoServicesKept& vso_services_kept();

// Every kept value back to its value at the start of the run.
void vso_services_kept_reset();
