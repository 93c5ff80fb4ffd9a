// Plotting settings the shell applies at start-up: colour table, curve
// style, intensity scaling, display range and graph page position.
#pragma once

void gs_inq_lutchoice(int& choice, int& levels, int& status);
void gs_set_lutchoice(int choice, int levels, int& status);
// Builds the colour table of the current choice and loads it.
void gs_colours(int& status);
void gs_set_curvestyle(int curve, int line, int marker, int error_box, int& status);
void gs_set_imagescale(int mode, float minimum, float maximum, int& status);
void gs_inq_ddr(float& x1, float& y1, float& x2, float& y2, int& status);
void gs_set_ddr(float x1, float y1, float x2, float y2, int& status);
void gs_inq_autoddr(bool& x_min, bool& y_min, bool& x_max, bool& y_max, int& status);
void gs_set_autoddr(bool x_min, bool y_min, bool x_max, bool y_max, int& status);
void gs_inq_dataloglin(bool& x_linear, bool& y_linear, int& status);
void gs_set_dataloglin(bool x_linear, bool y_linear, int& status);
void gs_inq_gpp(float& x1, float& y1, float& x2, float& y2, int& status);
void gs_set_gpp(float x1, float y1, float x2, float y2, int& status);
