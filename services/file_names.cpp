#include "services/file_names.h"

#include "services/status.h"

// PENDING: "~" translation and the other file-name routines are not built yet;
// the path is passed through unchanged.
void io_trans_path(std::string_view input_path, int& result, std::string& output_path,
                   int& status) {
  if (st_bad("Subroutine IO_TRANS_PATH V0.4", status)) return;
  const std::size_t start = input_path.find_first_not_of(' ');
  output_path = start == std::string_view::npos ? std::string() : std::string(input_path.substr(start));
  result = 0;
}
