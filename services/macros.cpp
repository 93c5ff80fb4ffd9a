#include "services/macros.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "services/io_state.h"
#include "services/status.h"
#include "services/text_files.h"

// PENDING: macro recording and replay (DO loops, %SLEEP, opening a macro)
// are not built yet; no macro is ever opened, so these only read plain lines
// from the unit and close it.
void io_read_macro(int unit, std::string& line, int& status) {
  if (st_bad("Subroutine IO_READ_MACRO V0.6", status)) return;
  ++io_dbdb.macro_line;
  io_read_file(unit, line, status);
}

void io_close_inmacro(int& status) {
  if (st_bad("Subroutine IO_CLOSE_INMACRO V0.3", status)) return;
  if (!io_dbdb.inmacro) return;
  io_close_unit(io_unit_inmacro);
  io_dbdb.inmacro = false;
}

void io_inq_inmacro(bool& inmacro, int& status) {
  if (st_bad("Subroutine IO_INQ_INMACRO V0.1", status)) return;
  inmacro = io_dbdb.inmacro;
}

void io_backspace_outmacro(int& status) {
  if (st_bad("Subroutine IO_BACKSPACE_OUTMACRO V0.1", status)) return;
  std::FILE* file = io_unit_file(io_unit_outmacro);
  if (file == nullptr || std::fflush(file) != 0) return;
  const int fd = fileno(file);
  const off_t end = lseek(fd, 0, SEEK_END);
  if (end <= 0) return;
  // The unit is open for writing only: its bytes are read through a second
  // descriptor of the same file. The last line ends with the byte before
  // `end` and starts after the line end before that, or at the start.
  const std::string again = "/proc/self/fd/" + std::to_string(fd);
  const int reader = open(again.c_str(), O_RDONLY);
  if (reader < 0) return;
  off_t start = end - 1;
  char c = 0;
  while (start > 0 && pread(reader, &c, 1, start - 1) == 1 && c != '\n') --start;
  close(reader);
  if (ftruncate(fd, start) == 0) std::fseek(file, start, SEEK_SET);
}
