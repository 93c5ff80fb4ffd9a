// Peak and background profiles added into 1-D arrays, the Gaussian profile
// value shared by every Gaussian of the library, and the complex error
// function behind the Voigtian.
//
// Element i has its centre at the pixel coordinate i - 0.5; centres, starts
// and positions are pixel coordinates, widths, half-lives and periods are in
// elements. Intensities are peak heights. Every profile is added to what the
// array holds, over xstrelm..xendelm (20001 for xmaxdat below 1, 20005 for a
// region outside the array or empty), so profiles build up by successive
// calls. Evaluation modes: 0 nearest entry of a table, 1 linear interpolation
// in it, 9 the exact expression (no table, no cut-off of its own); any other
// mode is refused with 20017.
#pragma once

// exp(-d^2 / 2) at the distance d >= 0 in standard deviations (20021 for a
// negative d, 20017 for a refused mode; both return 0). The table holds 0 to
// 5 standard deviations in steps of 0.02, beyond which modes 0 and 1 give 0.
// A bad status on entry returns -1.
float ma_gaussian(float distance, int mode, int& status);

// Adds intensity * exp(-((x - centre) / sigma)^2 / 2) over the elements
// between the integer parts of centre -+ sigma * cutoff (the upper one plus
// one). sigma or cutoff not above 0: 20021.
void ma_1dgaussian(int xmaxdat, int xstrelm, int xendelm, float intensity, float centre,
                   float sigma, float cutoff, int mode, float* array, int& status);

// Adds intensity * w^2 / (w^2 + (x - centre)^2) with the half width at half
// maximum w; in modes 0 and 1 only within 15 half widths. w not above 0:
// 20021.
void ma_1dlorentzian(int xmaxdat, int xstrelm, int xendelm, float intensity, float centre,
                     float hwhm, int mode, float* array, int& status);

// Adds the Voigt profile Re w((x - centre + i gamma) / (sigma sqrt 2)) scaled
// to the height `intensity` at the centre. sigma below 1e-10 gives the
// Lorentzian (mode 1), gamma below 1e-10 the Gaussian (cut-off 5, mode 1).
// A negative width: 20021. The mode is not used.
void ma_1dvoigtian(int xmaxdat, int xstrelm, int xendelm, float intensity, float centre,
                   float sigma, float gamma, int mode, float* array, int& status);

// Adds amplitude * exp(-(x - start) ln 2 / half_life) (no cut-off: elements
// before the start exceed the amplitude). half_life not above 0: 20021.
void ma_1dexpdecay(int xmaxdat, int xstrelm, int xendelm, float amplitude, float start,
                   float half_life, int mode, float* array, int& status);

// Adds amplitude * cos(2 pi (x - crest) / period). period not above 0: 20021.
void ma_1dsinusoidal(int xmaxdat, int xstrelm, int xendelm, float amplitude, float crest,
                     float period, int mode, float* array, int& status);

// w(z) = exp(-z^2) erfc(-iz) at z = x + iy (the sign of y is ignored), by
// Gautschi's algorithm in double precision. The status is neither tested nor
// changed.
void ma_werf(double x, double y, double& real_part, double& imaginary_part, int& status);
