// The fit parameter file (".par", default "venso.par"): a 2-D fit model with
// its fit controls, the names of its results and the mask, as items of a
// Flexible File Format file of kind "VENSO Parameter File". The constraint
// of a parameter travels in digit 7 of its description code.
#pragma once

#include "fitting/fit_model.h"

// Brings digit 7 of every code into line with its constraint (kept in the
// model afterwards), asks "OUTPUT FILE NAME" and writes the items, the mask
// over 1..mask_x by 1..mask_y of the xmaxdat-wide mask array.
void vso_out_parameters(int xmaxdat, int ymaxdat, int mask_x, int mask_y, const bool* mask,
                        VsoFitModel& model, int& status);

// Asks "PARAMETER FILE NAME" and reads a parameter file: the mask (cleared
// with a warning when the file has none), the counts, controls, parameter
// arrays, result names (at most the capacity) and the constraints from
// digit 7. Everything is read into copies and taken over only when the
// whole file was read: a file of the old kind (no polynomial domain) ends
// with the escape status and changes nothing; so does, with "WARNING: The
// parameter file is damaged: the model is not loaded" and the status good,
// a file cut short (no end item), one whose four parameter arrays differ
// in length or are missing, whose parameter count or result count is not
// what its arrays hold (said first), one with an item a parameter file
// does not hold or an item given twice (each said by its record), or one
// that vso_model_fault refuses or whose
// fit controls lie outside SET UP's limits; a model of more parameters than
// the fit takes is refused with "WARNING: The model is not loaded: N
// parameters: at most 200".
void vso_inp_parameters(int xmaxdat, int ymaxdat, int& mask_x, int& mask_y, bool* mask,
                        VsoFitModel& model, bool& loaded, int& status);
