/*
 * Starts a program as a child process in directories of its own, feeds it text through a pipe and
 * gathers what it prints, for tests to check. run_venso lays out the files, forks, and then one
 * poll loop serves all the pipes until both outputs close or the deadline passes. The result owns
 * the two temporary directories, so files the run left can be read only while that result lives.
 * check_venso_case builds on this to compare one run with a table row.
 */
#include "tests/e2e/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#ifndef VENSO_BINARY
#error "VENSO_BINARY must name the built venso executable"
#endif

namespace fs = std::filesystem;

namespace {

// The environment of a run: this process's, with HOME the run's own, no
// DISPLAY, and the run's variables over them.
std::vector<std::string> child_environment(const std::string& home,
                                           const std::map<std::string, std::string>& env) {
  std::map<std::string, std::string> all;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // Splits at the first equals sign, so a value may hold more of them: "A=b=c" gives A the value
    // "b=c".
    const std::size_t eq = entry.find('=');
    if (eq != std::string::npos) all[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  all["HOME"] = home;
  // Must come before the run's own variables are applied, since a run that wants a window passes
  // its DISPLAY there.
  all.erase("DISPLAY");
  for (const auto& [k, v] : env) all[k] = v;
  std::vector<std::string> out;
  for (const auto& [k, v] : all) out.push_back(k + "=" + v);
  return out;
}

std::string make_temp_dir(const char* stem) {
  std::string templ = (fs::temp_directory_path() / (std::string(stem) + "XXXXXX")).string();
  // mkdtemp replaces the six X's in the string's own buffer. On failure the empty string tells the
  // result's destructor that there is nothing to remove.
  if (mkdtemp(templ.data()) == nullptr) return {};
  return templ;
}

void lay_files(const std::string& dir, const std::map<std::string, std::string>& files) {
  for (const auto& [name, content] : files) {
    const fs::path p = fs::path(dir) / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
  }
}

// A file that cannot be opened reads as an empty string, so only exists() tells a missing file
// from an empty one.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

VensoResult::VensoResult(VensoResult&& o) noexcept { *this = std::move(o); }

VensoResult& VensoResult::operator=(VensoResult&& o) noexcept {
  out = std::move(o.out);
  err = std::move(o.err);
  exit_code = o.exit_code;
  timed_out = o.timed_out;
  work_dir = std::move(o.work_dir);
  home_dir = std::move(o.home_dir);
  // A moved-from string may hold anything; without these clears the source's destructor could
  // delete directories that now belong to this result.
  o.work_dir.clear();
  o.home_dir.clear();
  return *this;
}

VensoResult::~VensoResult() {
  std::error_code ec;
  // Setting the variable to any value, even an empty one, keeps the directories. The error_code
  // overloads stop a failed removal from throwing out of the destructor.
  if (std::getenv("VENSO_KEEP_E2E") == nullptr) {
    if (!work_dir.empty()) fs::remove_all(work_dir, ec);
    if (!home_dir.empty()) fs::remove_all(home_dir, ec);
  }
}

std::string VensoResult::path(const std::string& name) const {
  if (name.rfind("~/", 0) == 0) return (fs::path(home_dir) / name.substr(2)).string();
  return (fs::path(work_dir) / name).string();
}

bool VensoResult::exists(const std::string& name) const { return fs::exists(path(name)); }

std::string VensoResult::file(const std::string& name) const { return read_file(path(name)); }

const char* venso_binary() { return VENSO_BINARY; }

VensoResult run_venso(const VensoRun& run) {
  VensoResult result;
  result.work_dir = make_temp_dir("venso_e2e_work_");
  result.home_dir = make_temp_dir("venso_e2e_home_");
  lay_files(result.work_dir, run.files);
  lay_files(result.home_dir, run.home_files);

  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return result;

  // The arguments and the environment are made before the fork: a test may
  // have other threads (a window being read, a thread pool), and a child of
  // a threaded process that allocates can wait for ever on a lock one of
  // them held. The child only calls what is safe there.
  std::vector<std::string> words{VENSO_BINARY};
  words.insert(words.end(), run.args.begin(), run.args.end());
  std::vector<char*> argv;
  // These pointers reach into the strings of words, which must not be changed or resized from here
  // until execve.
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables = child_environment(result.home_dir, run.env);
  std::vector<char*> envp;
  for (auto& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  const rlimit limit{static_cast<rlim_t>(run.file_size_limit),
                     static_cast<rlim_t>(run.file_size_limit)};

  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], STDIN_FILENO);
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    // If the child kept its copy of the input pipe's write end, it would never see the end of its
    // own input.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      close(fd);
    // Detach from any controlling terminal so the program sees none.
    setsid();
    if (chdir(result.work_dir.c_str()) != 0) _exit(127);
    if (run.file_size_limit > 0) {
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
      // An ignored signal stays ignored across execve, so the default action is put back
      // explicitly.
      signal(SIGXFSZ, SIG_DFL);
    }
    execve(argv[0], argv.data(), envp.data());
    // Reached only if execve fails. _exit skips the exit handlers and stdio buffers copied from
    // the test process.
    _exit(127);
  }
  // While the parent held the write ends of the output pipes, reading them would never report the
  // end and each run would last until its deadline.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  // Makes a write to a child that has stopped reading fail with EPIPE instead of killing the test
  // process. The setting is process-wide and stays after the run.
  signal(SIGPIPE, SIG_IGN);

  const auto deadline = std::chrono::steady_clock::now() + run.timeout;
  std::size_t written = 0;
  int in_fd = in_pipe[1];
  if (run.input.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  fcntl(out_pipe[0], F_SETFL, O_NONBLOCK);
  fcntl(err_pipe[0], F_SETFL, O_NONBLOCK);
  // A blocking write of a long input could stall here while the child is itself stalled on a full
  // output pipe that nobody reads.
  if (in_fd >= 0) fcntl(in_fd, F_SETFL, O_NONBLOCK);
  bool out_open = true, err_open = true;
  char buffer[65536];
  while (out_open || err_open) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd fds[3];
    int n = 0;
    if (out_open) fds[n++] = {out_pipe[0], POLLIN, 0};
    if (err_open) fds[n++] = {err_pipe[0], POLLIN, 0};
    if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
    const int ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count());
    // Waits at most 100 ms at a time: with 30 s left it waits 100, with 40 ms left it waits 40.
    // After EINTR the revents are still zero, so the pass does nothing.
    if (poll(fds, static_cast<nfds_t>(n), ms > 100 ? 100 : ms) < 0 && errno != EINTR) break;
    for (int i = 0; i < n; ++i) {
      if (fds[i].fd == in_fd && (fds[i].revents & (POLLOUT | POLLERR | POLLHUP))) {
        const ssize_t w = write(in_fd, run.input.data() + written, run.input.size() - written);
        if (w > 0) written += static_cast<std::size_t>(w);
        // Any other error, such as EPIPE, drops the rest of the input, since a program may exit
        // without reading it all.
        if (w < 0 && errno != EAGAIN) written = run.input.size();
        if (written >= run.input.size()) {
          close(in_fd);
          in_fd = -1;
        }
      } else if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
        // A hang-up is read too, because output may still sit in the pipe; only a read of zero
        // bytes or a real error closes that stream.
        const ssize_t r = read(fds[i].fd, buffer, sizeof buffer);
        std::string& sink = fds[i].fd == out_pipe[0] ? result.out : result.err;
        if (r > 0) sink.append(buffer, static_cast<std::size_t>(r));
        else if (r == 0 || errno != EAGAIN) {
          (fds[i].fd == out_pipe[0] ? out_open : err_open) = false;
        }
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
  close(out_pipe[0]);
  close(err_pipe[0]);
  int wstatus = 0;
  // Reaps the child so that no zombie remains.
  waitpid(pid, &wstatus, 0);
  if (!result.timed_out && WIFEXITED(wstatus)) result.exit_code = WEXITSTATUS(wstatus);
  return result;
}

// Each search starts after the previous match, so a text listed twice must appear twice: in
// "abab", the texts "ab", "ab", "a" give 2, the index of the third.
std::size_t find_in_order(const std::string& out, const std::vector<std::string>& texts) {
  std::size_t from = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::size_t at = out.find(texts[i], from);
    if (at == std::string::npos) return i;
    from = at + texts[i].size();
  }
  return texts.size();
}

void check_venso_case(const VensoCase& c) {
  SCOPED_TRACE(c.name);
  VensoRun run;
  run.args = c.args;
  run.input = c.input;
  VensoResult r = run_venso(run);
  EXPECT_FALSE(r.timed_out) << "venso did not finish; output:\n" << r.out;
  EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
  const std::size_t missing = find_in_order(r.out, c.expect);
  EXPECT_EQ(missing, c.expect.size())
      << "not found in order: \"" << (missing < c.expect.size() ? c.expect[missing] : "")
      << "\"\noutput:\n" << r.out;
  for (const std::string& absent : c.expect_absent)
    EXPECT_EQ(r.out.find(absent), std::string::npos) << "unexpected: " << absent;
  for (const std::string& f : c.files) EXPECT_TRUE(r.exists(f)) << "missing file " << f;
}
