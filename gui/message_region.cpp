// The message region and the message window's style.
#include <string_view>

#include "gui/messages.h"
#include "plot/gs_codes.h"
#include "services/status.h"

namespace {

// Holds two shared records, the page rectangle of the message window and its look, and hands out
// copies through status-checked calls. Both start zeroed, so the gs_def_ calls must run before the
// inquiries give usable values: gs_draw_message refuses a zeroed rectangle. A bad status on entry
// leaves both the records and the caller's variables unchanged.
struct GsMessagePosition {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
} gs_messageposition;

struct GsMessageStyle {
  int frame_colour = 0, window_fill = 0, panel_fill = 0, font = 0, text_colour = 0;
  bool automatic_size = false;
  float height = 0, width = 0, spacing = 0, line_spacing = 0;
} gs_messagestyle;

}  // namespace

void gs_inq_message(float& x1, float& y1, float& x2, float& y2, int& status) {
  if (st_bad("Subroutine GS_INQ_MESSAGE V0.1", status)) return;
  x1 = gs_messageposition.x1;
  y1 = gs_messageposition.y1;
  x2 = gs_messageposition.x2;
  y2 = gs_messageposition.y2;
}

void gs_set_message(float x1, float y1, float x2, float y2, int& status) {
  constexpr std::string_view position = "Subroutine GS_SET_MESSAGE V0.1";
  if (st_bad(position, status)) return;
  // The negated test also refuses a NaN limit, which x1 >= x2 would let through. Both checks
  // precede the assignment, so a refused call keeps the old region.
  if (!(x1 < x2)) return st_set(gs_bad_x_order, position, status);
  if (!(y1 < y2)) return st_set(gs_bad_y_order, position, status);
  gs_messageposition = {x1, y1, x2, y2};
}

void gs_def_message(int& status) {
  if (st_bad("Subroutine GS_DEF_MESSAGE V0.1", status)) return;
  gs_messageposition = {0.0f, 0.0f, 0.7071f, 1.0f};
}

void gs_inq_messagestyle(int& frame_colour, int& window_fill, int& panel_fill, int& font,
                         int& text_colour, bool& automatic_size, float& height, float& width,
                         float& spacing, float& line_spacing, int& status) {
  if (st_bad("Subroutine GS_INQ_MESSAGESTYLE V0.1", status)) return;
  const GsMessageStyle& s = gs_messagestyle;
  frame_colour = s.frame_colour;
  window_fill = s.window_fill;
  panel_fill = s.panel_fill;
  font = s.font;
  text_colour = s.text_colour;
  automatic_size = s.automatic_size;
  height = s.height;
  width = s.width;
  spacing = s.spacing;
  line_spacing = s.line_spacing;
}

void gs_def_messagestyle(int& status) {
  if (st_bad("Subroutine GS_DEF_MESSAGESTYLE V0.2", status)) return;
  // Values follow the field order of GsMessageStyle. While automatic_size is true, gs_draw_message
  // replaces height, width and both spacings; otherwise lines lie 0.016667 * 1.8 = 0.03 apart.
  gs_messagestyle = {2, 5, 2, 1, 1, true, 0.016667f, 1.0f, 0.0f, 1.8f};
}
