/*
 * Serves a list of channels to QML views by role. The views read each row through data, and
 * setItems swaps the whole list inside a model reset.
 */
#include "screens/channel_list.h"

#include "model/item_map.h"

int ChannelListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_channels.size());
}

QVariant ChannelListModel::data(const QModelIndex& index, int role) const {
    // Refuses an index outside the list, so the at() below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const XtItem& c = m_channels.at(index.row());
    switch (role) {
    case IdRole:
        return c.id;
    case NameRole:
        return c.name;
    case IconRole:
        return c.icon.value_or(QString());
    case ItemRole:
        return items::toMap(c);
    case NumberRole:
        // A channel without a number above 0 at row 4 shows "5".
        return QString::number(c.number > 0 ? c.number : index.row() + 1);
    default:
        return {};
    }
}

int ChannelListModel::lineOf(const QString& id) const {
    // With duplicate ids the first row wins.
    for (qsizetype i = 0; i < m_channels.size(); ++i)
        if (m_channels[i].id == id) return int(i);
    return -1;
}

QHash<int, QByteArray> ChannelListModel::roleNames() const {
    return {{IdRole, "channelId"},
            {NameRole, "name"},
            {IconRole, "iconName"},
            {ItemRole, "channel"},
            {NumberRole, "number"}};
}

void ChannelListModel::setItems(QList<XtItem> channels) {
    // Compared before the reset, because a reset makes views drop their rows and rebuild them.
    if (channels == m_channels) return;
    beginResetModel();
    m_channels = std::move(channels);
    endResetModel();
}
