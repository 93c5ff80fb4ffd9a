// The page's print flags and measured test text, and the wait for the
// window: set by the GUI toolkit when it opens the graphics, read by the
// drawing kernel and the toolkit alike.
#pragma once

// Print flags and the measured test text of the toolkit.
struct GsDocControl {
  bool print_forms = false;  // "-DFORM": a click beside a form prints it
  bool print_menus = false;  // "-DMENU": a click beside a menu prints it
  float test_width = 0.0f;   // page width of "iiii..MMWW" in the default font
};
extern GsDocControl gs_doc_control;

// Waits until the display has taken every request sent to the window.
void gs_update(int& status);
