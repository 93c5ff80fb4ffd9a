// What the service routines keep for the run between calls: the variable
// the definition command offers next and the open DO loop of the input
// macro. One record, so a test (or a fresh start) can put them back with
// one reset.
#pragma once

#include <string>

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
};

// The record of the run.
VsoServicesKept& vso_services_kept();

// Every kept value back to its value at the start of the run.
void vso_services_kept_reset();
