#include "services/text_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>

#include "services/file_names.h"
#include "services/prompts.h"
#include "services/status.h"
#include "services/terminal_output.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

std::array<FilePtr, io_max_unit + 1>& unit_table() {
  static std::array<FilePtr, io_max_unit + 1> table;
  return table;
}

bool valid_unit(int unit) { return unit >= 1 && unit <= io_max_unit; }

}  // namespace

std::FILE* io_unit_file(int unit) {
  return valid_unit(unit) ? unit_table()[static_cast<std::size_t>(unit)].get() : nullptr;
}

void io_close_unit(int unit) {
  if (valid_unit(unit)) unit_table()[static_cast<std::size_t>(unit)].reset();
}

void io_open_asciifile(bool may_ask, std::string_view mode, int unit, std::string& file_name,
                       int& result, int& status) {
  static constexpr const char* position = "Subroutine IO_OPEN_ASCIIFILE V0.4";
  if (st_bad(position, status)) return;
  if (!valid_unit(unit)) {
    st_set(st_mod_io + st_argcode(st_kind_integer, 1), position, status);
    return;
  }
  const char* open_mode = mode == "READ" ? "r" : mode == "UPDATE" ? "r+" : "w";
  static const std::string help[] = {"Enter Name of file"};
  static const std::string errors[] = {"Unacceptable input"};
  result = 1;
  for (;;) {
    if (may_ask) {
      io_inpc(true, "FILE NAME", help, errors, 11, file_name, status);
      if (status == st_escape_value) return;
      if (status != st_good_value) return;
    }
    std::string translated;
    int trans_result = 0;
    io_trans_path(file_name, trans_result, translated, status);
    if (status != st_good_value) return;
    if (trans_result != 0) {
      io_write("WARNING: Problem translating: ", status);
      io_write(file_name, status);
      return;
    }
    FilePtr file(std::fopen(translated.c_str(), open_mode));
    if (file) {
      unit_table()[static_cast<std::size_t>(unit)] = std::move(file);
      result = 0;
      return;
    }
    if (!may_ask) return;
    io_write("WARNING: Error in opening file, Please retype name", status);
  }
}

void io_read_file(int unit, std::string& line, int& status) {
  static constexpr const char* position = "Subroutine IO_READ_FILE V0.2";
  if (st_bad(position, status)) return;
  line.clear();
  std::FILE* file = io_unit_file(unit);
  if (file == nullptr) {
    st_set(st_mod_io + st_code_eof, position, status);
    return;
  }
  int c = 0;
  bool any = false;
  while ((c = std::fgetc(file)) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  if (!any) {
    line.clear();
    st_set(st_mod_io + st_code_eof, position, status);
    return;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

int io_open_regular_file(const std::string& name, bool& not_regular) {
  not_regular = false;
  int fd = -1;
  do {
    fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    not_regular = true;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}
