// Movie and series details, and the seasons with their episodes, decoded from the panel's
// get_vod_info and get_series_info replies. Back ends disagree on keys and value types, so every
// field is read through its text form with the fallback keys real panels use. Qt Core only, so
// the decoders run on a worker thread and are fuzzed.
#pragma once

#include "core/json.h"
#include "core/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct VodInfo {
    QString plot, genre, year, rating, cover, director, cast, backdrop, country, oName, releaseDate, trailer,
        tmdbId;
    QStringList subtitles;
    qint64 bitrate = 0; // kbps
    QString container;
    bool operator==(const VodInfo&) const = default;

    // Details that were not obtained: every text empty.
    static VodInfo empty() { return {}; }
};

struct XtEpisode {
    QString title; // without the season/episode code; "Episódio N" when only a code or a generic name
    qint64 number = 0;
    QString url;
    QString id;
    QString plot;
    QString image;
    QString duration; // "95 min", or ""
    bool operator==(const XtEpisode&) const = default;
};

struct XtTemporada {
    qint64 numero = 0; // 0 is the specials
    QList<XtEpisode> episodios;
    QString nome() const;  // "Temporada 2", "Especiais"
    QString ficha() const; // "T2", "Esp."
    bool operator==(const XtTemporada&) const = default;
};

namespace details {
// A movie's details (series = false) or a series' (true). nullopt when the reply is not JSON, or
// its `info` or `movie_data` has the wrong type: the caller shows VodInfo::empty().
std::optional<VodInfo> decodeInfo(const QByteArray& utf8, bool series);
// The seasons of a series reply, numbered seasons ascending and the specials last. Fails when the
// reply is not a JSON object; elements of the wrong type inside `episodes` are skipped.
Result<QList<XtTemporada>> decodeSeasons(const QByteArray& utf8);

// The helpers, public for their tests.
QString firstOf(const JNode* value);      // first element of an array, or a text; trimmed
QStringList subLangs(const JNode* value); // subtitle languages, first-seen order, no repeats
QString duracao(const JNode& info);       // "95 min" from duration_secs, else from H:MM:SS
QString tituloEp(const JNode* title, qint64 number);
qint64 wholeNumber(const QString& text); // a decimal integer, 0 when it is not one
} // namespace details
