// The data check, the control forms and the window of the ring refinements.
#include "diffraction/calibrant/refinement_entry.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "graphics/devices.h"
#include "graphics/kernel_state.h"
#include "graphics/workstations.h"
#include "gui/form_rows.h"
#include "gui/forms.h"
#include "gui/messages.h"
#include "plot/graphs.h"
#include "services/number_text.h"
#include "services/status.h"
#include "services/terminal_output.h"

// Guards the entry to the ring refinements, runs their control forms and puts the outcome of a fit
// into words. A true result here means that the caller must return at once: the dimensions are
// checked first, then the X start, then the rest of the region, and the first fault found decides
// the status. Forms copy values into rows and back only when accepted. The fit messages write the
// details to the terminal and a short verdict to a warning box; they store nothing and undo
// nothing, so keeping a refused result out of the settings is up to the caller.
bool vso_refused_region(const VsoDataSet& c, const char* position, int& status) {
  if (!vso_dimensions_ok(position, c, status)) return true;
  // An X start below 1 is an X fault even when the Y region is faulty too.
  if (c.xstrelm < 1) {
    st_set(vso_bad_xregion, position, status);
    return true;
  }
  return !vso_full_region_ok(position, c, status);
}

// The three value spans run parallel to the fields: entry k of each belongs to field k, whatever
// its type, so each span needs at least as many entries as there are fields. All three are loaded
// and copied back, and the field's type tells the form which one counts.
bool vso_control_form(io_lines title, io_lines help, std::span<const VsoFormField> fields,
                      std::span<int> integers, std::span<bool> logicals, std::span<float> reals,
                      int& status) {
  const std::size_t n = fields.size();
  std::vector<GsFormRow> rows(n);
  for (std::size_t k = 0; k < n; ++k) {
    const VsoFormField& field = fields[k];
    GsFormRow& row = rows[k];
    row.label = field.label;
    row.type = field.type;
    row.description = field.description;
    row.prompt = field.help;
    row.range = field.type != gs_form_logical;
    row.real_lower = field.lower;
    row.real_upper = field.upper;
    // The limits are held as reals for both kinds of number, and the cast drops the fraction: a
    // lower limit of 0.5 would become 0 for an integer field.
    row.integer_lower = static_cast<int>(field.lower);
    row.integer_upper = static_cast<int>(field.upper);
    row.integer_value = integers[k];
    row.logical_value = logicals[k];
    row.real_value = reals[k];
  }
  int result = 0;
  gs_form_rows(title, help, rows, result, status);
  // A cancelled or failed form returns before the copy back, so the caller's values stay as they
  // were.
  if (status != st_good_value || result == -1) return false;
  for (std::size_t k = 0; k < n; ++k) {
    integers[k] = rows[k].integer_value;
    logicals[k] = rows[k].logical_value;
    reals[k] = rows[k].real_value;
  }
  return true;
}

void vso_redraw_image(const VsoDataSet& c, int& status) {
  if (!dg_window_drawable()) return;
  gs_2dmimage(true, c.xmaxdat, c.ymaxdat, c.data, c.mask, c.x_axis, c.y_axis, c.xstrelm,
              c.ystrelm, c.xendelm, c.yendelm, c.title, c.xlabel, c.ylabel, c.zlabel, status);
}

void vso_warning_box(const char* text, int& status) {
  const std::string lines[1] = {text};
  gs_fwarning(lines, status);
}

namespace {

constexpr double degrees_per_radian = 180.0 / 3.14159265358979;

// The sign is dropped because the messages say "longer" or "shorter" themselves: -0.0123 gives
// "1.23".
std::string percent(double fraction) { return io_fixed_text(std::fabs(fraction) * 100.0, 0, 2); }

// The azimuth in degrees, 0..360.
long azimuth_degrees(double radians) {
  // Rounding comes before the wrap, so 359.7 degrees rounds to 360 and is shown as 0, while -90
  // becomes 270.
  long d = std::lround(radians * degrees_per_radian);
  while (d < 0) d += 360;
  return d % 360;
}

}  // namespace

// Meant for a fit already found wanting. The causes are tried in order: rings that do not fit,
// then a centre that is not fixed, and what remains is reported as an undetermined tilt without a
// further test, so a call for a good fit would warn about its tilt.
void vso_warn_ring_fit(const VsoFitScatter& f, float pixel, int& status) {
  // Metres to pixels without the sign, which the text gives as "outside" or "inside": -2.5e-5 m
  // with a pixel of 1e-4 m reads "0.250". The pixel size must not be zero.
  const auto pixels = [&](double metres, int decimals) {
    return io_fixed_text(std::fabs(metres) / pixel, 0, decimals);
  };
  const VsoRingMiss& m = f.miss;
  if (!f.fits()) {
    if (m.systematic) {
      const std::string ring = "ring " + std::to_string(m.ring);
      // Decides whether the miss is told as a mean shift or as a variation round the ring. With a
      // trend of 0.4 the limit is 0.08, so an offset of 0.3 (square 0.09) counts as a shift and
      // 0.25 (0.0625) does not.
      const bool offset = m.offset * m.offset >= 0.5 * m.trend * m.trend;
      if (offset) {
        io_write("WARNING: The refined geometry misses " + ring + " by " + pixels(m.offset, 3) +
                     " pixels on average, " + (m.offset > 0.0 ? "outside" : "inside") +
                     " its cone:",
                 status);
      } else {
        io_write("WARNING: The refined geometry misses " + ring + " by up to " +
                     pixels(m.largest, 3) + " pixels, " + (m.largest > 0.0 ? "outside" : "inside") +
                     " its cone at azimuth " + std::to_string(azimuth_degrees(m.azimuth)) +
                     " degrees:",
                 status);
      }
      io_write("         a trend over its " + std::to_string(m.points) +
                   " points that their scatter (" + pixels(m.scatter, 3) + " pixels) cannot give",
               status);
    }
    // The standard errors are added only when no systematic miss was reported above, as the
    // wavelength shift is then the sole evidence given.
    if (f.wavelength_points()) {
      io_write("WARNING: The rings fit a wavelength " + percent(f.wavelength_shift) + " % " +
                   (f.wavelength_shift > 0.0 ? "longer" : "shorter") +
                   " than the one held: the wavelength held does not fit them" +
                   std::string(m.systematic ? "" : " (" + io_fixed_text(f.wavelength_sigmas, 0, 1) +
                                                      " standard errors)"),
               status);
    } else if (m.systematic && m.offset * m.offset >= 0.5 * m.trend * m.trend &&
               !f.wavelength_held && f.wavelength_error > 0.0) {
      io_write("         no distance and wavelength place the rings so: check the calibrant",
               status);
    }
    vso_warning_box("WARNING: The rings do not fit the refined geometry; nothing is stored",
                    status);
    return;
  }
  if (!f.fixes_centre(pixel)) {
    // An infinite or NaN error has no number worth printing, so the text then names the cause and
    // the remedy instead.
    if (std::isfinite(f.centre_error)) {
      io_write("WARNING: The rings found fix the beam centre only to " +
                   pixels(f.centre_error, 1) + " pixels (standard error):",
               status);
      io_write("         they show too little of their circles", status);
    } else {
      io_write("WARNING: The rings found do not fix the beam centre: a tilt or a distance can",
               status);
      io_write("         stand for a move of it; hold the tilt or the distance, or use more rings",
               status);
    }
    vso_warning_box("WARNING: The rings do not fix the beam centre; nothing is stored", status);
    return;
  }
  // The same split for the tilt: a finite move is quoted in pixels, otherwise the rings are said
  // to allow another tilt equally well.
  if (std::isfinite(f.tilt_move)) {
    io_write("WARNING: The rings found do not fix the tilt: a change of it by its standard", status);
    io_write("         error moves them by " + pixels(f.tilt_move, 1) +
                 " pixels; hold the tilt, or use rings that show more of their circles",
             status);
  } else {
    io_write("WARNING: The rings found do not fix the tilt: another tilt fits them as well;",
             status);
    io_write("         hold the tilt, or use rings that show more of their circles", status);
  }
  vso_warning_box("WARNING: The rings do not fix the tilt; nothing is stored", status);
}

void vso_note_ring_fit(const VsoFitScatter& f, int& status) {
  // Written as a negated "greater than" so that NaN errors, which compare false, print nothing.
  // One error above the limit is enough for the note, which then shows both.
  if (!(f.wavelength_error > vso_traded_off || f.distance_error > vso_traded_off)) return;
  io_write("INFO: The rings do not separate the wavelength from the distance: they fix them to " +
               percent(f.wavelength_error) + " % and " + percent(f.distance_error) + " %",
           status);
  io_write("      (standard errors); a wavelength that much long shows as a distance as much short",
           status);
}
