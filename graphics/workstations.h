// The graphics kernel's system and workstation table: opening and closing
// the system, the life of a workstation (open, active, closed), and the
// settings tied to the table.
//
// Workstations are named by a caller-chosen positive id. Device types: 11
// X11 portrait, 12 X11 landscape; 21, 22 PostScript colour and 23, 24
// PostScript grey, each portrait then landscape (the connection is then the
// I/O unit of the file). At most ten are recorded and at most one X11 and one
// PostScript workstation are open at a time. Problems with the table (an
// unknown id, a wrong state, the system not open) only write a message.
#pragma once

// Opens the system with its initial state; option must be 0 (else 130017).
void dg_open(int option, int& status);

// Closes the system; workstations are left to the caller.
void dg_close(int& status);

// Opens a workstation: id above 0 (else 130017); 132002 when no slot is
// free, 132001 when the X11 window cannot be opened.
void dg_open_wk(int id, int connection, int device_type, int& status);

// Closes a workstation; later slots move down one place.
void dg_close_wk(int id, int& status);

// Output reaches only active workstations.
void dg_activate_wk(int id, int& status);
void dg_deactivate_wk(int id, int& status);

// Brings a workstation up to date: flushes the X11 window or ends the
// PostScript page, active or not. mode is not used (callers pass 0).
void dg_update(int id, int mode, int& status);

// Cells wanted in the shared X11 colour map and the size of a private map;
// to be set before the X11 workstation opens.
void dg_set_colourindices(int shared_cells, int private_size, int& status);

// Largest number of image cells per side written to PostScript (at least 1).
void dg_set_resolution(int resolution, int& status);

// Page extents of a workstation (0.7071 and 1.0 for an unknown id).
void dg_inq_maxpc(int id, float& x_extent, float& y_extent, int& status);

// Colour mapping of the active X11 workstation: 1 colour map, 2 true
// colour, and the depth in bits; unchanged when none is active.
void dg_inq_colourmapping(int& mapping, int& depth, int& status);

// The three questions callers ask about the one graphics window, which the
// program opens as workstation 1:
// the window is recorded in the workstation table (still true after the
// system closes while the window stays recorded);
bool dg_window_open();
// the system is open and the window recorded: drawing reaches it;
bool dg_window_drawable();
// an X11 workstation is open, whatever its id.
bool dg_x11_open();
