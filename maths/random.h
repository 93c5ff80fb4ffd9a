// Uniform random numbers, Poisson deviates and Poisson noise on a region.
//
// The generator is seeded from a fixed value at its first use and nothing
// reseeds it unless asked, so every run draws the same sequence.
#pragma once

// A uniform deviate in 0..1 from three linear congruential generators and a
// 97-entry shuffle table. A negative seed, or the first call of the run,
// (re)initialises the generator from the seed and sets the seed to 1. A bad
// status on entry returns -1.
float ma_rand1(int& seed, int& status);

// A Poisson deviate of the given mean: the multiplication method below 30,
// normal approximations above (square-root transform to 500, plain beyond).
// A negative mean: 20021 and 0. Means beyond the integer range give the
// largest integer. A bad status on entry returns -1.
int ma_poisson(float mean, int& status);

// Replaces every element of the region by a Poisson deviate of that mean
// (mode below 0). The deviates are exact Poisson for every mean below 1e10
// (a normal approximation beyond), drawn row by row from generators keyed
// by the row and by a draw from the run's generator: the same noise in
// every run, fresh noise at every call, and the same whatever the number of
// threads. Negative, infinite and undefined elements, which have no Poisson
// distribution, are left unchanged and the rest of the region is still
// done. A mode of 0 or above writes "NOT IMPLEMENTED YET" and changes
// nothing.
void ma_2dpoisson(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                  float mode, float* array, int& status);
