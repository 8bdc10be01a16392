// Operating-system calls the application needs, behind one small Qt-free interface.
// posix.cpp serves Linux (where we build and test); win.cpp serves Windows.
#pragma once

#include <cstdint>
#include <optional>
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

// Lets any process bring its window to the front (Windows keeps that to the program the user
// is working in, which a second start of ours is, for a moment). Nothing to do elsewhere.
void allowOthersToTakeForeground();

// --- Text the Windows calls build; plain string work, the same on every system. ---

// A text made harmless for a double-quoted string of the toast script: backslashes, "$",
// backticks and line feeds become spaces, and every double quote (the typographic ones too)
// an apostrophe, so the text can neither end the string nor expand anything inside it.
std::string toastSafe(const std::string& text);

// The PowerShell script that shows a toast with `title` and `body` (each passed through
// toastSafe): eight lines, each ending in a line feed.
std::string toastScript(const std::string& title, const std::string& body);

// True when `address` is one of `allowedPrefixes` (each must begin with "https://") followed by
// one or more of A-Z, a-z, 0-9, "_" and "-", and nothing else.
bool addressAllowed(const std::string& address, const std::vector<std::string>& allowedPrefixes);

// One command-line argument quoted so that the standard Windows argument splitting gives back
// exactly `arg` (quotes, backslashes, spaces and line feeds included).
std::string quoteArgument(const std::string& arg);

#ifdef _WIN32
// Keeps the display and the system awake (true) or lets them sleep again (false), through the
// thread execution state of the calling thread (call it from the UI thread). Linux asks the
// desktop over D-Bus instead, outside this layer.
void keepDisplayAwake(bool on);

// A REG_DWORD value, `key` starting with "HKCU\" or "HKLM\"; absent when the key or value is
// missing or of another type. The 64-bit view of the registry is read.
std::optional<std::uint32_t> registryDword(const std::string& key, const std::string& value);

// The Windows app mode for title bars: true = dark, false = light, absent when unknown.
std::optional<bool> darkTitleBarWanted();

// Makes `window`'s title bar dark or light after the Windows app mode; when the mode cannot be
// read the title bar keeps its look. False when nothing was applied.
bool applyTitleBarTheme(void* window);

// Sets the title of this process's top-level window of class `windowClass` (UTF-8 title).
// Windows of the same class in other processes are never touched. False when there is no such
// window yet or the title could not be set.
bool setOwnWindowTitle(const std::string& windowClass, const std::string& title);

// Runs `program` (found on PATH) with the arguments -NoProfile -ExecutionPolicy Bypass
// -Command and toastScript(title, body), and waits until it ends: call it off the UI thread.
// False when it could not be started or did not end with code 0.
bool showToast(const std::string& title, const std::string& body, const std::string& program = "powershell");

// Hands `address` to the shell's open verb (the default browser) when addressAllowed says so.
// False when it was refused or could not be opened.
bool openAddress(const std::string& address, const std::vector<std::string>& allowedPrefixes);

#endif

// True when the file carries a valid Authenticode signature chaining to a trusted root. Linux
// has no Authenticode, so there no file is ever trusted.
bool installerTrusted(const std::string& path);

enum class InstallerStart { Started, Untrusted, Failed };
// Starts the installer at `path`, detached, only when its signature is trusted: `silent` passes
// /VERYSILENT /SUPPRESSMSGBOXES /NORESTART /NOCANCEL, otherwise it runs with its own windows.
// The file is held open against writing and deleting from the check until the start, so the
// file started is the file checked. On Linux nothing is ever started (Untrusted).
InstallerStart startInstaller(const std::string& path, bool silent = true);

} // namespace platform
