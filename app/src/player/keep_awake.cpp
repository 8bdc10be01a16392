/*
 * Holds a set of player keys and turns to the system only when that set stops being empty or
 * becomes empty again. Windows needs one platform call for either change. Elsewhere the desktop
 * grants an inhibit asynchronously, so g_cookie keeps what was granted and g_wantsAttached the
 * latest wish, which the reply handler compares on arrival.
 */
#include "player/keep_awake.h"
#include "core/log.h"

#include "platform.h"
#include "shell/session_bus.h"

#include <QCoreApplication>
#ifndef Q_OS_WIN
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

namespace {
#ifndef Q_OS_WIN
uint g_cookie = 0;            // the desktop's handle of our inhibit, 0 = none
bool g_wantsAttached = false; // what was asked last (an answer may come after a later change)

QDBusMessage message(const char* method) {
    return QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
        QStringLiteral("org.freedesktop.ScreenSaver"), QString::fromLatin1(method));
}

void uninhibit() {
    if (!g_cookie) return;
    QDBusMessage m = message("UnInhibit");
    m << g_cookie;
    // Cleared once copied into the message, so a second call returns early and the same handle is
    // not given back twice.
    g_cookie = 0;
    if (const auto bus = sessionbus::connection()) bus->asyncCall(m);
}
#endif
} // namespace

void KeepAwake::request(const void* hookOwner) {
    // Read before the insert, which would make active() true regardless. A key that asks twice is
    // held once, so one release lets it go.
    const bool before = active();
    s_owners.insert(hookOwner);
    if (!before) apply(true);
}

void KeepAwake::release(const void* hookOwner) {
    // An unknown or already released key stops here, so it cannot trigger another apply(false).
    if (!s_owners.remove(hookOwner)) return;
    if (!active()) apply(false);
}

void KeepAwake::apply(bool connect) {
#ifdef Q_OS_WIN
    platform::keepDisplayAwake(connect);
#else
    g_wantsAttached = connect;
    if (!connect) {
        uninhibit();
        return;
    }
    if (g_cookie) return;
    const auto bus = sessionbus::connection();
    if (!bus) return;
    QDBusMessage m = message("Inhibit");
    m << QCoreApplication::applicationName() << QStringLiteral("A reproduzir vídeo");
    auto* w = new QDBusPendingCallWatcher(bus->asyncCall(m), QCoreApplication::instance());
    QObject::connect(w, &QDBusPendingCallWatcher::finished, QCoreApplication::instance(),
                     [](QDBusPendingCallWatcher* w) {
                         // Deferred because the watcher is still emitting the signal that runs
                         // this handler.
                         w->deleteLater();
                         QDBusPendingReply<uint> r = *w;
                         // On an error g_cookie stays 0, so a later uninhibit() has nothing to
                         // send.
                         if (r.isError()) {
                             qCWarning(lcPlayer) << "the screen may go to sleep:" << r.error().message();
                             return;
                         }
                         g_cookie = r.value();
                         // Playback stopped while the desktop was answering: let go at once.
                         if (!g_wantsAttached) uninhibit();
                     });
#endif
}
