// CALIBRANT: the refinement of the geometry from calibrant rings, with its
// control form.
#include "diffraction/calibrant/calibrant.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "diffraction/calibrant/calibrant_refinement.h"
#include "diffraction/calibrant/calibrant_settings.h"
#include "diffraction/calibrant/calibrant_tables.h"
#include "diffraction/calibrant/refinement_entry.h"
#include "diffraction/calibrant/ring_display.h"
#include "diffraction/diffraction_kept.h"
#include "services/geometry_record.h"
#include "services/number_text.h"
#include "graphics/workstations.h"
#include "gui/coordinate_input.h"
#include "gui/forms.h"
#include "gui/graphics_open.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

// Runs one calibrant session as a chain of gates. The calibrant and its d-spacings are chosen, the
// start values confirmed in a form, points clicked on the first ring, and these are handed to
// VsoCalibrantRefinement, which draws through CalibrantScreen. Settings and d-spacings live in the
// kept diffraction state, so they outlast a call. An outcome listed in outcome_lines is explained
// to the user and ends the call; only a refined one reaches the geometry keys and the
// polarisation.
constexpr int max_clicks = 60;

using CalibrantKept = VsoDiffractionKept::CalibrantKept;
// Returns a reference, so what the form and the calibrant choice write here is still there at the
// next call.
CalibrantKept& vso_calibrant_kept() { return vso_diffraction_kept().calibrant; }

// ---- The control form.

const VsoFormField form_fields[13] = {
    {"DISTANCE", "SAMPLE TO DETECTOR DISTANCE (MM) (STARTING)",
     "Enter approximate sample to detector distance (mm)", gs_form_real, 0.01f, 10000.0f},
    {"WAVELENGTH", "WAVELENGTH (ANGSTROMS) (STARTING)",
     "Enter approximate X-ray wavelength (Angstroms)", gs_form_real, 0.0001f, 10000.0f},
    {"X-PIXEL SIZE", "SIZE OF HORIZONTAL PIXELS (MICRONS)",
     "Enter dimension of pixels horizontally, as displayed (mm)", gs_form_real, 0.01f,
     10000.0f},
    {"Y-PIXEL SIZE", "SIZE OF VERTICAL PIXELS (MICRONS)",
     "Enter dimension of pixels vertically, as displayed (mm)", gs_form_real, 0.01f,
     10000.0f},
    vso_ring_search_fields[0],
    vso_ring_search_fields[1],
    vso_ring_search_fields[2],
    vso_ring_search_fields[3],
    {"REFINE BEAM X/Y", "REFINE X/Y BEAM CENTRE", "Refine x/y beam centre", gs_form_logical,
     0.0f, 0.0f},
    {"REFINE DISTANCE", "REFINE SAMPLE TO DETECTOR DISTANCE", "Refine sample to detector distance",
     gs_form_logical, 0.0f, 0.0f},
    {"REFINE WAVELENGTH", "REFINE X-RAY WAVELENGTH", "Refine x-ray wavelength", gs_form_logical,
     0.0f, 0.0f},
    {"REFINE TILT", "REFINE DETECTOR NON-ORTHOGONALITY", "Refine detector non-orthogonality",
     gs_form_logical, 0.0f, 0.0f},
    {"EXTRA ITERATIONS", "FIT INTERMEDIATE NUMBER OF RINGS",
     "Enter \"YES\" to add extra partialfitting iterations for difficult probl", gs_form_logical,
     0.0f, 0.0f},
};
const std::string form_title[2] = {"CALIBRANT PATTERN REFINEMENT", "OF DISTANCE WAVELENGTH ETC."};
const std::string form_help[2] = {"HELP TEXT TO BE ADDED WHEN OPTION COMPLETE",
                                  "(PRESENTLY UNDER DEVELOPMENT)"};

// The control form on the record's distance, wavelength and pixel sizes;
// false when it was cancelled (nothing changed).
bool control_form(VsoGeometry& g, int& status) {
  CalibrantKept& kept = vso_calibrant_kept();
  VsoCalibrantSettings& s = kept.settings;
  // The stored settings are read for the first form only. Later forms start from the kept values,
  // which each confirmed form updates.
  if (!kept.settings_read) {
    vso_calibrant_settings_read(s, status);
    kept.settings_read = true;
  }
  // The three arrays run parallel to form_fields: a value sits at its field's index in the array
  // of its type, and the other slots are fillers. Thus num_sections is integers[4],
  // reject_outliers logicals[5] and reject_limit reals[6]. Moving a field means changing both
  // these lists and the copies back below.
  int integers[13] = {0, 0, 0, 0, s.num_sections};
  bool logicals[13] = {false, false, false, false, false, s.reject_outliers, false,
                       s.full_info, s.refine_beam, s.refine_distance, s.refine_wavelength,
                       s.refine_tilt, s.extra_iterations};
  // The record holds metres, the form shows mm, Angstroms and microns: a distance of 0.25 becomes
  // 250, a wavelength of 1.0e-10 becomes 1 and a pixel of 1.0e-4 becomes 100. The divisions below
  // must mirror these factors.
  float reals[13] = {g.distance * 1000.0f, g.wavelength * 1.0e10f, g.x_pixel_size * 1.0e6f,
                     g.y_pixel_size * 1.0e6f, 0.0f, 0.0f, s.reject_limit};
  // Neither the record nor the kept settings have been written from the form yet, which is what
  // makes a cancel leave both as they were.
  if (!vso_control_form(form_title, form_help, form_fields, integers, logicals, reals, status))
    return false;
  // The test is made in metres, the unit of the record. A refused value leaves the earlier one in
  // place, while the rest of the form is still taken and counts as confirmed.
  if (vso_geometry_length_usable(VsoGeometryValue::sample_distance, reals[0] / 1000.0f, status))
    g.distance = reals[0] / 1000.0f;
  if (vso_geometry_length_usable(VsoGeometryValue::wavelength, reals[1] / 1.0e10f, status))
    g.wavelength = reals[1] / 1.0e10f;
  g.x_pixel_size = reals[2] / 1.0e6f;
  g.y_pixel_size = reals[3] / 1.0e6f;
  s.num_sections = integers[4];
  s.reject_outliers = logicals[5];
  s.reject_limit = reals[6];
  s.full_info = logicals[7];
  s.refine_beam = logicals[8];
  s.refine_distance = logicals[9];
  s.refine_wavelength = logicals[10];
  s.refine_tilt = logicals[11];
  s.extra_iterations = logicals[12];
  // Stored at confirmation, before any click or fit, so the choices persist even when the
  // refinement then fails.
  vso_calibrant_settings_write(s, status);
  return true;
}

// ---- The clicks, the messages and the screen of the refinement.

struct Instruction {
  // Compared for equality with the chosen name after its trailing blanks are cut, so the spelling
  // must match that name exactly.
  const char* calibrant;
  const char* line_1;
  const char* line_2;
};
const Instruction instructions[] = {
    {"ALUMINA (Al2O3)", "Click on three or more coordinates on the 1 0 -2",
     "reflection ring (the closest to the centre)."},
    {"LANTHANUM HEXABORIDE", "Click on three or more coordinates on the 100",
     "reflection ring (the closest to the centre)."},
    {"PARAFFIN WAX", "Click on three or more coordinates on the first",
     "reflection ring (the closest to the centre)."},
    {"SODIUM CHLORIDE", "Click on three or more coordinates on the 200",
     "reflection ring (the second from the centre)."},
};
// Serves every name without a row above, including a calibrant read from the user's own file.
const Instruction other_instruction = {"", "Click on three or more coordinates on the 111",
                                       "reflection ring (the closest to the centre)."};

const std::string too_far_lines[6] = {
    "WARNING: The calculated sample to detector distance (given the initial",
    "         estimate of the wavelength)  is  too different from  the user",
    "\t estimate of  the wavelength.  Please check the initial values",
    "         of  both the distance and the wavelength and alter them using",
    "         the graphical entry form. Also check that you are using the",
    "         correct ring."};

// The screen of the refinement: its drawings over the displayed image,
// made only while the window can be drawn in.
class CalibrantScreen final : public VsoCalibrantView {
 public:
  // The data set is held by reference and must outlive the screen; the pixel sizes are copied and
  // stay those confirmed in the form.
  CalibrantScreen(const VsoDataSet& current, float px, float py) : c_(current), px_(px), py_(py) {}

  // Without a drawable window this does nothing and leaves status alone, so the refinement runs on
  // unseen.
  void ring(float x, float y, float r1, float r2, float angle, int colour, int& status) override {
    if (dg_window_drawable()) vso_ellipse(px_, py_, x, y, r1, r2, angle, colour, status);
  }
  void points(const VsoComRings& rings, int num_rings, int& status) override {
    if (!dg_window_drawable()) return;
    // The coordinates go as flat arrays, one row per ring; counts tells how many entries at the
    // front of each row are points.
    vso_tiltdisplay(px_, py_, vso_max_ring_points, vso_max_rings, num_rings, rings.counts,
                    &rings.x[0][0], &rings.y[0][0], status);
  }
  void redraw(int& status) override { vso_redraw_image(c_, status); }
  void prompt(const std::string& line, int& status) override {
    const std::string lines[1] = {line};
    gs_fprompt(lines, status);
  }
  void update(int& status) override {
    if (dg_window_drawable()) gs_update(status);
  }

 private:
  const VsoDataSet& c_;
  float px_, py_;
};

// ---- What the user is told of each outcome that stores nothing.

using Refinement = VsoCalibrantRefinement;

// Radians to the nearest whole degree: 0.5 gives 28.65 and so 29, while 0.008 gives 0.46 and so 0.
long degrees_of(double span) { return std::lround(span * 180.0 / 3.14159265358979); }

// The span stays 0 when the clicks coincide or no closed-form circle passes through them, which
// selects the second wording; so does an arc that rounds to 0 degrees. A span of 0.35 is reported
// as 20 degrees.
void tell_ring_undefined(const Refinement& r, float, int& status) {
  const long degrees = degrees_of(r.clicked_span());
  const std::string lines[2] = {
      "WARNING: The coordinates do not define the first ring; spread them along it",
      degrees > 0 ? "(they span " + std::to_string(degrees) +
                        " degrees of it: too short an arc to fix a circle)"
                  : "(they lie on one spot or on a line)"};
  gs_fwarning(lines, status);
}

// The refinement ends this way when a search leaves fewer than 5 points on ring 1. A count of 0
// gets its own wording.
void tell_no_ring_found(const Refinement& r, float, int& status) {
  const int found = r.first_ring_points();
  const std::string lines[2] = {
      found == 0 ? "WARNING: No ring was found about the coordinates: check the"
                 : "WARNING: Only " + std::to_string(found) +
                       " points were found on ring 1, too few to fit: check the",
      "mask, the ring's intensity or the number of sections"};
  gs_fwarning(lines, status);
}

// Here ring 1 had points enough, but the circle through them was less certain than the half-width
// of the search band. The scatter of the points counts in that test as well as the arc, so no
// fixed number of degrees decides it.
void tell_arc_too_short(const Refinement& r, float, int& status) {
  const std::string lines[2] = {
      "WARNING: Ring 1 shows over " + std::to_string(degrees_of(r.first_ring_span())) +
          " degrees only: too short an arc to fix the",
      "beam centre; a ring that shows more of its circle is needed"};
  gs_fwarning(lines, status);
}

// A fit needs more points than quantities refined. With the centre (2), the distance (1) and the
// tilt (2) refined and the wavelength held, 5 points are still too few.
void tell_rings_lost(const Refinement&, float, int& status) {
  const std::string lines[2] = {
      "WARNING: The rings predicted from ring 1 hold too few points to fit: the start",
      "is too far off, or ring 1 shows too little of its circle to place the others"};
  gs_fwarning(lines, status);
}

// Reached when a pass does not settle although its rings were not lost.
void tell_fit_failed(const Refinement&, float, int& status) {
  vso_warning_box("WARNING: The geometry fit gave no finite values; nothing is stored", status);
}

// The refusal in the words of the judgement of the rings' residuals.
void tell_judgement(const Refinement& r, float pixel, int& status) {
  // One function serves three outcomes, because the judgement is passed on whole and the wording
  // is left to vso_warn_ring_fit.
  vso_warn_ring_fit(r.judgement(), pixel, status);
}

// The distance estimated from ring 1 must lie within 0.8 to 1.2 of the given one: a start of 250
// mm admits about 200 to 300 mm. A first ring without a cone at the start wavelength counts as
// distance 0 and also ends here.
void tell_start_too_poor(const Refinement&, float, int& status) {
  for (const std::string& line : too_far_lines) io_write(line, status);
  vso_warning_box("WARNING: Too poor initial values for distance and wavelength", status);
}

// All the functions share one signature so that they fit in a table; several ignore the refinement
// or the pixel size.
struct OutcomeLines {
  VsoCalibrantOutcome outcome;
  void (*tell)(const Refinement& refinement, float pixel, int& status);
};
// The outcomes refined and failed have no row and fall through to the test after the loop in
// vso_calibrant. A new outcome without a row would end the call there with no message.
const OutcomeLines outcome_lines[] = {
    {VsoCalibrantOutcome::ring_undefined, tell_ring_undefined},
    {VsoCalibrantOutcome::no_ring_found, tell_no_ring_found},
    {VsoCalibrantOutcome::arc_too_short, tell_arc_too_short},
    {VsoCalibrantOutcome::rings_lost, tell_rings_lost},
    {VsoCalibrantOutcome::fit_failed, tell_fit_failed},
    {VsoCalibrantOutcome::residual_too_large, tell_judgement},
    {VsoCalibrantOutcome::centre_unfixed, tell_judgement},
    {VsoCalibrantOutcome::tilt_unfixed, tell_judgement},
    {VsoCalibrantOutcome::start_too_poor, tell_start_too_poor},
};

// ---- The steps of the dialogue.

// The calibrant chosen and its d-spacings kept; false (nothing kept) when
// none was chosen or its file gave none.
bool choose_calibrant(VsoDataSet& current, VsoDataSet& memory, std::string& chosen,
                      int& status) {
  std::string name;
  vso_inp_calibrant(true, current, memory, name, status);
  if (status != st_good_value) return false;
  // Cuts trailing blanks. For an all-blank name the search returns npos, adding 1 wraps it to 0,
  // and the empty result is treated as a cancel.
  chosen = name.substr(0, name.find_last_not_of(' ') + 1);
  if (chosen == "CANCEL" || chosen.empty()) return false;
  CalibrantKept& kept = vso_calibrant_kept();
  // A name with a built-in table uses it; any other name leads to the user's own d-spacings.
  if (const VsoCalibrantTable* table = vso_calibrant_table(chosen)) {
    kept.count = table->count;
    std::copy(table->d_spacings, table->d_spacings + table->count, kept.d_spacings);
  } else {
    int cancel = 0, n = 0;
    // Read into a local buffer first, so a cancel, a failure or an empty list leaves the kept
    // d-spacings of the previous calibrant intact.
    float values[vso_max_dspacings] = {};
    vso_calibrant_user(vso_max_dspacings, cancel, n, values, status);
    if (status != st_good_value) return false;
    if (cancel != 0) {
      vso_redraw_image(current, status);
      return false;
    }
    // A file without a single d-spacing gives no ring to click on.
    if (n < 1) {
      vso_warning_box("WARNING: No D-spacings in the calibrant file", status);
      vso_redraw_image(current, status);
      return false;
    }
    kept.count = n;
    std::copy(values, values + n, kept.d_spacings);
  }
  kept.name = chosen;
  return true;
}

// Three or more points clicked on the first ring of the calibrant, into
// cx, cy; their number, or 0 when there are fewer or the input was left.
int click_first_ring(const VsoDataSet& current, const std::string& chosen, float* cx, float* cy,
                     int& status) {
  vso_redraw_image(current, status);
  const Instruction* ins = &other_instruction;
  for (const Instruction& i : instructions)
    if (chosen == i.calibrant) ins = &i;
  const std::string help[7] = {ins->line_1,
                               ins->line_2,
                               "If 3 or 4 coordinates are entered a circle",
                               "will fitted, otherwise an ellipse will be",
                               "fitted. If there are more coordinates than",
                               "fitted variables, then an estimate of the",
                               "positional error will be produced."};
  GsPointsInput input;
  input.mask_display = true;
  input.spyglass = true;
  // The refinement matches the clicked ring to the first d-spacing of the table, so the ring asked
  // for must be that entry. For sodium chloride this is the second ring seen, not the innermost.
  input.prompt = chosen == "SODIUM CHLORIDE" ? "CLICK ON THE 200 (SECOND) SAMPLE RING (>=3)"
                                             : "INPUT COORDINATES ON INNER SAMPLE RING (>=3)";
  input.help = help;
  // The caller's cx and cy hold exactly this many entries.
  input.max_points = max_clicks;
  int clicks = 0;
  gs_inps_fcoordinates(current, input, clicks, cx, cy, status);
  // Leaving the input is kept apart from a failure: it gets its own status handling, and the 0
  // tells the caller to stop.
  if (status == st_escape_value) {
    st_def_system(status);
    return 0;
  }
  if (status != st_good_value) return 0;
  // A circle has three unknowns. The refinement would answer fewer points with an error status, so
  // they are caught here with a warning instead.
  if (clicks < 3) {
    vso_warning_box("WARNING: Less than three coordinates input", status);
    return 0;
  }
  return clicks;
}

// The refined values the record takes: the centre only when it was
// refined.
void take_refined(const VsoGeometry& refined, bool refine_beam, VsoGeometry& g) {
  g.distance = refined.distance;
  g.wavelength = refined.wavelength;
  if (refine_beam) {
    g.x_beam = refined.x_beam;
    g.y_beam = refined.y_beam;
  }
  // Both angles are in radians.
  g.tilt_rotation = refined.tilt_rotation;
  g.tilt_angle = refined.tilt_angle;
}

}  // namespace

// Early exits differ in what they leave behind. After a confirmed form, its distance, wavelength
// and pixel sizes stay in the record and its settings stay stored, even if the clicks or the
// refinement then fail. The refined geometry and the polarisation are written only at the very
// end.
void vso_calibrant(VsoDataSet& current, VsoDataSet& memory, VsoGeometry& geometry,
                   float detector_gain, float& polarisation, int& status) {
  constexpr const char* position = "Subroutine VSO_CALIBRANT V0.27";
  VsoDataSet& c = current;
  VsoGeometry& g = geometry;
  // The record's pixel sizes are the data's, here and as the form edits
  // them; the centre, a pixel position, needs no conversion either way.
  g.x_pixel_size = c.x_pixel_size;
  g.y_pixel_size = c.y_pixel_size;
  // The pixel sizes above are taken over even when the call arrives with a bad status.
  if (st_bad(position, status)) return;
  if (vso_refused_region(c, position, status)) return;

  // The distance and wavelength the keys hold are the start values; the
  // refined ones are stored over them.
  vso_geometry_load_value(g, VsoGeometryValue::wavelength, status);
  vso_geometry_load_value(g, VsoGeometryValue::sample_distance, status);
  if (status != st_good_value) return;

  std::string chosen;
  if (!choose_calibrant(current, memory, chosen, status)) return;
  const bool confirmed = control_form(g, status);
  // Copied back before the cancel is looked at, which is harmless because a cancelled form leaves
  // the record's sizes equal to the data's.
  c.x_pixel_size = g.x_pixel_size;
  c.y_pixel_size = g.y_pixel_size;
  if (!confirmed) {
    if (status == st_good_value) vso_redraw_image(c, status);
    return;
  }
  const float px = g.x_pixel_size, py = g.y_pixel_size;
  float cx[max_clicks] = {}, cy[max_clicks] = {};
  const int clicks = click_first_ring(c, chosen, cx, cy, status);
  // Zero covers an escape, a failure and too few clicks; a warning, where one is due, has already
  // been given.
  if (clicks == 0) return;

  // The refinement, from the clicks on the record.
  const CalibrantKept& kept = vso_calibrant_kept();
  VsoCalibrantWork work;
  work.image = &c;
  // A view of the kept array, not a copy, so the kept d-spacings must not change while the
  // refinement runs.
  work.d_spacings = std::span<const float>(kept.d_spacings, static_cast<std::size_t>(kept.count));
  // These two calibrants are searched with a band half-width of 1/16 of the first ring's radius
  // instead of 1/8: for a radius of 40 mm, 2.5 mm instead of 5 mm.
  work.narrow_band = chosen == "PARAFFIN WAX" || chosen == "SODIUM CHLORIDE";
  work.detector_gain = detector_gain;
  work.settings = kept.settings;
  CalibrantScreen screen(c, px, py);
  // The refinement holds a pointer to the screen, so the screen is declared first and outlives it.
  VsoCalibrantRefinement refinement(work, &screen);
  // Worked on as a copy, so that the caller's value changes only once the geometry has been
  // stored.
  float refined_polarisation = polarisation;
  const VsoCalibrantOutcome outcome =
      refinement.refine(g, std::span<const float>(cx, static_cast<std::size_t>(clicks)),
                        std::span<const float>(cy, static_cast<std::size_t>(clicks)),
                        refined_polarisation, status);
  // The pixel passed on is the mean of the two sizes: 100 and 120 microns give 110.
  for (const OutcomeLines& o : outcome_lines)
    if (o.outcome == outcome) return o.tell(refinement, 0.5f * (px + py), status);
  // A failed outcome arrives here with its status set and ends without a message from this
  // function.
  if (outcome != VsoCalibrantOutcome::refined || status != st_good_value) return;

  // The record takes the refined geometry and is stored whole: a held centre
  // too, since the distance and tilt stored hold only about it.
  take_refined(refinement.geometry(), work.settings.refine_beam, g);
  vso_geometry_store_all(g, status);
  // If storing fails, the record in memory already has the refined geometry, but the polarisation
  // keeps its old value.
  if (status != st_good_value) return;
  polarisation = refined_polarisation;
}
