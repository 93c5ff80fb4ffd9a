// PENDING: the display interaction subsystem is not built yet. Each command
// writes that it is not available and leaves the status good.
#include <string>
#include <string_view>

#include "display/display_commands.h"
#include "gui/graphics_open.h"
#include "plot/graphs.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

void not_available(std::string_view routine, int& status) {
  if (st_bad("Subroutine " + std::string(routine) + " V0.0", status)) return;
  io_write("NOTE: This command is not available yet (" + std::string(routine) + ")", status);
}

}  // namespace

void vso_draw_cake_cmd(VsoDataSet&, VsoDataSet&, int& status) {
  not_available("VSO_DRAW_CAKE_CMD", status);
}

// PENDING: the image movement menu is not built yet; "IMAGE" draws the
// current data over its region of interest.
void vso_image(bool, std::string& graphics_type, VsoDataSet& current, VsoDataSet&, int& status) {
  if (st_bad("Subroutine VSO_IMAGE V0.0", status) || !current.defined) return;
  gs_mplot(false, current.xmaxdat, current.ymaxdat, current.data, current.mask, current.x_axis,
           current.y_axis, current.xstrelm, current.ystrelm, current.xendelm, current.yendelm,
           current.title, current.xlabel, current.ylabel, current.zlabel, status);
  gs_update(status);
  if (status == st_good_value) graphics_type = "image";
}

void vso_peep(VsoDataSet&, VsoDataSet&, int& status) { not_available("VSO_PEEP", status); }

void vso_rotatelut(VsoDataSet&, VsoDataSet&, int& status) {
  not_available("VSO_ROTATELUT", status);
}

void vso_options(std::string&, VsoDataSet&, VsoDataSet&, int& status) {
  not_available("VSO_OPTIONS", status);
}

void vso_mask(bool, VsoDataSet&, VsoDataSet&, int& status) { not_available("VSO_MASK", status); }
