// The image readers reached from the input commands, in the reader contract:
// GUI flag (the caller supplies the file name and questions go to the GUI),
// option flags, xmaxdat, ymaxdat, the variances flag, the file name (the
// default offered; the name read), the return status (0 read, else
// nothing), xnumdat, ynumdat (never above the arrays), the axis, data and
// variance arrays, title and labels, pixel sizes (metres, unchanged when the
// file gives none), the overload value, the status. Each leaves out what its
// format does not need. A reader that fails leaves the input stream closed.
#pragma once

#include <string>
#include <string_view>

// Gives the input commands one entry point per format, with the shared parameters in the same
// order so that calls look alike. The caller owns the arrays and states their size in xmaxdat and,
// for two-dimensional formats, ymaxdat. Readers with a GUI flag also take a file name and a return
// status. Those without it take neither, so their outcome has to be read from the sizes and the
// status.
void fio_in_freeformat(std::string_view prompt, int xmaxdat, int& xnumdat, float* x_axis,
                       float* data, std::string& title, int& status);

// Takes no pixel size or overload arguments, so whatever the caller holds for these is not touched
// by this input. Shares its parameter list with the gas2d, hamamatsu, photometrics and princeton
// readers.
void fio_in_2dascii(bool gui, int xmaxdat, int ymaxdat, bool variances, std::string& file_name,
                    int& retstat, int& xnumdat, int& ynumdat, float* x_axis, float* y_axis,
                    float* data, float* variance_values, std::string& title,
                    std::string& xlabel, std::string& ylabel, std::string& zlabel, int& status);

// Give both pixel sizes a value before the call: they are references that keep their old contents
// when the file has none. The bruker, tarvo and raxis readers have the same parameter list, so a
// change to one breaks any code that treats the four alike.
void fio_in_adsc(bool gui, int xmaxdat, int ymaxdat, bool variances, std::string& file_name,
                 int& retstat, int& xnumdat, int& ynumdat, float* x_axis, float* y_axis,
                 float* data, float* variance_values, std::string& title, std::string& xlabel,
                 std::string& ylabel, std::string& zlabel, float& x_pixel_size,
                 float& y_pixel_size, float& overload_value, int& status);

// gui and input_options are neighbouring bools, so the compiler accepts them exchanged without a
// word; check their order at each call.
void fio_in_binary(bool gui, bool input_options, int xmaxdat, int ymaxdat, bool variances,
                   std::string& file_name, int& retstat, int& xnumdat, int& ynumdat,
                   float* x_axis, float* y_axis, float* data, float* variance_values,
                   std::string& title, std::string& xlabel, std::string& ylabel,
                   std::string& zlabel, float& x_pixel_size, float& y_pixel_size,
                   float& overload_value, int& status);

// The three float references stand in the order x pixel size, y pixel size, overload value. They
// have the same type, so an exchange compiles.
void fio_in_bruker(bool gui, int xmaxdat, int ymaxdat, bool variances, std::string& file_name,
                   int& retstat, int& xnumdat, int& ynumdat, float* x_axis, float* y_axis,
                   float* data, float* variance_values, std::string& title,
                   std::string& xlabel, std::string& ylabel, std::string& zlabel,
                   float& x_pixel_size, float& y_pixel_size, float& overload_value,
                   int& status);

// Returns an overload value but no pixel sizes: the single float reference here is the overload
// value, where the adsc reader has the x pixel size in that place.
void fio_in_bsl(bool gui, int xmaxdat, int ymaxdat, bool variances, std::string& file_name,
                int& retstat, int& xnumdat, int& ynumdat, float* x_axis, float* y_axis,
                float* data, float* variance_values, std::string& title, std::string& xlabel,
                std::string& ylabel, std::string& zlabel, float& overload_value, int& status);

// One-dimensional input: there is no ymaxdat, ynumdat, Y axis or Y label, and only the X pixel
// size comes back. The dialogue code defines an overload of the same name that takes FioInputRead
// and VsoDataSet; the argument types decide which one a call reaches.
void fio_in_zelopin(bool gui, int xmaxdat, bool variances, std::string& file_name, int& retstat,
                    int& xnumdat, float* x_axis, float* data, float* variance_values,
                    std::string& title, std::string& xlabel, std::string& zlabel,
                    float& x_pixel_size, int& status);

// Shares its parameter list with the dip2000, huffman, unknown, dolv and user readers. None of
// them takes a file name from the caller.
void fio_in_cdd(int xmaxdat, int ymaxdat, bool variances, int& xnumdat, int& ynumdat,
                float* x_axis, float* y_axis, float* data, float* variance_values,
                std::string& title, std::string& xlabel, std::string& ylabel,
                std::string& zlabel, int& status);

// Fills at most 2500 by 2500 pixels. A file that is too short or cannot be read gives sizes of 0,
// while an escape at a prompt shows in status and leaves the sizes as they were. A caller has to
// look at both before it uses the data.
void fio_in_dip2000(int xmaxdat, int ymaxdat, bool variances, int& xnumdat, int& ynumdat,
                    float* x_axis, float* y_axis, float* data, float* variance_values,
                    std::string& title, std::string& xlabel, std::string& ylabel,
                    std::string& zlabel, int& status);

// Called exactly like the adsc reader, overload value included.
void fio_in_tarvo(bool gui, int xmaxdat, int ymaxdat, bool variances, std::string& file_name,
                  int& retstat, int& xnumdat, int& ynumdat, float* x_axis, float* y_axis,
                  float* data, float* variance_values, std::string& title, std::string& xlabel,
                  std::string& ylabel, std::string& zlabel, float& x_pixel_size,
                  float& y_pixel_size, float& overload_value, int& status);

// Gives pixel sizes but no overload value, so a caller that masks overloaded pixels needs that
// limit from elsewhere.
void fio_in_bas2000(bool gui, int xmaxdat, int ymaxdat, bool variances, std::string& file_name,
                    int& retstat, int& xnumdat, int& ynumdat, float* x_axis, float* y_axis,
                    float* data, float* variance_values, std::string& title,
                    std::string& xlabel, std::string& ylabel, std::string& zlabel,
                    float& x_pixel_size, float& y_pixel_size, int& status);

// In the GUI a header file that does not open gives its open status in retstat; later failures
// give 5. The sizes are set only after a whole frame has been read.
void fio_in_gas2d(bool gui, int xmaxdat, int ymaxdat, bool variances, std::string& file_name,
                  int& retstat, int& xnumdat, int& ynumdat, float* x_axis, float* y_axis,
                  float* data, float* variance_values, std::string& title, std::string& xlabel,
                  std::string& ylabel, std::string& zlabel, int& status);

void fio_in_hamamatsu(bool gui, int xmaxdat, int ymaxdat, bool variances,
                      std::string& file_name, int& retstat, int& xnumdat, int& ynumdat,
                      float* x_axis, float* y_axis, float* data, float* variance_values,
                      std::string& title, std::string& xlabel, std::string& ylabel,
                      std::string& zlabel, int& status);

// No name goes in or comes out, so a caller cannot choose the file through this call.
void fio_in_huffman(int xmaxdat, int ymaxdat, bool variances, int& xnumdat, int& ynumdat,
                    float* x_axis, float* y_axis, float* data, float* variance_values,
                    std::string& title, std::string& xlabel, std::string& ylabel,
                    std::string& zlabel, int& status);

// Four bools stand in a row: gui, input_options, mirror, square_law. All convert silently, so a
// call with two of them exchanged still compiles.
void fio_in_iq(bool gui, bool input_options, bool mirror, bool square_law, int xmaxdat,
               int ymaxdat, bool variances, std::string& file_name, int& retstat, int& xnumdat,
               int& ynumdat, float* x_axis, float* y_axis, float* data, float* variance_values,
               std::string& title, std::string& xlabel, std::string& ylabel,
               std::string& zlabel, int& status);

// packed is passed by value: the caller settles it before the call and learns nothing back through
// it. It follows gui directly, another pair of bools that is easy to exchange.
void fio_in_mar(bool gui, bool packed, int xmaxdat, int ymaxdat, bool variances,
                std::string& file_name, int& retstat, int& xnumdat, int& ynumdat,
                float* x_axis, float* y_axis, float* data, float* variance_values,
                std::string& title, std::string& xlabel, std::string& ylabel,
                std::string& zlabel, float& x_pixel_size, float& y_pixel_size, int& status);

// One-dimensional, with the same parameter list as the fio_in_zelopin declared above: one size,
// one axis, and no Y label.
void fio_in_pds(bool gui, int xmaxdat, bool variances, std::string& file_name, int& retstat,
                int& xnumdat, float* x_axis, float* data, float* variance_values,
                std::string& title, std::string& xlabel, std::string& zlabel,
                float& x_pixel_size, int& status);

void fio_in_photometrics(bool gui, int xmaxdat, int ymaxdat, bool variances,
                         std::string& file_name, int& retstat, int& xnumdat, int& ynumdat,
                         float* x_axis, float* y_axis, float* data, float* variance_values,
                         std::string& title, std::string& xlabel, std::string& ylabel,
                         std::string& zlabel, int& status);

void fio_in_princeton(bool gui, int xmaxdat, int ymaxdat, bool variances,
                      std::string& file_name, int& retstat, int& xnumdat, int& ynumdat,
                      float* x_axis, float* y_axis, float* data, float* variance_values,
                      std::string& title, std::string& xlabel, std::string& ylabel,
                      std::string& zlabel, int& status);

// Pixel sizes and overload value come back as in the adsc reader, and the same care about their
// values before the call applies.
void fio_in_raxis(bool gui, int xmaxdat, int ymaxdat, bool variances, std::string& file_name,
                  int& retstat, int& xnumdat, int& ynumdat, float* x_axis, float* y_axis,
                  float* data, float* variance_values, std::string& title, std::string& xlabel,
                  std::string& ylabel, std::string& zlabel, float& x_pixel_size,
                  float& y_pixel_size, float& overload_value, int& status);

// Has no option flags, unlike fio_in_binary, so a caller cannot pass any choices in.
void fio_in_unknown(int xmaxdat, int ymaxdat, bool variances, int& xnumdat, int& ynumdat,
                    float* x_axis, float* y_axis, float* data, float* variance_values,
                    std::string& title, std::string& xlabel, std::string& ylabel,
                    std::string& zlabel, int& status);

void fio_in_dolv(int xmaxdat, int ymaxdat, bool variances, int& xnumdat, int& ynumdat,
                 float* x_axis, float* y_axis, float* data, float* variance_values,
                 std::string& title, std::string& xlabel, std::string& ylabel,
                 std::string& zlabel, int& status);

// Values typed at the terminal, then corrected by number ("USER
// INTENSITIES"): the first row of the data, X axis at pixel centres.
void fio_in_user(int xmaxdat, int ymaxdat, bool variances, int& xnumdat, int& ynumdat,
                 float* x_axis, float* y_axis, float* data, float* variance_values,
                 std::string& title, std::string& xlabel, std::string& ylabel,
                 std::string& zlabel, int& status);
