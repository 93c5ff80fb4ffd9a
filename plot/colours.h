// Colour tables for images and the named colours of every style.
//
// A colour table is a short list of control colours stretched linearly over
// the image colour indices of the kernel and reduced to a number of levels.
// The named colours are the colour numbers 1..15: "BLACK", "WHITE", "RED",
// "GREEN", "BLUE", "YELLOW", "MAGENTA", "CYAN", "ORANGE", "GREY", "BROWN",
// "VIOLET" at the device colours nearest to them, "(0 INDEX)" and
// "(1 INDEX)" at device indices 0 and 1, and "INVERSE" at -1 (lines that
// invert the pixels beneath).
#pragma once

#include <span>
#include <string>
#include <string_view>

// The number of built-in colour tables, and their names and descriptions in
// menu order (choice 1 first).
inline constexpr int gs_num_luts = 11;
std::span<const std::string> gs_lut_names();

// Colour-table choice (0..11, else 140017; 0 keeps the table last built)
// and number of levels (below 2 gives one colour). Setting the choice does
// not load it: callers follow with gs_colours.
void gs_inq_lutchoice(int& choice, int& levels, int& status);
void gs_set_lutchoice(int choice, int levels, int& status);
// Choice 2 ("GEOGRAPHICAL") over every image colour index of the kernel.
void gs_def_lutchoice(int& status);

// Builds the table of the current choice over the image range and loads it
// into the kernel.
void gs_colours(int& status);

// The table of `num_points` control colours (red, green, blue triples)
// stretched over the indices first..last with `levels` levels, written to
// `table` at triple index. For entry j of n (j from 1):
//   q = nint(j / n (L - 1)),  p = q / (L - 1) (m - 1) + 1,
//   colour = (k + 1 - p) P(k) + (p - k) P(k + 1),  k = int(p),
// P(m + 1) read as P(m); one level gives the first control colour.
// Refuses max_points below 1 (140001), num_points outside 1..max_points
// (140005), first above last (140013).
void gs_cal_colourtable(int max_points, int num_points, const float* control, int first,
                        int last, int levels, int table_entries, float* table, int& status);

// The default red, green, blue of the named colours, mapped to the device.
void gs_def_colours(int& status);
// Maps the named colours to the device colours nearest them again, after
// the device colour map changed.
void gs_cal_colours(int& status);

// The name of colour number 1..15 (found false and the name untouched for
// any other number).
void gs_give_colourname(int colour, bool& found, std::string& name, int& status);
// The colour number of a name, any case, whole names only.
void gs_give_colour(std::string_view name, bool& found, int& colour, int& status);

// Asks for a colour by name on the terminal or from the macro; with
// use_default the current colour is offered. A word that names no colour
// leaves the colour as it was.
void gs_inp_colour(std::string_view prompt, bool use_default, int& colour, int& status);
// Asks for the colour table and its number of levels, then loads it (with
// the graphics open).
void gs_inp_lut(int& status);
