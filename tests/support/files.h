// Small file helpers the tests share: whole-file reads and writes, and the machine-id file that
// decides the device serial.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTest>

// The file's bytes, or empty when it cannot be read.
inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the file with `content`, creating its folder first; false when it could not.
[[nodiscard]] inline bool writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning() << "cannot write" << path;
        return false;
    }
    return f.write(content) == content.size();
}

// Writes a machine-id file in `dir` and returns its path.
inline QString writeMachineId(const QString& dir, const QByteArray& id = "0123456789abcdef0123456789abcdef") {
    const QString path = dir + QStringLiteral("/machine-id");
    return writeFile(path, id + '\n') ? path : QString();
}
