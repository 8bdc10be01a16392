#include "platform.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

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

char pathSeparator() { return '/'; }

} // namespace platform
