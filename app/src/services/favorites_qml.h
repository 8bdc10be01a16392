// The favourites store's QML face.
#pragma once

#include "model/item_map.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

// Singleton `Favoritos`: lets a view ask whether an item is a favourite and toggle it. After
// every completed toggle `revisao` goes up, so a button bound to it redraws; lists built from
// the favourites are not touched here, they reread the store when their own screen redraws.
class FavoritesQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Favorites)
    QML_SINGLETON
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
  public:
    using QObject::QObject;
    int revision() const { return m_revision; }
    Q_INVOKABLE bool isFav(const QString& kind, const QString& id) const;
    // Adds or removes the item; `revisao` moves once the favourites file has been written.
    Q_INVOKABLE void toggle(const QVariantMap& item) { toggleItem(items::fromMap(item)); }

  signals:
    void revisionChanged();

  private:
    QCoro::Task<void> toggleItem(XtItem item);
    int m_revision = 0;
};
