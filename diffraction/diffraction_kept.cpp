/*
 * Holds the run's single record, built with its defaults on first use.
 */
#include "diffraction/diffraction_kept.h"

VsoDiffractionKept& vso_diffraction_kept() {
  static VsoDiffractionKept kept;
  return kept;
}

void vso_diffraction_kept_reset() { vso_diffraction_kept() = VsoDiffractionKept{}; }
