// The image readers reached from the input commands. Each reads into a data
// set: its declared dimensions, its arrays (the variance array only when
// the set keeps variances), and on a read its size (never above the
// arrays), title and labels, and the pixel sizes of the formats that give
// them (metres; unchanged when the file gives none). The region of
// interest and the defined flag are the caller's. The readers given a
// FioInputRead take the name and road from it and leave what they say of
// the read there; the others ask for their own file. A reader that fails
// leaves the input stream closed.
#pragma once

#include <string>
#include <string_view>

#include "services/data_set.h"

// One read through a reader's dialogue, beside the data set it fills.
struct FioInputRead {
  bool gui = false;           // the name is given, questions go to the GUI
  bool input_options = true;  // the layout or region is asked (BINARY, TIFF)
  std::string file_name;      // the name offered or given; the name read
  int retstat = 0;            // 0 read; else not read (the reader says why)
  float overload = 1.7e38f;   // the formats that give one leave theirs
};

bool fio_in_freeformat(std::string_view prompt, int xmaxdat, int& xnumdat, float* x_axis,
                       float* data, std::string& title, int& status);

void fio_in_2dascii(FioInputRead& read, VsoDataSet& set, int& status);

void fio_in_adsc(FioInputRead& read, VsoDataSet& set, int& status);

void fio_in_binary(FioInputRead& read, VsoDataSet& set, int& status);

void fio_in_bruker(FioInputRead& read, VsoDataSet& set, int& status);

void fio_in_bsl(FioInputRead& read, VsoDataSet& set, int& status);

// The 1-D text readers fill the first row's X axis and values, the title
// and the X and Z labels; the data set's Y size, axis and label are the
// caller's, as are its pixel sizes (a file's X step is no pixel size).
void fio_in_zelopin(FioInputRead& read, VsoDataSet& set, int& status);

void fio_in_cdd(VsoDataSet& set, int& status);

void fio_in_dip2000(VsoDataSet& set, int& status);

void fio_in_tarvo(FioInputRead& read, VsoDataSet& set, int& status);

void fio_in_bas2000(FioInputRead& read, VsoDataSet& set, int& status);

void fio_in_gas2d(FioInputRead& read, VsoDataSet& set, int& status);

void fio_in_hamamatsu(FioInputRead& read, VsoDataSet& set, int& status);

void fio_in_huffman(VsoDataSet& set, int& status);

// TIFF and IMAGEQUANT: with `mirror` the columns count from the file's
// last one, with `square_law` 16 and 32-bit values are linearised.
void fio_in_iq(bool mirror, bool square_law, FioInputRead& read, VsoDataSet& set, int& status);

void fio_in_mar(bool packed, FioInputRead& read, VsoDataSet& set, int& status);

void fio_in_pds(FioInputRead& read, VsoDataSet& set, int& status);

void fio_in_photometrics(FioInputRead& read, VsoDataSet& set, int& status);

void fio_in_princeton(FioInputRead& read, VsoDataSet& set, int& status);

void fio_in_raxis(FioInputRead& read, VsoDataSet& set, int& status);

void fio_in_unknown(VsoDataSet& set, int& status);

void fio_in_dolv(VsoDataSet& set, int& status);

// Values typed at the terminal, then corrected by number ("USER
// INTENSITIES"): the first row of the data, X axis at pixel centres.
void fio_in_user(VsoDataSet& set, int& status);

// A ".vso" file (read.gui: the name given, else asked for). retstat 0
// done; 1 not opened, no usable "data_array" (absent, empty, damaged or cut
// short), or an "x_axis", "y_axis" or read "variances_array" whose size is
// not the data array's; else the code of the "~" translation. Every item is
// checked before anything is stored, so a refused file changes none of the
// set's values (only a failure of the system part-way through the data
// array leaves them overwritten, noted by fio_note_arrays_overwritten).
// Arrays larger than the program arrays are cut to the part that fits, cut
// axes replaced by pixel centres; absent texts keep the set's values,
// absent pixel sizes become 1.0e-4 m, an absent overload value 65532.5.
void fio_in_venso(FioInputRead& read, VsoDataSet& set, int& status);
