// Catalogue items as QML sees them.
//
// QML gets an `XtItem` as a plain map (kind, id, name, icon, url, tvArchive, number), so views can bind
// to its members and hand it back to C++ unchanged.
#pragma once

#include "model/xt_decode.h"

#include <QVariantMap>

namespace items {
QVariantMap toMap(const XtItem& item);
// The inverse of toMap; members missing from the map are left at their defaults.
XtItem fromMap(const QVariantMap& m);
} // namespace items
