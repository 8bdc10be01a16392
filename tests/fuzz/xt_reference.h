// A second, deliberately plain reading of the catalogue rules over the text-form tree, to hold the
// streaming decoders to. Both must agree on every reply the tree reader accepts.
#pragma once

#include "core/json.h"
#include "model/xt_decode.h"

#include <QRegularExpression>

namespace ref {

// Text form of a member; a missing member reads as "null".
inline QString text(const JNode& o, const char* key) {
    return o.textOf(QString::fromLatin1(key)).value_or(QStringLiteral("null"));
}

// Whole decimal number with an optional sign and surrounding blanks, at most 18 digits.
inline qint64 whole(const QString& t) {
    static const QRegularExpression re(QStringLiteral("^[ \\t]*([+-]?)([0-9]{1,18})[ \\t]*$"));
    const auto m = re.match(t);
    if (!m.hasMatch()) return 0;
    const qint64 n = m.captured(2).toLongLong();
    return m.captured(1) == QLatin1String("-") ? -n : n;
}

inline XtItem item(const QString& kind, const JNode& o) {
    const bool series = kind != QLatin1String("live") && kind != QLatin1String("movie");
    XtItem it;
    it.kind = kind;
    it.id = text(o, series ? "series_id" : "stream_id");
    const JNode* icon = o.get(u"stream_icon");
    if (!icon || icon->isNull()) icon = o.get(u"cover");
    if (icon && !icon->text.isEmpty()) it.icon = icon->text;
    const JNode* name = o.get(u"name");
    it.name = (name && !name->isNull()) ? name->text : QString();
    const JNode* url = o.get(u"tl_url");
    it.url = (url && !url->isNull()) ? url->text : QString();
    const JNode* added = o.get(u"added");
    if (!added) added = o.get(u"last_modified");
    it.added = added ? whole(added->text) : 0;
    // Past the year 5000 in seconds: the panel counted milliseconds.
    if (it.added >= 100000000000LL) it.added /= 1000;
    it.tvArchive = text(o, "tv_archive") == QLatin1String("1");
    return it;
}

// The members whose text form the two readers may spell differently: a container's text is its
// exact source in the streaming decoder and a compact rebuild in the tree reader.
inline bool isContainer(const JNode& o, const char* key) {
    const JNode* n = o.get(QString::fromLatin1(key));
    return n && (n->isObject() || n->isArray());
}

} // namespace ref
