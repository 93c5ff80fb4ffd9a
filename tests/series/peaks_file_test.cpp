// The peaks file is written beside the old one and takes its place only
// when whole: a FIFO or a directory of its name is refused at once, and a
// write that fails part-way (a full disc) leaves the old file as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "series/peak_control.h"
#include "services/status.h"
#include "tests/support/capture.h"

namespace {

namespace fs = std::filesystem;

class PeaksFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "venso_peaks_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    return out;
  }
  fs::path dir_;
};

// n good peaks of 53 characters a line.
VsoPeakList peaks_file_list(int n) {
  VsoPeakList list(n);
  for (int k = 0; k < n; ++k) {
    list.status[k] = vso_peak_good;
    list.x[k] = 10.0f + static_cast<float>(k);
    list.y[k] = 20.0f;
    list.intensity[k] = 1000.0f;
    list.sigma[k] = 10.0f;
    list.d[k] = 3.0f;
  }
  list.num_peaks = n;
  return list;
}

std::string peaks_file_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(PeaksFileTest, AFifoOfTheNameIsRefusedAtOnce) {
  const fs::path fifo = dir_ / "run.peaks";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const VsoPeakList list = peaks_file_list(3);
  std::string out;
  auto writing = std::async(std::launch::async, [&] {
    int status = st_good_value;
    bool written = true;
    out = capture_stdout([&] { written = vso_write_peaks_file(fifo.string(), list, status); });
    return written;
  });
  if (writing.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    // Let the waiting writer go before the test fails.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    writing.wait();
    if (reader >= 0) close(reader);
    FAIL() << "the write waited for a reader of the FIFO";
  }
  EXPECT_FALSE(writing.get());
  EXPECT_NE(out.find("WARNING: Not a regular file: "), std::string::npos) << out;
  EXPECT_EQ(names(), std::vector<std::string>{"run.peaks"});
}

TEST_F(PeaksFileTest, AWriteCutShortKeepsTheOldFileWhole) {
  const fs::path name = dir_ / "run.peaks";
  const std::string old_text = "      X         Y       INTENSITY      SIGMA    D (Angstroms) \n";
  { std::ofstream(name, std::ios::binary) << old_text; }
  // A file-size limit below the new file's 53 kB makes its write fail.
  const VsoPeakList list = peaks_file_list(1000);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 2048;
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int status = st_good_value;
  const bool written = vso_write_peaks_file(name.string(), list, status);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(written);
  EXPECT_EQ(status, st_good_value);
  EXPECT_EQ(peaks_file_text(name), old_text);
  EXPECT_EQ(names(), std::vector<std::string>{"run.peaks"});
  // Without the limit the same list replaces it whole.
  ASSERT_TRUE(vso_write_peaks_file(name.string(), list, status));
  EXPECT_EQ(peaks_file_text(name).size(), old_text.size() + 1000u * 54u);
}

}  // namespace
