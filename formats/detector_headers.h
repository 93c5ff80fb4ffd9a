// Small decoders of detector files used by their readers: the R-AXIS header
// and the frames of 4-byte counts of the gas 2-D detector.
#pragma once

// Reads the first 1024 bytes of the input stream from its current position.
// The sizes decide the byte order: an X size above 16000 taken unsigned, or a
// Y size outside 0..16000, means the other order (swap true; the values come
// back reversed). Result 0 read, 1 fewer than 1024 bytes (nothing else set).
void fio_in_raxisheaderc(int& file_id, int& result, bool& swap, int& header_length,
                         int& record_length, int& xsize, int& ysize, float& ratio);

// Reads image `image` (from 1) of xsize x ysize 4-byte integers, X fastest,
// from the file open on text unit `unit`, after a 512-byte header record when
// `header_record`; the first row goes to data row 1. Values unsigned unless
// `signed_values`; with `swap` each word is reversed. Refuses xmaxdat,
// ymaxdat below 1 (180001, 180002), a size outside the arrays (180005,
// 180006) and an image number below 1 (180017). A short file ends the read
// with an error line (status good, the rows before it kept).
void fio_in_gas4(int unit, int image, bool swap, bool signed_values, bool header_record,
                 int xmaxdat, int ymaxdat, int xsize, int ysize, float* data, int& status);
