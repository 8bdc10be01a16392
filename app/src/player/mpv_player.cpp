#include "player/mpv_player.h"
#include "core/log.h"

#include "core/config.h"
#include "player/mpv_names.h"
#include "player/stream_slot.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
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
    option(mpvprop::kTerminal, "no");
    option(mpvprop::kInputDefaultBindings, "no");
    option(mpvprop::kInputVoKeyboard, "no");
    option(mpvprop::kVo, "libmpv");
    // Decoding stays mpv's default (software) unless the screen sets `hwdec`; no GPU decoder
    // interop is probed for drawing either (on PCs without one it only costs start-up time).
    option(mpvprop::kGpuHwdecInterop, "no");
    option(mpvprop::kKeepOpen, "yes");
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
    for (Observed id : {Observed::Pause, Observed::Mute, Observed::TimePos, Observed::Duration,
                        Observed::Seekable, Observed::PausedForCache, Observed::EofReached})
        observe(id);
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
        const Reply r = co_await waitAtMost(m_streamWait, int(left));
        if (!self || m_closing || r.code == kCancelled) co_return false;
    }
    // A closing player never takes the slot: it would hold it past its own end.
    if (m_closing) co_return false;
    StreamSlot::take(this);
    co_return true;
}

QCoro::Task<bool> MpvPlayer::open(QString url) {
    QPointer<MpvPlayer> self(this);
    qCInfo(lcPlayer) << "open asked";
    if (m_videoAttached && !m_videoReady) {
        const Reply video = co_await waitAtMost(m_videoWait, kVideoWaitMs, [] {
            qCWarning(lcPlayer) << "no video output after" << kVideoWaitMs << "ms; opening anyway";
        });
        // Cancelled when the player closed meanwhile: nothing is opened on a closing core.
        if (!self || video.code == kCancelled) co_return false;
    }
    bool loaded = false;
    bool mayRetry = false;
    for (int attempt = 0; attempt < (mayRetry ? 2 : 1); ++attempt) {
        if (attempt > 0) {
            qCInfo(lcPlayer) << "refused right after the previous stream closed; trying again:"
                             << m_heldErrors.join(QStringLiteral(" | "));
            m_heldErrors.clear();
            if (!co_await delay(kRetryDelayMs) || !self) co_return false;
        }
        // A player whose view is gone (clicked past while it waited) asks for no stream.
        if (m_videoGone || !co_await takeStream() || !self) co_return false;
        if (m_videoGone) {
            StreamSlot::release(this);
            co_return false;
        }
        // A stream of ours closed a moment ago: the server may not have seen that yet.
        if (attempt == 0) mayRetry = StreamSlot::freedWithin(kRetryWindowMs);
        m_holdErrors = mayRetry && attempt == 0;
        const quint64 id = ++m_nextId;
        m_loadWait = id;
        auto wait = waitFor(id);
        QByteArray u = url.toUtf8();
        const char* argv[] = {mpvcmd::kLoadfile, u.constData(), nullptr};
        const int e = mpv_command_async(m_mpv.get(), 0, argv);
        if (e < 0) {
            m_loadWait.reset();
            m_waits.remove(id);
            m_holdErrors = false;
            emit errorReported(QString::fromUtf8(mpv_error_string(e)));
            co_return false;
        }
        qCInfo(lcPlayer) << "stream asked for";
        m_streamOpen = true;
        m_stopSent = false;
        StreamSlot::opening();
        const Reply r = co_await wait;
        if (!self || r.code == kCancelled) co_return false;
        loaded = r.code == 0;
        if (loaded || m_stopSent) break;
    }
    if (m_holdErrors) {
        // The first attempt was the last one (it loaded, or it was stopped): what it held is
        // reported after all.
        m_holdErrors = false;
        const QStringList held = std::exchange(m_heldErrors, {});
        for (const QString& message : held)
            emit errorReported(message);
    }
    co_return loaded;
}

void MpvPlayer::videoAttached() {
    m_videoAttached = true;
}

void MpvPlayer::videoInWindow(bool inWindow) {
    m_videoGone = !inWindow;
    if (m_videoGone) release(m_videoWait);
}

void MpvPlayer::videoReady() {
    if (m_videoReady) return;
    m_videoReady = true;
    qCInfo(lcPlayer) << "video output ready";
    emit videoReadyChanged();
    release(m_videoWait);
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

void MpvPlayer::liveEnded() {
    m_liveEndReported = true;
    m_finished = true;
    m_failed = true;
    updatePlaybackState();
    emit errorReported(QString::fromLatin1(kLiveEnded));
}

void MpvPlayer::updatePlaybackState() {
    PlaybackState s;
    if (m_finished)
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
            // the server having closed it, never the end of the programme.
            if (flag && m_endless && m_loaded && !m_stopSent && !m_finished) liveEnded();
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
    case MPV_EVENT_PLAYBACK_RESTART:
        StreamSlot::firstPicture(this);
        break;
    case MPV_EVENT_FILE_LOADED:
        m_loaded = true;
        m_finished = false;
        m_liveEndReported = false;
        updatePlaybackState();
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
        // mpv knows a cut live stream's length once it has all of it, so only the kind of
        // stream tells a cut from an end.
        // liveEnded() may have said it already, while the stream rested on its last picture.
        const bool reported = std::exchange(m_liveEndReported, false);
        const bool cutShort =
            m_endless && f && f->reason == MPV_END_FILE_REASON_EOF && !m_stopSent && !reported;
        m_finished = true;
        m_loaded = false;
        m_failed = (f && f->reason == MPV_END_FILE_REASON_ERROR && !m_stopSent) || cutShort || reported;
        updatePlaybackState();
        int code = -1;
        if (m_failed && !reported) {
            code = f->error;
            emit errorReported(cutShort ? QString::fromLatin1(kLiveEnded)
                                        : QString::fromUtf8(mpv_error_string(f->error)));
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
                emit errorReported(text);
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
