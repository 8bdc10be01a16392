#include "player/player_screen.h"
#include "core/log.h"

#include "model/item_map.h"
#include "panel/gateway.h"
#include "player/keep_awake.h"
#include "player/mpris.h"
#include "player/mpv_names.h"
#include "services/palco.h"
#include "services/som.h"
#include "vpn/win_vpn.h"

#include <QGuiApplication>
#include <vector>

int PlayerScreenState::resumePeriodMs = PlayerScreenState::kResumeMs;
int PlayerScreenState::digitWaitMs = PlayerScreenState::kDigitWaitMs;
int PlayerScreenState::infoBarPeriodMs = PlayerScreenState::kInfoBarMs;

PlayerScreenState::PlayerScreenState(QObject* parent)
    : QObject(parent), m_player(std::make_unique<MpvPlayer>()) {
    m_resume.setTimerType(Qt::CoarseTimer);
    connect(&m_resume, &QTimer::timeout, this, &PlayerScreenState::_guardarRetoma);
    m_digitWait.setSingleShot(true);
    connect(&m_digitWait, &QTimer::timeout, this, &PlayerScreenState::typingEnded);
    connect(m_player.get(), &MpvPlayer::playbackStateChanged, this, &PlayerScreenState::refreshScreen);
    // A full page pauses when the application is suspended; the stage's preview does not.
    // Only a GUI application has such states (a console host has none to report).
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
            if (!m_inlineMode && (s == Qt::ApplicationSuspended || s == Qt::ApplicationHidden))
                m_player->setPause(true);
        });
}

PlayerScreenState::~PlayerScreenState() {
    // The player's destructor (below) finishes the opening sequence's pending steps at once;
    // the sequence must see it is closed although `this` still exists until this body ends.
    m_closed = true;
    m_resume.stop();
    if (!m_id.isEmpty() && !m_live) _guardarRetoma();
    for (const auto& c : m_subscriptions)
        disconnect(c);
    m_subscriptions.clear();
    Som::gravarJa();
    KeepAwake::release(this);
    mpris::detach(this);
    // The tunnel is left as it is: it stays up for the next stream.
    m_player.reset();
}

// Recorded before the work it names, so the last entry shows where a stalled opening is waiting.
void PlayerScreenState::step(const QString& p) {
    m_steps << p;
    emit stepsChanged();
}

void PlayerScreenState::refreshScreen() {
    if (m_player->playing())
        KeepAwake::request(this);
    else
        KeepAwake::release(this);
}

void PlayerScreenState::launch() {
    if (m_started) return;
    m_started = true;
    qCInfo(lcPlayer) << "player launched";
    if (!m_inlineMode) Palco::desligar();
    mpris::attach(this);
    openStream();
}

// The limit counts UTF-16 units. If the cut would fall inside a surrogate pair, the whole pair is
// dropped: with a limit of 10 and an emoji at indexes 9 and 10, 9 units are kept.
QString PlayerScreenState::cutError(const QString& msg) {
    if (msg.size() <= kMaxError) return msg;
    int n = kMaxError;
    if (msg.at(n - 1).isHighSurrogate()) --n;
    return msg.left(n);
}

QCoro::Task<void> PlayerScreenState::openStream() {
    QPointer<PlayerScreenState> self(this);
    // Gone, or closing: the player's steps are then answered as cancelled from our destructor.
    const auto closed = [&self, this] { return !self || m_closed; };
    MpvPlayer* l = m_player.get();

    if (WinVpn::wanted && !WinVpn::inUse()) {
        step(QStringLiteral("vpn-wait"));
        co_await WinVpn::waitReady();
        if (closed()) co_return;
    }
    bool viaProxy = false;
    if (WinVpn::inUse()) {
        step(QStringLiteral("http-proxy"));
        const auto r = co_await l->setString(QLatin1String(mpvprop::kHttpProxy), kProxy);
        if (closed()) co_return;
        viaProxy = r.ok();
    }
    // The settings before the open go to mpv together: it applies them in order, and their
    // answers come back in one pass of the event loop instead of one pass each (at start-up, when
    // the home screen keeps the UI thread busy, every pass costs tens of milliseconds).
    std::vector<QCoro::Task<MpvPlayer::Reply>> settings;
    if (m_live) {
        step(QStringLiteral("hwdec"));
        settings.push_back(l->setString(QLatin1String(mpvprop::kHwdec), QStringLiteral("no")));
        // A live channel starts (and every zap on it) after half a second of probing rather
        // than mpv's default: a paced stream brings its first picture ~0.15 s sooner.
        settings.push_back(l->setString(QLatin1String(mpvprop::kLavfAnalyzeDuration), QStringLiteral("0.5")));
        settings.push_back(l->setString(QLatin1String(mpvprop::kLavfProbeSize), QStringLiteral("500000")));
        // A live playlist's segments come one after another on the one kept-alive connection.
        // By default ffmpeg fetches the next segment on a connection of its own while the first
        // is read: at every start one more TLS handshake on the way to the first picture
        // (~50 ms of a 0.3 s start here), and a second connection of the stream that a server
        // allowing one stream may count as another. Live segments take a fraction of their
        // length to fetch, so nothing is lost once playing. Other demuxers ignore the option.
        settings.push_back(
            l->setString(QLatin1String(mpvprop::kLavfOptions), QStringLiteral("http_multiple=0")));
    }
    step(QStringLiteral("volume"));
    settings.push_back(l->setNumber(QLatin1String(mpvprop::kVolume), Som::vol));
    for (QCoro::Task<MpvPlayer::Reply>& answer : settings) {
        co_await answer;
        if (closed()) co_return;
    }

    step(QStringLiteral("subscriptions"));
    m_subscriptions << connect(l, &MpvPlayer::volumeChanged, this, [](double v) { Som::guardar(v); });
    m_subscriptions << connect(l, &MpvPlayer::errorReported, this, [this](const QString& msg) {
        qCWarning(lcPlayer) << "player error:" << cutError(msg);
        nlohmann::ordered_json d;
        d["msg"] = cutError(msg).toStdString();
        d["title"] = m_title.toStdString();
        d["live"] = m_live;
        Gateway::event(QStringLiteral("player_error"), d);
    });

    step(QStringLiteral("open"));
    // Reported as through the tunnel only when the stream really goes through it.
    const bool viaVpn = viaProxy && WinVpn::inUse();
    m_viaVpn = viaVpn;
    l->setEndless(m_live && !m_replay);
    // A zap before this step changed m_url: the channel zapped to is the one opened. From here
    // on a zap opens its channel itself.
    m_streamAsked = true;
    co_await l->open(m_url);
    if (closed()) co_return;

    step(QStringLiteral("play"));
    nlohmann::ordered_json play;
    play["title"] = m_title.toStdString();
    play["viaVpn"] = viaVpn;
    Gateway::event(QStringLiteral("play"), play);

    if (!m_id.isEmpty() && !m_live) {
        step(QStringLiteral("resume"));
        const std::optional<qint64> pos = co_await Gateway::retomaDe(m_id);
        if (closed()) co_return;
        if (pos)
            l->command({QLatin1String(mpvcmd::kSeek), QString::number(double(*pos) / 1000.0, 'f', 3),
                        QLatin1String(mpvcmd::kSeekAbsolute)});
        m_resume.start(resumePeriodMs);
    }
    if (m_live) {
        step(QStringLiteral("deinterlace"));
        co_await l->setString(QLatin1String(mpvprop::kDeinterlace), QStringLiteral("yes"));
        if (closed()) co_return;
        const auto vf = co_await l->read(QLatin1String(mpvprop::kVf));
        if (closed()) co_return;
        step(QStringLiteral("vf_check"));
        nlohmann::ordered_json d;
        d["vf"] = (!vf.ok()            ? QStringLiteral("?")
                   : vf.text.isEmpty() ? QStringLiteral("(vazio)")
                                       : vf.text)
                      .toStdString();
        Gateway::event(QStringLiteral("vf_check"), d);
    }
    emit open();
}

void PlayerScreenState::_guardarRetoma() {
    const qint64 pos = qint64(m_player->exactPosition() * 1000.0);
    const qint64 dur = qint64(m_player->duration() * 1000.0);
    if (pos > 0 && dur > 0) Gateway::guardarRetoma(m_id, pos, dur);
}

// ---- zapping ----

void PlayerScreenState::setChannels(QAbstractItemModel* m) {
    if (m_channels == m) return;
    if (m_channels) disconnect(m_channels, nullptr, this, nullptr);
    m_channels = m;
    // The list may change under the player (another category on the section): the current
    // channel's place and number follow it.
    if (m) {
        connect(m, &QAbstractItemModel::modelReset, this, &PlayerScreenState::channelChanged);
        connect(m, &QAbstractItemModel::layoutChanged, this, &PlayerScreenState::channelChanged);
        connect(m, &QAbstractItemModel::rowsInserted, this, &PlayerScreenState::channelChanged);
        connect(m, &QAbstractItemModel::rowsRemoved, this, &PlayerScreenState::channelChanged);
        connect(m, &QAbstractItemModel::modelReset, this, &PlayerScreenState::channelsChanged);
    }
    emit channelsChanged();
    emit channelChanged();
}

void PlayerScreenState::setChannelsName(const QString& v) {
    if (m_channelsName == v) return;
    m_channelsName = v;
    emit channelsChanged();
}

void PlayerScreenState::setChannelId(const QString& id) {
    if (m_channelId == id) return;
    m_channelId = id;
    if (m_channel && m_channel->id != id) m_channel.reset();
    emit channelChanged();
}

int PlayerScreenState::role(const char* name) const {
    if (!m_channels) return -1;
    const QHash<int, QByteArray> roles = m_channels->roleNames();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it)
        if (it.value() == name) return it.key();
    return -1;
}

std::optional<XtItem> PlayerScreenState::itemAt(int line) const {
    if (!m_channels || line < 0 || line >= m_channels->rowCount()) return std::nullopt;
    return items::fromMap(m_channels->index(line, 0).data(role("channel")).toMap());
}

int PlayerScreenState::lineOfId(const QString& id) const {
    if (!m_channels || id.isEmpty()) return -1;
    const int r = role("channelId");
    for (int i = 0, n = m_channels->rowCount(); i < n; ++i)
        if (m_channels->index(i, 0).data(r).toString() == id) return i;
    return -1;
}

QVariantMap PlayerScreenState::channelQml() const {
    if (m_channel) return items::toMap(*m_channel);
    const auto it = itemAt(lineOfId(m_channelId));
    return it ? items::toMap(*it) : QVariantMap();
}

int PlayerScreenState::channelLine() const {
    return lineOfId(m_channelId);
}

QString PlayerScreenState::channelNumber() const {
    const int line = channelLine();
    if (line < 0) return {};
    return m_channels->index(line, 0).data(role("number")).toString();
}

void PlayerScreenState::zapBy(int step) {
    if (!canZap()) return;
    const int n = m_channels->rowCount();
    const int line = channelLine();
    // A channel no longer in the list (another category was chosen) goes to the list's start.
    const int next = line < 0 ? (step > 0 ? 0 : n - 1) : ((line + step) % n + n) % n;
    if (auto c = itemAt(next)) zapTo(*c);
}

bool PlayerScreenState::zapPrevious() {
    if (!canZap() || m_previousId.isEmpty()) return false;
    const int line = lineOfId(m_previousId);
    if (line < 0) return false;
    zapToLine(line);
    return true;
}

void PlayerScreenState::zapToLine(int line) {
    if (!canZap()) return;
    if (auto c = itemAt(line)) zapTo(*c);
}

void PlayerScreenState::zapTo(const XtItem& channel) {
    cancelTyped();
    if (channel.id == m_channelId) {
        // The channel already playing: nothing reopens, the info bar shows it.
        emit zapped(items::toMap(channel));
        return;
    }
    m_previousId = m_channelId;
    m_channelId = channel.id;
    m_channel = channel;
    m_title = channel.name;
    m_url = channel.url;
    // The desktop's media controls follow: the new channel, its logo, no programme until the
    // page that owns this player says which one is on air.
    m_channelName = channel.name;
    m_art = channel.icon.value_or(QString());
    m_programme.clear();
    emit fieldsChanged();
    emit channelChanged();
    UltimoCanal::guardar(channel.id);
    emit zapped(items::toMap(channel));
    // Before the opening sequence's open step the sequence itself opens the new address.
    if (m_streamAsked) zapOpen();
}

QCoro::Task<void> PlayerScreenState::zapOpen() {
    QPointer<PlayerScreenState> self(this);
    const quint64 generation = ++m_zapGeneration;
    step(QStringLiteral("zap"));
    const QString title = m_title;
    const bool loaded = co_await m_player->open(m_url);
    // Closed, or zapped on meanwhile: the newer zap speaks for itself.
    if (!self || m_closed || generation != m_zapGeneration || !loaded) co_return;
    nlohmann::ordered_json play;
    play["title"] = title.toStdString();
    play["viaVpn"] = m_viaVpn && WinVpn::inUse();
    Gateway::event(QStringLiteral("play"), play);
}

PlayerScreenState::Matches PlayerScreenState::matches(const QString& digits) const {
    Matches m;
    if (!m_channels || digits.isEmpty()) return m;
    const int r = role("number");
    for (int i = 0, n = m_channels->rowCount(); i < n; ++i) {
        const QString number = m_channels->index(i, 0).data(r).toString();
        if (!number.startsWith(digits)) continue;
        if (m.count++ == 0) m.first = i;
        if (m.exact < 0 && number == digits) m.exact = i;
    }
    return m;
}

void PlayerScreenState::setTyped(const QString& t, bool matches) {
    if (m_typed == t && m_typedMatches == matches) return;
    m_typed = t;
    m_typedMatches = matches;
    emit typedChanged();
}

void PlayerScreenState::typeDigit(int digit) {
    if (!canZap() || digit < 0 || digit > 9) return;
    if (m_typed.isEmpty() && digit == 0) {
        zapPrevious();
        return;
    }
    // Past the longest number nothing can match; the digits typed start over.
    const QString typed = (m_typed.size() >= kMaxDigits ? QString() : m_typed) + QString::number(digit);
    const Matches m = matches(typed);
    setTyped(typed, m.count > 0);
    if (m.count == 1) {
        // Only one channel can still be meant: no reason to wait.
        zapToLine(m.first);
        return;
    }
    m_digitWait.start(digitWaitMs);
}

bool PlayerScreenState::eraseDigit() {
    if (m_typed.isEmpty()) return false;
    const QString typed = m_typed.chopped(1);
    if (typed.isEmpty()) return cancelTyped();
    setTyped(typed, matches(typed).count > 0);
    m_digitWait.start(digitWaitMs);
    return true;
}

bool PlayerScreenState::confirmTyped() {
    if (m_typed.isEmpty()) return false;
    typingEnded();
    return true;
}

bool PlayerScreenState::cancelTyped() {
    m_digitWait.stop();
    if (m_typed.isEmpty()) return false;
    setTyped({}, true);
    return true;
}

void PlayerScreenState::typingEnded() {
    const int exact = matches(m_typed).exact;
    cancelTyped();
    if (exact >= 0) zapToLine(exact);
}
