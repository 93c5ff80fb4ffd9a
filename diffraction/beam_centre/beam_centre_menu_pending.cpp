// PENDING: the beam-centre menu is not built yet; it writes that it is not
// available and keeps the centre ("NO CHANGE").
#include "diffraction/beam_centre/beam_centre_menu.h"

#include "services/status.h"
#include "services/terminal_output.h"

void vso_beamcentre(bool, bool, bool, int& method, float&, float&, float&, float&, float&,
                    float&, VsoDataSet&, int& status) {
  if (st_bad("Subroutine VSO_BEAMCENTRE V0.0", status)) return;
  method = 0;
  io_write("NOTE: This menu is not available yet (VSO_BEAMCENTRE)", status);
}
