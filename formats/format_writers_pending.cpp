// PENDING: the writers of these formats are not built yet. Each reports in
// one line that its format is not available yet and writes nothing (return
// status 1 where it has one).
#include "formats/format_readers.h"
#include "formats/format_writers.h"
#include "services/status.h"

namespace {
bool not_available(const char* position, std::string_view format, int& status) {
  if (st_bad(position, status)) return false;
  fio_format_not_available(format, true, status);
  return true;
}
}  // namespace

void fio_out_zelopin(bool, const std::string&, bool, int, int, int, int, int, int, const float*,
                     const float*, const float*, const float*, const std::string&,
                     const std::string&, const std::string&, const std::string&, bool,
                     std::string&, int& retstat, int& status) {
  if (not_available("Subroutine FIO_OUT_ZELOPIN V0.1", "ZELOPIN", status)) retstat = 1;
}
