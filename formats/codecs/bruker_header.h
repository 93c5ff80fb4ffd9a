// Bruker area-detector frames: a text header of 80-byte lines (7-character
// keyword, ":", 72-character value) in 512-byte blocks ending with a line
// that starts with control-Z, the pixels, then an overflow table of 16-byte
// entries (9-digit true value, 7-digit index in stored order; the first
// stored row is the top row of the image).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Splits one 80-byte line: keyword = positions 1-7, value = 9-80. Return
// code 0, or -1 for the end-of-header mark (keyword and value untouched).
void fio_in_keybruker(std::string_view line, int& retstat, std::string& keyword,
                      std::string& value, int& status);

// Reads the header from the current position of the input stream to its
// end mark. Return code -1 after the end mark (the normal end); 2 when a line
// cannot be read, or when no end mark lies within the HDRBLKS x 512 bytes
// of the header; 3 when the header gives no positive NCOLS. ncols and nrows
// start at -1, npixelb and first_pixel_byte (HDRBLKS x 512 + 1) at -1 and
// noverfl at 0, so a header without them is recognisable.
void fio_in_headbruker(int stream_id, int& ncols, int& nrows, int& npixelb,
                       std::int64_t& first_pixel_byte, int& noverfl, int& retstat, int& status);

// The frame version of the header and the counts of its overflow tables:
// from FORMAT 100 on, NOVERFL holds three counts (underflows, then pixels
// beyond 1 and beyond 2 bytes, each in a binary table of its own) in place
// of the one count of the 16-character table. -1 where the header has none.
// The second NPIXELB value is the width of an underflow entry (of the
// npixelb_values the header gives), the third NEXP value the baseline
// subtracted from the stored values (0 when absent).
struct BrukerVersion {
  int format = -1;
  int counts[3] = {-1, -1, -1};
  int underflow_bytes = -1;
  int npixelb_values = 0;
  int baseline = 0;
};
void fio_in_headbruker(int stream_id, int& ncols, int& nrows, int& npixelb,
                       std::int64_t& first_pixel_byte, int& noverfl, BrukerVersion& version,
                       int& retstat, int& status);

// Stores the true value of each whole 16-byte entry of `entries` (a table
// held in memory) as fio_in_overbruker does; nothing when ncols is not
// positive.
void fio_apply_overbruker(std::string_view entries, int ncols, int nrows, int xmaxdat,
                          int ymaxdat, int xnumdat, int ynumdat, float* data, int& status);

// Reads noverfl entries from table_start_byte (1-based) and stores each true
// value at its pixel when that lies within columns 1..xnumdat and rows
// 1..ynumdat (and the array). Return code 2 when an entry cannot be read
// (the entries before it applied), 3 when ncols is not positive.
void fio_in_overbruker(int stream_id, std::int64_t table_start_byte, int noverfl, int ncols,
                       int nrows, int xmaxdat, int ymaxdat, int xnumdat, int ynumdat,
                       float* data, int& retstat, int& status);
