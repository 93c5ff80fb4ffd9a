// The program arrays: current data, memory, mask, axes, variances and the
// vectors store, reached through vso_com_arrays for the whole run.
#pragma once

#include "services/data_set.h"

// The owner of the program arrays for the run: the two data-set records
// hold their addresses and are the only description of the current data
// and the memory; both records share the mask and the declared dimensions.
struct VsoComArrays {
  VsoDataSet current;
  VsoDataSet memory;
  float* vectors = nullptr;
};

extern VsoComArrays vso_com_arrays;

// Allocates the program arrays (all zeroed, so the mask is FALSE; vectors
// store last). Every address word is nulled first, so a failed allocation
// never leaves a word pointing at a block of an earlier set.
void vso_arrays(int xmaxdat, int ymaxdat, int max_vec_values, int max_vectors, bool memory_exists,
                bool variances_exist, bool shared_memory, int memory_id, bool& mask_allocated,
                float*& data, bool*& mask, float*& x_axis, float*& y_axis, float*& variances,
                float*& memory_data, float*& memory_x_axis, float*& memory_y_axis,
                float*& memory_variances, float*& vectors, int& status);

// Releases the program arrays and nulls their address words.
void vso_freearrays(bool memory_exists, bool variances_exist, bool mask_allocated,
                    bool shared_memory, int memory_id, float*& data, float*& x_axis, float*& y_axis,
                    float*& variances, bool*& mask, float*& memory_data, float*& memory_x_axis,
                    float*& memory_y_axis, float*& memory_variances, float*& vectors, int& status);

// vso_arrays and vso_freearrays on the address words of the two records
// and the vectors store of `arrays`. A successful allocation also sets both
// records' declared dimensions, variances_exist and the shared mask.
void vso_arrays(int xmaxdat, int ymaxdat, int max_vec_values, int max_vectors, bool memory_exists,
                bool variances_exist, bool shared_memory, int memory_id, bool& mask_allocated,
                VsoComArrays& arrays, int& status);
void vso_freearrays(bool memory_exists, bool variances_exist, bool mask_allocated,
                    bool shared_memory, int memory_id, VsoComArrays& arrays, int& status);
