#include "services/directories.h"

#include "services/status.h"

// PENDING: the system-name table (io_system_namec), file status, the current
// directory and the directory listing are not built yet; the names of this
// build are given directly.
void io_system_name(std::string& os_name, std::string& machine_name, int& status) {
  if (st_bad("Subroutine IO_SYSTEM_NAME V0.1", status)) return;
  os_name = "LINUX";
  machine_name = "PC";
}
