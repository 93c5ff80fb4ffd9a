// What the image processing commands keep for the run: each command's last
// answers, which its next call proposes as defaults. One record, so a test
// (or a fresh start) can put every default back with one reset.
#pragma once

#include "services/geometry_record.h"

struct VsoImageprocKept {
  // CADD, CDIV, CMULT, SET PIXEL VALUE, 1-D INTERPOLATE, POWER, THRESHOLD.
  struct {
    float add_constant = 1.0f;
    float divisor = 1.0f;
    float factor = 2.9f;
    int pixel_x = 0, pixel_y = 0;
    float reference = 1.0f, scaling_point = 100.0f, relative = 1.02f;
    float power = 2.0f;
    float minimum = -1.7e38f, maximum = 1.7e38f;
  } values;
  // BLUR, MEDIAN FILTER, SPATIAL FILTER (the kernel K(i, j) at
  // kernel[(j - 1) * 3 + i - 1], i the X index).
  struct {
    int blur_xbox = 2, blur_ybox = 2;
    int median_xbox = 3, median_ybox = 3;
    bool low_pass = true;
    int type = 3;
    float kernel[9] = {0.11111111f, 0.11111111f, 0.11111111f, 0.11111111f, 0.11111111f,
                       0.11111111f, 0.11111111f, 0.11111111f, 0.11111111f};
  } filters;
  // OFFSET AND SCALE.
  struct {
    bool scaling_known = true;
    float scale = 2.9f, separation = 100.0f;
    float first_lower = 100.0f, first_saturation = 840.0f;
    float second_lower = 100.0f, second_saturation = 290.0f;
  } offset;
  // AUTOCORRELATION.
  bool autocorrelation_centre = true;
  // FLIP and REBIN.
  struct {
    bool flip_left_right = true;
    float xfactor = 2.0f, yfactor = 2.0f;
    float xreference = 0.0f, yreference = 0.0f;
  } geometry;
  // The test interface's TRIANGLE.
  struct {
    int vx[3] = {15, 15, 5}, vy[3] = {2, 19, 10};
    float constant = 1.0f;
  } triangle;
  // POLARISATION: the factor, and the beam centre and distance over which
  // the keys are read.
  struct {
    float polarisation = 0.96f;
    VsoGeometry geometry;
  } polarisation;
  // PREDICTOR.
  struct {
    int algorithm = 1;
    int iterations = 4;
  } predictor;
  // VARIANCES and SELECT PIXELS.
  struct {
    float saturation = 254.0f, fog = 80.0f;
    bool greater = true;
    float decision = 16382.5f;
    bool multiply = true;
    float operand = 0.0f, overload = 0.0f;
  } variances;
  // FUJI and LINEARISE.
  struct {
    int sensitivity = 10000;
    float latitude = 5.0f;
    int bits = 16;
    float unit_density = 128.0f, granularity = 3.7f, fog = 0.16f, saturation = 254.0f;
    float exponent = 0.6f, aperture = 2500.0f, correction = 0.07f;
  } linearisation;
  // MOVE/ROTATE (angle in radians) and REFLECT.
  struct {
    bool direct = true;
    float angle = 0.0f;
    float xshift = 0.0f, yshift = 0.0f;
    float in1x = 100.0f, in1y = 100.0f, in2x = 200.0f, in2y = 100.0f;
    float out1x = 200.0f, out1y = 100.0f, out2x = 200.0f, out2y = 200.0f;
    int sub_pixels = 0;
    float xcentre = 0.0f, ycentre = 0.0f;
    float reflect_x1 = 0.0f, reflect_y1 = 0.0f, reflect_x2 = 0.0f, reflect_y2 = 0.0f;
  } transform;
  // GAUSSIAN (angle in radians) and SYMMETRIC FUNCTION.
  struct {
    float intensity = 1000.0f;
    float angle = 0.0f;
    float sigma1 = 50.0f, sigma2 = 25.0f;
    float symfun_xcentre = 0.0f, symfun_ycentre = 0.0f;
  } simulation;
  // The maths menu's constants and the scaled subtraction's factor.
  struct {
    float add_constant = 1.0f;
    float divide_constant = 0.5f;
    float multiply_constant = 2.0f;
    float scale_factor = 1.0f;
  } maths_menu;
  // The geometric menu: FLIP answers, the memory commands' completion code
  // and the transform form (its centre starts at the middle of the first
  // region the form is used on).
  struct {
    bool flip_left_right = true;
    bool flip_top_bottom = true;
    int completion = 0;
    bool first_use = true;
    float centre_x = 0.0f, centre_y = 0.0f;
    float angle = 0.0f;  // radians
    float shift_x = 0.0f, shift_y = 0.0f;
  } geometric_menu;
};

// The record of the run.
VsoImageprocKept& vso_imageproc_kept();

// Every kept answer back to its value at the start of the run.
void vso_imageproc_kept_reset();
