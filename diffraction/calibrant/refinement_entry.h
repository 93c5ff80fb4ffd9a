// What the ring refinements share: the check of the data they work on, a
// control form laid out from a table of fields, and the window they draw in.
#pragma once

#include <span>
#include <string>

#include "diffraction/calibrant/ring_residuals.h"
#include "gui/forms.h"
#include "services/data_set.h"
#include "services/line_input.h"

// xmaxdat < 1 gives 110001, ymaxdat < 1 110002, an X region not within
// 1 <= xstrelm <= xendelm <= xmaxdat 110005, a Y region 110006, each with
// the position; true when the data was refused.
bool vso_refused_region(const VsoDataSet& current, const char* position, int& status);

// One variable of a control form: integer fields take the limits as
// integers, real fields as they are, logical fields have none.
struct VsoFormField {
  const char* label;
  const char* description;
  const char* help;
  int type;
  float lower, upper;
};

// The fields of the ring search and its report, in every ring refinement's
// form: the number of sections, the rejection of outliers and its limit,
// and the full information.
inline constexpr VsoFormField vso_ring_search_fields[4] = {
    {"ANGULAR SECTIONS", "NUMBER OF AZIMUTHAL SECTIONS",
     "Enter number of azimuthal divisions to find average ring positions", gs_form_integer,
     10.0f, 360.0f},
    {"REJECT OUTLIERS", "REJECT OUT-LYING POSITIONS AND RE-REFINE",
     "Enter \"YES\" to reject badly fittingpositions and re-fit without them", gs_form_logical,
     0.0f, 0.0f},
    {"REJECT LIMIT", "REJECT LIMIT FROM IDEAL (STANDARD DEVIATIONS)",
     "Enter number of standard deviations from ideal before rejection", gs_form_real, 2.0f,
     100.0f},
    {"FULL INFO", "OUTPUT FULL INFORMATION",
     "Enter \"YES\" to output full diagnostics information in terminal window", gs_form_logical,
     0.0f, 0.0f},
};

// The form over the fields, one value per field in the array of its type
// (the other arrays' entries are not used). False when it was cancelled or
// the status is bad: the values are then as they came.
bool vso_control_form(io_lines title, io_lines help, std::span<const VsoFormField> fields,
                      std::span<int> integers, std::span<bool> logicals, std::span<float> reals,
                      int& status);

// The current data drawn again (with its mask) when the window is open.
void vso_redraw_image(const VsoDataSet& current, int& status);

// A one-line warning in a box.
void vso_warning_box(const char* text, int& status);

// The warning of a refined geometry that is not stored, on the terminal
// and in a box, saying what the points show: the ring it misses, by how
// much, inside or outside its cone and where, against the scatter of its
// points; the wavelength they fit when a held one is refuted; or which of
// the beam centre and the tilt they do not fix. `pixel` is the mean pixel
// size.
void vso_warn_ring_fit(const VsoFitScatter& judgement, float pixel, int& status);

// The note of a stored geometry whose rings fix the wavelength and the
// distance refined together to no better than vso_traded_off: both
// standard errors, and that the two trade off.
void vso_note_ring_fit(const VsoFitScatter& judgement, int& status);
