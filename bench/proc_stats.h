// What this process holds, read from /proc: the soak benchmarks sample it over a long run.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace procstats {

// A field of /proc/self/status ("VmRSS", "Threads"), as its first number (-1 when unreadable).
inline long status(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').first().toLong();
    return -1;
}

// Open sockets and all open descriptors of this process.
inline std::pair<int, int> descriptors() {
    int sockets = 0, all = 0;
    for (const QString& name :
         QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        char target[256] = {};
        const QByteArray path = ("/proc/self/fd/" + name).toLocal8Bit();
        const ssize_t n = ::readlink(path.constData(), target, sizeof target - 1);
        if (n <= 0) continue;
        ++all;
        if (std::strncmp(target, "socket:", 7) == 0) ++sockets;
    }
    return {sockets, all};
}

} // namespace procstats
