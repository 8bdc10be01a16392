#include "screens/direto.h"
#include "core/log.h"

#include "model/item_map.h"
#include "panel/gateway.h"
#include "services/favorites.h"
#include "services/som.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickItem>
#include <algorithm>

namespace live {

Schedule schedule(const QList<EpgEntry>& day) {
    Schedule p;
    const auto now = std::find_if(day.begin(), day.end(), [](const EpgEntry& e) { return e.nowPlaying; });
    if (now == day.end()) {
        // Without a programme marked as playing there is nothing to call "next".
        if (!day.isEmpty()) p.current = day.first();
        return p;
    }
    p.current = *now;
    for (auto it = now + 1; it != day.end() && p.following.size() < 3; ++it)
        p.following.append(*it);
    return p;
}

QString infoDe(const std::optional<NowNext>& now) {
    if (!now) return QStringLiteral("A carregar…");
    if (!now->now || now->now->title.isEmpty()) return QStringLiteral("Sem informação");
    return now->now->title;
}

} // namespace live

namespace {
QVariantMap entryQml(const EpgEntry& e) {
    return {
        {QStringLiteral("start"), e.start},         {QStringLiteral("end"), e.end},
        {QStringLiteral("title"), e.title},         {QStringLiteral("description"), e.description},
        {QStringLiteral("progress"), e.progress()},
    };
}
} // namespace

QTimer* progressClock() {
    static QPointer<QTimer> t;
    if (!t) {
        t = new QTimer(QCoreApplication::instance());
        t->setInterval(30000);
        t->setTimerType(Qt::VeryCoarseTimer);
        t->start();
    }
    return t;
}

// ---- Rows ----

ChannelRowState::ChannelRowState(QObject* parent) : QObject(parent) {
    now = [] { return QDateTime::currentDateTime(); };
    connect(progressClock(), &QTimer::timeout, this, &ChannelRowState::tick);
}

bool ChannelRowState::hasEnded(const EpgEntry& e, const QTime& local) {
    const int s = EpgEntry::_mins(e.start);
    int end = EpgEntry::_mins(e.end);
    if (s < 0 || end < 0) return false;
    const int n = local.hour() * 60 + local.minute();
    int elapsed = n - s;
    if (n < s) elapsed += 1440; // began before midnight
    if (end < s) end += 1440;   // ends after midnight
    return elapsed >= end - s;
}

std::optional<EpgEntry> ChannelRowState::onAirIn(const QList<EpgEntry>& day, qint64 nowMs) {
    bool timed = false;
    for (const EpgEntry& e : day) {
        if (e.startTs <= 0 || e.stopTs <= 0) continue;
        timed = true;
        if (e.startTs * 1000 <= nowMs && nowMs < e.stopTs * 1000) return e;
    }
    // The panel's "playing" mark only counts in a guide without times: with them, the times
    // say better than a mark that could bring back the programme that just ended.
    if (timed) return std::nullopt;
    for (const EpgEntry& e : day)
        if (e.nowPlaying) return e;
    return std::nullopt;
}

void ChannelRowState::tick() {
    if (!m_now || !m_now->now) return;
    if (hasEnded(*m_now->now, now().time()) && m_askedPast != m_now->now) {
        m_askedPast = m_now->now;
        moveOn(m_channelId);
    }
    emit nowChanged();
}

void ChannelRowState::setChannelId(const QString& id) {
    if (m_channelId == id) return;
    m_channelId = id;
    emit channelIdChanged();
    const bool had = m_now.has_value();
    m_now.reset();
    m_askedPast.reset();
    if (had) emit nowChanged();
    // A request for the channel shown before gives its place in the queue up (see nowNext).
    m_ticket = std::make_unique<QObject>();
    if (!id.isEmpty()) request(id);
}

QString ChannelRowState::start() const {
    return m_now && m_now->now ? m_now->now->start : QString();
}

double ChannelRowState::progress() const {
    return m_now && m_now->now ? m_now->now->progressAt(now().time()) : 0.0;
}

QCoro::Task<void> ChannelRowState::request(QString id) {
    QPointer<ChannelRowState> self(this);
    NowNext r = co_await Gateway::nowNext(id, m_ticket.get());
    // The row went away, or shows another channel by now.
    if (!self || m_channelId != id) co_return;
    m_now = std::move(r);
    emit nowChanged();
    // A programme that is already over when the row first shows it (an answer kept from earlier
    // in the run) moves on at once rather than on the next tick.
    if (m_now->now && hasEnded(*m_now->now, now().time())) tick();
}

QCoro::Task<void> ChannelRowState::moveOn(QString id) {
    QPointer<ChannelRowState> self(this);
    const QList<EpgEntry> day = co_await Gateway::dayEpg(id);
    // Gone, showing another channel, or shown again from scratch since.
    if (!self || m_channelId != id || !m_now) co_return;
    std::optional<EpgEntry> onAir = onAirIn(day, now().toMSecsSinceEpoch());
    // Nothing newer known (no guide, or the same programme again): the row keeps what it has
    // rather than blanking a programme the panel still calls current.
    if (!onAir || onAir == m_now->now) co_return;
    const qsizetype at = day.indexOf(*onAir);
    m_now->next = at >= 0 && at + 1 < day.size() ? std::optional<EpgEntry>(day.at(at + 1)) : std::nullopt;
    m_now->now = std::move(onAir);
    emit nowChanged();
}

// ---- Section ----

DiretoState::DiretoState(QObject* parent) : QObject(parent), m_pega(new LeitorPega(this)) {
    connect(progressClock(), &QTimer::timeout, this, [this] {
        if (!m_day.isEmpty()) emit guideChanged();
    });
    QPointer<DiretoState> self(this);
    Palco::registerHook(this, [self] {
        if (self) self->_desligarPalco();
    });
    redraw();
}

DiretoState::~DiretoState() {
    Palco::withdraw(this);
}

QVariantList DiretoState::categoriesQml() const {
    QVariantList r;
    r.reserve(m_categories.size());
    for (const XtCat& c : m_categories)
        r.append(QVariantMap{{QStringLiteral("id"), c.id}, {QStringLiteral("name"), c.name}});
    return r;
}

QVariantMap DiretoState::selectedQml() const {
    return m_selected ? items::toMap(*m_selected) : QVariantMap();
}

QVariantMap DiretoState::palcoQml() const {
    return m_palco ? items::toMap(*m_palco) : QVariantMap();
}

QVariantMap DiretoState::currentQml() const {
    const auto p = live::schedule(m_day);
    return p.current ? entryQml(*p.current) : QVariantMap();
}

QVariantList DiretoState::followingQml() const {
    const auto p = live::schedule(m_day);
    QVariantList r;
    for (int i = 0; i < 3; ++i)
        r.append(i < p.following.size() ? QVariant(entryQml(p.following.at(i))) : QVariant());
    return r;
}

void DiretoState::setACarregar(bool v) {
    if (m_aCarregar == v) return;
    m_aCarregar = v;
    emit aCarregarChanged();
}

void DiretoState::setPalco(std::optional<XtItem> channel, bool zapped) {
    if (m_palco == channel) return;
    m_palco = std::move(channel);
    // A generation in the key, so a channel the player zapped away from and back to through a
    // selection still gets a player of its own.
    if (!zapped)
        m_palcoKey =
            m_palco ? QStringLiteral("stage-%1.%2").arg(m_palco->id).arg(++m_palcoGeneration) : QString();
    emit palcoChanged();
}

QString DiretoState::listName() const {
    if (m_favoritesMode) return QStringLiteral("Favoritos");
    for (const XtCat& c : m_categories)
        if (c.id == m_category) return c.name;
    return {};
}

void DiretoState::followZap(const QVariantMap& channel) {
    const XtItem c = items::fromMap(channel);
    if (c.id.isEmpty()) return;
    selectChannel(c, true);
}

void DiretoState::redraw() {
    const QList<XtItem> shown = m_favoritesMode ? Favorites::byKind(QStringLiteral("live")) : m_channels;
    const QString count = QString::number(shown.size()) +
                          (m_favoritesMode ? QStringLiteral(" favoritos") : QStringLiteral(" canais"));
    m_list.setItems(shown);
    if (count != m_count) {
        m_count = count;
        emit countChanged();
    }
}

QCoro::Task<void> DiretoState::start() {
    QPointer<DiretoState> self(this);
    // The categories cannot change the selected category ("Todos" at start), so its list is
    // already on its way while they come; it waits for them, as the load after them would.
    auto firstList = Gateway::items(QStringLiteral("live"), m_category);
    auto r = co_await Gateway::categories(QStringLiteral("live"));
    if (!self) co_return;
    if (!r.isOk()) {
        // No chips and no load: the progress indicator stays, without a message.
        qCWarning(lcLive) << "live categories not loaded:" << r.error;
        co_return;
    }
    m_categories = std::move(*r.value);
    emit categoriesChanged();
    emit listNameChanged();
    setACarregar(true);
    co_await loadFrom(std::move(firstList));
}

QCoro::Task<void> DiretoState::load() {
    setACarregar(true);
    return loadFrom(Gateway::items(QStringLiteral("live"), m_category));
}

QCoro::Task<void> DiretoState::loadFrom(QCoro::Task<Result<QList<XtItem>>> asked) {
    QPointer<DiretoState> self(this);
    auto r = co_await std::move(asked);
    if (!self) co_return;
    if (!r.isOk()) {
        // Loading stays set until a chip starts a load that succeeds; selection and stage stay.
        qCWarning(lcLive) << "live channels not loaded:" << r.error;
        co_return;
    }
    m_channels = std::move(*r.value);
    qCInfo(lcLive) << "channels loaded";
    setACarregar(false);
    redraw();
    if (m_channels.isEmpty()) co_return;

    const auto last = UltimoCanal::id ? std::find_if(m_channels.cbegin(), m_channels.cend(),
                                                     [](const XtItem& c) { return c.id == *UltimoCanal::id; })
                                      : m_channels.cend();
    if (last != m_channels.cend()) {
        const XtItem channel = *last;
        selectChannel(channel); // its guide arrives on its own
        if (self) setPalco(channel);
    } else {
        selectChannel(m_channels.first());
    }
}

QCoro::Task<void> DiretoState::selectChannel(XtItem channel) {
    return selectChannel(std::move(channel), false);
}

QCoro::Task<void> DiretoState::selectChannel(XtItem channel, bool zapped) {
    QPointer<DiretoState> self(this);
    m_selected = channel;
    const bool hadGuide = !m_day.isEmpty();
    m_day.clear();
    emit selectedChanged();
    if (hadGuide) emit guideChanged();
    setPalco(channel, zapped);
    redraw();
    // Every selection is remembered, an automatic one too.
    UltimoCanal::guardar(channel.id);

    QList<EpgEntry> day = co_await Gateway::dayEpg(channel.id);
    // A later selection won, or the section is gone.
    if (!self || !m_selected || m_selected->id != channel.id) co_return;
    m_day = std::move(day);
    emit guideChanged();
    redraw();
}

void DiretoState::select(int line) {
    const QList<XtItem>& shown = m_list.channels();
    if (line < 0 || line >= shown.size()) return;
    selectChannel(shown.at(line));
}

void DiretoState::chooseFavorites() {
    if (m_favoritesMode) return;
    m_favoritesMode = true;
    emit favoritesModeChanged();
    emit listNameChanged();
    redraw();
}

void DiretoState::chooseCategory(const QString& id) {
    if (m_favoritesMode) {
        m_favoritesMode = false;
        emit favoritesModeChanged();
    }
    if (m_category != id) {
        m_category = id;
        emit categoryChanged();
    }
    emit listNameChanged();
    redraw();
    // Loads are not cancelled: each one that completes stores its list and selects.
    load();
}

void DiretoState::watch() {
    if (!m_selected) return;
    UltimoCanal::guardar(m_selected->id);
    setPalco(m_selected);
    redraw();
}

void DiretoState::fullScreen() {
    if (!m_selected) return;
    UltimoCanal::guardar(m_selected->id);
    // The same view, with the same stream, goes full screen; without one the preview starts.
    if (QQuickItem* vista = m_pega->vista()) {
        QMetaObject::invokeMethod(vista, "enterFullScreen");
        return;
    }
    setPalco(m_selected);
    redraw();
}

void DiretoState::stop() {
    setPalco(std::nullopt);
    redraw();
}

void DiretoState::showChannelGuide() {
    if (!m_selected) return;
    emit channelGuideRequested(*m_selected, m_day);
}

void DiretoState::_desligarPalco() {
    if (!m_palco) return;
    setPalco(std::nullopt);
    redraw();
}
