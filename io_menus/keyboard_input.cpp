// "INPUT DATA": the input-format menu, the readers behind it, and what is
// done with a successful input.
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "formats/codecs/formats_kept.h"
#include "formats/dialogues/format_readers.h"
#include "io_menus/image_io.h"
#include "services/run_outcome.h"
#include "services/data_set.h"
#include "services/file_names.h"
#include "services/geometry_record.h"
#include "services/io_state.h"
#include "services/macros.h"
#include "services/menu_choice.h"
#include "services/pager.h"
#include "services/settings_store.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

// Overload value of the readers that take it from the file; they start
// from "unknown" so that no earlier image's value is passed on.
constexpr float from_reader = -1.0f;
// Finite, at about half the largest float. The mark from_reader stays in the table: fio_input puts
// this value in the state instead before such a reader runs.
constexpr float unknown_overload = 1.7e38f;

using Reader = void (*)(FioInputRead& read, VsoDataSet& set, int& status);

// One row of the menu. `item` is the text offered and also the key that fio_input looks up; a null
// `read` marks a command ("?" or "HELP") that the menu loop answers itself.
struct InputFormat {
  const char* item;
  const char* help;
  Reader read;
  float overload;  // after the reader, or from_reader
};

// The reader writes straight into the set, title included, which is why the title is saved first.
// The row count and the labels are changed only once the file has been accepted.
void read_freeformat(FioInputRead& read, VsoDataSet& set, int& status) {
  // A file refused leaves the data, and what describes them, as they were.
  const std::string title = set.title;
  if (!fio_in_freeformat("Enter name of file containing 1-D data", set.xmaxdat, set.xnumdat,
                         set.x_axis, set.data, set.title, status)) {
    set.title = title;
    // The status may still be good and the sizes those of earlier data, so without this fio_input
    // would take the refusal for a success.
    read.retstat = 1;
    return;
  }
  set.ynumdat = 1;
  set.xlabel = "X-axis";
  set.ylabel.clear();
  set.zlabel = "Intensity";
}

// The 1-D text formats leave a single row with its Y axis at 0.5.
template <Reader reader>
void read_one_row(FioInputRead& read, VsoDataSet& set, int& status) {
  // The reader goes first, so the lines below replace whatever row count, Y position and Y label
  // it left.
  reader(read, set, status);
  set.ynumdat = 1;
  set.y_axis[0] = 0.5f;
  set.ylabel.clear();
}

// The readers that ask for their own file.
template <void (*reader)(VsoDataSet&, int&)>
void read_asked(FioInputRead&, VsoDataSet& set, int& status) {
  // Such a reader sees neither the offered name nor `retstat`. Its failure shows only in the
  // status or in an empty size, the file name stays as it was, and the overload value comes from
  // the table.
  reader(set, status);
}

// Kept with the run's state, so the long note appears once in a run, whichever of the two menu
// items that use read_tarvo comes first.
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

// Serves both "KRIV DATA FORMAT" and "TARVO". The first use prints the note; later ones print a
// blank line and read.
void read_tarvo(FioInputRead& read, VsoDataSet& set, int& status) {
  if (!tarvo_note_shown()) {
    io_write("", status);
    for (const std::string& line : tarvo_note) io_write(line, status);
    io_write("", status);
    io_write("INFO: imgCIF/CBF is a format developed with support of the IUCr,", status);
    io_write("      to try to end this sort of problem.", status);
    tarvo_note_shown() = true;
  }
  io_write("", status);
  fio_in_tarvo(read, set, status);
}

// The flag is a template argument because the Reader pointer in the table has no parameter for it.
template <bool packed>
void read_mar(FioInputRead& read, VsoDataSet& set, int& status) {
  fio_in_mar(packed, read, set, status);
}

// One flag fills both leading arguments of fio_in_iq: true for "IMAGEQUANT", false for "TIFF".
template <bool mirror_square_law>
void read_iq(FioInputRead& read, VsoDataSet& set, int& status) {
  fio_in_iq(mirror_square_law, mirror_square_law, read, set, status);
}

// The order here is the order of the menu, and a new format needs its row and a larger array size.
// Overload values ending in .5 fall between two whole counts: with 65534.5, a pixel of 65534 is
// below and one of 65535 above, so no whole count can equal the limit.
const std::array<InputFormat, 31> input_formats{{
    {"?", "?: List of available formats and commands", nullptr, from_reader},
    {"1-D ASCII FREE FORMAT", "1-D ASCII FREE FORMAT: Flexible input of 1-D text data",
     read_freeformat, 1.7e38f},
    {"2-D ASCII FREE FORMAT", "2-D ASCII FREE FORMAT: Flexible input of 2-D text data",
     fio_in_2dascii, 1.7e38f},
    {"ADSC DETECTOR FORMAT", "ADSC DETECTOR FORMAT: Keyword-value header and binary data",
     fio_in_adsc, from_reader},
    {"BINARY (UNFORMATTED)", "BINARY (UNFORMATTED): Flexible interactive input of data",
     fio_in_binary, from_reader},
    {"BRUKER FORMAT", "BRUKER FORMAT: Bruker Area Detector Frame Data format", fio_in_bruker,
     from_reader},
    {"BSL FORMAT", "BSL FORMAT: Daresbury SAXS format, based on Hamburg format", fio_in_bsl,
     from_reader},
    {"ZELOPIN FORMAT", "ZELOPIN FORMAT: Simple ASCII X/Y column format data",
     read_one_row<fio_in_zelopin>, 1.7e38f},
    {"COMPRESSED DIFFRACTION DATA", "COMPRESSED DIFFRACTION DATA: Compacted diffraction data",
     read_asked<fio_in_cdd>, 65534.5f},
    {"DIP-2000 (MAC SCIENCE)", "DIP-2000 (MAC SCIENCE): 2500*2500 Integer*2 special format",
     read_asked<fio_in_dip2000>, 131071.5f},
    {"KRIV DATA FORMAT", "KRIV DATA FORMAT: KRIV binary, self describing format", read_tarvo,
     from_reader},
    {"VENSO STANDARD FORMAT", "VENSO STANDARD FORMAT: Self describing readable binary",
     fio_in_venso, from_reader},
    {"FUJI BAS-2000", "FUJI BAS-2000: Fuji image plate scanners (also BAS-1500)", fio_in_bas2000,
     unknown_overload},
    {"GAS 2-D DETECTOR (KRIV)", "GAS 2-D DETECTOR (KRIV): Raw format used on the beam-lines",
     fio_in_gas2d, 1.7e38f},
    {"HAMAMATSU PHOTONICS", "HAMAMATSU PHOTONICS: C4880 CCD detector format", fio_in_hamamatsu,
     65534.5f},
    {"HELP", "HELP: Information on the usage of the various formats", nullptr, from_reader},
    {"HUFFMAN", "HUFFMAN: TEST ROUTINE FOR TESTING HUFFMAN CODING", read_asked<fio_in_huffman>,
     65534.5f},
    {"IMAGEQUANT", "IMAGEQUANT: IMAGEQUANT TIFF based format (Molecular Dynamics)", read_iq<true>,
     99999.5f},
    {"TARVO", "TARVO: Simplified sub-set of \"KDF\"", read_tarvo, from_reader},
    {"MAR RESEARCH FORMAT", "MAR RESEARCH FORMAT: \"image\" format for on-line IP systems",
     [](FioInputRead& read, VsoDataSet& set, int& status) {
       io_write("NOTE: USING NEW INPUT CODE", status);
       fio_in_mar(false, read, set, status);
     },
     131071.5f},
    {"MAR-PCK FORMAT", "MAR-PCK FORMAT: Compressed old Mar format", read_mar<true>, 131071.5f},
    {"NEW MAR CODE", "NEW MAR CODE: Same as \"MAR RESEARCH FORMAT\"", read_mar<false>, 131071.5f},
    {"PDS FORMAT", "PDS FORMAT: \"Powder Diffraction Standard\" format file",
     read_one_row<fio_in_pds>, 1.7e38f},
    {"PHOTOMETRICS CCD FORMAT", "PHOTOMETRICS CCD FORMAT: X-ray Image intensifier system",
     fio_in_photometrics, 16382.5f},
    {"PMC FORMAT", "PMC FORMAT: PhotoMetrics Compressed XRII/CCD data",
     [](FioInputRead& read, VsoDataSet&, int& status) {
       io_write("WARNING: Format support removed", status);
       // No reading takes place, so this is what sends fio_input to its failure branch; the sizes
       // of earlier data would otherwise pass its test.
       read.retstat = 1;
     },
     from_reader},
    {"PRINCETON CCD FORMAT", "PRINCETON CCD FORMAT: X-ray Image intensifier system",
     fio_in_princeton, 65534.5f},
    {"RIGAKU R-AXIS", "RIGAKU R-AXIS: Riguka image plate scanner format", fio_in_raxis,
     from_reader},
    {"TIFF", "TIFF: Limited TIFF input (compressed data not supported)", read_iq<false>, 1.7e38f},
    {"UNKNOWN", "UNKNOWN: Try to deduce format (not on compressed image data)",
     read_asked<fio_in_unknown>, 1.7e38f},
    {"USER INTENSITIES", "USER INTENSITIES: Keyboard input of data values", read_asked<fio_in_user>,
     1.7e38f},
    {"DOLV FORMAT", "DOLV FORMAT: Simple byte format", read_asked<fio_in_dolv>, 254.5f},
}};

// The first default format follows the array size set up for a detector.
struct DefaultFormat {
  int xmaxdat;
  const char* format;
};

// The widths are all different, so the order does not matter. Each text must be an item of
// input_formats, since it becomes the default answer of the menu.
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

// The width is looked up first and the height counts only when no width matches: 512 x 1 gives the
// gas detector format, 600 x 1 the 1-D ASCII format and 600 x 600 the VENSO format.
std::string first_default(int xmaxdat, int ymaxdat) {
  for (const DefaultFormat& d : default_formats)
    if (d.xmaxdat == xmaxdat) return d.format;
  return ymaxdat == 1 ? "1-D ASCII FREE FORMAT" : "VENSO STANDARD FORMAT";
}

// The run's state of the command.
using InputState = VsoFormatsKept::InputState;
// Holds the last format, the overload value and the first-call flag from one "INPUT DATA" to the
// next.
InputState& input_state() { return vso_formats_kept().keyboard_input; }

// Frames the message with blank lines and rules, so that it stands out in the output of a long
// macro.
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

// Asks for a format, runs the reader of its row on the set, then either passes the result to
// fio_accept_input or marks the set undefined and stops whatever was feeding the commands. Both
// outcomes are decided by one test after the reader.
void fio_input(std::string& file_name, VsoDataSet& set, int& status) {
  static constexpr const char* position = "Subroutine FIO_INPUT V0.56";
  if (!vso_dimensions_ok(position, set, status)) return;
  InputState& state = input_state();
  // The array size picks the default only once. Later calls offer the format used last, even if
  // the arrays have changed size since.
  if (state.first_call) {
    state.format = first_default(set.xmaxdat, set.ymaxdat);
    state.first_call = false;
  }

  // io_menu takes separate arrays of texts, so the table is split into two that share its order.
  std::array<std::string, input_formats.size()> items, helps;
  for (std::size_t i = 0; i < input_formats.size(); ++i) {
    items[i] = input_formats[i].item;
    helps[i] = input_formats[i].help;
  }
  const std::string errors[] = {"Enter one of available choices"};
  FioInputRead read;
  while (true) {
    read.retstat = 0;
    // io_menu overwrites the remembered format with the answer. Without this copy, "?" or "HELP"
    // would become the default when the menu asks again.
    const std::string saved = state.format;
    io_menu(true, "FILE FORMAT", helps, errors, items, static_cast<int>(items.size()),
            state.format, status);
    // The list and the help ask again, so that a macro's next line answers.
    if (status != st_good_value) break;
    if (state.format == "?")
      io_text(helps, status);
    else if (state.format == "HELP")
      fio_in_help(false, status);
    else
      break;
    state.format = saved;
  }

  bool reader_ran = false;
  if (status == st_good_value) {
    for (const InputFormat& f : input_formats) {
      // The match is on the whole text. The rows without a reader are passed over, as there is
      // nothing to call.
      if (state.format != f.item || f.read == nullptr) continue;
      // Values typed in, or a format no longer read, are no file of the
      // run's: the name held is an earlier input's.
      reader_ran = std::string_view(f.item) != "USER INTENSITIES" &&
                   std::string_view(f.item) != "PMC FORMAT";
      // Example: after a Hamamatsu image the state holds 65534.5. An ADSC reader that finds no
      // value of its own then leaves 1.7e38, not the 65534.5 of the earlier image.
      if (f.overload == from_reader) state.overload = unknown_overload;
      read.file_name = file_name;
      read.overload = state.overload;
      f.read(read, set, status);
      // Taken back after a failure too, so that the loss noted below carries the name that was
      // tried and not the one offered.
      file_name = read.file_name;
      state.overload = read.overload;
      // Comes after the reader's value is stored, so a fixed value in the table wins over anything
      // the reader set.
      if (f.overload != from_reader) state.overload = f.overload;
      break;
    }
  }

  // All four conditions are needed: some readers report only through `retstat`, some only through
  // the status, and a reader may return with an empty image and neither of them set.
  if (status == st_good_value && set.xnumdat > 0 && set.ynumdat > 0 && read.retstat == 0) {
    // The reader worked on the set itself, so it is passed as both source and target and nothing
    // is copied.
    fio_accept_input(file_name, state.format, state.overload, set, set, status);
    return;
  }
  set.defined = false;
  // The user's own escape is no failed input: the command ends as asked.
  if (status != st_escape_value) {
    // A file named that was not read is lost to the run; a reader the
    // user left at its own questions named none.
    if (reader_ran && !used_part(file_name).empty())
      io_note_loss(IoLoss::input, used_part(file_name), "");
    // Also reached when no file was noted as lost, as with typed-in values: the commands that
    // follow were still meant for the new data.
    fio_stop_after_failed_input();
  }
}

void fio_stop_after_failed_input() {
  // The banners must be seen whatever the status the reader left.
  int report = st_good_value;
  // Input that has already ended has nothing left to stop, so it gets no banner.
  if (io_dbdb.inmacro && !io_dbdb.end_of_input) {
    // Only the wording depends on where the commands come from; both cases are stopped in the same
    // way.
    failure_banner(io_dbdb.stdin_commands
                       ? "WARNING: File input failed in the command stream. The stream is stopped."
                       : "WARNING: File input failed during a macro. Macro automatically terminated.",
                   report);
    io_stop_input();
  }
  // A separate test, not an alternative: a sequence run from a macro gives both banners and ends
  // both.
  if (io_dbdb.sequence_run) {
    failure_banner("WARNING: File input failed during a sequence. Sequence terminated.", report);
    // Clearing the flag ends the sequence and also keeps a later failure from announcing it again.
    io_dbdb.sequence_run = false;
  }
}

// The distance and the wavelength go to the geometry record, while the pixel sizes go back through
// the arguments, so a caller has to store those itself.
void fio_override_geometry(float& x_pixel_size, float& y_pixel_size, int& status) {
  if (st_bad("Subroutine FIO_OVERRIDE_GEOMETRY V0.2", status)) return;
  VsoFormatsKept::Overrides& o = vso_formats_kept().geometry_overrides;
  // Not looked at after the calls: an absent key leaves its field as it was, so an over-ride once
  // switched on holds until its key says otherwise.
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
    // Both sizes are replaced together; there is no over-ride for one alone.
    x_pixel_size = o.default_x;
    y_pixel_size = o.default_y;
    char line[96];
    // The sizes are in metres and shown in microns: 0.0001 is printed as 100.000.
    std::snprintf(line, sizeof line, "NOTE: Over-riding X-pixel size to %8.3f Microns",
                  x_pixel_size * 1.0e6);
    io_write(line, status);
    std::snprintf(line, sizeof line, "      Over-riding Y-pixel size to %8.3f Microns",
                  y_pixel_size * 1.0e6);
    io_write(line, status);
  }
}

void fio_accept_input(const std::string& file_name, const std::string& format, float overload,
                      const VsoDataSet& read, VsoDataSet& set, int& status) {
  // With a separate copy only the description is taken over. The array pointers, the array limits
  // and the region of interest of `set` stay its own.
  if (&read != &set) {
    set.xnumdat = read.xnumdat;
    set.ynumdat = read.ynumdat;
    set.title = read.title;
    set.xlabel = read.xlabel;
    set.ylabel = read.ylabel;
    set.zlabel = read.zlabel;
    set.x_pixel_size = read.x_pixel_size;
    set.y_pixel_size = read.y_pixel_size;
  }
  set.defined = true;
  io_note_file_read(file_name);
  // Must come before the keys are stored, so that they hold the sizes in force: with 0.00005 from
  // the file and an over-ride of 0.0001, "X_PIXEL_SIZE" becomes 0.0001.
  fio_override_geometry(set.x_pixel_size, set.y_pixel_size, status);
  int result = 0;
  // Stored for fixed and reader-given values alike, so the key is replaced at each good input and
  // does not keep the value of an earlier image.
  io_set_rkeyvalue("#OVERLOAD_VALUE", overload, result, status);
  io_set_keyvalue("#INPUT_FORMAT", static_cast<int>(format.size()), format, result, status);
  io_set_rkeyvalue("X_PIXEL_SIZE", set.x_pixel_size, result, status);
  io_set_rkeyvalue("Y_PIXEL_SIZE", set.y_pixel_size, result, status);
}
