// Output switched from the window to a PostScript file and back.
#pragma once

// Colour (true) or grey PostScript output; default colour.
void gs_inq_postscript(bool& colour, int& status);
void gs_set_postscript(bool colour, int& status);
void gs_def_postscript(int& status);

// Whether a PostScript output file is open; default none.
void gs_inq_psfile(bool& open, int& status);
void gs_set_psfile(bool open, int& status);
void gs_def_psfile(int& status);
