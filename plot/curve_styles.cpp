// The curve style groups, entry n - 1 of each array for curve n.
#include "plot/curve_styles.h"

#include <cstddef>
#include <string_view>

#include "plot/plot_state.h"
#include "services/status.h"

// Keeps one style table for all curves and controls how the rest of the program reads and changes
// it. A routine that takes a curve number first turns it into an array index through curve_index,
// then copies one group of fields out or in. Setters with values to check reduce their tests to a
// single fault code and pass it to gs_refused before the first store, so a group is replaced whole
// or stays as it was. The gs_def routines take no curve number and overwrite one group for all
// curves at once; gs_def_attributes in graph_state.cpp calls them in turn.
GsCurveStyles gs_curves;

namespace {

GsCurveStyles& c = gs_curves;

// The entry of curve n, or a refusal with 140017.
bool curve_index(int n, std::size_t& i, std::string_view position, int& status) {
  // The index is meant for use only after a true result. Callers return at once on false, so the 0
  // they start i with never reaches an array.
  return gs_entry(n, gs_bad_integer, i, position, status);
}

}  // namespace

void gs_inq_maxcurves(int& maximum, int& status) {
  // An early return leaves maximum as the caller had it.
  if (st_bad("Subroutine GS_INQ_MAXCURVES V0.1", status)) return;
  maximum = gs_max_curves;
}

void gs_inq_curvestyle(int n, bool& line, bool& markers, bool& error_boxes, int& status) {
  std::size_t i = 0;
  // On a refusal the three outputs keep the caller's values, as in the other inquiries here.
  // gs_markers counts on this and gives its variables usable values first.
  if (!curve_index(n, i, "Subroutine GS_INQ_CURVESTYLE V0.1", status)) return;
  line = c.line[i];
  markers = c.markers[i];
  error_boxes = c.errors[i];
}

void gs_set_curvestyle(int n, bool line, bool markers, bool error_boxes, int& status) {
  std::size_t i = 0;
  if (!curve_index(n, i, "Subroutine GS_SET_CURVESTYLE V0.1", status)) return;
  // Any mix of the three flags is allowed, all off included, so there is no fault step between the
  // index and the stores.
  c.line[i] = line;
  c.markers[i] = markers;
  c.errors[i] = error_boxes;
}

void gs_inq_curvemarkers(int n, int& type, int& colour, float& size, int& status) {
  std::size_t i = 0;
  if (!curve_index(n, i, "Subroutine GS_INQ_CURVEMARKERS V0.1", status)) return;
  type = c.marker_type[i];
  colour = c.marker_colour[i];
  size = c.marker_size[i];
}

void gs_set_curvemarkers(int n, int type, int colour, float size, int& status) {
  constexpr std::string_view position = "Subroutine GS_SET_CURVEMARKERS V0.2";
  std::size_t i = 0;
  if (!curve_index(n, i, position, status)) return;
  // The chain yields the first test that fails, so its order decides the reported code: type 14
  // with size 0 gives gs_bad_integer, not gs_bad_real. Writing !(size > 0.0f) instead of size <=
  // 0.0f also refuses a NaN.
  const int fault = !gs_colour_ok(colour)         ? gs_bad_integer
                    : type < 1 || type > 13       ? gs_bad_integer
                    : !(size > 0.0f)              ? gs_bad_real
                                                  : 0;
  // This has to stay ahead of the stores, otherwise a refused call could leave a new type beside
  // an old size.
  if (gs_refused(fault, position, status)) return;
  c.marker_type[i] = type;
  c.marker_colour[i] = colour;
  c.marker_size[i] = size;
}

void gs_inq_curvesoftmarkers(int n, float& width, bool& fill, int& fill_colour, int& status) {
  std::size_t i = 0;
  if (!curve_index(n, i, "Subroutine GS_INQ_CURVESOFTMARKERS V0.1", status)) return;
  width = c.marker_width[i];
  fill = c.marker_fill[i];
  fill_colour = c.marker_fill_colour[i];
}

void gs_set_curvesoftmarkers(int n, float width, bool fill, int fill_colour, int& status) {
  constexpr std::string_view position = "Subroutine GS_SET_CURVESOFTMARKERS V0.2";
  std::size_t i = 0;
  if (!curve_index(n, i, position, status)) return;
  // Width is tested before the colour here, while the other checking setters begin with the
  // colour. With both wrong the caller gets gs_bad_real.
  const int fault = !(width > 0.0f)             ? gs_bad_real
                    : !gs_colour_ok(fill_colour) ? gs_bad_integer
                                                 : 0;
  if (gs_refused(fault, position, status)) return;
  c.marker_width[i] = width;
  c.marker_fill[i] = fill;
  c.marker_fill_colour[i] = fill_colour;
}

void gs_inq_curveline(int n, int& line_type, int& colour, float& width, bool& closed,
                      int& interpolation, int& status) {
  std::size_t i = 0;
  if (!curve_index(n, i, "Subroutine GS_INQ_CURVELINE V0.1", status)) return;
  line_type = c.line_type[i];
  colour = c.line_colour[i];
  width = c.line_width[i];
  closed = c.line_closed[i];
  interpolation = c.interpolation[i];
}

void gs_set_curveline(int n, int line_type, int colour, float width, bool closed,
                      int interpolation, int& status) {
  constexpr std::string_view position = "Subroutine GS_SET_CURVELINE V0.2";
  std::size_t i = 0;
  if (!curve_index(n, i, position, status)) return;
  // The closed flag needs no test. Interpolation comes last, so a value of 3 is reported only when
  // colour, line type and width have passed.
  const int fault = !gs_colour_ok(colour)                  ? gs_bad_integer
                    : !gs_linetype_ok(line_type)           ? gs_bad_integer
                    : !(width > 0.0f)                      ? gs_bad_real
                    : interpolation < 0 || interpolation > 2 ? gs_bad_integer
                                                             : 0;
  if (gs_refused(fault, position, status)) return;
  c.line_type[i] = line_type;
  c.line_colour[i] = colour;
  c.line_width[i] = width;
  c.line_closed[i] = closed;
  c.interpolation[i] = interpolation;
}

void gs_inq_curveerrors(int n, int& box_type, int& line_type, int& colour, float& width,
                        int& status) {
  std::size_t i = 0;
  if (!curve_index(n, i, "Subroutine GS_INQ_CURVEERRORS V0.1", status)) return;
  box_type = c.error_type[i];
  line_type = c.error_line_type[i];
  colour = c.error_colour[i];
  width = c.error_width[i];
}

void gs_set_curveerrors(int n, int box_type, int line_type, int colour, float width,
                        int& status) {
  constexpr std::string_view position = "Subroutine GS_SET_CURVEERRORS V0.2";
  std::size_t i = 0;
  if (!curve_index(n, i, position, status)) return;
  // The box type must be 0, 1 or 2, the same range that gs_def_curveerrors hands out below.
  const int fault = !gs_colour_ok(colour)          ? gs_bad_integer
                    : box_type < 0 || box_type > 2 ? gs_bad_integer
                    : !gs_linetype_ok(line_type)   ? gs_bad_integer
                    : !(width > 0.0f)              ? gs_bad_real
                                                   : 0;
  if (gs_refused(fault, position, status)) return;
  c.error_type[i] = box_type;
  c.error_line_type[i] = line_type;
  c.error_colour[i] = colour;
  c.error_width[i] = width;
}

void gs_def_curvestyles(int& status) {
  if (st_bad("Subroutine GS_DEF_CURVESTYLES V0.1", status)) return;
  // The defaults go straight into the arrays and skip the setters' tests, so a changed default
  // must be kept within their ranges by hand.
  c.line.fill(true);
  c.markers.fill(false);
  c.errors.fill(true);
}

void gs_def_curvemarkers(int& status) {
  if (st_bad("Subroutine GS_DEF_CURVEMARKERS V0.1", status)) return;
  // Cycles through types 2 to 13: curve 1 gets 2, curve 12 gets 13, curve 13 starts again at 2 and
  // curve 40 gets 5. Type 1, which gs_markers draws as a device marker, is never a default.
  for (int i = 0; i < gs_max_curves; ++i) c.marker_type[static_cast<std::size_t>(i)] = 2 + i % 12;
  c.marker_colour.fill(1);
  c.marker_size.fill(1.0f);
}

void gs_def_curvesoftmarkers(int& status) {
  if (st_bad("Subroutine GS_DEF_CURVESOFTMARKERS V0.1", status)) return;
  c.marker_width.fill(1.0f);
  c.marker_fill.fill(false);
  // The fill colour is stored although filling is off, so turning it on later finds a valid
  // colour.
  c.marker_fill_colour.fill(2);
}

void gs_def_curvelines(int& status) {
  if (st_bad("Subroutine GS_DEF_CURVELINES V0.1", status)) return;
  c.line_type.fill(1);
  c.line_colour.fill(1);
  c.line_width.fill(1.0f);
  c.line_closed.fill(false);
  c.interpolation.fill(0);
}

void gs_def_curveerrors(int& status) {
  if (st_bad("Subroutine GS_DEF_CURVEERRORS V0.1", status)) return;
  // Cycles through the three box types: curves 1, 2 and 3 get 0, 1 and 2, and curve 4 gets 0
  // again.
  for (int i = 0; i < gs_max_curves; ++i) c.error_type[static_cast<std::size_t>(i)] = i % 3;
  c.error_line_type.fill(1);
  c.error_colour.fill(1);
  c.error_width.fill(1.0f);
}
