// Random noise added to a region of a 2-D array.
#pragma once

// With a negative control value, replaces each value of the region by a
// random deviate of a Poisson distribution whose mean is that value.
void ma_2dpoisson(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                  float control, float* array, int& status);
