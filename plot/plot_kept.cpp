/*
 * Creates one shared record on first use; reset overwrites it in place.
 */
#include "plot/plot_kept.h"

VsoPlotKept& vso_plot_kept() {
  static VsoPlotKept kept;
  return kept;
}

void vso_plot_kept_reset() { vso_plot_kept() = VsoPlotKept{}; }
