// Directories, file listing and file status.
#pragma once

#include <string>

// Names of the operating system and the machine ("LINUX", "PC").
void io_system_name(std::string& os_name, std::string& machine_name, int& status);
