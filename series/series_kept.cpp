/*
 * One static record, built at the first call; a reset assigns the defaults in place, so references
 * to it stay good.
 */
#include "series/series_kept.h"

VsoSeriesKept& vso_series_kept() {
  static VsoSeriesKept kept;
  return kept;
}

void vso_series_kept_reset() { vso_series_kept() = VsoSeriesKept{}; }
