// What the service routines keep for the run between calls: the variable
// the definition command offers next, the open DO loop of the input macro
// and the files read. One record, so a test (or a fresh start) can put them
// back with one reset.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>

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
};

// The record of the run.
VsoServicesKept& vso_services_kept();

// Every kept value back to its value at the start of the run.
void vso_services_kept_reset();
