/*
 * Keeps one record in a function-local static, built on the first call; the reset assigns a
 * default record over it, so references already handed out stay valid.
 */
#include "display/display_kept.h"

VsoDisplayKept& vso_display_kept() {
  static VsoDisplayKept kept;
  return kept;
}

void vso_display_kept_reset() { vso_display_kept() = VsoDisplayKept{}; }
