// Start and end of the graphics, the graphics command-line options and the
// window format.
#pragma once

#include "plot/page_control.h"  // gs_doc_control, gs_update

// Starts the graphics: every toolkit and plotting default, the graphics
// options of the command line, the kernel, the X11 window as workstation 1
// (portrait 500 x 707, landscape 707 x 500) open and active, the default
// colour-table choice and the named colours, and the test text measured.
// No window: the kernel's 132001, with the defaults set and the kernel open.
void gs_open_graphics(int& status);

// The first half of the start: defaults, options, the kernel opened.
void gs_open_noterm(int& status);

// Every default of the toolkit and the plotting state, in one fixed order.
void gs_def_graphics(int& status);

// Reads the graphics options among the first 19 words of the command line,
// in any case: "LANDSCAPE" or "LAND" (alone or after "-" or "+") for a
// landscape window and page; "-COLOURS" or "-COL" (or "+") joined to a
// number of colours wanted from the display, clamped to 16..256 (without a
// number: "WARNING: Bad command line option"); "-DFORM" and "-DMENU" (or
// "+") to print forms and menus clicked beside. Other words belong to other
// option readers and are passed over.
void gs_mset_options(int& status);

// Landscape page layout: window format 1, and the graph, key, message, GUI
// and menu regions of the landscape page.
void gs_mset_landscape(int& status);

// Closes workstation 1, finishes an open PostScript file, closes the kernel.
void gs_close_graphics(int& status);

// Ends the PostScript output when a file is open.
void gs_close_ps(int& status);

// Window format: 0 or 2 portrait, 1 or 3 landscape (other codes 140017).
void gs_inq_windowformat(int& format, int& status);
void gs_set_windowformat(int format, int& status);
void gs_def_windowformat(int& status);
