#include "shell/single_instance.h"
#include "core/log.h"

#include "core/statefile.h"
#include "platform.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>

namespace {
constexpr char kRaise[] = "raise\n";
constexpr char kDone[] = "ok\n";
// A running program answers at once; these bounds only matter for one that hangs.
constexpr int kConnectMs = 500;
constexpr int kAnswerMs = 700;
} // namespace

QString SingleInstance::serverName() {
    const QByteArray key =
        QCryptographicHash::hash(QDir::cleanPath(statefile::dataDir()).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    const QString name = QStringLiteral("teluma-") + QString::fromLatin1(key);
#ifndef Q_OS_WIN
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists()) return runtime + QLatin1Char('/') + name;
#endif
    return name;
}

bool SingleInstance::askRunningToRaise(const QString& name) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(kConnectMs)) return false;
    // On Windows only the program in front may hand the foreground on; this start is it.
    platform::allowOthersToTakeForeground();
    socket.write(kRaise);
    socket.waitForBytesWritten(kAnswerMs);
    // Whatever it answers, a program is there: two would fight over the one stream the account
    // allows.
    if (!socket.waitForReadyRead(kAnswerMs) || !socket.readAll().startsWith("ok"))
        qCWarning(lcInstance) << "the running program did not answer; ending anyway";
    return true;
}

bool SingleInstance::claim() {
    const QString name = serverName();
    if (askRunningToRaise(name)) return false;
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::answer);
    // (A socket file nobody answers on is replaced: private sockets are made aside and moved
    // into place.)
    if (m_server.listen(name)) {
        qCInfo(lcInstance) << "running; a second start will hand over to this one";
        return true;
    }
    if (m_server.serverError() == QAbstractSocket::AddressInUseError) {
        // Another start may have begun listening a moment ago; otherwise the name is left from
        // a program that crashed.
        if (askRunningToRaise(name)) return false;
        QLocalServer::removeServer(name);
        if (m_server.listen(name)) {
            qCInfo(lcInstance) << "took over a socket left by an earlier run";
            return true;
        }
    }
    // Without the guard the program still runs: better two windows than none.
    qCWarning(lcInstance) << "cannot listen for a second start:" << m_server.errorString();
    return true;
}

void SingleInstance::answer() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const auto read = [this, socket] {
            if (!socket->canReadLine()) return;
            if (socket->readLine() == kRaise) {
                qCInfo(lcInstance) << "raised by a second start";
                emit raiseRequested();
            }
            socket->write(kDone);
            socket->disconnectFromServer();
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        read(); // what arrived with the connection
    }
}
