// Printing: the picture last shown is drawn again, from the data and the
// display settings, while only the PostScript workstation is active.
#include <string>

#include "display/display_commands.h"
#include "gui/graphics_open.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/postscript_output.h"
#include "plot/graphs.h"
#include "plot/plot_settings.h"
#include "plot/view_3d.h"
#include "plot_dialogues/banner_page.h"
#include "plot_dialogues/interactive_graph.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Types compare as blank-padded texts: trailing blanks do not count, case
// and leading blanks do.
std::string without_trailing_blanks(const std::string& text) {
  // "image   " becomes "image" while " image" stays as it is; a text of blanks only gives the
  // empty string, which no type in draw_again matches.
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// Draws the picture of the type; false when the type names none.
bool draw_again(const std::string& type, VsoDataSet& c, VsoDataSet& memory, int& status) {
  // The tests are exact and set which pictures can be printed: a further type of picture needs a
  // branch here, or vso_print only warns that it is unknown.
  if (type == "3-d lines") {
    gs_3dlines(true, c.xmaxdat, c.ymaxdat, c.data, c.x_axis, c.y_axis, c.xstrelm, c.ystrelm,
               c.xendelm, c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel, status);
  } else if (type == "3-d surface") {
    gs_3dsurface(c.xmaxdat, c.ymaxdat, c.data, c.x_axis, c.y_axis, c.xstrelm, c.ystrelm,
                 c.xendelm, c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel, status);
  } else if (type == "banner") {
    vso_draw_banner("V*.**", true, status);
  } else if (type == "image") {
    gs_plot(c.xmaxdat, c.ymaxdat, c.data, c.x_axis, c.y_axis, c.xstrelm, c.ystrelm, c.xendelm,
            c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel, status);
  } else if (type == "masked_image") {
    gs_mplot(c.mask != nullptr, c.xmaxdat, c.ymaxdat, c.data, c.mask, c.x_axis, c.y_axis,
             c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel,
             status);
  } else if (type == "contour") {
    gs_2dcontour(c.xmaxdat, c.ymaxdat, c.data, c.x_axis, c.y_axis, c.xstrelm, c.ystrelm,
                 c.xendelm, c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel, status);
  } else if (type == "x/y graph") {
    // The non-interactive form draws without the graph's own menu, yet still asks between rows
    // whether to go on.
    vso_xygraph(false, c, memory, status);
  } else {
    return false;
  }
  // True means that the type was known, not that the drawing worked; a failure is found in status.
  return true;
}

}  // namespace

void vso_print(bool gui, std::string& graphics_type, VsoDataSet& current, VsoDataSet& memory,
               int& status) {
  constexpr const char* position = "Subroutine VSO_PRINT V0.8";
  const VsoDataSet& c = current;
  if (!vso_region_ok(position, c, status)) return;

  bool open = false;
  // The call reports through open whether there is a page to draw on; while it stays false nothing
  // is drawn or ended.
  gs_on_print(gui, open, status);
  if (open && status == st_good_value) {
    if (!draw_again(without_trailing_blanks(graphics_type), current, memory, status))
      io_write("WARNING: Unknown type of graphics to output", status);
    // The page is ended and the window made active again whatever the
    // drawing gave; its error is then handed back.
    const int drawn = status;
    status = st_good_value;
    gs_off_print(status);
    if (gui) gs_close_ps(status);
    // A drawing error replaces whatever status ending the page gave, and returning here skips the
    // handling of open errors below.
    if (drawn != st_good_value) {
      status = drawn;
      return;
    }
    if (gui) {
      static const std::string finished[1] = {"FINISHED WRITING FILE"};
      gs_fprompt(finished, status);
      gs_update(status);
    }
    io_write("INFO: Finished writing graphics file", status);
  }
  // An open error is dealt with here and its status reset, so the caller can carry on; other
  // errors are handed back.
  if (status != st_good_value && st_errorcode(status) == st_code_open) {
    st_def_system(status);
    if (gui) {
      static const std::string problem[1] = {"PROBLEM WRITING FILE: (SEE TERMINAL WINDOW)"};
      gs_fwarning(problem, status);
    }
  }
}

void vso_xygraph(bool interactive, VsoDataSet& current, VsoDataSet&, int& status) {
  if (st_bad("Subroutine VSO_XYGRAPH V0.4", status)) return;
  bool answer = true;
  const VsoDataSet& c = current;
  bool x_errors = false, y_errors = false;
  // The error bar settings are read before they are switched off, so that they can be put back
  // after the loop; the graphs here are drawn without error values.
  gs_inq_errorbars(x_errors, y_errors, status);
  gs_set_errorbars(false, false, status);
  answer = true;
  static const std::string help[1] = {"\"YES\" for further 1-D graphs, \"NO\" to exit"};
  static const std::string error[1] = {"Enter \"YES\" or \"NO\""};
  for (int row = c.ystrelm; row <= c.yendelm && status == st_good_value; ++row) {
    // Points at the first element of the row, not at xstrelm, since the start and end go to the
    // graph calls as pixel numbers.
    const float* values = c.data + static_cast<std::size_t>(row - 1) * c.xmaxdat;
    if (interactive) {
      // One curve, no error values: the graph with its own menu.
      const int str = c.xstrelm, end = c.xendelm;
      // The height of the curve is the pixel value, so the Z label goes where the graph expects
      // its Y label.
      gs_int_xyegraph(c.xmaxdat, 1, 1, &str, &end, c.x_axis, values, nullptr, nullptr, nullptr,
                      nullptr, c.title, c.xlabel, c.zlabel, status);
    } else {
      gs_xysgraph(c.xmaxdat, c.xstrelm, c.xendelm, c.x_axis, values, c.title, c.xlabel, c.zlabel,
                  status);
    }
    // The last row leaves before the question is asked: rows 3 to 5 give three graphs and two
    // questions.
    if (row == c.yendelm || status != st_good_value) break;
    bool more = answer;
    io_inpl(false, false, false, true, "CONTINUE", help, error, more, status);
    if (!more) break;
  }
  // Kept apart from status, so that the restore does not hide an error from the loop.
  int restore = st_good_value;
  gs_set_errorbars(x_errors, y_errors, restore);
}

void vso_postscript(int& status) {
  if (st_bad("Subroutine VSO_POSTSCRIPT V0.2", status)) return;
  io_write("WARNING: The user input may change for this option", status);
  bool colour = true;
  gs_inq_postscript(colour, status);
  // The option is a toggle: the setting read is inverted, so a second call brings back the first
  // state.
  colour = !colour;
  io_write(colour ? "INFO: Colour PostScript output will be produced"
                  : "INFO: Black and white PostScript output will be produced",
           status);
  gs_set_postscript(colour, status);
}
