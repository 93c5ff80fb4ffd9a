// Status codes of the graphics system's module (GUI toolkit and plotting):
// the module base and the argument-fault codes of the run-time services.
#pragma once

#include "services/status.h"

inline constexpr int gs_bad_size = st_mod_gs + st_argcode(st_kind_dimension, 1);      // 140001
inline constexpr int gs_bad_count = st_mod_gs + st_argcode(st_kind_region, 1);        // 140005
inline constexpr int gs_bad_count2 = st_mod_gs + st_argcode(st_kind_region, 2);       // 140006
inline constexpr int gs_bad_points = st_mod_gs + st_argcode(st_kind_internal, 1);     // 140009
inline constexpr int gs_bad_x_order = st_mod_gs + st_argcode(st_kind_relation, 1);    // 140013
inline constexpr int gs_bad_y_order = st_mod_gs + st_argcode(st_kind_relation, 2);    // 140014
inline constexpr int gs_bad_integer = st_mod_gs + st_argcode(st_kind_integer, 1);     // 140017
inline constexpr int gs_bad_integer2 = st_mod_gs + st_argcode(st_kind_integer, 2);    // 140018
inline constexpr int gs_bad_real = st_mod_gs + st_argcode(st_kind_real, 1);           // 140021
inline constexpr int gs_bad_real2 = st_mod_gs + st_argcode(st_kind_real, 2);          // 140022
inline constexpr int gs_bad_name = st_mod_gs + st_argcode(st_kind_text, 1);           // 140033

// The colour numbers 1..15 of the named-colour table, the text fonts the
// kernel draws and the line types it knows. Setters refuse anything else,
// so nothing outside these ever reaches a table or the kernel.
inline constexpr int gs_num_colours = 15;
inline constexpr bool gs_colour_ok(int colour) { return colour >= 1 && colour <= gs_num_colours; }
inline constexpr bool gs_font_ok(int font) { return font == 1 || font == 2; }
inline constexpr bool gs_linetype_ok(int type) { return type >= 1 && type <= 4; }

// The number of curves, annotation labels and arrows.
inline constexpr int gs_max_curves = 40;
