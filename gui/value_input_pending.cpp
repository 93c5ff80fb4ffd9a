// PENDING: the GUI value boxes are not built yet; the question keeps its
// default answer.
#include "gui/value_input.h"

#include "services/status.h"

void gs_inpl(bool, bool, bool, bool, std::string_view, io_lines, io_lines, bool&, int& status) {
  st_bad("Subroutine GS_INPL V0.5", status);
}
