// COMPOSITE: the images of a series, each reduced to one region and
// re-binned by an integer factor, placed side by side in a grid of cells,
// rows filled from the top; and its region-of-interest sub-menu.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "display/interface_items.h"
#include "io_menus/gui_image_io.h"
#include "graphics/devices.h"
#include "gui/form_rows.h"
#include "gui/forms.h"
#include "gui/interface_driver.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/value_input.h"
#include "maths/rotate_rebin.h"
#include "plot/graphs.h"
#include "plot/page_control.h"
#include "series/file_series.h"
#include "series/series_commands.h"
#include "series/series_kept.h"
#include "services/array_resize.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

namespace {

// The largest composite, in pixels: beyond it the arrays could not be made.
constexpr std::int64_t composite_pixel_limit = std::int64_t(1) << 31;

using CompositeKept = VsoSeriesKept::CompositeKept;
// Returns a reference and not a copy: control_form writes the accepted choices back through it,
// and the next form opens with them as its defaults.
CompositeKept& vso_composite_kept() { return vso_series_kept().composite; }

const std::string yes_no[1] = {"Enter \"YES\" or \"NO\""};

const std::string form_help[] = {
    "COMPOSITE COMMAND HELP TEXT",
    "",
    "A series of images is defined by its first",
    "and last files and an increment between the",
    "file numbers. The images are placed side by",
    "side in one composite image, rows of images",
    "filled from the top.",
    "",
    "A background image (e.g. dark current) may be",
    "subtracted from each image, and a region of",
    "interest may be selected, so that only that",
    "part of each image is used.",
    "",
    "The number of images per row determines the",
    "number of lines of images. As the composite",
    "could be very large, the images may be",
    "re-binned by an integer factor.",
    "",
    "\"SUBTRACT\": \"YES\" to input a background image,",
    "subtracted from every image of the series.",
    "\"ROI\": \"YES\" to select the region of interest",
    "on the first image.",
    "\"INCREMENT\": the step between file numbers, as",
    "asked when the series is defined.",
    "\"NO. PER ROW\": the number of images shown on",
    "one line of the composite.",
    "\"RE-BIN NO.\": the factor by which the pixels",
    "of each image are re-binned in both",
    "directions (the mean of each block).",
};

const std::string roi_help[] = {
    "-----------------------------------------",
    "   REGION OF INTEREST MENU HELP TEXT",
    "-----------------------------------------",
    "",
    "These commands select a region of interest",
    "from an image graphically.",
    "",
    "\"EXIT\": leave the menu once the region of",
    "interest is selected.",
    "\"?\": a list of the commands with a short",
    "description.",
    "\"HELP\": this help text.",
    "\"UN-ZOOM\": increase the region of interest.",
    "\"ZOOM IN\": select a smaller region of",
    "interest by clicking two corners.",
    "\"FULL\": the region of interest becomes all",
    "of the defined data.",
    "",
    "END OF HELP TEXT",
};

// The pass is not used; the parameter is there so that the function fits the handler column of
// roi_items.
void roi_help_item(GsPass&, int& status) { gs_help_message(true, roi_help, status); }

// Each row ties a command to the function that runs it. The menu has no result of its own:
// vso_composite reads the chosen region afterwards from the element limits of the current data.
const GsItem roi_items[] = {
    {"EXIT", "EXIT: Exit from sub-menu", gs_item_exit, false, true},
    {"?", "?: Display list of commands with short description", gs_item_list, false, false},
    {"HELP", "HELP: Help text on menu and available choices", roi_help_item, false, false},
    {"UN-ZOOM", "UN-ZOOM: Make display region bigger", vso_item_unzoom, false, false},
    {"FULL", "FULL: Make display region cover all defined data", vso_item_whole_region, false,
     false},
    {"ZOOM IN", "ZOOM IN: Graphical region definition", vso_item_zoom_in, false, false},
};

const GsScreen roi_screen{{1, 2, 1, 2, 20, 9}, vso_draw_plain, vso_click_always};

// The region of interest of `current`, chosen in the sub-menu.
void vso_gui_roi(VsoDataSet& current, VsoDataSet& memory, int& status) {
  std::string no_file;
  GsPass pass(no_file, current, memory, roi_items);
  pass.titles = {"VENSO: REGION OF INTEREST MENU"};
  gs_interface(roi_screen, pass, status);
}


// The control form: the background and region choices into the kept
// record, the images per row of the composite and the re-bin factor;
// false when it was left.
bool control_form(CompositeKept& kept, int n, int& per_row, int& factor, int& status) {
  // Aims at about twice as many rows as columns, the 0.99 rounding nearly every fraction up. For n
  // = 50 this is int(5 + 0.99) = 5 images per row in 10 rows; for n = 51 it is int(5.05 + 0.99) =
  // 6. The same number, capped at 8, is the default re-bin factor, so that the composite stays
  // about as wide as one region: five cells of a 2048 pixel region re-binned by 5 are 5 * 409 =
  // 2045 pixels wide.
  const int per_row_default = static_cast<int>(std::sqrt(0.5 * n) + 0.99);
  const std::string title[2] = {"CONTROL OF COMPOSITE IMAGE", "DISPLAY PARAMETERS"};
  std::array<GsFormRow, 4> form = {
      gs_logical_row(
          "SUBTRACT", "SUBTRACT BACKGROUND IMAGE FROM DATA",
          "Enter \"YES\" to input an image which will be subtracted from all input images",
          kept.subtract),
      gs_logical_row("ROI", "SELECT REGION OF INTEREST",
                     "Enter \"YES\" to zoom in on a region of interest for the composite",
                     kept.roi),
      gs_integer_row("NO. PER ROW", "NUMBER OF IMAGES PER ROW",
                     "Enter the number of images shown on one line of the composite", true, 1, n,
                     std::clamp(per_row_default, 1, n)),
      gs_integer_row("RE-BIN NO.", "FACTOR BY WHICH TO RE-BIN",
                     "Enter the factor by which input pixels are re-binned in both directions",
                     true, 1, std::max(32, per_row_default), std::min(per_row_default, 8))};
  // The logical rows are marked limited too.
  for (GsFormRow& f : form) f.range = true;
  int result = 0;
  gs_form_rows(title, form_help, form, result, status);
  // Leaving the form returns before anything is copied out of its rows, so the kept choices stay
  // as they were.
  if (status != st_good_value || result == -1) return false;
  // The indices follow the order of the rows in the form above and must change with it. Only the
  // two yes/no choices are kept; the images per row and the factor start again from defaults
  // worked out from n.
  kept.subtract = form[0].logical_value;
  kept.roi = form[1].logical_value;
  per_row = form[2].integer_value;
  factor = form[3].integer_value;
  return true;
}

}  // namespace

// Works in three stages. First come the questions and checks: series, form, region, background and
// grid size, with a return at each refusal. Then the composite and the work image are allocated
// and the first image is copied out, before the program arrays may be re-created. Last, each image
// is read into the work image, put into its cell by place, and the finished composite is copied
// into the current data with new axes, limits and title.
void vso_composite(VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_COMPOSITE V0.7";
  VsoDataSet& c = current;
  if (!vso_dimensions_ok(position, c, status)) return;
  CompositeKept& kept = vso_composite_kept();
  VsoSeriesDefinition& s = kept.series;
  vso_def_fs(true, s, c, status);
  if (s.result != 0 || status != st_good_value) return;
  const int n = vso_fs_count(s);

  int per_row = 1, r = 1;
  if (!control_form(kept, n, per_row, r, status)) return;
  // Rounds up, so that a part-filled last line gets its own row: 10 images at 3 per row give 12 /
  // 3 = 4 rows. The form's lower limit of 1 keeps the divisor above zero.
  const int rows = (n + per_row - 1) / per_row;

  // Must come before the element limits are read below, since the sub-menu changes them in the
  // current data.
  if (kept.roi) {
    vso_gui_roi(c, memory, status);
    if (status != st_good_value) return;
  }
  // The full size of the first image, not of the region: later files are read whole at this size
  // and cut to the region only when placed. Taken now because the current data get the composite's
  // size at the end.
  const int nx0 = c.xnumdat, ny0 = c.ynumdat;
  std::vector<float> background;
  if (kept.subtract) {
    try {
      // Sized by the allocated row length of the current arrays, not by nx0, because place steps
      // through it with that length.
      background.assign(static_cast<std::size_t>(c.xmaxdat) * static_cast<std::size_t>(c.ymaxdat),
                        0.0f);
    } catch (const std::bad_alloc&) {
      return st_set(vso_no_memory, position, status);
    }
    if (!vso_fs_input_background(kept.background_file, c, background, status)) return;
  }

  // The grid, in 64-bit arithmetic: a large series at a small factor must
  // not wrap round to a size that seems to fit.
  const int x1 = c.xstrelm, y1 = c.ystrelm, x2 = c.xendelm, y2 = c.yendelm;
  // Whole blocks only: a region 1000 pixels wide at a factor of 3 gives a cell of 333. A region
  // narrower than the factor gives 0, for example 20 / 32, which the next test refuses.
  const int bx = (x2 - x1 + 1) / r, by = (y2 - y1 + 1) / r;
  if (bx < 1 || by < 1) {
    const std::string lines[1] = {"THE RE-BIN FACTOR IS LARGER THAN THE REGION"};
    return gs_fwarning(lines, status);
  }
  const std::int64_t nx = std::int64_t(per_row) * bx, ny = std::int64_t(rows) * by;
  // One direction too small is enough, even if the total number of pixels would fit, because the
  // composite is stored row by row in the current arrays.
  const bool grow = nx > c.xmaxdat || ny > c.ymaxdat;
  const VsoArrayResize resize = vso_array_resize();
  if (grow) {
    char line[96];
    std::snprintf(line, sizeof line, "INFO: Required size for internal arrays = %6lld * %6lld pixels",
                  static_cast<long long>(nx), static_cast<long long>(ny));
    io_write(line, status);
    const bool too_large = nx * ny > composite_pixel_limit;
    // Excess size is tested along with a missing resize function, and the messages below give it
    // precedence, as bigger program arrays would not help then.
    if (too_large || resize == nullptr) {
      const std::string lines[2] = {
          too_large ? "THE COMPOSITE IS TOO LARGE FOR ANY ARRAYS:"
                    : "THE COMPOSITE DOES NOT FIT THE PROGRAM ARRAYS:",
          too_large ? "CHOOSE A LARGER RE-BIN FACTOR"
                    : "ENLARGE THEM (\"DIMENSIONS\") OR RE-BIN MORE"};
      return gs_fwarning(lines, status);
    }
    const std::string help[5] = {line, "The program arrays need to be bigger, this",
                                 "will destroy any existing data in the", "\"memory\".",
                                 "Enter \"YES\" to create new arrays."};
    // Starts as false, so that without a clear "YES" the command ends with the arrays and the
    // "memory" data intact.
    bool destroy = false;
    gs_inpl(true, false, true, true, "DESTROY AND CREATE BIGGER PROGRAM ARRAYS", help, yes_no,
            destroy, status);
    if (status != st_good_value || !destroy) return;
  }

  // Each image is read into a work image one column and one row larger than
  // the first, so that a larger file shows as one; the composite is built
  // aside and replaces the current data only when complete. The first image
  // is copied before any re-creation of the arrays loses it.
  VsoSeriesWork work_image;
  std::vector<float> composite;
  try {
    composite.assign(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny), 0.0f);
  } catch (const std::bad_alloc&) {
    return st_set(vso_no_memory, position, status);
  }
  // Allocated before the resize on purpose: if memory runs out here, the existing program arrays
  // have not yet been destroyed.
  if (!vso_fs_work_image(nx0, ny0, work_image)) return st_set(vso_no_memory, position, status);
  VsoDataSet& file = work_image.set;
  std::vector<float>& work = work_image.data;
  const int wx = file.xmaxdat, wy = file.ymaxdat;
  // Copied row by row because the two arrays have different row lengths, c.xmaxdat and wx.
  for (int j = 1; j <= ny0; ++j)
    std::copy(c.data + static_cast<std::size_t>(j - 1) * c.xmaxdat,
              c.data + static_cast<std::size_t>(j - 1) * c.xmaxdat + nx0,
              work.begin() + static_cast<std::ptrdiff_t>(j - 1) * wx);
  // Remembered before the resize, which can change c.xmaxdat, while the background keeps the row
  // length it was filled with. Using the new length in place would subtract the wrong pixels.
  const int background_row = c.xmaxdat;
  if (grow) {
    // There are two ways to fail: a bad status is passed on silently to the caller, while a plain
    // refusal with a good status gets a warning.
    if (!resize(static_cast<int>(nx), static_cast<int>(ny), status)) {
      if (status != st_good_value) return;
      const std::string lines[1] = {"THE PROGRAM ARRAYS COULD NOT BE CREATED"};
      return gs_fwarning(lines, status);
    }
    io_write("INFO: Program arrays re-created", status);
  }
  vso_fs_clear(status);
  const std::string started[1] = {"AUTOMATIC SEQUENCE INPUT STARTED"};
  gs_fprompt(started, status);
  gs_update(status);

  // Puts the image now in the work array into one cell, counted from 0. The background is
  // subtracted in the work array itself and only within the region, so this must be called once
  // per loaded image; a second call would subtract it twice.
  const auto place = [&](int cell) {
    if (!background.empty())
      for (int j = y1; j <= y2; ++j)
        for (int i = x1; i <= x2; ++i)
          work[static_cast<std::size_t>(j - 1) * wx + (i - 1)] -=
              background[static_cast<std::size_t>(j - 1) * background_row + (i - 1)];
    const int column = cell % per_row, line = cell / per_row;
    const int xout = column * bx + 1, yout = (rows - 1 - line) * by + 1;
    int xend = 0, yend = 0;
    ma_rrebin(wx, wy, work.data(), x1, y1, x2, y2, r, r, true, xout, yout, static_cast<int>(nx),
              static_cast<int>(ny), composite.data(), xend, yend, status);
  };
  // The first image is already in the work array, copied from the current data, and must be placed
  // before the first read overwrites it.
  place(0);
  VsoSeriesRun run(s, status);
  run.first_input(status);
  // k is both the place in the series and the cell number, so a file that cannot be read leaves
  // its cell at zero and the images after it keep their positions.
  for (int k = 1; k < n && run.going() && status == st_good_value; ++k) {
    file.x_pixel_size = c.x_pixel_size;
    file.y_pixel_size = c.y_pixel_size;
    if (run.read(k, file, nx0, ny0, status)) place(k);
  }
  // Called before the status is tested, so that the run is also ended after a failure.
  run.finish(status);
  // A failure up to here leaves the composite uncopied, so a partial one never reaches the current
  // data.
  if (status != st_good_value) return;

  // c.xmaxdat is read afresh here, as the resize may have changed it. The rows of the composite
  // are packed at nx, those of the current data are not.
  for (int j = 1; j <= ny; ++j)
    std::copy(composite.begin() + static_cast<std::ptrdiff_t>(j - 1) * nx,
              composite.begin() + static_cast<std::ptrdiff_t>(j) * nx,
              c.data + static_cast<std::size_t>(j - 1) * c.xmaxdat);
  // The stored variances do not belong to the composite's pixels, so they are set to zero over its
  // whole area.
  if (c.variances_exist && c.variances != nullptr)
    for (int j = 1; j <= ny; ++j)
      std::fill(c.variances + static_cast<std::size_t>(j - 1) * c.xmaxdat,
                c.variances + static_cast<std::size_t>(j - 1) * c.xmaxdat + nx, 0.0f);
  for (int i = 1; i <= nx; ++i) c.x_axis[i - 1] = static_cast<float>(i - 1) / static_cast<float>(r);
  for (int j = 1; j <= ny; ++j) c.y_axis[j - 1] = static_cast<float>(j - 1) / static_cast<float>(r);
  c.xnumdat = static_cast<int>(nx);
  c.ynumdat = static_cast<int>(ny);
  // The region chosen on the first image has no meaning in the composite, so the limits are opened
  // to all of it.
  c.xstrelm = 1;
  c.ystrelm = 1;
  c.xendelm = c.xnumdat;
  c.yendelm = c.ynumdat;
  // Uses the number of images the run reports as used, which can be below n when files were left
  // out.
  c.title = vso_fs_result_title(s, run.used(), status);
  c.defined = true;
  fio_propose_series_output(s.first_file, s.last_file, c.title);
}
