// The items every data interface shares.
#include "display/interface_items.h"

#include <cstdint>
#include <utility>

#include "display/display_commands.h"
#include "display/options.h"
#include "display/zoom.h"
#include "io_menus/gui_image_io.h"
#include "graphics/devices.h"
#include "graphics/workstations.h"
#include "gui/message_boxes.h"
#include "gui/messages.h"
#include "gui/region_input.h"
#include "plot/curve_styles.h"
#include "plot/graphs.h"
#include "plot/plot_settings.h"
#include "maths/region_arithmetic.h"
#include "services/memory.h"
#include "services/status.h"
#include "services/exchange.h"

// Menu handlers that pass the data sets, redraw flags and graphics type held in a GsPass to the
// drawing, scaling, region and output routines. The image drawing handlers record what was drawn
// in graphics_type, which the print, movement, options and display items later hand on. The
// mask-shown flags travel with the pass and decide whether a mask is drawn or printed. A mask made
// here belongs to a VsoOwnMask, while the data sets hold plain pointers to it.
void vso_draw_plain(GsPass& p, int& status) {
  vso_draw_region(p.current, status);
  p.graphics_type = "image";
  p.draw_menu = true;
}

void vso_draw_image_or_welcome(GsPass& p, std::span<const std::string> welcome,
                               int& status) {
  const VsoDataSet& c = p.current;
  // With no data the welcome text fills the message area, and graphics_type keeps its earlier
  // value.
  if (!c.defined) {
    float mx1 = 0.0f, my1 = 0.0f, mx2 = 0.0f, my2 = 0.0f;
    gs_inq_message(mx1, my1, mx2, my2, status);
    return gs_prompt(false, welcome, mx1, my1, mx2, my2, status);
  }
  if (dg_window_open())
    gs_mplot(p.current_mask_shown, c.xmaxdat, c.ymaxdat, c.data, c.mask, c.x_axis, c.y_axis,
             c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel,
             status);
  p.graphics_type = p.current_mask_shown ? "masked_image" : "image";
}

void vso_show_scan(GsPass& p, int& status) {
  gs_set_autoddr(true, true, true, true, status);
  bool line = false, markers = false, error_boxes = false;
  gs_inq_curvestyle(1, line, markers, error_boxes, status);
  // A curve with neither line nor markers would be invisible, so the line is switched on; the
  // error box setting is kept.
  if (!line && !markers) gs_set_curvestyle(1, true, markers, error_boxes, status);
  std::swap(p.current_mask_shown, p.memory_mask_shown);
}

// Without data a click is dropped and the redraw flags stay as they were.
void vso_click_data(GsPass& p, int& status) {
  if (p.current.defined) vso_click_always(p, status);
}

void vso_click_always(GsPass& p, int& status) {
  vso_click(p.x, p.y, p.draw_data, p.draw_menu, p.current, p.memory, status);
}

// Without data there is no region to widen.
void vso_item_full(GsPass& p, int& status) {
  if (p.current.defined) vso_full(p.current, p.memory, status);
}

void vso_item_zoom_in(GsPass& p, int& status) { vso_zoomin(p.current, p.memory, status); }

void vso_item_unzoom(GsPass& p, int& status) {
  VsoDataSet& c = p.current;
  if (c.defined)
    gs_inp_unzoom(c.xnumdat, c.ynumdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, status);
}

void vso_item_z_scaling(GsPass& p, int& status) {
  vso_gui_zscale(p.current_mask_shown, false, p.x, p.y, p.current, p.memory, status);
}

// The page printed is the one shown: no mask when it is not displayed.
void vso_item_print(GsPass& p, int& status) {
  VsoDataSet shown = p.current;
  // Only the local copy loses its mask pointer; p.current keeps its own.
  if (!p.current_mask_shown) shown.mask = nullptr;
  vso_print(true, p.graphics_type, shown, p.memory, status);
}

void vso_item_movement(GsPass& p, int& status) {
  vso_image(true, p.graphics_type, p.current, p.memory, status);
}

void vso_item_options(GsPass& p, int& status) {
  vso_options(p.graphics_type, p.current, p.memory, status);
}

void vso_item_display(GsPass& p, int& status) {
  vso_display(p.graphics_type, p.current, p.memory, status);
}

void vso_item_mask(GsPass& p, int& status) {
  vso_mask(true, p.current, p.memory, status);
  p.current_mask_shown = true;
}

void vso_item_output(GsPass& p, int& status) { fio_gui_output(p.file_name, p.current, status); }

void vso_item_exchange(GsPass& p, int& status) {
  if (p.memory.data == nullptr) return gs_warn_no_memory(status);
  vso_exchange(p.current, p.memory, status);
  // The flags follow their data sets, so they swap only once the exchange has succeeded.
  if (status == st_good_value) std::swap(p.current_mask_shown, p.memory_mask_shown);
}

void vso_item_whole_region(GsPass& p, int&) {
  VsoDataSet& c = p.current;
  // Region limits count from 1 and include the end: a defined size of 1024 by 512 gives 1..1024 by
  // 1..512.
  c.xstrelm = 1;
  c.ystrelm = 1;
  c.xendelm = c.xnumdat;
  c.yendelm = c.ynumdat;
}

// The source is emptied so that only one owner frees the mask.
VsoOwnMask::VsoOwnMask(VsoOwnMask&& other) noexcept : mask(other.mask) { other.mask = nullptr; }

VsoOwnMask& VsoOwnMask::operator=(VsoOwnMask&& other) noexcept {
  if (this != &other) {
    int status = st_good_value;
    if (mask != nullptr) io_free(mask, status);
    mask = other.mask;
    other.mask = nullptr;
  }
  return *this;
}

VsoOwnMask::~VsoOwnMask() {
  int status = st_good_value;
  if (mask != nullptr) io_free(mask, status);
}

void vso_ensure_mask(VsoDataSet& current, VsoDataSet& memory, VsoOwnMask& own, int& status) {
  if (current.mask != nullptr) return;
  bool* made = nullptr;
  // Widening before the multiplication keeps large sizes from overflowing int: 50000 by 50000 is
  // 2500000000 elements.
  io_malloc(static_cast<std::int64_t>(current.xmaxdat) * current.ymaxdat, made, status);
  if (status != st_good_value) return;
  ma_l1value(current.xmaxdat, current.ymaxdat, 1, 1, current.xmaxdat, current.ymaxdat, false,
             made, status);
  int release = st_good_value;
  // The previous mask goes only after the new allocation succeeded, and a failed release does not
  // disturb the caller's status.
  if (own.mask != nullptr) io_free(own.mask, release);
  own.mask = made;
  current.mask = made;
  // Both data sets now share one mask, so own must outlive their use of it.
  memory.mask = made;
}
