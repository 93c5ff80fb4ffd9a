// The help text on the input formats ("HELP" of "INPUT DATA").
#include <string>

#include "formats/image_io.h"
#include "graphics/attributes.h"
#include "graphics/primitives.h"
#include "gui/messages.h"
#include "services/pager.h"
#include "services/status.h"

namespace {

// Shows one fixed text on the input formats in one of two places: the terminal, or a message
// window when the caller asks for the graphical form. Both paths take the same array, so an edit
// here changes both displays alike. The window path also switches the text font for the time of
// the message and puts the caller's font back, while the terminal path leaves the graphics state
// alone. The text is independent of the format table that drives the input menu, so a format added
// there appears here only when its paragraph is written by hand.
const std::string input_help_text[] = {
    "-------------------------------------------------------------------------",
    "                      FILE FORMAT INPUT CHOICES",
    "-------------------------------------------------------------------------",
    "",
    "INTRODUCTION",
    "",
    "VENSO can input data from a large number of file formats. Some are",
    "dedicated formats of particular detectors, e.g. \"PRINCETON CCD FORMAT\",",
    "others are general options which allow many different files to be",
    "read, e.g. \"BINARY (UNFORMATTED)\". Choose the format of your file from",
    "the menu; \"?\" lists the available choices with a line of help each.",
    "",
    "INPUT FORMATS",
    "",
    "\"1-D ASCII FREE FORMAT\": Input of 1-D data from a text file. The values",
    "are taken from a column of your choice, and a number of leading lines",
    "(e.g. a header) may be skipped. Values may be separated by blanks,",
    "commas or TABs.",
    "",
    "\"2-D ASCII FREE FORMAT\": Input of 2-D data from a text file. You give",
    "the number of pixels in X and in Y, and the file is searched for values",
    "which fill the array row by row. Leading lines may be skipped.",
    "",
    "\"ADSC DETECTOR FORMAT\": Files of the ADSC CCD detectors: a keyword =",
    "value header between curly brackets followed by 2-byte pixel values.",
    "",
    "\"BINARY (UNFORMATTED)\": Flexible input of raw binary data. You describe",
    "the file: the number of pixels in X and Y, the type of the values (2-",
    "and 4-byte integers, signed or unsigned, or 4-byte IEEE reals), the byte",
    "at which the data start and whether the bytes must be swapped. 1-byte",
    "integers may be read through the \"DOLV FORMAT\". When an ASCII \".info\"",
    "file written by VENSO lies beside the data file its values are offered",
    "as the defaults.",
    "",
    "\"BRUKER FORMAT\": Bruker area detector frames (e.g. SMART CCD): a header",
    "of 80 character lines, the pixels and a table of overflow pixels.",
    "",
    "\"BSL FORMAT\": The Daresbury SAXS format, based on the Hamburg OTOKO",
    "format: a header file describing the data-sets and their binary files.",
    "",
    "\"ZELOPIN FORMAT\": Simple ASCII X/Y column data (\".zel\" files).",
    "",
    "\"COMPRESSED DIFFRACTION DATA\": VENSO's own compacted format for",
    "diffraction images (4-bit difference coding).",
    "",
    "\"DIP-2000 (MAC SCIENCE)\": The 2500 * 2500 2-byte integer format of the",
    "DIP-2000 image plate scanner.",
    "",
    "\"KRIV DATA FORMAT\": The KRIV binary, self describing format. The format",
    "is loosely defined and only some of its files can be read: the header",
    "must precede the image data and compression is not supported. \"TARVO\"",
    "is the same simplified sub-set.",
    "",
    "\"VENSO STANDARD FORMAT\": VENSO's own self describing binary format",
    "(\".vso\" files). The data values are stored as IEEE reals together with",
    "the axis values, variances (when present), the title, the axis labels",
    "and the pixel sizes, and the byte order of the machine that wrote the",
    "file, so that files can be moved between machines. This is the",
    "recommended format for saving and exchanging data between VENSO runs.",
    "",
    "\"FUJI BAS-2000\": Fuji BAS-2000 and BAS-1500 image plate scanners: a",
    "\".inf\" header file and an \".img\" data file; the logarithmic scale of",
    "the scanner is linearised on input.",
    "",
    "\"GAS 2-D DETECTOR (KRIV)\": The raw format used on the beam-lines: an",
    "ASCII header file and a binary file of the same name with \"hm\"",
    "appended. If the header file is empty, or the binary file lacks its",
    "512-byte header, you are asked for the information that is missing.",
    "",
    "\"HAMAMATSU PHOTONICS\": The C4880 CCD detector format.",
    "",
    "\"IMAGEQUANT\": The TIFF based format of ImageQuant (Molecular Dynamics).",
    "Its non-linear intensity scale is linearised on input. A region of the",
    "image may be chosen and re-binned on input.",
    "",
    "\"(MAR RESEARCH FORMAT)\": Kept for compatibility; use \"NEW MAR CODE\".",
    "",
    "\"NEW MAR CODE\": MarResearch image plate files, the small and large",
    "\".image\" files of the on-line systems and the mar345 files. The byte",
    "order is recognised and the table of overloaded pixels is read.",
    "\"MAR-PCK FORMAT\" reads the compressed (packed) files.",
    "",
    "\"PDS FORMAT\": \"Powder Diffraction Standard\" 1-D files.",
    "",
    "\"PHOTOMETRICS CCD FORMAT\": The Photometrics CCD format of the X-ray",
    "image intensifier system.",
    "",
    "\"PMC FORMAT\": PhotoMetrics Compressed data; no longer supported.",
    "",
    "\"PRINCETON CCD FORMAT\": The Princeton CCD format of the X-ray image",
    "intensifier system; a frame of a multi-frame file can be chosen.",
    "",
    "\"RIGAKU R-AXIS\": Rigaku R-AXIS image plate files of either byte order.",
    "",
    "\"TIFF\": Limited TIFF input: 1- and 2-byte integers (and 4-byte values)",
    "in uncompressed strips. Compressed data is not supported.",
    "",
    "\"UNKNOWN\": VENSO tries to deduce the layout of an undescribed binary",
    "image (byte order, size of the values, row length and header size)",
    "from the statistics of its bytes. This does not work on compressed",
    "image data.",
    "",
    "\"USER INTENSITIES\": The data values are typed in by you, one by one,",
    "as a 1-D data set; enter \"USER ESCAPE\" (double backslash) to finish,",
    "then values may be corrected by their number.",
    "",
    "\"DOLV FORMAT\": 1-byte integers without header, read into an array of",
    "a size given by you, optionally re-binned.",
    "",
    "-------------------------------------------------------------------------",
    "                    END OF FILE INPUT HELP TEXT",
    "-------------------------------------------------------------------------",
};

}  // namespace

// The flag gui picks the path and status is the only report to the caller. The HELP entry of the
// input menu calls this with gui false and then marks the call as having read no data.
void fio_in_help(bool gui, int& status) {
  // A status that st_bad reports as bad ends the call here, before anything is shown and before
  // the font is touched.
  if (st_bad("Subroutine FIO_IN_HELP V0.3", status)) return;
  // The terminal path comes first and leaves early, so that the font calls further down belong to
  // the window alone.
  if (!gui) {
    // The array is handed over whole with no line count beside it, so lines can be added or
    // removed without changing this call.
    io_text(input_help_text, status);
    // Without this return a terminal user would go on to the font change and the message window as
    // well.
    return;
  }
  // The message window shows the text in the fixed-pitch font, whatever
  // font the caller had chosen.
  int font = 1;
  // The current font is read before it is changed, as it is the only record of what to put back.
  // The starting value 1 keeps the variable defined should the inquiry store nothing.
  dg_inq_textfont(font, status);
  // The text relies on equal character widths: its headings are centred with leading blanks and
  // its rules are rows of dashes, which would not line up in a proportional font.
  dg_textfont(2, status);
  // The message has to come between the two font changes. Moved above the first it would appear in
  // the caller's font, and moved below the last likewise.
  gs_message(input_help_text, status);
  // Undoes the change for the caller: if font 5 was set on entry, the inquiry stores 5, the window
  // uses 2, and this call sets 5 again. It is reached whatever status the message left, as there
  // is no return in between.
  dg_textfont(font, status);
}
