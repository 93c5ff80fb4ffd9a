// Grid-hole vignetting correction.
#include "detector/calibration/vignetting.h"

#include <cmath>
#include <string>

#include "detector/calibration/grid_peaks.h"
#include "detector/detector_kept.h"
#include "io_menus/geometry_prompts.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

using VignettingState = VsoDetectorKept::VignettingState;
// Moves measured grid peaks back toward the beam centre to undo the shift caused by the thickness
// of the mask. The user's thickness, distance and beam centre are kept in the detector state and
// used as starting values for the next call. After the prompts, the found peak nearest the beam
// centre becomes the origin of the grid steps, and the other found peaks are then corrected in
// place. Running the correction twice moves the peaks twice.
VignettingState& vso_com_vignetting() { return vso_detector_kept().vignetting; }

}  // namespace

void vso_gridbeamcentre(float xc, float yc, int max_xpeaks, int, int nx, int ny,
                        const float* x_peaks, const float* y_peaks, float& grid_x,
                        float& grid_y, int& status) {
  if (st_bad("Subroutine VSO_GRIDBEAMCENTRE V0.1", status)) return;
  float nearest = 1.7e38f;
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) {
      const auto k = vso_peak_index(max_xpeaks, i, j);
      if (!vso_peak_found(x_peaks[k])) continue;
      const float dx = x_peaks[k] - xc, dy = y_peaks[k] - yc;
      const float d2 = dx * dx + dy * dy;
      // Squared distances order the peaks just as distances do, so no root is needed.
      if (d2 < nearest) {
        nearest = d2;
        grid_x = static_cast<float>(i);
        grid_y = static_cast<float>(j);
      }
    }
}

void vso_vignetting(int xstrelm, int ystrelm, int xendelm, int yendelm, int max_xpeaks,
                    int max_ypeaks, int nx, int ny, float* x_peaks, float* y_peaks,
                    int& status) {
  if (st_bad("Subroutine VSO_VIGNETTING V0.2", status)) return;
  VignettingState& v = vso_com_vignetting();
  // Later calls keep the last centre, even for another region. Columns 1 to 1024 start it at
  // 512.5.
  if (v.first_call) {
    v.x_beam = static_cast<float>(xstrelm + xendelm) / 2.0f;
    v.y_beam = static_cast<float>(ystrelm + yendelm) / 2.0f;
    v.first_call = false;
  }
  static const std::string help[] = {
      "Enter the thickness of the grid mask in microns, which causes off-axis",
      "shadowing. If the grid mask has been manufacturered with counter-sunk",
      "holes, this is the thickness of the final small hole. (This assumes",
      "that the largest off-axis angle is small enough that only the final",
      "part of the hole shadows it.)",
      "",
      "Typical values are 255 microns for the thin copper-plated masks, and",
      "500 microns for the solid copper masks used with image-intensifier",
      "detectors.",
      ""};
  static const std::string range[] = {"Value must be within given range"};
  float microns = v.thickness * 1.0e6f;
  io_inpr(true, 1.0f, 100000.0f, true, "MASK THICKNESS (microns)", help, range, microns, status);
  if (status != st_good_value) return;
  // Stored in metres, so 255 microns becomes 0.000255. It is kept even if a later prompt is
  // escaped.
  v.thickness = microns / 1.0e6f;
  vso_inp_sampledistance(false, v.distance, status);
  io_write("INFO: The beam centre does not need to be specified accurately. An", status);
  io_write("      approximate centre is appropriate.", status);
  vso_inp_beamcentre(false, v.x_beam, v.y_beam, status);
  if (status != st_good_value) return;

  float gi = 0.0f, gj = 0.0f;
  vso_gridbeamcentre(v.x_beam, v.y_beam, max_xpeaks, max_ypeaks, nx, ny, x_peaks, y_peaks, gi,
                     gj, status);
  const float t = v.thickness, d = v.distance;
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) {
      const auto k = vso_peak_index(max_xpeaks, i, j);
      if (!vso_peak_found(x_peaks[k])) continue;
      const float dx = x_peaks[k] - v.x_beam, dy = y_peaks[k] - v.y_beam;
      const float r = std::sqrt(dx * dx + dy * dy);
      // A peak exactly on the beam centre has no direction to move in, and r is a divisor below.
      if (!(r > 0.0f)) continue;
      const float di = static_cast<float>(i) - gi, dj = static_cast<float>(j) - gj;
      const float g = std::sqrt(di * di + dj * dj);
      // The distance in grid steps, split along the measured offset. It is zero for the nearest
      // hole, which therefore stays put.
      const float u = g * dx / r, w = g * dy / r;
      // u / dx turns grid steps into pixels, so the move is t * dx / (2 d). With t = 0.0005, d =
      // 0.5, dx = 400, r = 500 and g = 10, u is 8 and the move 0.004 / 0.02 = 0.2 pixels. The test
      // avoids dividing by zero.
      if (std::fabs(u) > 1e-10f) x_peaks[k] -= (t * u / (2.0f * d)) / (u / dx);
      if (std::fabs(w) > 1e-10f) y_peaks[k] -= (t * w / (2.0f * d)) / (w / dy);
    }
}
