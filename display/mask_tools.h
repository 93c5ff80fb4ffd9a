// The tools of the MASK menu that change the mask of the current data: the
// drawing tools, with points clicked on the masked image (or typed while
// input comes from a macro or the command stream), and the threshold, grow
// and invert operations. They change mask elements only, never data values.
//
// Arrays are by address with their dimensions xmaxdat by ymaxdat, the mask
// one byte per element (true = masked off); the region of interest is
// xstrelm..xendelm by ystrelm..yendelm. The drawing tools take the current
// data set, its mask the one they change. Region faults: xmaxdat < 1 110001,
// ymaxdat < 1 110002, xendelm beyond the array or before xstrelm 110005,
// yendelm likewise 110006; the mask is then unchanged.
#pragma once

#include <string>

#include "services/data_set.h"

// "MASK PEAKS": masks a disc of `radius` pixels about the element holding
// each clicked point (up to 200), clipped to the defined data xnumdat by
// ynumdat, not to the region. Never un-masks.
void vso_maskpeaks(const VsoDataSet& c, float radius, int& status);

// "MASK POLYGON" / "UN-MASK POLYGON": sets the mask to `mask_value` on the
// elements whose centres lie inside a clicked polygon of up to 199 vertices
// or on its edges. Fewer than two vertices change nothing.
void vso_maskpolygon(const VsoDataSet& c, bool mask_value, int& status);

// "MASK ARC": masks the band of a width asked for (pixels, remembered for
// the run) along the circular arc through three clicked points, from the
// first through the second to the third, within the region. Collinear
// points give a warning and change nothing. An escape from the width prompt
// returns with the escape status.
void vso_maskarc(const VsoDataSet& c, int& status);

// "THRESHOLD MASK": masks the elements of the region whose value lies
// strictly below (or above) a threshold asked for; the others keep their
// state. `gui` chooses the graphical prompts, else the terminal ones. A bad
// status after a prompt returns with the mask unchanged.
void vso_maskthreshold(bool gui, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                       int yendelm, const float* data, bool* mask, int& status);

// "GROW MASK": grows the masked area of the region by a number of
// four-neighbour cycles (1 to 40) asked for, remembered in the settings key
// "MASK_GROWTH_CYCLES". Neighbours are read inside the defined data only.
void vso_maskgrow(bool gui, int xmaxdat, int ymaxdat, int xnumdat, int ynumdat, int xstrelm,
                  int ystrelm, int xendelm, int yendelm, bool* mask, int& status);

// "INVERT MASK": masked elements of the region become un-masked and the
// others masked.
void vso_maskinvert(int xmaxdat, int ymaxdat, int xnumdat, int ynumdat, int xstrelm, int ystrelm,
                    int xendelm, int yendelm, bool* mask, int& status);

// The region check shared by the mask routines: true (status set, position
// recorded) when the dimensions or the region end are faulty.
bool vso_mask_region_bad(const char* position, int xmaxdat, int ymaxdat, int xstrelm,
                         int ystrelm, int xendelm, int yendelm, int& status);
