// The colour bar drawn under an image: every image colour index spread over
// the intensity range, numbered along its lower edge, with the z label
// under it. Its page rectangle is recorded for clicks.
#pragma once

#include <string_view>

// The bar for the range minimum..maximum (minimum above maximum: a terminal
// message and 140013), horizontal whatever `vertical` says, under the
// wanted graph page position; nothing while the draw-colour-bar flag is
// off. The caller's drawn range, page position and transform are put back
// whatever happens.
void gs_lutscale(float minimum, float maximum, bool vertical, std::string_view zlabel,
                 int& status);

// The drawn colour bar: whether one was drawn and its page rectangle; when
// drawn, x1 <= x2 (140013) and y1 <= y2 (140014).
void gs_set_dlutpc(bool drawn, float x1, float y1, float x2, float y2, int& status);
void gs_inq_dlutpc(bool& drawn, float& x1, float& y1, float& x2, float& y2, int& status);

// Widens limits an image cannot be scaled between, as images are drawn:
// logarithmic, maximum <= 0 gives 1e-10..1e-9; a minimum below 1e-5 one set
// from the decade of the maximum (0.1 above 10000 .. 1e-7 above 0.01, else
// maximum / 10000); equal limits v give 0.5 v..2 v. Linear, equal limits v
// give v - 0.1 |v| .. v + 0.1 |v|, and 0 gives -0.1..0.1.
void gs_cal_usablerange(bool logarithmic, float& minimum, float& maximum);
