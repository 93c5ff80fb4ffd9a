// Terminal output and the log file.
//
// Every line shown to the user goes through io_write and every prompt
// through io_writena; while the log file is open both copy to it. The lines
// written with io_put and io_put_error are the terminal's alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One line on the terminal (an empty text gives a line of one blank).
void io_write(std::string_view text, int& status);

// The text on the terminal without ending the line (nothing when empty).
void io_writena(std::string_view text, int& status);

// The text exactly as given, no blank taken off and no line end added, on
// the terminal, or on the error stream with io_put_error, and nowhere else:
// for the low-level diagnostics and the few lines that belong to the
// terminal alone. Neither is copied to the log file.
void io_put(std::string_view text, int& status);
void io_put_error(std::string_view text, int& status);

// A text formed as by printf, for the messages built in that form.
[[gnu::format(printf, 1, 2)]] std::string io_format(const char* format, ...);

// One line to the text file open on `unit`; a failed write gives 11010.
void io_write_file(int unit, std::string_view text, int& status);

// The text to the file open on `unit` without ending the line.
void io_writena_file(int unit, std::string_view text, int& status);

// Opens the log file on unit 40 (asking for the name when may_ask).
// A blank name without asking gives 10033, a failed open 11000.
void io_open_logfile(bool may_ask, std::string& file_name, int& status);

// Closes the log file when it is open.
void io_close_logfile(int& status);

// What one piece of work run on a worker thread would have put out: the
// texts of io_write, io_writena, io_put and io_put_error in their order,
// and the first error position it recorded (blank while none).
struct io_kept_output {
  enum class Road { write, write_no_end, put, put_error };
  struct Text {
    Road road;
    std::string text;
  };
  std::vector<Text> texts;
  std::string position;
};

// While one lives, what its thread writes through the routines above goes
// into `kept` instead of out, and st_save on that thread records there,
// leaving the shared position alone: work spread over threads is put out
// afterwards by one thread in an order of its own. Nested, the innermost
// keeps.
class io_keep_output {
 public:
  explicit io_keep_output(io_kept_output& kept);
  ~io_keep_output();
  io_keep_output(const io_keep_output&) = delete;
  io_keep_output& operator=(const io_keep_output&) = delete;

 private:
  io_kept_output* outer_;
};

// The kept output of the calling thread, null while nothing keeps it.
io_kept_output* io_keeping();

// Puts out the kept texts, each by its own road, in their order.
void io_put_kept(const io_kept_output& kept, int& status);

// The same for work that has ended; with `failed`, the error position the
// work recorded (when it recorded one) becomes this thread's, for the
// report of the status it left.
void io_put_kept_work(const io_kept_output& kept, bool failed);
