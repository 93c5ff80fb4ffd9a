// A full redraw of the current data as an image: automatic intensity range,
// the cells reduced to the window, the numbered axis frame, title, labels
// and colour bar, into the default 500 x 707 window, until the server has
// taken it.
//
// Target: 2048 x 2048 within 30 ms and 4096 x 4096 within 100 ms.
// Reference in the same run: BM_reference_minmax, one min/max pass over the
// same image (ma_rminmax); the redraw is compared with it.
//
// Needs a display (run under xvfb-run); without one the cases are skipped.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <vector>

#include "graphics/transform.h"
#include "graphics/workstations.h"
#include "maths/region_extremes.h"
#include "plot/colours.h"
#include "plot/graphs.h"
#include "plot/image_display.h"
#include "plot/plot_settings.h"
#include "services/status.h"

namespace {

struct TestImage {
  int n;
  std::vector<float> data, x_axis, y_axis;
  explicit TestImage(int size)
      : n(size), data(static_cast<std::size_t>(size) * static_cast<std::size_t>(size)) {
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x)
        data[static_cast<std::size_t>(y) * static_cast<std::size_t>(n) +
             static_cast<std::size_t>(x)] = 1.0f + static_cast<float>((x * 7 + y * 13) % 4000);
    for (int i = 0; i < n; ++i) {
      x_axis.push_back(static_cast<float>(i) + 0.5f);
      y_axis.push_back(static_cast<float>(i) + 0.5f);
    }
  }
};

const TestImage& image_of(int n) {
  static const TestImage small(2048), large(4096);
  return n == 2048 ? small : large;
}

// The kernel with the default window open and the plotting state at its
// defaults, as when venso starts.
bool open_window() {
  if (std::getenv("DISPLAY") == nullptr) return false;
  // A virtual server resets when its last client leaves; this connection
  // stays for the whole run.
  static Display* const keeper = XOpenDisplay(nullptr);
  if (keeper == nullptr) return false;
  int status = st_good_value;
  st_def_system(status);
  dg_open(0, status);
  dg_open_wk(1, 0, 11, status);
  dg_activate_wk(1, status);
  gs_def_attributes(status);
  gs_def_imagescale(status);
  gs_def_maskcolour(status);
  gs_def_colours(status);
  gs_def_lutchoice(status);
  gs_colours(status);
  return status == st_good_value;
}

void close_window() {
  int status = st_good_value;
  dg_close_wk(1, status);
  dg_close(status);
}

void BM_image_redraw(benchmark::State& state) {
  if (!open_window()) {
    state.SkipWithError("no X display");
    return;
  }
  const TestImage& im = image_of(static_cast<int>(state.range(0)));
  int status = st_good_value;
  for (auto _ : state) {
    gs_plot(im.n, im.n, im.data.data(), im.x_axis.data(), im.y_axis.data(), 1, 1, im.n, im.n,
            "Benchmark image", "Columns", "Rows", "Intensity", status);
    dg_update(1, 0, status);
  }
  if (status != st_good_value) state.SkipWithError("the image was refused");
  close_window();
}

void BM_reference_minmax(benchmark::State& state) {
  const TestImage& im = image_of(static_cast<int>(state.range(0)));
  int status = st_good_value;
  float minimum = 0, maximum = 0;
  for (auto _ : state) {
    ma_rminmax(im.n, im.n, im.data.data(), 1, 1, im.n, im.n, minimum, maximum, status);
    benchmark::DoNotOptimize(minimum);
    benchmark::DoNotOptimize(maximum);
  }
}

BENCHMARK(BM_image_redraw)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reference_minmax)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace
