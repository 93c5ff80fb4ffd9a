// The beam-centre menu: the beam centre of the experimental geometry set
// interactively on the current data by one of several methods.
#pragma once

#include "services/data_set.h"

// Runs the menu on `current` until a method has been applied or "NO
// CHANGE" is chosen. The centre is in and out in metres (data coordinate
// times pixel size); `method` says which method set it (0 none). With
// `fit_details` the circle and ellipse fits print their radii, angle and
// error; radii and error in metres, angle in radians.
void vso_beamcentre(bool gui, bool mask_shown, bool fit_details, int& method, float& x_beam,
                    float& y_beam, float& radius_1, float& radius_2, float& angle,
                    float& position_error, VsoDataSet& current, int& status);
