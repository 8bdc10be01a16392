#include "platform.h"

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string machineId(const std::string& overridePath) {
    // systemd and dbus both keep a stable 32-hex-digit identifier; prefer systemd's.
    const char* candidates[] = {"/etc/machine-id", "/var/lib/dbus/machine-id"};
    auto readFirstLine = [](const std::string& path) -> std::string {
        std::ifstream in(path);
        if (!in) return {};
        std::string line;
        std::getline(in, line);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\n'))
            line.pop_back();
        return line;
    };
    if (!overridePath.empty()) return readFirstLine(overridePath);
    for (const char* c : candidates) {
        std::string id = readFirstLine(c);
        if (!id.empty()) return id;
    }
    return {};
}

std::string dataRoot() {
    if (const char* v = std::getenv("LOCALAPPDATA"); v && *v) return v;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return x;
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share";
    return "/tmp";
}

char pathSeparator() {
    return '/';
}

namespace {
// The kernel keeps the first 15 bytes of a process name.
constexpr std::size_t kCommLength = 15;

std::string procFile(long long pid, const char* what) {
    return "/proc/" + std::to_string(pid) + "/" + what;
}

bool ownedByUs(long long pid) {
    struct stat st {};
    if (::stat(procFile(pid, "").c_str(), &st) != 0) return false;
    return st.st_uid == ::getuid();
}

bool namedExactly(long long pid, const std::string& name) {
    std::ifstream in(procFile(pid, "comm"));
    std::string comm;
    if (!in || !std::getline(in, comm)) return false;
    if (name.size() <= kCommLength) return comm == name;
    // A longer name is cut in comm: confirm it with the executable's own file name.
    if (comm != name.substr(0, kCommLength)) return false;
    char buf[4096];
    const ssize_t n = ::readlink(procFile(pid, "exe").c_str(), buf, sizeof buf - 1);
    if (n <= 0) return false;
    std::string exe(buf, static_cast<std::size_t>(n));
    const std::string deleted = " (deleted)"; // the file was replaced while it ran
    if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
        exe.resize(exe.size() - deleted.size());
    return exe.substr(exe.rfind('/') + 1) == name;
}
} // namespace

std::vector<long long> processesNamed(const std::string& name) {
    std::vector<long long> out;
    if (name.empty()) return out;
    DIR* dir = ::opendir("/proc");
    if (!dir) return out;
    const long long self = ::getpid();
    while (const dirent* e = ::readdir(dir)) {
        char* end = nullptr;
        const long long pid = std::strtoll(e->d_name, &end, 10);
        if (pid <= 0 || *end != '\0' || pid == self) continue;
        if (ownedByUs(pid) && namedExactly(pid, name) && processRunning(pid)) out.push_back(pid);
    }
    ::closedir(dir);
    return out;
}

bool endProcess(long long pid, const std::string& name) {
    if (pid <= 0 || pid == ::getpid()) return false;
    if (!ownedByUs(pid) || !namedExactly(pid, name) || !processRunning(pid)) return false;
    return ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
}

std::vector<long long> endProcessesNamed(const std::string& name) {
    std::vector<long long> ended;
    for (long long pid : processesNamed(name))
        if (::kill(static_cast<pid_t>(pid), SIGKILL) == 0) ended.push_back(pid);
    return ended;
}

void allowOthersToTakeForeground() {
    // The window system decides who comes to the front; the running program asks for it.
}

bool processRunning(long long pid) {
    std::ifstream in(procFile(pid, "stat"));
    std::string line;
    if (!in || !std::getline(in, line)) return false;
    // "pid (name) S ...": the name may hold spaces and parentheses, so the state follows the last ')'.
    const auto close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size()) return false;
    const char state = line[close + 2];
    return state != 'Z' && state != 'X' && state != 'x';
}

// Authenticode is a Windows facility: nothing here can tell a genuine installer from another,
// so none is trusted and none is started.
bool installerTrusted(const std::string&) {
    return false;
}

InstallerStart startInstaller(const std::string&, bool) {
    return InstallerStart::Untrusted;
}

} // namespace platform
