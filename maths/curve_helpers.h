// Slopes and cubics for drawing smooth curves through the points of a graph.
//
// Single precision. The limit 1.0e-30 separates a length or a difference of
// abscissae from zero throughout.
#pragma once

// Slope of the chord from (x1, y1) to (x2, y2): (y2 - y1) / (x2 - x1); for
// |x2 - x1| <= 1.0e-30, +-1.7e38 with the sign of y2 - y1, and 0.0 for two
// coincident points.
float ma_grad(float x1, float y1, float x2, float y2);

// Slope of a curve at point 2 from its neighbours: the chord from point 1 to
// the point at the same distance from point 2 towards point 3. With one leg
// of length zero the slope of the other; three coincident points give 0.0.
float ma_differ(float x1, float y1, float x2, float y2, float x3, float y3);

// Coefficients of the cubic through (x1, y1) and (x2, y2) with the slopes
// slope1 and slope2 there, taken about the first point:
// y = a t^3 + b t^2 + c t + d with t = x - x1, so that curves far from the
// origin keep their precision (evaluate with ma_cubic(a, b, c, d, x - x1)).
// |x1 - x2| < 1.0e-30 sets 20013 and writes nothing; an interval so short
// that its square is below 1.0e-30 sets found false and leaves a..d.
void ma_cubspline(float x1, float y1, float slope1, float x2, float y2, float slope2, bool& found,
                  float& a, float& b, float& c, float& d, int& status);

// a x^3 + b x^2 + c x + d, added as c x + d, then b x x, then a x^3 (x^3 in
// double precision); zero coefficients add nothing.
float ma_cubic(float a, float b, float c, float d, float x);
