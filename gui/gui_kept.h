// What the GUI toolkit keeps for the run between calls beyond its named
// records (gs_db_form, gs_fileselection_memory, ...): the lasting coordinate
// input mode, the file selection tool's name lists and whether a loop runs
// unattended. One record, so a test (or a fresh start) can put it back with
// one reset.
#pragma once

#include <optional>

#include "gui/file_selection.h"

struct VsoGuiKept {
  // The lasting coordinate input mode: false one-click, true two-click.
  bool two_click_mode = false;
  // The file selection tool's lists of names, made at its first graphical
  // call (they are large) and kept, with what they last listed.
  struct FileLists {
    GsNameList files;
    GsNameList directories;
  };
  std::optional<FileLists> file_lists;
  // Unattended scopes open (GsUnattended): while above 0 no warning waits.
  int unattended = 0;
  // The warning box shown is told on the terminal and in the log already.
  bool warning_told = false;
};

// The record of the run.
VsoGuiKept& vso_gui_kept();

// Every kept value back to its value at the start of the run.
void vso_gui_kept_reset();
