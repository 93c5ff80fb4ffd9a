// Extremes, mean and saturated count of a region; a sort with a companion
// list; one decimal digit of an integer.
//
// The region routines check their arguments through maths/region_check.h
// (20001, 20002, 20005, 20006) and write no output argument on a fault.
#pragma once

// Minimum and maximum of the region. The searches start from 1.7e38 and
// -1.7e38, so those bounds win over values beyond them.
void ma_rminmax(int xmaxdat, int ymaxdat, const float* array, int xstrelm, int ystrelm, int xendelm,
                int yendelm, float& minimum, float& maximum, int& status);

// Maximum of the region (from -1.7e38).
void ma_rmax(int xmaxdat, int ymaxdat, const float* array, int xstrelm, int ystrelm, int xendelm,
             int yendelm, float& maximum, int& status);

// Minimum of the region (from 1.7e38).
void ma_rmin(int xmaxdat, int ymaxdat, const float* array, int xstrelm, int ystrelm, int xendelm,
             int yendelm, float& minimum, int& status);

// Mean of the region, summed in double precision.
void ma_rmean(int xmaxdat, int ymaxdat, const float* array, int xstrelm, int ystrelm, int xendelm,
              int yendelm, float& mean, int& status);

// Number of elements at or above the saturation level.
void ma_saturated(int xmaxdat, int ymaxdat, const float* array, int xstrelm, int ystrelm,
                  int xendelm, int yendelm, float level, int& count, int& status);

// Ascending selection sort of values(1..n), exchanging the companions with
// them; not stable. list_dimension is not used.
void ma_sort(int list_dimension, int n, float* values, float* companions, int& status);

// Digit `digit_position` (1 = units, up to 10) of |value|. A position
// outside 1..10 sets 20017; a bad status or a fault returns -1.
int ma_exdigit(int value, int digit_position, int& status);
