// PENDING: images are not displayed yet. The accessors of image display
// check what the shell's callers rely on and keep nothing else.
#include "plot/image_display.h"

#include "plot/status_codes.h"
#include "services/status.h"

// Checks the arguments of the image display setters and reports faults through the status, without
// storing region, scaling or flags. The mask colour is the one value changed here, by
// gs_def_maskcolour.
GsComMaskpixels gs_com_maskpixels;

void gs_set_idr(float x1, float y1, float x2, float y2, int& status) {
  constexpr const char* position = "Subroutine GS_SET_IDR V0.2";
  if (st_bad(position, status)) return;
  // Equal edges pass, and a reversed x is reported ahead of a reversed y.
  if (x1 > x2) st_set(gs_bad_x_order, position, status);
  else if (y1 > y2) st_set(gs_bad_y_order, position, status);
}

void gs_set_iaspect(bool, int& status) { st_bad("Subroutine GS_SET_IASPECT V0.1", status); }

void gs_set_imagescale(int mode, float minimum, float maximum, int& status) {
  constexpr const char* position = "Subroutine GS_SET_IMAGESCALE V0.2";
  if (st_bad(position, status)) return;
  // The limits are compared in mode 1 alone, where both come from the user; the other modes accept
  // them in any order.
  if (mode < 0 || mode > 4) st_set(gs_bad_integer, position, status);
  else if (mode == 1 && minimum > maximum) st_set(gs_bad_x_order, position, status);
}

void gs_def_imagescale(int& status) { st_bad("Subroutine GS_DEF_IMAGESCALE V0.1", status); }

void gs_def_pixellimits(int& status) { st_bad("Subroutine GS_DEF_PIXELLIMITS V0.2", status); }

void gs_def_maskcolour(int& status) {
  if (st_bad("Subroutine GS_DEF_MASKCOLOUR V0.1", status)) return;
  gs_com_maskpixels.colour = 3;
}

void gs_set_lut(bool, bool, int& status) { st_bad("Subroutine GS_SET_LUT V0.1", status); }
