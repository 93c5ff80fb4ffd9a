// The text formats of the powder and spread-sheet tools without their
// questions: each writer takes the text unit open for writing (which it
// closes) and writes one row or column, or the region, of the data; the PDS
// reader takes the unit open for reading (which it closes).
#pragma once

#include <string>

#include "formats/codecs/image_view.h"

// The PDS scan of fio_out_pds. A failed write gives 181010 with a warning.
void fio_write_pds_text(int unit, float count_scale, const std::string& title,
                        float start_angle, float angle_step, int points,
                        const float* intensities, const float* pixel_counts, int& status);

// The PDS scan of fio_in_pds into the first row of the view: the first line
// the title, the third the start, step and end angles (the step given back
// as x_step), then pairs of lines of which the second holds ten intensities
// times 100. retstat 0 read (the view's X size, X axis, values, title and X
// and Z labels set); 1 nothing read (a warning line says why); a short file
// keeps the points found. No variances are set.
void fio_read_pds(int unit, FioImageView& view, int& retstat, float& x_step, int& status);

// The 1-D writers below take row number `line` of the region with `rows`,
// else column `line`, with its axis values (x_axis along a row, y_axis
// along a column). retstat 0 written, 2 a write failed. A region outside the
// arrays (the faults of fio_bad_region), or a line outside the region
// (180005 for a row, 180006 for a column), abandons the unit.
// GSAS: the title record, a "BANK" record and records of ten values.
void fio_write_gsas_text(int unit, bool rows, int line, int xmaxdat, int ymaxdat, int xstrelm,
                         int ystrelm, int xendelm, int yendelm, const float* x_axis,
                         const float* y_axis, const float* data, const std::string& title,
                         int& retstat, int& status);
// Powder CIF: named after input_file, with the "WAVELENGTH" key when it is
// set. A failed write gives 181010 and leaves retstat as it was.
void fio_write_powdercif_text(int unit, bool rows, int line, int xmaxdat, int ymaxdat,
                              int xstrelm, int ystrelm, int xendelm, int yendelm,
                              const float* x_axis, const float* y_axis, const float* data,
                              const std::string& input_file, int& retstat, int& status);
// CERIUS (3CAM): the title, the first and last axis values and the step,
// then the values rounded to integers. A failed write is told in a warning.
void fio_write_3cam_text(int unit, bool rows, int line, int xmaxdat, int ymaxdat, int xstrelm,
                         int ystrelm, int xendelm, int yendelm, const float* x_axis,
                         const float* y_axis, const float* data, const std::string& title,
                         int& status);

// The region divided by `scale` (unscaled when it is 0), eight values a
// line. A failed write is told in a warning.
void fio_write_mca_text(int unit, float scale, int xmaxdat, int ymaxdat, int xstrelm,
                        int ystrelm, int xendelm, int yendelm, const float* data, int& status);
// The region as a spread sheet: its size and start, then one line a row.
// retstat 0 written, 2 a write failed.
void fio_write_spread_text(int unit, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm,
                           int xendelm, int yendelm, const float* data, int& retstat, int& status);
