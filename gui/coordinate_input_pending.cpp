// PENDING: the multi-mode input (its menu of cancel, help, keyboard and the
// two-click magnifier, and the spy-glass) is not built yet; the points are
// clicked, or typed from a macro or the command stream, through the plain
// coordinate input in the GUI region.
#include "gui/coordinate_input.h"

#include <cstdio>
#include <string>

#include "plot/status_codes.h"
#include "services/status.h"
#include "services/terminal_output.h"

void gs_inps_fcoordinates(bool, bool, int, int, int, int, int, int, const float*, const bool*,
                          const float*, const float*, const std::string&, const std::string&,
                          const std::string&, const std::string&, std::string_view prompt,
                          io_lines help, bool draw, int max_points, int& num_points, float* x,
                          float* y, int& status) {
  constexpr const char* position = "Subroutine GS_INPS_FCOORDINATES V0.3";
  if (st_bad(position, status)) return;
  if (help.empty()) return st_set(gs_bad_integer, position, status);
  if (num_points > max_points) {
    char line[40];
    std::snprintf(line, sizeof line, "num_coordinates = %6d", num_points);
    io_write(line, status);
    std::snprintf(line, sizeof line, "max_coordinates = %6d", max_points);
    io_write(line, status);
    return st_set(gs_bad_count, position, status);
  }
  gs_inp_fcoordinates(prompt, help, draw, max_points, num_points, x, y, status);
}
