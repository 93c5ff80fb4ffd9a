/*
 * Keeps one process-wide callback; installing another replaces it, nullptr removes it.
 */
#include "services/array_resize.h"

namespace {
VsoArrayResize installed_resize = nullptr;
}

void vso_set_array_resize(VsoArrayResize resize) { installed_resize = resize; }

VsoArrayResize vso_array_resize() { return installed_resize; }
