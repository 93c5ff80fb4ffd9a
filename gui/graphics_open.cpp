// Start and end of the graphics of the whole program, the graphics options
// of the command line, and the window format.
#include "gui/graphics_open.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/devices.h"
#include "graphics/primitives.h"
#include "graphics/workstations.h"
#include "gui/menus.h"
#include "gui/messages.h"
#include "gui/postscript_output.h"
#include "gui/progress_bar.h"
#include "plot/annotations.h"
#include "plot/colours.h"
#include "plot/gs_codes.h"
#include "plot/image_display.h"
#include "plot/plot_settings.h"
#include "plot/view_3d.h"
#include "services/runtime_options.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_to_number.h"
#include "services/tokens.h"

namespace {

// The X11 window is always workstation 1.
constexpr int x11_id = 1;

// Colours wanted from the display for a shared and for a private colour map.
struct GsDbJcolours {
  int shared = 0;
  int private_map = 0;
};
GsDbJcolours gs_db_jcolours;

// Stays within 0 to 3, since gs_set_windowformat refuses other codes and the default is 0.
int gs_windowformat = 0;

// The option loop skips word 0, so 20 words leave 19 that can be options.
constexpr int max_words = 20;
constexpr int word_length = 80;

bool is_landscape(int format) { return format == 1 || format == 3; }

enum class GraphicsOption { landscape, colours, dform, dmenu, other };

// The first rule a word fits; `number_at` is where a joined number begins.
GraphicsOption classify(std::string_view word, std::size_t& number_at) {
  // These must match the whole word, whereas the options below match by their beginning:
  // "LANDSCAPES" is passed over, but "-DFORMS" still counts as "-DFORM".
  static constexpr std::array<std::string_view, 6> landscape_words = {
      "LANDSCAPE", "-LANDSCAPE", "+LANDSCAPE", "LAND", "-LAND", "+LAND"};
  const auto begins = [&](std::string_view a, std::string_view b) {
    return word.starts_with(a) || word.starts_with(b);
  };
  if (std::find(landscape_words.begin(), landscape_words.end(), word) != landscape_words.end())
    return GraphicsOption::landscape;
  // The long spelling has to be tested before the short one, because "-COLOURS64" also begins with
  // "-COL". Taken as the short form, its number would be sought in "OURS64" instead of "64".
  if (begins("-COLOURS", "+COLOURS")) {
    number_at = 8;
    return GraphicsOption::colours;
  }
  if (begins("-COL", "+COL")) {
    number_at = 4;
    return GraphicsOption::colours;
  }
  if (begins("-DFORM", "+DFORM")) return GraphicsOption::dform;
  if (begins("-DMENU", "+DMENU")) return GraphicsOption::dmenu;
  return GraphicsOption::other;
}

}  // namespace

// The order matters: gs_open_noterm sets the defaults and reads the command line first, because
// the window format and the colour counts found there decide how the window is opened. Status is
// not tested between the steps; the gs_ routines here return at once when it is already bad.
void gs_open_graphics(int& status) {
  if (st_bad("Subroutine GS_OPEN_GRAPHICS V0.3", status)) return;
  gs_open_noterm(status);
  int format = 0;
  gs_inq_windowformat(format, status);
  // The device type carries the page orientation: 12 for formats 1 and 3, 11 for 0 and 2.
  const int device_type = is_landscape(format) ? 12 : 11;
  dg_set_colourindices(gs_db_jcolours.shared, gs_db_jcolours.private_map, status);
  dg_open_wk(x11_id, 0, device_type, status);
  dg_activate_wk(x11_id, status);
  gs_def_lutchoice(status);
  gs_def_colours(status);
  // Measured into a local and stored only on success, so a failed start keeps the earlier test
  // width.
  float width = gs_doc_control.test_width;
  dg_inq_textwidth(10, "iiii..MMWW", width, status);
  if (status == st_good_value) gs_doc_control.test_width = width;
}

void gs_open_noterm(int& status) {
  if (st_bad("Subroutine GS_OPEN_NOTERM V0.1", status)) return;
  // Set before gs_mset_options, which replaces both counts when a colours option is given. In the
  // opposite order these values would overwrite the user's number.
  gs_db_jcolours = {108, 210};
  gs_def_graphics(status);
  gs_mset_options(status);
  dg_open(0, status);
}

// Must run before the command-line options are read: it puts back window format 0 and the default
// regions, and would undo a landscape layout already chosen.
void gs_def_graphics(int& status) {
  if (st_bad("Subroutine GS_DEF_GRAPHICS V0.2", status)) return;
  gs_def_attributes(status);
  gs_def_windowformat(status);
  gs_def_guiregion(status);
  gs_def_menuregion(status);
  gs_def_message(status);
  gs_def_messagestyle(status);
  gs_def_menustyle(status);
  gs_def_menulayout(status);
  gs_def_psfile(status);
  gs_def_postscript(status);
  gs_def_imagescale(status);
  gs_def_pixellimits(status);
  gs_def_maskcolour(status);
  gs_def_3dview(status);
  gs_set_progress(0.0f, 0.0f, 0.7071f, 0.29f, 0, status);
  // The two assignments below do not look at status themselves, so this test keeps the print flags
  // unchanged after a failed default.
  if (status != st_good_value) return;
  gs_doc_control.print_forms = false;
  gs_doc_control.print_menus = false;
}

void gs_mset_options(int& status) {
  if (st_bad("Subroutine GS_MSET_OPTIONS V0.3", status)) return;
  int count = 0;
  std::vector<std::string> words;
  io_getargs(max_words, word_length, count, words, status);
  if (status != st_good_value) return;
  // Bounded by the reported count, the limit asked for and the words actually delivered, so the
  // index below cannot run past the vector.
  const int n = std::min({count, max_words, static_cast<int>(words.size())});
  bool landscape = false;
  for (int i = 1; i < n; ++i) {
    // classify compares with capitals only, so raising the case here is what lets "-col64" work.
    const std::string word = io_upper(words[static_cast<std::size_t>(i)]);
    std::size_t number_at = 0;
    switch (classify(word, number_at)) {
      case GraphicsOption::landscape: landscape = true; break;
      case GraphicsOption::colours: {
        bool found = false;
        int colours = 0;
        // With nothing joined, as in "-COL", number_at equals the word's length; the text is then
        // empty and the warning follows.
        const std::string_view rest =
            number_at < word.size() ? std::string_view(word).substr(number_at) : std::string_view();
        io_tokti(rest, found, colours, status);
        if (found) {
          colours = std::clamp(colours, 16, 256);
          // One number serves both kinds of colour map: "-COL300" gives 256 and 256, "-COL8" gives
          // 16 and 16. When the option is repeated, the last valid number wins.
          gs_db_jcolours = {colours, colours};
        } else {
          io_write("WARNING: Bad command line option", status);
        }
        break;
      }
      case GraphicsOption::dform: gs_doc_control.print_forms = true; break;
      case GraphicsOption::dmenu: gs_doc_control.print_menus = true; break;
      case GraphicsOption::other: break;
    }
  }
  // Applied once after the loop, however many landscape words were given.
  if (landscape) gs_mset_landscape(status);
}

void gs_mset_landscape(int& status) {
  if (st_bad("Subroutine GS_MSET_LANDSCAPE V0.1", status)) return;
  gs_set_windowformat(1, status);
  gs_set_gpp(0.1f, 0.1f, 0.8f, 0.6571f, status);
  bool output = false, frame = true;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // Read only to carry the output and frame flags over into gs_set_key; the four corners obtained
  // here are dropped in favour of the landscape ones.
  gs_inq_key(output, x1, y1, x2, y2, frame, status);
  gs_set_key(output, 0.7071f, 0.1f, 0.9f, 0.6071f, frame, status);
  gs_set_message(0.0f, 0.0f, 1.0f, 0.7071f, status);
  // The landscape page is 1.0 wide and 0.7071 high. The GUI strip ends at x = 0.9, where the menu
  // column begins, so the two share an edge without overlapping.
  gs_set_guiregion(0.0f, 0.0f, 0.9f, 0.1f, status);
  gs_set_menuregion(0.9f, 0.0f, 1.0f, 0.7071f, status);
}

// Takes the start apart in reverse: the window goes first and the kernel last, after the
// PostScript output has been ended.
void gs_close_graphics(int& status) {
  if (st_bad("Subroutine GS_CLOSE_GRAPHICS V0.2", status)) return;
  dg_close_wk(x11_id, status);
  gs_close_ps(status);
  dg_close(status);
}

void gs_inq_windowformat(int& format, int& status) {
  if (st_bad("Subroutine GS_INQ_WINDOWFORMAT V0.1", status)) return;
  format = gs_windowformat;
}

void gs_set_windowformat(int format, int& status) {
  constexpr std::string_view position = "Subroutine GS_SET_WINDOWFORMAT V0.1";
  if (st_bad(position, status)) return;
  // A refused code leaves the format in force unchanged.
  if (format < 0 || format > 3) return st_set(gs_bad_integer, position, status);
  gs_windowformat = format;
}

void gs_def_windowformat(int& status) {
  if (st_bad("Subroutine GS_DEF_WINDOWFORMAT V0.1", status)) return;
  gs_windowformat = 0;
}

