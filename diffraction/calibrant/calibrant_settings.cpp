// The calibrant settings and their keys: one typed table read and written
// by one loop each.
#include "diffraction/calibrant/calibrant_settings.h"

#include <variant>

#include "services/settings_store.h"

namespace {

using S = VsoCalibrantSettings;
using Field = std::variant<int S::*, bool S::*, float S::*>;

// Each setting is tied to its key through a pointer to the member, and the variant of int, bool
// and float pointers carries the type of the value. Reading and writing walk the same table:
// std::visit hands over the typed member pointer, and overload resolution then picks the integer,
// logical or real key routine. A new setting of these types therefore needs a table row and no
// change to either loop.
struct KeyedSetting {
  const char* key;
  Field field;
};

// The length is fixed at 10 and has to grow with the list; a length greater than the number of
// rows would leave entries with a null key.
const KeyedSetting keyed_settings[10] = {
    {"CALI_NUMBER_SECTIONS", &S::num_sections},
    {"CALI_REJECT_OUTLIERS", &S::reject_outliers},
    {"CALI_REJECT_LIMIT", &S::reject_limit},
    {"CALI_FULL_INFO", &S::full_info},
    {"CALI_REFINE_BEAM", &S::refine_beam},
    {"CALI_REFINE_DISTANCE", &S::refine_distance},
    {"CALI_REFINE_WAVELENGTH", &S::refine_wavelength},
    {"CALI_REFINE_TILT", &S::refine_tilt},
    {"CALI_EXTRA_ITERATIONS", &S::extra_iterations},
    {"CALI_REFINE_POLARISATION", &S::refine_polarisation},
};

// The typed key routines by the type of the value.
void inquire(const char* key, int& value, int& result, int& status) {
  io_inq_ikeyvalue(key, value, result, status);
}
void inquire(const char* key, bool& value, int& result, int& status) {
  io_inq_lkeyvalue(key, value, result, status);
}
void inquire(const char* key, float& value, int& result, int& status) {
  io_inq_rkeyvalue(key, value, result, status);
}
void store(const char* key, int value, int& result, int& status) {
  io_set_ikeyvalue(key, value, result, status);
}
// Without this overload a bool would promote to int and go silently to the integer key routine.
void store(const char* key, bool value, int& result, int& status) {
  io_set_lkeyvalue(key, value, result, status);
}
void store(const char* key, float value, int& result, int& status) {
  io_set_rkeyvalue(key, value, result, status);
}

}  // namespace

void vso_calibrant_settings_read(VsoCalibrantSettings& settings, int& status) {
  int result = 0;
  for (const KeyedSetting& k : keyed_settings)
    std::visit([&](auto member) { inquire(k.key, settings.*member, result, status); }, k.field);
}

void vso_calibrant_settings_write(const VsoCalibrantSettings& settings, int& status) {
  int result = 0;
  for (const KeyedSetting& k : keyed_settings)
    std::visit([&](auto member) { store(k.key, settings.*member, result, status); }, k.field);
}
