// Output switched from the window to a PostScript file and back.
//
// One picture printed: gs_on_print; when it gives an open file, the caller
// draws the picture again; gs_off_print; gs_close_ps finishes the file (or
// it stays open for more pages until then or the graphics close).
#pragma once

#include <string>

// Starts PostScript output. Without an open file the name is asked (in a
// value box when ask_in_window, else at the terminal); an empty answer
// opens none. With a file open, output goes to it only and `open` is true.
void gs_on_print(bool ask_in_window, bool& open, int& status);

// Ends the page in the file and sends output to the window again.
void gs_off_print(int& status);

// Opens the named file as the PostScript workstation (colour or grey,
// portrait or landscape by the window format); nothing when one is open.
// A blank name gives 140033, a file that cannot be written 11000.
void gs_open_ps(const std::string& file_name, int& status);

// Colour (true) or grey PostScript output; default colour.
void gs_inq_postscript(bool& colour, int& status);
void gs_set_postscript(bool colour, int& status);
void gs_def_postscript(int& status);

// Whether a PostScript output file is open; default none.
void gs_inq_psfile(bool& open, int& status);
void gs_set_psfile(bool open, int& status);
void gs_def_psfile(int& status);
