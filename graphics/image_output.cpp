/*
 * Checks image requests and passes them on to the workstations. Each public routine first looks at
 * the incoming status, then tests dimensions and region, and only then packs its arguments into a
 * region or settings record that dg_dispatch hands to every active device. Real images also have
 * their limits adjusted on the way, by the logarithmic flag shared through the kernel's colour
 * record. The 3-D image is the exception: it goes to the internal raster and reaches no device
 * from here.
 */
#include "graphics/image_output.h"

#include "graphics/devices.h"
#include "graphics/kernel_state.h"
#include "graphics/raster.h"
#include "services/terminal_output.h"

namespace {

// A count below 1 is reported with the kernel's codes for bad integers, apart from the codes for a
// region outside the array.
constexpr int dg_bad_xcount = dg_bad_xinteger;
constexpr int dg_bad_ycount = dg_bad_yinteger;

// Refuses with `code` unless the condition holds.
bool holds(bool condition, int code, const char* position, int& status) {
  // Returns the condition itself, so checks chained with && stop at the first refusal and the
  // status names that one.
  if (condition) return true;
  st_set(code, position, status);
  return false;
}

// The checks of a region given by its first element and counts: the counts
// at least 1, then the region inside the array.
bool region_fits(int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int nx, int ny,
                 const char* position, int& status) {
  // The counts come first because the region tests build on them. With xmaxdat = 100 and nx = 20
  // the last possible first column is 81, as 81 + 19 = 100. A count larger than the array gives a
  // limit below 1, which no start can meet; a ymaxdat below 1 is refused the same way.
  return holds(nx >= 1, dg_bad_xcount, position, status) &&
         holds(ny >= 1, dg_bad_ycount, position, status) &&
         holds(xstrelm >= 1 && xstrelm <= xmaxdat - nx + 1, dg_bad_xregion, position, status) &&
         holds(ystrelm >= 1 && ystrelm <= ymaxdat - ny + 1, dg_bad_yregion, position, status);
}

// Limits a back end can scale between (see dg_rmaskcellarray).
void usable_limits(bool logarithmic, float& lower, float& upper) {
  // The logarithm needs both limits above 0, so a zero or negative lower limit is replaced here
  // along with the very small ones.
  if (logarithmic) {
    if (upper > 0.0f && lower < 1.0e-5f) {
      struct Step {
        float above, lower;
      };
      static constexpr Step steps[] = {{10000.0f, 0.1f}, {1000.0f, 0.01f}, {100.0f, 0.001f},
                                       {10.0f, 1.0e-4f}, {1.0f, 1.0e-5f},   {0.1f, 1.0e-6f},
                                       {0.01f, 1.0e-7f}};
      // Stands when no step matches, that is for an upper limit of 0.01 or less: 0.005 gives 5e-6.
      lower = upper / 1000.0f;
      // The steps run from the highest bound down and the first match ends the search, so their
      // order matters. An upper limit of 500 passes 100 and gives 0.001; exactly 100 is not above
      // 100 and falls to the next step, 1e-4.
      for (const Step& s : steps)
        if (upper > s.above) {
          lower = s.lower;
          break;
        }
    } else if (!(upper > 0.0f)) {
      // The negated test also catches a NaN upper limit, which a plain `<= 0` would let through.
      // The fixed pair spans one decade.
      lower = 1.0e-10f;
      upper = 1.0e-9f;
    } else if (lower == upper) {
      // Both limits are positive here, so halving and doubling part them: 4 and 4 become 2 and 8.
      lower *= 0.5f;
      upper += upper;
    }
    return;
  }
  // Equal limits would leave a range of width 0 to divide by; 10 and 10 become 9 and 11.
  if (lower == upper) {
    lower *= 0.9f;
    upper *= 1.1f;
  }
  // Still equal only when the factors changed nothing, as with 0, so a fixed distance is used
  // instead.
  if (lower == upper) {
    lower -= 0.1f;
    upper += 0.1f;
  }
}

}  // namespace

void dg_rmaskcellarray(bool use_mask, float x1, float y1, float x2, float y2, int xmaxdat,
                       int ymaxdat, int xstrelm, int ystrelm, int nx, int ny, const float* image,
                       const bool* mask, float lower, float upper, int mask_colour, int& status) {
  static constexpr char position[] = "Function DG_RMASKCELLARRAY V0.7";
  if (st_bad(position, status)) return;
  if (!holds(xmaxdat >= 1, dg_bad_xdim, position, status) ||
      !region_fits(xmaxdat, ymaxdat, xstrelm, ystrelm, nx, ny, position, status))
    return;
  // Works on this function's own copies, so the caller's limits stay as they were. Done once
  // before the dispatch, it gives every device the same pair.
  usable_limits(dg_db_colours.log_zscaling, lower, upper);
  const DgCellRegion region{x1, y1, x2, y2, xmaxdat, ymaxdat, xstrelm, ystrelm, nx, ny};
  dg_dispatch(dg_state_active, dg_failed_other, "Function DG_X11_RMCA", status,
              [&](const DgDevice& d, int& s) {
                // The result is returned after the message, so dg_dispatch sets the status and
                // still serves the remaining workstations. PostScript returns 0 and reports
                // through `s`, so it prints neither message.
                const int result =
                    d.realcells(region, use_mask, image, mask, lower, upper, mask_colour, s);
                if (result == 1)
                  dg_say("ERROR: Function DG_X11_RMCA failed to allocate memory for image display");
                else if (result == 2)
                  dg_say("ERROR: Function DG_X11_RMCA failed because of bad data scaling range");
                return result;
              });
}

void dg_realcellarray(float x1, float y1, float x2, float y2, int xmaxdat, int ymaxdat,
                      int xstrelm, int ystrelm, int nx, int ny, const float* image, float lower,
                      float upper, int& status) {
  if (st_bad("Function DG_REALCELLARRAY V0.8", status)) return;
  // Tested here as well so that a bad first dimension is reported under this routine's name; the
  // other refusals come from dg_rmaskcellarray and carry its name.
  if (!holds(xmaxdat >= 1, dg_bad_xdim, "Subroutine DG_REALCELLARRAY V0.8", status)) return;
  // With use_mask false, the null mask and the mask colour 1 only fill their places.
  dg_rmaskcellarray(false, x1, y1, x2, y2, xmaxdat, ymaxdat, xstrelm, ystrelm, nx, ny, image,
                    nullptr, lower, upper, 1, status);
}

void dg_cellarray(float x1, float y1, float x2, float y2, int xdim, int ydim, int xstart,
                  int ystart, int nx, int ny, const int* array, int& status) {
  static constexpr char position[] = "Function DG_CELLARRAY V0.1";
  if (st_bad(position, status)) return;
  if (!holds(xdim >= 1, dg_bad_xdim, position, status) ||
      !region_fits(xdim, ydim, xstart, ystart, nx, ny, position, status))
    return;
  // The elements are colour indices already, so there are no limits to prepare and the logarithmic
  // flag plays no part.
  const DgCellRegion region{x1, y1, x2, y2, xdim, ydim, xstart, ystart, nx, ny};
  dg_dispatch(dg_state_active, dg_failed_other, position, status,
              [&](const DgDevice& d, int& s) { return d.cells(region, array, s); });
}

void dg_spyglass(int mode, int xmaxdat, int ymaxdat, int xstrelm, int ystrelm, int xendelm,
                 int yendelm, const float* image, float image_x1, float image_y1, float image_x2,
                 float image_y2, float glass_x1, float glass_y1, float glass_x2, float glass_y2,
                 int width, int height, int& status) {
  static constexpr char position[] = "Function DG_SPYGLASS V0.2";
  if (st_bad(position, status)) return;
  // The only check made when the spy-glass is turned off, so a call with mode 0 may leave the
  // region and image arguments unset.
  if (!holds(xmaxdat >= 1, dg_bad_xdim, position, status)) return;
  // The spy-glass reads the displayed region while the pointer moves.
  if (mode > 0 &&
      !(holds(ymaxdat >= 1, dg_bad_ydim, position, status) &&
        holds(xstrelm >= 1 && xstrelm <= xendelm && xendelm <= xmaxdat, dg_bad_xregion, position,
              status) &&
        holds(ystrelm >= 1 && ystrelm <= yendelm && yendelm <= ymaxdat, dg_bad_yregion, position,
              status)))
    return;
  // Holds the image's address and not a copy, so the caller's array has to outlive the settings.
  const DgSpyglass settings{mode,     xmaxdat,  ymaxdat,  xstrelm,  ystrelm,  xendelm,
                            yendelm,  image,    image_x1, image_y1, image_x2, image_y2,
                            glass_x1, glass_y1, glass_x2, glass_y2, width,    height};
  dg_dispatch(dg_state_active, dg_failed_other, position, status, [&](const DgDevice& d, int& s) {
    // A device without a spy-glass counts as done, so an open PostScript file does not turn the
    // call into a failure.
    return d.spyglass != nullptr ? d.spyglass(settings, s) : 0;
  });
}

void dg_3dmimage(bool use_mask, float lower, float upper, float x1, float y1, float x2, float y2,
                 float x3, float y3, float x4, float y4, int xmaxdat, int ymaxdat, int xstrelm,
                 int ystrelm, int xendelm, int yendelm, const float* image, const bool* mask,
                 int mask_colour, int& status) {
  static constexpr char position[] = "Subroutine DG_3DMIMAGE V0.2";
  if (st_bad(position, status)) return;
  if (!holds(xmaxdat >= 1, dg_bad_xdim, position, status) ||
      !holds(ymaxdat >= 1, dg_bad_ydim, position, status) ||
      !holds(xstrelm >= 1 && xstrelm <= xendelm && xendelm <= xmaxdat, dg_bad_xregion, position,
             status))
    return;
  const DgDbRastermode& r = dg_db_rastermode;
  // Comes after the argument checks, so bad dimensions are refused in either mode. Outside raster
  // mode there is only the warning, and the status is left as it was.
  if (!r.raster_mode) {
    dg_say("WARNING: Only raster mode output is presently available for 3-d images");
    return;
  }
  // The limits go on as given, without usable_limits, and the raster's own size is passed along
  // with its state.
  dg_ras_3dmimage(use_mask, lower, upper, x1, y1, x2, y2, x3, y3, x4, y4, xmaxdat, ymaxdat,
                  xstrelm, ystrelm, xendelm, yendelm, image, mask, mask_colour, r.width,
                  r.height, dg_db_prastermode, status);
}
