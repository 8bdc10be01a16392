// Operating-system calls the application needs, behind one small Qt-free interface.
// posix.cpp serves Linux (where we build and test); win.cpp serves Windows.
#pragma once

#include <string>

namespace platform {

// Raw machine identifier text (Windows: the registry's MachineGuid in lower case with dashes;
// Linux: the contents of the machine-id file). Empty when it cannot be read.
// `overridePath` replaces the system file on Linux (tests, and machines without one).
std::string machineId(const std::string& overridePath = {});

// Root under which the "Teluma" data folder lives: LOCALAPPDATA when set; otherwise
// C:\Temp on Windows and the XDG data folder on Linux.
std::string dataRoot();

// The separator the data directory uses between folder and file name.
char pathSeparator();

} // namespace platform
