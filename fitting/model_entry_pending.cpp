// PENDING: the graphical model entry is not built yet; it writes that it is
// not available and changes nothing.
#include "fitting/model_entry.h"

#include "services/status.h"
#include "services/terminal_output.h"

void vso_gui_parameters(bool, float, float, VsoDataSet&, VsoFitModel&, VsoLsqInc&, float*,
                        bool& entered, int& status) {
  entered = false;
  if (st_bad("Subroutine VSO_GUI_PARAMETERS V0.0", status)) return;
  io_write("NOTE: The graphical model entry is not available yet (VSO_GUI_PARAMETERS)", status);
}
