/*
 * Judges from the environment, and the socket on disk if need be, whether a session bus exists,
 * and only then asks Qt to connect.
 */
#include "shell/session_bus.h"

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>

namespace sessionbus {

bool announced() {
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // A set address settles the answer: the socket below is not tried, even for an autolaunch
    // address.
    if (!address.isEmpty()) return !address.contains("autolaunch:");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) return false;
    struct stat st {};
    const QByteArray socket = runtime + "/bus";
    return ::stat(socket.constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::getuid();
}

std::optional<QDBusConnection> connection() {
    if (!announced()) return std::nullopt;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    return bus;
}

} // namespace sessionbus
#endif
