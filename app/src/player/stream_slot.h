// The program's one stream, and the lifetime of mpv cores.
//
// Most accounts allow a single stream, and the server refuses a second one while the first is
// still connected, so the whole program holds at most one: the slot names the player that has
// a stream open or opening, counts the cores of players already gone whose stream is still
// being stopped, and wakes the players waiting for both to clear. Everything here runs on the
// GUI thread, except a core's teardown, which runs on the players' own workers.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <memory>

struct mpv_handle;
class MpvPlayer;
class QThreadPool;

class StreamSlot {
  public:
    // ---- cores ----
    // The shared owner of a new core: when its last owner lets go (possibly the render thread),
    // the core is torn down on a worker, after the stream being opened shows its first picture
    // (or a few seconds at most), so the teardown never competes with it.
    static std::shared_ptr<mpv_handle> adopt(mpv_handle* core);
    // Cores that exist right now (torn down ones excluded).
    static int liveCores();
    // The players' own workers for blocking work on cores; null once the process is ending.
    static QThreadPool* workers();

    // ---- the stream ----
    static MpvPlayer* holder();
    static void take(MpvPlayer* p);
    // The holder never sent its stream to mpv: it steps aside without waking anyone.
    static void giveWay() { s_holder = nullptr; }
    // Players whose open waits for the slot; each is woken (see MpvPlayer::slotFreed) when a
    // stream closes, and looks again.
    static void wait(MpvPlayer* p);
    // Streams held right now: the holder's plus those still closing.
    static int held();
    // Whether anything holds or is closing a stream other than `p`.
    static bool busyFor(const MpvPlayer* p);
    // A stream of ours closed within the last `ms`.
    static bool freedWithin(int ms);
    // Since the last stream of ours closed (invalid when none has).
    static QElapsedTimer sinceFreed();

    // ---- the server's lag ----
    // A streaming server notices a closed connection only when its next write to it fails, so
    // for a while after our close it still counts the old stream and refuses a new one. When an
    // open was refused and a later attempt let in, `afterCloseMs` (from the close to that
    // attempt) bounds the lag of the server of `url` (its scheme, host and port): the
    // longest seen is kept for the run.
    static void learnLag(const QString& url, int afterCloseMs);
    // How long an open of `url` should still wait after the last close: the learned lag less
    // the time already gone since (0 without one).
    static int lagLeft(const QString& url);
    static int learnedLag(const QString& url);
    static void forgetLags(); // tests

    // The holder sent its stream to mpv; its first picture (or its end) lets waiting teardowns go.
    static void opening();
    static void firstPicture(MpvPlayer* p);
    // `p`'s stream ended: its demuxer and connection are closed, the next stream may go.
    static void ended(MpvPlayer* p);
    // `p` gives the slot up before its stream went out (its view went away).
    static void release(MpvPlayer* p);
    // `p` is being destroyed. With its stream still open, the core is stopped on a worker and
    // the slot stays counted as closing until mpv reports the stream closed.
    static void leave(MpvPlayer* p, std::shared_ptr<mpv_handle> core, bool streamOpen, int closeWaitMs);

  private:
    static void wakeWaiting();
    static void markFreed();

    static QHash<QString, int> s_lags;
    static MpvPlayer* s_holder;
    static int s_closing;
    static QList<QPointer<MpvPlayer>> s_waiting;
};
