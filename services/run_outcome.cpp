/*
 * Gathers a run's losses in the record of vso_services_kept and puts them into words for warnings
 * and the closing line. When an output fails, the output layer notes the error number, then the
 * writer calls io_report_failed_write, which prints the warning, notes the loss and leaves its
 * line for one io_claim_write_report. Run time is measured from a start point that
 * io_mark_run_start moves.
 */
#include "services/run_outcome.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include "services/runtime_options.h"
#include "services/services_kept.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

struct KindWords {
  const char* one;
  const char* many;
  const char* what;
};

// Indexed by the IoLoss value, so the rows stay in the enum's order: output, input, load. A new
// kind needs a row here and a higher loop bound in io_losses_text.
constexpr KindWords kind_words[] = {
    {"output", "outputs", "not written"},
    {"input file", "input files", "not read"},
    {"file", "files", "not loaded"},
};

std::chrono::steady_clock::time_point& run_start() {
  static std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  return start;
}

// Changes an ASCII capital only, so a system text such as "Permission denied" reads on inside the
// parentheses of a warning.
std::string lower_first(std::string text) {
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

}  // namespace

// The kind is stored as an int because the record's header does not know IoLoss.
void io_note_loss(IoLoss kind, std::string_view name, std::string_view reason) {
  vso_services_kept().losses.push_back(
      {static_cast<int>(kind), std::string(name), std::string(reason)});
}

int io_loss_count() { return static_cast<int>(vso_services_kept().losses.size()); }

// Two lost outputs, the second without a reason, and one lost load give "2 outputs not written: a
// (disk full), b; 1 file not loaded: c".
std::string io_losses_text() {
  std::string text;
  const auto& losses = vso_services_kept().losses;
  for (int kind = 0; kind < 3; ++kind) {
    std::string names;
    int count = 0;
    // One pass per kind groups the names while keeping the order in which they were met.
    for (const VsoServicesKept::Loss& loss : losses) {
      if (loss.kind != kind) continue;
      if (count++ > 0) names += ", ";
      names += loss.name;
      if (!loss.reason.empty()) names += " (" + loss.reason + ")";
    }
    if (count == 0) continue;
    const KindWords& w = kind_words[kind];
    if (!text.empty()) text += "; ";
    text += std::to_string(count) + " " + (count == 1 ? w.one : w.many) + " " + w.what + ": " +
            names;
  }
  return text;
}

std::string io_reason_text(int error_number, bool writing) {
  switch (error_number) {
    case 0:
      return writing ? "the write failed" : "the read failed";
    case ENOSPC:
      return "disk full";
    case EDQUOT:
      return "quota exceeded";
    // Creating a file fails this way when its folder is absent, reading when the file itself is,
    // hence the two texts.
    case ENOENT:
      return writing ? "no such folder" : "no such file";
    case ENOTDIR:
      return "no such folder";
    case EACCES:
    case EPERM:
      return "permission denied";
    case EISDIR:
      return "is a folder";
    case EROFS:
      return "read-only file system";
    case EFBIG:
      return "file too large";
    // Errno values are positive, so this -1 cannot collide with one.
    case io_series_member_kept:
      return "a file of the series the run read";
    default:
      return lower_first(std::strerror(error_number));
  }
}

void io_note_write_error(int error_number) {
  int& kept = vso_services_kept().write_error;
  // The first error wins: if a write fails with ENOSPC and the close then fails too, the report
  // still says "disk full".
  if (kept == 0) kept = error_number;
}

void io_forget_write_error() { vso_services_kept().write_error = 0; }

void io_note_output_name(std::string_view name) { vso_services_kept().output_name = name; }

std::string io_report_failed_write(std::string_view file_name, int& status) {
  // A writer reports right after the failing call: errno holds its reason
  // when the output layer noted none.
  const int failed_call = errno;
  VsoServicesKept& kept = vso_services_kept();
  const std::string reason =
      io_reason_text(kept.write_error != 0 ? kept.write_error : failed_call, true);
  // Cleared so that a later report does not repeat this reason.
  kept.write_error = 0;
  ++kept.writes_reported;
  kept.write_report_pending = true;
  // The writers write a new file beside the old one and rename it over it
  // only when whole: a regular file of the name left now is the old one.
  const std::string name = !file_name.empty()         ? std::string(file_name)
                           : !kept.output_name.empty() ? kept.output_name
                                                       : std::string("the output file");
  struct stat left {};
  const bool old_kept = ::stat(name.c_str(), &left) == 0 && S_ISREG(left.st_mode);
  const std::string line = "WARNING: Output file not written: " + name + " (" + reason + "); " +
                           (old_kept ? "the old file is kept" : "no file was written");
  // The warning is printed with its own good status, so the caller's status neither affects it nor
  // is changed by it.
  int own = st_good_value;
  io_write(line, own);
  kept.write_report = line;
  io_note_loss(IoLoss::output, name, reason);
  (void)status;
  return line;
}

bool io_claim_write_report(std::string& line) {
  VsoServicesKept& kept = vso_services_kept();
  // Reading clears the flag, so a second call gives false and an empty line. After two reports
  // without a claim between them, the later line is the one handed out.
  const bool was = kept.write_report_pending;
  kept.write_report_pending = false;
  line = was ? kept.write_report : std::string();
  return was;
}

void io_report_failed_load(IoLoss kind, std::string_view what, std::string_view file_name,
                           std::string_view reason, int& status) {
  const std::string subject = what.empty() ? std::string("File") : std::string(what);
  int own = st_good_value;
  io_write("WARNING: " + subject + " not loaded: " + std::string(file_name) +
               (reason.empty() ? std::string() : " (" + std::string(reason) + ")"),
           own);
  io_note_loss(kind, file_name, reason);
  (void)status;
}

void io_mark_run_start() { run_start() = std::chrono::steady_clock::now(); }

std::string io_time_text() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// A steady clock keeps the duration right when the system time is changed during the run.
double io_run_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - run_start()).count();
}

std::string io_command_line() {
  int count = 0;
  std::vector<std::string> args;
  int status = st_good_value;
  // Takes up to 1000 arguments, program name included, each cut to 4096 characters. They are
  // joined by single blanks, without the shell's quoting.
  io_getargs(1000, 4096, count, args, status);
  std::string line;
  for (const std::string& a : args) {
    if (!line.empty()) line += ' ';
    line += a;
  }
  return line;
}
