/*
 * Allocates and releases the blocks behind the program arrays and holds the one global record of
 * their addresses. Allocation checks the dimensions, nulls the address words and then requests the
 * blocks one by one, passing the same status through each request. The blocks for the memory and
 * the variances are optional, so the release must be given the same flags as the allocation, or it
 * passes over blocks that exist.
 */
#include "shell/program_arrays.h"

#include <cstdint>
#include <cstdio>

#include "services/memory.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/array_dimensions.h"

VsoComArrays vso_com_arrays;

namespace {

// Shared memory is not available on this platform: the request ends the run.
[[noreturn]] void vso_sharedarraysc(int memory_id) {
  int status = st_good_value;
  char line[40];
  std::snprintf(line, sizeof line, "NOTE: Memory ID = %10d", memory_id);
  io_write(line, status);
  io_detachc();
}

// Zeroed by the allocator: the pages of large arrays are mapped only when
// first touched, so start-up costs nothing for what a run never uses, and
// the mask starts FALSE without a pass over it.
template <typename T>
void allocate(std::int64_t elements, T*& address, int& status) {
  io_calloc(elements * static_cast<std::int64_t>(sizeof(T)), address, status);
}

template <typename T>
void release(T*& address, int& status) {
  // The null test skips a block that was never made, and nulling the word afterwards turns a
  // second release of it into a no-op.
  if (address != nullptr) io_free(address, status);
  address = nullptr;
}

}  // namespace

void vso_arrays(int xmaxdat, int ymaxdat, int max_vec_values, int max_vectors,
                bool memory_exists, bool variances_exist, bool shared_memory, int memory_id,
                bool& mask_allocated, float*& data, bool*& mask, float*& x_axis, float*& y_axis,
                float*& variances, float*& memory_data, float*& memory_x_axis,
                float*& memory_y_axis, float*& memory_variances, float*& vectors, int& status) {
  static constexpr const char* position = "Subroutine VSO_ARRAYS V0.7";
  if (st_bad(position, status)) return;
  if (xmaxdat < 1) {
    st_set(vso_bad_xdim, position, status);
    return;
  }
  if (ymaxdat < 1) {
    st_set(vso_bad_ydim, position, status);
    return;
  }
  // Set before the mask exists; the flag only lets vso_freearrays reach the mask, where release
  // still skips a null address.
  mask_allocated = true;
  if (shared_memory) vso_sharedarraysc(memory_id);

  data = x_axis = y_axis = variances = nullptr;
  memory_data = memory_x_axis = memory_y_axis = memory_variances = vectors = nullptr;
  mask = nullptr;
  // Tested after the nulling, so a refusal hands back null address words together with
  // io_no_memory.
  if (!vso_dimensions_fit(xmaxdat, ymaxdat)) {
    char line[96];
    std::snprintf(line, sizeof line, "WARNING: Program arrays of %d x %d elements are too large",
                  xmaxdat, ymaxdat);
    io_write(line, status);
    st_set(io_no_memory, position, status);
    return;
  }

  // The cast comes before the multiplication: 50000 x 50000 is 2,500,000,000, which does not fit a
  // 32-bit int.
  const std::int64_t elements = static_cast<std::int64_t>(xmaxdat) * ymaxdat;
  allocate(elements, data, status);
  allocate(xmaxdat, x_axis, status);
  allocate(ymaxdat, y_axis, status);
  allocate(elements, mask, status);
  if (memory_exists) {
    allocate(elements, memory_data, status);
    allocate(xmaxdat, memory_x_axis, status);
    allocate(ymaxdat, memory_y_axis, status);
  }
  if (variances_exist) {
    allocate(elements, variances, status);
    // The memory's variances need both flags; with either one off the word stays null.
    if (memory_exists) allocate(elements, memory_variances, status);
  }
  allocate(static_cast<std::int64_t>(max_vec_values) * max_vectors, vectors, status);
}

void vso_freearrays(bool memory_exists, bool variances_exist, bool mask_allocated,
                    bool shared_memory, int /*memory_id*/, float*& data, float*& x_axis,
                    float*& y_axis, float*& variances, bool*& mask, float*& memory_data,
                    float*& memory_x_axis, float*& memory_y_axis, float*& memory_variances,
                    float*& vectors, int& status) {
  if (st_bad("Subroutine VSO_FREEARRAYS V0.4", status)) return;
  if (shared_memory) io_detachc();
  release(data, status);
  release(x_axis, status);
  release(y_axis, status);
  if (memory_exists) {
    release(memory_data, status);
    release(memory_x_axis, status);
    release(memory_y_axis, status);
  }
  if (variances_exist) {
    release(variances, status);
    if (memory_exists) release(memory_variances, status);
  }
  if (mask_allocated) release(mask, status);
  release(vectors, status);
}

