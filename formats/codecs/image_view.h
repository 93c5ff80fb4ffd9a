// The arrays an image reader stores into, as one view, the region of a
// file's image that a reader of regions is asked for, and the region an
// image writer writes. A reader's dialogue
// takes the view of the data set it reads into and gives the sizes and
// texts back to the set (fio_take_view) once the reader has returned.
#pragma once

#include <string>

#include "services/data_set.h"

struct FioImageView {
  // Given: the arrays' addresses and their declared dimensions.
  int xmaxdat = 0;
  int ymaxdat = 0;
  float* x_axis = nullptr;     // xmaxdat values
  float* y_axis = nullptr;     // ymaxdat values
  float* data = nullptr;       // xmaxdat x ymaxdat, X fastest
  float* variances = nullptr;  // as data; null when no variances are kept
  // The size of the image stored and its texts: as given until a reader
  // sets them (each reader's contract says which it sets, and when).
  int xnumdat = 0;
  int ynumdat = 0;
  std::string title, xlabel, ylabel, zlabel;
};

// The view of a data set's arrays, with its defined size and texts; the
// variance array only when the set keeps variances.
FioImageView fio_image_view(const VsoDataSet& set);

// The size and texts of the view given to the set.
void fio_take_view(const FioImageView& view, VsoDataSet& set);

// What a writer writes: the region of interest of a data set's arrays
// (xstrelm..xendelm by ystrelm..yendelm, from 1), with its texts and pixel
// sizes. The writers only read the arrays.
struct FioWriteView {
  int xmaxdat = 0;
  int ymaxdat = 0;
  int xstrelm = 1, ystrelm = 1, xendelm = 0, yendelm = 0;
  const float* x_axis = nullptr;     // xmaxdat values
  const float* y_axis = nullptr;     // ymaxdat values
  const float* data = nullptr;       // xmaxdat x ymaxdat, X fastest
  const float* variances = nullptr;  // as data; null when no variances exist
  std::string title{}, xlabel{}, ylabel{}, zlabel{};
  float x_pixel_size = 1.0e-4f;  // metres
  float y_pixel_size = 1.0e-4f;
};

// The view a writer takes of a data set's region of interest; the variance
// array only when the set keeps variances.
FioWriteView fio_write_view(const VsoDataSet& set);

// The part of a file's image a reader of regions reads: the pixels
// xstart..xend by ystart..yend (from 1, Y upwards from the image's bottom
// row), xfactor x yfactor of them summed into each value stored. An end
// of 0 stands for the image's own width or length.
struct FioInputRegion {
  int xstart = 1, ystart = 1, xend = 0, yend = 0, xfactor = 1, yfactor = 1;
};
