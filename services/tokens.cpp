#include "services/tokens.h"

#include "services/status.h"

int slen(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0) {
    const char c = text[n - 1];
    if (c != ' ' && c != '\0' && c != '\t' && c != '\n' && c != '\r') break;
    --n;
  }
  return static_cast<int>(n);
}

// PENDING: the separator table and the token routines are not built yet.
void io_def_separators(int& status) {
  if (st_bad("Subroutine IO_DEF_SEPARATORS V0.1", status)) return;
}
