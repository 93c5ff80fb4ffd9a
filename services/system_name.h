// The name of the operating system the program was built for.
#pragma once

#include <string>

// Sets `os_name` to the system's name ("LINUX" here) and `machine_name` to
// the machine's, each cut to at most 20 characters; no failure of its own.
void io_system_name(std::string& os_name, std::string& machine_name, int& status);
