// The program arrays allocated and released through the two data-set records.
#include "services/status.h"
#include "shell/program_arrays.h"

// Lets the program arrays be taken and released through the two data-set records, by handing their
// fields one by one to the overloads that work on single arrays. The current data and the memory
// share one mask array: the memory record holds a copy of the current record's mask pointer.
void vso_arrays(int xmaxdat, int ymaxdat, int max_vec_values, int max_vectors, bool memory_exists,
                bool variances_exist, bool shared_memory, int memory_id, bool& mask_allocated,
                VsoComArrays& arrays, int& status) {
  VsoDataSet& c = arrays.current;
  VsoDataSet& m = arrays.memory;
  vso_arrays(xmaxdat, ymaxdat, max_vec_values, max_vectors, memory_exists, variances_exist,
             shared_memory, memory_id, mask_allocated, c.data, c.mask, c.x_axis, c.y_axis,
             c.variances, m.data, m.x_axis, m.y_axis, m.variances, arrays.vectors, status);
  // After a failure the memory's mask pointer and both records' dimensions and variances flag stay
  // as they were.
  if (status != st_good_value) return;
  m.mask = c.mask;
  c.xmaxdat = m.xmaxdat = xmaxdat;
  c.ymaxdat = m.ymaxdat = ymaxdat;
  c.variances_exist = m.variances_exist = variances_exist;
}

void vso_freearrays(bool memory_exists, bool variances_exist, bool mask_allocated,
                    bool shared_memory, int memory_id, VsoComArrays& arrays, int& status) {
  VsoDataSet& c = arrays.current;
  VsoDataSet& m = arrays.memory;
  vso_freearrays(memory_exists, variances_exist, mask_allocated, shared_memory, memory_id, c.data,
                 c.x_axis, c.y_axis, c.variances, c.mask, m.data, m.x_axis, m.y_axis, m.variances,
                 arrays.vectors, status);
  // Done whatever the status, so that both records keep naming the same mask.
  m.mask = c.mask;
}
