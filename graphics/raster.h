// The internal 8-bit raster that stands in for the workstations while
// raster mode is on (3-D views): polylines and fill areas in data
// coordinates are drawn into it cell by cell.
#pragma once

#include <cstdint>

// The polyline through n points (at least 2) in the raster's line colour.
void dg_ras_pl(int n, const float* x, const float* y, int width, int height,
               std::uint8_t* raster, int& status);

// The polygon of n points (3 to 19) filled with the raster fill byte.
void dg_ras_fa(int n, const float* x, const float* y, int width, int height,
               std::uint8_t* raster, int& status);
