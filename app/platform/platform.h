// Operating-system calls the application needs, behind one small Qt-free interface.
// posix.cpp serves Linux (where we build and test); win.cpp serves Windows.
#pragma once

#include <string>
#include <vector>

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

// Processes of the current user whose program name is exactly `name` (on Linux the kernel's
// process name, which is the executed file's name; compared in full through the executable
// when the name is longer than the kernel keeps). The calling process is never listed.
std::vector<long long> processesNamed(const std::string& name);

// Ends a process at once (no chance to clean up), but only when it is still one of the current
// user's processes named `name`: a process id can be reused after its process ended. False
// when there was nothing to end or it could not be ended.
bool endProcess(long long pid, const std::string& name);

// Ends every process of the current user named exactly `name` (the counterpart of
// `taskkill /F /IM name`). Returns the ids it signalled; they may take a moment to go.
std::vector<long long> endProcessesNamed(const std::string& name);

// False once the process has ended (a process that ended but was not yet collected by its
// parent counts as ended: it holds no files or ports any more).
bool processRunning(long long pid);

#ifdef _WIN32
// Keeps the display and the system awake (true) or lets them sleep again (false), through the
// thread execution state. Linux asks the desktop over D-Bus instead, outside this layer.
void keepDisplayAwake(bool on);
#endif

} // namespace platform
