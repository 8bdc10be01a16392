#include "player/keep_awake.h"

#include "platform.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#ifndef Q_OS_WIN
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

Q_DECLARE_LOGGING_CATEGORY(lcLeitor)

namespace {
#ifndef Q_OS_WIN
uint g_cookie = 0;       // the desktop's handle of our inhibit, 0 = none
bool g_querLigado = false; // what was asked last (an answer may come after a later change)

QDBusMessage mensagem(const char* metodo) {
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                          QStringLiteral("/org/freedesktop/ScreenSaver"),
                                          QStringLiteral("org.freedesktop.ScreenSaver"), QString::fromLatin1(metodo));
}

void desinibir() {
    if (!g_cookie) return;
    QDBusMessage m = mensagem("UnInhibit");
    m << g_cookie;
    g_cookie = 0;
    QDBusConnection::sessionBus().asyncCall(m);
}
#endif
} // namespace

void EcraAcordado::pedir(const void* dono) {
    const bool antes = ativo();
    s_donos.insert(dono);
    if (!antes) aplicar(true);
}

void EcraAcordado::largar(const void* dono) {
    if (!s_donos.remove(dono)) return;
    if (!ativo()) aplicar(false);
}

void EcraAcordado::aplicar(bool ligar) {
#ifdef Q_OS_WIN
    platform::keepDisplayAwake(ligar);
#else
    g_querLigado = ligar;
    if (!ligar) {
        desinibir();
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || g_cookie) return;
    QDBusMessage m = mensagem("Inhibit");
    m << QCoreApplication::applicationName() << QStringLiteral("A reproduzir vídeo");
    auto* w = new QDBusPendingCallWatcher(bus.asyncCall(m), qApp);
    QObject::connect(w, &QDBusPendingCallWatcher::finished, qApp, [](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        QDBusPendingReply<uint> r = *w;
        if (r.isError()) {
            qCWarning(lcLeitor) << "o ecrã pode adormecer:" << r.error().message();
            return;
        }
        g_cookie = r.value();
        // Playback stopped while the desktop was answering: let go at once.
        if (!g_querLigado) desinibir();
    });
#endif
}
