#include "player/stream_slot.h"

#include "core/log.h"
#include "player/mpv_player.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <mpv/client.h>
#include <mutex>

MpvPlayer* StreamSlot::s_holder = nullptr;
QHash<QString, int> StreamSlot::s_lags;
int StreamSlot::s_closing = 0;
QList<QPointer<MpvPlayer>> StreamSlot::s_waiting;

namespace {

std::atomic<int> g_cores{0};
QElapsedTimer g_lastFreed; // when a stream of ours last closed (GUI thread only)

// A core's teardown (joining its threads, closing audio) is heavy; while a new stream is
// opening it would compete with it for the processor, so it waits for that open to show its
// first picture, or `kTeardownWaitMs` at most.
constexpr int kTeardownWaitMs = 4000;
std::mutex g_teardownMutex;
QList<mpv_handle*> g_teardowns;     // waiting cores
std::atomic<bool> g_opening{false}; // written on the GUI thread only

// The players' own workers for closing streams and tearing cores down: both block for a while
// (up to a few seconds, or while mpv joins its threads), and on Qt's shared pool they would hold
// back the catalogue decoding and the search that run there. At the process's end the pool
// waits for its work; what that work lets go meanwhile is torn down in place, as nothing may be
// handed to a pool that is being destroyed.
std::atomic<bool> g_poolClosing{false};
struct CorePool {
    QThreadPool pool;
    ~CorePool() {
        g_poolClosing = true;
        pool.waitForDone();
    }
};
Q_GLOBAL_STATIC(CorePool, g_corePool)

void tearDown(mpv_handle* h) {
    // Shutting a core down joins its threads (demuxer, audio): never on the GUI or render
    // thread, where it would cost a frame or more. Only at the very end of the process, when
    // the pool is closing or gone, is it done here.
    QThreadPool* pool = StreamSlot::workers();
    if (!pool) {
        mpv_terminate_destroy(h);
        --g_cores;
        return;
    }
    pool->start([h] {
        mpv_terminate_destroy(h);
        --g_cores;
    });
}

void tearDownWaiting() {
    QList<mpv_handle*> cores;
    {
        std::lock_guard lock(g_teardownMutex);
        cores = std::exchange(g_teardowns, {});
    }
    for (mpv_handle* h : cores)
        tearDown(h);
}

void destroyCore(mpv_handle* h) {
    // The last owner may be the render thread's renderer, so the waiting list has a lock.
    auto* app = QCoreApplication::instance();
    if (!app || !g_opening) return tearDown(h);
    {
        std::lock_guard lock(g_teardownMutex);
        g_teardowns.append(h);
    }
    // Cores still waiting when the application goes are torn down then, never left behind.
    static const bool atExit = [] {
        qAddPostRoutine(tearDownWaiting);
        return true;
    }();
    (void)atExit;
    QMetaObject::invokeMethod(
        app, [] { QTimer::singleShot(kTeardownWaitMs, QCoreApplication::instance(), tearDownWaiting); },
        Qt::QueuedConnection);
}

} // namespace

std::shared_ptr<mpv_handle> StreamSlot::adopt(mpv_handle* core) {
    ++g_cores;
    return std::shared_ptr<mpv_handle>(core, destroyCore);
}

int StreamSlot::liveCores() {
    return g_cores.load();
}

QThreadPool* StreamSlot::workers() {
    CorePool* p = g_poolClosing ? nullptr : g_corePool();
    return p ? &p->pool : nullptr;
}

MpvPlayer* StreamSlot::holder() {
    return s_holder;
}

void StreamSlot::take(MpvPlayer* p) {
    s_holder = p;
}

void StreamSlot::wait(MpvPlayer* p) {
    s_waiting.append(p);
}

int StreamSlot::held() {
    return (s_holder ? 1 : 0) + s_closing;
}

bool StreamSlot::busyFor(const MpvPlayer* p) {
    return (s_holder && s_holder != p) || s_closing > 0;
}

bool StreamSlot::freedWithin(int ms) {
    return g_lastFreed.isValid() && g_lastFreed.elapsed() < ms;
}

QElapsedTimer StreamSlot::sinceFreed() {
    return g_lastFreed;
}

namespace {
QString serverOf(const QString& url) {
    const QUrl u(url);
    return u.scheme() + QStringLiteral("://") + u.host() + QLatin1Char(':') + QString::number(u.port(0));
}
// A lag past this is no lag but a server that refuses for other reasons: not waited for.
constexpr int kMaxLagMs = 2000;
} // namespace

void StreamSlot::learnLag(const QString& url, int afterCloseMs) {
    if (afterCloseMs <= 0 || afterCloseMs > kMaxLagMs) return;
    int& lag = s_lags[serverOf(url)];
    if (afterCloseMs > lag) {
        lag = afterCloseMs;
        qCInfo(lcPlayer) << "the stream server counts a closed stream for up to" << lag << "ms";
    }
}

int StreamSlot::learnedLag(const QString& url) {
    return s_lags.value(serverOf(url));
}

int StreamSlot::lagLeft(const QString& url) {
    const int lag = learnedLag(url);
    if (lag <= 0 || !g_lastFreed.isValid()) return 0;
    // The lag was measured from our side: from when mpv reported the close (the connection
    // itself closes up to some tens of ms before or after that) to when the attempt that got in
    // was sent (its handshake reaching the server 20-100 ms later). Both move from one open to
    // the next, so the margin covers their spread; with a tenth it did not on a loaded PC.
    const int withMargin = lag + std::max(50, lag / 4);
    return int(std::max<qint64>(0, withMargin - g_lastFreed.elapsed()));
}

void StreamSlot::forgetLags() {
    s_lags.clear();
}

void StreamSlot::opening() {
    g_opening = true;
}

void StreamSlot::firstPicture(MpvPlayer* p) {
    // The first picture is on its way: cores of earlier players may now be torn down.
    if (s_holder == p && g_opening.exchange(false)) tearDownWaiting();
}

void StreamSlot::ended(MpvPlayer* p) {
    if (s_holder != p) return;
    s_holder = nullptr;
    if (g_opening.exchange(false)) tearDownWaiting();
    markFreed();
}

void StreamSlot::release(MpvPlayer* p) {
    if (s_holder != p) return;
    s_holder = nullptr;
    wakeWaiting();
}

void StreamSlot::leave(MpvPlayer* p, std::shared_ptr<mpv_handle> core, bool streamOpen, int closeWaitMs) {
    s_waiting.removeAll(QPointer<MpvPlayer>(p));
    s_waiting.removeAll(QPointer<MpvPlayer>());
    if (s_holder != p) return;
    s_holder = nullptr;
    g_opening = false;
    if (!streamOpen) return wakeWaiting();
    // Its connection is still open until mpv has stopped: the next open waits for that. The
    // stop was sent; a worker waits for mpv to report the file closed (its end comes after its
    // demuxer and connection are closed), then frees the slot on the GUI thread.
    QThreadPool* pool = workers();
    if (!pool) return; // the process is ending: the core goes with `core`
    ++s_closing;
    pool->start([core = std::move(core), closeWaitMs]() mutable {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < closeWaitMs) {
            mpv_event* e = mpv_wait_event(core.get(), 0.05);
            if (e->event_id == MPV_EVENT_END_FILE || e->event_id == MPV_EVENT_SHUTDOWN) break;
        }
        // The core goes from here: its last owner may now be this worker.
        auto* app = QCoreApplication::instance();
        if (!app) return;
        QMetaObject::invokeMethod(
            app,
            [core = std::move(core)]() mutable {
                core.reset();
                --s_closing;
                markFreed();
            },
            Qt::QueuedConnection);
    });
}

void StreamSlot::markFreed() {
    g_lastFreed.start();
    wakeWaiting();
}

void StreamSlot::wakeWaiting() {
    // Every waiting player looks again; the first to run takes the stream, and one that finds
    // it taken stops that one in turn (the newest request wins).
    const QList<QPointer<MpvPlayer>> waiting = std::exchange(s_waiting, {});
    for (const QPointer<MpvPlayer>& p : waiting) {
        if (p) p->slotFreed();
    }
}
