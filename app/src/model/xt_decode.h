// Decoders of the catalogue replies. They stream the reply (which can be tens of megabytes)
// straight into typed values and are safe to run on a worker thread.
#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

struct XtCat {
    QString id;   // category_id as text; "*" for the synthetic whole-catalogue entry
    QString name; // category_name as text; "Todos" for the synthetic entry
    bool operator==(const XtCat&) const = default;
};

struct XtItem {
    QString kind;                // "live", "movie" or "series": the kind it was requested under
    QString id;                  // series_id for series, stream_id otherwise, as text
    QString name;                // display name; empty when absent
    std::optional<QString> icon; // stream_icon, else cover; absent when empty
    QString url;                 // ready-to-play address (tl_url); empty when absent
    qint64 added = 0;            // Unix seconds: added, else last_modified; 0 when not a whole number
    bool tvArchive = false;      // tv_archive's text is exactly "1"
    bool operator==(const XtItem&) const = default;

    // Reads one element of an items reply (a JSON object's text) the same way the list decoder does.
    static Result<XtItem> fromJson(const QString& kind, const QByteArray& objectJson);
};

// A 200 reply whose JSON is not an array gives an empty list; a non-object element fails the call.
Result<QList<XtItem>> decodeItems(const QString& kind, const QByteArray& utf8);
Result<QList<XtCat>> decodeCategories(const QByteArray& utf8); // without the synthetic entry
