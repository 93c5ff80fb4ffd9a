// PENDING: the plotting subsystem is not built yet. These stand-ins keep the
// values they are given and check only what the shell's callers rely on.
#include "plot/plot_settings.h"

#include "services/status.h"

namespace {
// The record shared by the inquiry and setter pairs below: a setter writes it, the matching
// inquiry reads it back, and the initial values are what an inquiry gives before the first set.
// With a bad incoming status neither the record nor the caller's arguments are touched.
struct PendingPlotState {
  int lut_choice = 2, lut_levels = 256;
  // Ranges are held as x1, y1, x2, y2, so entries 0 and 2 form the x pair and entries 1 and 3 the
  // y pair; autoddr keeps the same order, minima before maxima.
  float ddr[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  float gpp[4] = {0.08f, 0.3529f, 0.6271f, 0.92f};
  bool autoddr[4] = {true, true, true, true};
  bool x_linear = true, y_linear = true;
} pending;
}  // namespace

void gs_inq_lutchoice(int& choice, int& levels, int& status) {
  if (st_bad("Subroutine GS_INQ_LUTCHOICE V0.1", status)) return;
  choice = pending.lut_choice;
  levels = pending.lut_levels;
}
void gs_set_lutchoice(int choice, int levels, int& status) {
  if (st_bad("Subroutine GS_SET_LUTCHOICE V0.1", status)) return;
  // Choices 0 to 11 pass; 12 is refused and the previous choice and levels stay. The number of
  // levels is kept as given, without a check.
  if (choice < 0 || choice > 11) {
    st_set(st_mod_gs + st_argcode(st_kind_integer, 1), "Subroutine GS_SET_LUTCHOICE V0.1", status);
    return;
  }
  pending.lut_choice = choice;
  pending.lut_levels = levels;
}
void gs_colours(int& status) { st_bad("Subroutine GS_COLOURS V0.1", status); }
// Checks the curve number, 1 to 40, and stores nothing; the four unnamed style values are ignored.
void gs_set_curvestyle(int curve, int, int, int, int& status) {
  if (st_bad("Subroutine GS_SET_CURVESTYLE V0.1", status)) return;
  if (curve < 1 || curve > 40)
    st_set(st_mod_gs + st_argcode(st_kind_integer, 1), "Subroutine GS_SET_CURVESTYLE V0.1", status);
}
void gs_set_imagescale(int mode, float minimum, float maximum, int& status) {
  static constexpr const char* position = "Subroutine GS_SET_IMAGESCALE V0.1";
  if (st_bad(position, status)) return;
  // The limits are compared for mode 1 alone: minimum 5 with maximum 2 is refused there but passes
  // with mode 0. Equal limits pass.
  if (mode < 0 || mode > 4) st_set(st_mod_gs + st_argcode(st_kind_integer, 1), position, status);
  else if (mode == 1 && minimum > maximum)
    st_set(st_mod_gs + st_argcode(st_kind_relation, 1), position, status);
}
void gs_inq_ddr(float& x1, float& y1, float& x2, float& y2, int& status) {
  if (st_bad("Subroutine GS_INQ_DDR V0.1", status)) return;
  x1 = pending.ddr[0]; y1 = pending.ddr[1]; x2 = pending.ddr[2]; y2 = pending.ddr[3];
}
void gs_set_ddr(float x1, float y1, float x2, float y2, int& status) {
  static constexpr const char* position = "Subroutine GS_SET_DDR V0.1";
  if (st_bad(position, status)) return;
  // Equal ends are accepted here, unlike in gs_set_gpp. X is tested first, so with both pairs
  // reversed the status reports relation 1. Storing after both tests keeps the old range whole on
  // a refusal.
  if (x1 > x2) { st_set(st_mod_gs + st_argcode(st_kind_relation, 1), position, status); return; }
  if (y1 > y2) { st_set(st_mod_gs + st_argcode(st_kind_relation, 2), position, status); return; }
  pending.ddr[0] = x1; pending.ddr[1] = y1; pending.ddr[2] = x2; pending.ddr[3] = y2;
}
void gs_inq_autoddr(bool& x_min, bool& y_min, bool& x_max, bool& y_max, int& status) {
  if (st_bad("Subroutine GS_INQ_AUTODDR V0.1", status)) return;
  x_min = pending.autoddr[0]; y_min = pending.autoddr[1];
  x_max = pending.autoddr[2]; y_max = pending.autoddr[3];
}
void gs_set_autoddr(bool x_min, bool y_min, bool x_max, bool y_max, int& status) {
  if (st_bad("Subroutine GS_SET_AUTODDR V0.1", status)) return;
  pending.autoddr[0] = x_min; pending.autoddr[1] = y_min;
  pending.autoddr[2] = x_max; pending.autoddr[3] = y_max;
}
void gs_inq_dataloglin(bool& x_linear, bool& y_linear, int& status) {
  if (st_bad("Subroutine GS_INQ_DATALOGLIN V0.1", status)) return;
  x_linear = pending.x_linear; y_linear = pending.y_linear;
}
void gs_set_dataloglin(bool x_linear, bool y_linear, int& status) {
  if (st_bad("Subroutine GS_SET_DATALOGLIN V0.1", status)) return;
  pending.x_linear = x_linear; pending.y_linear = y_linear;
}
void gs_inq_gpp(float& x1, float& y1, float& x2, float& y2, int& status) {
  if (st_bad("Subroutine GS_INQ_GPP V0.1", status)) return;
  x1 = pending.gpp[0]; y1 = pending.gpp[1]; x2 = pending.gpp[2]; y2 = pending.gpp[3];
}
void gs_set_gpp(float x1, float y1, float x2, float y2, int& status) {
  static constexpr const char* position = "Subroutine GS_SET_GPP V0.1";
  if (st_bad(position, status)) return;
  // The ends must differ as well as be in order: 0.5 to 0.5 is refused.
  if (x1 >= x2) { st_set(st_mod_gs + st_argcode(st_kind_relation, 1), position, status); return; }
  if (y1 >= y2) { st_set(st_mod_gs + st_argcode(st_kind_relation, 2), position, status); return; }
  pending.gpp[0] = x1; pending.gpp[1] = y1; pending.gpp[2] = x2; pending.gpp[3] = y2;
}
