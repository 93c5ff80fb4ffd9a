/*
 * Builds the run's one record at first use and resets it in place, so references to it stay valid.
 */
#include "gui/gui_kept.h"

VsoGuiKept& vso_gui_kept() {
  static VsoGuiKept kept;
  return kept;
}

void vso_gui_kept_reset() { vso_gui_kept() = VsoGuiKept{}; }
