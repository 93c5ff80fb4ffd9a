// The plot entries for 2-D data and the state of image display.
#include "plot/image_display.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/colour_table.h"
#include "graphics/image_output.h"
#include "graphics/transform.h"
#include "graphics/workstations.h"
#include "maths/region_extremes.h"
#include "maths/statistics.h"
#include "plot/axes.h"
#include "plot/background.h"
#include "plot/colour_bar.h"
#include "plot/curve_styles.h"
#include "plot/curves.h"
#include "plot/graph_texts.h"
#include "plot/graphs.h"
#include "plot/plot_settings.h"
#include "plot/plot_state.h"
#include "services/status.h"
#include "services/terminal_output.h"

// Draws 2-D data as an image of coloured cells with axes, labels and a colour bar, or as an x/y
// graph when the region is a single row or column. gs_plot and gs_mplot make that choice;
// gs_2dimage hands on to gs_2dmimage, which fixes the data window and viewport, draws the cells
// and then the decorations. Settings live in file-level state and in gs_com_lut, and the drawing
// code reads them back through the inquiry functions. Element numbers are 1-based and inclusive,
// and data is stored row by row.
GsComMaskpixels gs_com_maskpixels;

namespace {

// gs_image_frame writes the region before the cells are drawn and draw_cells reads it to place
// them, so it carries the position from one to the other. The flag only matters to gs_image_frame,
// when it fits the viewport.
struct GsIdr {
  GsRect region;
  bool square = false;
};
GsIdr gs_idr;

// An inquiry made before gs_set_pixellimits or gs_def_pixellimits gives 0, a value the setter
// itself refuses.
struct GsComPixellimits {
  int limit = 0, second_limit = 0;
};
GsComPixellimits gs_com_pixellimits;

// The checks every entry makes first: the dimensions, then each region with
// its start and end; `strict` asks for at least two columns and rows.
bool region_ok(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
               bool strict, const char* position, int& status) {
  // The comma sets the status and yields false in one statement. The first failing check decides
  // the code, so a bad column count hides a bad row count.
  if (xmaxdat < 1) return st_set(gs_bad_size, position, status), false;
  if (ymaxdat < 1) return st_set(gs_bad_size + 1, position, status), false;
  // Columns 5 to 5 pass for gs_plot, which draws them as a graph, but fail when strict, because
  // gs_image_frame reads the neighbour of each outermost element.
  const bool x_ok = strict ? xstrelm < xendelm : xstrelm <= xendelm;
  // Together the three tests give 1 <= xstrelm <= xendelm <= xmaxdat, so the start needs no check
  // against the size and the end none against 1.
  if (xstrelm < 1 || !x_ok || xendelm > xmaxdat) return st_set(gs_bad_count, position, status), false;
  const bool y_ok = strict ? ystrelm < yendelm : ystrelm <= yendelm;
  if (ystrelm < 1 || !y_ok || yendelm > ymaxdat)
    return st_set(gs_bad_count2, position, status), false;
  return true;
}

// The intensity range by mode over blocks of binning x binning elements;
// true when a range that did not rise had to be corrected.
bool scaling_range(int xmaxdat, int ymaxdat, const float* data, int xstrelm, int ystrelm,
                   int xendelm, int yendelm, int binning, int mode, float& minimum,
                   float& maximum, int& status) {
  // Blocks of one element are the elements: the plain extremes are one
  // pass over the region.
  if (binning == 1) {
    // Modes 2 and 3 replace just one limit and leave the user's other one as passed in. Mode 1
    // matches no branch and keeps both.
    if (mode == 0)
      ma_rminmax(xmaxdat, ymaxdat, data, xstrelm, ystrelm, xendelm, yendelm, minimum, maximum,
                 status);
    else if (mode == 2)
      ma_rmax(xmaxdat, ymaxdat, data, xstrelm, ystrelm, xendelm, yendelm, maximum, status);
    else if (mode == 3)
      ma_rmin(xmaxdat, ymaxdat, data, xstrelm, ystrelm, xendelm, yendelm, minimum, status);
  }
  // The value -1 matches no case, so the binned search is skipped once the plain extremes are
  // known. Mode 4 still goes through, as it is not handled above. Mode 2 gives -1 with binning 1,
  // but 2 with binning 4.
  switch (binning == 1 && mode != 4 ? -1 : mode) {
    case 0:
      ma_rebinminmax(xmaxdat, ymaxdat, data, xstrelm, ystrelm, xendelm, yendelm, binning, binning,
                     minimum, maximum, status);
      break;
    case 2:
      ma_rebinmax(xmaxdat, ymaxdat, data, xstrelm, ystrelm, xendelm, yendelm, binning, binning,
                  maximum, status);
      break;
    case 3:
      ma_rebinmin(xmaxdat, ymaxdat, data, xstrelm, ystrelm, xendelm, yendelm, binning, binning,
                  minimum, status);
      break;
    case 4:
      ma_difzscale(xmaxdat, ymaxdat, data, xstrelm, ystrelm, xendelm, yendelm, minimum, maximum,
                   status);
      break;
    default:
      break;
  }
  // Automatic mode may return a flat range, such as 7 to 7 for a constant image. In the other
  // modes equal limits count as not rising and are corrected below.
  if (status != st_good_value || mode == 0 || minimum < maximum) return false;
  // The maximum came from the data here, so the user's minimum gives way: 500 against a data
  // maximum of 200 becomes -800.
  if (mode == 2) {
    io_write("WARNING: The maximum data value is less than the user input minimum", status);
    minimum = maximum - 1000.0f;
  } else {
    io_write("WARNING: The minimum data value is greater than the user input maximum", status);
    // Modes 1, 3 and 4 arrive here and keep their minimum: a data minimum of 300 with a user
    // maximum of 100 gives the range 300 to 1300.
    maximum = minimum + 1000.0f;
  }
  io_write("         Z-value (intensity)", status);
  io_write("         Use \"Z-SCALE\" to change values or scaling mode", status);
  return true;
}

// gs_2dmcellarray.
void draw_cells(bool use_mask, int xmaxdat, int ymaxdat, const float* data, const bool* mask,
                int xstrelm, int ystrelm, int xendelm, int yendelm, int mode, float& minimum,
                float& maximum, int& status) {
  constexpr const char* position = "Subroutine GS_2DMCELLARRAY V0.4";
  if (st_bad(position, status)) return;
  if (!region_ok(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, true, position, status))
    return;
  float x1 = 0, y1 = 0, x2 = 1, y2 = 1;
  // The rectangle is whatever gs_set_idr stored last, so the region has to be set before any cells
  // are drawn.
  gs_inq_idr(x1, y1, x2, y2, status);
  int colour = 3;
  gs_inq_maskcolour(colour, status);
  if (status != st_good_value) return;
  // The limits are references, so the range found or corrected here reaches the caller even when
  // no cells are drawn. gs_2dmimage needs it for the colour bar and for the stored scaling.
  const bool corrected = scaling_range(xmaxdat, ymaxdat, data, xstrelm, ystrelm, xendelm, yendelm,
                                       1, mode, minimum, maximum, status);
  // A corrected range is only shown by the frame and colour bar; the cells
  // come with the next display, which starts from it.
  if (status != st_good_value || corrected) return;
  // The cells get the range the colour bar shows, so that a constant image
  // of any sign is drawn.
  bool logarithmic = false;
  dg_inq_logzscaling(logarithmic, status);
  // Adjusting copies keeps the change to the cells alone; the caller's limits stay as
  // scaling_range left them.
  float lower = minimum, upper = maximum;
  gs_cal_usablerange(logarithmic, lower, upper);
  // With use_mask false the caller's mask pointer is not passed on; the address of this single
  // flag goes in its place.
  static const bool no_mask = false;
  // The region is passed as a start and a count, so columns 3 to 7 become start 3 and count 5. The
  // mask colour starts as 0 until it is set, which has no entry in the colour table, so device
  // colour 1 is used then.
  dg_rmaskcellarray(use_mask, x1, y1, x2, y2, xmaxdat, ymaxdat, xstrelm, ystrelm,
                    xendelm - xstrelm + 1, yendelm - ystrelm + 1, data,
                    use_mask ? mask : &no_mask, lower, upper,
                    gs_colour_ok(colour) ? gs_device_colour(colour) : 1, status);
}

// Graphs of one row or column: with logarithmic intensity scaling the graph
// gets a logarithmic y axis; the caller's axes flags come back afterwards
// whatever the drawing did.
class GraphAxes {
 public:
  // Saves both axes flags and then changes only y, leaving x as the caller had it. The object has
  // to stay alive until the graph is drawn, because its destructor puts the flags back.
  explicit GraphAxes(int& status) {
    bool log_scaling = false;
    dg_inq_logzscaling(log_scaling, status);
    gs_inq_axesloglin(x_linear_, y_linear_, status);
    gs_set_axesloglin(x_linear_, !log_scaling, status);
    // The flags are restored only if reading and switching both succeeded; otherwise the saved
    // values might be just the defaults of the members.
    switched_ = status == st_good_value;
  }
  ~GraphAxes() {
    // A separate status keeps a fault from the drawing out of the restoring call, and leaves that
    // fault in place for the caller.
    int restore = st_good_value;
    if (switched_) gs_set_axesloglin(x_linear_, y_linear_, restore);
  }
  // A copy would restore the flags a second time when it was destroyed, possibly in the middle of
  // a drawing.
  GraphAxes(const GraphAxes&) = delete;
  GraphAxes& operator=(const GraphAxes&) = delete;

 private:
  bool x_linear_ = true, y_linear_ = true, switched_ = false;
};

// The one-column graph: the column copied once and drawn against the y axis.
void column_graph(int xmaxdat, int ymaxdat, const float* data, const float* y_axis, int column,
                  int ystrelm, int yendelm, const std::string& title, const std::string& ylabel,
                  const std::string& zlabel, int& status) {
  // The buffer is indexed by row number, like y_axis, so both line up without an offset. For rows
  // 3 to 8 it has 8 elements, of which the first two stay 0 and lie outside the range drawn.
  std::vector<float> work(static_cast<std::size_t>(yendelm));
  gs_plotsub(xmaxdat, ymaxdat, data, column, ystrelm, yendelm, yendelm, work.data(), status);
  const GraphAxes axes(status);
  gs_xysgraph(yendelm, ystrelm, yendelm, y_axis, work.data(), title, ylabel, zlabel, status);
}

// Marks the masked points of a one-row graph with curve 1's marker in the
// mask colour; curve 1's markers come back as they were whatever happens.
void mark_masked(int xstrelm, int xendelm, const float* x_axis, const float* row,
                 const bool* mask, int& status) {
  int mask_colour = 3, type = 1, colour = 1;
  float size = 1;
  gs_inq_maskcolour(mask_colour, status);
  gs_inq_curvemarkers(1, type, colour, size, status);
  // Leaving here is harmless to the marker settings, as nothing has been changed yet. Past this
  // point the function must run on to the restoring call at its end.
  if (status != st_good_value) return;
  // Only the colour differs from curve 1's own marker; type and size are passed back as they were
  // read.
  gs_set_curvemarkers(1, type, mask_colour, size, status);
  bool log_scaling = false;
  dg_inq_logzscaling(log_scaling, status);
  for (int x = xstrelm; x <= xendelm && status == st_good_value; ++x) {
    if (!mask[x - 1]) continue;
    const float px = x_axis[x - 1];
    // Logarithmic scaling turns the height into its base-10 logarithm, so 1000 becomes 3. Values
    // below 1e-30 are raised to it first, so that zero gives -30 instead of minus infinity and a
    // negative value gives no NaN.
    const float py = log_scaling ? std::log10(std::max(row[x - 1], 1.0e-30f)) : row[x - 1];
    gs_markers(1, 1, 1, &px, &py, 1, status);
  }
  int restore = st_good_value;
  gs_set_curvemarkers(1, type, colour, size, restore);
}

}  // namespace

// ---- State.

void gs_set_idr(float x1, float y1, float x2, float y2, int& status) {
  constexpr const char* position = "Subroutine GS_SET_IDR V0.2";
  if (st_bad(position, status)) return;
  // Equal edges are accepted. A refusal returns before the assignment, so the previous region
  // stays in force.
  if (x1 > x2 || y1 > y2) {
    // The terminal report has its own status, so a failed write cannot alter the fault the caller
    // receives.
    int said = st_good_value;
    io_put(io_format("GS_SET_IDR: Bad image data region\nxminidr = %g\nyminidr = %g\nxmaxidr = "
                     "%g\nymaxidr = %g\n",
                     static_cast<double>(x1), static_cast<double>(y1), static_cast<double>(x2),
                     static_cast<double>(y2)), said);
    // When both directions are reversed, the x fault is the one returned.
    return st_set(x1 > x2 ? gs_bad_x_order : gs_bad_y_order, position, status);
  }
  gs_idr.region = {x1, y1, x2, y2};
}

// On a fault the arguments are left untouched, which is why draw_cells gives its variables usable
// values before asking. The other inquiry functions here behave the same way.
void gs_inq_idr(float& x1, float& y1, float& x2, float& y2, int& status) {
  if (st_bad("Subroutine GS_INQ_IDR V0.1", status)) return;
  x1 = gs_idr.region.x1;
  y1 = gs_idr.region.y1;
  x2 = gs_idr.region.x2;
  y2 = gs_idr.region.y2;
}

// Takes effect at the next gs_image_frame call; the viewport already in use is not recalculated.
void gs_set_iaspect(bool square, int& status) {
  if (st_bad("Subroutine GS_SET_IASPECT V0.1", status)) return;
  gs_idr.square = square;
}

void gs_inq_iaspect(bool& square, int& status) {
  if (st_bad("Subroutine GS_INQ_IASPECT V0.1", status)) return;
  square = gs_idr.square;
}

void gs_set_imagescale(int mode, float minimum, float maximum, int& status) {
  constexpr const char* position = "Subroutine GS_SET_IMAGESCALE V0.2";
  if (st_bad(position, status)) return;
  if (mode < 0 || mode > 4) return st_set(gs_bad_integer, position, status);
  // Order is checked only where both limits come from the user. In modes 2 and 3 one limit is
  // known only once the data is scanned, so scaling_range deals with a reversed pair. Equal limits
  // pass here, but 5 and 5 in mode 1 are widened to 5 and 1005 at display.
  if (mode == 1 && minimum > maximum) return st_set(gs_bad_x_order, position, status);
  gs_com_lut.mode = mode;
  gs_com_lut.minimum = minimum;
  gs_com_lut.maximum = maximum;
}

void gs_inq_imagescale(int& mode, float& minimum, float& maximum, int& status) {
  if (st_bad("Subroutine GS_INQ_IMAGESCALE V0.1", status)) return;
  mode = gs_com_lut.mode;
  minimum = gs_com_lut.minimum;
  maximum = gs_com_lut.maximum;
}

// In mode 0 these limits are only starting values: the next image drawn replaces them with the
// extremes of its data.
void gs_def_imagescale(int& status) {
  if (st_bad("Subroutine GS_DEF_IMAGESCALE V0.1", status)) return;
  gs_com_lut.mode = 0;
  gs_com_lut.minimum = 0.0f;
  gs_com_lut.maximum = 1.0f;
}

void gs_set_pixellimits(int limit, int second_limit, int& status) {
  constexpr const char* position = "Subroutine GS_SET_PIXELLIMITS V0.1";
  if (st_bad(position, status)) return;
  // Both limits are checked before either is stored, so a refused call leaves the old pair
  // complete.
  if (limit < 1 || limit > 4000 || second_limit < 1 || second_limit > 2000)
    return st_set(gs_bad_integer, position, status);
  gs_com_pixellimits = {limit, second_limit};
  // The first limit is also handed to the graphics layer, while the second is only kept here for
  // inquiry.
  dg_set_resolution(limit, status);
}

void gs_inq_pixellimits(int& limit, int& second_limit, int& status) {
  if (st_bad("Subroutine GS_INQ_PIXELLIMITS V0.2", status)) return;
  limit = gs_com_pixellimits.limit;
  second_limit = gs_com_pixellimits.second_limit;
}

void gs_def_pixellimits(int& status) {
  if (st_bad("Subroutine GS_DEF_PIXELLIMITS V0.2", status)) return;
  gs_com_pixellimits = {600, 200};
}

void gs_set_maskcolour(int colour, int& status) {
  constexpr const char* position = "Subroutine GS_SET_MASKCOLOUR V0.1";
  if (st_bad(position, status)) return;
  // Only a colour number has a device colour to draw masked elements in.
  if (!gs_colour_ok(colour)) return st_set(gs_bad_integer, position, status);
  gs_com_maskpixels.colour = colour;
}

void gs_inq_maskcolour(int& colour, int& status) {
  if (st_bad("Subroutine GS_INQ_MASKCOLOUR V0.1", status)) return;
  colour = gs_com_maskpixels.colour;
}

// The same number 3 is what draw_cells and mark_masked start from before they ask for the mask
// colour.
void gs_def_maskcolour(int& status) {
  if (st_bad("Subroutine GS_DEF_MASKCOLOUR V0.1", status)) return;
  gs_com_maskpixels.colour = 3;
}

// The flags share gs_com_lut with the intensity scaling, whose mode and limits are not touched.
void gs_set_lut(bool colour_bar, bool second, int& status) {
  if (st_bad("Subroutine GS_SET_LUT V0.1", status)) return;
  gs_com_lut.colour_bar = colour_bar;
  gs_com_lut.second_bar = second;
}

void gs_inq_lut(bool& colour_bar, bool& second, int& status) {
  if (st_bad("Subroutine GS_INQ_LUT V0.1", status)) return;
  colour_bar = gs_com_lut.colour_bar;
  second = gs_com_lut.second_bar;
}

// ---- Plot entries.

void gs_plotsub(int xmaxdat, int, const float* data, int column, int ystrelm, int yendelm, int,
                float* work, int&) {
  // Each row keeps its own position in work, which therefore needs at least yendelm elements. With
  // 100 columns, row 3 of column 5 is read from index 2 * 100 + 4 = 204. The casts come before the
  // product so that it cannot overflow int. Nothing is checked here: the caller must have
  // validated the region.
  for (int y = ystrelm; y <= yendelm; ++y)
    work[y - 1] = data[static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(xmaxdat) +
                       static_cast<std::size_t>(column - 1)];
}

// Makes the same copy as gs_plotsub and takes no mask, so masked elements are copied like the
// rest.
void gs_mplotsub(int xmaxdat, int ymaxdat, const float* data, int column, int ystrelm,
                 int yendelm, int length, float* work, int& status) {
  gs_plotsub(xmaxdat, ymaxdat, data, column, ystrelm, yendelm, length, work, status);
}

void gs_plot(int xmaxdat, int ymaxdat, const float* data, const float* x_axis, const float* y_axis,
             int xstrelm, int ystrelm, int xendelm, int yendelm, const std::string& title,
             const std::string& xlabel, const std::string& ylabel, const std::string& zlabel,
             int& status) {
  constexpr const char* position = "Subroutine GS_PLOT V0.2";
  if (st_bad(position, status)) return;
  if (!region_ok(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, false, position, status))
    return;
  // The column test comes first, so a region of one single element is drawn as a column graph
  // against the y axis.
  if (xendelm == xstrelm) {
    column_graph(xmaxdat, ymaxdat, data, y_axis, xstrelm, ystrelm, yendelm, title, ylabel, zlabel,
                 status);
  } else if (yendelm == ystrelm) {
    const GraphAxes axes(status);
    // A row is contiguous in memory, so a pointer to its first element is enough and no copy is
    // made as for a column. With 100 columns, row 3 starts at index 200.
    gs_xysgraph(xmaxdat, xstrelm, xendelm, x_axis,
                data + static_cast<std::size_t>(ystrelm - 1) * static_cast<std::size_t>(xmaxdat),
                title, xlabel, zlabel, status);
  } else {
    gs_2dimage(xmaxdat, ymaxdat, data, x_axis, y_axis, xstrelm, ystrelm, xendelm, yendelm, title,
               xlabel, ylabel, zlabel, status);
  }
}

void gs_mplot(bool use_mask, int xmaxdat, int ymaxdat, const float* data, const bool* mask,
              const float* x_axis, const float* y_axis, int xstrelm, int ystrelm, int xendelm,
              int yendelm, const std::string& title, const std::string& xlabel,
              const std::string& ylabel, const std::string& zlabel, int& status) {
  constexpr const char* position = "Subroutine GS_MPLOT V0.5";
  if (st_bad(position, status)) return;
  if (!region_ok(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, false, position, status))
    return;
  if (xendelm == xstrelm) {
    column_graph(xmaxdat, ymaxdat, data, y_axis, xstrelm, ystrelm, yendelm, title, ylabel, zlabel,
                 status);
  } else if (yendelm == ystrelm) {
    // The object lives to the end of this branch, so the masked points are marked while the
    // graph's axes flags are still in force.
    const GraphAxes axes(status);
    // The mask has the same layout as the data, so one offset finds the row in both.
    const std::size_t row = static_cast<std::size_t>(ystrelm - 1) * static_cast<std::size_t>(xmaxdat);
    gs_xysgraph(xmaxdat, xstrelm, xendelm, x_axis, data + row, title, xlabel, zlabel, status);
    if (use_mask) mark_masked(xstrelm, xendelm, x_axis, data + row, mask + row, status);
  } else {
    gs_2dmimage(use_mask, xmaxdat, ymaxdat, data, mask, x_axis, y_axis, xstrelm, ystrelm, xendelm,
                yendelm, title, xlabel, ylabel, zlabel, status);
  }
}

void gs_2dimage(int xmaxdat, int ymaxdat, const float* data, const float* x_axis,
                const float* y_axis, int xstrelm, int ystrelm, int xendelm, int yendelm,
                const std::string& title, const std::string& xlabel, const std::string& ylabel,
                const std::string& zlabel, int& status) {
  if (st_bad("Subroutine GS_2DIMAGE V0.8", status)) return;
  // With use_mask false, draw_cells never reads this flag; it only gives the mask argument a valid
  // address.
  static const bool dummy_mask = false;
  gs_2dmimage(false, xmaxdat, ymaxdat, data, &dummy_mask, x_axis, y_axis, xstrelm, ystrelm,
              xendelm, yendelm, title, xlabel, ylabel, zlabel, status);
}

void gs_2dmimage(bool use_mask, int xmaxdat, int ymaxdat, const float* data, const bool* mask,
                 const float* x_axis, const float* y_axis, int xstrelm, int ystrelm, int xendelm,
                 int yendelm, const std::string& title, const std::string& xlabel,
                 const std::string& ylabel, const std::string& zlabel, int& status) {
  constexpr const char* position = "Subroutine GS_2DMIMAGE V0.6";
  if (st_bad(position, status)) return;
  if (!region_ok(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, true, position, status))
    return;
  int mode = 0;
  float minimum = 0, maximum = 1;
  // The limits are working copies. draw_cells may change them, and the last call of this function
  // stores the result.
  gs_inq_imagescale(mode, minimum, maximum, status);

  // This has to precede draw_cells, which takes its rectangle from the region stored here. A
  // refused frame ends the plot before anything is drawn.
  gs_image_frame(x_axis, y_axis, xstrelm, ystrelm, xendelm, yendelm, status);
  if (status != st_good_value) return;
  gs_background(status);
  draw_cells(use_mask, xmaxdat, ymaxdat, data, mask, xstrelm, ystrelm, xendelm, yendelm, mode,
             minimum, maximum, status);
  // Frame and grid follow the cells so that they lie over the image and are not covered by it.
  gs_axisframe(status);
  gs_grid(status);
  gs_title(title, status);
  gs_xlabel(xlabel, status);
  // Called after draw_cells because only then do the limits hold the range found in the data or
  // the corrected one.
  gs_lutscale(minimum, maximum, false, zlabel, status);
  gs_atext(status);
  gs_arrows(status);
  gs_alabels(status);
  gs_ylabel(ylabel, status);
  // The limits used are the ones kept: the automatic ones, or a user range
  // as corrected.
  gs_set_imagescale(mode, minimum, maximum, status);
}

void gs_image_frame(const float* x_axis, const float* y_axis, int xstrelm, int ystrelm,
                    int xendelm, int yendelm, int& status) {
  if (st_bad("Subroutine GS_IMAGE_FRAME V0.1", status)) return;
  // Each edge lies half the spacing of the two outermost centres beyond them.
  const auto at = [](const float* axis, int element) { return axis[element - 1]; };
  // Centres 10, 12 up to 20 give the edges 9 and 21. The neighbour is read without a check, so the
  // region must span at least two elements each way. A falling axis gives x1 > x2, which
  // gs_set_idr refuses.
  const float x1 = at(x_axis, xstrelm) - (at(x_axis, xstrelm + 1) - at(x_axis, xstrelm)) / 2.0f;
  const float x2 = at(x_axis, xendelm) + (at(x_axis, xendelm) - at(x_axis, xendelm - 1)) / 2.0f;
  const float y1 = at(y_axis, ystrelm) - (at(y_axis, ystrelm + 1) - at(y_axis, ystrelm)) / 2.0f;
  const float y2 = at(y_axis, yendelm) + (at(y_axis, yendelm) - at(y_axis, yendelm - 1)) / 2.0f;
  gs_set_idr(x1, y1, x2, y2, status);
  gs_set_dddr(x1, y1, x2, y2, status);
  dg_datawindow(x1, y1, x2, y2, status);

  float px1 = 0, py1 = 0, px2 = 1, py2 = 1;
  gs_inq_gpp(px1, py1, px2, py2, status);
  bool square = true;
  gs_inq_iaspect(square, status);
  if (status != st_good_value) return;
  if (square) {
    // Counted in pixels, not data units, so pixels are square on the page
    // whatever their axis values.
    const float nx = static_cast<float>(xendelm - xstrelm + 1);
    const float ny = static_cast<float>(yendelm - ystrelm + 1);
    // Compares the shape of the image with that of the area given: above 1 the image is relatively
    // too tall, below 1 too wide. In a square area 0 to 1, 100 x 200 pixels give r = 2 and the
    // width shrinks to 0.25 to 0.75; 200 x 100 give 0.5 and the height shrinks likewise. The
    // centre stays put.
    const float r = (ny / (py2 - py1)) / (nx / (px2 - px1));
    if (r >= 1.0f) {
      const float cx = (px1 + px2) / 2.0f, half = ((px2 - px1) / 2.0f) / r;
      px1 = cx - half;
      px2 = cx + half;
    } else {
      const float cy = (py1 + py2) / 2.0f, half = r * (py2 - py1) / 2.0f;
      py1 = cy - half;
      py2 = cy + half;
    }
  }
  // The fitted area is recorded and also set as the viewport, so the two must be given the same
  // numbers.
  gs_set_dgpp(px1, py1, px2, py2, status);
  dg_viewport(px1, py1, px2, py2, status);
}

// Draws cells alone, without frame or labels, into the region last given to gs_set_idr. The limits
// go in as the user's and come back as the range found or corrected; after a correction no cells
// are drawn.
void gs_2dmcellarray(bool use_mask, int xmaxdat, int ymaxdat, const float* data, const bool* mask,
                     int xstrelm, int ystrelm, int xendelm, int yendelm, int mode,
                     float& minimum, float& maximum, int& status) {
  draw_cells(use_mask, xmaxdat, ymaxdat, data, mask, xstrelm, ystrelm, xendelm, yendelm, mode,
             minimum, maximum, status);
}

void gs_cal_zrange(int xmaxdat, int ymaxdat, const float* data, int xstrelm, int ystrelm,
                   int xendelm, int yendelm, int binning, int mode, float& minimum,
                   float& maximum, int& status) {
  constexpr const char* position = "Subroutine GS_CAL_ZRANGE V0.1";
  if (st_bad(position, status)) return;
  if (!region_ok(xmaxdat, ymaxdat, xstrelm, ystrelm, xendelm, yendelm, true, position, status))
    return;
  // Whether the range was corrected is not returned; the caller can tell only from the changed
  // limits, besides the warning written out. For modes 1 to 3 the user's limits must be in the
  // arguments on entry.
  scaling_range(xmaxdat, ymaxdat, data, xstrelm, ystrelm, xendelm, yendelm, binning, mode,
                minimum, maximum, status);
}
