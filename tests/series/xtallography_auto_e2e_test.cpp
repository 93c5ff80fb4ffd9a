// Automatic input of "ON-LINE CRYSTALLOGRAPHY" with the graphics window on
// a virtual X server: a macro reads the first file of a series and starts
// automatic input; the test then writes the next files while the program
// runs, in the ways detector software writes them, and checks that each is
// read once, whole, with its peaks, that nothing waits for a click, and
// that the time-out alarm rings. The polling runs at a shortened interval
// (VENSO_WAIT_SCALE); the alarm's own time is real.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/support/own_format_image.h"
#include "tests/support/virtual_server.h"

// Xlib after GoogleTest: its macros clash with gtest names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;

// The wait scale of these runs, and the poll interval it gives.
constexpr const char* auto_scale = "0.5";
constexpr double auto_interval = 0.5;

void auto_pause(double intervals) {
  std::this_thread::sleep_for(std::chrono::duration<double>(intervals * auto_interval));
}

// Three spots from the bottom to the top of the image: a file read before
// it is whole shows fewer.
std::string auto_three_spots_image() {
  return own_format_image(128, "three", [](double x, double y) {
    const auto spot = [](double dx, double dy) {
      return 1000.0 * std::exp(-(dx * dx + dy * dy) / 8.0);
    };
    return 100.0 + spot(x - 30.3, y - 20.7) + spot(x - 90.6, y - 64.2) + spot(x - 50.5, y - 108.3);
  });
}

std::string auto_spots_image() {
  return own_format_image(128, "auto", [](double x, double y) {
    const auto spot = [](double dx, double dy) {
      return 1000.0 * std::exp(-(dx * dx + dy * dy) / 8.0);
    };
    return 100.0 + spot(x - 40.3, y - 50.7) + spot(x - 90.6, y - 70.2);
  });
}

std::string auto_read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::size_t auto_count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Pure red pixels in venso's window (the colour of good-peak crosses), -1
// when the window cannot be read.
long auto_red_pixels(const std::string& display_name) {
  Display* d = XOpenDisplay(display_name.c_str());
  if (d == nullptr) return -1;
  long count = -1;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n) != 0) {
    for (unsigned int k = 0; k < n && count < 0; ++k) {
      char* name = nullptr;
      if (XFetchName(d, children[k], &name) == 0 || name == nullptr) continue;
      const bool venso = std::string(name) == "VENSO GRAPHICS WINDOW";
      XFree(name);
      if (!venso) continue;
      XWindowAttributes a{};
      XGetWindowAttributes(d, children[k], &a);
      XImage* image = XGetImage(d, children[k], 0, 0, static_cast<unsigned>(a.width),
                                static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
      if (image == nullptr) continue;
      count = 0;
      for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) count += (XGetPixel(image, x, y) & 0xffffff) == 0xff0000;
      XDestroyImage(image);
    }
  }
  if (children != nullptr) XFree(children);
  XCloseDisplay(d);
  return count;
}

// venso in its own directory with the output in a file, ended by the test.
class AutoVenso {
 public:
  AutoVenso(const fs::path& dir, const std::string& display, const char* scale = auto_scale)
      : out_(dir / "out.txt"), log_(dir / "venso.log") {
    fs::create_directories(dir / "home");
    pid_ = fork();
    if (pid_ == 0) {
      const int out = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int in = open("/dev/null", O_RDONLY);
      dup2(in, STDIN_FILENO);
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
      setsid();
      if (chdir(dir.c_str()) != 0) _exit(127);
      setenv("HOME", (dir / "home").c_str(), 1);
      setenv("DISPLAY", display.c_str(), 1);
      setenv("VENSO_WAIT_SCALE", scale, 1);
      execl(venso_binary(), venso_binary(), "-key", "-dim128x128", "-macm.mac",
            static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~AutoVenso() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  std::string out() const { return auto_read(out_); }
  std::string log() const { return auto_read(log_); }
  // Waits until the output holds `what` at least `times` times.
  bool wait_for(const std::string& what, std::size_t times, std::chrono::seconds limit) const {
    return wait_in(out_, what, times, limit);
  }
  // The same for the log, which a box writes to after the terminal lines
  // before it: reading it at once can come too early on a loaded machine.
  bool wait_for_log(const std::string& what, std::size_t times,
                    std::chrono::seconds limit) const {
    return wait_in(log_, what, times, limit);
  }

 private:
  static bool wait_in(const fs::path& file, const std::string& what, std::size_t times,
                      std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      if (auto_count(auto_read(file), what) >= times) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  fs::path out_, log_;
  pid_t pid_ = -1;
};

// A fresh folder (named after `pattern`) holding `image` as run_001.vso and
// the macro that opens the log, reads it and starts automatic input with
// the answers given.
fs::path auto_folder(const char* pattern, const std::string& image, const char* answers) {
  std::string name = (fs::temp_directory_path() / pattern).string() + "_XXXXXX";
  if (mkdtemp(name.data()) == nullptr) return {};
  const fs::path dir = name;
  { std::ofstream(dir / "run_001.vso", std::ios::binary) << image; }
  std::ofstream macro(dir / "m.mac");
  macro << "OPEN LOG\n\nGUI\nON-LINE CRYSTALLOGRAPHY\nINPUT\n" << (dir / "run_001.vso").string()
        << "\nAUTO INPUT\n" << answers;
  return dir;
}

TEST(XtallographyAutoInput, FollowsAGrowingSeriesReadsOnlyCompleteFilesAndRingsTheAlarm) {
  VirtualServer server;
  if (server.name().empty()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
  const std::string image = auto_spots_image();
  const fs::path dir = auto_folder("venso_xtal_auto", image, "YES\n5\nYES\n");
  ASSERT_FALSE(dir.empty());
  const std::string found = "INFO: Number of peaks found =      2";
  {
    AutoVenso venso(dir, server.name());
    ASSERT_TRUE(venso.wait_for("INFO: Control returned to graphics window", 1,
                               std::chrono::seconds(60)))
        << venso.out();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long red_before = auto_red_pixels(server.name());

    // The second file arrives in pieces, more slowly than the program looks.
    {
      std::ofstream slow(dir / "run_002.vso", std::ios::binary);
      const std::size_t pieces = 8, step = image.size() / pieces + 1;
      for (std::size_t at = 0; at < image.size(); at += step) {
        slow.write(image.data() + at, static_cast<std::streamsize>(std::min(step, image.size() - at)));
        slow.flush();
        auto_pause(0.4);
      }
    }
    ASSERT_TRUE(venso.wait_for(found, 1, std::chrono::seconds(20))) << venso.out();
    // The new image is drawn with its peaks as red crosses.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const long red_after = auto_red_pixels(server.name());
    EXPECT_GE(red_before, 0);
    EXPECT_GT(red_after, red_before) << red_before;
    { std::ofstream(dir / "run_003.vso", std::ios::binary) << image; }
    ASSERT_TRUE(venso.wait_for(found, 2, std::chrono::seconds(20))) << venso.out();
    const auto third = std::chrono::steady_clock::now();
    ASSERT_TRUE(venso.wait_for("\a\n", 20, std::chrono::seconds(30))) << venso.out();
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - third).count();
    // More than 5 whole seconds after the last input (less the time the
    // output took to be seen), and not much more: the alarm is not late.
    EXPECT_GT(waited, 4.5);
    EXPECT_LT(waited, 7.5);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const std::string out = venso.out();
    // Each file read once, whole, and searched; the alarm once.
    EXPECT_EQ(auto_count(out, found), 2u) << out;
    EXPECT_EQ(auto_count(out, "INFO: Data smoothed or copied"), 2u) << out;
    EXPECT_EQ(auto_count(out, "\a"), 20u) << out;
    // The alarm's box is told on the terminal too; nothing else warns.
    EXPECT_EQ(auto_count(out, "WARNING"),
              auto_count(out, "WARNING: TIME-OUT ALARM: NEW FILE DOESN'T EXIST YET"))
        << out;
    // The alarm's is the only box.
    EXPECT_TRUE(venso.wait_for_log("WARNING: GUI WARNING MESSAGE", 1, std::chrono::seconds(20)))
        << venso.log();
    EXPECT_EQ(auto_count(venso.log(), "WARNING: GUI WARNING MESSAGE"), 1u) << venso.log();
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// Writes `image` to `path` as one writer pattern does.
struct AutoWriter {
  const char* name;
  void (*write)(const fs::path& path, const std::string& image);
};

void auto_append_pieces(const fs::path& path, const std::string& image, std::size_t pieces,
                        double pause) {
  std::ofstream out(path, std::ios::binary);
  const std::size_t step = image.size() / pieces + 1;
  for (std::size_t at = 0; at < image.size(); at += step) {
    out.write(image.data() + at, static_cast<std::streamsize>(std::min(step, image.size() - at)));
    out.flush();
    if (at + step < image.size()) auto_pause(pause);
  }
}

const AutoWriter auto_writers[] = {
    {"pieces with pauses of 0.4 poll intervals",
     [](const fs::path& p, const std::string& image) { auto_append_pieces(p, image, 8, 0.4); }},
    {"pieces with pauses of 1.5 poll intervals",
     [](const fs::path& p, const std::string& image) { auto_append_pieces(p, image, 4, 1.5); }},
    {"the full size first, then filled",
     [](const fs::path& p, const std::string& image) {
       const int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
       if (fd < 0) return;
       if (ftruncate(fd, static_cast<off_t>(image.size())) != 0) {
         close(fd);
         return;
       }
       const std::size_t step = image.size() / 8 + 1;
       for (std::size_t at = 0; at < image.size(); at += step) {
         auto_pause(0.4);
         const std::size_t n = std::min(step, image.size() - at);
         if (pwrite(fd, image.data() + at, n, static_cast<off_t>(at)) != static_cast<ssize_t>(n))
           break;
       }
       close(fd);
     }},
    // Pre-sized with zeros, then filled after a pause longer than two looks:
    // the old rule of a file unchanged over two looks took it half empty.
    {"the full size first, filled after a pause of two and a half poll intervals",
     [](const fs::path& p, const std::string& image) {
       const int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
       if (fd < 0) return;
       const std::size_t half = image.size() / 2;
       if (ftruncate(fd, static_cast<off_t>(image.size())) != 0 ||
           pwrite(fd, image.data(), half, 0) != static_cast<ssize_t>(half)) {
         close(fd);
         return;
       }
       auto_pause(2.5);
       if (pwrite(fd, image.data() + half, image.size() - half, static_cast<off_t>(half)) < 0) {
       }
       close(fd);
     }},
    {"the header alone for three poll intervals",
     [](const fs::path& p, const std::string& image) {
       std::ofstream out(p, std::ios::binary);
       const std::size_t head = image.size() / 40;
       out.write(image.data(), static_cast<std::streamsize>(head));
       out.flush();
       auto_pause(3.0);
       out.write(image.data() + head, static_cast<std::streamsize>(image.size() - head));
     }},
};

// One writer's row: the next file written so, then one written whole.
void auto_writer_row(const AutoWriter& writer, const std::string& display) {
  const std::string image = auto_three_spots_image();
  const std::string three = "INFO: Number of peaks found =      3";
  const fs::path dir = auto_folder("venso_xtal_writer", image, "NO\nYES\n");
  ASSERT_FALSE(dir.empty());
  {
    AutoVenso venso(dir, display);
    ASSERT_TRUE(venso.wait_for("INFO: Control returned to graphics window", 1,
                               std::chrono::seconds(60)))
        << venso.out();
    writer.write(dir / "run_002.vso", image);
    ASSERT_TRUE(venso.wait_for(three, 1, std::chrono::seconds(20))) << venso.out();
    { std::ofstream(dir / "run_003.vso", std::ios::binary) << image; }
    ASSERT_TRUE(venso.wait_for(three, 2, std::chrono::seconds(20))) << venso.out();
    auto_pause(2.0);
    const std::string out = venso.out();
    EXPECT_EQ(auto_count(out, "INFO: Number of peaks found = "), 2u) << out;
    EXPECT_EQ(auto_count(out, "INFO: Data smoothed or copied"), 2u) << out;
    EXPECT_EQ(auto_count(venso.log(), "WARNING: GUI WARNING MESSAGE"), 0u) << venso.log();
    // A file still being written is no failure: at most one line says the
    // run waits for it, and nothing is a warning.
    EXPECT_LE(auto_count(out, "INFO: Waiting for"), 1u) << out;
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
    EXPECT_EQ(out.find("PROBLEM INPUTTING"), std::string::npos) << out;
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// However the next file is written, it is read once, when whole, with its
// three peaks; the file after it is read too, so nothing stopped the loop,
// and no box was shown (the log file records each).
TEST(XtallographyAutoInput, EachWriterPatternIsReadOnceWholeWithNoBox) {
  VirtualServer server;
  if (server.name().empty()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
  for (const AutoWriter& writer : auto_writers) {
    SCOPED_TRACE(writer.name);
    auto_writer_row(writer, server.name());
  }
}

// A next file that never becomes readable is waited for, in one line and
// without a box, and tried no more until it changes; it is no new input, so
// the alarm rings when the time-out since the last good input has passed.
TEST(XtallographyAutoInput, AnUnreadableFileNeitherStopsTheLoopNorPutsOffTheAlarm) {
  VirtualServer server;
  if (server.name().empty()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
  const std::string image = auto_spots_image();
  const fs::path dir = auto_folder("venso_xtal_damaged", image, "YES\n10\nYES\n");
  ASSERT_FALSE(dir.empty());
  {
    AutoVenso venso(dir, server.name());
    ASSERT_TRUE(venso.wait_for("INFO: Control returned to graphics window", 1,
                               std::chrono::seconds(60)))
        << venso.out();
    const auto started = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(6000));
    { std::ofstream(dir / "run_002.vso", std::ios::binary) << image.substr(0, image.size() / 2); }
    const std::string refused = "run_002.vso: not readable yet (tried again once it changes)";
    ASSERT_TRUE(venso.wait_for(refused, 1, std::chrono::seconds(20))) << venso.out();
    ASSERT_TRUE(venso.wait_for("\a\n", 20, std::chrono::seconds(20))) << venso.out();
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Ten whole seconds after the alarm was set, not after the failed read
    // (which would make it 16): the margins leave room for a loaded machine.
    EXPECT_GT(waited, 9.0);
    EXPECT_LT(waited, 14.0);
    const std::string out = venso.out();
    EXPECT_EQ(auto_count(out, refused), 1u) << out;
    EXPECT_EQ(auto_count(out, "INFO: Number of peaks found = "), 0u) << out;
    EXPECT_EQ(out.find("damaged or cut short"), std::string::npos) << out;
    // The alarm's is the only box.
    EXPECT_TRUE(venso.wait_for_log("WARNING: GUI WARNING MESSAGE", 1, std::chrono::seconds(20)))
        << venso.log();
    EXPECT_EQ(auto_count(venso.log(), "WARNING: GUI WARNING MESSAGE"), 1u) << venso.log();
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// A next file left damaged holds up the series only for a while: tried
// again each time it changes, then, once it has stayed as it was, skipped
// with a warning and the reader's reason, and the file after it is read.
TEST(XtallographyAutoInput, AFileLeftDamagedIsSkippedAndTheSeriesGoesOn) {
  VirtualServer server;
  if (server.name().empty()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
  const std::string image = auto_spots_image();
  const fs::path dir = auto_folder("venso_xtal_skipped", image, "NO\nYES\n");
  ASSERT_FALSE(dir.empty());
  {
    AutoVenso venso(dir, server.name());
    ASSERT_TRUE(venso.wait_for("INFO: Control returned to graphics window", 1,
                               std::chrono::seconds(60)))
        << venso.out();
    const std::string refused = "run_002.vso: not readable yet";
    { std::ofstream(dir / "run_002.vso", std::ios::binary) << image.substr(0, image.size() / 3); }
    ASSERT_TRUE(venso.wait_for(refused, 1, std::chrono::seconds(20))) << venso.out();
    { std::ofstream(dir / "run_002.vso", std::ios::binary) << image.substr(0, image.size() / 2); }
    // Tried again once it has stood for two looks, in silence.
    auto_pause(4.0);
    { std::ofstream(dir / "run_003.vso", std::ios::binary) << image; }
    const std::string found = "INFO: Number of peaks found =      2";
    ASSERT_TRUE(venso.wait_for(found, 1, std::chrono::seconds(30))) << venso.out();
    auto_pause(2.0);
    const std::string out = venso.out();
    const std::string skipped = "WARNING: File skipped: " + (dir / "run_002.vso").string() +
                                ": unchanged and still unreadable";
    EXPECT_EQ(auto_count(out, refused), 1u) << out;
    ASSERT_EQ(auto_count(out, skipped), 1u) << out;
    EXPECT_LT(out.find(skipped), out.find(found)) << out;
    // The reader's reason comes with the skip, once.
    const std::string reason = "the file is damaged or cut short";
    EXPECT_EQ(auto_count(out, reason), 1u) << out;
    EXPECT_LT(out.find(refused), out.find(reason)) << out;
    EXPECT_LT(out.find(reason), out.find(skipped)) << out;
    EXPECT_EQ(auto_count(out, "INFO: Number of peaks found = "), 1u) << out;
    EXPECT_EQ(auto_count(venso.log(), "WARNING: GUI WARNING MESSAGE"), 0u) << venso.log();
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// A next file that cannot be read at all. The steady time of a file given
// up (10 s) is 1 s at this scale.
constexpr const char* hole_scale = "0.1";
constexpr double hole_interval = 0.1, hole_steady = 1.0;

void hole_pause(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

struct AutoHole {
  const char* what;
  // Lays run_002.vso (and what follows it) while the program polls.
  void (*lay)(const fs::path& dir, const std::string& image, const AutoVenso& venso);
  const char* wait_line;  // the one line that says the run waits; null for none
  const char* skip_reason;  // the reason of the skip; null when run_002 is read
};

const AutoHole auto_holes[] = {
    // A writer that dies after open() leaves exactly this.
    {"an empty file, then a later one",
     [](const fs::path& d, const std::string& image, const AutoVenso&) {
       { std::ofstream(d / "run_002.vso", std::ios::binary); }
       hole_pause(5 * hole_interval);
       std::ofstream(d / "run_003.vso", std::ios::binary) << image;
     },
     ": empty (skipped if it stays so)", "empty"},
    // Judged by its age: a device unchanged for long is gone past at once.
    {"a link to a device, then a later file",
     [](const fs::path& d, const std::string& image, const AutoVenso&) {
       fs::create_symlink("/dev/zero", d / "run_002.vso");
       hole_pause(5 * hole_interval);
       std::ofstream(d / "run_003.vso", std::ios::binary) << image;
     },
     nullptr, "not a regular file"},
    {"a name that vanished after a refused read, then a later file",
     [](const fs::path& d, const std::string& image, const AutoVenso& venso) {
       { std::ofstream(d / "run_002.vso", std::ios::binary) << image.substr(0, image.size() / 2); }
       if (!venso.wait_for("run_002.vso: not readable yet", 1, std::chrono::seconds(20))) return;
       fs::remove(d / "run_002.vso");
       std::ofstream(d / "run_003.vso", std::ios::binary) << image;
     },
     ": not readable yet (tried again once it changes)", "not found"},
    {"a number left out by the detector",
     [](const fs::path& d, const std::string& image, const AutoVenso&) {
       std::ofstream(d / "run_003.vso", std::ios::binary) << image;
     },
     ": not found (skipped if it stays so)", "not found"},
    // Never given up while no later file exists: its writer may only be
    // pausing. Once a later one comes, a file that has stood refused for
    // longer than the steady time is gone past at once.
    {"a damaged file left for long, then a later file",
     [](const fs::path& d, const std::string& image, const AutoVenso& venso) {
       { std::ofstream(d / "run_002.vso", std::ios::binary) << image.substr(0, image.size() / 2); }
       if (!venso.wait_for("run_002.vso: not readable yet", 1, std::chrono::seconds(20))) return;
       hole_pause(2 * hole_steady);
       if (venso.out().find("WARNING: File skipped: ") != std::string::npos) return;
       std::ofstream(d / "run_003.vso", std::ios::binary) << image;
     },
     ": not readable yet (tried again once it changes)", "unchanged and still unreadable"},
    // A writer pausing for longer than the steady time, with no later file:
    // the file is waited for, never given up, and read once it is whole.
    {"a writer pausing longer than the steady time with no later file",
     [](const fs::path& d, const std::string& image, const AutoVenso&) {
       {
         std::ofstream out(d / "run_002.vso", std::ios::binary);
         out.write(image.data(), static_cast<std::streamsize>(image.size() / 3));
         out.flush();
         hole_pause(2.5 * hole_steady);
         out.write(image.data() + image.size() / 3,
                   static_cast<std::streamsize>(image.size() - image.size() / 3));
       }
       hole_pause(5 * hole_interval);
       std::ofstream(d / "run_003.vso", std::ios::binary) << image;
     },
     nullptr, nullptr},
    // A file of zeros at its full size, closed, then filled in place.
    {"a file of zeros filled in place later",
     [](const fs::path& d, const std::string& image, const AutoVenso&) {
       { std::ofstream(d / "run_002.vso", std::ios::binary) << std::string(image.size(), '\0'); }
       hole_pause(2 * hole_steady);
       {
         const int fd = open((d / "run_002.vso").c_str(), O_WRONLY);
         if (fd < 0) return;
         if (pwrite(fd, image.data(), image.size(), 0) < 0) {
         }
         close(fd);
       }
       hole_pause(5 * hole_interval);
       std::ofstream(d / "run_003.vso", std::ios::binary) << image;
     },
     nullptr, nullptr},
    // A next file that keeps growing holds the run only for a while once a
    // later member exists.
    {"a next file that never stops changing, and a later file",
     [](const fs::path& d, const std::string& image, const AutoVenso& venso) {
       std::ofstream(d / "run_003.vso", std::ios::binary) << image;
       std::ofstream out(d / "run_002.vso", std::ios::binary);
       const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
       while (std::chrono::steady_clock::now() < until &&
              venso.out().find("still changing") == std::string::npos) {
         out << "more" << std::flush;
         hole_pause(0.5 * hole_interval);
       }
     },
     nullptr, "still changing"},
    // With no later file an empty one is a file about to be written.
    {"an empty file written after a long pause, with no later file",
     [](const fs::path& d, const std::string& image, const AutoVenso&) {
       { std::ofstream(d / "run_002.vso", std::ios::binary); }
       hole_pause(2 * hole_steady);
       std::ofstream(d / "run_002.vso", std::ios::binary) << image;
       hole_pause(5 * hole_interval);
       std::ofstream(d / "run_003.vso", std::ios::binary) << image;
     },
     nullptr, nullptr},
};

// Each is gone past once a later member exists and it has stayed as it was
// for the steady time, with the reason named, and the later file is read
// and searched; before a later member exists nothing is skipped.
TEST(XtallographyAutoInput, ANextFileThatCannotBeReadIsGonePastWithItsReason) {
  VirtualServer server;
  if (server.name().empty()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
  const std::string image = auto_spots_image();
  for (const AutoHole& h : auto_holes) {
    SCOPED_TRACE(h.what);
    const fs::path dir = auto_folder("venso_xtal_hole", image, "NO\nYES\n");
    ASSERT_FALSE(dir.empty());
    {
      AutoVenso venso(dir, server.name(), hole_scale);
      ASSERT_TRUE(venso.wait_for("INFO: Control returned to graphics window", 1,
                                 std::chrono::seconds(60)))
          << venso.out();
      h.lay(dir, image, venso);
      const std::string found = "INFO: Peaks of image run_003.vso:\nINFO: Number of peaks found =      2";
      ASSERT_TRUE(venso.wait_for(found, 1, std::chrono::seconds(30))) << venso.out();
      hole_pause(5 * hole_interval);
      const std::string out = venso.out();
      const std::string second = (dir / "run_002.vso").string();
      const std::string skipped = std::string("WARNING: File skipped: ") + second + ": " +
                                  (h.skip_reason == nullptr ? "" : h.skip_reason);
      if (h.skip_reason == nullptr) {
        EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
        EXPECT_EQ(auto_count(out, "INFO: Peaks of image run_002.vso:\nINFO: Number of peaks found =      2"), 1u)
            << out;
      } else {
        ASSERT_EQ(auto_count(out, skipped), 1u) << out;
        EXPECT_LT(out.find(skipped), out.find(found)) << out;
        // Once gone past, no line names it again.
        EXPECT_EQ(out.find(second, out.find(skipped) + skipped.size()), std::string::npos)
            << out;
        EXPECT_EQ(auto_count(out, "INFO: Number of peaks found = "), 1u) << out;
      }
      if (h.wait_line != nullptr) {
        EXPECT_EQ(auto_count(out, "INFO: Waiting for " + second + h.wait_line), 1u) << out;
      }
      EXPECT_LE(auto_count(out, "INFO: Waiting for"), 1u) << out;
      EXPECT_EQ(auto_count(venso.log(), "WARNING: GUI WARNING MESSAGE"), 0u) << venso.log();
      // The counts' image is named in the log too.
      EXPECT_NE(venso.log().find(found), std::string::npos) << venso.log();
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
}

// Forty empty files and then ten finished ones dropped at once: the empty
// ones are gone past by their age, not a steady time each, the finished
// ones are read one after the other, and when the alarm stops automatic
// input it says what it read and what it skipped.
TEST(XtallographyAutoInput, ManyEmptyFilesAndABurstOfFinishedOnesCostNoWaitEach) {
  VirtualServer server;
  if (server.name().empty()) GTEST_SKIP() << "no virtual X server (Xvfb) could be started";
  const std::string image = auto_spots_image();
  const fs::path dir = auto_folder("venso_xtal_burst", image, "YES\n5\nNO\n");
  ASSERT_FALSE(dir.empty());
  const auto name = [&dir](int k) {
    char text[32];
    std::snprintf(text, sizeof text, "run_%03d.vso", k);
    return dir / text;
  };
  {
    AutoVenso venso(dir, server.name(), hole_scale);
    ASSERT_TRUE(venso.wait_for("INFO: Control returned to graphics window", 1,
                               std::chrono::seconds(60)))
        << venso.out();
    for (int k = 2; k <= 41; ++k) std::ofstream(name(k), std::ios::binary);
    for (int k = 42; k <= 51; ++k) std::ofstream(name(k), std::ios::binary) << image;
    // Forty steady times would be 40 s at this scale.
    ASSERT_TRUE(venso.wait_for("INFO: Number of files read =     10", 1, std::chrono::seconds(30)))
        << venso.out();
    const std::string out = venso.out();
    EXPECT_EQ(auto_count(out, "WARNING: File skipped: "), 40u) << out;
    EXPECT_EQ(auto_count(out, ": empty\n"), 80u) << out;  // the skip, and the closing list
    const std::vector<std::string> closing = {
        "INFO: Automatic input stopped", "INFO: Number of files read =     10",
        "INFO: Number of files skipped =     40", "INFO: Files skipped:",
        "      " + name(2).string() + ": empty", "      " + name(41).string() + ": empty"};
    EXPECT_EQ(find_in_order(out, closing), closing.size()) << out;
    EXPECT_EQ(find_in_order(venso.log(), closing), closing.size()) << venso.log();
    EXPECT_LT(out.find(name(41).string() + ": empty"), out.find("INFO: Input " + name(42).string()))
        << out;
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
