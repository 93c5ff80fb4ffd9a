// The program arrays: current data, memory, mask, axes, variances and the
// vectors store, reached through vso_com_arrays for the whole run.
#pragma once

struct VsoComArrays {
  int xmaxdat = 0;  // declared X dimension of every 2-D program array
  int ymaxdat = 0;  // declared Y dimension
  int xnumdat = 0;  // defined X size of the current data
  int ynumdat = 0;  // defined Y size (1 = 1-D data)
  int xstrelm = 1;  // region of interest, inclusive 1-based limits
  int ystrelm = 1;
  int xendelm = 0;
  int yendelm = 0;
  float* data = nullptr;
  float* variances = nullptr;
  bool* mask = nullptr;
  float* x_axis = nullptr;
  float* y_axis = nullptr;
  float* memory_data = nullptr;
  float* memory_variances = nullptr;
  float* memory_x_axis = nullptr;
  float* memory_y_axis = nullptr;
  float* vectors = nullptr;
};

extern VsoComArrays vso_com_arrays;

// Allocates the program arrays (all zeroed, so the mask is FALSE; vectors
// store last). Every address word is nulled first, so a failed allocation
// never leaves a word pointing at a block of an earlier set.
void vso_arrays(int xmaxdat, int ymaxdat, int max_vec_values, int max_vectors,
                bool memory_exists, bool variances_exist, bool shared_memory, int memory_id,
                bool& mask_allocated, float*& data, bool*& mask, float*& x_axis, float*& y_axis,
                float*& variances, float*& memory_data, float*& memory_x_axis,
                float*& memory_y_axis, float*& memory_variances, float*& vectors, int& status);

// Releases the program arrays and nulls their address words.
void vso_freearrays(bool memory_exists, bool variances_exist, bool mask_allocated,
                    bool shared_memory, int memory_id, float*& data, float*& x_axis,
                    float*& y_axis, float*& variances, bool*& mask, float*& memory_data,
                    float*& memory_x_axis, float*& memory_y_axis, float*& memory_variances,
                    float*& vectors, int& status);

// Axis values: value i = start + (i - 1) * increment for i = 1..n.
void vso_axes(int dimension, int n, float start, float increment, float* axis, int& status);
