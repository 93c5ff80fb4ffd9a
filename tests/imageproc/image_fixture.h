// Images for the end-to-end tests of the image processing commands: written
// in the program's own format for "INPUT DATA", read back from what
// "OUTPUT DATA" wrote, and the run that goes between the two.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "formats/codecs/own_format.h"
#include "services/status.h"
#include "tests/e2e/harness.h"

struct TestImage {
  int nx = 0, ny = 0;
  std::vector<float> data, variances, x_axis, y_axis;
  bool has_variances = false;
  std::string title = "test image", xlabel = "X", ylabel = "Y", zlabel = "Counts";
  float x_pixel = 1.0e-4f, y_pixel = 1.0e-4f;

  TestImage() = default;
  TestImage(int w, int h)
      : nx(w), ny(h), data(std::size_t(w) * h), variances(std::size_t(w) * h), x_axis(w),
        y_axis(h) {
    for (int x = 0; x < w; ++x) x_axis[std::size_t(x)] = x + 0.5f;
    for (int y = 0; y < h; ++y) y_axis[std::size_t(y)] = y + 0.5f;
  }
  // Element (x, y), 1-based.
  float& v(int x, int y) { return data[std::size_t(y - 1) * nx + (x - 1)]; }
  float v(int x, int y) const { return data[std::size_t(y - 1) * nx + (x - 1)]; }
  float& var(int x, int y) { return variances[std::size_t(y - 1) * nx + (x - 1)]; }
  float var(int x, int y) const { return variances[std::size_t(y - 1) * nx + (x - 1)]; }
  void fill(const std::function<float(int, int)>& f) {
    for (int y = 1; y <= ny; ++y)
      for (int x = 1; x <= nx; ++x) v(x, y) = f(x, y);
  }
  void fill_variances(const std::function<float(int, int)>& f) {
    has_variances = true;
    for (int y = 1; y <= ny; ++y)
      for (int x = 1; x <= nx; ++x) var(x, y) = f(x, y);
  }
  double sum() const {
    double s = 0.0;
    for (float f : data) s += f;
    return s;
  }
};

namespace image_fixture {

inline std::string scratch_path(const std::string& name) {
  static const std::string dir = [] {
    std::string t = (std::filesystem::temp_directory_path() / "venso-ip-XXXXXX").string();
    return std::string(mkdtemp(t.data()));
  }();
  return dir + "/" + name;
}

inline std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace image_fixture

// The bytes of the image as a ".vso" file.
inline std::string vso_bytes(const TestImage& im) {
  const std::string path = image_fixture::scratch_path("write.vso");
  int status = st_good_value, retstat = -1;
  st_def_system(status);
  fio_write_venso_file(path, im.nx, im.ny, 1, 1, im.nx, im.ny, im.x_axis.data(), im.y_axis.data(),
                       im.data.data(), im.variances.data(), im.title, im.xlabel, im.ylabel,
                       im.zlabel, im.has_variances, im.x_pixel, im.y_pixel, retstat, status);
  EXPECT_EQ(retstat, 0);
  return image_fixture::file_bytes(path);
}

// The image held in ".vso" bytes; nx 0 when they hold none.
inline TestImage vso_image(const std::string& bytes, int xmax = 256, int ymax = 256) {
  const std::string path = image_fixture::scratch_path("read.vso");
  {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  TestImage im(xmax, ymax);
  int status = st_good_value, retstat = -1;
  st_def_system(status);
  FioImageView view;
  view.xmaxdat = xmax;
  view.ymaxdat = ymax;
  view.x_axis = im.x_axis.data();
  view.y_axis = im.y_axis.data();
  view.data = im.data.data();
  view.variances = im.variances.data();
  view.title = im.title;
  view.xlabel = im.xlabel;
  view.ylabel = im.ylabel;
  view.zlabel = im.zlabel;
  float overload = 0.0f;
  fio_read_venso_file(path, view, retstat, im.x_pixel, im.y_pixel, overload, status);
  if (retstat != 0 || status != st_good_value) return TestImage();
  const int nx = view.xnumdat, ny = view.ynumdat;
  const bool variances = view.variances != nullptr;
  im.title = view.title;
  im.xlabel = view.xlabel;
  im.ylabel = view.ylabel;
  im.zlabel = view.zlabel;
  // Repack into nx by ny.
  TestImage out(nx, ny);
  for (int y = 1; y <= ny; ++y)
    for (int x = 1; x <= nx; ++x) {
      out.v(x, y) = im.data[std::size_t(y - 1) * xmax + (x - 1)];
      out.var(x, y) = im.variances[std::size_t(y - 1) * xmax + (x - 1)];
    }
  out.has_variances = variances;
  out.x_axis.assign(im.x_axis.begin(), im.x_axis.begin() + nx);
  out.y_axis.assign(im.y_axis.begin(), im.y_axis.begin() + ny);
  out.title = im.title;
  out.xlabel = im.xlabel;
  out.ylabel = im.ylabel;
  out.zlabel = im.zlabel;
  out.x_pixel = im.x_pixel;
  out.y_pixel = im.y_pixel;
  return out;
}

struct ImageRun {
  VensoResult result;
  TestImage output;  // what "OUTPUT DATA" wrote at the end; nx 0 when nothing
};

// How the commands reach venso: the command stream (-com), which a refused
// command or an error stops, or typed as at a terminal, where an error asks
// whether to reset it, the next line answers and the run goes on.
enum class Typing { stream, terminal };

// A command stream that reached its last OUTPUT DATA ran to its end and
// exits 0; one stopped before it (a refused command, an error) exits 1.
inline void expect_stream_outcome(const VensoResult& r) {
  EXPECT_EQ(r.exit_code, r.exists("out.vso") ? 0 : 1) << r.out;
}

// Starts venso with -nogr and arrays of `dims`, reads `input` (when it has a
// size) with "INPUT DATA", types `commands`, then writes the current data to
// out.vso and reads it back.
inline ImageRun run_on_image(const TestImage& input, const std::string& commands,
                             const std::string& dims = "-dim32x24", bool variances = false,
                             Typing typing = Typing::stream) {
  VensoRun run;
  run.args = {"-nogr", dims};
  if (typing == Typing::stream) run.args.push_back("-com");
  if (variances) run.args.push_back("-var");
  std::string typed;
  if (input.nx > 0) {
    run.files["in.vso"] = vso_bytes(input);
    typed = "INPUT DATA\n\nin.vso\n";
  }
  run.input = typed + commands + "OUTPUT DATA\n\nout.vso\nEXIT\nYES\n";
  ImageRun r{run_venso(run), TestImage()};
  // Typed, a write that was not made leaves its answers to the command
  // offered instead, where the input runs out: status 1.
  if (typing == Typing::stream)
    expect_stream_outcome(r.result);
  else
    EXPECT_EQ(r.result.exit_code, r.result.exists("out.vso") ? 0 : 1) << r.result.out;
  EXPECT_FALSE(r.result.timed_out);
  if (r.result.exists("out.vso")) r.output = vso_image(r.result.file("out.vso"));
  return r;
}

// The text that follows `label` on its line, parsed as a number.
inline double number_after(const std::string& out, const std::string& label) {
  const std::size_t at = out.find(label);
  if (at == std::string::npos) return -9.99e30;
  return std::strtod(out.c_str() + at + label.size(), nullptr);
}
