// The main help text of the keyboard command language.
#include <string>
#include <vector>

#include "services/status.h"
#include "shell/logo.h"
#include "shell/shell_commands.h"

namespace {

// The literal is raw: quotes and backslashes stand in it as typed, so the user escape shows both
// its backslashes, and only a closing bracket followed directly by HELP and a quote would end it
// early. The text starts right behind the opening bracket, since a line break there would put an
// empty line at the top. It must end with a line break, as it does after the last rule of dashes,
// because help_lines finds the end of each line by that character. Command names are plain words
// here: one that is added or renamed has to be edited by hand, in its entry and wherever else it
// is mentioned.
constexpr const char* help_text = R"HELP(-------------------------------------------------------------------------------
                    BEGINNING OF THE VENSO HELP TEXT
         (The user guide describes every command and interface in full)
-------------------------------------------------------------------------------

INTRODUCTION
------------

VENSO is an interactive, menu-driven program for the reduction, display and
fitting of 2-D data, above all images from X-ray detectors. Data are read
from files into the "current data" array, worked on with arithmetic, image
processing and display commands, and written out again. A second array of
the same size, the "memory", holds results and a second data set: many
commands put their output there, and "EXCHANGE" swaps the two.

At any prompt "?" gives more information on what is asked, and at the main
menu "?" lists the available commands with a line of help each. Commands
may be shortened to any unambiguous beginning and typed in upper or lower
case: "inp" is enough for "INPUT DATA", while "PLOT" alone is enough only
because no other command begins with it.

On a terminal the line being typed can be edited: the left and right arrow
keys move within it, characters are inserted or deleted where the cursor
stands, Ctrl-D deletes the character under the cursor and Ctrl-T exchanges
the two characters about it. Lines typed before are not kept: the up and
down arrow keys only answer "Up-arrow" and "Down-arrow". The Tab key
completes a file name from its beginning; pressed twice it lists the files
that begin so.

A double backslash "\\" typed at any prompt is the user escape: it leaves
the command and goes back to the main menu, leaving the data as they were.

Long texts such as this one are shown a page at a time. Return shows the
next page; ">" followed by a text searches forwards for it and "<" followed
by a text searches backwards; "Q" leaves the text.

THE MOST IMPORTANT COMMANDS
---------------------------

The commands a new user needs first are "INPUT DATA", "REGION",
"PLOT DATA", "FIT" and "EXIT".

"INPUT DATA" reads a data file. It asks for the file format from a menu of
the formats known to the program, then for the file name, and then for
what that format needs to know. The data become the current data, with the
region of interest set to the whole data region. A file that cannot be
read leaves the current data as they were.

"REGION" changes the region of interest, the active data region (ADR):
most commands work only on the pixels inside it. It asks for the limits in
the units of the axes, which are pixel numbers unless the data carry axis
values. "FULL REGION" sets the region back to all the defined data.

"PIXEL REGION" sets the same region by its first and last pixel numbers in
X and Y, whatever the axis values.

"PLOT DATA" draws the region of interest in the graphics window: an image
for 2-D data, an X-Y graph when the region is one row or one column.

"IMAGE" draws the region of interest as an image in false colours with its
axes, title, labels and colour bar. "COLOUR TABLE" chooses the colours and
"Z-SCALE" how values are mapped onto them.

"PRINT GRAPHICS" starts PostScript output: the next graph drawn goes to a
PostScript file as well as to the window. Each graph is a page of the file
until "END GRAPHICS FILE" closes it; start a new file for each graph that
is to be placed on its own in a document. A file of one page is
Encapsulated PostScript and may be included in a typeset document with the
usual graphics inclusion command of the typesetting system, scaled to the
wanted width.

"EXIT" or "QUIT" ends the program after asking for confirmation. Data that
have not been written with "OUTPUT DATA" are lost.

The appearance of graphs is changed by the attribute commands whose words
begin with "SET", for example "SET AXES STYLE", "SET TITLE STYLE" and
"SET CURVE STYLES". "PUBLICATION QUALITY" sets all of them at once for
output of high quality. "PAGE POSITION" places the graph on the page in
page coordinates, which run from 0 to 0.7071 across and 0 to 1 up on an A4
page in portrait orientation.

Commands may be kept in a macro and replayed. "START MACRO" opens a macro
file and records every line typed until "STOP MACRO"; "MACRO" or
"RUN MACRO" replays a macro file. Within a macro, symbols (variables) set
with "DEFINE VARIABLE" or "SYMBOL" are replaced by their values where
their names appear, so that one macro serves many files.

"CLEAR DATA" sets the region of interest (and its variances) to zero.

COMMANDS IN ALPHABETICAL ORDER
------------------------------

"?"
---
Lists the commands of the main menu, one line of help each, a page at a
time.

"ADD"
-----
Adds the region of interest of the memory to the same region of the current
data, element by element. Variances are added too where both hold them.

"ANNOTATION LABEL"
------------------
Defines the annotation labels of graphs: how many there are, and for one of
them its position, in data or page coordinates, and its text. An arrow may
be added, pointing from the label to a feature of the graph.

"BLOCK COPY"
------------
Copies a block of data from the current data, the memory or an internal
memory to another of them, at a given position.

"BLUR"
------
Blurs the region of interest by a top-hat convolution: each pixel becomes
the mean of the box of given size around it. The result goes to the memory.

"CADD"
------
Adds a constant to every element of the region of interest.

"CALIBRATION"
-------------
Opens the calibration sub-menu: detector distortion from a calibration
grid, spline functions, look-up tables, flat field and response
corrections.

"CDIVIDE"
---------
Divides every element of the region of interest by a constant. A constant
of zero is refused.

"CLEAR DATA"
------------
Sets every element of the region of interest, and its variances, to zero.

"CLOSE LOG"
-----------
Closes the log file opened by "OPEN LOG".

"CMULTIPLY"
-----------
Multiplies every element of the region of interest by a constant.

"COLOUR TABLE"
--------------
Chooses the colour table of image display (grey scales, spectral tables and
others) and the range of colour indices used for it.

"CONTOUR PLOT"
--------------
Draws the region of interest as a contour plot: lines of equal value at
levels chosen automatically or by the user.

"CREATE DATA"
-------------
Defines a blank data region of a given size and value, for simulations and
tests; the axes become pixel numbers.

"CURVE STYLES"
--------------
Sets the styles of a range of curves of X-Y graphs: whether a line, markers
and error boxes are drawn, and their types, colours and sizes.

"DIFFRACTION PATTERN"
---------------------
Predicts part of a fibre diffraction pattern from a unit cell and the
experimental geometry and draws the predicted reflections.

"DIMENSIONS"
------------
Changes the sizes of the program arrays. The data are lost; a size that
cannot be allocated leaves the old arrays as they were.

"DISPLAY LIMITS"
----------------
Sets the largest number of pixels drawn in each direction; larger regions
are reduced for display.

"DIVIDE"
--------
Divides the region of interest of the current data by that of the memory,
element by element. Elements divided by zero are set to zero.

"END GRAPHICS FILE"
-------------------
Closes the PostScript file opened by "PRINT GRAPHICS".

"EXCHANGE"
----------
Swaps the current data and the memory, with their regions, axes, titles,
labels and variances.

"EXIT"
------
Ends the program after confirmation. "QUIT" does the same.

"FILTER"
--------
Filters the region of interest in the Fourier domain with a sharp cut-off
filter; the region must be a power of two on each side.

"FIT"
-----
Opens the model fitting interface: peaks and backgrounds fitted to the
region of interest by least squares.

"FLIP"
------
Reflects the data through their horizontal or vertical middle line.

"FONT"
------
Selects the text font used for every text of a graph. "SET FONT" is the
same command.

"FUJI LINEARISATION"
--------------------
Converts the logarithmic intensities of a Fuji image plate scan into
linear intensities.

"FULL REGION"
-------------
Sets the region of interest to the whole defined data region.

"GAUSSIAN"
----------
Adds a 2-D Gaussian of given centre, widths, angle and height to the data.

"GEOMETRY (EXPERIMENT)"
-----------------------
Defines the experimental geometry: wavelength, sample to detector distance,
beam centre, pixel sizes and detector tilt.

"GRID"
------
Chooses which grids are drawn behind graphs: coarse and fine, horizontal
and vertical.

"HELP"
------
Shows this text.

"IMAGE"
-------
Draws the region of interest as an image with its axes and colour bar, and
offers the interactive control of the display.

"INFORMATION"
-------------
Shows the internal state of the program: the sizes of the arrays, what is
defined, the regions, titles and the settings in use.

"INPUT DATA"
------------
Reads a data file in one of the formats known to the program into the
current data.

"INTERNAL MEMORY"
-----------------
Stores the region of interest in one of the internal memories of the
program, or recovers it from one.

"LINEARISE FILM"
----------------
Corrects film intensities for the non-linearity of the film response.

"LOGARITHM"
-----------
Takes the logarithm to base 10 of every element of the region of interest;
elements not above a threshold are set to the logarithm of the threshold.

"MACRO"
-------
Runs a macro file: its lines are taken as if they were typed.

"MEDIAN FILTER"
---------------
Replaces each pixel of the region of interest by the median value within a
window around it. The result goes to the memory.

"MOVE/ROTATE"
-------------
Moves and rotates the data by whole or fractional pixels and any angle,
sharing intensity by area. The result goes to the memory.

"MULTIPLY"
----------
Multiplies the region of interest of the current data by that of the
memory, element by element.

"OFFSET/SCALE"
--------------
Calculates the offset and the scale that best relate the current data to
the memory over the region of interest.

"OPEN LOG"
----------
Opens a log file: from then on every line typed and shown is written to it
until "CLOSE LOG".

"OUTPUT DATA"
-------------
Writes the current data to a file in one of the output formats.

"PAGE POSITION"
---------------
Sets the position of the graph on the page, in page coordinates: the
lower left and upper right corners of the data display region.

"PEEP"
------
Shows the coordinates and value of a pixel and the values around it.

"PIXEL REGION"
--------------
Changes the region of interest by its pixel limits.

"PLOT DATA"
-----------
Plots the region of interest: an image for 2-D data, an X-Y graph for one
row or column.

"POISSONIAN NOISE"
------------------
Adds Poisson noise to the data: each element becomes a random number drawn
from a Poisson distribution of that mean. Negative elements are left.

"POWER SPECTRUM"
----------------
Calculates the power spectrum of the region of interest, which must be a
power of two on each side. The result goes to the memory.

"PRINT GRAPHICS"
----------------
Sends the graphics to a PostScript file as well as to the window: the
picture last drawn is drawn again into the file, and later graphs too.

"PUBLICATION QUALITY"
---------------------
Sets the styles of graphs for output of high quality: fonts, line widths
and text sizes suited to a printed page.

"QUIT"
------
Ends the program after confirmation; the same as "EXIT".

"RAISE TO A POWER"
------------------
Raises every element of the region of interest to a given power.

"REBIN"
-------
Re-bins the data by whole or real factors in X and Y, sharing intensity by
area. The result goes to the memory.

"RECALL"
--------
Recalls a data set stored with "STORE" into the current data.

"REFLECT"
---------
Reflects the data about a line given by two points. The result goes to the
memory.

"REGION"
--------
Changes the region of interest by limits in the units of the axes.

"ROTATE LUT"
------------
Rotates the colour table of the image display interactively.

"RUN MACRO"
-----------
Runs a macro file; the same as "MACRO".

"SET"
-----
The "SET" commands change the appearance of graphs and images. Each asks
its questions with the current settings as defaults, so that Return keeps
what is not to change. The settings last until they are changed again.

"SET ANNOTATION STYLE"
----------------------
Sets the text style of one annotation label: font, colour, character
height, width and spacing, and its angle in degrees.

"SET ARROW STYLE"
-----------------
Sets the style of one arrow: line type, colour, width, the style of its
head, the head's length and width, and its fill colour.

"SET AXES STYLE"
----------------
Sets the style of the horizontal and vertical axes: line type, colour and
width, the sizes of the large and small ticks and the number of small ticks
between large ones.

"SET BACKGROUND STYLE"
----------------------
Chooses whether the background of graphs is filled, and its colour.

"SET COLOUR"
------------
Sets one colour for every line and text of a graph ("SET COLOURS").

"SET CURVE STYLES"
------------------
Sets the styles of a range of curves; the same as "CURVE STYLES".

"SET FONT"
----------
Selects the text font used for every text of a graph; the same as "FONT".

"SET GRID STYLE"
----------------
Sets the line type, colour and width of the four grids.

"SPATIAL FILTERING"
-------------------
Filters the region of interest in the spatial domain with a kernel of
given size and weights. The result goes to the memory.

"START MACRO"
-------------
Opens a macro file and records every line typed until "STOP MACRO".

"STATISTICS"
------------
Calculates the sum, mean, standard deviation, extremes and other figures of
the region of interest; they are shown and kept in "##" variables for
macros.

"STOP MACRO"
------------
Closes the macro file opened by "START MACRO".

"STORE"
-------
Stores the current data in an internal memory, to be recalled later with
"RECALL".

"SUBTRACT"
----------
Subtracts the region of interest of the memory from that of the current
data, element by element.

"SURFACE INTERPOLATION"
-----------------------
Fits a smooth surface through points given by the user and puts it in the
memory.

"SYMBOL"
--------
Defines a symbol of the command language; the same as "DEFINE VARIABLE".

"SYMMETRIC FUNCTION"
--------------------
Adds a circularly symmetric function, defined by a profile held in the
memory, to the data.

"TITLE"
-------
Enters a new title for the data, drawn above graphs and written to files.

"THRESHOLD"
-----------
Sets a minimum and/or a maximum value in the region of interest: elements
below the minimum or above the maximum are set to it.

"TRANSPOSE"
-----------
Transposes the data arrays and the variance arrays, exchanging X and Y.

"UNIT CELL PARAMETERS"
----------------------
Converts a unit cell between its real and its reciprocal parameters.

"VARIANCES DEFINITION"
----------------------
Defines variances from the current data: from the values themselves, a
constant, or the scatter of the data.

"V2C"
-----
Copies the variances into the current data, or the current data into the
variances (a special command).

"WEIGHTED AVERAGE"
------------------
Forms the average of the current data and the memory, each element weighted
by the inverse of its variance.

"X-AXIS LABEL"
--------------
Enters the label of the X-axis of graphs.

"Y-AXIS LABEL"
--------------
Enters the label of the Y-axis of graphs.

"Z-AXIS LABEL"
--------------
Enters the label of the intensity (Z) axis, used by the colour bar and
3-D views.

"Z-SCALE"
---------
Chooses how image values map onto the colours: linear or logarithmic, and
automatic or given limits.

"3-D SURFACE PLOT"
------------------
Draws the region of interest as a 3-D surface viewed from a chosen
direction.

EXPLANATION OF IMPORTANT CONCEPTIONS
------------------------------------

Two coordinate systems are used to place things in graphics.

Data coordinates are the units of the data: the values of the X and Y axes
of the region drawn. A label placed in data coordinates stays at the same
feature of the data whatever the graph's position and range.

Page coordinates describe the page itself. They run from 0 to 1 along the
longer edge of the page and from 0 to the aspect ratio (0.7071 for A4)
along the other: from 0 to 0.7071 across and 0 to 1 up in portrait
orientation, from 0 to 1 across and 0 to 0.7071 up in landscape. A label
placed in page coordinates stays at the same place on the page.

The data display region (DDR) is the range of data coordinates shown in a
graph: normally the region of interest, less when the display is zoomed.
The graph page position (GPP) is where on the page, in page coordinates,
the data display region is drawn. "PAGE POSITION" sets it.

Annotation labels, arrows and the graph's own texts may be placed in either
system; titles and axis labels follow the graph page position.

-------------------------------------------------------------------------------
                       END OF THE VENSO HELP TEXT
-------------------------------------------------------------------------------
)HELP";

// Turns help_text into one string per line and hands out the same vector on each call. The
// reference stays valid until static objects are destroyed at the end of the program, so it may be
// kept between calls. The vector is const because its users share it: one that wants to alter or
// add lines has to take its own copy. Empty lines of the text stay in the vector as empty strings,
// since they separate the entries and headings, and the index of an element is the line's position
// in the text counted from 0.
const std::vector<std::string>& help_lines() {
  // A static local is set up when control first passes here, not at program start, so a run that
  // does not ask for help does not pay for the split. The language makes simultaneous first calls
  // wait for a single set-up. If the lambda throws, for instance for lack of memory, lines counts
  // as not set up and the next call tries again from the beginning. Calling the lambda on the spot
  // lets the vector be filled in a loop and still be const afterwards.
  static const std::vector<std::string> lines = [] {
    // The strings put into v own their characters, so nothing in the result refers to the working
    // copy below, which is gone once the lambda returns.
    std::vector<std::string> v;
    // The copy runs up to the terminating zero of the literal, so a zero character placed inside
    // the text would silently cut off everything behind it. As a std::string it carries its
    // length, which the loop condition compares with, and offers the find and substr used for the
    // split.
    const std::string all = help_text;
    // Index of the first character not yet split off. At the top of the loop it is 0, one past a
    // line break, or the length of the text, so it stands at the start of a line whenever the body
    // runs.
    std::size_t at = 0;
    // A text that ends in a line break brings the index exactly to its length, and the loop stops
    // without adding an empty line at the end. For example "ab", an empty line and "cd", each with
    // its break, make 7 characters: the breaks are found at 2, 3 and 6, the index goes 0, 3, 4, 7,
    // and three strings result, the second one empty. The number of strings thus equals the number
    // of breaks. An empty text would give an empty vector, as the body would not run at all.
    while (at < all.size()) {
      // The search begins at the current line start, not at 0, so it cannot find a break already
      // dealt with, and the whole split passes over the text once. On an empty line the index
      // already stands on the break, and end equals at. The result is unsigned, and a failed
      // search gives npos, the largest value of the type; the line break that closes the text
      // keeps this from happening.
      const std::size_t end = all.find('\n', at);
      // The second argument of substr is a count, not an end position, hence the difference. The
      // break itself is left out, so the strings hold bare text. With at 4 and end 6 the two
      // characters 4 and 5 are taken; with at and end both 3 the count is 0 and an empty string is
      // stored. Leading blanks are kept, which is what centres the title lines.
      v.push_back(all.substr(at, end - at));
      // The added 1 steps over the break. Without it the next search would find the same break
      // again and the loop would add empty strings for ever. The closing break of the text matters
      // here too: npos plus 1 wraps round to 0, so a last line without a break would send the
      // split back to the beginning, again without end.
      at = end + 1;
    }
    // The local vector is moved or built in place in the static, so the strings are not copied a
    // second time.
    return v;
  }();
  // Calls after the first come straight here: they cost no more than the check that the set-up is
  // done.
  return lines;
}

}  // namespace

// Shows the help text through vso_show_text, which gets the graphical flag as it was given; the
// text is the same for both values. The function keeps no state of its own, so it can be called
// any number of times in a run, and an edit of the help needs a change in the literal alone, as no
// line number or line count is fixed here.
void vso_help(bool graphical, int& status) {
  // With a status that is not good the call does nothing: the status goes back to the caller
  // unchanged, so an error or escape raised earlier is not hidden by a page of help. The test
  // stands before help_lines is called, so the text is not split for a call that shows nothing.
  if (status != st_good_value) return;
  // The lines are an argument, so on the first call the split is complete before vso_show_text
  // begins. The status is passed on directly and not reset afterwards: whatever showing the text
  // leaves in it is what the caller of vso_help sees and has to deal with.
  vso_show_text(graphical, help_lines(), status);
}
