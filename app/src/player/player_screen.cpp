#include "player/player_screen.h"
#include "core/log.h"

#include "panel/gateway.h"
#include "player/keep_awake.h"
#include "player/mpv_names.h"
#include "services/palco.h"
#include "services/som.h"
#include "vpn/win_vpn.h"

#include <QGuiApplication>

int PlayerScreenState::resumePeriodMs = PlayerScreenState::kResumeMs;

PlayerScreenState::PlayerScreenState(QObject* parent)
    : QObject(parent), m_player(std::make_unique<MpvPlayer>()) {
    m_resume.setTimerType(Qt::CoarseTimer);
    connect(&m_resume, &QTimer::timeout, this, &PlayerScreenState::_guardarRetoma);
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
    // The tunnel is left as it is: it stays up for the next stream.
    m_player.reset();
}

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
    openStream();
}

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
    if (m_live) {
        step(QStringLiteral("hwdec"));
        co_await l->setString(QLatin1String(mpvprop::kHwdec), QStringLiteral("no"));
        if (closed()) co_return;
    }
    step(QStringLiteral("volume"));
    co_await l->setNumber(QLatin1String(mpvprop::kVolume), Som::vol);
    if (closed()) co_return;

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
    l->setEndless(m_live && !m_replay);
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
