// PENDING: the plotting subsystem is not built yet; clearing the page does
// nothing.
#include "plot/background.h"

#include "services/status.h"

void gs_background(int& status) { st_bad("Subroutine GS_BACKGROUND V0.3", status); }
