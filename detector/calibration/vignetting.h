// Correction of grid peak centres for the shadow of the hole walls of a
// thick grid mask: off the beam axis each spot is moved away from the beam
// centre by T / (2 D) of its offset, T the mask thickness and D the
// sample-to-detector distance; the correction moves it back.
#pragma once

// Asks the mask thickness (microns), the distance and an approximate beam
// centre (kept for the run, the first centre that of the region) and
// corrects every found peak in place; the hole nearest the beam centre
// stays. An escape or error at a prompt moves nothing.
void vso_vignetting(int xstrelm, int ystrelm, int xendelm, int yendelm, int max_xpeaks,
                    int max_ypeaks, int nx, int ny, float* x_peaks, float* y_peaks, int& status);

// The X and Y peak numbers of the found peak nearest (xc, yc): the first
// of equally near ones, Y peak number outer. Unchanged when none is found.
void vso_gridbeamcentre(float xc, float yc, int max_xpeaks, int max_ypeaks, int nx, int ny,
                        const float* x_peaks, const float* y_peaks, float& grid_x,
                        float& grid_y, int& status);
