// The mask commands of the keyboard fit menu: counts of the masked
// elements, the mask colour, and the mask copied into the memory as an
// image of 1.0 (masked) and 0.0 values.
#pragma once

#include <string>

// "MASK STATISTICS": writes the number of elements of the region, of the
// masked and the unmasked ones, and the percentage masked. Region faults as
// the mask tools (110001, 110002, 110005, 110006).
void vso_maskstats(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm, int yendelm,
                   const bool* mask, int& status);

// "SET MASK COLOUR": asks for the colour of masked elements, offering the
// current one; every later masked image uses it.
void vso_maskcolour(int& status);

// "TRANSFER MASK TO MEMORY": the whole defined data of the mask becomes the
// memory values (1.0 masked, 0.0 not; memory elements beyond the defined
// size untouched), with the title "Data Mask", the X and Y labels and axis
// values of the current data, the Z label "(1.0 equals masked element)",
// and the defined size as both its size and its region. The memory
// variances are not touched. xmaxdat < 1 110001, ymaxdat < 1 110002,
// xnumdat beyond xmaxdat 110005, ynumdat beyond ymaxdat 110006: nothing
// changed. The caller marks the memory defined.
void vso_maskmemory(const std::string& title, const std::string& xlabel, const std::string& ylabel,
                    const std::string& zlabel, int xmaxdat, int ymaxdat, int xnumdat, int ynumdat,
                    const float* x_axis, const float* y_axis, const bool* mask,
                    std::string& memory_title, std::string& memory_xlabel,
                    std::string& memory_ylabel, std::string& memory_zlabel, int& memory_xstrelm,
                    int& memory_ystrelm, int& memory_xendelm, int& memory_yendelm,
                    int& memory_xnumdat, int& memory_ynumdat, float* memory_x_axis,
                    float* memory_y_axis, float* memory_data, int& status);
