#include "gui/forms.h"

#include "services/status.h"

// PENDING: the GUI toolkit is not built yet; with no window to draw in, the
// form returns at once as after "O.K." with the values as given.
void gs_form(io_lines, io_lines, int num_variables, std::span<std::string> labels,
             std::span<const int>, io_lines, std::span<std::string>, std::span<const bool>,
             std::span<const int>, std::span<const int>, std::span<const float>,
             std::span<const float>, std::span<int>, std::span<bool>, std::span<float>,
             std::span<std::string>, int& result, int& status) {
  static constexpr const char* position = "Subroutine GS_FORM V0.13";
  if (st_bad(position, status)) return;
  if (num_variables <= 0) {
    st_set(st_mod_gs + st_argcode(st_kind_integer, 1), position, status);
  } else if (num_variables > 20) {
    st_set(st_mod_gs + st_argcode(st_kind_internal, 1), position, status);
  } else if (num_variables + 5 > static_cast<int>(labels.size())) {
    st_set(st_mod_gs + st_argcode(st_kind_region, 1), position, status);
  } else {
    result = 0;
  }
}
