// What the plot style dialogues keep for the run: the last curve range, the
// general colour and the label and arrow numbers the next call proposes.
// One record, so a test (or a fresh start) can put them back with one reset.
#pragma once

struct VsoPlotKept {
  // The range of CURVES OUTPUT STYLES.
  struct CurveRange {
    int first = 1, last = 1;
  } curve_range;
  int general_colour = 1;    // GENERAL LINE / TEXT COLOUR
  int annotation_label = 1;  // the next NUMBER OF ANNOTATION LABEL
  int arrow = 1;             // the next NUMBER OF ARROW
};

// The record of the run.
VsoPlotKept& vso_plot_kept();

// Every kept value back to its value at the start of the run.
void vso_plot_kept_reset();
