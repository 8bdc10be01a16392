/*
 * Reads and replaces small state files as a whole; a failed write leaves the old content in place.
 */
#include "statefile.h"

#include "som.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace statefile {

QString path(const QString& name) { return UltimoCanal::_dir() + QLatin1Char('/') + name; }

bool write(const QString& fullPath, const QByteArray& content, bool userOnly) {
    if (!QDir().mkpath(QFileInfo(fullPath).absolutePath())) return false;
    QSaveFile f(fullPath);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // Set while the file is still empty, so the content is not exposed under wider permissions
    // first.
    if (userOnly) f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (f.write(content) != content.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit(); // flushes, syncs and renames over the old file
}

std::optional<QByteArray> read(const QString& fullPath) {
    QFile f(fullPath);
    // A file that cannot be opened gives nullopt, an empty one an empty array.
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

} // namespace statefile
