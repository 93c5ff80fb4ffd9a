// Prompts for one part of the experimental geometry each, in user units
// (millimetres, microns, degrees, Angstroms or keV); values are converted
// in place to the record's units (metres, radians, pixel coordinates).
// `gui` TRUE asks with the graphical value box, FALSE at the terminal.
#pragma once

// Sample-to-detector distance (shown in millimetres, 0.1 to 100000).
void vso_inp_sampledistance(bool gui, float& sample_distance, int& status);

// Both pixel sizes (shown in microns); the keys "X_PIXEL_SIZE" and
// "Y_PIXEL_SIZE" are written after both answers.
void vso_inp_pixelsizes(bool gui, float& x_pixel_size, float& y_pixel_size, int& status);

// Tilt-plane rotation and tilt angle (shown in degrees, -180 to 180).
void vso_inp_detectortilt(bool gui, float& tilt_rotation, float& tilt_angle, int& status);

// Beam centre in pixel coordinates, any value.
void vso_inp_beamcentre(bool gui, float& x_beam, float& y_beam, int& status);

// Wavelength in Angstroms, or 0.0 to give the X-ray energy in keV instead;
// the other of the two is reported.
void vso_inp_wavelength(bool gui, float& wavelength, int& status);
