/*
 * Replaces the program's data arrays with newly sized ones. The new set is taken before the old
 * one is released, so a refusal leaves the existing arrays and the shell state as they were. On
 * success both data sets are marked undefined, since their former contents are not carried over;
 * the vectors store can be kept.
 */
#include "shell/array_resize_shell.h"

#include <utility>

#include "services/status.h"
#include "shell/program_arrays.h"

bool vso_remake_program_arrays(VsoShellState& s, int xmaxdat, int ymaxdat, bool memory_exists,
                               bool variances_exist, bool keep_vectors, int& status) {
  VsoComArrays& a = vso_com_arrays;
  VsoComArrays fresh;
  bool mask_allocated = false;
  vso_arrays(xmaxdat, ymaxdat, s.max_vec_values, s.max_vectors, memory_exists, variances_exist,
             s.shared_memory, s.memory_id, mask_allocated, fresh, status);
  if (status != st_good_value) {
    // Give back what was taken before the refusal; the error stays reported.
    int release_status = st_good_value;
    // Uses a status of its own, so the release starts from a good one and cannot overwrite the
    // error being reported.
    vso_freearrays(memory_exists, variances_exist, mask_allocated, s.shared_memory, s.memory_id,
                   fresh, release_status);
    return false;
  }
  // A kept vectors store stays: the new one is released in its place.
  if (keep_vectors) std::swap(a.vectors, fresh.vectors);
  // Needs the old flags, so it runs before s is updated below. After a swap, `a` holds the new
  // vectors store, which is released here, while the kept one waits in fresh.
  vso_freearrays(s.memory_exists, s.current.variances_exist, s.mask_allocated, s.shared_memory,
                 s.memory_id, a, status);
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
  s.memory_exists = memory_exists;
  s.mask_allocated = mask_allocated;
  return true;
}

bool vso_resize_program_arrays(VsoShellState& s, int xmaxdat, int ymaxdat, int& status) {
  if (status != st_good_value || xmaxdat < 1 || ymaxdat < 1) return false;
  // The remake returns true even if releasing the old arrays set an error, so the status is tested
  // as well.
  return vso_remake_program_arrays(s, xmaxdat, ymaxdat, s.memory_exists,
                                   s.current.variances_exist, true, status) &&
         status == st_good_value;
}
