/*
 * Keeps one record, built at first use and reset in place.
 */
#include "services/services_kept.h"

VsoServicesKept& vso_services_kept() {
  static VsoServicesKept kept;
  return kept;
}

void vso_services_kept_reset() { vso_services_kept() = VsoServicesKept{}; }
