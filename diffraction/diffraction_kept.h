// What the diffraction commands keep for the run: the last answers of their
// questions, forms and menus, the integration and cake settings, the
// calculators' values, the calibrant chosen. One record, so a test (or a
// fresh start) can put every default back with one reset.
#pragma once

#include <string>

#include "diffraction/beam_centre/beam_centre_menu.h"
#include "diffraction/calibrant/calibrant_settings.h"
#include "diffraction/calibrant/calibrant_tables.h"
#include "diffraction/calibrant/tilt_centre.h"
#include "diffraction/integration/cake_kept_geometry.h"
#include "diffraction/integration/cake_region.h"
#include "diffraction/integration/distortion_radial.h"
#include "display/interface_items.h"
#include "services/geometry_record.h"
#include "services/pi.h"

struct VsoDiffractionKept {
  // The beam centre menu: the keyboard menu's default and the clicked points.
  struct BeamCentreKept {
    std::string last_choice = "CIRCLE COORDINATES";
    float x[100] = {};
    float y[100] = {};
  };
  BeamCentreKept beam_centre;

  // INTEGRATE.
  struct IntegrateKept {
    int scan_type = 1;
    float maximum_d = 20.0f;
    bool conserve_intensity = false;
    float outer_limit = 0.0f;
    int num_bins = 0;
    float maximum_two_theta = 0.0f;
    bool geometrical_correction = true;
    float scan_bin_width = 0.0f;
    float maximum_q = 0.0f;
  };
  IntegrateKept integrate;

  // The cake screen.
  struct CakeScreenKept {
    bool first_use = true;
    float start_azimuth = 0.0f, end_azimuth = vso_two_pi;  // the whole turn
    float inner_limit = 0.0f, outer_limit = 0.0f;
    bool outline_shown = false;
    bool aspect_answer = false;
  };
  CakeScreenKept cake_screen;

  // DRAW CAKE: a key that is not set leaves the value the previous command
  // drew with.
  struct DrawCake {
    float start_azimuth = 0.0f, end_azimuth = 0.0f;
    float inner_limit = 0.0f, outer_limit = 0.0f;
    VsoGeometry geometry;  // the beam centre
  } draw_cake;

  // The cake integration.
  struct CakeKept {
    int scan_type = 1;
    float maximum_d = 20.0f;
    bool default_1_degree = false;
    bool conserve_intensity = false;
    bool first_use = true;
    int num_azimuthal = 1;
    int num_radial = 1;
    bool geometrical_correction = false;
  };
  CakeKept cake;

  // DIFFRACTION PATTERN: the reciprocal cell, index ranges and output.
  struct {
    float length[3] = {0.02606f, 0.03852f, 0.00148f};
    float theta[3] = {88.34f, 90.275f, 2.8891f};
    float phi[3] = {0.0f, 74.417f, -0.24f};
    int low[3] = {-1, -1, -30}, high[3] = {1, 1, 30};
    bool overlay = true, hard_copy = true;
  } difpattern;

  // POWDER RING (angles in radians): the geometry, over which the keys are
  // read, and the ring.
  struct {
    VsoGeometry geometry{.distance = 0.2f, .wavelength = 1.488e-10f};
    float two_theta = 5.0f * (vso_pi / 180.0f), maximum = 500.0f, width = 2.0f;  // 5 degrees
  } powderring;

  // Bragg's law calculator, in SI units.
  struct BraggKept {
    float wavelength = 1.540614e-10f;
    float two_theta = 0.34906581f;
    float d_spacing = 3.9e-9f;
  };
  BraggKept bragg;

  // The unit cell calculator: the direction, the real and the reciprocal
  // cell (Angstroms, inverse Angstroms, degrees).
  struct CellKept {
    bool real_to_reciprocal = true;
    double real[6] = {86.5, 86.5, 2690.0, 94.6, 88.05, 120.0};
    double reciprocal[6] = {0.02605, 0.03865, 0.001495, 89.515, 85.45, 74.5};
  };
  CellKept cell;

  // The geometry over-ride form's switches, while their keys are absent.
  struct OverrideKept {
    bool wavelength = false, distance = false, pixel_sizes = false;
  };
  OverrideKept override_switches;

  // POWDER DIFFRACTION's last answers.
  struct PowderKept {
    bool change_geometry = false;
    bool equal_angle = true;
    bool distortion = false;
    bool save_pds = true;
  };
  PowderKept powder;

  // R/THETA RE-BINNING's last answers (limits in metres and radians) and
  // whether the first call has set its own bins.
  struct RthetaKept {
    bool change_geometry = false;
    bool equal_angle = true;
    bool conserve = true;
    float maximum_radius = 0.0f;
    float maximum_2theta = 0.0f;
    bool first_call_done = false;
  };
  RthetaKept rtheta;

  // The distortion-corrected scan's spline file, over-loaded value and rows
  // of the distortion evaluated in a block.
  struct DistortionScanKept {
    std::string file_name;
    float overload_value = 99999.5f;
    int block_rows = 25;
  };
  DistortionScanKept distortion_scan;

  // The calibrant and its table, held between calls, and the refinement's
  // settings, read from their keys on its first form of the run.
  struct CalibrantKept {
    std::string name;
    int count = 0;
    float d_spacings[vso_max_dspacings] = {};
    VsoCalibrantSettings settings;
    bool settings_read = false;
  };
  CalibrantKept calibrant;
  // The user calibrant file's name.
  std::string calibrant_file = "sample.Ds";

  // TILT's steering settings.
  VsoTiltControl tilt;

  // What the powder and SAXS interfaces keep between visits: the geometry
  // and the corrections.
  struct InterfaceKept {
    VsoGeometry geometry = vso_geometry_interface_defaults();
    bool polarisation = true;
    float polarisation_factor = 0.99f;
    int correction_type = 1;
  };
  // The powder interface's, with the last beam-centre method and the ring
  // it fitted (metres, radians).
  struct PowderInterfaceKept : InterfaceKept {
    int beam_method = vso_beam_no_change;
    float radius_1 = 0.0f, radius_2 = 0.0f, angle = 0.0f, error = 0.0f;
  };
  PowderInterfaceKept powder_interface;
  struct SaxsInterfaceKept : InterfaceKept {
    bool remember_roi = false;
  };
  SaxsInterfaceKept saxs_interface;

  // The projection scan's controls (also in their keys between runs).
  struct ProjectionKept {
    int scan_type = 2;
    float maximum_d = 50.0f;
    bool summation = false;
    bool geometrical_correction = true;
  };
  ProjectionKept projection;

  // The geometry file names each command offers next time.
  struct GeometryFileNames {
    std::string save = "venso.geo";
    std::string load = "venso.geo";
  };
  GeometryFileNames geometry_files;

  // The cake outline drawn last, so that the next one can remove it.
  VsoCakeOutline cake_drawn;

  // The 1-D transforms of SAXS scans, [log] I^a q^b against [log] q^c: the
  // choices, the first ones leaving the data unchanged.
  struct TransformKept {
    int a = 1;
    int b = 0;
    bool log_intensity = false;
    int c = 1;
    bool log_axis = false;
  };
  TransformKept transforms;

  // The cake kernel's kept geometry, built once for a record, request and mask.
  vso_cake_detail::CakeCache cake_geometry;

  // The row blocks of the last distortion-corrected scan.
  VsoDistortionBlocks distortion_blocks;

  // The mask the powder interface made when the program arrays came without
  // one (the data point at it).
  VsoOwnMask powder_own_mask;
};

// The record of the run.
VsoDiffractionKept& vso_diffraction_kept();

// Every kept value back to its value at the start of the run.
void vso_diffraction_kept_reset();
