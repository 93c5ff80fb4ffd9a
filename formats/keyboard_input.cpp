// "INPUT DATA": the input-format menu, the readers behind it, and what is
// done with a successful input.
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "formats/format_readers.h"
#include "formats/formats_kept.h"
#include "formats/image_io.h"
#include "formats/own_format.h"
#include "services/file_names.h"
#include "services/geometry_record.h"
#include "services/io_state.h"
#include "services/macros.h"
#include "services/menu_choice.h"
#include "services/pager.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Everything a reader may be given, gathered once per input.
struct InputCall {
  // The array limits are held by value, so a reader cannot alter them for the caller. Both are at
  // least 1, because fio_input refuses smaller values before it builds this record.
  int xmaxdat, ymaxdat;
  // The reference members are bound to the arguments and locals of fio_input. What a reader stores
  // is therefore seen by the caller at once, even if the input fails later, and the record must
  // not outlive that call.
  std::string& file_name;
  bool variances;
  // It starts at 0, and readers that are not given it leave it there. For those, failure has to
  // show in the status or in a count that is not above 0.
  int& no_input;  // the reader's return status: 0 data read
  int& xnumdat;
  int& ynumdat;
  float* x_axis;
  float* y_axis;
  float* data;
  float* variance_values;
  std::string& title;
  std::string& xlabel;
  std::string& ylabel;
  std::string& zlabel;
  float& x_pixel_size;
  float& y_pixel_size;
  // Bound to the value kept between calls, not to a local, which is why fio_input resets it before
  // a reader that is expected to supply it.
  float& overload;
  int& status;
};

// Overload value of the readers that take it from the file; they start
// from "unknown" so that no earlier image's value is passed on.
constexpr float from_reader = -1.0f;
// A finite number below the largest IEEE single, about 3.4e38, so it can be stored and compared
// like any other overload value.
constexpr float unknown_overload = 1.7e38f;

// One row of the menu. The item is both the text offered and the key that the choice is compared
// with, and a null read marks a row that fio_input handles itself.
struct InputFormat {
  const char* item;
  const char* help;
  void (*read)(InputCall&);
  // With 65534.5 the row's value is stored after the reader has run and replaces what was there.
  // With from_reader the value is first set to unknown and the reader's own value, if it stores
  // one, stays.
  float overload;  // after the reader, or from_reader
};

// Turns a 1-D result into an array one row high. The reader has no arguments for the row count or
// for the axis labels, so they are filled in here, whether or not it succeeded.
void read_freeformat(InputCall& c) {
  fio_in_freeformat("Enter name of file containing 1-D data", c.xmaxdat, c.xnumdat, c.x_axis,
                    c.data, c.title, c.status);
  // fio_input accepts data only when both counts are above 0, so a 1-D input needs a row count of
  // 1.
  c.ynumdat = 1;
  c.xlabel = "X-axis";
  c.ylabel.clear();
  c.zlabel = "Intensity";
}

// The 1-D text formats leave a single row with its Y axis at 0.5.
void make_one_row(InputCall& c) {
  c.ynumdat = 1;
  // The element exists because a ymaxdat below 1 has been refused earlier.
  c.y_axis[0] = 0.5f;
  c.ylabel.clear();
}

// Returns a reference, so the same call serves to test the flag and to set it. The flag lives in
// the kept state and so outlasts a single input.
bool& tarvo_note_shown() { return vso_formats_kept().tarvo_note_shown; }

const std::string tarvo_note[] = {
    "INFO: Problems caused by  the  \"KRIV data format\"  are unfortunately far too",
    "      common. The format is only loosely defined: its own description leaves",
    "      much to the writer, and many files said to be written in it differ",
    "      from that description in the keys they use, in their order, and in",
    "      how the header is ended. Only a small subset of the possible files",
    "      can therefore be read here: the header must consist of key = value",
    "      pairs ended by \";\" between \"{\" and \"}\", the keys for the image",
    "      size, the element type and the byte order must be present, and all",
    "      of the header information must come before the image data. Data",
    "      compression is not supported. If a file cannot be read, check that",
    "      it follows these rules, or write it in another format (for example",
    "      \"BINARY (UNFORMATTED)\" with the image size and type known to you,",
    "      or the self-describing \"VENSO STANDARD FORMAT\").",
};

// Serves two menu rows, KRIV DATA FORMAT and TARVO. They share the flag, so the note appears once,
// whichever of them is chosen first.
void read_tarvo(InputCall& c) {
  if (!tarvo_note_shown()) {
    io_write("", c.status);
    for (const std::string& line : tarvo_note) io_write(line, c.status);
    io_write("", c.status);
    io_write("INFO: imgCIF/CBF is a format developed with support of the IUCr,", c.status);
    io_write("      to try to end this sort of problem.", c.status);
    // Set before the reader runs, so a failed read does not bring the long note back on the next
    // attempt.
    tarvo_note_shown() = true;
  }
  io_write("", c.status);
  fio_in_tarvo(false, c.xmaxdat, c.ymaxdat, c.variances, c.file_name, c.no_input, c.xnumdat,
               c.ynumdat, c.x_axis, c.y_axis, c.data, c.variance_values, c.title, c.xlabel,
               c.ylabel, c.zlabel, c.x_pixel_size, c.y_pixel_size, c.overload, c.status);
}

// Only MAR-PCK FORMAT passes packed as true. The reader is given no overload argument, so the rows
// using it carry a fixed value in the table.
void read_mar(InputCall& c, bool packed) {
  fio_in_mar(false, packed, c.xmaxdat, c.ymaxdat, c.variances, c.file_name, c.no_input,
             c.xnumdat, c.ynumdat, c.x_axis, c.y_axis, c.data, c.variance_values, c.title,
             c.xlabel, c.ylabel, c.zlabel, c.x_pixel_size, c.y_pixel_size, c.status);
}

// The one flag fills two neighbouring arguments: true for IMAGEQUANT, false for TIFF. Pixel sizes
// are not passed, so those of the caller stay as they were.
void read_iq(InputCall& c, bool mirror_square_law) {
  fio_in_iq(false, true, mirror_square_law, mirror_square_law, c.xmaxdat, c.ymaxdat,
            c.variances, c.file_name, c.no_input, c.xnumdat, c.ynumdat, c.x_axis, c.y_axis,
            c.data, c.variance_values, c.title, c.xlabel, c.ylabel, c.zlabel, c.status);
}

// Readers of the same argument list, by the shape of that list.
template <auto reader>
void read_like_2dascii(InputCall& c) {
  reader(false, c.xmaxdat, c.ymaxdat, c.variances, c.file_name, c.no_input, c.xnumdat,
         c.ynumdat, c.x_axis, c.y_axis, c.data, c.variance_values, c.title, c.xlabel, c.ylabel,
         c.zlabel, c.status);
}

// For readers that also supply pixel sizes and an overload value. Rows using it must carry
// from_reader, since a fixed number would replace the overload read from the file.
template <auto reader>
void read_like_adsc(InputCall& c) {
  reader(false, c.xmaxdat, c.ymaxdat, c.variances, c.file_name, c.no_input, c.xnumdat,
         c.ynumdat, c.x_axis, c.y_axis, c.data, c.variance_values, c.title, c.xlabel, c.ylabel,
         c.zlabel, c.x_pixel_size, c.y_pixel_size, c.overload, c.status);
}

// These readers receive neither the file name nor no_input, so they can refuse an input only
// through the status or the counts.
template <auto reader>
void read_like_cdd(InputCall& c) {
  reader(c.xmaxdat, c.ymaxdat, c.variances, c.xnumdat, c.ynumdat, c.x_axis, c.y_axis, c.data,
         c.variance_values, c.title, c.xlabel, c.ylabel, c.zlabel, c.status);
}

// The X step of a 1-D file is no detector pixel size: the geometry's pixel
// sizes are kept.
template <auto reader>
void read_like_zelopin(InputCall& c) {
  // The reader writes its step into this copy, which is then dropped. With a pixel size of 0.0001
  // and a step of 0.02 in the file, x_pixel_size is still 0.0001 afterwards.
  float x_step = c.x_pixel_size;
  reader(false, c.xmaxdat, c.variances, c.file_name, c.no_input, c.xnumdat, c.x_axis, c.data,
         c.variance_values, c.title, c.xlabel, c.zlabel, x_step, c.status);
  // Must follow the reader, so that these values for the single row are the last ones written.
  make_one_row(c);
}

void read_venso(InputCall& c) {
  // The reader works on a copy, so a change it makes to the flag does not reach the call record.
  bool variances = c.variances;
  fio_in_venso(false, c.xmaxdat, c.ymaxdat, variances, c.file_name, c.no_input, c.xnumdat,
               c.ynumdat, c.x_axis, c.y_axis, c.data, c.variance_values, c.title, c.xlabel,
               c.ylabel, c.zlabel, c.x_pixel_size, c.y_pixel_size, c.overload, c.status);
}

// The order here is the order of the menu. The size must equal the number of rows: a size too
// large leaves rows of null pointers, which fio_input would copy into strings, and one too small
// does not compile. The item texts are also used by default_formats and must agree with it
// exactly.
const std::array<InputFormat, 31> input_formats{{
    {"?", "?: List of available formats and commands", nullptr, from_reader},
    {"1-D ASCII FREE FORMAT", "1-D ASCII FREE FORMAT: Flexible input of 1-D text data",
     read_freeformat, 1.7e38f},
    {"2-D ASCII FREE FORMAT", "2-D ASCII FREE FORMAT: Flexible input of 2-D text data",
     read_like_2dascii<fio_in_2dascii>, 1.7e38f},
    {"ADSC DETECTOR FORMAT", "ADSC DETECTOR FORMAT: Keyword-value header and binary data",
     read_like_adsc<fio_in_adsc>, from_reader},
    {"BINARY (UNFORMATTED)", "BINARY (UNFORMATTED): Flexible interactive input of data",
     [](InputCall& c) {
       fio_in_binary(false, true, c.xmaxdat, c.ymaxdat, c.variances, c.file_name, c.no_input,
                     c.xnumdat, c.ynumdat, c.x_axis, c.y_axis, c.data, c.variance_values,
                     c.title, c.xlabel, c.ylabel, c.zlabel, c.x_pixel_size, c.y_pixel_size,
                     c.overload, c.status);
     },
     from_reader},
    {"BRUKER FORMAT", "BRUKER FORMAT: Bruker Area Detector Frame Data format",
     read_like_adsc<fio_in_bruker>, from_reader},
    {"BSL FORMAT", "BSL FORMAT: Daresbury SAXS format, based on Hamburg format",
     [](InputCall& c) {
       // This reader takes an overload but no pixel sizes, a list that fits none of the templates
       // above.
       fio_in_bsl(false, c.xmaxdat, c.ymaxdat, c.variances, c.file_name, c.no_input, c.xnumdat,
                  c.ynumdat, c.x_axis, c.y_axis, c.data, c.variance_values, c.title, c.xlabel,
                  c.ylabel, c.zlabel, c.overload, c.status);
     },
     from_reader},
    {"ZELOPIN FORMAT", "ZELOPIN FORMAT: Simple ASCII X/Y column format data",
     read_like_zelopin<fio_in_zelopin>, 1.7e38f},
    {"COMPRESSED DIFFRACTION DATA", "COMPRESSED DIFFRACTION DATA: Compacted diffraction data",
     read_like_cdd<fio_in_cdd>, 65534.5f},
    {"DIP-2000 (MAC SCIENCE)", "DIP-2000 (MAC SCIENCE): 2500*2500 Integer*2 special format",
     read_like_cdd<fio_in_dip2000>, 131071.5f},
    {"KRIV DATA FORMAT", "KRIV DATA FORMAT: KRIV binary, self describing format", read_tarvo,
     from_reader},
    {"VENSO STANDARD FORMAT", "VENSO STANDARD FORMAT: Self describing readable binary",
     read_venso, from_reader},
    {"FUJI BAS-2000", "FUJI BAS-2000: Fuji image plate scanners (also BAS-1500)",
     [](InputCall& c) {
       // The reverse case: pixel sizes are passed but no overload, so the row itself supplies the
       // unknown value.
       fio_in_bas2000(false, c.xmaxdat, c.ymaxdat, c.variances, c.file_name, c.no_input,
                      c.xnumdat, c.ynumdat, c.x_axis, c.y_axis, c.data, c.variance_values,
                      c.title, c.xlabel, c.ylabel, c.zlabel, c.x_pixel_size, c.y_pixel_size,
                      c.status);
     },
     unknown_overload},
    {"GAS 2-D DETECTOR (KRIV)", "GAS 2-D DETECTOR (KRIV): Raw format used on the beam-lines",
     read_like_2dascii<fio_in_gas2d>, 1.7e38f},
    {"HAMAMATSU PHOTONICS", "HAMAMATSU PHOTONICS: C4880 CCD detector format",
     read_like_2dascii<fio_in_hamamatsu>, 65534.5f},
    {"HELP", "HELP: Information on the usage of the various formats",
     [](InputCall& c) {
       fio_in_help(false, c.status);
       // Showing help reads no data. Without this, counts left from an earlier image could pass
       // the success test in fio_input.
       c.no_input = 1;
     },
     from_reader},
    {"HUFFMAN", "HUFFMAN: TEST ROUTINE FOR TESTING HUFFMAN CODING",
     read_like_cdd<fio_in_huffman>, 65534.5f},
    {"IMAGEQUANT", "IMAGEQUANT: IMAGEQUANT TIFF based format (Molecular Dynamics)",
     [](InputCall& c) { read_iq(c, true); }, 99999.5f},
    {"TARVO", "TARVO: Simplified sub-set of \"KDF\"", read_tarvo, from_reader},
    {"MAR RESEARCH FORMAT", "MAR RESEARCH FORMAT: \"image\" format for on-line IP systems",
     [](InputCall& c) {
       io_write("NOTE: USING NEW INPUT CODE", c.status);
       read_mar(c, false);
     },
     131071.5f},
    {"MAR-PCK FORMAT", "MAR-PCK FORMAT: Compressed old Mar format",
     [](InputCall& c) { read_mar(c, true); }, 131071.5f},
    {"NEW MAR CODE", "NEW MAR CODE: Same as \"MAR RESEARCH FORMAT\"",
     [](InputCall& c) { read_mar(c, false); }, 131071.5f},
    {"PDS FORMAT", "PDS FORMAT: \"Powder Diffraction Standard\" format file",
     read_like_zelopin<fio_in_pds>, 1.7e38f},
    {"PHOTOMETRICS CCD FORMAT", "PHOTOMETRICS CCD FORMAT: X-ray Image intensifier system",
     read_like_2dascii<fio_in_photometrics>, 16382.5f},
    {"PMC FORMAT", "PMC FORMAT: PhotoMetrics Compressed XRII/CCD data",
     [](InputCall& c) {
       io_write("WARNING: Format support removed", c.status);
       // The status is not set here, so no_input alone carries the refusal back to fio_input.
       c.no_input = 1;
     },
     from_reader},
    {"PRINCETON CCD FORMAT", "PRINCETON CCD FORMAT: X-ray Image intensifier system",
     read_like_2dascii<fio_in_princeton>, 65534.5f},
    {"RIGAKU R-AXIS", "RIGAKU R-AXIS: Riguka image plate scanner format",
     read_like_adsc<fio_in_raxis>, from_reader},
    {"TIFF", "TIFF: Limited TIFF input (compressed data not supported)",
     [](InputCall& c) { read_iq(c, false); }, 1.7e38f},
    {"UNKNOWN", "UNKNOWN: Try to deduce format (not on compressed image data)",
     read_like_cdd<fio_in_unknown>, 1.7e38f},
    {"USER INTENSITIES", "USER INTENSITIES: Keyboard input of data values",
     read_like_cdd<fio_in_user>, 1.7e38f},
    {"DOLV FORMAT", "DOLV FORMAT: Simple byte format", read_like_cdd<fio_in_dolv>, 254.5f},
}};

// The first default format follows the array size set up for a detector.
struct DefaultFormat {
  // Compared for equality, not as a range: 2048 finds a row, 2047 does not.
  int xmaxdat;
  const char* format;
};

constexpr std::array<DefaultFormat, 9> default_formats{{
    {512, "GAS 2-D DETECTOR (KRIV)"},
    {1024, "PHOTOMETRICS CCD FORMAT"},
    {1152, "IMAGEQUANT"},
    {2304, "IMAGEQUANT"},
    {1200, "NEW MAR CODE"},
    {2000, "NEW MAR CODE"},
    {1242, "PRINCETON CCD FORMAT"},
    {2048, "FUJI BAS-2000"},
    {3000, "RIGAKU R-AXIS"},
}};

// A size found in the table wins even for one row: 1024 by 1 gives PHOTOMETRICS CCD FORMAT.
// Otherwise 500 by 1 gives the 1-D text format and 500 by 500 the VENSO format.
std::string first_default(int xmaxdat, int ymaxdat) {
  for (const DefaultFormat& d : default_formats)
    if (d.xmaxdat == xmaxdat) return d.format;
  return ymaxdat == 1 ? "1-D ASCII FREE FORMAT" : "VENSO STANDARD FORMAT";
}

// The run's state of the command.
using InputState = VsoFormatsKept::InputState;
// Holds the last format, the overload value and the first-call flag between inputs, so the
// previous choice is offered as the next default.
InputState& input_state() { return vso_formats_kept().keyboard_input; }

void failure_banner(std::string_view middle, int& status) {
  static constexpr const char* rule =
      "WARNING---WARNING---WARNING---WARNING---WARNING---WARNING---WARNING--WARNING";
  io_write(rule, status);
  io_write("", status);
  io_write(middle, status);
  io_write("", status);
  io_write(rule, status);
}

}  // namespace

// Asks for a format, runs the matching reader, and then either records the result or marks the
// data undefined and stops a running macro or sequence. An early return for a bad status or array
// limit leaves data_defined as it was.
void fio_input(int xmaxdat, int ymaxdat, std::string& file_name, bool variances_exist,
               bool& data_defined, int& xnumdat, int& ynumdat, float* x_axis, float* y_axis,
               float* data, float* variances, std::string& title, std::string& xlabel,
               std::string& ylabel, std::string& zlabel, float& x_pixel_size,
               float& y_pixel_size, int& status) {
  static constexpr const char* position = "Subroutine FIO_INPUT V0.56";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) return st_set(vso_bad_xdim, position, status);
  if (ymaxdat < 1) return st_set(vso_bad_ydim, position, status);
  InputState& state = input_state();
  // The array size decides the default only once. Later calls keep the last choice, even with
  // other limits.
  if (state.first_call) {
    state.format = first_default(xmaxdat, ymaxdat);
    state.first_call = false;
  }

  std::array<std::string, input_formats.size()> items, helps;
  for (std::size_t i = 0; i < input_formats.size(); ++i) {
    items[i] = input_formats[i].item;
    helps[i] = input_formats[i].help;
  }
  const std::string errors[] = {"Enter one of available choices"};
  int no_input = 0;
  while (true) {
    no_input = 0;
    // The menu writes its answer into state.format, so a "?" would otherwise become the next
    // default. If TIFF was offered, it is put back after the list is shown.
    const std::string saved = state.format;
    io_menu(true, "FILE FORMAT", helps, errors, items, static_cast<int>(items.size()),
            state.format, status);
    // A bad status must also end the loop, or the menu would be asked again without end. The
    // reader is then skipped by the next test.
    if (status != st_good_value || state.format != "?") break;
    io_text(helps, status);
    state.format = saved;
  }

  if (status == st_good_value) {
    // The values are matched to the fields by position, so they must follow the order of
    // InputCall. Two of the same type exchanged, such as the pixel sizes, would still compile.
    InputCall call{xmaxdat,     ymaxdat,      file_name,    variances_exist, no_input,
                   xnumdat,     ynumdat,      x_axis,       y_axis,          data,
                   variances,   title,        xlabel,       ylabel,          zlabel,
                   x_pixel_size, y_pixel_size, state.overload, status};
    for (const InputFormat& f : input_formats) {
      if (state.format != f.item || f.read == nullptr) continue;
      // Done before the read, so a reader that finds no overload in its file does not hand on that
      // of the previous image.
      if (f.overload == from_reader) state.overload = unknown_overload;
      f.read(call);
      // Done after the read, so the table's number has the last word. It is stored even if the
      // reader failed.
      if (f.overload != from_reader) state.overload = f.overload;
      break;
    }
  }

  // Each condition catches a different kind of failure, as the readers do not all report in the
  // same way. Those without no_input depend on the status and the counts.
  if (status == st_good_value && xnumdat > 0 && ynumdat > 0 && no_input == 0) {
    data_defined = true;
    io_note_file_read(file_name);
    // Has to come before the pixel sizes are stored below, so that X_PIXEL_SIZE and Y_PIXEL_SIZE
    // receive the over-riding values and not those of the file.
    fio_override_geometry(x_pixel_size, y_pixel_size, status);
    int result = 0;
    io_set_rkeyvalue("#OVERLOAD_VALUE", state.overload, result, status);
    io_set_keyvalue("#INPUT_FORMAT", static_cast<int>(state.format.size()), state.format,
                    result, status);
    io_set_rkeyvalue("X_PIXEL_SIZE", x_pixel_size, result, status);
    io_set_rkeyvalue("Y_PIXEL_SIZE", y_pixel_size, result, status);
    return;
  }
  // The reader may already have written to the arrays and labels, so the caller must not rely on
  // them from here on.
  data_defined = false;
  // The user's own escape is no failed input: the command ends as asked.
  if (status != st_escape_value) fio_stop_after_failed_input();
}

// The two cases are tested separately: a macro running inside a sequence gives two banners and
// ends both.
void fio_stop_after_failed_input() {
  // The banners must be seen whatever the status the reader left.
  int report = st_good_value;
  // An input stream that has already reached its end needs no stopping, so it gets no banner
  // either.
  if (io_dbdb.inmacro && !io_dbdb.end_of_input) {
    failure_banner(io_dbdb.stdin_commands
                       ? "WARNING: File input failed in the command stream. The stream is stopped."
                       : "WARNING: File input failed during a macro. Macro automatically terminated.",
                   report);
    io_stop_input();
  }
  if (io_dbdb.sequence_run) {
    failure_banner("WARNING: File input failed during a sequence. Sequence terminated.", report);
    // Cleared after the banner, so that a further failed input does not report the same sequence
    // again.
    io_dbdb.sequence_run = false;
  }
}

// Reads the switches and their values from the settings, then applies those switched on. Distance
// and wavelength go into the geometry record, while pixel sizes go back through the arguments for
// the caller to store.
void fio_override_geometry(float& x_pixel_size, float& y_pixel_size, int& status) {
  if (st_bad("Subroutine FIO_OVERRIDE_GEOMETRY V0.2", status)) return;
  // The settings are read into kept state, so an inquiry that stores nothing leaves the value held
  // from before.
  VsoFormatsKept::Overrides& o = vso_formats_kept().geometry_overrides;
  int result = 0;
  io_inq_lkeyvalue("OVERRIDE_WAVELENGTH", o.wavelength, result, status);
  io_inq_rkeyvalue("DEFAULT_WAVELENGTH", o.default_wavelength, result, status);
  io_inq_lkeyvalue("OVERRIDE_DISTANCE", o.distance, result, status);
  io_inq_rkeyvalue("DEFAULT_SAMPLE_DISTANCE", o.default_distance, result, status);
  io_inq_lkeyvalue("OVERRIDE_PIXEL_SIZES", o.pixel_sizes, result, status);
  io_inq_rkeyvalue("DEFAULT_X_PIXEL_SIZE", o.default_x, result, status);
  io_inq_rkeyvalue("DEFAULT_Y_PIXEL_SIZE", o.default_y, result, status);
  // An over-ride value that is no length leaves the file's own value.
  if (o.distance)
    vso_geometry_store_value(VsoGeometryValue::sample_distance, o.default_distance, status);
  if (o.wavelength)
    vso_geometry_store_value(VsoGeometryValue::wavelength, o.default_wavelength, status);
  if (o.pixel_sizes) {
    // These are references, so the caller's own sizes change here.
    x_pixel_size = o.default_x;
    y_pixel_size = o.default_y;
    char line[96];
    // The sizes are held in metres and printed in microns: 0.0001 times 1.0e6 is shown as 100.000.
    // A line longer than the buffer would be cut, not written past its end.
    std::snprintf(line, sizeof line, "NOTE: Over-riding X-pixel size to %8.3f Microns",
                  x_pixel_size * 1.0e6);
    io_write(line, status);
    std::snprintf(line, sizeof line, "      Over-riding Y-pixel size to %8.3f Microns",
                  y_pixel_size * 1.0e6);
    io_write(line, status);
  }
}
