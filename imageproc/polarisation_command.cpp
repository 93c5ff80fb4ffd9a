// "POLARISATION EFFECT": each value of the region multiplied by the
// polarisation factor of its pixel on a flat detector square to the beam.
#include <cstddef>
#include <string>

#include "gui/form_rows.h"
#include "gui/graphics_open.h"
#include "gui/menus.h"
#include "gui/message_boxes.h"
#include "imageproc/command_support.h"
#include "imageproc/image_commands.h"
#include "imageproc/imageproc_kept.h"
#include "services/geometry_record.h"
#include "services/row_blocks.h"
#include "services/status.h"

// Scales the region in place by a per-pixel polarisation factor, from one form of six values. The
// polarisation and geometry are references into kept state, while the pixel sizes belong to the
// data set, so accepted values are the defaults of the next call. The geometry is loaded before
// the form is built, and the factors are computed after the form's values are stored. A bad status
// or a cancelled form leaves the pixels untouched. Each further run multiplies the data again.
void vso_polarisation(VsoDataSet& current, VsoDataSet&, int& status) {
  static constexpr const char* position = "Subroutine VSO_POLARISATION V0.1";
  if (!vso_full_region_ok(position, current, status)) return;
  auto& kept = vso_imageproc_kept().polarisation;
  float& polarisation = kept.polarisation;
  VsoGeometry& geometry = kept.geometry;
  float &x_beam = geometry.x_beam, &y_beam = geometry.y_beam, &distance = geometry.distance;
  VsoDataSet& c = current;
  float gx1 = 0, gy1 = 0, gx2 = 0, gy2 = 0;
  gs_inq_guiregion(gx1, gy1, gx2, gy2, status);
  vso_geometry_load(geometry, status);
  if (status != st_good_value) return;

  constexpr int n = 6;
  const std::string title[] = {"CONTROL OF POLARISATION EFFECT", "PARAMETERS"};
  const std::string help[] = {"Enter the polarisation factor, the pixel sizes, the distance and",
                              "the beam centre, then \"O.K.\""};
  // Lengths are held in metres and shown in microns or millimetres: a pixel size of 0.0001 appears
  // as 100, a distance of 0.25 as 250.
  GsFormRow rows[n] = {
      gs_real_row("POLARISATION", "POLARISATION FACTOR",
                  "Enter ratio of horizontal to vertical polarisation", true, -1.0f, 1.0f,
                  polarisation),
      gs_real_row("X PIXEL SIZE", "SIZE OF PIXEL IN X-DIRECTION (MICRONS)",
                  "Enter horizontal size of pixelsin microns", true, 0.0001f, 1.0e6f,
                  c.x_pixel_size * 1.0e6f),
      gs_real_row("Y PIXEL SIZE", "SIZE OF PIXEL IN Y-DIRECTION (MICRONS)",
                  "Enter vertical size of pixelsin microns", true, 0.0001f, 1.0e6f,
                  c.y_pixel_size * 1.0e6f),
      gs_real_row("DISTANCE", "SAMPLE TO \"DETECTOR\" DISTANCE (MM)",
                  "Enter sample to detector distance (mm)", true, 0.1f, 10000.0f,
                  distance * 1000.0f),
      gs_real_row("X-BEAM CENTRE", "X-PIXEL COORDINATE OF DIRECT BEAM",
                  "Enter X-pixel coordinate of centre of the direct beam", false, 0.0f, 0.0f,
                  x_beam),
      gs_real_row("Y-BEAM CENTRE", "Y-PIXEL COORDINATE OF DIRECT BEAM",
                  "Enter Y-pixel coordinate of centre of the direct beam", false, 0.0f, 0.0f,
                  y_beam),
  };
  int result = 0;
  gs_form_rows(title, help, rows, result, status);
  if (status != st_good_value || result == -1) return;
  // The row numbers follow the order of the form above, so inserting a row means renumbering these
  // reads.
  polarisation = rows[0].real_value;
  c.x_pixel_size = rows[1].real_value / 1.0e6f;
  c.y_pixel_size = rows[2].real_value / 1.0e6f;
  distance = rows[3].real_value / 1000.0f;
  x_beam = rows[4].real_value;
  y_beam = rows[5].real_value;

  // The corners start at zero, so the message is skipped unless the GUI region has a real extent.
  if (gx1 < gx2 && gy1 < gy2) {
    const std::string working[] = {"WORKING: CALCULATING POLARISATION",
                                   "EFFECT ON INTENSITY VALUES"};
    gs_prompt(true, working, gx1, gy1, gx2, gy2, status);
    gs_update(status);
    if (status != st_good_value) return;
  }

  // With r the distance from the beam centre on the detector and D the
  // sample distance: cos^2 2theta = D^2 / (r^2 + D^2), sin^2 2theta =
  // r^2 / (r^2 + D^2) and cos 2phi = (dx^2 - dy^2) / r^2, so
  // F = 0.5 (1 + (D^2 - P (dx^2 - dy^2)) / (r^2 + D^2)), no angle needed.
  // At the beam centre F is 1.
  const float p = polarisation, d2 = distance * distance;
  const float xsize = c.x_pixel_size, ysize = c.y_pixel_size;
  const bool variances = c.variances_exist && c.variances != nullptr;
  // Two floats per pixel allow for a data and a variance value when sizing the blocks.
  const int block = row_block_rows(std::size_t(c.xendelm - c.xstrelm + 1) * 2 * sizeof(float));
  for_row_blocks(c.ystrelm, c.yendelm, block, [&](int y0, int y1) {
    for (int y = y0; y <= y1; ++y) {
      // Pixel n spans n - 1 to n, so its centre is n - 0.5: with y_beam 0.5, row 1 gives dy = 0.
      const float dy = (static_cast<float>(y) - 0.5f - y_beam) * ysize;
      const float dy2 = dy * dy;
      const std::ptrdiff_t row = std::ptrdiff_t(y - 1) * c.xmaxdat;
      for (int x = c.xstrelm; x <= c.xendelm; ++x) {
        const float dx = (static_cast<float>(x) - 0.5f - x_beam) * xsize;
        const float dx2 = dx * dx;
        const float sum = dx2 + dy2 + d2;
        // With P = 1 and dy = 0, a pixel at dx = D gives 0.5 (1 + 0) = 0.5; at dx = 0, dy = D it
        // gives 1. The test avoids dividing by a zero sum.
        const float f = sum > 0.0f ? 0.5f * (1.0f + (d2 - p * (dx2 - dy2)) / sum) : 1.0f;
        c.data[row + x - 1] *= f;
        // Scaling a value by f scales its variance by f squared.
        if (variances) c.variances[row + x - 1] *= f * f;
      }
    }
  });
}
