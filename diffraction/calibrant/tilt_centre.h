// TILT: the beam centre and the detector tilt (tilt-plane rotation and
// tilt angle), and on request the distance, from the shapes of the powder
// rings of any sample in the region of interest of the current data; masked
// pixels are never used.
#pragma once

#include "services/geometry_record.h"
#include "services/data_set.h"

// The settings that steer the refinement, kept for the run. Only the
// terminal road asks whether to refine the distance.
struct VsoTiltControl {
  int num_sections = 90;
  bool reject_outliers = true;
  float reject_limit = 4.0f;
  bool full_info = true;
  bool refine_beam = true;
  bool refine_tilt = true;
  bool refine_distance = false;
  bool weighted = false;
};

// With `gui` the geometry form and the control form, else the terminal
// prompts; then the clicks of the first ring, its band and the other rings,
// the ring search and the powder-ring fit. When the centre and the tilt are
// both refined, two mirror solutions are fitted and reported and the user
// chooses one. The beam centre is in pixels in and out (converted with the
// pixel sizes as the form or prompts leave them); the chosen solution's
// centre, rotation, tilt and distance reach the record. A cancel, too few
// points on the first ring or nothing to refine leaves them as the form or
// prompts set them, with the status good. The pixel sizes are those of
// `current`, which the geometry form edits; the record takes them on
// every return. Refuses xmaxdat < 1 (110001), ymaxdat < 1 (110002), a bad
// region (110005, 110006).
void vso_tiltcentre(bool gui, VsoDataSet& current, VsoGeometry& geometry, float detector_gain,
                    int& status);
