// PENDING: pointer input on the displayed data is not built yet; every point
// is asked as its two typed values, as the macro and keyboard form of the
// input reads them.
#include "gui/coordinate_input.h"

#include <cstdio>
#include <string>

#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

void gs_inps_fcoordinates(bool, bool, int, int, int, int, int, int, const float*, const bool*,
                          const float*, const float*, const std::string&, const std::string&,
                          const std::string&, const std::string&, std::string_view prompt,
                          io_lines help, bool, int max_points, int& num_points, float* x, float* y,
                          int& status) {
  constexpr const char* position = "Subroutine GS_INPS_FCOORDINATES V0.3";
  if (st_bad(position, status)) return;
  if (help.empty()) return st_set(st_mod_gs + 17, position, status);
  if (num_points > max_points) {
    char line[40];
    std::snprintf(line, sizeof line, "num_coordinates = %6d", num_points);
    io_write(line, status);
    std::snprintf(line, sizeof line, "max_coordinates = %6d", max_points);
    io_write(line, status);
    return st_set(st_mod_gs + 5, position, status);
  }
  const std::string error[1] = {"Enter a real value"};
  const std::string x_prompt = std::string(prompt) + " X-coordinate (GRAPHICAL INPUT)";
  const std::string y_prompt = std::string(prompt) + " Y-coordinate (GRAPHICAL INPUT)";
  int given = 0;
  for (; given < num_points; ++given) {
    io_inpr(false, 0.0f, 0.0f, false, x_prompt, help, error, x[given], status);
    io_inpr(false, 0.0f, 0.0f, false, y_prompt, help, error, y[given], status);
    if (status != st_good_value) break;
  }
  num_points = given;
}
