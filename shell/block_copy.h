// The block copy command.
#pragma once

// Copies a block between the current data and an internal memory. The first
// flag is not used.
void vso_blockcopy(bool flag, bool variances_exist, int xmaxdat, int ymaxdat, int xnumdat,
                   int ynumdat, float* data, float* variances, int& status);
