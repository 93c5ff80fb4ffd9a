#include "graphics/window_control.h"

#include <algorithm>
#include <string>

#include "graphics/devices.h"
#include "graphics/kernel_state.h"
#include "graphics/x11/x11_driver.h"
#include "services/tokens.h"

void dg_window_title(std::string_view title, int& status) {
  static constexpr char position[] = "Subroutine DG_WINDOW_TITLE V0.1";
  if (st_bad(position, status)) return;
  const int n = std::min(slen(title), 136);
  if (n == 0 || dg_db_openwk.x11 == 0) return;
  const std::string text(title.substr(0, static_cast<std::size_t>(n)));
  int result = 0;
  dg_x11_title(0, text.c_str(), n, result);
  if (result != 0) st_set(dg_failed, position, status);
}
