// PENDING: io_system_name stands alone here; the operating-system services
// (services/memory.h) should take it in when they gain the rest of the
// system inquiries.
#include "services/system_name.h"

#include <sys/utsname.h>

#include "services/status.h"

void io_system_name(std::string& os_name, std::string& machine_name, int& status) {
  if (st_bad("Subroutine IO_SYSTEM_NAME V0.2", status)) return;
  os_name = "LINUX";
  utsname names{};
  machine_name = uname(&names) == 0 ? std::string(names.machine) : std::string("PC");
  if (machine_name.size() > 20) machine_name.resize(20);
}
