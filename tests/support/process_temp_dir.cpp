// Every test process works in a temporary directory of its own, made at its
// start and removed with what is left in it at its end. ::testing::TempDir()
// names it (through TEST_TMPDIR), so that the files a test names there never
// meet those of the same test run at the same time, by ctest's parallel jobs
// or from another checkout. A process started by the test process (a death
// test run again as a child) finds the directory through
// VENSO_PROCESS_TEMP_DIR and shares it without owning it: it may end through
// _Exit, which would leave a directory of its own behind.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class ProcessTempDir {
 public:
  ProcessTempDir() {
    std::error_code ec;
    if (const char* shared = std::getenv("VENSO_PROCESS_TEMP_DIR");
        shared != nullptr && std::filesystem::is_directory(shared, ec)) {
      setenv("TEST_TMPDIR", shared, 1);
      return;
    }
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    std::string pattern = ((ec ? std::filesystem::path("/tmp") : base) / "venso_test_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    owner_ = getpid();
    setenv("TEST_TMPDIR", path_.c_str(), 1);
    setenv("VENSO_PROCESS_TEMP_DIR", path_.c_str(), 1);
  }
  // A forked child that ends through exit() runs this too: only the process
  // that made the directory removes it.
  ~ProcessTempDir() {
    if (path_.empty() || getpid() != owner_) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ProcessTempDir(const ProcessTempDir&) = delete;
  ProcessTempDir& operator=(const ProcessTempDir&) = delete;

 private:
  std::string path_;
  pid_t owner_ = 0;
};

const ProcessTempDir process_temp_dir;

}  // namespace
