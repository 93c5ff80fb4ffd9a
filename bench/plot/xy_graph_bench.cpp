// An x/y graph of 40 curves of 4096 points each, with their lines and the
// markers of every curve style, into the default 500 x 707 window until
// the server has taken it.
//
// Target: within 50 ms. Reference in the same run: BM_reference_polylines,
// the same 40 curves sent to the kernel as bare polylines (no range, frame
// or markers), the floor any graph of these points is compared with.
//
// Needs a display (run under xvfb-run); without one the cases are skipped.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "graphics/primitives.h"
#include "graphics/transform.h"
#include "graphics/workstations.h"
#include "plot/colours.h"
#include "plot/curve_styles.h"
#include "plot/graphs.h"
#include "plot/image_display.h"
#include "plot/plot_settings.h"
#include "services/status.h"

namespace {

constexpr int curves = 40, points = 4096;

struct Curves {
  std::vector<float> x, y;
  std::vector<int> str, end;
  Curves()
      : x(static_cast<std::size_t>(curves * points)), y(x.size()), str(curves, 1),
        end(curves, points) {
    for (int c = 0; c < curves; ++c)
      for (int i = 0; i < points; ++i) {
        const std::size_t k = static_cast<std::size_t>(c * points + i);
        x[k] = static_cast<float>(i);
        y[k] = static_cast<float>(c) + std::sin(static_cast<float>(i) * 0.01f);
      }
  }
};

const Curves& data() {
  static const Curves d;
  return d;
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
  gs_def_colours(status);
  for (int c = 1; c <= curves; ++c) gs_set_curvestyle(c, true, true, false, status);
  return status == st_good_value;
}

void close_window() {
  int status = st_good_value;
  dg_close_wk(1, status);
  dg_close(status);
}

void BM_xy_graph_40_curves_with_markers(benchmark::State& state) {
  if (!open_window()) {
    state.SkipWithError("no X display");
    return;
  }
  const Curves& d = data();
  int status = st_good_value;
  for (auto _ : state) {
    gs_xygraph(points, curves, curves, d.str.data(), d.end.data(), d.x.data(), d.y.data(),
               "Benchmark graph", "X", "Y", status);
    dg_update(1, 0, status);
  }
  if (status != st_good_value) state.SkipWithError("the graph was refused");
  close_window();
}

void BM_reference_polylines(benchmark::State& state) {
  if (!open_window()) {
    state.SkipWithError("no X display");
    return;
  }
  const Curves& d = data();
  int status = st_good_value;
  dg_datawindow(0, 0, static_cast<float>(points), static_cast<float>(curves + 1), status);
  dg_viewport(0.1f, 0.39f, 0.6f, 0.9f, status);
  for (auto _ : state) {
    for (int c = 0; c < curves; ++c)
      dg_polyline(points, d.x.data() + c * points, d.y.data() + c * points, status);
    dg_update(1, 0, status);
  }
  close_window();
}

BENCHMARK(BM_xy_graph_40_curves_with_markers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reference_polylines)->Unit(benchmark::kMillisecond);

}  // namespace
