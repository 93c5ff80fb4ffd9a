// The one line of a format whose input or output is not available.
#include <string>

#include "formats/format_readers.h"
#include "services/status.h"
#include "services/terminal_output.h"

void fio_format_not_available(std::string_view format, bool output, int& status) {
  io_write(std::string("WARNING: ") + (output ? "Output" : "Input") + " of \"" +
               std::string(format) + "\" files is not available yet",
           status);
}
