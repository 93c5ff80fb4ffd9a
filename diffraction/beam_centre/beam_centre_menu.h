// The beam-centre menu: the one place where the user sets the beam centre
// interactively, by one of eight methods, in the GUI (buttons) or at the
// keyboard (terminal menu, clicks in the graphics window).
#pragma once

#include "services/data_set.h"

// beam_centre_method: the method that set the centre.
inline constexpr int vso_beam_gaussian_failed = -1;  // nothing changed
inline constexpr int vso_beam_no_change = 0;         // also an escaped input
inline constexpr int vso_beam_keyboard = 1;
inline constexpr int vso_beam_graphical = 2;
inline constexpr int vso_beam_averaged = 3;
inline constexpr int vso_beam_circle = 4;
inline constexpr int vso_beam_ellipse = 5;
inline constexpr int vso_beam_gaussian = 6;
inline constexpr int vso_beam_projection = 7;

// Runs the menu on the region of interest of `current` (not changed) until a method has
// been applied, "NO CHANGE" is chosen or the status turns bad. The centre
// is in metres (data coordinates times the pixel sizes of `current`) in and
// out; the radii and the position error are metres, the angle radians.
// With `mask_shown` the data are drawn with their mask; with `fit_details`
// the circle and ellipse fits report their radii and errors. After a method
// that set the centre (method above 0) the keys "X_BEAM_CENTRE" and
// "Y_BEAM_CENTRE" hold it in pixels. Refuses xmaxdat < 1 (110001),
// ymaxdat < 1 (110002), a region outside the arrays (110005, 110006), pixel
// sizes not above 0 (110021, 110022).
void vso_beamcentre(bool gui, bool mask_shown, bool fit_details, int& beam_centre_method,
                    float& x_beam, float& y_beam, float& radius_1, float& radius_2, float& angle,
                    float& position_error, VsoDataSet& current, int& status);

// The help text of the menu: in a message window with `gui`, else paged on
// the terminal.
void vso_beamcentrehelp(bool gui, int& status);
