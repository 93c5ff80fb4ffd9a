// The data-set record: one description of the current data or of the
// memory, handed to every interface and keyboard handler.
//
// The arrays belong to vso_com_arrays (the shell allocates and frees them);
// a record only holds their addresses. Handlers receive the two records by
// reference, with the status last:
//
//   void vso_xxx(VsoDataSet& current, VsoDataSet& memory, int& status);
//
//   void vso_gui_xxx(std::string& file_name, VsoDataSet& current,
//                    VsoDataSet& memory, int& status);   (interface entries)
//
// Values of their own (a `gui` flag, a result code) come before the records.
// Values are indexed data[(y - 1) * xmaxdat + (x - 1)] for 1-based x, y; the
// region of interest is xstrelm..xendelm by ystrelm..yendelm, inclusive.
// The memory arrays exist when memory.data is not null; variances when
// variances_exist.
//
// Marking output defined: a handler sets `defined = true` on the record it
// wrote, and changes that record's size, region, texts and pixel sizes,
// only once its result is complete and the status is good. A stand-in, an
// escape, a cancel or a failure leaves both records exactly as they were.
// A result written into the memory over the current region of interest
// takes its frame with vso_result_in_memory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct VsoDataSet {
  float* data = nullptr;       // values, xmaxdat by ymaxdat, X fastest
  float* x_axis = nullptr;     // xmaxdat pixel-centre coordinates
  float* y_axis = nullptr;     // ymaxdat pixel-centre coordinates
  float* variances = nullptr;  // as data; null when variances do not exist
  bool* mask = nullptr;        // one mask for both sets, TRUE = masked off
  int xmaxdat = 0;             // declared dimensions of every array
  int ymaxdat = 0;
  int xnumdat = 0;  // defined size (ynumdat 1 = 1-D data)
  int ynumdat = 0;
  int xstrelm = 1;  // region of interest
  int ystrelm = 1;
  int xendelm = 0;
  int yendelm = 0;
  bool defined = false;  // the values hold data a command produced
  bool variances_exist = false;
  std::string title, xlabel, ylabel, zlabel;
  float x_pixel_size = 1.0e-4f;  // metres
  float y_pixel_size = 1.0e-4f;
};

// The one check of a data set a routine is given, after the status on
// entry: the declared dimensions (110001, 110002). False when the routine
// must return (the position is recorded).
bool vso_dimensions_ok(std::string_view position, const VsoDataSet& set, int& status);

// vso_dimensions_ok, then the region ends: 110005 for an X end beyond the
// array or before its start, 110006 the same in Y. The starts are not
// compared with 1.
bool vso_region_ok(std::string_view position, const VsoDataSet& set, int& status);

// vso_region_ok and the start elements too (from 1).
bool vso_full_region_ok(std::string_view position, const VsoDataSet& set, int& status);

// The frame of `from` given to `to`: the defined size, the region of
// interest and the texts (title and axis labels). Values, axes, pixel
// sizes and the defined flag are the caller's to set.
void vso_copy_frame(const VsoDataSet& from, VsoDataSet& to);

// The memory after a result was written into it over the region of
// interest of `current`: it is defined up to the end of that region, takes
// the region, the texts and the axis values (over the defined size) of
// `current`.
void vso_result_in_memory(const VsoDataSet& current, VsoDataSet& memory);

// Swaps the two data sets whole, by array address (nothing is copied): all
// but the mask, the declared dimensions and variances_exist, which belong
// to the array positions.
void vso_swap_sets(VsoDataSet& first, VsoDataSet& second);

// Axis values: value i = start + (i - 1) * increment for i = 1..n. A
// dimension below 1 gives 110001.
void vso_axes(int dimension, int n, float start, float increment, float* axis, int& status);

// A copy of the defined values of a data set (values, variances, axes over
// the defined size), taken before an operation that may fail part-way, to
// tell afterwards whether the failure changed any of them. Empty, and never
// "unchanged", for a set that is not defined.
class VsoDataSetValues {
 public:
  explicit VsoDataSetValues(const VsoDataSet& set);
  bool unchanged(const VsoDataSet& set) const;

 private:
  std::vector<float> saved_;
  bool defined_ = false;
};
