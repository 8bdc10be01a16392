#include "player/mpv_player.h"
#include "core/log.h"

#include "core/config.h"
#include "player/mpv_names.h"
#include "player/stream_slot.h"
#include "services/track_language.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <clocale>
#include <cmath>
#include <cstring>
#include <mpv/client.h>
#include <mutex>

QList<std::pair<QString, QString>> MpvPlayer::extraOptions;

namespace {

int g_waits = 0; // GUI thread only

// Answer given to waits whose player went away before mpv replied.
constexpr int kCancelled = -1000;

} // namespace

struct MpvPlayer::Wait {
    Wait() { ++g_waits; }
    ~Wait() { --g_waits; }
    Wait(const Wait&) = delete;
    Wait& operator=(const Wait&) = delete;
    std::coroutine_handle<> h;
    Reply r;
    bool done = false;
};

class MpvPlayer::Await {
  public:
    explicit Await(std::shared_ptr<Wait> e) : m_e(std::move(e)) {}
    bool await_ready() const noexcept { return m_e->done; }
    void await_suspend(std::coroutine_handle<> h) noexcept { m_e->h = h; }
    Reply await_resume() const { return m_e->r; }

  private:
    std::shared_ptr<Wait> m_e;
};

int MpvPlayer::liveCores() {
    return StreamSlot::liveCores();
}

int MpvPlayer::liveWaits() {
    return g_waits;
}

MpvPlayer::MpvPlayer(QObject* parent) : QObject(parent) {
    // mpv refuses to start under a numeric locale other than "C". The program sets it once at
    // start, before any other thread runs (setlocale is not thread-safe); this only covers hosts
    // that did not, such as the tests.
    if (std::strcmp(std::setlocale(LC_NUMERIC, nullptr), "C") != 0) std::setlocale(LC_NUMERIC, "C");
    mpv_handle* h = mpv_create();
    if (!h) qFatal("mpv_create failed");
    m_mpv = StreamSlot::adopt(h);

    auto option = [h](const char* name, const QByteArray& value) {
        if (mpv_set_option_string(h, name, value.constData()) < 0)
            qCWarning(lcPlayer) << "option refused:" << name;
    };
    // A private, predictable player: no user configuration, scripts, on-screen controller or
    // downloader helpers, and no key bindings of its own (the page has its controls).
    option(mpvprop::kConfig, "no");
    option(mpvprop::kLoadScripts, "no");
    option(mpvprop::kOsc, "no");
    option(mpvprop::kYtdl, "no");
    // mpv's own built-in scripts are not covered by load-scripts: without these each player ran
    // the statistics page and the console (two Lua interpreters on threads of their own) that
    // nothing can open, since mpv's key bindings are off.
    option(mpvprop::kLoadStatsOverlay, "no");
    option(mpvprop::kLoadOsdConsole, "no");
    option(mpvprop::kLoadAutoProfiles, "no");
    option(mpvprop::kTerminal, "no");
    option(mpvprop::kInputDefaultBindings, "no");
    option(mpvprop::kInputVoKeyboard, "no");
    option(mpvprop::kVo, "libmpv");
    // Decoding stays mpv's default (software) unless the screen sets `hwdec`; no GPU decoder
    // interop is probed for drawing either (on PCs without one it only costs start-up time).
    option(mpvprop::kGpuHwdecInterop, "no");
    option(mpvprop::kKeepOpen, "yes");
    // A connection that stays silent is given up after this long (mpv's own default is a
    // minute), so a stalled stream is opened again within seconds.
    option(mpvprop::kNetworkTimeout, QByteArray::number(kNetworkTimeoutS));
#ifdef Q_OS_LINUX
    // The sound servers and the sound card only: mpv's own list goes on to JACK and SDL, whose
    // attempts on a PC without working sound took 0.2 s of every stream's start before the
    // stream played without sound anyway.
    option(mpvprop::kAo, "pipewire,pulse,alsa");
#endif
    // A stream that closes (a zap, a switch, the page going) ends its connection at once: by
    // default mpv gives the demuxer a tenth of a second to finish what it reads, and on a
    // one-stream account the next channel waits for that close.
    option(mpvprop::kDemuxerTerminationTimeout, "0");
    // Streams over HTTPS are verified like every other connection of the client.
    option(mpvprop::kTlsVerify, "yes");
    const QString ca = Config::get().caFile;
    if (!ca.isEmpty()) option(mpvprop::kTlsCaFile, ca.toUtf8());
    // Subtitles: white semi-bold 32 px text without a box, outlined by a soft black shadow,
    // centred 16 px from the sides and 24 px above the bottom.
    option(mpvprop::kSubFontSize, "32");
    option(mpvprop::kSubScaleByWindow, "no");
    option(mpvprop::kSubBold, "yes");
    option(mpvprop::kSubColor, "#FFFFFFFF");
    option(mpvprop::kSubBackColor, "#00000000");
    option(mpvprop::kSubBorderColor, "#CC000000");
    option(mpvprop::kSubBorderSize, "1.3");
    option(mpvprop::kSubShadowColor, "#CC000000");
    option(mpvprop::kSubShadowOffset, "1.3");
    option(mpvprop::kSubBlur, "0.7");
    option(mpvprop::kSubMarginX, "16");
    option(mpvprop::kSubMarginY, "24");
    option(mpvprop::kSubAlignX, "center");
    option(mpvprop::kSubSpacing, "0.4");
    for (const auto& [name, value] : extraOptions)
        option(name.toUtf8().constData(), value.toUtf8());

    if (mpv_initialize(h) < 0) qCWarning(lcPlayer) << "the player did not start";
    mpv_request_log_messages(h, "error");
    using mpvprop::Observed;
    for (Observed id :
         {Observed::Pause, Observed::Mute, Observed::TimePos, Observed::Duration, Observed::Seekable,
          Observed::PausedForCache, Observed::EofReached, Observed::TrackList})
        observe(id);

    m_watchdog = new QTimer(this);
    m_watchdog->setSingleShot(true);
    connect(m_watchdog, &QTimer::timeout, this, [this] {
        if (m_loaded && !m_pause && m_streamOpen && !m_reconnecting) streamLost(QStringLiteral("stalled"));
    });
    m_steady = new QTimer(this);
    m_steady->setSingleShot(true);
    connect(m_steady, &QTimer::timeout, this, [this] {
        // Played steadily since it came back: the next break is a new episode.
        m_episode.invalidate();
        m_attempt = 0;
    });
    m_errorHold = new QTimer(this);
    m_errorHold->setSingleShot(true);
    connect(m_errorHold, &QTimer::timeout, this, &MpvPlayer::flushHeldPlayingErrors);
    // The volume is observed from the first write on (see setNumber), so the default of a
    // fresh core is never reported as a change of the user's volume.

    mpv_set_wakeup_callback(
        h,
        [](void* ctx) {
            // Called on mpv's threads: only post. mpv holds its wakeup lock here, and the
            // destructor clears the callback under the same lock, so `ctx` is alive.
            QMetaObject::invokeMethod(static_cast<MpvPlayer*>(ctx), &MpvPlayer::drain, Qt::QueuedConnection);
        },
        this);
}

MpvPlayer::~MpvPlayer() {
    mpv_handle* h = m_mpv.get();
    mpv_set_wakeup_callback(h, nullptr, nullptr);
    // A stream held before its video output could not end: mpv waits for the hook's answer
    // before it looks at a stop.
    continueHook();
    // Silence now: the renderer may hold the core a little longer than this object lives.
    const char* stop[] = {mpvcmd::kStop, nullptr};
    mpv_command_async(h, 0, stop);
    StreamSlot::leave(this, m_mpv, m_streamOpen, kStreamWaitMs);
    // Every coroutine still waiting on this player finishes now, cancelled, along with those
    // answered but not yet resumed. Left for the event loop, they would stay suspended for good
    // when no later pass comes (the program ending right after a close), and with them the
    // whole opening sequence that awaits them. New waits started while they unwind are
    // cancelled at once (see waitFor).
    // Those already answered see the close too: resumed with their answer, the stream slot's
    // wait went on to take the slot for this very player as it was being destroyed.
    m_closing = true;
    QList<std::shared_ptr<Wait>> finish = std::exchange(m_ready, {});
    for (const auto& e : std::as_const(finish))
        e->r = {kCancelled, {}};
    for (const auto& e : std::as_const(m_waits)) {
        e->r = {kCancelled, {}};
        e->done = true;
        if (e->h) finish.append(e);
    }
    m_waits.clear();
    for (const auto& e : std::as_const(finish))
        e->h.resume();
}

void MpvPlayer::observe(mpvprop::Observed id) {
    const mpvprop::ObservedProperty& p = mpvprop::observed(id);
    mpv_observe_property(m_mpv.get(), static_cast<quint64>(p.id), p.name, p.format);
}

MpvPlayer::Await MpvPlayer::waitFor(quint64 id) {
    auto e = std::make_shared<Wait>();
    if (m_closing) {
        e->r = {kCancelled, {}};
        e->done = true;
    } else {
        m_waits.insert(id, e);
    }
    return Await(e);
}

void MpvPlayer::answer(quint64 id, Reply r) {
    auto e = m_waits.take(id);
    if (!e) return;
    e->r = std::move(r);
    e->done = true;
    if (!e->h) return;
    // Resumed from the event loop, never inside our event drain: a resumed coroutine may close
    // the very player whose events are being read.
    m_ready.append(std::move(e));
    if (m_ready.size() == 1) QMetaObject::invokeMethod(this, &MpvPlayer::resumeReady, Qt::QueuedConnection);
}

void MpvPlayer::resumeReady() {
    QPointer<MpvPlayer> self(this);
    // A resumed coroutine may close the player; its destructor then resumes the rest.
    while (self && !m_ready.isEmpty()) {
        const std::shared_ptr<Wait> e = m_ready.takeFirst();
        e->h.resume();
    }
}

QCoro::Task<MpvPlayer::Reply> MpvPlayer::setString(QString name, QString value) {
    const quint64 id = ++m_nextId;
    QByteArray n = name.toUtf8(), v = value.toUtf8();
    char* text = v.data();
    const int e = mpv_set_property_async(m_mpv.get(), id, n.constData(), MPV_FORMAT_STRING, &text);
    if (e < 0) co_return Reply{e, {}};
    // Nothing of `this` is touched after the wait: the player may be gone by then.
    co_return co_await waitFor(id);
}

QCoro::Task<MpvPlayer::Reply> MpvPlayer::setNumber(QString name, double value) {
    const quint64 id = ++m_nextId;
    QByteArray n = name.toUtf8();
    const bool volume = name == QLatin1String(mpvprop::kVolume);
    const int e = mpv_set_property_async(m_mpv.get(), id, n.constData(), MPV_FORMAT_DOUBLE, &value);
    if (e < 0) co_return Reply{e, {}};
    if (volume && !m_observedVolume) {
        m_observedVolume = true;
        // mpv reports the current value at once when a property is first observed; by now the
        // write above is ahead of that report in mpv's queue.
        observe(mpvprop::Observed::Volume);
    }
    co_return co_await waitFor(id);
}

QCoro::Task<MpvPlayer::Reply> MpvPlayer::read(QString name) {
    const quint64 id = ++m_nextId;
    QByteArray n = name.toUtf8();
    const int e = mpv_get_property_async(m_mpv.get(), id, n.constData(), MPV_FORMAT_STRING);
    if (e < 0) co_return Reply{e, {}};
    co_return co_await waitFor(id);
}

QCoro::Task<MpvPlayer::Reply> MpvPlayer::command(QStringList args) {
    const quint64 id = ++m_nextId;
    QList<QByteArray> bytes;
    std::vector<const char*> argv;
    for (const QString& a : args)
        bytes.append(a.toUtf8());
    for (const QByteArray& b : bytes)
        argv.push_back(b.constData());
    argv.push_back(nullptr);
    const int e = mpv_command_async(m_mpv.get(), id, argv.data());
    if (e < 0) co_return Reply{e, {}};
    co_return co_await waitFor(id);
}

int MpvPlayer::streamsHeld() {
    return StreamSlot::held();
}

void MpvPlayer::slotFreed() {
    release(m_streamWait);
}

void MpvPlayer::stopStream() {
    if (!m_streamOpen || m_stopSent) return;
    m_stopSent = true;
    continueHook();
    const char* stop[] = {mpvcmd::kStop, nullptr};
    mpv_command_async(m_mpv.get(), 0, stop);
}

MpvPlayer::Await MpvPlayer::waitAtMost(std::optional<quint64>& pending, int ms,
                                       std::function<void()> onTimeout) {
    const quint64 id = ++m_nextId;
    pending = id;
    // `pending` is a member of this player, and the timer dies with it.
    QTimer::singleShot(ms, this, [this, id, &pending, onTimeout = std::move(onTimeout)] {
        if (pending != id) return;
        if (onTimeout) onTimeout();
        release(pending);
    });
    return waitFor(id);
}

void MpvPlayer::continueHook() {
    if (m_hook) mpv_hook_continue(m_mpv.get(), *std::exchange(m_hook, std::nullopt));
}

void MpvPlayer::release(std::optional<quint64>& pending) {
    if (pending) answer(*std::exchange(pending, std::nullopt), {});
}

QCoro::Task<bool> MpvPlayer::delay(int ms) {
    const Reply r = co_await waitAtMost(m_delayWait, ms);
    co_return r.code != kCancelled;
}

QCoro::Task<bool> MpvPlayer::takeStream() {
    QPointer<MpvPlayer> self(this);
    QElapsedTimer waited;
    waited.start();
    while (StreamSlot::busyFor(this)) {
        // Clicked past while it waited: the stream that holds the slot now is a newer player's,
        // which this one must not stop (the last of several quick clicks lost its picture so).
        if (m_videoGone) co_return false;
        const qint64 left = kStreamWaitMs - waited.elapsed();
        if (left <= 0) {
            qCWarning(lcPlayer) << "the previous stream did not close within" << kStreamWaitMs
                                << "ms; opening anyway";
            break;
        }
        if (MpvPlayer* holder = StreamSlot::holder(); holder && holder != this) {
            if (!holder->m_streamOpen) {
                // Still on its way to mpv (waiting for its video output): it gives way.
                StreamSlot::giveWay();
                continue;
            }
            holder->stopStream();
        }
        StreamSlot::wait(this);
        const quint64 generation = m_openGeneration;
        const Reply r = co_await waitAtMost(m_streamWait, int(left));
        if (!self || m_closing || r.code == kCancelled || m_openGeneration != generation) co_return false;
    }
    // A closing player never takes the slot: it would hold it past its own end.
    if (m_closing) co_return false;
    StreamSlot::take(this);
    co_return true;
}

QCoro::Task<bool> MpvPlayer::open(QString url) {
    QPointer<MpvPlayer> self(this);
    qCInfo(lcPlayer) << "open asked";
    // A newer open of this player (a zap) takes over: this one gives up at its next step. Its
    // waits are answered now, so it ends instead of sharing them with the new one. A reconnect
    // of the stream zapped from ends with it: the new address is a stream of its own.
    const quint64 generation = ++m_openGeneration;
    release(m_streamWait);
    release(m_delayWait);
    release(m_endWait);
    release(m_restartWait);
    const auto superseded = [&] { return !self || m_openGeneration != generation; };
    m_url = url;
    m_reopenAt.reset();
    m_episode.invalidate();
    m_attempt = 0;
    if (m_reconnecting) {
        m_reconnecting = false;
        emit reconnectingChanged();
        updatePlaybackState();
    }
    // The video item's renderer is made with the window's next frame, which at start-up comes
    // after the home screen's build: the stream is opened meanwhile and held before its video
    // output instead. Added with the first stream, before this core has any video output: the
    // call waits for mpv's core, which is then idle.
    if (m_videoAttached && !m_videoReady && !m_hookAdded) {
        m_hookAdded = true;
        mpv_hook_add(m_mpv.get(), 0, mpvcmd::kHookPreloaded, 0);
    }
    // This player's own stream (the channel zapped from) closes first, like another player's.
    if (m_streamOpen) {
        stopStream();
        StreamSlot::wait(this);
        const Reply r = co_await waitAtMost(m_streamWait, kStreamWaitMs);
        if (superseded() || r.code == kCancelled) co_return false;
    }
    co_return co_await load(std::nullopt);
}

QCoro::Task<bool> MpvPlayer::load(std::optional<double> startAt) {
    QPointer<MpvPlayer> self(this);
    // Opened for the address of the newest open(); a later one (a zap) takes over.
    const quint64 generation = m_openGeneration;
    const auto superseded = [&] { return !self || m_openGeneration != generation; };
    bool loaded = false;
    bool mayRetry = false;
    QElapsedTimer sinceFreed;
    for (int attempt = 0; attempt < (mayRetry ? kRetries + 1 : 1); ++attempt) {
        if (attempt > 0) {
            qCInfo(lcPlayer) << "refused right after the previous stream closed; trying again:"
                             << m_heldErrors.join(QStringLiteral(" | "));
            m_heldErrors.clear();
            if (!co_await delay(retryDelayMs(attempt)) || superseded()) co_return false;
        }
        // A player whose view is gone (clicked past while it waited) asks for no stream.
        if (m_videoGone || !co_await takeStream() || superseded()) co_return false;
        if (m_videoGone) {
            StreamSlot::release(this);
            co_return false;
        }
        // The server of this address was seen to count a closed stream for a while: wait that
        // long after the last close rather than be refused.
        if (const int lag = StreamSlot::lagLeft(m_url); lag > 0 && attempt == 0) {
            if (!co_await delay(lag) || superseded()) co_return false;
        }
        // A stream of ours closed a moment ago: the server may not have seen that yet. Not so
        // when this reopens a stream the server lost: its refusals are then the outage itself,
        // which the reconnect's own back-off waits out, and they would teach a false lag that
        // every later zap waited for.
        if (attempt == 0) {
            mayRetry = !m_reconnecting && StreamSlot::freedWithin(kRetryWindowMs);
            sinceFreed = StreamSlot::sinceFreed();
        }
        m_holdErrors = mayRetry && attempt < kRetries;
        m_languagesApplied = false;
        const quint64 id = ++m_nextId;
        m_loadWait = id;
        auto wait = waitFor(id);
        QByteArray u = m_url.toUtf8();
        QByteArray options;
        if (startAt)
            options = QByteArray(mpvcmd::kStartAt) + QByteArray::number(*startAt, 'f', 3);
        else if (m_reconnecting && m_endless && QUrl(m_url).path().endsWith(QLatin1String(".m3u8")))
            options = mpvcmd::kLiveEdge;
        presetLanguages();
        const char* argv[] = {mpvcmd::kLoadfile, u.constData(), mpvcmd::kReplace,
                              options.isEmpty() ? nullptr : options.constData(), nullptr};
        const int e = mpv_command_async(m_mpv.get(), 0, argv);
        if (e < 0) {
            m_loadWait.reset();
            m_waits.remove(id);
            m_holdErrors = false;
            report(QString::fromUtf8(mpv_error_string(e)));
            co_return false;
        }
        qCInfo(lcPlayer) << "stream asked for";
        m_streamOpen = true;
        m_stopSent = false;
        m_attemptSent = sinceFreed.isValid() ? sinceFreed.elapsed() : 0;
        StreamSlot::opening();
        const Reply r = co_await wait;
        if (superseded() || r.code == kCancelled) co_return false;
        loaded = r.code == 0;
        // Refused at first and taken later: the server's lag is at most the time from the close
        // to this attempt, which the next open waits for.
        if (loaded && attempt > 0 && sinceFreed.isValid()) StreamSlot::learnLag(m_url, int(m_attemptSent));
        if (loaded || m_stopSent || sinceFreed.elapsed() >= kRetryWindowMs) break;
    }
    if (m_holdErrors) {
        // The first attempt was the last one (it loaded, or it was stopped): what it held is
        // reported after all.
        m_holdErrors = false;
        const QStringList held = std::exchange(m_heldErrors, {});
        for (const QString& message : held)
            report(message);
    }
    co_return loaded;
}

int MpvPlayer::backoffMs(const ReconnectPolicy& p, int n) {
    qint64 ms = p.firstDelayMs;
    for (int i = 0; i < n && ms < p.maxDelayMs; ++i)
        ms *= 2;
    return int(std::min<qint64>(ms, p.maxDelayMs));
}

void MpvPlayer::report(const QString& text) {
    // A player whose view has left the window (a stage player clicked past) is on its way out:
    // a stream it had already asked for then fails for want of the video output it no longer
    // has. Nobody watches it any more, so that is no failure to report.
    if (m_videoGone) {
        qCInfo(lcPlayer) << "after its view went:" << text;
        return;
    }
    if (m_reconnecting) {
        qCInfo(lcPlayer) << "while reconnecting:" << text;
        return;
    }
    if (m_loaded && !m_finished) {
        // A playing stream that is about to be lost says so first (a cut connection, a
        // timeout); those belong to the reconnect, reported only if it gives up.
        m_playingErrors << text;
        if (!m_errorHold->isActive()) m_errorHold->start(kErrorHoldMs);
        return;
    }
    emit errorReported(text);
}

void MpvPlayer::flushHeldPlayingErrors() {
    m_errorHold->stop();
    const QStringList held = std::exchange(m_playingErrors, {});
    for (const QString& message : held)
        emit errorReported(message);
}

void MpvPlayer::armWatchdog() {
    if (m_loaded && !m_pause && m_streamOpen && !m_reconnecting && !m_finished && !m_stopSent)
        m_watchdog->start(kStallMs);
    else
        m_watchdog->stop();
}

void MpvPlayer::streamLost(const QString& why) {
    if (m_closing || m_url.isEmpty()) return;
    m_watchdog->stop();
    m_steady->stop();
    m_lastLoss = why;
    if (m_exactPosition > 0 && !m_endless) m_reopenAt = m_exactPosition;
    if (!m_reconnecting) {
        qCInfo(lcPlayer) << "stream lost (" << why << "); opening it again";
        for (const QString& message : std::exchange(m_playingErrors, {}))
            qCInfo(lcPlayer) << "as it broke off:" << message;
        m_errorHold->stop();
        if (!m_episode.isValid()) {
            m_episode.start();
            m_attempt = 0;
        }
        m_reconnecting = true;
        emit reconnectingChanged();
        updatePlaybackState();
    }
    if (!m_reconnectRunning) reconnectLoop();
}

QCoro::Task<void> MpvPlayer::reconnectLoop() {
    QPointer<MpvPlayer> self(this);
    // A zap (a newer open) ends this reconnect: the stream it was bringing back is gone.
    const quint64 generation = m_openGeneration;
    const auto superseded = [&] { return !self || m_openGeneration != generation; };
    const auto leave = [&] {
        if (self) m_reconnectRunning = false;
    };
    m_reconnectRunning = true;
    for (;;) {
        if (m_streamOpen) {
            // Closed first: never two streams, not even our own old one and its successor.
            stopStream();
            const Reply r = co_await waitAtMost(m_endWait, kStreamWaitMs);
            if (superseded() || r.code == kCancelled) co_return leave();
        }
        const qint64 left = m_policy.giveUpMs - m_episode.elapsed();
        if (left <= 0) break;
        const int wait = int(std::min<qint64>(backoffMs(m_policy, m_attempt++), left));
        if (!co_await delay(wait) || superseded()) co_return leave();
        if (m_episode.elapsed() >= m_policy.giveUpMs) break;
        m_restarted = false;
        const bool loaded = co_await load(m_reopenAt);
        if (superseded() || m_closing) co_return leave();
        if (!loaded) continue;
        if (!m_restarted) {
            const Reply r = co_await waitAtMost(m_restartWait, kStallMs);
            if (superseded() || r.code == kCancelled) co_return leave();
        }
        if (m_restarted && m_streamOpen && m_loaded) {
            qCInfo(lcPlayer) << "stream back after" << m_attempt << "attempts," << m_episode.elapsed()
                             << "ms";
            m_reconnectRunning = false;
            m_reconnecting = false;
            emit reconnectingChanged();
            updatePlaybackState();
            armWatchdog();
            m_steady->start(kSteadyMs);
            co_return;
        }
    }
    m_reconnectRunning = false;
    giveUp();
}

void MpvPlayer::giveUp() {
    qCWarning(lcPlayer) << "the stream did not come back within" << m_policy.giveUpMs << "ms:" << m_lastLoss;
    if (m_streamOpen) stopStream();
    m_episode.invalidate();
    m_attempt = 0;
    m_reconnecting = false;
    m_finished = true;
    m_failed = true;
    m_loaded = false;
    emit reconnectingChanged();
    updatePlaybackState();
    emit errorReported(QString::fromLatin1(kGaveUp) + QStringLiteral(": ") + m_lastLoss);
}

void MpvPlayer::retry() {
    if (!failed() || m_url.isEmpty() || m_reconnecting) return;
    m_episode.invalidate();
    m_finished = false;
    m_failed = false;
    streamLost(QStringLiteral("tried again"));
}

void MpvPlayer::videoAttached() {
    m_videoAttached = true;
}

void MpvPlayer::videoInWindow(bool inWindow) {
    m_videoGone = !inWindow;
    if (m_videoGone) continueHook();
}

void MpvPlayer::videoReady() {
    if (m_videoReady) return;
    m_videoReady = true;
    qCInfo(lcPlayer) << "video output ready";
    emit videoReadyChanged();
    continueHook();
}

void MpvPlayer::drain() {
    // Bounded: a flood of events yields to the event loop and continues in the next pass.
    for (int i = 0; i < 200; ++i) {
        mpv_event* e = mpv_wait_event(m_mpv.get(), 0);
        if (!e || e->event_id == MPV_EVENT_NONE) return;
        QPointer<MpvPlayer> self(this);
        handle(*e);
        if (!self) return;
    }
    QMetaObject::invokeMethod(this, &MpvPlayer::drain, Qt::QueuedConnection);
}

void MpvPlayer::setDataWait(bool v) {
    if (m_dataWait == v) return;
    m_dataWait = v;
    updatePlaybackState();
}

void MpvPlayer::updatePlaybackState() {
    PlaybackState s;
    if (m_reconnecting)
        s = PlaybackState::Loading;
    else if (m_finished)
        s = m_failed ? PlaybackState::Failed : PlaybackState::Idle;
    else if (!m_loaded || m_dataWait)
        s = PlaybackState::Loading;
    else
        s = m_pause ? PlaybackState::Paused : PlaybackState::Playing;
    if (s == m_playbackState) return;
    m_playbackState = s;
    emit playbackStateChanged();
}

void MpvPlayer::handle(const mpv_event& e) {
    switch (e.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* p = static_cast<const mpv_event_property*>(e.data);
        const bool hasFlag = p->format == MPV_FORMAT_FLAG && p->data;
        const bool hasNum = p->format == MPV_FORMAT_DOUBLE && p->data;
        const bool flag = hasFlag && *static_cast<int*>(p->data) != 0;
        const double num = hasNum ? *static_cast<double*>(p->data) : 0.0;
        switch (static_cast<mpvprop::Observed>(e.reply_userdata)) {
        case mpvprop::Observed::Pause:
            if (m_pause != flag) {
                m_pause = flag;
                emit pauseChanged();
                updatePlaybackState();
                armWatchdog();
            }
            break;
        case mpvprop::Observed::Volume:
            if (hasNum && m_volumeTarget) {
                if (num != *m_volumeTarget) break; // an earlier step's report
                m_volumeTarget.reset();
            }
            if (hasNum && num != m_volume) {
                m_volume = num;
                emit volumeChanged(num);
            }
            break;
        case mpvprop::Observed::Mute:
            if (m_muted != flag) {
                m_muted = flag;
                emit mutedChanged();
            }
            break;
        case mpvprop::Observed::TimePos: {
            m_exactPosition = num;
            if (hasNum) armWatchdog();
            // Whole seconds, or a jump: what the clock and the bar can show.
            if (std::floor(num) != std::floor(m_position) || std::abs(num - m_position) > 1.0 || !hasNum) {
                m_position = num;
                emit positionChanged();
            }
            break;
        }
        case mpvprop::Observed::Duration:
            if (num != m_duration) {
                m_duration = num;
                emit durationChanged();
            }
            break;
        case mpvprop::Observed::Seekable:
            if (m_seekable != flag) {
                m_seekable = flag;
                emit seekableChanged();
            }
            break;
        case mpvprop::Observed::PausedForCache:
            setDataWait(flag);
            break;
        case mpvprop::Observed::EofReached:
            // Kept open, an ended stream rests on its last picture: for a live channel that is
            // the server having closed it, never the end of the programme; a film that ends
            // well before its length was cut short.
            if (flag && m_loaded && !m_stopSent && !m_finished && !m_reconnecting &&
                (m_endless || (m_duration > 0 && m_exactPosition < m_duration - 3)))
                streamLost(QStringLiteral("ended"));
            break;
        case mpvprop::Observed::TrackList:
            if (p->format == MPV_FORMAT_NODE && p->data) setTracks(*static_cast<mpv_node*>(p->data));
            break;
        }
        break;
    }
    case MPV_EVENT_SET_PROPERTY_REPLY:
    case MPV_EVENT_COMMAND_REPLY:
        if (e.reply_userdata) answer(e.reply_userdata, {e.error, {}});
        break;
    case MPV_EVENT_GET_PROPERTY_REPLY: {
        Reply r{e.error, {}};
        const auto* p = static_cast<const mpv_event_property*>(e.data);
        if (e.error >= 0 && p && p->format == MPV_FORMAT_STRING && p->data)
            r.text = QString::fromUtf8(*static_cast<char**>(p->data));
        answer(e.reply_userdata, r);
        break;
    }
    case MPV_EVENT_HOOK: {
        // A stream is open and mpv is about to make its video output (see open).
        const auto* hook = static_cast<const mpv_event_hook*>(e.data);
        m_hook = hook->id;
        if (!m_videoAttached || m_videoReady || m_videoGone || m_stopSent) {
            continueHook();
            break;
        }
        QTimer::singleShot(kVideoWaitMs, this, [this, id = hook->id] {
            if (m_hook != id) return;
            qCWarning(lcPlayer) << "no video output after" << kVideoWaitMs << "ms; playing on without it";
            continueHook();
        });
        break;
    }
    case MPV_EVENT_PLAYBACK_RESTART:
        StreamSlot::firstPicture(this);
        m_restarted = true;
        release(m_restartWait);
        break;
    case MPV_EVENT_START_FILE:
        emit streamStarted();
        break;
    case MPV_EVENT_FILE_LOADED:
        m_loaded = true;
        m_finished = false;
        updatePlaybackState();
        armWatchdog();
        // The track list may have come before the file counted as loaded.
        applyLanguages();
        if (m_loadWait) {
            const quint64 id = *m_loadWait;
            m_loadWait.reset();
            answer(id, {});
        }
        break;
    case MPV_EVENT_END_FILE: {
        const auto* f = static_cast<const mpv_event_end_file*>(e.data);
        m_streamOpen = false;
        StreamSlot::ended(this);
        if (m_holdErrors && f && f->reason == MPV_END_FILE_REASON_ERROR) {
            // A first attempt that will be tried again: still loading, nothing reported yet.
            m_loaded = false;
            m_heldErrors << QString::fromUtf8(mpv_error_string(f->error));
            if (m_loadWait)
                answer(*std::exchange(m_loadWait, std::nullopt), {f->error < 0 ? f->error : -1, {}});
            break;
        }
        release(m_endWait);
        release(m_restartWait);
        if (m_reconnecting) {
            // An attempt that failed, or the old stream closed before the next one: the loop
            // goes on.
            m_loaded = false;
            if (f && f->reason == MPV_END_FILE_REASON_ERROR)
                m_lastLoss = QString::fromUtf8(mpv_error_string(f->error));
            if (m_loadWait) answer(*std::exchange(m_loadWait, std::nullopt), {-1, {}});
            break;
        }
        // A stream that was playing and broke off comes back. mpv knows a cut live stream's
        // length once it has all of it, so only the kind of stream tells a cut from an end.
        const bool cut = f && !m_stopSent &&
                         (f->reason == MPV_END_FILE_REASON_ERROR ||
                          (f->reason == MPV_END_FILE_REASON_EOF &&
                           (m_endless || (m_duration > 0 && m_exactPosition < m_duration - 3))));
        if (m_loaded && cut) {
            m_loaded = false;
            streamLost(f->reason == MPV_END_FILE_REASON_ERROR ? QString::fromUtf8(mpv_error_string(f->error))
                                                              : QStringLiteral("ended"));
            break;
        }
        m_finished = true;
        m_loaded = false;
        m_failed = (f && f->reason == MPV_END_FILE_REASON_ERROR && !m_stopSent);
        m_watchdog->stop();
        updatePlaybackState();
        int code = -1;
        if (m_failed) {
            code = f->error;
            report(QString::fromUtf8(mpv_error_string(f->error)));
        }
        if (m_loadWait) {
            const quint64 id = *m_loadWait;
            m_loadWait.reset();
            answer(id, {code < 0 ? code : -1, {}});
        }
        break;
    }
    case MPV_EVENT_LOG_MESSAGE: {
        const auto* m = static_cast<const mpv_event_log_message*>(e.data);
        if (m && m->log_level <= MPV_LOG_LEVEL_ERROR) {
            QString text = QString::fromUtf8(m->text).trimmed();
            const QString prefix = QString::fromUtf8(m->prefix);
            if (!prefix.isEmpty()) text = prefix + QStringLiteral(": ") + text;
            // A stream we stopped while it opened breaks off with errors of its own: not a
            // failure anyone needs to hear about. libmpv hands the decoding library's messages
            // of every core to the newest one, so those are only ours while we have a stream.
            const bool foreign = prefix.startsWith(QLatin1String("ffmpeg")) && !m_streamOpen;
            if (m_stopSent || foreign)
                qCDebug(lcPlayer) << "not reported:" << text;
            else if (m_holdErrors)
                m_heldErrors << text;
            else
                report(text);
        }
        break;
    }
    default:
        break;
    }
}

void MpvPlayer::togglePause() {
    setPause(!m_pause);
}

void MpvPlayer::setPause(bool p) {
    setString(QLatin1String(mpvprop::kPause), p ? QStringLiteral("yes") : QStringLiteral("no"));
}

void MpvPlayer::changeVolume(double v) {
    v = std::clamp(v, 0.0, 100.0);
    // Shown at once: a second step (two quick presses of ↓) starts from this one rather than
    // from what mpv last reported, and reports of earlier steps still on their way are not
    // shown over it.
    m_volumeTarget = v;
    if (v != m_volume) {
        m_volume = v;
        emit volumeChanged(v);
    }
    setNumber(QLatin1String(mpvprop::kVolume), v);
    if (m_muted && v > 0) setString(QLatin1String(mpvprop::kMute), QStringLiteral("no"));
}

void MpvPlayer::toggleMuted() {
    setString(QLatin1String(mpvprop::kMute), m_muted ? QStringLiteral("no") : QStringLiteral("yes"));
}

void MpvPlayer::skip(double seconds) {
    if (!m_seekable) return;
    command({QLatin1String(mpvcmd::kSeek), QString::number(seconds), QLatin1String(mpvcmd::kSeekRelative)});
}

void MpvPlayer::goTo(double seconds) {
    if (!m_seekable) return;
    command({QLatin1String(mpvcmd::kSeek), QString::number(std::max(0.0, seconds)),
             QLatin1String(mpvcmd::kSeekAbsolute)});
}

// ---- tracks ----

namespace {

QString nodeText(const mpv_node& n) {
    return n.format == MPV_FORMAT_STRING && n.u.string ? QString::fromUtf8(n.u.string) : QString();
}

// The codec's short name, as subscribers know the kinds of broadcast subtitles.
QString codecName(const QString& codec) {
    if (codec == QLatin1String("dvb_subtitle")) return QStringLiteral("DVB");
    if (codec == QLatin1String("dvb_teletext")) return QStringLiteral("Teletexto");
    return codec;
}

} // namespace

QString MpvPlayer::trackLabel(const QString& title, const QString& lang, const QString& codec) {
    QStringList parts;
    const QString language = TrackLanguage::displayName(lang);
    if (!title.trimmed().isEmpty()) parts << title.trimmed();
    if (!language.isEmpty() && language.compare(title.trimmed(), Qt::CaseInsensitive) != 0) parts << language;
    if (!codec.isEmpty()) parts << codecName(codec);
    return parts.isEmpty() ? QStringLiteral("Pista") : parts.join(QStringLiteral(" · "));
}

void MpvPlayer::setTracks(const mpv_node& list) {
    QList<Track> tracks;
    if (list.format == MPV_FORMAT_NODE_ARRAY && list.u.list) {
        for (int i = 0; i < list.u.list->num; ++i) {
            const mpv_node& t = list.u.list->values[i];
            if (t.format != MPV_FORMAT_NODE_MAP || !t.u.list) continue;
            Track track;
            for (int k = 0; k < t.u.list->num; ++k) {
                const QByteArray key(t.u.list->keys[k]);
                const mpv_node& v = t.u.list->values[k];
                if (key == "id" && v.format == MPV_FORMAT_INT64)
                    track.id = int(v.u.int64);
                else if (key == "type")
                    track.type = nodeText(v);
                else if (key == "title")
                    track.title = nodeText(v);
                else if (key == "lang")
                    track.lang = nodeText(v);
                else if (key == "codec")
                    track.codec = nodeText(v);
                else if (key == "selected" && v.format == MPV_FORMAT_FLAG)
                    track.selected = v.u.flag != 0;
            }
            if (track.id > 0 && (track.type == QLatin1String("audio") || track.type == QLatin1String("sub")))
                tracks << track;
        }
    }
    const auto same = [](const Track& a, const Track& b) {
        return a.id == b.id && a.type == b.type && a.title == b.title && a.lang == b.lang &&
               a.codec == b.codec && a.selected == b.selected;
    };
    if (std::equal(tracks.begin(), tracks.end(), m_tracks.begin(), m_tracks.end(), same)) return;
    m_tracks = std::move(tracks);
    emit tracksChanged();
    applyLanguages();
}

void MpvPlayer::presetLanguages() {
    // Known before the open, the remembered languages let mpv choose the tracks as it opens the
    // stream. Chosen only once the track list is in, a subtitle misses what the demuxer read
    // meanwhile: on a live stream the page just sent, and the next may be many seconds away.
    // mpv matches the codes literally, hence every form of each; applyLanguages below still
    // covers streams that name the language in yet another way. A track chosen by its number
    // (the menu, A and S) stays mpv's choice for every later file of the core and would win
    // over the language, so both go back to being chosen by it; "no subtitles" is chosen so.
    const std::optional<QString>& sub = TrackLanguage::subtitle;
    const auto forms = [](const std::optional<QString>& want) {
        return want ? TrackLanguage::forms(*want).join(u',') : QString();
    };
    setString(QLatin1String(mpvprop::kAlang), forms(TrackLanguage::audio));
    setString(QLatin1String(mpvprop::kAid), QStringLiteral("auto"));
    setString(QLatin1String(mpvprop::kSlang), forms(sub));
    setString(QLatin1String(mpvprop::kSid),
              sub && sub->isEmpty() ? QStringLiteral("no") : QStringLiteral("auto"));
}

void MpvPlayer::applyLanguages() {
    if (m_languagesApplied || m_tracks.isEmpty() || !m_loaded) return;
    m_languagesApplied = true;
    const auto pick = [this](const QString& type, const std::optional<QString>& want, const char* property) {
        if (!want) return;
        bool any = false;
        for (const Track& t : std::as_const(m_tracks)) {
            if (t.type != type) continue;
            any = any || t.selected;
            if (!want->isEmpty() && TrackLanguage::normalise(t.lang) == *want) {
                if (!t.selected) setString(QLatin1String(property), QString::number(t.id));
                return;
            }
        }
        // No subtitles was the choice: none shown, whatever the stream marks as its default.
        if (want->isEmpty() && any) setString(QLatin1String(property), QStringLiteral("no"));
    };
    pick(QStringLiteral("audio"), TrackLanguage::audio, mpvprop::kAid);
    pick(QStringLiteral("sub"), TrackLanguage::subtitle, mpvprop::kSid);
}

QVariantList MpvPlayer::audioTracks() const {
    QVariantList out;
    for (const Track& t : m_tracks)
        if (t.type == QLatin1String("audio"))
            out << QVariantMap{{"id", t.id},
                               {"label", trackLabel(t.title, t.lang, t.codec)},
                               {"lang", TrackLanguage::normalise(t.lang)},
                               {"selected", t.selected}};
    return out;
}

QVariantList MpvPlayer::subtitleTracks() const {
    QVariantList out;
    bool any = false;
    for (const Track& t : m_tracks)
        if (t.type == QLatin1String("sub")) {
            any = any || t.selected;
            out << QVariantMap{{"id", t.id},
                               {"label", trackLabel(t.title, t.lang, t.codec)},
                               {"lang", TrackLanguage::normalise(t.lang)},
                               {"selected", t.selected}};
        }
    out.prepend(QVariantMap{
        {"id", 0}, {"label", QStringLiteral("Sem legendas")}, {"lang", QString()}, {"selected", !any}});
    return out;
}

void MpvPlayer::selectAudio(int id) {
    for (const Track& t : std::as_const(m_tracks))
        if (t.type == QLatin1String("audio") && t.id == id) {
            setString(QLatin1String(mpvprop::kAid), QString::number(id));
            TrackLanguage::setAudio(t.lang);
            return;
        }
}

void MpvPlayer::selectSubtitle(int id) {
    if (id == 0) {
        setString(QLatin1String(mpvprop::kSid), QStringLiteral("no"));
        TrackLanguage::setNoSubtitles();
        return;
    }
    for (const Track& t : std::as_const(m_tracks))
        if (t.type == QLatin1String("sub") && t.id == id) {
            setString(QLatin1String(mpvprop::kSid), QString::number(id));
            TrackLanguage::setSubtitle(t.lang);
            return;
        }
}

void MpvPlayer::cycleAudio() {
    const QVariantList tracks = audioTracks();
    if (tracks.size() < 2) return;
    qsizetype at = 0;
    for (qsizetype i = 0; i < tracks.size(); ++i)
        if (tracks[i].toMap().value("selected").toBool()) at = i;
    selectAudio(tracks[(at + 1) % tracks.size()].toMap().value("id").toInt());
}

void MpvPlayer::cycleSubtitles() {
    const QVariantList tracks = subtitleTracks(); // "Sem legendas" first
    if (tracks.size() < 2) return;
    qsizetype at = 0;
    for (qsizetype i = 0; i < tracks.size(); ++i)
        if (tracks[i].toMap().value("selected").toBool()) at = i;
    selectSubtitle(tracks[(at + 1) % tracks.size()].toMap().value("id").toInt());
}

// ---- stream information ----

void MpvPlayer::refreshInfo() {
    if (!m_readingInfo) readInfo();
}

QCoro::Task<void> MpvPlayer::readInfo() {
    QPointer<MpvPlayer> self(this);
    m_readingInfo = true;
    const char* names[] = {mpvprop::kVideoCodec,   mpvprop::kVideoWidth,   mpvprop::kVideoHeight,
                           mpvprop::kEstimatedFps, mpvprop::kContainerFps, mpvprop::kVideoBitrate,
                           mpvprop::kAudioCodec,   mpvprop::kAudioBitrate, mpvprop::kFrameDrops,
                           mpvprop::kDecoderDrops};
    QHash<QString, QString> v;
    for (const char* name : names) {
        const Reply r = co_await read(QLatin1String(name));
        if (!self || r.code == kCancelled) co_return;
        if (r.ok()) v.insert(QLatin1String(name), r.text);
    }
    m_readingInfo = false;
    const auto value = [&v](const char* name) { return v.value(QLatin1String(name)); };
    QStringList lines;
    QString video = value(mpvprop::kVideoCodec).section(QLatin1Char(' '), 0, 0);
    if (!value(mpvprop::kVideoWidth).isEmpty() && !value(mpvprop::kVideoHeight).isEmpty())
        video += QStringLiteral(" · %1×%2").arg(value(mpvprop::kVideoWidth), value(mpvprop::kVideoHeight));
    // The stream's own rate; what the filters put out (deinterlacing doubles it) only when the
    // stream does not say.
    QString fps = value(mpvprop::kContainerFps);
    if (fps.isEmpty()) fps = value(mpvprop::kEstimatedFps);
    if (!fps.isEmpty())
        video += QStringLiteral(" · %1 imagens/s").arg(QString::number(fps.toDouble(), 'f', 1));
    lines << QStringLiteral("Vídeo: ") + (video.isEmpty() ? QStringLiteral("—") : video);
    lines << QStringLiteral("Áudio: ") +
                 (value(mpvprop::kAudioCodec).isEmpty() ? QStringLiteral("—") : value(mpvprop::kAudioCodec));
    // mpv gives bit rates as it would print them ("295 kbps"), or as a plain number.
    const auto bitsPerSecond = [](const QString& text) {
        const QString number = text.section(QLatin1Char(' '), 0, 0);
        const QString unit = text.section(QLatin1Char(' '), 1, 1).toLower();
        const double scale = unit.startsWith(QLatin1Char('m'))   ? 1e6
                             : unit.startsWith(QLatin1Char('k')) ? 1e3
                                                                 : 1;
        return number.toDouble() * scale;
    };
    const double bits =
        bitsPerSecond(value(mpvprop::kVideoBitrate)) + bitsPerSecond(value(mpvprop::kAudioBitrate));
    lines << QStringLiteral("Débito: ") +
                 (bits > 0 ? QStringLiteral("%1 kbit/s").arg(qRound(bits / 1000)) : QStringLiteral("—"));
    const int dropped = value(mpvprop::kFrameDrops).toInt() + value(mpvprop::kDecoderDrops).toInt();
    lines << QStringLiteral("Imagens perdidas: %1").arg(dropped);
    // The host only: a stream address may carry the account's user name and password in its
    // path or query.
    const QString host = QUrl(m_url).host();
    lines << QStringLiteral("Servidor: ") + (host.isEmpty() ? QStringLiteral("—") : host);
    if (lines != m_infoLines) {
        m_infoLines = lines;
        emit infoChanged();
    }
}
