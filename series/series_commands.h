// The commands of the file-series and reciprocal-space interfaces. Each
// defines its series itself (series/file_series.h) and leaves its result in
// the current data.
#pragma once

#include "services/data_set.h"

// "AVERAGE" (average true) and "SUMMATION": every image of a series added
// element by element to the first; the average divides by the number read.
// A file that cannot be read, or is not of the first image's size, is
// reported and left out.
void vso_average(bool average, VsoDataSet& current, VsoDataSet& memory, int& status);

// "INTEGRATE": every image of a series corrected (dark current, flat field,
// spatial distortion as chosen), integrated to a 1-D scan with one set of
// geometry and integration choices, drawn and optionally saved; the scans
// become the rows of a 2-D result, one per file.
void vso_fsintegrate(VsoDataSet& current, VsoDataSet& memory, int& status);

// "COMPOSITE": one image made of a series of images side by side.
void vso_composite(VsoDataSet& current, VsoDataSet& memory, int& status);

// "INPUT (1-D)": a series of 1-D data sets as the rows of one 2-D data set.
void vso_fsinput(VsoDataSet& current, VsoDataSet& memory, int& status);

// "PROJECTIONS": a region of each image of a series projected to a 1-D slice.
void vso_fsprojections(VsoDataSet& current, VsoDataSet& memory, int& status);
