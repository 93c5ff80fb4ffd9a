// How a run ends, and what it lost on the way.
//
// A run ends with one of three exit statuses: 0 when every command ran and
// every output was written, 1 when its input (a macro or the command
// stream) was stopped or ran out inside a command or an error was left
// unanswered, and 2 when it finished but lost something on the way: an
// output not written, a named input file not read, a geometry, parameter or
// model file not loaded. Each loss is told where it happens and noted here;
// the run's closing line counts and names them again.
#pragma once

#include <string>
#include <string_view>

inline constexpr int io_exit_clean = 0;
inline constexpr int io_exit_stopped = 1;
inline constexpr int io_exit_lost = 2;

enum class IoLoss { output, input, load };

// Notes a loss for the closing line and the exit status.
void io_note_loss(IoLoss kind, std::string_view name, std::string_view reason);

// The losses noted so far (all kinds).
int io_loss_count();

// The losses in words, kind by kind: "2 outputs not written: a.vso (disk
// full), b.dat (no such folder)"; empty when none.
std::string io_losses_text();

// The system's reason (an errno value) in words, for a file being written
// or read: "disk full", "no such folder", "no such file", ...; or the run's
// own reason io_series_member_kept, no errno value.
inline constexpr int io_series_member_kept = -1;
std::string io_reason_text(int error_number, bool writing);

// Kept by the layer that opens, writes and closes output files when one of
// these fails, so that the writer's report can give the reason; a new
// output's open forgets the last.
void io_note_write_error(int error_number);
void io_forget_write_error();

// The output file opened last, named by a report that is given no name.
void io_note_output_name(std::string_view name);

// The one report of an output that was not written, which every writer
// gives: "WARNING: Output file not written: NAME (REASON); the old file is
// kept" (or "; no file was written" when no file of the name is left). The
// reason is the one noted last (io_note_write_error). The loss is noted.
// Returns the line written.
std::string io_report_failed_write(std::string_view file_name, int& status);

// True once after each report: for a caller that reports a writer's
// failure itself only when the writer did not.
// `line` receives the report's line.
bool io_claim_write_report(std::string& line);

// The one report of a named file a command could not load or read:
// "WARNING: File not loaded: NAME (REASON)" (`what` replaces "File" when
// given, e.g. "Geometry file"). The loss is noted as `kind`.
void io_report_failed_load(IoLoss kind, std::string_view what, std::string_view file_name,
                           std::string_view reason, int& status);

// The run's start, for the log's first and last lines.
void io_mark_run_start();

// "2026-12-28 16:30:01"
std::string io_time_text();

// Seconds since io_mark_run_start.
double io_run_seconds();

// The command line the run was started with, as one text.
std::string io_command_line();
