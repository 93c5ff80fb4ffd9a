#include "services/line_translation.h"

#include "services/status.h"
#include "services/tokens.h"

// PENDING: comments, continuation lines, assignments, variable substitution
// and unquoting are not built yet; the line is passed on unchanged.
void io_translate(int& length, std::string& line, int& return_code, int capacity, int& status) {
  if (st_bad("Subroutine IO_TRANSLATE V0.2", status)) return;
  if (static_cast<int>(line.size()) > capacity) line.resize(static_cast<std::size_t>(capacity));
  length = slen(line);
  return_code = 1;
}
