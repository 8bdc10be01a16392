#include "services/favorites_qml.h"

#include "services/favorites.h"

#include <QPointer>

bool FavoritosQml::isFav(const QString& kind, const QString& id) const {
    return Favorites::isFav(kind, id);
}

QCoro::Task<void> FavoritosQml::alternar(XtItem item) {
    QPointer<FavoritosQml> self(this);
    co_await Favorites::toggle(item);
    if (!self) co_return;
    ++m_revisao;
    emit revisaoChanged();
}
