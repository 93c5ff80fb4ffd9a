/*
 * Holds one record, built on first use and reset in place.
 */
#include "fitting/fitting_kept.h"

VsoFittingKept& vso_fitting_kept() {
  static VsoFittingKept kept;
  return kept;
}

void vso_fitting_kept_reset() { vso_fitting_kept() = VsoFittingKept{}; }
