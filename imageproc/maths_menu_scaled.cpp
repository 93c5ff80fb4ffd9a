// SCALED SUB: the difference data - f * memory is formed in a work array
// the size of the region and shown while f is stepped; only "O.K." writes
// it into the data.
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "display/display_commands.h"
#include "display/interface_items.h"
#include "display/intensity_scaling.h"
#include "display/options.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/messages.h"
#include "gui/value_input.h"
#include "imageproc/command_support.h"
#include "imageproc/imageproc_kept.h"
#include "imageproc/maths_menu.h"
#include "maths/region_arithmetic.h"
#include "services/io_state.h"
#include "services/settings_store.h"
#include "services/status.h"

namespace {

// The factor of the run; the key, when it exists, replaces it on entry.
float& scale_factor() { return vso_imageproc_kept().maths_menu.scale_factor; }

// The text states the step factors 1.01, 1.1 and 1.5 and the pairs that undo each other. They are
// written again in the up_ and down_ functions, so a change to one needs a change to the other.
const std::vector<std::string> scaled_help_text = {
    "",
    "------------------------------------------------",
    "        Interactive Scaled Subtraction Menu",
    "------------------------------------------------",
    "The commands here adjust interactively a scale",
    "factor which is applied to the \"memory\" array",
    "before it is subtracted element by element from",
    "the main (displayed) data array.",
    "",
    "COMMANDS",
    "--------",
    "",
    "\"O.K\": Apply the subtraction with the present",
    "scale factor to the data and leave the menu.",
    "",
    "\"CANCEL\": Leave the menu; the data is not",
    "changed.",
    "",
    "\"FACTOR\": Enter a new scale factor by hand.",
    "",
    "\"Z-SCALING\": Automatic or user control of the",
    "intensity range of the displayed result.",
    "",
    "\"?\": List the menu choices with a short",
    "description.",
    "",
    "\"INCREASE 1%\": Multiply the scale factor by",
    "1.01.",
    "",
    "\"INCREASE 10%\": Multiply the scale factor by",
    "1.1.",
    "",
    "\"INCREASE 50%\": Multiply the scale factor by",
    "1.5.",
    "",
    "\"HELP\": This help text.",
    "",
    "\"DECREASE 1%\": Divide the scale factor by",
    "1.01; this is the inverse of \"INCREASE 1%\".",
    "",
    "",
    "\"DECREASE 9%\": Divide the scale factor by 1.1;",
    "this is the inverse of \"INCREASE 10%\".",
    "",
    "",
    "\"DECREASE 33%\": Divide the scale factor by",
    "1.5; this is the inverse of \"INCREASE 50%\".",
    "",
    "",
    "",
    "",
    "",
    "",
    "After each change the difference is formed",
    "again and shown, with the scale factor in the",
    "title of the menu.",
    "",
    "",
    "",
    "",
    "",
    "",
    "------------------------------------------------",
    "                END OF HELP TEXT",
    "------------------------------------------------",
    "",
    "",
    "",
};

// Used both for the first question and by the FACTOR button. The prompt works on a copy, so an
// escape leaves the factor unchanged. Negative factors are allowed and add the memory: -1 gives
// data + memory.
void ask_factor(float& f, int& status) {
  const std::string help[] = {"Enter the scale factor to be applied to the data in the",
                              "memory prior to the result being subtracted from the data",
                              "in the current (displayed) image"};
  const std::string errors[] = {"Enter value within given range"};
  float answer = f;
  gs_inpr(true, -1.7e38f, 1.7e38f, true, "SCALE FACTOR APPLIED TO MEMORY PRIOR TO SUBTRACTION",
          help, errors, answer, status);
  if (status == st_good_value) f = answer;
}

// What the menu works on besides the shown difference.
struct ScaledKept {
  // The data set of the caller. It is needed here because the pass carries the difference as its
  // current data, and the handlers would otherwise have no way back to the original values.
  VsoDataSet& current;
  // Refers to the buffer owned by vso_gui_scaledsub. It must not be resized while the menu runs,
  // since the shown data set holds a plain pointer to its elements.
  std::vector<float>& difference;
  int nx, ny;
  // Stays false unless the O.K. handler sets it, so every other way out of the menu leaves the
  // data unchanged.
  bool apply = false;
};

void ok(GsPass& p, int& status) {
  // Only records the decision. The subtraction itself is written into the data by
  // vso_gui_scaledsub once the interface has returned.
  gs_kept<ScaledKept>(p).apply = true;
  gs_item_exit(p, status);
}
void factor(GsPass&, int& status) { ask_factor(scale_factor(), status); }
void help(GsPass&, int& status) { vso_gui_scaledsubhelp(true, status); }
// The step functions change nothing but the kept factor; the new difference appears because draw
// forms it again. Steps are relative, so 2 becomes 2.02 and -2 becomes -2.02, while a factor of 0
// stays 0 and can only be changed through FACTOR.
void up_1(GsPass&, int&) { scale_factor() *= 1.01f; }
void up_10(GsPass&, int&) { scale_factor() *= 1.1f; }
void up_50(GsPass&, int&) { scale_factor() *= 1.5f; }
void down_1(GsPass&, int&) { scale_factor() /= 1.01f; }
// Undoes up_10 apart from rounding. The button says 9% because 1 / 1.1 is about 0.909; in the same
// way 1 / 1.5 is about 0.667, which gives the 33% of down_33.
void down_9(GsPass&, int&) { scale_factor() /= 1.1f; }
void down_33(GsPass&, int&) { scale_factor() /= 1.5f; }
// The pass holds the difference as its current data, so the intensity range is set for what is on
// the screen and not for the original image.
void z_scaling(GsPass& p, int& status) {
  vso_gui_zscale(false, false, p.x, p.y, p.current, p.memory, status);
}

// The difference of the factor now, with the factor in the menu title.
void draw(GsPass& p, int& status) {
  ScaledKept& k = gs_kept<ScaledKept>(p);
  const VsoDataSet& c = k.current;
  // The difference is always formed from the untouched original data, never from the last
  // difference, so stepping up and down does not accumulate errors in the pixels. It must be done
  // before the drawing call, which reads the same buffer through p.current.
  vso_scaledbis(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, scale_factor(),
                c.data, p.memory.data, k.nx, k.ny, k.difference.data());
  vso_draw_region(p.current, status);
  p.titles = {"SCALING = " + vso_field_g(scale_factor(), 14, 7)};
  // The title holds the factor, so the menu is asked to be drawn again along with the image.
  p.draw_menu = true;
}

// O.K. and CANCEL both leave the menu; they differ only in the apply flag that ok sets on the way.
const GsItem scaled_items[] = {
    {"O.K.", "O.K.: Apply current scaled subtraction to data", ok, false, true},
    {"CANCEL", "CANCEL: Cncel operation with no subtraction", gs_item_exit, false, true},
    {"FACTOR", "FACTOR: Enter new scale factor manually", factor, false, false},
    {"Z-SCALING", "Z-SCALING: Automatic or user control of intensity display range", z_scaling,
     false, true},
    {"?", "?: This help text on the available menu choices", gs_item_list, false, false},
    {"INCREASE 1%", "INCREASE 1%: Increase scale factor applied to subtracted image", up_1, false,
     false},
    {"INCREASE 10%", "INCREASE 10%: Increase scale factor applied to subtracted image", up_10,
     false, false},
    {"INCREASE 50%", "INCREASE 50%: Increase scale factor applied to subtracted image", up_50,
     false, false},
    {"HELP", "HELP: Help text on using this graphical menu", help, false, false},
    {"DECREASE 1%", "DECREASE 1%: Decrease scale factor applied to subtracted image", down_1,
     false, false},
    {"DECREASE 9%", "DECREASE 9%: Decrease scale factor applied to subtracted image", down_9,
     false, false},
    {"DECREASE 33%", "DECREASE 33%: Decrease scale factor applied to subtracted image", down_33,
     false, false},
};

// The click tells about the difference shown.
const GsScreen screen{{1, 1, 0, 4, 24, 14}, draw, vso_click_always};

}  // namespace

// The output starts at the corner of the region and has rows of nx. For a region from x = 11, y =
// 5 with nx = 3, pixel (12, 6) goes to out[1 * 3 + 1] = out[4]. The two heights are not needed for
// the addressing and stay unnamed. The caller must provide nx at least as wide as the region.
void vso_scaledbis(int xmaxdat, int, int xstrelm, int ystrelm, int xendelm, int yendelm,
                   float factor, const float* data, const float* memory, int nx, int,
                   float* out) {
  for (int j = ystrelm; j <= yendelm; ++j) {
    // One offset serves both inputs, so the memory must have the same row length as the data.
    const std::ptrdiff_t row = std::ptrdiff_t(j - 1) * xmaxdat;
    float* target = out + std::ptrdiff_t(j - ystrelm) * nx;
    // The fused form computes data - factor * memory with a single rounding: 10 - 2 * 4 gives 2.
    // The preview and the applied result both come from here and so agree.
    for (int i = xstrelm; i <= xendelm; ++i)
      target[i - xstrelm] = std::fma(-factor, memory[row + i - 1], data[row + i - 1]);
  }
}

void vso_gui_scaledsubhelp(bool gui, int& status) {
  if (status != st_good_value) return;
  gs_help_message(gui, scaled_help_text, status);
}

// Runs the whole subtraction: it fetches the factor, wraps a work buffer as a data set, asks for a
// first factor and then lets the interface step it. The caller's data is read throughout and
// written only at the end, after O.K. The memory is not checked here.
void vso_gui_scaledsub(VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_GUI_SCALEDSUB V0.1";
  VsoDataSet& c = current;
  if (!vso_dimensions_ok(position, c, status)) return;
  int result = 0;
  io_inq_rkeyvalue("MATHS_SUB_SCALE_FACTOR", scale_factor(), result, status);
  const int nx = c.xendelm - c.xstrelm + 1, ny = c.yendelm - c.ystrelm + 1;
  // Tested before the buffer is sized, because a negative extent cast to std::size_t would become
  // a huge number. A region from 5 to 4 gives an extent of 0 and ends here.
  if (nx < 1 || ny < 1) {
    const std::string failed[] = {"Failed to allocate temporary memory"};
    gs_fwarning(failed, status);
    return;
  }
  std::vector<float> difference(std::size_t(nx) * std::size_t(ny));
  // The difference as a data set of its own, with the axes of the region.
  VsoDataSet shown = c;
  // The struct copy has taken over the pointers of the original, so they have to be replaced
  // before anything is drawn. The variances and the mask belong to the full image, whose layout
  // does not match the buffer, and are dropped.
  shown.data = difference.data();
  shown.variances = nullptr;
  shown.mask = nullptr;
  // The axis is not copied; the pointer is moved along it. With xstrelm = 11 it moves by 10, so
  // column 1 of the difference shows the coordinate of column 11.
  shown.x_axis = c.x_axis + (c.xstrelm - 1);
  shown.y_axis = c.y_axis + (c.ystrelm - 1);
  shown.xmaxdat = shown.xnumdat = shown.xendelm = nx;
  shown.ymaxdat = shown.ynumdat = shown.yendelm = ny;
  shown.xstrelm = shown.ystrelm = 1;
  shown.variances_exist = false;
  shown.defined = true;

  // A reference to the kept factor, the same one that the buttons change, so after the interface
  // returns f holds the last value chosen.
  float& f = scale_factor();
  ask_factor(f, status);
  // Escape is treated apart from the other bad statuses: ask_factor has left f as it was, so the
  // earlier factor is still there to work with.
  if (status == st_escape_value) st_def_system(status);
  if (status != st_good_value) return;
  ScaledKept kept{c, difference, nx, ny};
  std::string no_file;
  // The pass gets the difference as its current data and the real data only through `kept`. Both
  // are locals of this function and must outlive the interface call.
  GsPass pass(no_file, shown, memory, scaled_items, &kept);
  gs_interface(screen, pass, status);
  // After a cancel the data and the stored key are as before. The kept factor, however, has
  // already taken the steps made in the menu.
  if (!kept.apply || status != st_good_value) return;
  // The difference of the factor now shown.
  vso_scaledbis(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, f, c.data,
                memory.data, nx, ny, difference.data());
  // Copies the buffer from its corner (1, 1) back to the corner of the region; pixels outside the
  // region are not touched.
  ma_rmove(nx, ny, difference.data(), 1, 1, nx, ny, c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm,
           c.data, status);
  // The key is written only after an applied subtraction, so it holds the last factor that was put
  // to use.
  io_set_rkeyvalue("MATHS_SUB_SCALE_FACTOR", f, result, status);
}
