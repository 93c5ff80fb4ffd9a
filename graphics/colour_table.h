// The kernel's colour table: 256 entries of red, green, blue (0..1) for the
// colour indices 0..255. The eight named drawing colours (black, white, red,
// green, blue, yellow, magenta, cyan) stand at the lowest allocated index
// and the seven after it; images use the image range above them. Every
// change is loaded into the active X11 workstations at once.
#pragma once

// Fills the named colours and the default image colours, interpolated
// between 13 control points from black to white over the image range.
void dg_def_colours(int& status);

// Copies entries first..last of a caller's table (`entries` triples of red,
// green, blue, colour index i at triple i) into the table. 130002 for
// entries below 1, 130017 for a range outside 0..255, reversed, or beyond
// the caller's table.
void dg_colours(int entries, int first, int last, const float* table, int& status);

// The allocated index nearest a colour by
//   0.3 |dr| + 0.59 |dg| + 0.11 |db|,
// the lowest on a tie; `index` keeps its value when nothing is allocated.
void dg_bestcolour(float red, float green, float blue, int& index, int& status);

// Turns the image range's colours round by `shift` places; a positive shift
// moves each colour to a higher index.
void dg_rotatelut(int shift, int& status);

// The image range and the logarithmic image-scaling flag, read when images
// are drawn.
void dg_set_imagerange(int first, int last, int& status);
void dg_inq_imagerange(int& first, int& last, int& status);
void dg_set_logzscaling(bool log_scaling, int& status);
void dg_inq_logzscaling(bool& log_scaling, int& status);
