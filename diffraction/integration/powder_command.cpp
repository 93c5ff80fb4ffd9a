/*
 * Turns the region of interest of an image into a 1-D powder profile through a series of prompts.
 * The geometry, polarisation, Lorentz type and bin step are gathered into one scan request, which
 * goes either to the plain tilted-detector scan or to the one corrected for spatial distortion. An
 * equal-angle profile then gets its Lorentz factor and may be written to a file before the result
 * is copied into the memory. The image stays the current data. Yes/no choices are kept between
 * calls, while geometry and correction values belong to the caller.
 */
#include "diffraction/integration/powder_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "diffraction/diffraction_kept.h"
#include "diffraction/integration/cake_kernel_terms.h"
#include "diffraction/integration/distortion_radial.h"
#include "diffraction/integration/scan_request.h"
#include "diffraction/integration/radial_binning.h"
#include "diffraction/integration/radial_command.h"
#include "diffraction/integration/tilted_radial.h"
#include "formats/dialogues/format_writers.h"
#include "services/menu_choice.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/tokens.h"

using namespace powder_detail;

namespace {

constexpr int bad_lorentz = vso_bad_xinteger;

const std::string yes_no_error[] = {"Enter \"YES\" or \"NO\""};
const std::string range_error[] = {"Must be within given range"};

// Answers kept between calls: the defaults of the next one.
using PowderAnswers = VsoDiffractionKept::PowderKept;
// Returns the shared store itself and the prompts edit it in place, so an answer already given
// stays as the next default even if a later prompt ends the command.
PowderAnswers& answers() { return vso_diffraction_kept().powder; }

}  // namespace

// Edits the caller's values directly, one prompt after another. If the factor or menu prompt ends
// with a bad status, answers already given are not taken back.
void vso_inp_polarisation(bool& polarisation, float& polarisation_factor, int& lorentz_type,
                          int& status) {
  static constexpr const char* position = "Subroutine VSO_INP_POLARISATION V0.3";
  if (st_bad(position, status)) return;
  // Checked before anything is asked, because the type is used below as an index into the two menu
  // choices.
  if (lorentz_type < 0 || lorentz_type > 1) return st_set(bad_lorentz, position, status);
  const std::string help[] = {
      "Enter  \"YES\" if you want to correct for the effects of beam polarisation.",
      "VENSO will take into account the 2-D effects as function of  both 2-theta",
      "angle and azimuth angle.  However,  if  you  correct  for  the effects of",
      "polarisation here it  will  be important to  make  sure that they are not",
      "corrected a second time by subsequent processing software !"};
  io_inpl(true, false, true, true, "CORRECT FOR X-RAY BEAM POLARISATION", help, yes_no_error,
          polarisation, status);
  if (status != st_good_value) return;
  // The factor is asked for only when the correction is wanted; otherwise the caller's value stays
  // as it was. Horizontal and vertical parts of 93 and 7 give (93 - 7) / 100 = 0.86, and equal
  // parts give 0.
  if (polarisation) {
    const std::string value_help[] = {
        "Enter the \"polarisation\" of the main beam on the sample. This is defined as",
        "(I_h - I_v) / (I_h + I_v),  where I_h is  the horizontal component  of  the",
        "intensity and I_v is  the vertical.  (The horizontal should correspond with",
        "the X-direction on  an image.  Normally for  a synchrotron the polarisation",
        "is positive and approaches 1.0 for a bending magnet or wiggler source in the",
        "plane of the orbit; a value of 0.86 has been measured on one station. It is",
        "dependent on the X-ray source, beam-line mirrors, and on the monochromator.",
        "The beam-line scientist should  be  able  to  give  a good estimate of this",
        "number."};
    const std::string value_error[] = {"Must be valid real number within given range"};
    io_inpr(true, -1.0f, 1.0f, true, "BEAM POLARISATION (AT SAMPLE)", value_help, value_error,
            polarisation_factor, status);
    if (status != st_good_value) return;
  }
  int said = st_good_value;  // written whatever the status
  // Flushed at once, so that the line is out before the menu waits for an answer.
  io_put("Ready for input of Lorentz Geometry\n", said);
  std::fflush(stdout);
  const std::string choices[] = {"NONE", "PARTIAL POWDER (2-THETA SCAN)"};
  const std::string menu_help[] = {
      "Enter the type of \"Lorentz\" correction which you want to apply to the",
      "output intensities. At present the following choices are available:",
      " ",
      "   NONE: No correction factors applied",
      "   PARTIAL POWDER (2-THETA SCAN): Correct intensities to be equivalent to",
      "      a 2-theta scan with a single counter. This allows standard powder",
      "      diffraction software to apply their own Lorentz corrections."};
  const std::string menu_error[] = {"ENTER ONE OF AVAILABLE CHOICES"};
  std::string answer;
  // The default is set again on each turn, since the menu overwrites the answer; a reply of "null"
  // asks the question again.
  do {
    answer = choices[lorentz_type];
    io_menu(true, "TYPE OF LORENTZIAN CORRECTION TO APPLY", menu_help, menu_error, choices, 2,
            answer, status);
    if (status != st_good_value) return;
  } while (answer == "null");
  // The reply is compared with the full text of the choices, whose positions are also the type
  // codes. The order of the array and the numbers assigned here have to change together.
  if (answer == choices[0]) {
    lorentz_type = 0;
  } else if (answer == choices[1]) {
    lorentz_type = 1;
  } else {
    io_write("ERROR: Unknown user choice", status);
  }
}

// Each stage needs the one before: geometry gives the default step, the step completes the
// request, and the request gives the scan. The const name c refers to the same object as current,
// so pixel sizes changed at the geometry prompts are seen through it.
void vso_powderdiffraction(VsoGeometry& geometry, bool& polarisation,
                           float& polarisation_factor, int& lorentz_type, float pds_scale,
                           VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_POWDERDIFFRACTION V0.18";
  if (st_bad(position, status)) return;
  const VsoDataSet& c = current;
  // One row of the data arrays bounds the number of bins, and the copies into the memory at the
  // end rely on that bound.
  const int max_bins = c.xmaxdat;
  if (vso_rebin_region_refused(position, std::min(c.xmaxdat, max_bins), c.ymaxdat, c.xmaxdat,
                               c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, status))
    return;
  PowderAnswers& kept = answers();

  // The data's pixel sizes are the record's; a change at the prompts goes
  // back to the data.
  if (!ask_data_geometry(kept.change_geometry, geometry, current, status)) return;
  // The status is tested once, after the next prompt, and covers both; this relies on
  // ask_equal_angle leaving a bad status standing.
  vso_inp_polarisation(polarisation, polarisation_factor, lorentz_type, status);
  ask_equal_angle(kept.equal_angle, status);
  if (status != st_good_value) return;

  VsoScanRequest scan;
  scan.scan_type = kept.equal_angle ? 1 : 0;
  scan.polarisation = polarisation;
  scan.polarisation_factor = polarisation_factor;
  scan.lorentz_type = lorentz_type;
  scan.variances_wanted = c.variances_exist;
  const float average = (geometry.x_pixel_size + geometry.y_pixel_size) / 2.0f;
  if (kept.equal_angle) {
    // The default is the angle of one average pixel at the beam centre, rounded to a thousandth of
    // a degree. A pixel of 0.0001 m at 0.2 m gives 28.65 thousandths, so 0.029 degrees is offered.
    float step = static_cast<float>(std::lround(
                     1000.0f * std::atan2(average, geometry.distance) * 180.0f / pi)) /
                 1000.0f;
    const std::string help[] = {
        "Enter required angle step between bins for the calculation of the 1-D",
        "2 theta scan. (The default value corresponds to the angular size of",
        "the average pixel size at the beam centre.)"};
    io_inpr(true, 0.001f, 10000.0f, true, "2 THETA SCAN ANGULAR PIXEL STEP (DEGREES)", help,
            range_error, step, status);
    if (status != st_good_value) return;
    // The request holds the step in radians for an equal-angle scan and in metres for a radial
    // one; the prompts use degrees and microns.
    scan.bin_step = step * pi / 180.0f;
  } else {
    // Metres to microns for the prompt: an average pixel of 0.0001 m is offered as 100.
    float step = average * 1.0e6f;
    const std::string help[] = {
        "Enter required spacing between pixel positions for the calculation of",
        "the radial profile i.e. Each pixel in the radial profile should correspond",
        "to what pixel distance from the image."};
    io_inpr(true, 0.001f, 10000.0f, true, "RADIAL PIXEL SIZE (MICRONS)", help, range_error, step,
            status);
    if (status != st_good_value) return;
    scan.bin_step = step / 1.0e6f;
  }

  const std::string distortion_help[] = {
      "YES: if a the detector spatial distortion has been characterised and is",
      "to be taken into account. If you answer \"YES\" you will be required to",
      "input the name of a valid spatial distortion interpolation file."};
  io_inpl(true, false, true, true, "TAKE ACCOUNT OF SPATIAL DISTORTION", distortion_help,
          yes_no_error, kept.distortion, status);
  if (status != st_good_value) return;

  // The scan is formed aside and goes into the memory only when there is
  // one: a failure or an empty scan leaves the memory as it was.
  const auto m = static_cast<std::size_t>(max_bins);
  // All four arrays have the full length and start at zero, so elements past the last bin are
  // defined when the whole row is copied later.
  std::vector<float> x_values(m, 0.0f), values(m, 0.0f), variances(m, 0.0f), weights(m, 0.0f);
  int bins = 0;
  if (kept.distortion) {
    // The data axes are passed as well, because the distortion is evaluated at data coordinates.
    // The pixel sizes then come from the spline file, although the default step above was based on
    // those of the geometry.
    vso_sradial(geometry, scan, c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm,
                c.yendelm, c.x_axis, c.y_axis, c.data, c.mask, max_bins, bins, x_values.data(),
                values.data(), variances.data(), weights.data(), status);
  } else {
    vso_tiltradial(geometry, scan, c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm,
                   c.yendelm, c.data, c.mask, max_bins, bins, x_values.data(), values.data(),
                   variances.data(), weights.data(), status);
  }
  if (status != st_good_value) return;
  // An empty scan can arrive with a good status, for instance when the spline file was not read,
  // so the status test alone does not catch it.
  if (bins == 0) {
    io_write("WARNING: No unmasked pixel of the region reached the scan; no scan formed",
             status);
    return;
  }
  // The factor takes 2-theta in degrees: an equal-radial scan has none.
  if (kept.equal_angle) {
    // Applied before the file is offered, so that the file and the memory get the same corrected
    // intensities.
    vso_lorentz(lorentz_type, scan.variances_wanted, max_bins, bins, x_values.data(),
                values.data(), variances.data(), status);
    const std::string pds_help[] = {
        "If the data is to be Rietveld refined it is probably appropriate to",
        "output it now into a \"PDS\" file (Powder Diffraction Standard) file.",
        "(The scan will be saved in the memory, but the number of pixels",
        "contributing to each scan bin will be lost if the file is not created now.)"};
    io_inpl(true, false, true, true, "SAVE DATA IN \"POWDER DIFFRACTION STANDARD\" FORMAT",
            pds_help, yes_no_error, kept.save_pds, status);
    // The weights go only to this file; they are not copied into the memory afterwards.
    if (status == st_good_value && kept.save_pds)
      fio_out_pds(pds_scale, c.title, 0.0f, scan.bin_step, max_bins, bins, values.data(),
                  weights.data(), status);
  }
  // Catches a failure of the Lorentz step, the prompt or the file writer, so a failed file also
  // keeps the scan out of the memory.
  if (status != st_good_value) return;
  VsoDataSet& out = memory;
  std::copy_n(x_values.begin(), bins, out.x_axis);
  // The whole row is copied, not just the filled bins, so that the zeros overwrite what the memory
  // held beyond the end of the scan.
  std::copy(values.begin(), values.end(), out.data);
  // The memory may have no variance array even when the image has one, so both conditions are
  // needed.
  if (scan.variances_wanted && out.variances != nullptr)
    std::copy(variances.begin(), variances.end(), out.variances);
  out.title = used_text(c.title) + (kept.equal_angle ? ": Angular Profile" : ": Radial Profile");
  out.xlabel = kept.equal_angle ? "Two-Theta Angle (degrees)" : "Radial distance (mm)";
  out.zlabel = "Intensity (normalised)";
  // The step is stored in radians or metres as in the request, while the x axis holds degrees or
  // millimetres.
  out.x_pixel_size = scan.bin_step;
  out.xnumdat = bins;
  out.ynumdat = 1;
  out.xstrelm = 1;
  out.ystrelm = 1;
  out.xendelm = bins;
  out.yendelm = 1;
  if (out.y_axis != nullptr) out.y_axis[0] = 0.5f;
  out.defined = true;
}
