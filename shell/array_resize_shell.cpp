#include "shell/array_resize_shell.h"

#include <utility>

#include "services/status.h"
#include "shell/program_arrays.h"

bool vso_resize_program_arrays(VsoShellState& s, int xmaxdat, int ymaxdat, int& status) {
  if (status != st_good_value || xmaxdat < 1 || ymaxdat < 1) return false;
  VsoComArrays& a = vso_com_arrays;
  const bool variances_exist = s.current.variances_exist;
  VsoComArrays fresh;
  bool mask_allocated = false;
  vso_arrays(xmaxdat, ymaxdat, s.max_vec_values, s.max_vectors, s.memory_exists, variances_exist,
             s.shared_memory, s.memory_id, mask_allocated, fresh, status);
  if (status != st_good_value) {
    int release_status = st_good_value;
    vso_freearrays(s.memory_exists, variances_exist, mask_allocated, s.shared_memory, s.memory_id,
                   fresh, release_status);
    return false;
  }
  // The old vectors store stays: the new one is released in its place.
  std::swap(a.vectors, fresh.vectors);
  vso_freearrays(s.memory_exists, variances_exist, s.mask_allocated, s.shared_memory, s.memory_id,
                 a, status);
  for (auto [to, from] : {std::pair{&a.current, &fresh.current}, {&a.memory, &fresh.memory}}) {
    to->data = from->data;
    to->x_axis = from->x_axis;
    to->y_axis = from->y_axis;
    to->variances = from->variances;
    to->mask = from->mask;
    to->xmaxdat = xmaxdat;
    to->ymaxdat = ymaxdat;
    to->variances_exist = variances_exist;
    to->defined = false;
  }
  a.vectors = fresh.vectors;
  s.mask_allocated = mask_allocated;
  return status == st_good_value;
}
