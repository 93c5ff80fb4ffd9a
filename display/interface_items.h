// The items every data interface shares, and its usual drawing and click,
// for the interface loop of gui/interface_driver.h.
#pragma once

#include "gui/interface_driver.h"

// A mask an interface had to allocate, the program arrays having come
// without one; released when replaced, when its kept record is reset (the
// data sets that point at it must go with it) and at the end of the run.
struct VsoOwnMask {
  bool* mask = nullptr;
  VsoOwnMask() = default;
  VsoOwnMask(const VsoOwnMask&) = delete;
  VsoOwnMask& operator=(const VsoOwnMask&) = delete;
  VsoOwnMask(VsoOwnMask&& other) noexcept;
  VsoOwnMask& operator=(VsoOwnMask&& other) noexcept;
  ~VsoOwnMask();
};

// Should the current data have no mask, one is made, all false, for both
// data sets and kept in `own`.
void vso_ensure_mask(VsoDataSet& current, VsoDataSet& memory, VsoOwnMask& own, int& status);

// The common drawings and click.
// The current data over its region (vso_draw_region), the menu drawn after it.
void vso_draw_plain(GsPass& pass, int& status);
// The current data with its mask as shown (nothing without a window), the
// graphics type following; without data the welcome box, in the message
// region.
void vso_draw_image_or_welcome(GsPass& pass, std::span<const std::string> welcome,
                               int& status);
// After a 1-D result was exchanged into view: automatic ranges, at least a
// line for curve 1, and the mask flags swapped with the sets.
void vso_show_scan(GsPass& pass, int& status);
// The click information of the display layer, with data defined.
void vso_click_data(GsPass& pass, int& status);
// The same whatever the data: for menus entered only with data.
void vso_click_always(GsPass& pass, int& status);

// The common items.
void vso_item_full(GsPass& pass, int& status);  // vso_full, with data defined
// The region becomes the whole defined data, whatever the data, without the
// display's widening.
void vso_item_whole_region(GsPass& pass, int& status);
void vso_item_zoom_in(GsPass& pass, int& status);  // vso_zoomin
void vso_item_unzoom(GsPass& pass, int& status);  // the zoom-out, with data defined
void vso_item_z_scaling(GsPass& pass, int& status);  // vso_gui_zscale, the mask as shown
void vso_item_print(GsPass& pass, int& status);  // vso_print, the mask as shown
void vso_item_movement(GsPass& pass, int& status);  // vso_image
void vso_item_options(GsPass& pass, int& status);  // vso_options
void vso_item_display(GsPass& pass, int& status);  // vso_display
void vso_item_mask(GsPass& pass, int& status);  // vso_mask, the mask then shown
void vso_item_output(GsPass& pass, int& status);  // fio_gui_output of the region
// EXCHANGE: "MEMORY DOES NOT EXIST" without memory arrays, else the two
// sets (their dimensions checked) and their mask-shown flags change places.
void vso_item_exchange(GsPass& pass, int& status);
