// Drawing and editing the peak list.
#include "graphics/workstations.h"
#include "series/peak_editing.h"

#include <string>
#include <vector>

#include "services/geometry_record.h"
#include "display/interface_items.h"
#include "graphics/attributes.h"
#include "graphics/devices.h"
#include "graphics/primitives.h"
#include "gui/coordinate_input.h"
#include "gui/interface_driver.h"
#include "gui/messages.h"
#include "plot/plot_settings.h"
#include "plot/styled_shapes.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Marker style and colour numbers, as passed to gs_markerstyle. The list's status values are a
// separate set, and vso_draw_peaks maps one to the other.
constexpr int cross = 5, asterisk = 3;
constexpr int red = 3, yellow = 6;
// Both the size of the coordinate buffers in add_peaks and remove_peaks and the limit clicks()
// hands to the input. The two uses must agree, because the input gets bare pointers and no other
// size.
constexpr int max_clicks = 200;

// What the editor works on, for its items.
struct PeakEditor {
  // The caller's own list, not a copy: each add or remove takes effect at once, and EXIT has
  // nothing to write back.
  VsoPeakList* list;
  bool draw_bad;
  VsoGeometry geometry;  // read from the keys on entry
};

// The removal distance is spelt out here as 10 pixels, as it is in the warning of remove_peaks; a
// change of vso_peak_remove_distance must be made in both texts too.
const std::string help_text[] = {
    "                 EDIT PEAK LIST",
    "",
    "This menu lets the peak list of the last search be changed by",
    "graphical input before it is saved and summarised.",
    "",
    "Good peaks are drawn as red crosses, saturated peaks as yellow",
    "crosses and bad saturated peaks as yellow asterisks; bad peaks",
    "which are not saturated are drawn as red asterisks only when",
    "\"BAD WEAK\" is set in the peak search control form.",
    "",
    "EXIT: Return to the peak search, which then saves the list (if",
    "asked) and calculates the statistics.",
    "",
    "?: A list of the commands with a short description.",
    "",
    "HELP: This text.",
    "",
    "ZOOM IN: Define a smaller region of the image to display.",
    "",
    "UN-ZOOM: Show a larger region of the image.",
    "",
    "FULL UN-ZOOM: Show the whole of the image.",
    "",
    "ADD PEAKS: Click on the centres of peaks to add to the list. An",
    "added peak is a good peak with its D-spacing from the geometry,",
    "but its intensity and sigma are not measured: both are set to",
    "zero, and the I/sigma(I) statistics leave it out.",
    "",
    "REMOVE PEAKS: Click on good peaks to remove. Each click removes",
    "the nearest good peak, when one lies within 10 pixels of the",
    "click. Saturated and bad peaks cannot be removed.",
    "",
    "Z-SCALING: Automatic or user control of the intensity display",
    "range.",
    "",
    "Clicking on the image outside the menu shows the pixel values.",
};

void draw(GsPass& p, int& status) {
  if (!p.current.defined || !dg_window_open()) return;
  // The image goes first, since the markers are laid over it and are clipped to the region it
  // displays.
  vso_draw_image_or_welcome(p, {}, status);
  // The type asked for must be that of the object vso_editpeaks hands to GsPass.
  const PeakEditor& e = gs_kept<PeakEditor>(p);
  if (e.list->num_peaks > 0) vso_draw_peaks(e.draw_bad, *e.list, status);
}

void help(GsPass&, int& status) { vso_editpeakshelp(true, status); }

void full_unzoom(GsPass& p, int& status) { vso_item_whole_region(p, status); }

// Clicks on the image; an escape gives back no points.
int clicks(GsPass& p, const char* prompt, const char* help_line, std::vector<float>& x,
           std::vector<float>& y, int& status) {
  const VsoDataSet& c = p.current;
  const std::string help[1] = {help_line};
  GsPointsInput input;
  input.mask_display = p.current_mask_shown;
  input.spyglass = false;
  input.prompt = prompt;
  input.help = help;
  input.draw = true;
  input.max_points = max_clicks;
  int n = 0;
  gs_inps_fcoordinates(c, input, n, x.data(), y.data(), status);
  // A failing status also gives 0, whatever n holds, so callers test only the count and leave the
  // list alone.
  return status == st_good_value ? n : 0;
}

void add_peaks(GsPass& p, int& status) {
  PeakEditor& e = gs_kept<PeakEditor>(p);
  std::vector<float> x(max_clicks), y(max_clicks);
  const int n = clicks(p, "CLICK ON PEAK CENTRES TO ADD", "Click on coordinates for new peaks",
                       x, y, status);
  if (n <= 0) return;
  const VsoGeometry& g = e.geometry;
  // A false return does not undo anything: with room for 2 more peaks and 5 clicks, the first 2
  // are stored and the last 3 dropped before the warning.
  if (!vso_add_peaks(n, x.data(), y.data(), g.x_beam, g.y_beam, p.current.x_pixel_size,
                     p.current.y_pixel_size, g.distance, g.wavelength, *e.list)) {
    static const std::string full[1] = {"PEAK LIST FULL: NO MORE PEAKS CAN BE STORED"};
    gs_fwarning(full, status);
  }
}

void remove_peaks(GsPass& p, int& status) {
  PeakEditor& e = gs_kept<PeakEditor>(p);
  std::vector<float> x(max_clicks), y(max_clicks);
  const int n = clicks(p, "CLICK ON PEAK CENTRES TO REMOVE", "Click on peaks to remove from list",
                       x, y, status);
  if (n <= 0) return;
  const int removed = vso_remove_peaks(n, x.data(), y.data(), *e.list);
  // Clicks are compared with removals, so two clicks on one isolated peak give n = 2, removed = 1
  // and a warning about one click.
  if (removed < n)
    io_write("WARNING: " + std::to_string(n - removed) +
                 " click(s) had no good peak within 10 pixels: nothing removed there",
             status);
}

const GsItem editor_items[] = {
    {"EXIT", "EXIT: Exit from sub-menu", gs_item_exit, false, true},
    {"?", "?: Display list of commands with short description", gs_item_list, false, false},
    {"HELP", "HELP: Scrolled display of help text", help, false, false},
    {"ZOOM IN", "ZOOM IN: Graphical region definition", vso_item_zoom_in, true, false},
    {"UN-ZOOM", "UN-ZOOM: Make region displayed bigger", vso_item_unzoom, false, false},
    {"FULL UN-ZOOM", "FULL UN-ZOOM: View whole of data image", full_unzoom, false, false},
    {"ADD PEAKS", "ADD PEAKS: Add peaks to the peak list by graphical input", add_peaks, true,
     false},
    {"REMOVE PEAKS", "REMOVE PEAKS: Remove peaks from the list by graphical input", remove_peaks,
     true, false},
    {"Z-SCALING", "Z-SCALING: Automatic or user control of intensity display range",
     vso_item_z_scaling, true, false},
};

const GsScreen editor_screen{{1, 1, 1, 3, 13, 17}, draw, vso_click_data};

}  // namespace

void vso_draw_peaks(bool draw_bad, const VsoPeakList& list, int& status) {
  static constexpr const char* position = "Subroutine VSO_DRAW_PEAKS V0.3";
  if (st_bad(position, status)) return;
  if (list.capacity < 1) return st_set(vso_bad_xdim, position, status);
  if (!dg_window_open()) return;
  float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
  gs_inq_dddr(x1, y1, x2, y2, status);
  // Red crosses are the resting style, set once. The loop changes it for other peaks and puts it
  // back, so a run of good peaks needs no attribute calls.
  gs_markerstyle(cross, 0.5f, red, status);
  dg_markerwidth(0.5f, status);
  for (int k = 0; k < list.num_peaks && status == st_good_value; ++k) {
    const float x = list.x[k], y = list.y[k];
    if (x < x1 || x > x2 || y < y1 || y > y2) continue;
    const int s = list.status[k];
    // Only a status of exactly vso_peak_bad is hidden. The search adds vso_peak_bad to
    // vso_peak_saturated for a peak that is both, and that sum still passes here.
    if (s == vso_peak_bad && !draw_bad) continue;
    const bool plain = s == vso_peak_good;
    // Saturated alone gives a yellow cross, bad alone a red asterisk, and their sum a yellow
    // asterisk, because it equals neither constant.
    if (!plain)
      gs_markerstyle(s == vso_peak_saturated ? cross : asterisk, 0.5f,
                     s == vso_peak_saturated || s != vso_peak_bad ? yellow : red, status);
    dg_polymarker(1, &x, &y, status);
    if (!plain) gs_markerstyle(cross, 0.5f, red, status);
  }
}

bool vso_add_peaks(int num_points, const float* x, const float* y, float x_beam, float y_beam,
                   float x_pixel_size, float y_pixel_size, float distance, float wavelength,
                   VsoPeakList& list) {
  // There is no spacing or duplicate test as in the search: two clicks on one spot store two
  // peaks. The saturated and bad counts need no update, as added peaks are good.
  for (int k = 0; k < num_points; ++k) {
    // Tested before each store, so the index taken next is below capacity.
    if (list.num_peaks >= list.capacity) return false;
    const std::size_t e = static_cast<std::size_t>(list.num_peaks++);
    list.status[e] = vso_peak_good;
    list.x[e] = x[k];
    list.y[e] = y[k];
    list.intensity[e] = 0.0f;
    list.sigma[e] = 0.0f;
    // The same formula as for found peaks. With a distance of 0.1, a wavelength of 1.0e-10 and a
    // click 0.1 from the beam centre, two theta is 45 degrees and d is 1 / (2 sin 22.5), about
    // 1.31 Angstroms.
    list.d[e] = vso_peak_dspacing(x[k], y[k], x_beam, y_beam, x_pixel_size, y_pixel_size,
                                  distance, wavelength);
  }
  return true;
}

int vso_remove_peaks(int num_points, const float* x, const float* y, VsoPeakList& list) {
  int removed = 0;
  // Squared once to compare with squared distances, without roots. The limit itself counts as
  // inside: offsets of 6 and 8 give 100, which is not above 100, so the peak goes.
  const float limit = vso_peak_remove_distance * vso_peak_remove_distance;
  // Each click sees the list as the previous one left it. With good peaks at x = 50 and 56 on one
  // row, two clicks at 51 remove both: the first lies 1 away, the second then 5.
  for (int k = 0; k < num_points; ++k) {
    int nearest = -1;
    float best = 0.0f;
    for (int e = 0; e < list.num_peaks; ++e) {
      // Skipping these also keeps num_saturated and num_bad right, since no counted peak can leave
      // the list.
      if (list.status[e] != vso_peak_good) continue;
      const float dx = list.x[e] - x[k], dy = list.y[e] - y[k];
      const float d2 = dx * dx + dy * dy;
      if (nearest < 0 || d2 < best) {
        nearest = e;
        best = d2;
      }
    }
    if (nearest < 0 || best > limit) continue;
    // Closing the gap keeps the remaining peaks in order. All six arrays must shift together, or a
    // peak would take on its neighbour's values; a last entry needs no shift.
    for (int e = nearest; e + 1 < list.num_peaks; ++e) {
      list.status[e] = list.status[e + 1];
      list.x[e] = list.x[e + 1];
      list.y[e] = list.y[e + 1];
      list.intensity[e] = list.intensity[e + 1];
      list.sigma[e] = list.sigma[e + 1];
      list.d[e] = list.d[e + 1];
    }
    --list.num_peaks;
    ++removed;
  }
  return removed;
}

void vso_editpeaks(bool draw_bad, VsoDataSet& current, VsoDataSet& memory, VsoPeakList& list,
                   int& status) {
  static constexpr const char* position = "Subroutine VSO_EDITPEAKS V0.4";
  if (!vso_dimensions_ok(position, current, status)) return;
  PeakEditor editor{&list, draw_bad, VsoGeometry{}};
  // Starting values set before the load, the same two as in vso_peaksearch, so that added and
  // found peaks start from one geometry.
  editor.geometry.distance = 0.1f;
  editor.geometry.wavelength = 1.0e-10f;
  vso_geometry_load(editor.geometry, status);
  std::string file_name;
  // The pass carries a pointer to the local editor, which therefore has to outlive the
  // gs_interface call below.
  GsPass pass(file_name, current, memory, editor_items, &editor);
  pass.titles = {"EDIT PEAK LIST"};
  // clicks() reads this flag back to set the mask display of its input.
  pass.current_mask_shown = true;
  gs_interface(editor_screen, pass, status);
}

void vso_editpeakshelp(bool gui, int& status) { gs_help_message(gui, help_text, status); }
