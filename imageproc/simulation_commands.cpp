// Simulated data: blank data of a chosen size, an added 2-D Gaussian and an
// added circularly symmetric function.
#include <string>

#include "imageproc/command_support.h"
#include "imageproc/image_commands.h"
#include "imageproc/imageproc_kept.h"
#include "maths/filters.h"
#include "maths/peaks_2d.h"
#include "maths/region_arithmetic.h"
#include "services/pi.h"
#include "services/prompts.h"
#include "services/status.h"

namespace {

// Three commands that change the arrays of the current data set. The first blanks a block starting
// at the first element and gives the set new axes, labels and region; the other two work on the
// region already defined and leave its description alone. Each one runs its checks, asks its
// questions, and returns before touching any array if the status is no longer good. Answers of the
// second and third are held by reference in the kept store, so they are offered again at the next
// call. The third also takes the memory as input.
constexpr float pi = vso_pi;

}  // namespace

void vso_createdata(VsoDataSet& current, VsoDataSet&, int& status) {
  static constexpr const char* position = "Subroutine VSO_CREATEDATA V0.1";
  // The dimensions are checked here rather than a full region, because this command marks the set
  // as defined itself at the end.
  if (!vso_dimensions_ok(position, current, status)) return;
  VsoDataSet& c = current;
  const std::string bounds_error[] = {"Must be within specified bounds"};
  const std::string x_help[] = {"Enter number of elements for data region in X-dimension"};
  const std::string y_help[] = {"Enter number of elements for data region in Y-dimension"};
  // The defaults are the full array sizes. The prompts' bounds of 1 to the array size keep the
  // axis loops below inside their arrays.
  int xsize = c.xmaxdat;
  int ysize = c.ymaxdat;
  io_inpi(true, 1, c.xmaxdat, true, "X DATA SIZE", x_help, bounds_error, xsize, status);
  io_inpi(true, 1, c.ymaxdat, true, "Y DATA SIZE", y_help, bounds_error, ysize, status);
  if (status != st_good_value) return;
  // Only the chosen block is zeroed. Elements beyond it lie outside the xnumdat by ynumdat extent
  // set further down.
  ma_rvalue(c.xmaxdat, c.ymaxdat, 1, 1, xsize, ysize, 0.0f, c.data, status);
  if (c.variances_exist && c.variances != nullptr)
    ma_rvalue(c.xmaxdat, c.ymaxdat, 1, 1, xsize, ysize, 0.0f, c.variances, status);
  if (status != st_good_value) return;
  // Coordinates are pixel centres: element 1 gets 0.5 and element 512 gets 511.5.
  for (int x = 1; x <= xsize; ++x) c.x_axis[x - 1] = static_cast<float>(x) - 0.5f;
  for (int y = 1; y <= ysize; ++y) c.y_axis[y - 1] = static_cast<float>(y) - 0.5f;
  // The extent and the region both become the whole block. This comes after the last status test,
  // so a failure leaves the earlier description of the set in place.
  c.xnumdat = c.xendelm = xsize;
  c.ynumdat = c.yendelm = ysize;
  c.xstrelm = c.ystrelm = 1;
  c.title = "Simulated Data";
  c.xlabel = "Columns";
  c.ylabel = "Rows";
  c.zlabel = "Intensity";
  c.defined = true;
}

void vso_gaussian(VsoDataSet& current, VsoDataSet&, int& status) {
  static constexpr const char* position = "Subroutine VSO_GAUSSIAN V0.1";
  if (!vso_full_region_ok(position, current, status)) return;
  const VsoDataSet& c = current;
  // The prompts write straight into the kept store through these references, so an answer already
  // given stays even if a later prompt is left.
  auto& kept = vso_imageproc_kept().simulation;
  float& intensity = kept.intensity;
  float& angle = kept.angle;  // radians
  float& sigma1 = kept.sigma1;
  float& sigma2 = kept.sigma2;
  const std::string real_error[] = {"Must be valid real number"};
  // The default centre is not remembered but worked out anew from the region, in data coordinates:
  // axis values 0.5 and 511.5 at its ends give 256.0.
  float xcentre = (c.x_axis[c.xstrelm - 1] + c.x_axis[c.xendelm - 1]) * 0.5f;
  float ycentre = (c.y_axis[c.ystrelm - 1] + c.y_axis[c.yendelm - 1]) * 0.5f;
  const std::string xc_help[] = {"Enter X-coordinate of centre of peak"};
  const std::string yc_help[] = {"Enter Y-coordinate of centre of peak"};
  const std::string i_help[] = {"Enter maximum intensity of peak"};
  const std::string a_help[] = {"Orientation in degrees, anti-clockwise from the X-axis"};
  const std::string s1_help[] = {"Peak width in first axis (standard deviation size)"};
  const std::string s2_help[] = {"Peak width in second axis (standard deviation size)"};
  io_inpr(false, 0.0f, 0.0f, true, "PEAK CENTRE X-COORDINATE", xc_help, real_error, xcentre,
          status);
  io_inpr(false, 0.0f, 0.0f, true, "PEAK CENTRE Y-COORDINATE", yc_help, real_error, ycentre,
          status);
  io_inpr(false, 0.0f, 0.0f, true, "PEAK MAXIMUM INTENSITY", i_help, real_error, intensity,
          status);
  float degrees = angle * 180.0f / pi;
  io_inpr(true, -360.0f, 360.0f, true, "ORIENTATION OF FIRST AXIS", a_help, real_error, degrees,
          status);
  // The angle is asked in degrees and kept in radians, so 90 is stored as about 1.5708. It is
  // converted back only on a good status, so an abandoned prompt does not disturb the kept angle.
  if (status == st_good_value) angle = degrees * pi / 180.0f;
  // A width of 0 defines no peak: the smallest width accepted is above 0.
  constexpr float narrowest = 1.0e-6f;
  io_inpr(true, narrowest, 1.7e38f, true, "STANDARD DEVIATION WIDTH FOR FIRST AXIS", s1_help,
          real_error, sigma1, status);
  io_inpr(true, narrowest, 1.7e38f, true, "STANDARD DEVIATION WIDTH FOR SECOND AXIS", s2_help,
          real_error, sigma2, status);
  if (status != st_good_value) return;
  // The const on `c` covers the fields of the set, not the elements its pointers lead to, so the
  // peak can still be written into c.data.
  ma_2dgaussian(c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm, c.xendelm, c.yendelm, c.x_axis,
                c.y_axis, intensity, xcentre, ycentre, sigma1, sigma2, angle, 5.0f, 1, c.data,
                status);
}

void vso_symfun(VsoDataSet& current, VsoDataSet& memory, int& status) {
  static constexpr const char* position = "Subroutine VSO_SYMFUN V0.1";
  if (!vso_region_ok(position, current, status)) return;
  if (!vso_memory_arrays_ok(memory, status)) return;
  // Unlike the centre of the Gaussian, this one is not reset from the region: the last answer is
  // what the prompts start from.
  float& xcentre = vso_imageproc_kept().simulation.symfun_xcentre;
  float& ycentre = vso_imageproc_kept().simulation.symfun_ycentre;
  const std::string real_error[] = {"Enter real number"};
  const std::string x_help[] = {"X-centre for radial profile"};
  const std::string y_help[] = {"Y-centre for radial profile"};
  io_inpr(false, 0.0f, 0.0f, false, "X-COORDINATE OF CIRCULAR SYMMETRY", x_help, real_error,
          xcentre, status);
  io_inpr(false, 0.0f, 0.0f, false, "Y-COORDINATE OF CIRCULAR SYMMETRY", y_help, real_error,
          ycentre, status);
  if (status != st_good_value) return;
  const VsoDataSet& c = current;
  // The memory supplies the profile with its own pixel size and number of values, while the
  // current set supplies the target region and the pixel sizes in both directions.
  ma_symfun(memory.x_pixel_size, c.xmaxdat, memory.xnumdat, memory.data, xcentre, ycentre, 1,
            c.x_pixel_size, c.y_pixel_size, c.xmaxdat, c.ymaxdat, c.xstrelm, c.ystrelm,
            c.xendelm, c.yendelm, c.data, status);
}
