// Start-up and end of `venso -nogr` with empty input, at the default array
// size and at -dim4096x4096.
//
// Target: the large size within 2x of the default's in the same run: the
// program arrays come zeroed from the allocator, so pages that a run never
// uses are never touched.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs the program once with standard input and output on /dev/null.
bool run_once(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status);
}

void startup(benchmark::State& state, std::vector<std::string> args) {
  // VENSO_BINARY in the environment measures another build of the program.
  const char* binary = std::getenv("VENSO_BINARY");
  args.insert(args.begin(), binary != nullptr ? binary : VENSO_BINARY);
  for (auto _ : state)
    if (!run_once(args)) {
      state.SkipWithError("venso did not run");
      break;
    }
}

void BM_venso_startup_default(benchmark::State& state) { startup(state, {"-nogr"}); }
void BM_venso_startup_4096(benchmark::State& state) {
  startup(state, {"-nogr", "-dim4096x4096"});
}

}  // namespace

BENCHMARK(BM_venso_startup_default)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_venso_startup_4096)->UseRealTime()->Unit(benchmark::kMillisecond);
