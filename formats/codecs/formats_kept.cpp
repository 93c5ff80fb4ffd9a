/*
 * Keeps one shared record, built on first use.
 */
#include "formats/codecs/formats_kept.h"

VsoFormatsKept& vso_formats_kept() {
  static VsoFormatsKept kept;
  return kept;
}

// Assigns in place, so references to the record stay valid.
void vso_formats_kept_reset() { vso_formats_kept() = VsoFormatsKept{}; }
