// Imaging-plate decay correction. The fraction of signal left t seconds
// after recording is
//   F(t) = P_fast exp(-t / T_fast) + (1 - P_fast) exp(-t / T_slow),
// and a signal recorded evenly over an exposure keeps on average, for a
// line read k line times after the first (t1 = E + U + k tau, t2 = t1 + L),
//   Fbar(k) = [P_fast T_fast (exp(-t1/T_fast) - exp(-t2/T_fast))
//              + (1 - P_fast) T_slow (exp(-t1/T_slow) - exp(-t2/T_slow))] / (t2 - t1),
// F(t1) when the exposure length L is 0. The last defined row is read first.
#pragma once

// "DECAY CORRECTION": asks the model and timings (kept for the run) and
// scales rows ystrelm..yendelm - 1, columns xstrelm..xendelm, by
// Fbar(ynumdat - yendelm) / Fbar(ynumdat - j), variances by its square; row
// yendelm is the reference. Writes the largest factor. An escape at a
// prompt, or a model that leaves no signal, corrects nothing.
void vso_decay(int xmaxdat, int ymaxdat, int ynumdat, int xstrelm, int ystrelm, int xendelm,
               int yendelm, bool variances, float* data, float* variance_values, int& status);

// Fbar of a line whose shortest and longest times since recording are t1
// and t2 (seconds); a time constant of 0 leaves nothing of its part after
// t = 0.
double vso_decay_fraction(double p_fast, double t_fast, double t_slow, double t1, double t2);
