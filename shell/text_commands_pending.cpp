// PENDING: the file-sequence and change-notes commands are not built yet; each writes that it
// is not available and leaves the status good.
#include "shell/text_commands.h"

#include <string>
#include <string_view>

#include "services/status.h"
#include "services/terminal_output.h"

namespace {

void not_available(std::string_view routine, int& status) {
  if (st_bad("Subroutine " + std::string(routine) + " V0.0", status)) return;
  io_write("NOTE: This command is not available yet (" + std::string(routine) + ")", status);
}

}  // namespace

void vso_filesequence(int& status) { not_available("VSO_FILESEQUENCE", status); }

void vso_changes(bool, int& status) { not_available("VSO_CHANGES", status); }
