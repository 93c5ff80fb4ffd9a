// Conversion of one coordinate between data and pixel coordinates, and the
// plane geometry of lines, points, angles and circles.
//
// Single precision throughout; roots and trigonometric functions are formed
// by the C library and rounded at once. Angles are radians, anticlockwise
// positive. Pixel i spans i - 1 to i, its centre is i - 0.5. An axis-value
// array holds the data coordinate of each pixel centre and must increase.
//
// A line through two points is (flag, slope, intercept): flag 1 with
// y = slope * x + intercept; a vertical line has slope +-1.7e38 (sign of
// y2 - y1) and its X in the intercept; flag 0 (two equal points) has slope
// and intercept 1.7e38. Degenerate input is reported through the routines'
// own result values, not the status; only ma_reflect sets one (20021).
#pragma once

// Pixel coordinate of a data coordinate through axis values axis(1..n):
// linear between pixel centres, extrapolated over the outer half pixels with
// the spacing of the last pair, held to 0..n. axis_dimension is not used.
void ma_dc2pixc(int axis_dimension, int n, const float* axis, float data_coordinate,
                float& pixel_coordinate, int& status);

// Data coordinate of a pixel coordinate: linear between pixel centres, the
// first or last axis value over the outer half pixels (no extrapolation).
void ma_pc2dc(int axis_dimension, int n, const float* axis, float pixel_coordinate,
              float& data_coordinate, int& status);

// Line through (x1, y1) and (x2, y2), as described above.
void ma_slope(float x1, float y1, float x2, float y2, int& line_flag, float& slope,
              float& intercept, int& status);

// Intersection of the line through points 1, 2 with the line through points
// 3, 4. result: 0 crossing (x, y written), 1 the same line, 2 parallel,
// -1 a line is undefined. Slopes or intercepts within 0.0001 count as equal.
void ma_intersect(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                  int& result, float& x, float& y, int& status);

// Foot of the perpendicular from (xp, yp) onto the line through points 1, 2.
// Two equal points: "PANIC: This should not be possible", outputs unchanged.
void ma_perintersect(float x1, float y1, float x2, float y2, float xp, float yp, float& x_foot,
                     float& y_foot, int& status);

// Mirror image of (xp, yp) in the line through points 1, 2; two equal points
// set 20021 and write nothing.
void ma_reflect(float x1, float y1, float x2, float y2, float xp, float yp, float& x_image,
                float& y_image, int& status);

// Side of (xp, yp) from the line directed from point 1 to point 2: -1 left
// (anticlockwise side), +1 right, 0 on it (within 1e-6 in Y), -999 no line.
void ma_pointvector(float x1, float y1, float x2, float y2, float xp, float yp, int& side,
                    int& status);

// Sense of the path P1 -> P2 -> P3: direction -1 anticlockwise, +1 clockwise,
// 0 straight on or back (return state 0); return state 1 and the direction
// unwritten when a leg has length zero.
void ma_clockwise(float x1, float y1, float x2, float y2, float x3, float y3, int& return_state,
                  int& direction, int& status);

// Angle (0..pi) between two vectors; return state 1 or 2 when the first or
// second is shorter than 1e-36, the angle then unwritten.
void ma_cal_angvectors(float x1, float y1, float x2, float y2, int& return_state, float& angle,
                       int& status);

// Centre and radius of the circle through three points; return state 1 when
// two points coincide, 2 when the three are collinear (nothing written).
void ma_cal_circentre(float x1, float y1, float x2, float y2, float x3, float y3, int& return_state,
                      float& x_centre, float& y_centre, float& radius, int& status);

// Crossings of y = slope * x + intercept with the circle of `radius` about the
// origin: 2 (both pairs written, the smaller X first), 1 (first pair only) or
// 0. A vertical line cannot be given.
void ma_linecircle(float slope, float intercept, float radius, int& crossings, float& x1, float& y1,
                   float& x2, float& y2, int& status);
