// Leitor: one libmpv player. Everything is asynchronous: the GUI thread never blocks on mpv
// (a blocking call while the render thread draws can deadlock), so properties are observed and
// cached from events, writes and commands are sent with the async calls and awaited as
// coroutines, and mpv's wakeups are turned into a queued drain of its event queue.
//
// The mpv core is shared with the video item's renderer (the render context must be freed
// before the core goes), so the handle is reference counted; the last owner destroys the core
// on a worker thread, where its shutdown cannot stall a frame.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <algorithm>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

struct mpv_handle;
struct mpv_event;
struct mpv_node;
namespace mpvprop {
enum class Observed : std::uint64_t; // player/mpv_names.h
}

class MpvPlayer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Criado pelo ecrã do leitor.")
    Q_PROPERTY(bool pause READ pause NOTIFY pauseChanged)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY mutedChanged)
    // Seconds. Changes at most once per whole second of playback (or on a jump), which is all
    // the controls show, so a playing stream does not redraw the page 60 times a second.
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(bool seekable READ seekable NOTIFY seekableChanged)
    Q_PROPERTY(PlaybackState playbackState READ playbackState NOTIFY playbackStateChanged)
    // Read-only views of playbackState: Playing, Loading and Failed.
    Q_PROPERTY(bool playing READ playing NOTIFY playbackStateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY playbackStateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY playbackStateChanged)
    // A stream that broke off is being opened again (the state says Loading meanwhile).
    Q_PROPERTY(bool reconnecting READ reconnecting NOTIFY reconnectingChanged)
    // The tracks as the menu lists them: maps of id, label ("title · language · codec"),
    // lang (normalised) and selected. Subtitles start with "Sem legendas" (id 0).
    Q_PROPERTY(QVariantList audioTracks READ audioTracks NOTIFY tracksChanged)
    Q_PROPERTY(QVariantList subtitleTracks READ subtitleTracks NOTIFY tracksChanged)
    // What the information panel shows, one line each (see refreshInfo).
    Q_PROPERTY(QStringList infoLines READ infoLines NOTIFY infoChanged)

  public:
    // What the player is doing. A new player is Loading: it exists to open one stream, and the
    // page shows that it is on its way from the start.
    enum class PlaybackState {
        Idle,    // the stream ended or was stopped without an error
        Loading, // opening, or waiting for data
        Playing, // loaded, not paused, not waiting for data
        Paused,  // loaded and paused, not waiting for data
        Failed,  // the stream could not be played (it failed to open, or broke off with an error)
    };
    Q_ENUM(PlaybackState)

    // Options every player gets before it starts, after the built-in ones. The product sets
    // none; tests use {"vo","null"},{"ao","null"} so nothing is drawn or heard.
    static QList<std::pair<QString, QString>> extraOptions;
    // How many mpv cores exist right now (the item's renderer may keep one a moment longer).
    static int liveCores();
    // How many awaited replies are held right now, answered or not: each belongs to a suspended
    // or finishing coroutine, so none may outlive its player.
    static int liveWaits();

    // The answer to an async write, command or read: mpv's error code (0 = success) and, for a
    // read, the value as text.
    struct Reply {
        int code = 0;
        QString text;
        bool ok() const { return code >= 0; }
    };

    explicit MpvPlayer(QObject* parent = nullptr);
    // Stops playback at once and finishes every coroutine awaiting this player, cancelled
    // (reply error < 0), before returning; the core itself goes when its last owner lets go.
    ~MpvPlayer() override;

    std::shared_ptr<mpv_handle> core() const { return m_mpv; }

    bool pause() const { return m_pause; }
    double volume() const { return m_volume; }
    bool muted() const { return m_muted; }
    double position() const { return m_position; }
    double duration() const { return m_duration; }
    bool seekable() const { return m_seekable; }
    bool loaded() const { return m_loaded; }
    PlaybackState playbackState() const { return m_playbackState; }
    bool playing() const { return m_playbackState == PlaybackState::Playing; }
    bool loading() const { return m_playbackState == PlaybackState::Loading; }
    bool failed() const { return m_playbackState == PlaybackState::Failed; }
    // Exact (not rate-limited) position, for the resume saves.
    double exactPosition() const { return m_exactPosition; }

    // Async property writes and reads; the reply comes from mpv's event queue.
    QCoro::Task<Reply> setString(QString name, QString value);
    QCoro::Task<Reply> setNumber(QString name, double value);
    QCoro::Task<Reply> read(QString name);
    QCoro::Task<Reply> command(QStringList args);
    // Opens `url` (playback starts by itself) and completes when it is loaded (true) or failed
    // to load (false). The stream is asked for at once, while an attached video item may still
    // be making its renderer: mpv connects, reads and probes meanwhile and stops before it makes
    // its video output (the "on_preloaded" hook) until the renderer is ready, at most
    // `kVideoWaitMs` from there, after which it goes on without one.
    //
    // One stream at a time in the whole program: most accounts allow a single stream, and the
    // server refuses a second one while the first is still connected. Before its request goes
    // out, the player that holds the stream is stopped and its connection closed (a player
    // that went away has its core stopped on a worker); the open waits for that, at most
    // `kStreamWaitMs`. A failure within `kRetryWindowMs` of such a close is most likely the
    // server still counting the old connection: it is tried again after `kRetryDelayMs`, then
    // twice as long each time, while within that window; only the last failure is reported.
    // The attempt let in after such refusals teaches the slot the server's lag, which later
    // opens wait for after a close (StreamSlot::lagLeft) instead of being refused.
    //
    // Called again on a player with a stream (a zap), the stream open is closed first and
    // the new one replaces it on the same core; an open still under way gives up (false).
    QCoro::Task<bool> open(QString url);
    static constexpr int kVideoWaitMs = 3000;
    static constexpr int kStreamWaitMs = 2000;
    static constexpr int kRetryWindowMs = 3000;
    // Retries after such a refusal: every 40 ms at first, so the attempt that is let in tells
    // the server's lag closely (see StreamSlot::learnLag), then twice as long each time.
    static constexpr int kRetryDelayMs = 40;
    static constexpr int kRetries = 10;
    static int retryDelayMs(int attempt) { return kRetryDelayMs << std::clamp(attempt - 5, 0, 4); }
    // Streams held right now: players with one open or opening, plus cores still closing one.
    static int streamsHeld();
    // A live channel has no end of its own: when its stream ends anyway (the server closed it)
    // it is opened again, never left as a frozen picture. Set before open(); a catch-up
    // programme is not endless.
    void setEndless(bool endless) { m_endless = endless; }

    // Streams that come back. A stream that was playing and breaks off (a live channel that
    // ends, a film cut short, an error), stalls (no new position for kStallMs while not paused:
    // a silent connection, a live playlist that stopped moving) or goes quiet for
    // kNetworkTimeoutS is opened again, the same address, a film at the position it stopped:
    // after firstDelayMs, then twice as long each time up to maxDelayMs apart. Once giveUpMs
    // passed since it broke off without it coming back, it fails with kGaveUp, the one error
    // reported for the whole episode; the errors of the attempts are only logged.
    struct ReconnectPolicy {
        int firstDelayMs = 500;
        int maxDelayMs = 30000;
        int giveUpMs = 120000;
    };
    void setReconnectPolicy(const ReconnectPolicy& p) { m_policy = p; }
    const ReconnectPolicy& reconnectPolicy() const { return m_policy; }
    // The wait before attempt `n` (0 = the first).
    static int backoffMs(const ReconnectPolicy& p, int n);
    static constexpr int kStallMs = 5000;
    static constexpr int kNetworkTimeoutS = 5;
    // Playing this long after coming back ends the episode: a later break starts afresh.
    static constexpr int kSteadyMs = 15000;
    // Errors of a playing stream wait this long before they are reported: if the stream is
    // being lost meanwhile, they belong to that episode. A cut connection says so at once, but
    // the player notices only once it has played what it held (a live stream sends seconds
    // ahead), so the wait is longer than anything it may hold.
    static constexpr int kErrorHoldMs = 30000;
    static constexpr const char* kGaveUp = "stream lost, reconnecting gave up";
    bool reconnecting() const { return m_reconnecting; }
    // "Tentar de novo": a failed stream is opened again, with a whole new give-up window.
    Q_INVOKABLE void retry();

    // Tracks. Choosing one remembers its language (TrackLanguage) for later streams, and each
    // new stream picks the remembered languages where it has them.
    QVariantList audioTracks() const;
    QVariantList subtitleTracks() const;
    Q_INVOKABLE void selectAudio(int id);
    Q_INVOKABLE void selectSubtitle(int id); // 0: none
    Q_INVOKABLE void cycleAudio();
    Q_INVOKABLE void cycleSubtitles(); // none, each track, none again
    // "Título · Português · aac": the parts the track has.
    static QString trackLabel(const QString& title, const QString& lang, const QString& codec);

    // Stream information: reads codec, size, frame rate, bit rate and dropped frames again and
    // sets infoLines; the address shows only by its host.
    Q_INVOKABLE void refreshInfo();
    QStringList infoLines() const { return m_infoLines; }
    QString url() const { return m_url; }

    // Controls (fire and forget).
    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void setPause(bool p);
    Q_INVOKABLE void changeVolume(double v); // clamped to 0..100
    Q_INVOKABLE void toggleMuted();
    Q_INVOKABLE void skip(double seconds); // relative
    Q_INVOKABLE void goTo(double seconds); // absolute

    // The video item: attached when it is created, ready once its render context exists.
    void videoAttached();
    void videoReady();
    // The attached video item left its window (nothing opened then could be shown) or came
    // back to one.
    void videoInWindow(bool inWindow);

  signals:
    void pauseChanged();
    void volumeChanged(double volume);
    void mutedChanged();
    void positionChanged();
    void durationChanged();
    void seekableChanged();
    void playbackStateChanged();
    // An error the player reported (an error log line, or a stream that failed to load).
    void errorReported(const QString& message);
    void videoReadyChanged();
    void reconnectingChanged();
    void tracksChanged();
    void infoChanged();
    // mpv began opening a stream (the first one, or the one a zap replaced it with).
    void streamStarted();

  private:
    struct Wait;
    class Await;
    friend class Await;

    void drain();
    void handle(const mpv_event& e);
    Await waitFor(quint64 id);
    void answer(quint64 id, Reply r);
    void resumeReady();
    void setDataWait(bool v);
    void observe(mpvprop::Observed id);
    // Waits until no other player holds a stream, stopping the one that does; false when this
    // player closed meanwhile.
    QCoro::Task<bool> takeStream();
    // Sends "stop" when a stream is open; its end (MPV_EVENT_END_FILE) frees the slot.
    void stopStream();
    // Lets mpv go on from a held "on_preloaded" call (see open).
    void continueHook();
    // A wait ended by release(pending) (the event it stands for) or by a timer after `ms`,
    // which runs `onTimeout` first; the player's closing cancels it like any other.
    Await waitAtMost(std::optional<quint64>& pending, int ms, std::function<void()> onTimeout = {});
    void release(std::optional<quint64>& pending);
    // A timed pause that the player's closing cancels (false then).
    QCoro::Task<bool> delay(int ms);
    // The stream slot freed up: a waiting open looks again.
    void slotFreed();
    friend class StreamSlot;
    // Takes the slot and sends the file to mpv (from `startAt` seconds when given), once more
    // when a just-closed stream may still be counted; true once it loaded.
    QCoro::Task<bool> load(std::optional<double> startAt);
    // The stream broke off or stalled: the reconnect episode starts (or goes on).
    void streamLost(const QString& why);
    QCoro::Task<void> reconnectLoop();
    void giveUp();
    void armWatchdog();
    // An error of ours: reported now, held while a playing stream may be being lost, or only
    // logged during a reconnect.
    void report(const QString& text);
    void flushHeldPlayingErrors();
    void setTracks(const mpv_node& list);
    void presetLanguages();
    void applyLanguages();
    QCoro::Task<void> readInfo();
    // Derives the state from what mpv reported (loaded, ended, failed, paused, waiting for
    // data, reconnecting) and announces it when it changed.
    void updatePlaybackState();

    std::shared_ptr<mpv_handle> m_mpv;
    quint64 m_nextId = 1000;
    QHash<quint64, std::shared_ptr<Wait>> m_waits;
    QList<std::shared_ptr<Wait>> m_ready; // answered, their coroutines not yet resumed
    bool m_closing = false;
    std::optional<quint64> m_loadWait; // the wait of `abrir`, answered by load events
    std::optional<quint64> m_hook;     // mpv's "on_preloaded" call, held until the video output is ready
    bool m_hookAdded = false;
    bool m_observedVolume = false;

    bool m_pause = false;
    double m_volume = 100;
    std::optional<double> m_volumeTarget; // the last step asked for, until mpv reports it
    bool m_muted = false;
    double m_position = 0;
    double m_exactPosition = 0;
    double m_duration = 0;
    bool m_seekable = false;
    bool m_loaded = false;
    bool m_finished = false;
    bool m_failed = false; // how the stream ended, when it has
    bool m_dataWait = false;
    PlaybackState m_playbackState = PlaybackState::Loading;
    bool m_streamOpen = false; // a file was sent to mpv and has not ended yet
    bool m_stopSent = false;
    bool m_holdErrors = false; // a first attempt that may be retried: its errors wait
    bool m_endless = false;
    QString m_url;
    ReconnectPolicy m_policy;
    bool m_reconnecting = false;
    bool m_reconnectRunning = false; // reconnectLoop is on its way
    int m_attempt = 0;
    QElapsedTimer m_episode;      // since the stream broke off, while it has not played steadily since
    QTimer* m_watchdog = nullptr; // single shot, restarted by every new position
    QTimer* m_steady = nullptr;   // single shot, from the picture coming back
    QTimer* m_errorHold = nullptr;
    QStringList m_playingErrors;
    QString m_lastLoss;
    std::optional<double> m_reopenAt;     // a film's position when it broke off
    std::optional<quint64> m_endWait;     // a stop waiting for the stream's end
    std::optional<quint64> m_restartWait; // a reopened stream waiting for its first picture
    bool m_restarted = false;

    struct Track {
        int id = 0;
        QString type, title, lang, codec;
        bool selected = false;
    };
    QList<Track> m_tracks;
    bool m_languagesApplied = false; // the remembered languages were tried on this stream
    QStringList m_infoLines;
    bool m_readingInfo = false;
    QStringList m_heldErrors;
    std::optional<quint64> m_streamWait;
    std::optional<quint64> m_delayWait;
    bool m_videoAttached = false;
    bool m_videoReady = false;
    bool m_videoGone = false;
    quint64 m_openGeneration = 0; // the newest open(); older ones give up at their next step
    qint64 m_attemptSent = 0;     // ms from the last close to this attempt's request
};
