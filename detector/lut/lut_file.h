// The look-up table file (".dclt"): a fixed-length text header from
// "DISTORTION CORRECTION LOOK-UP TABLE V02.00" to
// "!!! END OF HEADER SECTION !!!" (lines ended by CR LF, then the bytes 4
// and 26), an optional flat field of big-endian 16-bit codes, the shifts
// delta-coded one byte a pixel against the left neighbour (the first pixel
// of a row against the first of the row before), and the fractions as a
// mask of the non-zero ones among 2..9 followed by fraction 1 and all
// flagged ones but the last, which follows from the sum 255.
#pragma once

#include <string>

#include "detector/lut/lookup_table.h"
#include "services/data_set.h"

// "STORE LOOK-UP TABLE": asks the output name (proposed from the input
// file, else "test.dclt") and whether to store the current data as the
// inverse flat-field response, writes the file and records its name under
// "DCLUT_FILE_NAME". The table must be as large as the data's defined size.
// retstat 0 written; non-zero otherwise, with no file left behind.
void vso_out_dclut(const std::string& input_file, float x_pixel_size, float y_pixel_size,
                   const VsoLookupTable& table, int xmaxdat, int ymaxdat, int xnumdat,
                   int ynumdat, const float* data, int& retstat, int& status);

// The writing without its dialogue: the named file is created or replaced.
// retstat 0 written; 1 not opened; 2 a write failed; 3 a shift change
// outside -7..+7; 4 fractions that do not sum to 255. On any failure the
// partial file is removed and a message written; the status stays good.
void vso_write_dclut(const std::string& file_name, bool store_flat_field, float x_pixel_size,
                     float y_pixel_size, const VsoLookupTable& table, int xmaxdat,
                     const float* data, int& retstat, int& status);

// Reads a table file into the table's arrays (declared size kept): retstat
// 0 read, 1 any failure (message written). Nothing of the table's size is
// changed unless the whole header is accepted; lut_defined is true only
// after every byte arrived. The flat field, when stored, goes to
// flat_field (xnum_lut x ynum_lut, X fastest) and flat_field_stored is set.
void vso_in2dclut(const std::string& file_name, int& retstat, float& x_pixel_size,
                  float& y_pixel_size, VsoLookupTable& table, std::vector<float>& flat_field,
                  bool& flat_field_stored, int& status);

// "LOAD LOOK-UP TABLE": asks the name (default "DCLUT_FILE_NAME", else
// proposed from the input file) and reads it. A stored flat field becomes
// the current data, "Inverse Flat-Field Response Image", of the table's
// size; without one the current data stays as it was.
void vso_inp_dclut(const std::string& input_file, int& retstat, float& x_pixel_size,
                   float& y_pixel_size, VsoLookupTable& table, VsoDataSet& current,
                   bool& flat_field_stored, int& status);
