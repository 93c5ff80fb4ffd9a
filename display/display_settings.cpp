// The keyboard display settings: square pixels, and the most pixels an image
// or a 3-D surface shows per direction before it is re-binned for display.
#include "display/display_commands.h"
#include "plot/image_display.h"
#include "services/prompts.h"
#include "services/status.h"

namespace {

// The largest limits the plotting state takes; the prompts offer no more,
// so that an accepted answer is never refused afterwards.
constexpr int image_limit_max = 4000;
constexpr int surface_limit_max = 2000;

}  // namespace

// These const arrays can be used from other files only because the included header declares them
// extern; without that declaration in sight, const would keep them private to this file.
const std::string vso_aspect_help[4] = {
    "Enter  \"YES\"  if  you want image display with automatic correct aspect",
    "ratios i.e. the pixels are square. Enter \"NO\" to use all the available",
    "display region.  This  may  result in non-square pixels,  but  may  be",
    "preferable for very non-square images."};
const std::string vso_aspect_error[1] = {"Enter \"YES\" on \"NO\""};

// Reads the setting in force, lets the prompt work on the same variable and writes it back. The
// true given to `square` at the start only serves until the inquiry fills it in.
void vso_aspectratio(int& status) {
  if (st_bad("Subroutine VSO_ASPECTRATIO V0.2", status)) return;
  bool square = true;
  gs_inq_iaspect(square, status);
  io_inpl(false, false, false, true, "AUTOMATIC CORRECT ASPECT RATIO IMAGE DISPLAY",
          vso_aspect_help, vso_aspect_error, square, status);
  gs_set_iaspect(square, status);
}

// Asks for both limits and stores them together at the end, so the plotting state still holds the
// old pair while the questions are being asked.
void vso_displaylimits(int& status) {
  if (st_bad("Subroutine VSO_DISPLAYLIMITS V0.3", status)) return;
  int image_limit = 1, surface_limit = 1;
  gs_inq_pixellimits(image_limit, surface_limit, status);
  static const std::string error[1] = {"Enter integer in given range"};
  static const std::string image_help[6] = {
      "Enter the Maximum number of pixels to display in an image (or contour",
      "plot) in one direction. If there are more than this number of pixels",
      "to display in either the X or the Y-direction then the image will be",
      "displayed with automatic rebinning of the necessary number of pixels",
      "(in each direction). The rebinning includes dividing by the number of",
      "pixels, so the displayed range should be about the same."};
  static const std::string surface_help[6] = {
      "Enter the Maximum number of pixels to display in a 3-D surface",
      "plot in one direction. If there are more than this number of pixels",
      "to display in either the X or the Y-direction then the image will be",
      "displayed with automatic re-binning of the necessary number of pixels",
      "(in each direction). The re-binning includes dividing by the number of",
      "pixels, so the displayed range should be about the same."};
  // The range starts at 1, so zero and negative counts are not offered.
  io_inpi(true, 1, image_limit_max, true, "IMAGE: MAXIMUM PIXEL DIMENSION", image_help, error,
          image_limit, status);
  // The surface has its own, lower ceiling: 3000 is in range for the image question but not for
  // this one.
  io_inpi(true, 1, surface_limit_max, true, "3-D PLOT: MAXIMUM PIXEL DIMENSION", surface_help,
          error, surface_limit, status);
  // One call takes both values, so a limit the user did not want to change has to be passed as
  // well; it comes from the inquiry above.
  gs_set_pixellimits(image_limit, surface_limit, status);
}
