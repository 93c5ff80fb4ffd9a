// What the fitting commands and interfaces keep for the run: the models and
// results of the keyboard menu and of the two interfaces, the last answers
// and file names. One record, so a test (or a fresh start) can put every
// value back with one reset.
#pragma once

#include <string>
#include <vector>

#include "display/interface_items.h"
#include "fitting/fit_menu.h"
#include "fitting/fit_model.h"
#include "fitting/koft_model.h"
#include "fitting/koft_row_fit.h"
#include "fitting/model_entry.h"

struct VsoFittingKept {
  // The keyboard fit sub-menu.
  VsoFitMenuState fit_menu;
  // The 2-D FITTING interface.
  struct Fit2d {
    VsoFitModel model;
    // The beam centre (the default symmetry centre) and the distance the
    // row-line needs, refreshed from the keys on every entry.
    VsoGeometry geometry = vso_fit_geometry_defaults();
    bool model_defined = false;
    VsoFitResults results;
    // The set-up form's information level, which the model does not hold.
    int info_level = 0;
  } fit2d;
  // The KOFT (multiple 1-D fitting) interface.
  struct Koft {
    VsoKoftModel model;
    VsoKoftSettings settings;
    VsoKoftResults results;
    bool note_shown = false;
    int fit_xstrelm = 1, fit_xendelm = 1;  // the region of the last fit
    VsoKoftVectors vectors;
  } koft;
  // The KOFT vectors menu: the vector last shown and the menu's file name.
  struct KoftVectorsMenu {
    int current = 0;
    std::string file_name = "vector.dat";
  } koft_vectors_menu;
  // The model sketched by the graphical model input of the keyboard fit.
  VsoModelSketch sketch;
  // NORMALISE: the direction.
  bool horizontal_normalisation = true;
  // SURFACE INTERPOLATION: the closeness answered last.
  float surface_closeness = 100.0f;
  // The model parameter files written and read last.
  std::string model_save_name = "venso.mdl";
  std::string model_load_name = "venso.mdl";
  // The masks the 2-D fitting and KOFT interfaces made when the program
  // arrays came without one (the data point at them).
  VsoOwnMask fit2d_own_mask;
  VsoOwnMask koft_own_mask;
};

// The record of the run.
VsoFittingKept& vso_fitting_kept();

// Every kept value back to its value at the start of the run.
void vso_fitting_kept_reset();
