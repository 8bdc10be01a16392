// Programme guide models: one listing (EpgEntry) and a channel's current programme (NowNext).
// Guide texts are shown exactly as the panel wrote them: no time-zone conversion anywhere.
#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

struct JNode;

struct EpgEntry {
    QString start;       // HH:MM or ""
    QString end;         // HH:MM or ""
    QString title;       // decoded (base64 of UTF-8, or the text as sent)
    QString description; // decoded likewise
    bool nowPlaying = false;
    QString startRaw;   // the whole start text (day guide only)
    qint64 startTs = 0; // Unix seconds (day guide only)
    qint64 stopTs = 0;  // Unix seconds (day guide only)

    // Share of the programme already shown at the local wall-clock time `now` (0..1). Only
    // meaningful for the current programme; one not yet started or already over gives 1.
    double progressAt(QTime now) const;
    double progress() const { return progressAt(QTime::currentTime()); }
    bool isPastAt(qint64 nowMs) const { return stopTs > 0 && stopTs * 1000 < nowMs; }
    bool isPast() const { return isPastAt(QDateTime::currentMSecsSinceEpoch()); }
    // The start as the timeshift request wants it: YYYY-MM-DD:HH-MM, or "".
    QString catchupStart() const;

    static int _mins(const QString& t); // minutes since midnight of the first HH:MM, or -1

    // Builds an entry from one listing object; the day guide also keeps the raw start and the
    // Unix times.
    static EpgEntry fromListing(const JNode& listing, bool dayGuide);
    bool operator==(const EpgEntry&) const = default;
};

struct NowNext {
    std::optional<EpgEntry> now;  // absent: no guide for the channel
    std::optional<EpgEntry> next; // the listing after it, when the reply had one
};

namespace epg {
QString hhmm(const QString& s); // first HH:MM in the text, or ""
QString dec(const QString& s);  // padded base64 of strict UTF-8, trimmed; otherwise s unchanged
} // namespace epg
