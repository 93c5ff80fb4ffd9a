// TILT: beam centre and detector tilt refined from the shapes of powder
// rings, with its control form and terminal prompts.
#include "diffraction/calibrant/tilt_centre.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "diffraction/beam_centre/circle_fits.h"
#include "diffraction/calibrant/powder_ring_fit.h"
#include "diffraction/calibrant/refinement_entry.h"
#include "diffraction/calibrant/ring_display.h"
#include "diffraction/calibrant/ring_input.h"
#include "diffraction/calibrant/ring_reports.h"
#include "diffraction/calibrant/ring_residuals.h"
#include "diffraction/calibrant/ring_search.h"
#include "diffraction/diffraction_kept.h"
#include "diffraction/geometry/geometry_form.h"
#include "io_menus/geometry_prompts.h"
#include "services/geometry_record.h"
#include "formats/codecs/fixed_fields.h"
#include "graphics/workstations.h"
#include "gui/forms.h"
#include "gui/graphics_open.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/value_input.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

constexpr float pi_f = vso_pi;
constexpr float most_start_tilt = 0.17453292f;  // 10 degrees

// An escape ends the operation with the status good.
void reset_escape(int& status) {
  if (status == st_escape_value) st_def_system(status);
}

// ---- The control form and the terminal prompts.

const std::string form_title[2] = {"TILT / BEAM CENTRE REFINEMENT", "(FITTING TO POWDER RINGS)"};

const std::string form_help[111] = {
    "TILT Command Form Help",
    "",
    "\"TILT\" finds the beam centre and the angles by",
    "which the detector is tilted away from being",
    "orthogonal to the direct beam, from the shapes",
    "of the powder rings recorded in the image.",
    "",
    "Only the selected region of the data is used,",
    "and masked-off pixels are always ignored.",
    "",
    "First an approximate beam centre is defined by",
    "one of a choice of methods. It defines the",
    "search region about one strong, well defined",
    "powder ring, which should lie wholly inside the",
    "data region. The width of the search band",
    "either side of the ring is then clicked.",
    "",
    "Other rings may be added by clicking on them.",
    "One ring is enough, but two or more give a",
    "better result; complete rings at high angles",
    "carry the most weight in the fit.",
    "",
    "The search band about each ring should hold the",
    "whole width of the ring profile, with a little",
    "background either side, but no part of another",
    "ring. A double ring lying wholly within the band",
    "can still be used.",
    "",
    "A best fit circle and then a best fit ellipse",
    "are found for the first ring. The centres of",
    "the ring profiles in azimuthal sections are",
    "then worked out again for all the rings, and",
    "the beam centre and the tilt are refined,",
    "together with a 2-theta angle for each ring.",
    "Out-lying positions may be rejected, and the",
    "fit is then repeated without them.",
    "",
    "A set of ellipses can be formed by two",
    "different combinations of beam centre and tilt",
    "which cannot be told apart from the shapes of",
    "the rings. The answer is unique only when the",
    "beam centre or the tilt is held fixed. When",
    "both are refined, both solutions are given and",
    "you are asked to choose one of them (the",
    "position of the beam-stop may tell which is",
    "right). The fitted 2-theta angles are the same",
    "for both solutions.",
    "",
    "The solution chosen is returned as the beam",
    "centre, the tilt plane rotation and the tilt",
    "angle of the experimental geometry, and is used",
    "by later integrations.",
    "",
    "Each position found on a ring is marked on the",
    "image, so that rings which are poorly defined,",
    "or positions on other rings, can be seen.",
    "",
    "The fields of the form:",
    "",
    "ANGULAR SECTIONS: The number of equal angle",
    "   sections into which each ring is divided.",
    "   The radial profile of each section gives",
    "   one ring position: the centre of gravity",
    "   of the profile, at the mean angle of the",
    "   section. More sections give more",
    "   positions, each from fewer pixels.",
    "",
    "REJECT OUTLIERS: \"YES\" to remove positions",
    "   which lie too far from the fitted rings,",
    "   and to fit again without them.",
    "",
    "REJECT LIMIT: The distance from the fitted",
    "   ring, in standard deviations, beyond",
    "   which a position is rejected. With fewer",
    "   than about 200 positions a limit of about",
    "   three is suitable; with more positions a",
    "   higher limit may be used.",
    "",
    "FULL INFO: \"YES\" to output the results of",
    "   each step of the refinement in the",
    "   terminal window.",
    "",
    "REFINE BEAM: \"YES\" to refine the position of",
    "   the beam centre. A centre which is known",
    "   well, for example from the mark of the",
    "   direct beam through a semi-transparent",
    "   beam-stop, is better held fixed.",
    "",
    "REFINE TILT: \"YES\" to refine the rotation",
    "   of the tilt plane and the tilt angle.",
    "   \"NO\" holds both angles at their present",
    "   values.",
    "",
    "The sample to detector distance is held at",
    "its present value; it may be changed in the",
    "geometry form shown before this one.",
    "",
    "The fitting reports, when \"FULL INFO\" is",
    "\"YES\", give the ellipse fitted to the first ring,",
    "the positions found on every ring, and for each",
    "solution the beam centre, the 2-theta angle of",
    "each cone, the tilt and the estimated error of a",
    "position.",
    "",
    "Click on \"O.K.\" to go on with the values",
    "shown, or on \"CANCEL\" to leave without any",
    "change.",
    "",
    "----------------",
    "END OF HELP TEXT",
    "----------------",
};

const VsoFormField form_fields[6] = {
    vso_ring_search_fields[0],
    vso_ring_search_fields[1],
    vso_ring_search_fields[2],
    vso_ring_search_fields[3],
    {"REFINE BEAM", "FIND BEST FIT BEAM CENTRE", "Enter \"YES\" to refine beam centre position",
     gs_form_logical, 0.0f, 0.0f},
    {"REFINE TILT", "FIND BEST DETECTOR TILT ANGLES",
     "Enter \"YES\" to refine angle of detector tilt", gs_form_logical, 0.0f, 0.0f},
};

// The control form; false when it was cancelled (nothing changed).
bool control_form(int& status) {
  VsoTiltControl& s = vso_diffraction_kept().tilt;
  int integers[6] = {s.num_sections};
  bool logicals[6] = {false, s.reject_outliers, false, s.full_info, s.refine_beam, s.refine_tilt};
  float reals[6] = {0.0f, 0.0f, s.reject_limit};
  if (!vso_control_form(form_title, form_help, form_fields, integers, logicals, reals, status))
    return false;
  s.num_sections = integers[0];
  s.reject_outliers = logicals[1];
  s.reject_limit = reals[2];
  s.full_info = logicals[3];
  s.refine_beam = logicals[4];
  s.refine_tilt = logicals[5];
  return true;
}

const std::string yes_no[1] = {"Enter \"YES\" or \"NO\""};

const std::string sections_help[5] = {
    "Each powder ring is divided into this number of equal angle sections.",
    "The radial profile of each section gives one coordinate: the centre of",
    "gravity of the profile at the mean angle of the section.",
    "These coordinates are fitted to find the beam centre and the tilt of",
    "the detector."};
const std::string sections_error[1] = {"Enter an integer within the given range"};
const std::string reject_help[3] = {
    "Coordinates which lie more than a given number of standard deviations",
    "radially from the fitted rings may be removed, and the fit repeated",
    "without them."};
const std::string limit_help[3] = {
    "The number of standard deviations from the fitted rings beyond which a",
    "coordinate is rejected. For fewer than about 200 coordinates a limit of",
    "three standard deviations is recommended."};
const std::string limit_error[1] = {"Enter a real value within the given range"};
const std::string info_help[1] = {"YES: if you want step by step diagnostics information"};
const std::string beam_help[3] = {
    "A beam centre which is known well (for instance from the mark of the",
    "direct beam through a semi-transparent beam-stop) is better not refined.",
    "\"YES\" refines the beam centre with the tilt."};
const std::string tilt_help[2] = {"\"YES\" refines the tilt plane rotation and the tilt angle.",
                                  "\"NO\" keeps the tilt angles constant."};
const std::string distance_help[3] = {
    "The sample to detector distance is best kept fixed at first, and then",
    "refined together with the beam centre and the tilt on a second pass.",
    "\"YES\" refines the distance."};

// The terminal road's settings, before any click.
void terminal_settings(float& distance, float& x_pixel_size, float& y_pixel_size, int& status) {
  VsoTiltControl& s = vso_diffraction_kept().tilt;
  io_write("", status);
  io_write("WARNING: This is a development routine, user prompts are likely to change", status);
  io_write("", status);
  vso_inp_sampledistance(false, distance, status);
  vso_inp_pixelsizes(false, x_pixel_size, y_pixel_size, status);
  io_inpi(true, 10, 360, true, "NUMBER OF ANGULAR SECTIONS", sections_help, sections_error,
          s.num_sections, status);
  io_inpl(false, false, true, true, "REJECT OUTLYING COORDINATES", reject_help, yes_no,
          s.reject_outliers, status);
  if (s.reject_outliers)
    io_inpr(true, 1.0f, 10.0f, true, "REJECT LIMIT (NUMBER OF STANDARD DEVIATIONS)", limit_help,
            limit_error, s.reject_limit, status);
  io_inpl(false, false, true, true, "FULL ALGORITHM INFORMATION", info_help, yes_no, s.full_info,
          status);
  io_write("INFO: Control passed to graphics window", status);
}

void terminal_refine_flags(int& status) {
  VsoTiltControl& s = vso_diffraction_kept().tilt;
  io_inpl(false, false, true, true, "REFINE BEAM CENTRE", beam_help, yes_no, s.refine_beam,
          status);
  io_inpl(false, false, true, true, "REFINE DETECTOR TILT", tilt_help, yes_no, s.refine_tilt,
          status);
  io_inpl(false, false, true, true, "REFINE SAMPLE DISTANCE", distance_help, yes_no,
          s.refine_distance, status);
}

// ---- The refinement.

// One fitted solution: the detector it holds (the centre in metres) with
// the ring angles, its error, and how its residual compares with the
// scatter of its points.
struct Solution {
  VsoRingCones cones;
  float error = 0.0f;
  VsoFitScatter scatter;
};

// What the settings ask the powder-ring fit.
VsoPowderFitControl fit_control(const VsoTiltControl& s, float detector_gain) {
  VsoPowderFitControl c;
  c.full_info = s.full_info;
  c.weighted = s.weighted;
  c.detector_gain = detector_gain;
  c.reject_outliers = s.reject_outliers;
  c.reject_limit = s.reject_limit;
  c.refine_beam = s.refine_beam;
  c.refine_distance = s.refine_distance;
  c.refine_tilt = s.refine_tilt;
  return c;
}

// How the solution's fit stands against its points (unweighted).
VsoFitScatter judge(const VsoComRings& rings, int num_rings, const Solution& sol,
                    const VsoPowderFitControl& control, int& status) {
  float parameters[vso_powder_most_parameters] = {};
  int constraints[vso_powder_most_parameters] = {};
  float scales[vso_powder_most_parameters] = {};
  const int npar =
      vso_powder_parameters(control, sol.cones, num_rings, parameters, constraints, scales);
  const VsoRingFitData data{&rings, num_rings, false, 1.0f, nullptr};
  return vso_judge_ring_fit(vso_funpowder, data, npar, constraints, scales, parameters,
                            {2, -1, 3, 4},
                            status);
}

// (rho, tau) and (rho -+ pi, -tau) give the same detector: the rotation
// is brought once towards -pi..pi.
void fold_rotation(VsoRingCones& g) {
  if (g.tilt_rotation > pi_f) {
    g.tilt_rotation -= pi_f;
    g.tilt_angle = -g.tilt_angle;
  } else if (g.tilt_rotation < -pi_f) {
    g.tilt_rotation += pi_f;
    g.tilt_angle = -g.tilt_angle;
  }
}

// The start tilt from the first ring's ellipse, at most 10 degrees; a
// ratio above 1 (or none, for a radius of 0) gives the most.
float start_tilt(float radius_1, float radius_2) {
  const float ratio = radius_2 / radius_1;
  if (!(ratio <= 1.0f)) return most_start_tilt;
  return std::min(std::acos(std::max(ratio, -1.0f)), most_start_tilt);
}

const std::string two_solution_lines[6] = {
    "INFO: In the absence of any other information, there are two equally",
    "      valid solutions to the tilt angle and beam centre which could",
    "      have formed a powder ring on an inclined detector. Theoretically",
    "      these should both give the same goodness of fit, so both solutions",
    "      are output. If the position of the beam-stop is known, then the",
    "      \"correct\" solution may be selected."};

// The refinement on the record; the pixel sizes are those of `current`.
// What the refinement starts from: the first ring's ellipse (its centre,
// radii and axis angle, metres and radians), the half width of the rings'
// search band and the rings' radii, in metres of the pixel sizes it works
// with.
struct TiltStart {
  float px = 0.0f, py = 0.0f;
  float xc = 0.0f, yc = 0.0f, r1 = 0.0f, r2 = 0.0f, axis_angle = 0.0f, half_width = 0.0f;
  int num_rings = 0;
  float radii[vso_max_rings] = {};
};

// The questions of TILT: the settings (at the terminal, or the geometry and
// control forms), the first ring's ellipse, the rings' radii and, at the
// terminal, what to refine; false when they were left or refused (nothing
// to refine, no pixel size).
bool ask_tilt_start(bool gui, VsoDataSet& c, VsoGeometry& geometry, TiltStart& t, int& status) {
  VsoTiltControl& s = vso_diffraction_kept().tilt;
  if (!gui) {
    terminal_settings(geometry.distance, c.x_pixel_size, c.y_pixel_size, status);
    if (status != st_good_value) {
      reset_escape(status);
      return false;
    }
  } else {
    VsoGeometry& g = geometry;
    vso_gui_geometry(c.x_pixel_size, c.y_pixel_size, g.distance, g.wavelength, g.x_beam,
                     g.y_beam, g.tilt_rotation, g.tilt_angle, status);
    if (status == st_escape_value) {
      st_def_system(status);
      vso_redraw_image(c, status);
      return false;
    }
    if (status != st_good_value) return false;
    if (!control_form(status)) {
      if (status == st_good_value) vso_redraw_image(c, status);
      return false;
    }
  }
  t.px = c.x_pixel_size;
  t.py = c.y_pixel_size;
  if (!(t.px > 0.0f) || !(t.py > 0.0f)) {
    io_write("WARNING: The pixel sizes must be above zero", status);
    return false;
  }
  // The centre in metres of the pixel sizes the refinement works with, so
  // that it comes back to the same pixel when it is not refined.
  t.xc = geometry.x_beam * t.px;
  t.yc = geometry.y_beam * t.py;

  int cancel = 0;
  vso_inp_ellipse(s.full_info, c, t.px, t.py, cancel, t.xc, t.yc, t.r1, t.r2, t.axis_angle,
                  t.half_width, status);
  if (cancel != 0 || status != st_good_value) {
    reset_escape(status);
    return false;
  }
  VsoDataSet shown = c;
  shown.x_pixel_size = t.px;
  shown.y_pixel_size = t.py;
  vso_inpradia(shown, s.full_info, t.px, t.py, t.xc, t.yc, t.r1, t.r2, t.axis_angle,
               t.half_width, vso_max_rings, t.num_rings, t.radii, status);
  if (status != st_good_value) {
    reset_escape(status);
    return false;
  }
  const std::string back[1] = {"CONTROL RETURNED TO TERMINAL WINDOW"};
  gs_fprompt(back, status);
  gs_update(status);

  if (!gui) {
    terminal_refine_flags(status);
    if (status != st_good_value) {
      reset_escape(status);
      return false;
    }
  }
  if (!s.refine_beam && !s.refine_tilt && !s.refine_distance) {
    io_write("WARNING: There is nothing left to refine !!!", status);
    if (gui) vso_warning_box("NOTHING LEFT TO REFINE !!!", status);
    return false;
  }
  return true;
}

// The refinement from the start: with the centre refined, the ellipse
// fitted to the first ring's points is the start; then every ring is
// searched and fitted from the two mirror starts (tilts of either sign
// about the first ring's major axis, from the same start centre) when
// both the centre and the tilt are refined, else from one; each solution
// judged on the points it was fitted to. Returns the number of solutions,
// 0 when there is none (too few points on the first ring, a bad status).
int fit_solutions(bool gui, const VsoDataSet& c, const VsoGeometry& geometry, float detector_gain,
                  TiltStart& t, VsoComRings& rings, Solution (&solutions)[2], int& status) {
  const VsoTiltControl& s = vso_diffraction_kept().tilt;
  const float px = t.px, py = t.py;
  const auto search = [&](int n) {
    std::copy(t.radii, t.radii + n, rings.search_radii);
    VsoRingBand band;
    band.x_pixel_size = px;
    band.y_pixel_size = py;
    band.x_beam = t.xc;
    band.y_beam = t.yc;
    band.half_width = t.half_width;
    band.num_sections = s.num_sections;
    band.full_info = s.full_info;
    band.num_rings = n;
    vso_search_rings(c, band, rings, status);
    if (status == st_good_value && dg_window_drawable())
      vso_tiltdisplay(px, py, vso_max_ring_points, vso_max_rings, n, rings.counts,
                      &rings.x[0][0], &rings.y[0][0], status);
  };

  if (s.refine_beam) {
    search(1);
    if (status != st_good_value) return 0;
    if (s.full_info)
      io_write("INFO: Number of acceptable coordinates on first ring = " +
                   fio_field_i(rings.counts[0], 3),
               status);
    // An ellipse needs five points: without them there is no start.
    if (rings.counts[0] < 5) {
      io_write("WARNING: Too few coordinates found on the first ring to fit an ellipse", status);
      if (gui) vso_warning_box("TOO FEW COORDINATES ON THE FIRST RING", status);
      return 0;
    }
    if (s.full_info) io_write("INFO: Fitting ellipse to centre of gravity coordinates", status);
    float ellipse_error = 0.0f;
    vso_lsqellipse(vso_max_ring_points, rings.counts[0], rings.x[0], rings.y[0], t.xc, t.yc, t.r1,
                   t.r2, t.axis_angle, ellipse_error, status);
    if (status != st_good_value) return 0;
    if (s.full_info)
      vso_tiltinfo(px, py, rings.counts[0], t.xc, t.yc, t.r1, t.r2, t.axis_angle, ellipse_error,
                   status);
  }
  const int num_rings = t.num_rings;
  search(num_rings);
  if (status != st_good_value) return 0;

  // The second is fitted to the points the first one's rejection left.
  const int count = s.refine_beam && s.refine_tilt ? 2 : 1;
  const VsoPowderFitControl control = fit_control(s, detector_gain);
  for (int k = 0; k < count; ++k) {
    Solution& sol = solutions[k];
    VsoRingCones& g = sol.cones;
    g.distance = geometry.distance;
    for (int r = 0; r < num_rings; ++r)
      g.two_thetas[r] = std::atan2(t.radii[r], geometry.distance);
    if (s.refine_tilt) {
      g.tilt_rotation = t.axis_angle;
      g.tilt_angle = k == 0 ? start_tilt(t.r1, t.r2) : -start_tilt(t.r1, t.r2);
    } else {
      g.tilt_rotation = geometry.tilt_rotation;
      g.tilt_angle = geometry.tilt_angle;
    }
    g.x_beam = t.xc;
    g.y_beam = t.yc;
    if (s.refine_beam) {
      g.x_beam = t.xc - 2.0f * (t.r1 - t.r2) * std::cos(g.tilt_rotation);
      g.y_beam = t.yc - 2.0f * (t.r1 - t.r2) * std::sin(g.tilt_rotation);
    }
    if (s.full_info) {
      io_write("", status);
      io_write(k == 0 ? "INFO: Fitting powder rings to centre of gravity coordinates"
                      : "INFO: Alternative fit of powder rings to centre of gravity coordinates",
               status);
    }
    vso_fitpowder(control, rings, num_rings, g, sol.error, status);
    if (status != st_good_value) return 0;
    if (s.full_info) {
      io_write("INFO: Fit of powder ring to inclined detector", status);
      vso_tilt2info(px, py, 0, num_rings, g.x_beam, g.y_beam, g.two_thetas, g.tilt_rotation,
                    g.tilt_angle, sol.error, status);
    }
    // Judged on the points it was fitted to: the next fit may reject some.
    sol.scatter = judge(rings, num_rings, sol, control, status);
    if (status != st_good_value) return 0;
  }
  for (Solution& sol : solutions) fold_rotation(sol.cones);
  return count;
}

// The solutions told, and the one chosen (asked for when there are two)
// stored in the record when its fit fits its points and they fix its
// centre and tilt; when neither does, there is nothing to choose.
void choose_solution(bool gui, const TiltStart& t, const Solution (&solutions)[2], bool two,
                     VsoGeometry& geometry, int& status) {
  const float px = t.px, py = t.py;
  const int num_rings = t.num_rings;
  io_write("", status);
  if (two) {
    for (const std::string& line : two_solution_lines) io_write(line, status);
    io_write("", status);
    io_write("INFO: SOLUTION 1", status);
  } else {
    io_write("INFO: SOLUTION", status);
  }
  const auto report = [&](const Solution& sol) {
    const VsoRingCones& g = sol.cones;
    vso_tilt2info(px, py, 0, num_rings, g.x_beam, g.y_beam, g.two_thetas, g.tilt_rotation,
                  g.tilt_angle, sol.error, status);
  };
  report(solutions[0]);
  if (two) {
    io_write("", status);
    io_write("INFO: SOLUTION 2", status);
    report(solutions[1]);
  }
  const float pixel = 0.5f * (px + py);
  const auto stored = [&](const Solution& sol) {
    return sol.scatter.fits() && sol.scatter.fixes_centre(pixel) && sol.scatter.fixes_tilt(pixel);
  };
  const auto refuse = [&](const Solution& sol) {
    vso_warn_ring_fit(sol.scatter, pixel, status);
  };
  if (!stored(solutions[0]) && (!two || !stored(solutions[1]))) return refuse(solutions[0]);
  int chosen = 1;
  if (two) {
    chosen = solutions[0].error <= solutions[1].error ? 1 : 2;
    const std::string hint[1] = {"You can only input \"1\" or \"2\""};
    if (gui) {
      const std::string help[1] = {"Enter \"1\" or \"2\" to choose the solution to save"};
      gs_inpi(true, 1, 2, true, "WHICH SOLUTION (SEE TERMINAL WINDOW)", help, hint, chosen,
              status);
    } else {
      const std::string help[1] = {"Enter \"1\" or \"2\" to chose the solution to save"};
      io_inpi(true, 1, 2, true, "WHICH SOLUTION", help, hint, chosen, status);
    }
    if (status != st_good_value) return reset_escape(status);
  }
  const Solution& result = solutions[std::clamp(chosen, 1, 2) - 1];
  if (!stored(result)) return refuse(result);
  geometry.tilt_rotation = result.cones.tilt_rotation;
  geometry.tilt_angle = result.cones.tilt_angle;
  geometry.x_beam = result.cones.x_beam / px;
  geometry.y_beam = result.cones.y_beam / py;
  geometry.distance = result.cones.distance;
}

void tilt_centre(bool gui, VsoDataSet& current, VsoGeometry& geometry, float detector_gain,
                 int& status) {
  constexpr const char* position = "Subroutine VSO_TILTCENTRE V0.26";
  if (st_bad(position, status)) return;
  if (vso_refused_region(current, position, status)) return;
  TiltStart start;
  if (!ask_tilt_start(gui, current, geometry, start, status)) return;
  const auto points = std::make_unique<VsoComRings>();
  Solution solutions[2];
  const int count =
      fit_solutions(gui, current, geometry, detector_gain, start, *points, solutions, status);
  if (count == 0) return;
  choose_solution(gui, start, solutions, count == 2, geometry, status);
}

}  // namespace

void vso_tiltcentre(bool gui, VsoDataSet& current, VsoGeometry& geometry, float detector_gain,
                    int& status) {
  tilt_centre(gui, current, geometry, detector_gain, status);
  geometry.x_pixel_size = current.x_pixel_size;
  geometry.y_pixel_size = current.y_pixel_size;
}
