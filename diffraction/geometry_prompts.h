// Prompts for single parts of the experimental geometry, in user units;
// the values are handed back in the units the geometry holds them in. With
// `gui` the value box of the GUI region asks, else the terminal.
#pragma once

// Sample-to-detector distance: asked in millimetres (0.1 to 100000),
// held in metres.
void vso_inp_sampledistance(bool gui, float& distance, int& status);

// Beam centre in pixel coordinates, X then Y; any real number is taken.
void vso_inp_beamcentre(bool gui, float& x_beam, float& y_beam, int& status);
