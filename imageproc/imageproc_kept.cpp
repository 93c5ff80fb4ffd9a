/*
 * Builds one shared record on first use; reset assigns fresh defaults.
 */
#include "imageproc/imageproc_kept.h"

VsoImageprocKept& vso_imageproc_kept() {
  static VsoImageprocKept kept;
  return kept;
}

void vso_imageproc_kept_reset() { vso_imageproc_kept() = VsoImageprocKept{}; }
