// Small state files in the data directory. Every write replaces the file atomically (a temporary
// file beside it, flushed, then renamed over), so a crash or power cut leaves either the old or
// the new content, never a half-written file.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace statefile {

// The data directory: the platform's per-user data root followed by "Teluma". Computed afresh on
// every call; nothing creates it until a store writes.
QString dataDir();

// Full path of a file in the data directory (computed afresh on every call).
QString path(const QString& name);

// Creates the data directory (with missing parents) and atomically replaces `fullPath` with
// `content`. `userOnly` restricts the file to its owner (secrets). False on any failure.
bool write(const QString& fullPath, const QByteArray& content, bool userOnly = false);

// The whole file, or nullopt when it is missing or unreadable.
std::optional<QByteArray> read(const QString& fullPath);

} // namespace statefile
