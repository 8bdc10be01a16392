// The desktop's session bus (Linux), reached only where the session names one.
#pragma once

#include <QtGlobal>

#ifndef Q_OS_WIN
#include <QDBusConnection>
#include <optional>

namespace sessionbus {

// The bus, connected; none when the session names no bus or it cannot be reached. Without an
// address libdbus would "autolaunch" one: it forks this many-threaded process to run a helper
// and blocks the calling thread reading from it (forever when the child stalls on a lock held
// at the fork), so only a bus the session announces is ever used.
std::optional<QDBusConnection> connection();

// Whether the session announces a bus: $DBUS_SESSION_BUS_ADDRESS (not an autolaunch one), or
// the per-user socket $XDG_RUNTIME_DIR/bus that libdbus looks for next.
bool announced();

} // namespace sessionbus
#endif
