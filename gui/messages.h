// The message window, warning boxes, and the message region they take.
#pragma once

#include "services/line_input.h"

// Shows the lines in the scrollable message window of the message region
// until its "O.K."; "SAVE" writes them to a text file. While input comes
// from a macro or the command stream the window is drawn and "SAVE" and
// "O.K." are typed. The kernel is left on the transform of the last graph.
// Without a window the lines go to the terminal.
void gs_message(io_lines lines, int& status);

// A help text: with `gui` in the message window in the fixed-pitch font
// (its columns line up), the text font restored after; without `gui`, or
// without a window, on the terminal.
void gs_help_message(bool gui, io_lines lines, int& status);

// Where the parts of a drawn message window went, in page coordinates.
struct GsMessageLayout {
  float panel[4]{};  // text panel x1, y1, x2, y2
  float ok[4]{};     // the "O.K." button
  float save[4]{};   // the "SAVE" button
  int lines_per_page = 0;
};

// Draws the message window once in the page region, lines from `top` (from
// 1) on, under the unity transform; x1 >= x2 140013, y1 >= y2 140014.
void gs_draw_message(io_lines lines, int top, float x1, float y1, float x2, float y2,
                     GsMessageLayout& layout, int& status);

// The top line after scroll element 1..6 (end, page on, line on, line back,
// page back, start), never below 1.
int gs_scrolled_top(int element, int top, int lines_per_page, int n);

// The last scroll bar drawn: its region and the boxes of its six elements.
struct GsDrawnScrollbar {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int num_elements = 0;
  float ex1[10]{}, ey1[10]{}, ex2[10]{}, ey2[10]{};
};
extern GsDrawnScrollbar gs_drawn_scrollbar;

// Draws six arrow buttons filling the rectangle (a column from the bottom
// when vertical, else a row from the left) and records them; x1 >= x2
// 140013, y1 >= y2 140014.
void gs_scrollbar(float x1, float y1, float x2, float y2, bool vertical, int& status);

// Whether a page position is in the last scroll bar, and which element
// (1..6, 0 none) holds it.
void gs_cal_scrollbar(float x, float y, bool& in_bar, int& element, int& status);

// Waits for a click on a scroll-bar element (input type 3 with it); with
// mode 2 also other clicks (type 0); with modes 1 and 2 window changes
// (type 2). x, y: the click in the current data coordinates.
void gs_inp_scrollbar(int mode, int& input_type, int& element, float& x, float& y, int& status);

// Shows a warning box of the lines and waits until it is acknowledged; the
// lines are written to the terminal and the log as well.
void gs_fwarning(io_lines lines, int& status);

// The same box for a warning the caller has written to the terminal and
// the log itself.
void gs_fwarning_told(io_lines lines, int& status);

// The message region of the page (default the whole portrait page 0, 0 to
// 0.7071, 1); the setter refuses x1 >= x2 (140013) and y1 >= y2 (140014).
void gs_inq_message(float& x1, float& y1, float& x2, float& y2, int& status);
void gs_set_message(float x1, float y1, float x2, float y2, int& status);
void gs_def_message(int& status);

// The message window's style (no setter): frame colour, window fill, panel
// fill, font, text colour, automatic size, character height, width factor,
// spacing factor, line spacing factor.
void gs_inq_messagestyle(int& frame_colour, int& window_fill, int& panel_fill, int& font,
                         int& text_colour, bool& automatic_size, float& height, float& width,
                         float& spacing, float& line_spacing, int& status);
void gs_def_messagestyle(int& status);
