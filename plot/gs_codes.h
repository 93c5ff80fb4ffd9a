// Status codes of the graphics system's module (GUI toolkit and plotting):
// the module base and the argument-fault codes of the run-time services.
#pragma once

#include "services/status.h"

inline constexpr int gs_bad_size = gs_bad_xdim;
inline constexpr int gs_bad_count = gs_bad_xregion;
inline constexpr int gs_bad_count2 = gs_bad_yregion;
inline constexpr int gs_bad_points = gs_bad_xlimit;
inline constexpr int gs_bad_x_order = gs_bad_xrelation;
inline constexpr int gs_bad_y_order = gs_bad_yrelation;
inline constexpr int gs_bad_integer = gs_bad_xinteger;
inline constexpr int gs_bad_integer2 = gs_bad_yinteger;
inline constexpr int gs_bad_real = gs_bad_xreal;
inline constexpr int gs_bad_real2 = gs_bad_yreal;
inline constexpr int gs_bad_name = gs_bad_xtext;

// The colour numbers 1..15 of the named-colour table, the text fonts the
// kernel draws and the line types it knows. Setters refuse anything else,
// so nothing outside these ever reaches a table or the kernel.
inline constexpr int gs_num_colours = 15;
inline constexpr bool gs_colour_ok(int colour) { return colour >= 1 && colour <= gs_num_colours; }
inline constexpr bool gs_font_ok(int font) { return font == 1 || font == 2; }
inline constexpr bool gs_linetype_ok(int type) { return type >= 1 && type <= 4; }

// The number of curves, annotation labels and arrows.
inline constexpr int gs_max_curves = 40;
