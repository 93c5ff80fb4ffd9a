// PENDING: the PostScript back end is not built yet. These stand-ins accept
// every call and write no file, so that a PostScript workstation can be
// opened, activated and closed in the workstation table; the real driver
// replaces this file whole.
#include "graphics/postscript/postscript_driver.h"

#include "services/status.h"

// The parameters are unnamed because no value is read. The result of st_bad, on which the
// functions in postscript_primitives.cpp return early, is dropped here since no work follows that
// would have to be skipped.
void dg_ps_open(int, int, int, int, int& status) {
  st_bad("Subroutine DG_PS_OPEN V0.7", status);
}
void dg_ps_transform(float, float, float, float, float, float, float, float, int& status) {
  st_bad("Subroutine DG_PS_TRANSFORM V0.1", status);
}
void dg_ps_clear(int& status) { st_bad("Subroutine DG_PS_CLEAR V0.1", status); }
void dg_ps_update(int& status) { st_bad("Subroutine DG_PS_UPDATE V0.1", status); }
// A rectangle whose x2 is not above x1 is refused with dg_bad_xrelation by the function of the
// same name in postscript_primitives.cpp; here the bounds are not looked at, so no such error
// arises.
void dg_ps_clip(bool, float, float, float, float, int& status) {
  st_bad("Function DG_PS_CLIP V0.1", status);
}
// postscript_primitives.cpp defines this function too, as well as those for markers, fill areas,
// text and clipping, so a program can link one of the two files but not both. The count goes
// unchecked and the arrays unread: n = 1 sets no dg_bad_count here.
void dg_ps_pl(int, const float*, const float*, int& status) {
  st_bad("Function DG_PS_PL V0.4", status);
}
void dg_ps_pm(int, const float*, const float*, int& status) {
  st_bad("Function DG_PS_PM V0.2", status);
}
void dg_ps_fa(int, const float*, const float*, int& status) {
  st_bad("Function DG_PS_FA V0.1", status);
}
void dg_ps_text(float, float, std::string_view, int& status) {
  st_bad("Subroutine DG_PS_TEXT V0.3", status);
}
// Attribute values are not kept, so the order of these calls and the primitives has no effect
// here.
void dg_ps_linestyle(int, int& status) { st_bad("Function DG_PS_LINESTYLE V0.1", status); }
void dg_ps_linewidth(float, int& status) { st_bad("Function DG_PS_LINEWIDTH V0.1", status); }
void dg_ps_linecolour(float, float, float, int& status) {
  st_bad("Function DG_PS_LINECOLOUR V0.2", status);
}
void dg_ps_fillcolour(float, float, float, int& status) {
  st_bad("Function DG_PS_FILLCOLOUR V0.2", status);
}
void dg_ps_markertype(int, int& status) { st_bad("Function DG_PS_MARKERTYPE V0.1", status); }
void dg_ps_markerscale(float, int& status) { st_bad("Function DG_PS_MARKERSCALE V0.1", status); }
void dg_ps_markerwidth(float, int& status) { st_bad("Function DG_PS_MARKERWIDTH V0.1", status); }
void dg_ps_markercolour(float, float, float, int& status) {
  st_bad("Function DG_PS_MARKERCOLOUR V0.1", status);
}
void dg_ps_textfont(int, int& status) { st_bad("Subroutine DG_PS_TEXTFONT V0.1", status); }
void dg_ps_textcolour(float, float, float, int& status) {
  st_bad("Function DG_PS_TEXTCOLOUR V0.2", status);
}
void dg_ps_textheight(float, int& status) { st_bad("Function DG_PS_TEXTHEIGHT V0.3", status); }
void dg_ps_textalignment(int, int, int& status) {
  st_bad("Function DG_PS_TEXTALIGNMENT V0.2", status);
}
void dg_ps_textangle(float, int& status) { st_bad("Function DG_PS_TEXTANGLE V0.1", status); }
