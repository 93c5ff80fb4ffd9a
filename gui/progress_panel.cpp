// Where the progress bar is drawn.
#include <string_view>

#include "gui/progress_bar.h"
#include "plot/status_codes.h"
#include "services/status.h"

namespace {

struct GsProgressPanel {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int style = 0;
} gs_progress_panel;

}  // namespace

void gs_inq_progress(float& x1, float& y1, float& x2, float& y2, int& style, int& status) {
  if (st_bad("Subroutine GS_INQ_PROGRESS V0.1", status)) return;
  x1 = gs_progress_panel.x1;
  y1 = gs_progress_panel.y1;
  x2 = gs_progress_panel.x2;
  y2 = gs_progress_panel.y2;
  style = gs_progress_panel.style;
}

void gs_set_progress(float x1, float y1, float x2, float y2, int style, int& status) {
  constexpr std::string_view position = "Subroutine GS_SET_PROGRESS V0.1";
  if (st_bad(position, status)) return;
  if (style != 0) return st_set(gs_bad_integer, position, status);
  if (!(x1 < x2)) return st_set(gs_bad_x_order, position, status);
  if (!(y1 < y2)) return st_set(gs_bad_y_order, position, status);
  gs_progress_panel = {x1, y1, x2, y2, style};
}
