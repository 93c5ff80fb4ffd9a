// A PostScript file written by the graphics kernel in a test: a temporary
// file open on an I/O unit as the printing layer opens it, read back line by
// line, and rendered by Ghostscript for its pixels.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "graphics/postscript/postscript_driver.h"
#include "graphics/transform.h"
#include "graphics/workstations.h"
#include "services/status.h"
#include "services/terminal_output.h"
#include "services/text_files.h"
#include "tests/graphics/kernel_fixture.h"
#include "tests/graphics/rgb8.h"

// The first page of a file as Ghostscript renders it at one pixel a point
// (595 x 842 for A4), rows from the top.
struct RenderedPage {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  // The pixel at a position in points from the page's lower left corner.
  Rgb8 at_point(double x, double y) const {
    const int column = static_cast<int>(x), row = height - 1 - static_cast<int>(y);
    if (column < 0 || column >= width || row < 0 || row >= height) return {-1, -1, -1};
    const std::size_t k = 3 * (static_cast<std::size_t>(row) * width + column);
    return {rgb[k], rgb[k + 1], rgb[k + 2]};
  }
};

class PostScriptFile {
 public:
  explicit PostScriptFile(int unit = 17) : unit_(unit) {
    char name[] = "/tmp/venso_ps_XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path_ = name;
    int result = 1, status = st_good_value;
    io_open_asciifile(false, "DIRECT", unit_, path_, result, status);
    open_ = result == 0 && status == st_good_value;
  }
  ~PostScriptFile() {
    io_close_unit(unit_);
    std::remove(path_.c_str());
    remove_pages();
  }
  PostScriptFile(const PostScriptFile&) = delete;
  PostScriptFile& operator=(const PostScriptFile&) = delete;

  bool is_open() const { return open_; }

  // Writes the closing line and closes the unit, as the file's owner does.
  void finish() {
    if (!open_) return;
    int status = st_good_value;
    io_write_file(unit_, dg_ps_end_line, status);
    io_close_unit(unit_);
    open_ = false;
  }

  // Every line written so far.
  std::vector<std::string> lines() const {
    if (std::FILE* f = io_unit_file(unit_)) std::fflush(f);
    std::vector<std::string> out;
    std::ifstream in(path_);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

  // The lines after the last one that equals `marker` (none without it).
  std::vector<std::string> lines_after(const std::string& marker) const {
    const std::vector<std::string> all = lines();
    std::vector<std::string> out;
    for (const std::string& line : all) {
      if (line == marker) out.clear();
      else out.push_back(line);
    }
    for (const std::string& line : all)
      if (line == marker) return out;
    return {};
  }

  // Renders the finished file with Ghostscript; true when it ran without an
  // error, with what Ghostscript wrote in `messages`.
  bool render(std::string& messages) {
    finish();
    remove_pages();
    const std::string log = path_ + ".log";
    const std::string command =
        "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -sPAPERSIZE=a4 -dFIXEDMEDIA "
        "-sOutputFile=" + path_ + "-%d.png " + path_ + " > " + log + " 2>&1";
    const int code = std::system(command.c_str());
    std::ifstream in(log);
    messages.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::remove(log.c_str());
    return code == 0 && messages.find("Error") == std::string::npos;
  }

  // The first rendered page (empty when there is none).
  RenderedPage first_page() const {
    RenderedPage page;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    const std::string name = path_ + "-1.png";
    if (!png_image_begin_read_from_file(&image, name.c_str())) return page;
    image.format = PNG_FORMAT_RGB;
    page.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, page.rgb.data(), 0, nullptr)) return RenderedPage{};
    page.width = static_cast<int>(image.width);
    page.height = static_cast<int>(image.height);
    return page;
  }

 private:
  void remove_pages() const {
    for (int k = 1; k <= 8; ++k) std::remove((path_ + "-" + std::to_string(k) + ".png").c_str());
  }

  int unit_;
  std::string path_;
  bool open_ = false;
};

// The kernel with the real PostScript back end writing to a file on unit
// 17; every file a test leaves is ended and must render without an error.
class PostScriptTest : public KernelTest {
 protected:
  void TearDown() override {
    if (file != nullptr && file->is_open()) {
      int s = st_good_value;
      dg_update(2, 0, s);
      std::string messages;
      EXPECT_TRUE(file->render(messages)) << messages;
    }
    file.reset();
    KernelTest::TearDown();
  }
  // Opens the file and the PostScript workstation (id 2) of a device type
  // (21 colour portrait, 22 colour landscape, 23, 24 grey); active unless asked.
  void open_postscript(int type, bool activate = true) {
    use_real_device(dg_class_postscript);
    file = std::make_unique<PostScriptFile>(17);
    ASSERT_TRUE(file->is_open());
    dg_open_wk(2, 17, type, status);
    if (activate) dg_activate_wk(2, status);
  }
  // A device transform of one 0.1 point per data unit from the page
  // region's corner: device x = 180 + trunc(x), y = 230 + trunc(y).
  void use_point_transform() {
    dg_datawindow(0, 0, 7871, 7871, status);
    dg_viewport(0, 0, 1, 1, status);
  }
  // The lines written after the prologue and the initial graphics state.
  std::vector<std::string> body() const { return file->lines_after(" "); }

  std::unique_ptr<PostScriptFile> file;
};
