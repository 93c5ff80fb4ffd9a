// PENDING: the cake screen is not built yet; it writes that it is not
// available and changes nothing.
#include "diffraction/cake/cake_menu.h"

#include "services/status.h"
#include "services/terminal_output.h"

void vso_cake(bool, float&, float&, bool&, float&, int&, float&, float&, float&, float&, bool&,
              bool&, VsoDataSet&, VsoDataSet&, int& status) {
  if (st_bad("Subroutine VSO_CAKE V0.0", status)) return;
  io_write("NOTE: This menu is not available yet (VSO_CAKE)", status);
}

void vso_cakehelp(bool, int& status) {
  if (st_bad("Subroutine VSO_CAKEHELP V0.0", status)) return;
  io_write("NOTE: This help is not available yet (VSO_CAKEHELP)", status);
}

void vso_reset_cake() {}
