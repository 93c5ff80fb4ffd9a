// The banner page: the program name in large letters in an orange title box
// over a yellow triangle holding the caller's line of text.
#include "plot_dialogues/banner_page.h"

#include <algorithm>
#include <string>

#include "graphics/kernel_state.h"
#include "graphics/primitives.h"
#include "graphics/transform.h"
#include "gui/graphics_open.h"
#include "plot/banner_letters.h"
#include "plot/plot_settings.h"
#include "plot/styled_shapes.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Colour numbers of the named colours.
constexpr int black = 1, white = 2, blue = 5, yellow = 6, magenta = 7, orange = 9, grey = 10;
constexpr int align_centre = 2, align_half = 3;

// Everything one drawing works out from the window format; nothing is kept
// for the next call.
struct BannerLayout {
  // The defaults describe an upright page with sides in the ratio 1 to the square root of 2;
  // layout_for changes them for the other shapes.
  float width = 0.7071f, height = 1.0f;  // the page
  float letters_x = 0.25f, letters_y = 0.25f;
  float margin = 0.0f;
  float inset_x = 0.0f, inset_y = 0.0f;  // of the inner triangle
  float step = 0.0f;                     // between text lines
};

// Formats 1 and 3 give a lying page, 4 and 5 a square one, and any other number the upright
// default. Insets are set in margins, so they scale with the page.
BannerLayout layout_for(int format) {
  BannerLayout b;
  float inset_x = 2.0f, inset_y = 2.0f, lines = 12.0f;
  if (format == 1 || format == 3) {
    b.width = 1.0f, b.height = 0.7071f;
    b.letters_x = 0.37f, b.letters_y = 0.15f;
    inset_x = 3.0f, inset_y = 1.3f, lines = 8.0f;
  } else if (format == 4 || format == 5) {
    b.width = 1.0f, b.height = 1.0f;
    b.letters_x = 0.35f, b.letters_y = 0.15f;
    inset_x = 2.5f, inset_y = 1.6f, lines = 10.0f;
  }
  // A fiftieth of the shorter side: 0.02 on the square page, about 0.014 on the others.
  b.margin = std::min(b.height / 50.0f, b.width / 50.0f);
  b.inset_x = inset_x * b.margin;
  b.inset_y = inset_y * b.margin;
  // The height below the title box, less four margins, split into lines: on the upright page (0.6
  // - 0.057) / 12, about 0.045.
  b.step = (0.6f * b.height - 4.0f * b.margin) / lines;
  return b;
}

}  // namespace

void vso_draw_banner(const std::string& text, bool, int& status) {
  if (st_bad("Subroutine VSO_DRAW_BANNER V0.14", status)) return;
  // Leaves before the first kernel call.
  if (dg_db_system.open != 1) {
    io_write("WARNING: The graphics are not open: there is no banner page to draw", status);
    return;
  }
  // Drawing coordinates are page coordinates.
  dg_datawindow(0.0f, 0.0f, 1.0f, 1.0f, status);
  dg_viewport(0.0f, 0.0f, 1.0f, 1.0f, status);
  int format = 0;
  gs_inq_windowformat(format, status);
  const BannerLayout b = layout_for(format);
  const float w = b.width, h = b.height, m = b.margin;
  gs_set_dddr(0.0f, 0.0f, w, h, status);
  gs_set_dgpp(0.0f, 0.0f, w, h, status);

  // The page is painted first, since later shapes are laid over it.
  gs_fillstyle(1, white, status);
  gs_rectangle(0.0f, 0.0f, w, h, false, true, status);
  const float box_x1 = m, box_y1 = 0.6f * h, box_x2 = w - m, box_y2 = h - m;
  gs_fillstyle(1, orange, status);
  gs_rectangle(box_x1, box_y1, box_x2, box_y2, false, true, status);
  gs_linestyle(1, 1.0f, blue, status);
  // Three nested outlines, one margin apart, inside the title box.
  for (float inset : {m, 2.0f * m, 3.0f * m})
    gs_rectangle(box_x1 + inset, box_y1 + inset, box_x2 - inset, box_y2 - inset, true, false,
                 status);

  gs_set_char_scaling(b.letters_x, b.letters_y, status);
  float x = 0.065f;
  // The innermost outline lies three margins above the box's lower edge, so four margins and a
  // tenth of the letter scale keep the letters above it.
  const float y = 0.6f * h + 4.0f * m + 0.1f * b.letters_y;
  const char* const name[] = {"v", "e", "n", "s", "o"};
  for (int i = 0; i < 5; ++i) {
    // The colours alternate, starting and ending with blue.
    gs_fillstyle(1, i % 2 == 0 ? blue : magenta, status);
    gs_draw_character(name[i], x, y, status);
  }

  // One margin below the title box; the triangle points down from here to one margin above the
  // page's edge.
  const float top = 0.6f * h - m;
  gs_fillstyle(1, yellow, status);
  gs_triangle(m, top, w - m, top, w / 2.0f, m, false, true, status);
  gs_linestyle(1, 1.0f, grey, status);
  gs_triangle(m + b.inset_x, 0.6f * h - 2.0f * m, w - m - b.inset_x, 0.6f * h - 2.0f * m,
              w / 2.0f, m + b.inset_y, true, false, status);

  const float t = gs_doc_control.test_width;
  // A larger test width gets a smaller share of the line step as text height: 0.09 gives 0.55.
  const float factor = t > 0.1f ? 0.45f : t > 0.083f ? 0.55f : 0.65f;
  gs_textstyle(1, black, b.step * factor, 1.0f, 0.0f, 0, align_centre, align_half, 0.0f, 1.0f,
               status);
  // The text goes on the sixth line, five steps below the first: about 0.29 on the upright page.
  const float first_line = 0.6f * h - 3.0f * m - b.step;
  dg_text(w / 2.0f, first_line - 5.0f * b.step, text, status);
  gs_update(status);
}
