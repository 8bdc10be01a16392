/*
 * Forwards to the shared store and signals views after a toggle completes.
 */
#include "services/favorites_qml.h"

#include "services/favorites.h"

#include <QPointer>

bool FavoritesQml::isFav(const QString& kind, const QString& id) const {
    return Favorites::isFav(kind, id);
}

QCoro::Task<void> FavoritesQml::toggleItem(XtItem item) {
    // The face may be destroyed during the await, so it is checked before its members are touched.
    QPointer<FavoritesQml> self(this);
    co_await Favorites::toggle(item);
    if (!self) co_return;
    ++m_revision;
    emit revisionChanged();
}
