/*
 * Builds the run's one record on first use; resetting assigns a fresh one in place.
 */
#include "maths/maths_kept.h"

VsoMathsKept& vso_maths_kept() {
  static VsoMathsKept kept;
  return kept;
}

void vso_maths_kept_reset() { vso_maths_kept() = VsoMathsKept{}; }
