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

bool vso_refused_region(const VsoDataSet& c, const char* position, int& status) {
  if (!vso_dimensions_ok(position, c, status)) return true;
  // An X start below 1 is an X fault even when the Y region is faulty too.
  if (c.xstrelm < 1) {
    st_set(vso_bad_xregion, position, status);
    return true;
  }
  return !vso_full_region_ok(position, c, status);
}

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
    row.integer_lower = static_cast<int>(field.lower);
    row.integer_upper = static_cast<int>(field.upper);
    row.integer_value = integers[k];
    row.logical_value = logicals[k];
    row.real_value = reals[k];
  }
  int result = 0;
  gs_form_rows(title, help, rows, result, status);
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

void vso_warn_ring_fit(const VsoFitScatter& f, float pixel, const std::string& cause,
                       int& status) {
  const auto pixels = [&](double metres, int decimals) {
    return io_fixed_text(metres / pixel, 0, decimals);
  };
  if (!f.fits()) {
    io_write("WARNING: The refined geometry leaves the ring points " + pixels(f.residual, 3) +
                 " pixels (rms) from",
             status);
    io_write("         their rings, " + io_fixed_text(f.residual / f.allowed, 0, 1) +
                 " times the scatter they allow (" + pixels(f.allowed, 3) + " pixels):",
             status);
    io_write("         " + cause, status);
    vso_warning_box("WARNING: The rings do not fit the refined geometry; nothing is stored",
                    status);
    return;
  }
  if (std::isfinite(f.centre_error)) {
    io_write("WARNING: The rings found fix the beam centre only to " + pixels(f.centre_error, 1) +
                 " pixels (standard error):",
             status);
    io_write("         they show too little of their circles", status);
  } else {
    io_write("WARNING: The rings found do not fix the beam centre: a tilt or a distance can", status);
    io_write("         stand for a move of it; hold the tilt or the distance, or use more rings",
             status);
  }
  vso_warning_box("WARNING: The rings do not fix the beam centre; nothing is stored", status);
}
