/*
 * Fetches the live channels, then the day guide of the selected one, and turns a click on a
 * finished programme into a page that plays its recording. Each selection empties the rows, waits
 * for the guide and refills them through one row model, which works out the replay flags at that
 * moment. Requests are coroutines that can outlive the section, so they hold a guarded pointer and
 * test it after waiting, before touching members. The channel-guide sheet uses the same row model
 * but is filled by a signal from the live section.
 */
#include "screens/guide_section.h"
#include "core/log.h"

#include "model/item_map.h"
#include "panel/gateway.h"

#include <QDateTime>

// ---- Rows ----

int EpgRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant EpgRowsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const EpgEntry& e = m_entries.at(index.row());
    switch (role) {
    case StartRole:
        return e.start;
    case EndRole:
        return e.end;
    case TitleRole:
        return e.title;
    case DescriptionRole:
        return e.description;
    case NowPlayingRole:
        return e.nowPlaying;
    case ReplayRole:
        return m_replay.at(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> EpgRowsModel::roleNames() const {
    return {{StartRole, "start"},           {EndRole, "end"},
            {TitleRole, "title"},           {DescriptionRole, "description"},
            {NowPlayingRole, "nowPlaying"}, {ReplayRole, "replay"}};
}

// Builds one flag per entry in the same order, so a row number indexes both lists. Both change
// inside the model reset, so views never read a row whose flag is missing. An empty `replay`
// function gives false for every row.
void EpgRowsModel::setRows(QList<EpgEntry> entries, const std::function<bool(const EpgEntry&)>& replay) {
    beginResetModel();
    m_entries = std::move(entries);
    m_replay.clear();
    m_replay.reserve(m_entries.size());
    for (const EpgEntry& e : m_entries)
        m_replay.append(replay && replay(e));
    endResetModel();
}

// ---- Section ----

GuideSectionState::GuideSectionState(QObject* parent) : ScreenState(parent) {
    nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    m_messageTimer.setSingleShot(true);
    m_messageTimer.setInterval(kMessageMs);
    connect(&m_messageTimer, &QTimer::timeout, this, [this] { showMessage(QString()); });
}

bool GuideSectionState::replayable(const XtItem& channel, const EpgEntry& e, qint64 nowMs) {
    return channel.tvArchive && e.isPastAt(nowMs);
}

void GuideSectionState::launch() {
    // Later calls end here, so the channels are requested once even if launch is called again.
    if (!launchOnce()) return;
    start();
}

QCoro::Task<void> GuideSectionState::start() {
    QPointer<GuideSectionState> self(this);
    auto r = co_await Gateway::items(QStringLiteral("live"), QStringLiteral("*"));
    // Without channels the indicator stays: there is nothing else to show.
    if (!self) co_return;
    if (!r.isOk()) {
        qCWarning(lcGuide) << "channels not loaded:" << r.error;
        co_return;
    }
    m_channels.setItems(std::move(*r.value));
    m_loadingChannels = false;
    emit loadingChannelsChanged();
    if (!m_channels.channels().isEmpty()) co_await selectChannel(m_channels.channels().first());
}

// The flags compare every entry with a single reading of the clock and are not refreshed later. A
// programme ending at 20:00 in a guide that arrived at 19:50 offers no replay until its channel is
// selected again.
void GuideSectionState::setRows(QList<EpgEntry> entries) {
    const qint64 now = nowMs();
    const XtItem channel = m_selected.value_or(XtItem{});
    m_rows.setRows(std::move(entries), [&](const EpgEntry& e) { return replayable(channel, e, now); });
}

QCoro::Task<void> GuideSectionState::selectChannel(XtItem channel) {
    QPointer<GuideSectionState> self(this);
    m_selected = channel;
    m_loadingGuide = true;
    // Clears the previous channel's programmes before the signals go out, so they are not shown
    // under the new selection while its guide loads.
    setRows({});
    emit selectedChanged();
    emit guideChanged();
    QList<EpgEntry> day = co_await Gateway::dayEpg(channel.id);
    // Gone, or another channel was chosen meanwhile: its own request decides what is shown.
    if (!self || !m_selected || m_selected->id != channel.id) co_return;
    setRows(std::move(day));
    m_loadingGuide = false;
    emit guideChanged();
}

void GuideSectionState::select(int line) {
    const QList<XtItem>& all = m_channels.channels();
    if (line < 0 || line >= all.size()) return;
    selectChannel(all.at(line));
}

void GuideSectionState::replay(int row) {
    if (!m_rows.replayAt(row)) return;
    _replay(m_rows.entries().at(row));
}

void GuideSectionState::showMessage(const QString& text) {
    // Stopping first gives each message its full time: one shown 3 s after another stays until 7
    // s, not 4 s. Repeating the same text restarts the time without a signal, and empty text
    // leaves the timer stopped.
    m_messageTimer.stop();
    if (!text.isEmpty()) m_messageTimer.start();
    if (text == m_message) return;
    m_message = text;
    emit messageChanged();
}

// Takes the entry by value because choosing another channel during the wait replaces the rows it
// came from.
QCoro::Task<void> GuideSectionState::_replay(EpgEntry entry) {
    if (!m_selected) co_return;
    // Copied for the same reason: the player's title and artwork must match the programme clicked,
    // even if the selection has moved on when the address arrives.
    const XtItem channel = *m_selected;
    QPointer<GuideSectionState> self(this);
    // A new bar replaces whatever bar is up, a preparing replay's included.
    showMessage(QString());
    showMessage(QStringLiteral("A preparar o replay…"));
    const std::optional<QString> address = co_await Gateway::catchupUrl(channel.id, entry);
    if (!self) co_return;
    showMessage(QString());
    if (!address) {
        showMessage(QStringLiteral("Replay indisponível para este programa."));
        co_return;
    }
    if (!navigator()) co_return;
    navigator()->pushPlayer(channel.name + QStringLiteral(" · ") + entry.title, *address, true, {},
                            /*replay=*/true,
                            QVariantMap{{QStringLiteral("channelName"), channel.name},
                                        {QStringLiteral("programme"), entry.title},
                                        {QStringLiteral("art"), channel.icon.value_or(QString())}});
}

// ---- Channel-guide sheet ----

void ChannelGuideState::setSource(DiretoState* s) {
    if (s == m_source) return;
    // Without this, the former live section could still open the sheet. On the first call the
    // connection is empty and nothing is disconnected.
    QObject::disconnect(m_connection);
    m_source = s;
    if (s)
        m_connection = connect(s, &DiretoState::channelGuideRequested, this,
                               [this](const XtItem& c, const QList<EpgEntry>& e) { show(c, e); });
    emit sourceChanged();
}

QVariantMap ChannelGuideState::channelQml() const {
    return items::toMap(m_channel);
}

void ChannelGuideState::show(const XtItem& channel, const QList<EpgEntry>& entries) {
    m_channel = channel;
    // The empty function turns replay off for each row. Channel and rows are both stored before
    // `opened`, which is also the change signal of the channel properties.
    m_rows.setRows(entries, {});
    emit opened();
}
