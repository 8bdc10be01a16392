// The favourites store's QML face.
#pragma once

#include "model/item_map.h"

#include <QObject>
#include <qcoro/qcorotask.h>
#include <QtQml/qqmlregistration.h>

// Singleton `Favoritos`: lets a view ask whether an item is a favourite and toggle it. After
// every completed toggle `revisao` goes up, so a button bound to it redraws; lists built from
// the favourites are not touched here, they reread the store when their own screen redraws.
class FavoritosQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Favoritos)
    QML_SINGLETON
    Q_PROPERTY(int revisao READ revisao NOTIFY revisaoChanged)
  public:
    using QObject::QObject;
    int revisao() const { return m_revisao; }
    Q_INVOKABLE bool isFav(const QString& kind, const QString& id) const;
    // Adds or removes the item; `revisao` moves once the favourites file has been written.
    Q_INVOKABLE void toggle(const QVariantMap& item) { alternar(itens::deQml(item)); }

  signals:
    void revisaoChanged();

  private:
    QCoro::Task<void> alternar(XtItem item);
    int m_revisao = 0;
};
