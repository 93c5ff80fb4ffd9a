// The shell's way of re-creating the program arrays at another size, which
// it installs for the commands below it (services/array_resize.h), and
// which DIMENSIONS takes too.
#pragma once

#include "shell/shell_state.h"

// The program arrays made again at xmaxdat x ymaxdat, with or without the
// memory and the variances. The new arrays are taken before the old ones
// go: a refused allocation leaves the old arrays and their data as they
// were, the error reported, and gives false. Otherwise both records get the
// new addresses, dimensions and variances flag and are not defined (the
// rest of each description stays), and true. With keep_vectors the vectors
// store and its values stay; without, the new store takes its place.
bool vso_remake_program_arrays(VsoShellState& s, int xmaxdat, int ymaxdat, bool memory_exists,
                               bool variances_exist, bool keep_vectors, int& status);

// The arrays that exist made again at xmaxdat x ymaxdat, the vectors store
// kept; false, with the old arrays as they were, when refused.
bool vso_resize_program_arrays(VsoShellState& s, int xmaxdat, int ymaxdat, int& status);
