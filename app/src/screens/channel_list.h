// The rows of a list of channels or stations, shared by the sections that show one (live TV,
// the guide's channel panel, radio).
#pragma once

#include "model/xt_decode.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ChannelListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
  public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        IconRole,   // "" when the channel has no logo
        ItemRole,   // the whole channel as a map (see model/item_map.h)
        NumberRole, // the number the keypad finds it by: the panel's, else its place (from 1)
    };
    explicit ChannelListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Replaces the rows; an identical list leaves the rows (and their now/next) alone.
    void setItems(QList<XtItem> channels);
    const QList<XtItem>& channels() const { return m_channels; }
    // The row showing channel `id`, or -1.
    Q_INVOKABLE int lineOf(const QString& id) const;

  private:
    QList<XtItem> m_channels;
};
