// The keyboard image input and output: format menus, readers and writers.
#pragma once

#include <string>

#include "services/data_set.h"

// "INPUT DATA": format menu, reader, geometry over-rides, image input keys,
// into the data set (file_name the name offered, then the name typed). The
// set is defined after a successful input, with the image's size, texts and
// pixel sizes; undefined after a failed or abandoned one, whose reader may
// have left its description changed (the caller reads into a copy of it).
// Its region of interest is the caller's.
void fio_input(std::string& file_name, VsoDataSet& set, int& status);

// After an input that failed (not the user's own escape): a running macro
// or command stream is stopped (io_stop_input) and a file sequence ended,
// each with its banner, since their later lines were written for the data
// that were not read (the earlier data are kept, and must not be taken for
// them).
void fio_stop_after_failed_input();

// "OUTPUT DATA": format menu and writer for the set's region of interest.
void fio_output(const std::string& file_name, const VsoDataSet& set, int& status);

// After a writer: a write that failed (the status of code 1010, of any
// module) is a warning, not an error, since the writers keep the old file
// of the name as it was; "file not written; the old file is kept" is said
// (with `gui` in a warning box too) and the status reset, so that the run
// goes on. Any other status is left as it is.
void fio_warn_failed_write(bool gui, int& status);

// The help text on the input formats: paged on the terminal, or with `gui`
// in the message window.
void fio_in_help(bool gui, int& status);

// Applies the geometry over-ride values: with "OVERRIDE_DISTANCE",
// "OVERRIDE_WAVELENGTH" or "OVERRIDE_PIXEL_SIZES" set, the defaults replace
// the sample distance, the wavelength and the two pixel sizes (metres) of a
// newly read image. Settings keep the values of earlier calls when absent.
void fio_override_geometry(float& x_pixel_size, float& y_pixel_size, int& status);

// The one step after a good input, at the keyboard and in the graphical
// menus: the set takes the description the reader left in `read` (the size,
// texts and pixel sizes; `read` may be the set itself) and is defined, the
// file is noted as read, the geometry over-rides apply, and the image input
// keys are stored: "#OVERLOAD_VALUE", "#INPUT_FORMAT", "X_PIXEL_SIZE" and
// "Y_PIXEL_SIZE".
void fio_accept_input(const std::string& file_name, const std::string& format, float overload,
                      const VsoDataSet& read, VsoDataSet& set, int& status);
