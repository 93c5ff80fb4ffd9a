// What the format readers and writers keep for the run: the file names
// and answers offered next, the settings of the dialogues. One record, so a
// test (or a fresh start) can put every default back with one reset.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formats/codecs/huffman_coder.h"
#include "formats/codecs/image_view.h"

struct VsoFormatsKept {
  // The DIP-2000 reader.
  struct DipState {
    std::string file_name = "fetestn001.ipf";
    bool swap = false;
  };
  DipState dip2000;
  // The DOLV reader.
  struct DolvState {
    std::string file_name = "0015.new";
    int xsize = 2404, ysize = 2044;
    int xrebin = 2, yrebin = 2;
  };
  DolvState dolv;
  // The gas detector reader.
  struct GasState {
    std::string header_name = "tubu129";
    int last_frame = 0;
    bool signed_values = false;
  };
  GasState gas2d;
  // The Huffman files.
  struct HuffmanState {
    std::string input_name = "test.huf";
    std::string output_name = "test.huf";
    int predictor = 1;
    int mode = 0;
    // The code of the last mode-0 output, used again in mode 1.
    std::vector<int> lengths = std::vector<int>(fio_huffman_table_size, 0);
    std::vector<int> codes = std::vector<int>(fio_huffman_table_size, 0);
  };
  HuffmanState huffman;
  // The free-format 1-D text reader.
  struct FreeFormatState {
    std::string file_name = "source.scan";
    int lines_ignored = 0;
    int characters_ignored = 0;
  };
  FreeFormatState free_format;
  // The reader of files of unknown format.
  struct UnknownState {
    std::string file_name = "test.dat";
    int lower_limit = 200;
    bool input = true;
  };
  UnknownState unknown;
  // The Zelopin reader's row or column.
  struct ZelopinOutput {
    bool rows = true;
    int row = 1;
    int column = 1;
  };
  ZelopinOutput zelopin;
  // The TIFF writer.
  struct TiffOutputState {
    std::string file_name = "venso.tif";
    bool use_proposed = false;  // the last answer of the GUI question
  };
  TiffOutputState tiff_output;
  // The TIFF input region, in pixels of the file's image.
  FioInputRegion tiff_region;
  // The keyboard input's geometry overrides, read from the keyed values.
  struct Overrides {
    bool wavelength = false;
    float default_wavelength = 0.0f;
    bool distance = false;
    float default_distance = 0.0f;
    bool pixel_sizes = false;
    float default_x = 0.0f, default_y = 0.0f;
  };
  Overrides geometry_overrides;
  // The keyboard output command.
  struct OutputState {
    std::string format = "VENSO STANDARD FORMAT";
    bool header_files = true;
    int tiff_bits = 16;
    std::string output_file = "venso.dat";
  };
  OutputState keyboard_output;
  // The GUI output.
  struct GuiOutputState {
    std::string format;
    std::string output_file;
    // The name the output commands propose from after a series command, for
    // as long as the current data keep the title it gave them.
    std::string series_name, series_title;
  };
  GuiOutputState gui_output;
  // The keyboard input command.
  struct InputState {
    bool first_call = true;
    std::string format;
    float overload = 0.0f;
  };
  InputState keyboard_input;
  // The GUI input.
  struct GuiInputState {
    std::string format;
    bool sequence = false;
    int retstat = 0;
    float overload = 1.7e38f;
    // The format of the series being read (FioSeriesFormat), or empty.
    std::string series_format;
  };
  GuiInputState gui_input;
  // The whole size of the image the last input read, before an input
  // region or re-binning: set by the readers that read a region of it, and
  // by the GUI input for the others (0 x 0 before the first).
  struct InputImage {
    int width = 0, height = 0;
  };
  InputImage input_image;
  // The raw binary input and output.
  struct BinaryInputSettings {
    bool first_call = true;
    int nx = 0, ny = 0;
    std::string data_type = "INTEGER (2-BYTE)";
    int start_byte = 1;
    bool swap = false;
    bool is_signed = false;
  };
  BinaryInputSettings binary_input;
  struct BinaryOutputSettings {
    std::string file_name = "venso.bin";
    bool big_endian = true;
  };
  BinaryOutputSettings binary_output;
  // The row or column of the GSAS, CIF and CERIUS writers.
  struct LineChoice {
    bool rows = true;
    int row = 1;
    int column = 1;
  };
  LineChoice gsas_choice, cif_choice, cam_choice;
  // The ASCII 2-D input and output dialogues.
  struct AsciiInputSettings {
    int nx = 30, ny = 30, ignore = 0;
  };
  AsciiInputSettings ascii_in;
  struct AsciiOutputSettings {
    bool use_proposed = false;
    bool integers = false;
    std::string file_name = "venso.asc";
  };
  AsciiOutputSettings ascii_out;
  // The BSL dialogue.
  struct BslState {
    int data_set = 0;  // the last chosen, proposed plus one next time
    int image = 0;
    std::string header_name = "A99000.BSL";
  };
  BslState bsl;
  // The DENZO output dialogue.
  std::string denzo_name = "venso.corr";
  bool denzo_big_endian = true;
  // The bits of the Huffman decoder's pieces; 0: the default.
  std::int64_t huffman_piece_bits = 0;
  // The CCD readers: the last image number of a Princeton or Photometrics file.
  int princeton_last = 0;
  int photometrics_last = 0;
  // The file names offered next by the CDD and VENSO format commands.
  std::string cdd_input_name = "venso.cdd";
  std::string cdd_output_name = "venso.cdd";
  std::string own_output_name = "venso.vso";
  // The 1-D writers' file names, the MCA scale and the spread-sheet answer.
  std::string pds_output_name = "scan.pds";
  std::string cam_name = "cerius.3cam";
  std::string mca_name = "mca.dat";
  float mca_scale = 1.0f;
  bool spread_answer = true;
  // The TARVO image asked for, and whether its note was given.
  int tarvo_wanted_image = 1;
  bool tarvo_note_shown = false;
  // The byte order of the last good header of the image-size and ImageQuant
  // readers.
  bool imagesize_big_endian = false;
  bool iqrimage_big_endian = false;
  // A read that failed after it had begun to store its image
  // (fio_note_arrays_overwritten), and the tests' hook run before the pixel
  // reads (fio_set_pixel_read_hook).
  bool arrays_overwritten = false;
  std::function<void()> pixel_read_hook;
  // The TIFF row decoders held to their SSE2 road (fio_tiff_narrow_vectors).
  bool tiff_narrow_vectors = false;
};

// The record of the run.
VsoFormatsKept& vso_formats_kept();

// Every kept value back to its value at the start of the run.
void vso_formats_kept_reset();
