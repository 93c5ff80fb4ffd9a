#include "formats/image_io.h"

#include "services/io_state.h"
#include "services/macros.h"
#include "services/status.h"
#include "services/terminal_output.h"

// PENDING: the image formats are not built yet; input reads nothing and
// leaves the data undefined (a failed input, which ends a replayed macro and
// a file-sequence run), output writes nothing.
void fio_input(int, int, std::string&, bool, bool& data_defined, int&, int&, float*, float*,
               float*, float*, std::string&, std::string&, std::string&, std::string&, float&,
               float&, int& status) {
  if (st_bad("Subroutine FIO_INPUT V0.9", status)) return;
  io_write("INFO: Image input is not available yet", status);
  data_defined = false;
  if (io_dbdb.inmacro) io_close_inmacro(status);
  io_dbdb.sequence_run = false;
}

void fio_output(const std::string&, int, int, int, int, int, int, const float*, const float*,
                const float*, const float*, const std::string&, const std::string&,
                const std::string&, const std::string&, bool, float, float, int& status) {
  if (st_bad("Subroutine FIO_OUTPUT V0.6", status)) return;
  io_write("INFO: Image output is not available yet", status);
}
