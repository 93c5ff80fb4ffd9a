// Start and end of the graphics, and the window format.
#pragma once

// Starts the graphics: toolkit defaults, graphics options, the kernel, X11
// workstation 1 open and active, the default colour table. No window: 132001.
void gs_open_graphics(int& status);

// Closes workstation 1, finishes an open PostScript file, closes the kernel.
void gs_close_graphics(int& status);

// Ends the PostScript output when a file is open.
void gs_close_ps(int& status);

// Window format: 0 or 2 portrait, 1 or 3 landscape.
void gs_inq_windowformat(int& format, int& status);

// Brings the X11 display up to date.
void gs_update(int& status);
