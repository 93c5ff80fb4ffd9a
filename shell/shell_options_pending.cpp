#include "shell/shell_options.h"

#include "services/status.h"

// PENDING: the shell options and the size prompts are not built yet; the
// arrays are 512 x 512, the keyboard interface is used and graphics are off.
void vso_mset_options(int& xmaxdat, int& ymaxdat, bool&, bool&, bool& variances_exist,
                      bool& graphics, bool& gui, bool& shared_memory, int&, int& status) {
  if (st_bad("Subroutine VSO_MSET_OPTIONS V0.8", status)) return;
  xmaxdat = 512;
  ymaxdat = 512;
  variances_exist = false;
  graphics = false;
  gui = false;
  shared_memory = false;
}
