// The mask editor of 1-D data: row ystrelm (or column xstrelm) of the data,
// drawn as an x/y graph.
#pragma once

#include <string>

// Lets the user mask and un-mask points of the 1-D region and narrow it;
// the mask and the region are changed in place. Region faults: xmaxdat < 1
// 110001, ymaxdat < 1 110002, xendelm beyond the array or before xstrelm
// 110005, yendelm likewise 110006.
void vso_1dmask(bool gui, int xmaxdat, int ymaxdat, int xnumdat, int ynumdat, const float* data,
                const float* x_axis, const float* y_axis, const std::string& title,
                const std::string& xlabel, const std::string& ylabel, const std::string& zlabel,
                float x_pixel_size, float y_pixel_size, int& xstrelm, int& ystrelm, int& xendelm,
                int& yendelm, bool* mask, int& status);

// "MASK REGION" / "UN-MASK REGION": two clicked opposite corners of a
// rectangle on the graph; every point of the row (or column) whose position
// falls within its horizontal extent, held to the defined data (not the
// region), and whose value lies between its two heights (both included, in
// data units also on a logarithmic axis) gets the mask `mask_value`.
void vso_1dmaskregion(int xmaxdat, int ymaxdat, int xnumdat, int ynumdat, const float* x_axis,
                      const float* y_axis, const float* data, int xstrelm, int ystrelm,
                      int xendelm, int yendelm, bool mask_value, const std::string& title,
                      const std::string& xlabel, const std::string& ylabel,
                      const std::string& zlabel, bool* mask, int& status);

// The help text of the 1-D mask menu, in a message window (gui) or on the
// terminal.
void vso_1dmaskhelp(bool gui, int& status);
