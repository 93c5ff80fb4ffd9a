// Binary array input and scaled output: a 2-D region of the real data array
// read from, or written to, a file of fixed-length records open on a unit
// (io_open_asciifile; the stream carries bytes unchanged).
//
// The file image holds `xnum` values per row and `ynum` rows, from the
// 1-based byte `start_byte` on, X fastest. The readers store the region
// X start..X end by Y start..Y end of the file image from data element (1, 1)
// on; with X (Y) reversed the file columns xnum - X end + 1 .. xnum - X start
// + 1 are read and the first of them goes to the last data column (rows
// likewise). Elements beyond xmaxdat x ymaxdat are not stored.
#pragma once

#include <cstdint>
#include <string_view>

// Reads 2-byte integers (bytes of each value exchanged with `swap`; with
// signed_values false the values are unsigned). The buffer holds
// buffer_length values and at least one record. Refuses non-positive
// dimensions (110001, 110002), sizes, starts, binnings, record length or
// start byte (110017 for X, 110018 for Y), a region outside the file image or
// out of order (110005, 110006), a buffer smaller than a record (110013) and
// binning other than 1 (9999). A read that fails sets 11001 at the end of the
// file and 11011 otherwise; xnumdat and ynumdat are then left as they were.
void io_inp_2di2(int unit, bool swap, bool signed_values, bool x_reversed, bool y_reversed,
                 int xnum, int ynum, int xstart, int ystart, int xend, int yend, int x_binning,
                 int y_binning, int record_length, std::int64_t start_byte, int buffer_length,
                 std::int16_t* buffer, int xmaxdat, int ymaxdat, int& xnumdat, int& ynumdat,
                 float* data, int& status);

// The same for 1-byte integers.
void io_inp_2dbyte(int unit, bool signed_values, bool x_reversed, bool y_reversed, int xnum,
                   int ynum, int xstart, int ystart, int xend, int yend, int x_binning,
                   int y_binning, int record_length, std::int64_t start_byte, int buffer_length,
                   std::int8_t* buffer, int xmaxdat, int ymaxdat, int& xnumdat, int& ynumdat,
                   float* data, int& status);

// The same for 4-byte integers (the four bytes reversed with `swap`).
void io_inp_2di4(int unit, bool swap, bool signed_values, bool x_reversed, bool y_reversed,
                 int xnum, int ynum, int xstart, int ystart, int xend, int yend, int x_binning,
                 int y_binning, int record_length, std::int64_t start_byte, int buffer_length,
                 std::int32_t* buffer, int xmaxdat, int ymaxdat, int& xnumdat, int& ynumdat,
                 float* data, int& status);

// Smallest and largest value of a region (from 1.7e38 and -1.7e38; NaN
// values are passed over). Refuses dimensions below 1 (10001, 10002) and a
// region outside the array or out of order (10005, 10006).
void io_rminmax(int xmaxdat, int ymaxdat, const float* data, int xstrelm, int ystrelm, int xendelm,
                int yendelm, float& minimum, float& maximum, int& status);

// Writes a region as records of `record_length` bytes from record
// `record_number` on (it comes back as the next free record). Data type "I":
// integers of num_bytes 1, 2 or 4, scaled so that lower..upper fills 0..255,
// 0..65535 (v - lower) or +-2147483647 (v alone, by the larger of |lower| and
// |upper|), rounded half away from zero and limited (NaN gives 0); "R":
// 4-byte reals unscaled. With ask_limits the data range is shown and the
// limits asked for.
// Values go by rows (rows_reversed: last row first) or by_columns; with
// line_records every line fills exactly one record (filled up with the
// converted lower limit, or cut). big_endian asks for big-endian output. The
// last record is completed with zeros. A failed write is reported on the
// terminal with write_failed 1, the status staying good.
// Refuses faulty dimensions (10001, 10002), region (10005, 10006), a record
// length below one value (10017) or above 12000 (10009), a type other than
// "I" or "R" (10033), num_bytes other than 1, 2, 4 (10017), and integer
// limits that give no scale (10013).
void io_uwrite_rarray(bool ask_limits, int unit, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm,
                      int xendelm, int yendelm, const float* data, int record_length,
                      std::string_view data_type, int num_bytes, bool big_endian, bool line_records,
                      bool by_columns, bool rows_reversed, std::int64_t& record_number,
                      float& lower, float& upper, int& write_failed, int& status);

// io_uwrite_rarray without the question: the limits as given.
void io_write_rarray(int unit, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                     int yendelm, const float* data, int record_length, std::string_view data_type,
                     int num_bytes, bool big_endian, bool line_records, bool by_columns,
                     bool rows_reversed, std::int64_t& record_number, float& lower, float& upper,
                     int& write_failed, int& status);
