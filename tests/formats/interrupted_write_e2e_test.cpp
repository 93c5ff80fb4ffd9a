// A run ended by a signal while OUTPUT DATA writes a large image (a batch
// system stopping a job): the half-written new file is removed, the run
// ends with the signal's status, and the output is the old file. The signal
// is sent when the folder reports the new file made, so the test waits on
// no clock.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/harness.h"

namespace {

namespace fs = std::filesystem;

std::string interrupted_read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(InterruptedWrite, ASignalDuringAWriteLeavesTheOldFileAndNoHalfWrittenOne) {
  const int signals[] = {SIGTERM, SIGINT, SIGHUP};
  for (int signal_number : signals) {
    SCOPED_TRACE(strsignal(signal_number));
    std::string folder = ::testing::TempDir() + "venso_interrupted_XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const fs::path dir = folder;
    { std::ofstream(dir / "big.vso") << "old"; }
    {
      std::ofstream(dir / "in.txt")
          << "CREATE DATA\n4096\n4096\nOUTPUT DATA\nVENSO\nbig.vso\nEXIT\nYES\n";
    }
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dir.c_str(), IN_CREATE), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const int in = open((dir / "in.txt").c_str(), O_RDONLY);
      const int out = open((dir / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || out < 0 || chdir(dir.c_str()) != 0) _exit(127);
      dup2(in, STDIN_FILENO);
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
      setenv("HOME", dir.c_str(), 1);
      unsetenv("DISPLAY");
      execl(venso_binary(), venso_binary(), "-nogr", "-dim4096x4096", "-com",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    // The signal goes as soon as the new file beside big.vso is made.
    bool sent = false;
    alignas(inotify_event) char buffer[4096];
    while (!sent) {
      pollfd p{watch, POLLIN, 0};
      if (::poll(&p, 1, 120000) <= 0) break;
      const ssize_t n = read(watch, buffer, sizeof buffer);
      for (ssize_t at = 0; n > 0 && at < n && !sent;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        if (e->len > 0 && std::string(e->name).starts_with("big.vso.")) {
          kill(pid, signal_number);
          sent = true;
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    close(watch);
    int wait_status = 0;
    if (!sent) kill(pid, SIGKILL);
    waitpid(pid, &wait_status, 0);
    ASSERT_TRUE(sent) << interrupted_read(dir / "out.txt");
    ASSERT_TRUE(WIFSIGNALED(wait_status)) << interrupted_read(dir / "out.txt");
    EXPECT_EQ(WTERMSIG(wait_status), signal_number);
    for (const auto& entry : fs::directory_iterator(dir))
      EXPECT_FALSE(entry.path().filename().string().starts_with("big.vso."))
          << entry.path() << " was left behind";
    EXPECT_EQ(interrupted_read(dir / "big.vso"), "old");
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
}

}  // namespace
