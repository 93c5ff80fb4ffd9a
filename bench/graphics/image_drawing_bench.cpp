// Drawing images: a 2048 x 2048 real image into the X11 window through the
// colour table, linearly and logarithmically, and a 4096 x 4096 image
// written to a PostScript file.
//
// Target: the X11 image, sampled onto the window (500 x 707 pixels, and a
// window of 1448 x 2048 pixels where the image keeps nearly every element)
// and sent with one XPutImage, in under 100 ms, until the server has taken it;
// BM_reference_put_image puts a prepared image of the same size the same way
// (the floor the drawing is compared with in the same run). The PostScript
// image, averaged in blocks to 585 x 585 cells and written as hexadecimal,
// in under 1 s.
//
// The X11 cases need a display (run under xvfb-run); without one they are
// skipped.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "graphics/colour_table.h"
#include "graphics/image_output.h"
#include "graphics/postscript/postscript_driver.h"
#include "graphics/transform.h"
#include "graphics/workstations.h"
#include "graphics/x11/x11_driver.h"
#include "graphics/x11/x11_state.h"
#include "services/status.h"
#include "services/text_files.h"

namespace {

std::vector<float> test_image(int n) {
  std::vector<float> v(static_cast<std::size_t>(n) * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      v[static_cast<std::size_t>(y) * n + x] = 1.0f + static_cast<float>((x * 7 + y * 13) % 4000);
  return v;
}

// The kernel with an active X11 workstation whose data window is the page.
bool open_window() {
  if (std::getenv("DISPLAY") == nullptr) return false;
  // A virtual server resets when its last client leaves and refuses
  // connections meanwhile; this connection stays for the whole run.
  static Display* const keeper = XOpenDisplay(nullptr);
  if (keeper == nullptr) return false;
  int status = st_good_value;
  st_def_system(status);
  dg_open(0, status);
  dg_open_wk(1, 0, 11, status);
  dg_activate_wk(1, status);
  dg_datawindow(0, 0, 1, 1, status);
  dg_viewport(0, 0, 0.7071f, 1, status);
  return status == st_good_value;
}

void close_window() {
  int status = st_good_value;
  dg_close_wk(1, status);
  dg_close(status);
}

void draw_image(benchmark::State& state, bool logarithmic, int window_height = 0) {
  if (!open_window()) {
    state.SkipWithError("no X display");
    return;
  }
  if (window_height > 0) {
    // A portrait window of the page's shape, as tall as asked.
    const int width = static_cast<int>(window_height / 1.414214 + 0.5);
    XResizeWindow(dg_x11_db.display, dg_x11_db.win, static_cast<unsigned>(width),
                  static_cast<unsigned>(window_height));
    Dg_x11_resize(width, window_height);
  }
  constexpr int n = 2048;
  const std::vector<float> image = test_image(n);
  int status = st_good_value;
  dg_set_logzscaling(logarithmic, status);
  for (auto _ : state) {
    dg_realcellarray(0, 0, 1, 1, n, n, 1, 1, n, n, image.data(), 1, 4000, status);
    dg_x11_update();
  }
  dg_set_logzscaling(false, status);
  if (status != st_good_value) state.SkipWithError("the image was refused");
  state.counters["window_pixels"] = dg_x11_db.x_pixels * dg_x11_db.y_pixels;
  close_window();
}

void BM_x11_image_linear(benchmark::State& state) { draw_image(state, false); }
void BM_x11_image_logarithmic(benchmark::State& state) { draw_image(state, true); }
void BM_x11_image_2048_pixels_high(benchmark::State& state) { draw_image(state, false, 2048); }

void BM_reference_put_image(benchmark::State& state) {
  if (!open_window()) {
    state.SkipWithError("no X display");
    return;
  }
  const DgX11Db& s = dg_x11_db;
  XImage* image = XCreateImage(s.display, s.display_visual, static_cast<unsigned>(s.pixmap_depth),
                               ZPixmap, 0, nullptr, static_cast<unsigned>(s.x_pixels),
                               static_cast<unsigned>(s.y_pixels), 32, 0);
  image->data = static_cast<char*>(std::calloc(static_cast<std::size_t>(image->bytes_per_line),
                                               static_cast<std::size_t>(s.y_pixels)));
  for (auto _ : state) {
    XPutImage(s.display, s.win, s.gc_fillarea, image, 0, 0, 0, 0,
              static_cast<unsigned>(s.x_pixels), static_cast<unsigned>(s.y_pixels));
    XSync(s.display, False);
  }
  XDestroyImage(image);
  close_window();
}

void BM_postscript_image(benchmark::State& state) {
  constexpr int n = 4096, unit = 18;
  const std::vector<float> image = test_image(n);
  int status = st_good_value;
  st_def_system(status);
  std::string name = "/dev/null";
  int result = 0;
  io_open_asciifile(false, "WRITE", unit, name, result, status);
  dg_ps_open(unit, 0, 0, 1, status);
  dg_ps_transform(0, 0, 1, 1, 0, 0, 0.7071f, 1, status);
  for (auto _ : state) {
    dg_ps_rmca(false, 0, 0, 1, 1, n, n, 1, 1, n, n, image.data(), nullptr, 1, 4000, 1, status);
  }
  if (status != st_good_value) state.SkipWithError("the file was not written");
  io_close_unit(unit);
}

BENCHMARK(BM_x11_image_linear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_x11_image_logarithmic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_x11_image_2048_pixels_high)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reference_put_image)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_postscript_image)->Unit(benchmark::kMillisecond);

}  // namespace
