// The "DENZO MAR FORMAT" codec: the older image-plate layout written for
// DENZO, a header record and the region's pixels as scaled 2-byte unsigned
// integers, the top row first, each on a record unit the caller has opened.
// Its questions (fio_out_mar) are in denzo_output_dialogue.cpp.
#pragma once

// The record unit of the output file.
inline constexpr int fio_unit_denzo = 9;
// The header needs this many bytes, whatever the width.
inline constexpr int fio_denzo_header_bytes = 124;
inline constexpr int fio_denzo_longest_record = 12000;

// Writes the header record (record_length bytes, at least the header's 124)
// onto the unit: width and height as 4-byte integers in the chosen byte
// order, so that one reader of a single byte order takes the whole file,
// zeros, and the blank date at byte 101. retstat 0 written; 1 a record too
// short or too long, nothing written; 2 the write failed.
void fio_write_denzo_header(int unit, int width, int height, int record_length, bool big_endian,
                            int& retstat, int& status);

// Writes the region from the unit's second record on, top row first, as
// 2-byte unsigned integers scaled so that lower..upper fills 0..65535.
// retstat 0 written; 1 a write failed (reported on the terminal); 2 the
// final flush failed. Faulty arguments give the status of io_write_rarray.
void fio_write_denzo_image(int unit, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm,
                           int xendelm, int yendelm, const float* data, int record_length,
                           bool big_endian, float lower, float upper, int& retstat, int& status);
