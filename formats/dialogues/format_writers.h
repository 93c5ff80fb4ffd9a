// The image writers reached from the output commands, in the writer
// contract: GUI flag, the input file name (from which the output name is
// proposed), an automatic flag where taken (no questions), the view of the
// region written (fio_write_view), the settings of the writer's format,
// the return status (0 written, 1 not opened or given up, 2 an error during
// the output), the status. A writer reports its own failures.
#pragma once

#include <string>
#include <vector>

#include "formats/codecs/image_view.h"

void fio_out_3cam(const FioWriteView& view, int& status);

void fio_out_binary(bool gui, const std::string& input_file, const FioWriteView& view,
                    bool header_files, int data_type, int& retstat, int& status);
// The help of the binary output forms (BINARY's and MAR's): the layout, the
// PAD and 1ST RECORD buttons where the form has them, byte order and range.
std::vector<std::string> fio_binary_output_help(bool record_buttons);

void fio_out_bsl(bool gui, const std::string& input_file, const FioWriteView& view, int& retstat,
                 int& status);

// The 1-D writers share this list: one row or column of the region.
void fio_out_zelopin(bool gui, const std::string& input_file, bool automatic,
                     const FioWriteView& view, std::string& output_file, int& retstat, int& status);
void fio_out_gsas(bool gui, const std::string& input_file, bool automatic, const FioWriteView& view,
                  std::string& output_file, int& retstat, int& status);
void fio_out_powdercif(bool gui, const std::string& input_file, bool automatic,
                       const FioWriteView& view, std::string& output_file, int& retstat,
                       int& status);

void fio_out_mar(bool gui, const std::string& input_file, const FioWriteView& view, int& retstat,
                 int& status);

void fio_out_cdd(const FioWriteView& view, int& status);

void fio_out_mca(const FioWriteView& view, int& status);

void fio_out_huffman(bool gui, const std::string& input_file, const FioWriteView& view,
                     int& retstat, int& status);

void fio_out_tarvo(bool gui, const std::string& input_file, const FioWriteView& view,
                   std::string& output_file, int& retstat, int& status);

void fio_out_spread(bool gui, const std::string& input_file, bool automatic,
                    const FioWriteView& view, std::string& output_file, int& retstat, int& status);

// bits_per_sample: 8, 16, or -32 for 4-byte reals.
void fio_out_tiff(bool gui, const std::string& input_file, const FioWriteView& view,
                  int& bits_per_sample, int& status);

// One equal-step powder scan (angles in radians, written in degrees) as a
// "PDS FORMAT" file; the name is asked for.
void fio_out_pds(float count_scale, const std::string& title, float start_angle,
                 float angle_step, int array_size, int points, const float* intensities,
                 const float* pixel_counts, int& status);
