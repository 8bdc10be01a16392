/*
 * Converts a catalogue item to the string-keyed map QML binds to and back; `added` is not carried,
 * so it has its default after a round trip.
 */
#include "model/item_map.h"

namespace items {

QVariantMap toMap(const XtItem& item) {
    return {
        {QStringLiteral("kind"), item.kind},     {QStringLiteral("id"), item.id},
        {QStringLiteral("name"), item.name},     {QStringLiteral("icon"), item.icon.value_or(QString())},
        {QStringLiteral("url"), item.url},       {QStringLiteral("tvArchive"), item.tvArchive},
        {QStringLiteral("number"), item.number},
    };
}

XtItem fromMap(const QVariantMap& m) {
    XtItem it;
    it.kind = m.value(QStringLiteral("kind")).toString();
    it.id = m.value(QStringLiteral("id")).toString();
    it.name = m.value(QStringLiteral("name")).toString();
    const QString icon = m.value(QStringLiteral("icon")).toString();
    // An absent icon travels as an empty text, so empty becomes absent again here; assigning it
    // would give an item that claims to have an icon.
    if (!icon.isEmpty()) it.icon = icon;
    it.url = m.value(QStringLiteral("url")).toString();
    it.tvArchive = m.value(QStringLiteral("tvArchive")).toBool();
    it.number = m.value(QStringLiteral("number")).toInt();
    return it;
}

} // namespace items
