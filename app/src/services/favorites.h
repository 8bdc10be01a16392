// The user's favourite channels, movies and series on this PC, kept in favs.json in the data
// directory. Loaded once at start, read synchronously by the screens, rewritten whole after every
// change. Not synchronised with the panel.
#pragma once

#include "model/xt_decode.h"

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

class Favorites {
  public:
    // One favourite: its members as text, in the order they were stored ("kind", "id", "name",
    // "icon", "url" for entries made here; a file may carry others, which are kept).
    using Entry = nlohmann::ordered_map<std::string, std::string>;

    static QCoro::Task<void> load(); // never fails; runs once per process
    static bool isFav(const QString& kind, const QString& id);
    static QCoro::Task<void> toggle(const XtItem& item); // completes after the file is written
    static QList<XtItem> byKind(const QString& kind);

    static QString _file();
    static void _save();
    // Decodes a favs.json text into entries (objects of an array; other elements skipped).
    // Stops at the first problem and keeps what it had read.
    static QList<Entry> _decode(const QByteArray& bytes);
    static const QList<Entry>& entries();
    static void reset(); // tests: empty and not loaded
};
