// Files a careless user or a broken pipeline gives the program: FIFOs and
// devices in place of input and output files, a full disc under a file
// being replaced, a read-only directory. Nothing may hang, nothing already
// on the disc may be lost, and every failure is told.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "format_fixtures.h"
#include "tests/e2e/harness.h"

namespace {

namespace fs = std::filesystem;

std::string replaced(std::string text, const std::string& what, const std::string& by) {
  for (std::size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + by.size()))
    text.replace(at, what.size(), by);
  return text;
}

// A tiny own-format image file, laid in the work directory to be read first.
const std::string make_image = "CREATE DATA\n4\n3\n";

struct SpecialCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;  // "@" stands for the special file's path
};

// Every road that reads a named file: none may wait on a FIFO with no
// writer or read /dev/zero without end.
const SpecialCase special_inputs[] = {
    {"1-D ASCII", {"-nogr", "-dim16x16"}, "INPUT DATA\n1-D ASCII FREE FORMAT\n@\n"},
    {"2-D ASCII", {"-nogr", "-dim16x16"}, "INPUT DATA\n2-D ASCII FREE FORMAT\n@\n"},
    {"PDS", {"-nogr", "-dim16x16"}, "INPUT DATA\nPDS FORMAT\n@\n"},
    {"ZELOPIN", {"-nogr", "-dim16x16"}, "INPUT DATA\nZELOPIN FORMAT\n@\n"},
    {"GAS 2-D", {"-nogr", "-dim16x16"}, "INPUT DATA\nGAS 2-D DETECTOR (KRIV)\n@\n"},
    {"compressed diffraction data", {"-nogr", "-dim16x16"},
     "INPUT DATA\nCOMPRESSED DIFFRACTION DATA\n@\n"},
    {"own format", {"-nogr", "-dim16x16"}, "INPUT DATA\nVENSO STANDARD FORMAT\n@\n"},
    {"load geometry", {"-nogr", "-dim16x16"}, "LOAD GEOMETRY\n@\n"},
    {"spatial function", {"-nogr", "-dim16x16"},
     make_image + "CALIBRATION\nINPUT SPATIAL FUNCTION\n@\nEXIT\n"},
    {"macro file", {"-nogr", "-dim16x16", "-mac@"}, ""},
};

// Every writer of a file that replaces an old one: none may wait for a
// reader of a FIFO.
const SpecialCase special_outputs[] = {
    {"own format", {"-nogr", "-dim4x3"}, make_image + "OUTPUT DATA\nVENSO STANDARD FORMAT\n@\n"},
    {"TARVO", {"-nogr", "-dim4x3"}, make_image + "OUTPUT DATA\n\"TARVO\" FORMAT\n@\n"},
    {"TIFF integers", {"-nogr", "-dim4x3"},
     make_image + "OUTPUT DATA\nTIFF INTEGERS\n@\n4 BYTE FLOATING POINT REALS\n"},
    {"compressed diffraction data", {"-nogr", "-dim4x3"},
     make_image + "OUTPUT DATA\nCOMPRESSED DIFFRACTION DATA\n@\n"},
    {"save geometry", {"-nogr", "-dim16x16"}, "SAVE GEOMETRY\n@\n"},
};

VensoResult run_special(const SpecialCase& c, const std::string& path) {
  VensoRun run;
  for (const std::string& a : c.args) run.args.push_back(replaced(a, "@", path));
  run.input = replaced(c.input, "@", path) + "EXIT\nYES\n";
  run.timeout = std::chrono::seconds(30);
  return run_venso(run);
}

TEST(SpecialFiles, InputsRefuseAFifoAndADevice) {
  ScratchDir dir;
  const std::string fifo = dir.file("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string zero = dir.file("zero.dat");
  fs::create_symlink("/dev/zero", zero);
  for (const SpecialCase& c : special_inputs)
    for (const std::string& path : {fifo, zero}) {
      SCOPED_TRACE(std::string(c.name) + " from " + path);
      VensoResult r = run_special(c, path);
      ASSERT_FALSE(r.timed_out) << r.out;
      // A macro named on the command line that does not open ends the run.
      // The run lost the input it was given (status 2), or its input ran
      // out where a reader asked for another name (status 1).
      if (c.input.empty()) EXPECT_NE(r.exit_code, -1) << r.out;
      else EXPECT_TRUE(r.exit_code == 1 || r.exit_code == 2) << r.exit_code << r.out;
      EXPECT_NE(r.out.find("WARNING: Not a regular file: " + path), std::string::npos) << r.out;
    }
}

TEST(SpecialFiles, OutputsRefuseAFifoAndWriteToADevice) {
  ScratchDir dir;
  const std::string fifo = dir.file("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const SpecialCase& c : special_outputs) {
    SCOPED_TRACE(c.name);
    VensoResult to_fifo = run_special(c, fifo);
    ASSERT_FALSE(to_fifo.timed_out) << to_fifo.out;
    // The output was not written: the run ends with status 2.
    EXPECT_EQ(to_fifo.exit_code, 2) << to_fifo.out;
    EXPECT_NE(to_fifo.out.find("WARNING: Not a regular file: " + fifo), std::string::npos)
        << to_fifo.out;
    // A character device is written directly, without a complaint.
    VensoResult to_null = run_special(c, "/dev/null");
    ASSERT_FALSE(to_null.timed_out) << to_null.out;
    EXPECT_EQ(to_null.exit_code, 0) << to_null.out;
    EXPECT_EQ(to_null.out.find("WARNING: Not a regular file"), std::string::npos) << to_null.out;
    EXPECT_EQ(to_null.out.find("Error in opening file"), std::string::npos) << to_null.out;
    EXPECT_EQ(to_null.out.find("ERROR"), std::string::npos) << to_null.out;
  }
}

// A help word typed for a file name shows the help and asks again; no file
// of that name is made.
TEST(FileNamePrompts, HelpWordsAskAgain) {
  struct Row {
    const char* name;
    std::string output;  // the OUTPUT DATA format word and what it asks before the name
  };
  const Row rows[] = {
      {"own format", "VENSO STANDARD FORMAT\n"},
      {"compressed diffraction data", "COMPRESSED DIFFRACTION DATA\n"},
      {"TARVO", "\"TARVO\" FORMAT\n"},
  };
  for (const Row& row : rows)
    for (const char* word : {"?", "HELP"}) {
      SCOPED_TRACE(std::string(row.name) + " " + word);
      VensoRun run;
      run.args = {"-nogr", "-dim4x3"};
      run.input = make_image + "OUTPUT DATA\n" + row.output + word + "\nout.img\nEXIT\nYES\n";
      VensoResult r = run_venso(run);
      ASSERT_EQ(r.exit_code, 0) << r.out;
      EXPECT_FALSE(r.exists(word)) << r.out;
      EXPECT_TRUE(r.exists("out.img")) << r.out;
    }
}

std::string without_slash(std::string path) {
  if (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

// Runs `body` in a child with a private mount namespace in which `dir` is a
// small tmpfs of `options` (read-only when asked); what it returns comes back.
// Empty with `skipped` set when the system gives no such namespace.
std::string in_small_tmpfs(const std::string& dir, const char* options, bool read_only,
                           std::string (*body)(const std::string&), bool& skipped) {
  skipped = true;
  if (geteuid() != 0) return {};
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", dir.c_str(), "tmpfs", 0, options) != 0)
      _exit(77);
    if (read_only && mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
      _exit(77);
    const std::string text = body(dir);
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = write(pipe_ends[1], text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(pipe_ends[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  close(pipe_ends[0]);
  int wait_status = 0;
  waitpid(child, &wait_status, 0);
  if (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 77) return {};
  skipped = false;
  return text;
}

// The record the child sends back: the program's output, then each file of
// the directory with its size and whether it equals the old file.
constexpr const char* old_content = "old file, to be kept whole\n";

std::string directory_report(const std::string& dir, const std::string& out) {
  std::string report = out + "\n--- files\n";
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    const std::string bytes = read_bytes(entry.path().string());
    report += name + " " + std::to_string(bytes.size()) + (bytes == old_content ? " old" : "") +
              "\n";
  }
  return report;
}

struct FullDiscCase {
  const char* name;
  std::string output;  // OUTPUT DATA answers; "@" the target's path
};
const FullDiscCase full_disc_cases[] = {
    {"own format", "VENSO STANDARD FORMAT\n@\n"},
    {"TARVO", "\"TARVO\" FORMAT\n@\n"},
    {"TIFF integers", "TIFF INTEGERS\n@\n4 BYTE FLOATING POINT REALS\n"},
    {"compressed diffraction data", "COMPRESSED DIFFRACTION DATA\n@\n"},
};
const FullDiscCase* current_full_disc = nullptr;
bool with_old_file = true;

std::string full_disc_body(const std::string& dir) {
  if (with_old_file) std::ofstream(dir + "/image.out") << old_content;
  VensoRun run;
  // Large enough that even the compressed form (half a byte a pixel) does
  // not fit.
  run.args = {"-nogr", "-dim400x400"};
  run.input = "CREATE DATA\n400\n400\nOUTPUT DATA\n" +
              replaced(current_full_disc->output, "@", dir + "/image.out") + "EXIT\nYES\n";
  run.timeout = std::chrono::seconds(60);
  VensoResult r = run_venso(run);
  return directory_report(dir, r.out);
}

TEST(FullDisc, ReplacingAFileKeepsTheOldOneWhole) {
  ScratchDir dir;
  for (const bool old_file : {true, false})
    for (const FullDiscCase& c : full_disc_cases) {
      SCOPED_TRACE(std::string(c.name) + (old_file ? " over an old file" : " as a new file"));
      current_full_disc = &c;
      with_old_file = old_file;
      bool skipped = false;
      const std::string report =
          in_small_tmpfs(without_slash(dir.file("")), "size=64k", false, full_disc_body, skipped);
      if (skipped) GTEST_SKIP() << "no private mount namespace with a tmpfs (needs root)";
      const std::string files = report.substr(report.find("--- files\n") + 10);
      // The old file as it was, or nothing at all: no partial file is left.
      EXPECT_EQ(files, old_file ? "image.out " + std::to_string(std::string(old_content).size()) +
                                      " old\n"
                                : "")
          << report;
    }
}

// SAVE MASK into a directory where nothing can be written, and onto a
// directory: a warning with the name and the system's reason.
std::string read_only_mask_body(const std::string& dir) {
  VensoRun run;
  run.args = {"-nogr", "-dim8x8", "-com"};
  run.input = "CREATE DATA\n8\n8\nGUI\nSAXS / GISAXS\nMASK\nSAVE MASK\n" + dir +
              "/out.msk\nEXIT\nEXIT\nEXIT\nEXIT MENU\nEXIT\nYES\n";
  run.timeout = std::chrono::seconds(60);
  return run_venso(run).out + "\n--- files\n";
}

TEST(SaveMask, ARefusedFileIsTold) {
  ScratchDir dir;
  bool skipped = false;
  const std::string report =
      in_small_tmpfs(without_slash(dir.file("")), "size=64k", true, read_only_mask_body, skipped);
  if (skipped) GTEST_SKIP() << "no private mount namespace with a tmpfs (needs root)";
  EXPECT_NE(report.find("WARNING: Error in opening file: " + dir.file("out.msk")),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("Read-only file system"), std::string::npos) << report;
  EXPECT_EQ(report.find("INFO: Mask saved to"), std::string::npos) << report;
}

TEST(SaveMask, ADirectoryIsRefusedWithItsName) {
  VensoRun run;
  run.args = {"-nogr", "-dim8x8", "-com"};
  run.input = "CREATE DATA\n8\n8\nGUI\nSAXS / GISAXS\nMASK\nSAVE MASK\n/tmp\nEXIT\nEXIT\nEXIT\n"
              "EXIT MENU\nEXIT\nYES\n";
  VensoResult r = run_venso(run);
  EXPECT_NE(r.out.find("WARNING: Error in opening file: /tmp"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Is a directory"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("INFO: Mask saved to"), std::string::npos) << r.out;
}

}  // namespace

namespace {

// After a read that failed and left no data, INPUT DATA is offered again:
// the display would have nothing to show.
TEST(FailedInput, OffersInputDataAgain) {
  VensoRun run;
  run.args = {"-nogr", "-dim16x16"};
  run.input = "INPUT DATA\nVENSO STANDARD FORMAT\nabsent.vso\nEXIT\nYES\n";
  VensoResult r = run_venso(run);
  // The file named could not be read: the run ends with status 2.
  ASSERT_EQ(r.exit_code, 2) << r.out;
  const std::size_t failure = r.out.find("WARNING: Error in opening file");
  ASSERT_NE(failure, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ENTER COMMAND [INPUT DATA]", failure), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("ENTER COMMAND [IMAGE]", failure), std::string::npos) << r.out;
}

// A HOME that names no directory leaves nowhere to keep the defaults: the
// run ends without a line about it.
TEST(DefaultsFile, MissingHomeDirectoryIsNotReported) {
  VensoRun run;
  run.args = {"-nogr", "-dim16x16"};
  run.env["HOME"] = "/nonexistent/venso/home";
  run.input = "EXIT\nYES\n";
  VensoResult r = run_venso(run);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.out.find("IO_OPEN_ASCIIFILE retstat"), std::string::npos) << r.out;
}

}  // namespace
