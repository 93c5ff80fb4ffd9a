// 1-D TRANSFORMS: a scan of intensity I against q rewritten in place as
// [log] I(q)**a * q**b against [log] q**c.
#pragma once

// The row of one-row data over xstrelm..xendelm, after the control form
// (a, b, c 0..4 and the two logarithm choices, kept for the run).
//   intensity: I^a q^b, or log10 of it (-30.0 where I <= 1e-30 or the
//              product is not above 0);
//   axis:      q^c, or log10(|q|^c) (-10.0 where |q| <= 1e-10).
// `transformed` is true only when the values were rewritten. A region of
// more than one row warns "THE DATA IS NOT 1-D !"; "CANCEL" gives the
// escape status; neither changes anything. Refuses dimensions below 1
// (110001 / 110002) and a region outside the arrays (110005 / 110006).
void vso_1dtransforms(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                      int yendelm, float* x_axis, const float* y_axis, float* data,
                      bool& transformed, int& status);

// The transform itself, without the form: the same rules with the given
// powers and choices.
void vso_cal_1dtransform(int xmaxdat, int xstrelm, int xendelm, int row, int a, int b,
                         bool log_intensity, int c, bool log_axis, float* x_axis, float* data);
