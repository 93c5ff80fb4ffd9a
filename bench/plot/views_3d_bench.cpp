// Contour plots, 3-D line views and shaded surfaces of large images, drawn
// into the default 500 x 707 window until the server has taken them.
//
// Targets: a contour plot of a noisy 2048 x 2048 image with ten levels
// within 2 s (the segments joined into lines, not one kernel call each); a
// 3-D line view of 2048 x 2048 within 2 s; a 3-D surface of 4096 x 4096
// within 1 s.
// Reference in the same run: BM_reference_minmax, one min/max pass over the
// same image (ma_rminmax); ten such passes are the least a ten-level contour
// plot must read.
//
// Needs a display (run under xvfb-run); without one the cases are skipped.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/workstations.h"
#include "maths/region_extremes.h"
#include "plot/colours.h"
#include "plot/graphs.h"
#include "plot/image_display.h"
#include "plot/plot_settings.h"
#include "plot/view_3d.h"
#include "services/status.h"

namespace {

// A smooth hill with noise on it.
struct NoisyImage {
  int n;
  std::vector<float> data, axis;
  explicit NoisyImage(int size)
      : n(size), data(static_cast<std::size_t>(size) * static_cast<std::size_t>(size)) {
    std::uint32_t seed = 12345;
    const float c = 0.5f * static_cast<float>(n);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const float noise = static_cast<float>(seed >> 8) / 16777216.0f;
        const float r = std::hypot(static_cast<float>(x) - c, static_cast<float>(y) - c) / c;
        data[static_cast<std::size_t>(y) * static_cast<std::size_t>(n) +
             static_cast<std::size_t>(x)] = 1000.0f * std::exp(-2.0f * r * r) + 50.0f * noise;
      }
    for (int i = 0; i < n; ++i) axis.push_back(static_cast<float>(i) + 0.5f);
  }
};

const NoisyImage& image_of(int n) {
  static const NoisyImage small(2048), large(4096);
  return n == 2048 ? small : large;
}

bool open_window() {
  if (std::getenv("DISPLAY") == nullptr) return false;
  static Display* const keeper = XOpenDisplay(nullptr);
  if (keeper == nullptr) return false;
  int status = st_good_value;
  st_def_system(status);
  dg_open(0, status);
  dg_open_wk(1, 0, 11, status);
  dg_activate_wk(1, status);
  gs_def_attributes(status);
  gs_def_imagescale(status);
  gs_def_pixellimits(status);
  gs_def_maskcolour(status);
  gs_def_colours(status);
  gs_def_lutchoice(status);
  gs_colours(status);
  gs_def_3dview(status);
  return status == st_good_value;
}

void close_window() {
  int status = st_good_value;
  dg_close_wk(1, status);
  dg_close(status);
}

void BM_contour_plot(benchmark::State& state) {
  if (!open_window()) return state.SkipWithError("no X display");
  const NoisyImage& im = image_of(static_cast<int>(state.range(0)));
  int status = st_good_value;
  for (auto _ : state) {
    gs_2dcontour(im.n, im.n, im.data.data(), im.axis.data(), im.axis.data(), 1, 1, im.n, im.n,
                 "Contours", "Columns", "Rows", "", status);
    dg_update(1, 0, status);
  }
  if (status != st_good_value) state.SkipWithError("the plot was refused");
  close_window();
}

void BM_lines_3d(benchmark::State& state) {
  if (!open_window()) return state.SkipWithError("no X display");
  const NoisyImage& im = image_of(static_cast<int>(state.range(0)));
  const bool hidden = state.range(1) != 0;
  int status = st_good_value;
  for (auto _ : state) {
    gs_3dlines(hidden, im.n, im.n, im.data.data(), im.axis.data(), im.axis.data(), 1, 1, im.n,
               im.n, "Lines", "Columns", "Rows", "Intensity", status);
    dg_update(1, 0, status);
  }
  if (status != st_good_value) state.SkipWithError("the view was refused");
  close_window();
}

void BM_surface_3d(benchmark::State& state) {
  if (!open_window()) return state.SkipWithError("no X display");
  const NoisyImage& im = image_of(static_cast<int>(state.range(0)));
  int status = st_good_value;
  const float h = 0.5f * static_cast<float>(im.n);
  gs_set_3dview(-h, -h, 0, 0.5f, 0.5f, 30 * h, -1.5f * h, -1.5f * h, 1.5f * h, 1.5f * h,
                h / 1050.0f, status);
  gs_set_3daxes(true, true, true, status);
  for (auto _ : state) {
    gs_3dsurface(im.n, im.n, im.data.data(), im.axis.data(), im.axis.data(), 1, 1, im.n, im.n,
                 "Surface", "", "", "", status);
    dg_update(1, 0, status);
  }
  if (status != st_good_value) state.SkipWithError("the surface was refused");
  close_window();
}

void BM_reference_minmax(benchmark::State& state) {
  const NoisyImage& im = image_of(static_cast<int>(state.range(0)));
  int status = st_good_value;
  float minimum = 0, maximum = 0;
  for (auto _ : state) {
    ma_rminmax(im.n, im.n, im.data.data(), 1, 1, im.n, im.n, minimum, maximum, status);
    benchmark::DoNotOptimize(minimum);
    benchmark::DoNotOptimize(maximum);
  }
}

BENCHMARK(BM_contour_plot)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_lines_3d)->Args({2048, 0})->Args({2048, 1})->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_surface_3d)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_reference_minmax)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace
