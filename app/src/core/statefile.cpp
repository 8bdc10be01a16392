#include "core/statefile.h"

#include "platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace statefile {

QString dataDir() {
    return QDir::cleanPath(QString::fromStdString(platform::dataRoot())) + QStringLiteral("/Teluma");
}

QString path(const QString& name) {
    return dataDir() + QLatin1Char('/') + name;
}

bool write(const QString& fullPath, const QByteArray& content, bool userOnly) {
    if (!QDir().mkpath(QFileInfo(fullPath).absolutePath())) return false;
    constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (userOnly) {
        // Where the temporary file cannot be created unnamed, it is created owner-only only when
        // the file it replaces exists, and with the open defaults otherwise; narrowing it later
        // leaves a moment in which another user could open it and keep reading. So the target
        // exists, owner-only, before the temporary file is made.
        QFile target(fullPath);
        if (target.exists()) {
            if (!target.setPermissions(ownerOnly)) return false;
        } else {
            if (!target.open(QIODevice::WriteOnly, ownerOnly)) return false;
            target.close();
        }
    }
    QSaveFile f(fullPath);
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (userOnly) f.setPermissions(ownerOnly);
    if (f.write(content) != content.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit(); // flushes, syncs and renames over the old file
}

std::optional<QByteArray> read(const QString& fullPath) {
    QFile f(fullPath);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

} // namespace statefile
