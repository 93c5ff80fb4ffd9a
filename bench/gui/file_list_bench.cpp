// The file selection tool's work for a directory of 20,000 files: listing
// the directory, sorting the names, and drawing the file list's visible
// page (the sizing pass over all names and the visible lines only).
//
// Target: listing, sorting and drawing the page in under 100 ms.
// BM_reference_listing lists the same directory with
// std::filesystem::directory_iterator and sorts the names as std::string,
// the plain cost of reading the names, in the same run.
//
// With a display (run under xvfb-run) the page is drawn into the X11
// window; without one the drawing calls go to no workstation.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/kernel_state.h"
#include "graphics/workstations.h"
#include "gui/file_selection.h"
#include "gui/graphics_open.h"
#include "services/directories.h"
#include "services/status.h"

namespace fs = std::filesystem;

namespace {

constexpr int num_files = 20000;

// The directory, made once for the whole run and removed at its end.
struct BigDirectory {
  std::string path;
  BigDirectory() {
    char pattern[] = "/tmp/venso_bench_list_XXXXXX";
    path = mkdtemp(pattern);
    for (int k = 0; k < num_files; ++k) {
      // Not in sorted order on the disk: numbers scattered by a stride.
      const int n = (k * 7919) % num_files;
      std::ofstream(path + "/frame_" + std::to_string(n) + ".tif");
    }
  }
  ~BigDirectory() { fs::remove_all(path); }
};
BigDirectory& directory() {
  static BigDirectory d;
  return d;
}

bool graphics_started() {
  static const bool started = [] {
    int status = st_good_value;
    if (std::getenv("DISPLAY") != nullptr) {
      gs_open_graphics(status);
      if (status == st_good_value) return true;
    }
    status = st_good_value;
    gs_open_noterm(status);
    return false;
  }();
  return started;
}

void BM_list_sort_draw_page(benchmark::State& state) {
  const std::string& dir = directory().path;
  state.SetLabel(graphics_started() ? "X11 window" : "no workstation");
  static GsNameList list(num_files, num_files * 64);
  const GsBox area{0.36f, 0.15f, 0.70f, 0.82f};
  for (auto _ : state) {
    int status = st_good_value, result = 0;
    io_listfiles(dir, num_files, {}, "", result, list.num_names, list.flag_span(),
                 list.num_selected, list.order, list.starts, list.store, status);
    GsListLayout layout;
    gs_draw_slist(area, 25, 20, 0.003f, 0.004f, list, 1, 1, "NO SELECTED FILES", layout, status);
    gs_update(status);
    if (status != st_good_value || result != 0 || list.num_selected != num_files) {
      const std::string why = "listing failed: status " + std::to_string(status) + " result " +
                              std::to_string(result) + " names " +
                              std::to_string(list.num_selected);
      state.SkipWithError(why.c_str());
      break;
    }
    benchmark::DoNotOptimize(layout.lines_shown);
  }
}
BENCHMARK(BM_list_sort_draw_page)->Unit(benchmark::kMillisecond);

void BM_reference_listing(benchmark::State& state) {
  const std::string& dir = directory().path;
  for (auto _ : state) {
    std::vector<std::string> names;
    names.reserve(num_files);
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
      if (!e.is_directory()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    benchmark::DoNotOptimize(names.data());
  }
}
BENCHMARK(BM_reference_listing)->Unit(benchmark::kMillisecond);

}  // namespace
