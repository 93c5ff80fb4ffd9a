// The data check, the control forms and the window of the ring refinements.
#include "diffraction/calibrant/refinement_entry.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "graphics/devices.h"
#include "graphics/kernel_state.h"
#include "graphics/workstations.h"
#include "gui/forms.h"
#include "gui/messages.h"
#include "plot/graphs.h"
#include "services/status.h"

bool vso_refused_region(const VsoDataSet& c, const char* position, int& status) {
  if (c.xmaxdat < 1) st_set(vso_bad_xdim, position, status);
  else if (c.ymaxdat < 1) st_set(vso_bad_ydim, position, status);
  else if (c.xstrelm < 1 || c.xstrelm > c.xendelm || c.xendelm > c.xmaxdat)
    st_set(vso_bad_xregion, position, status);
  else if (c.ystrelm < 1 || c.ystrelm > c.yendelm || c.yendelm > c.ymaxdat)
    st_set(vso_bad_yregion, position, status);
  else return false;
  return true;
}

bool vso_control_form(io_lines title, io_lines help, std::span<const VsoFormField> fields,
                      std::span<int> integers, std::span<bool> logicals, std::span<float> reals,
                      int& status) {
  const int n = static_cast<int>(fields.size());
  // The editor keeps its own buttons in five slots after the variables.
  const std::size_t slots = fields.size() + 5;
  std::vector<std::string> labels(slots), descriptions(slots), prompts(slots), texts(slots);
  std::vector<int> types(slots), ilower(slots), iupper(slots), ivalues(slots);
  std::vector<float> rlower(slots), rupper(slots), rvalues(slots);
  const auto limited = std::make_unique<bool[]>(slots);
  const auto lvalues = std::make_unique<bool[]>(slots);
  for (int k = 0; k < n; ++k) {
    const VsoFormField& field = fields[k];
    labels[k] = field.label;
    descriptions[k] = field.description;
    prompts[k] = field.help;
    types[k] = field.type;
    limited[k] = field.type != gs_form_logical;
    rlower[k] = field.lower;
    rupper[k] = field.upper;
    ilower[k] = static_cast<int>(field.lower);
    iupper[k] = static_cast<int>(field.upper);
    ivalues[k] = integers[k];
    lvalues[k] = logicals[k];
    rvalues[k] = reals[k];
  }
  int result = 0;
  gs_form(title, help, n, labels, types, descriptions, prompts,
          std::span<const bool>(limited.get(), slots), ilower, iupper, rlower, rupper, ivalues,
          std::span<bool>(lvalues.get(), slots), rvalues, texts, result, status);
  if (status != st_good_value || result == -1) return false;
  std::copy_n(ivalues.begin(), n, integers.begin());
  std::copy_n(lvalues.get(), n, logicals.begin());
  std::copy_n(rvalues.begin(), n, reals.begin());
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
