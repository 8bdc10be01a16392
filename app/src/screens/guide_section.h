// The "Guia" section: every live channel at the left, the selected channel's day guide at the
// right with the current programme marked, and replay of past programmes on channels with a
// catch-up archive, in the full-page player. Also the channel-guide sheet the live stage opens
// with the guide it already holds (it fetches nothing and offers no replay).
#pragma once

#include "model/epg.h"
#include "model/xt_decode.h"
#include "screens/channel_list.h"
#include "screens/direto.h"
#include "shell/navigator.h"
#include "shell/screen_state.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// The rows of a day guide, each with its replay flag, fixed when the rows are set.
class EpgRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
  public:
    enum Role {
        StartRole = Qt::UserRole + 1,
        EndRole,
        TitleRole,
        DescriptionRole,
        NowPlayingRole,
        ReplayRole
    };
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // `replay` says per entry whether its row offers "Rever".
    void setRows(QList<EpgEntry> entries, const std::function<bool(const EpgEntry&)>& replay);
    const QList<EpgEntry>& entries() const { return m_entries; }
    bool replayAt(int row) const { return row >= 0 && row < m_replay.size() && m_replay[row]; }

  private:
    QList<EpgEntry> m_entries;
    QList<bool> m_replay;
};

class GuideSectionState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ChannelListModel* channels READ channels CONSTANT)
    Q_PROPERTY(EpgRowsModel* rows READ rows CONSTANT)
    Q_PROPERTY(bool loadingChannels READ loadingChannels NOTIFY loadingChannelsChanged)
    Q_PROPERTY(bool loadingGuide READ loadingGuide NOTIFY guideChanged)
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY selectedChanged)
    // The message bar at the bottom of the window: "" when none is shown.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)

  public:
    static constexpr int kMessageMs = 4000;

    explicit GuideSectionState(QObject* parent = nullptr);
    ChannelListModel* channels() { return &m_channels; }
    EpgRowsModel* rows() { return &m_rows; }
    bool loadingChannels() const { return m_loadingChannels; }
    bool loadingGuide() const { return m_loadingGuide; }
    QString selectedId() const { return m_selected ? m_selected->id : QString(); }
    const std::optional<XtItem>& selected() const { return m_selected; }
    QString message() const { return m_message; }

    // Once, when the section is built: the channels, then the first channel's guide.
    Q_INVOKABLE void launch();
    QCoro::Task<void> start();
    // Selects the channel and fetches its guide; an answer for an earlier selection is dropped.
    QCoro::Task<void> selectChannel(XtItem channel);
    Q_INVOKABLE void select(int line);
    // A click on a row: replays it when it offers "Rever", else nothing.
    Q_INVOKABLE void replay(int row);
    QCoro::Task<void> _replay(EpgEntry entry);

    // Whether a row of the selected channel offers replay at `nowMs`: an archive channel and a
    // programme already over.
    static bool replayable(const XtItem& channel, const EpgEntry& e, qint64 nowMs);

    // Milliseconds since the epoch for the past test. Tests replace it.
    std::function<qint64()> nowMs;

  signals:
    void loadingChannelsChanged();
    void selectedChanged();
    void guideChanged();
    void messageChanged();

  private:
    void showMessage(const QString& text);
    void setRows(QList<EpgEntry> entries);
    ChannelListModel m_channels;
    EpgRowsModel m_rows;
    bool m_loadingChannels = true;
    bool m_loadingGuide = false;
    std::optional<XtItem> m_selected;
    QString m_message;
    QTimer m_messageTimer;
};

// The channel-guide sheet: follows a live section's "Guia do canal" and holds the channel and
// the snapshot of its guide it was given. The rows never offer replay.
class ChannelGuideState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DiretoState* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QVariantMap channel READ channelQml NOTIFY opened)
    // The channel's name and logo address ("" without one), for the sheet's heading.
    Q_PROPERTY(QString channelName READ channelName NOTIFY opened)
    Q_PROPERTY(QString channelIcon READ channelIcon NOTIFY opened)
    Q_PROPERTY(EpgRowsModel* rows READ rows CONSTANT)

  public:
    using QObject::QObject;
    DiretoState* source() const { return m_source; }
    void setSource(DiretoState* s);
    QVariantMap channelQml() const;
    QString channelName() const { return m_channel.name; }
    QString channelIcon() const { return m_channel.icon.value_or(QString()); }
    EpgRowsModel* rows() { return &m_rows; }
    void show(const XtItem& channel, const QList<EpgEntry>& entries);

  signals:
    void sourceChanged();
    // The sheet is asked for, with new contents.
    void opened();

  private:
    QPointer<DiretoState> m_source;
    QMetaObject::Connection m_connection;
    XtItem m_channel;
    EpgRowsModel m_rows;
};
