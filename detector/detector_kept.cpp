/*
 * Creates one shared record on first use; a reset assigns defaults in place, so references to it
 * stay valid.
 */
#include "detector/detector_kept.h"

VsoDetectorKept& vso_detector_kept() {
  static VsoDetectorKept kept;
  return kept;
}

void vso_detector_kept_reset() { vso_detector_kept() = VsoDetectorKept{}; }
