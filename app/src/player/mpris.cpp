#include "player/mpris.h"

#ifndef Q_OS_WIN
#include "core/log.h"
#include "core/rede.h"
#include "core/statefile.h"
#include "player/player_screen.h"
#include "services/brand.h"
#include "services/palco.h"
#include "services/som.h"
#include "shell/app_exit.h"
#include "shell/session_bus.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

// The player screens alive, oldest first, each with the track number the desktop knows it by.
struct Screen {
    QPointer<PlayerScreenState> state;
    quint64 track = 0;
};
QList<Screen> g_screens;
quint64 g_nextTrack = 1;

class Service;
QPointer<Service> g_service; // owned by the application object once started

const Screen* controlledScreen() {
    const Screen* inlineOne = nullptr;
    for (auto it = g_screens.crbegin(); it != g_screens.crend(); ++it) {
        if (!it->state) continue;
        if (!it->state->inlineMode()) return &*it;
        if (!inlineOne) inlineOne = &*it;
    }
    return inlineOne;
}

// How the desktop tells one player screen's stream from the next.
QString trackPath(quint64 track) {
    return QStringLiteral("/pt/teluma/Teluma/track/%1").arg(track);
}

QString artPath(const QString& remote) {
    return mpris::artFolder() + QLatin1Char('/') +
           QString::fromLatin1(QCryptographicHash::hash(remote.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// Keeps the newest pictures only: the folder holds what recent streams showed, not a library.
void pruneArt() {
    QDir dir(mpris::artFolder());
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Time);
    for (qsizetype i = mpris::kArtKept; i < files.size(); ++i)
        QFile::remove(files.at(i).absoluteFilePath());
}

// What the service publishes and what the desktop calls, over the screen it follows. The two
// adaptors below are its faces on the bus.
class Service : public QObject {
    Q_OBJECT
  public:
    explicit Service(std::function<void()> raise)
        : QObject(QCoreApplication::instance()), m_raise(std::move(raise)) {
        m_flush.setSingleShot(true);
        // Changes come in bursts (state, duration, seekability): one signal per event loop pass.
        m_flush.setInterval(0);
        connect(&m_flush, &QTimer::timeout, this, &Service::flush);
    }

    std::optional<QDBusConnection> bus;

    // The screen to follow may have changed.
    void follow() {
        const Screen* s = controlledScreen();
        PlayerScreenState* now = s ? s->state.data() : nullptr;
        if (now != m_current) {
            for (const auto& c : m_links)
                disconnect(c);
            m_links.clear();
            m_current = now;
            m_stopped = false;
            m_seekTarget.reset();
            if (now) {
                MpvPlayer* p = now->player();
                m_links << connect(p, &MpvPlayer::playbackStateChanged, this, &Service::stateMoved)
                        << connect(p, &MpvPlayer::volumeChanged, this, &Service::changed)
                        << connect(p, &MpvPlayer::durationChanged, this, &Service::changed)
                        << connect(p, &MpvPlayer::positionChanged, this, &Service::positionMoved)
                        << connect(now, &PlayerScreenState::fieldsChanged, this, &Service::changed);
            }
        }
        changed();
    }

    void stateMoved() {
        // Played again from the page itself (its button, the space bar): no longer stopped.
        if (player()->playing()) m_stopped = false;
        changed();
    }

    void changed() {
        fetchArt();
        if (!m_flush.isActive()) m_flush.start();
    }

    PlayerScreenState* current() const { return m_current; }
    MpvPlayer* player() const { return m_current ? m_current->player() : nullptr; }
    bool seekable() const { return m_current && (!m_current->live() || m_current->replay()); }
    // Channel up and down exist for a live channel (not a replay) whose page switches channels.
    bool zapping() const {
        return m_current && m_current->live() && !m_current->replay() && m_current->canZap();
    }

    QString status() const {
        const MpvPlayer* p = player();
        if (!p || m_stopped) return QStringLiteral("Stopped");
        if (p->playing()) return QStringLiteral("Playing");
        if (p->playbackState() == MpvPlayer::PlaybackState::Paused) return QStringLiteral("Paused");
        return QStringLiteral("Stopped");
    }

    QVariantMap metadata() const {
        const Screen* s = controlledScreen();
        if (!s || !m_current) return {};
        QVariantMap m;
        m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackPath(s->track))));
        const QString title = m_current->programme().isEmpty() ? m_current->title() : m_current->programme();
        if (!title.isEmpty()) m.insert(QStringLiteral("xesam:title"), title);
        if (!m_current->channelName().isEmpty())
            m.insert(QStringLiteral("xesam:artist"), QStringList{m_current->channelName()});
        const QString art = mpris::cachedArt(m_current->art());
        if (!art.isEmpty()) m.insert(QStringLiteral("mpris:artUrl"), art);
        if (!m_current->live() && player()->duration() > 0)
            m.insert(QStringLiteral("mpris:length"), qlonglong(player()->duration() * 1e6));
        return m;
    }

    double volume() const { return (player() ? player()->volume() : Som::vol) / 100.0; }
    void setVolume(double v) {
        v = std::clamp(v, 0.0, 1.0) * 100.0;
        // Without a player the next stream's volume changes (the player saves its own).
        if (MpvPlayer* p = player())
            p->changeVolume(v);
        else {
            Som::guardar(v);
            changed();
        }
    }
    qlonglong position() const { return player() ? qlonglong(player()->exactPosition() * 1e6) : 0; }

    void play() {
        if (!player()) return;
        m_stopped = false;
        player()->setPause(false);
        changed();
    }
    void pause() {
        if (player()) player()->setPause(true);
    }
    void playPause() {
        if (player() && player()->playing())
            pause();
        else
            play();
    }
    // The stage's preview stops as its own "Parar" does; a full page stays open, paused (a film
    // back at its start), and plays again on Play.
    void stop() {
        if (!player()) return;
        if (m_current->inlineMode()) {
            Palco::desligar();
            return;
        }
        player()->setPause(true);
        if (!m_current->live()) player()->goTo(0);
        m_stopped = true;
        changed();
    }
    void step(int s) {
        if (zapping()) m_current->zapBy(s);
    }
    void seek(qlonglong offsetUs) {
        if (!seekable()) return;
        const double d = player()->duration();
        const double target = std::max(0.0, player()->exactPosition() + double(offsetUs) / 1e6);
        m_seekTarget = d > 0 ? std::min(target, d) : target;
        player()->skip(double(offsetUs) / 1e6);
    }
    void setPosition(const QDBusObjectPath& track, qlonglong us) {
        const Screen* s = controlledScreen();
        if (!seekable() || !s || track.path() != trackPath(s->track)) return;
        if (us < 0 || (player()->duration() > 0 && double(us) / 1e6 > player()->duration())) return;
        m_seekTarget = double(us) / 1e6;
        player()->goTo(*m_seekTarget);
    }
    void raise() {
        if (m_raise) m_raise();
    }

    QVariantMap playerProperties() const {
        const bool any = player() != nullptr;
        return {{QStringLiteral("PlaybackStatus"), status()},
                {QStringLiteral("Metadata"), metadata()},
                {QStringLiteral("Volume"), volume()},
                {QStringLiteral("CanGoNext"), zapping()},
                {QStringLiteral("CanGoPrevious"), zapping()},
                {QStringLiteral("CanPlay"), any},
                {QStringLiteral("CanPause"), any},
                {QStringLiteral("CanSeek"), seekable()}};
    }

  private:
    // A jump the desktop asked for has landed: it learns the new position (it counts on from
    // there by itself, so playing on is never announced).
    void positionMoved() {
        // The playing position may still tick once before the jump lands.
        if (!m_seekTarget || !bus || std::abs(player()->exactPosition() - *m_seekTarget) > kLanded) return;
        m_seekTarget.reset();
        QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(mpris::kPath), kPlayerInterface,
                                                         QStringLiteral("Seeked"));
        signal << position();
        bus->send(signal);
    }

    // Sends what changed since the last announcement.
    void flush() {
        if (!bus) return;
        const QVariantMap now = playerProperties();
        QVariantMap diff;
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            if (m_sent.value(it.key()) != it.value()) diff.insert(it.key(), it.value());
        m_sent = now;
        if (diff.isEmpty()) return;
        QDBusMessage signal = QDBusMessage::createSignal(
            QString::fromLatin1(mpris::kPath), kPropertiesInterface, QStringLiteral("PropertiesChanged"));
        signal << kPlayerInterface << diff << QStringList();
        bus->send(signal);
    }

    // The picture of the followed screen, fetched once into the folder when it is not there:
    // through the program's own client (TLS verified, capped), kept only when it is an image.
    void fetchArt() {
        if (!m_current) return;
        const QString remote = m_current->art();
        const QUrl url(remote);
        if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) return;
        if (m_fetching.contains(remote) || QFileInfo::exists(artPath(remote))) return;
        m_fetching.insert(remote);
        download(remote);
    }
    QCoro::Task<void> download(QString remote) {
        QPointer<Service> self(this);
        HttpRequest req;
        req.url = QUrl(remote);
        // One route for every picture: each address a route of its own would keep a client each.
        req.route = QByteArrayLiteral("media-controls-art");
        req.timeoutMs = 10000;
        req.maxBytes = mpris::kArtMaxBytes;
        const HttpResponse r = co_await RedeImagens::send(req);
        if (!self) co_return;
        m_fetching.remove(remote);
        if (r.status != 200 || !Brand::pareceImagem(r.body)) {
            qCWarning(lcPlayer) << "no picture for the media controls:"
                                << (r.error.isEmpty() ? QString::number(r.status) : r.error);
            co_return;
        }
        if (!statefile::write(artPath(remote), r.body)) co_return;
        pruneArt();
        if (!m_flush.isActive()) m_flush.start();
    }

    std::function<void()> m_raise;
    QPointer<PlayerScreenState> m_current;
    QList<QMetaObject::Connection> m_links;
    bool m_stopped = false;             // a full page stopped from the desktop, until it plays again
    std::optional<double> m_seekTarget; // a jump from the desktop (s), until the player is there
    static constexpr double kLanded = 1.5;
    QVariantMap m_sent; // the player's properties as last announced
    QSet<QString> m_fetching;
    QTimer m_flush;
};

class RootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ yes)
    Q_PROPERTY(bool CanRaise READ yes)
    Q_PROPERTY(bool HasTrackList READ no)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ none)
    Q_PROPERTY(QStringList SupportedMimeTypes READ none)

  public:
    explicit RootAdaptor(Service* s) : QDBusAbstractAdaptor(s), m_s(s) {}
    bool yes() const { return true; }
    bool no() const { return false; }
    QString identity() const { return Brand::nameOrTeluma(); }
    QString desktopEntry() const { return QString::fromLatin1(mpris::kDesktopEntry); }
    QStringList none() const { return {}; }

  public slots:
    void Raise() { m_s->raise(); }
    // The normal way out: the window goes, a ready update starts, the session is released.
    void Quit() { AppExit::leave(); }

  private:
    Service* m_s;
};

class PlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ one WRITE setRate)
    Q_PROPERTY(double MinimumRate READ one)
    Q_PROPERTY(double MaximumRate READ one)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ zapping)
    Q_PROPERTY(bool CanGoPrevious READ zapping)
    Q_PROPERTY(bool CanPlay READ any)
    Q_PROPERTY(bool CanPause READ any)
    Q_PROPERTY(bool CanSeek READ seekable)
    Q_PROPERTY(bool CanControl READ yes)

  public:
    explicit PlayerAdaptor(Service* s) : QDBusAbstractAdaptor(s), m_s(s) {}
    QString playbackStatus() const { return m_s->status(); }
    double one() const { return 1.0; }
    void setRate(double) {} // one speed only
    QVariantMap metadata() const { return m_s->metadata(); }
    double volume() const { return m_s->volume(); }
    void setVolume(double v) { m_s->setVolume(v); }
    qlonglong position() const { return m_s->position(); }
    bool zapping() const { return m_s->zapping(); }
    bool any() const { return m_s->player() != nullptr; }
    bool seekable() const { return m_s->seekable(); }
    bool yes() const { return true; }

  public slots:
    void Next() { m_s->step(+1); }
    void Previous() { m_s->step(-1); }
    void Pause() { m_s->pause(); }
    void PlayPause() { m_s->playPause(); }
    void Stop() { m_s->stop(); }
    void Play() { m_s->play(); }
    void Seek(qlonglong offset) { m_s->seek(offset); }
    void SetPosition(const QDBusObjectPath& track, qlonglong position) { m_s->setPosition(track, position); }
    void OpenUri(const QString&) {} // the panel decides what plays

  signals:
    void Seeked(qlonglong position);

  private:
    Service* m_s;
};

} // namespace

namespace mpris {

bool start(std::function<void()> raise) {
    if (g_service) return true;
    const auto bus = sessionbus::connection();
    if (!bus) return false;
    auto service = std::make_unique<Service>(std::move(raise));
    new RootAdaptor(service.get());
    new PlayerAdaptor(service.get());
    QDBusConnection b = *bus;
    if (!b.registerObject(QString::fromLatin1(kPath), service.get(), QDBusConnection::ExportAdaptors)) {
        qCWarning(lcPlayer) << "media controls: the object path is taken";
        return false;
    }
    if (!b.registerService(QString::fromLatin1(kService))) {
        qCWarning(lcPlayer) << "media controls: the bus name is taken:" << b.lastError().message();
        b.unregisterObject(QString::fromLatin1(kPath));
        return false;
    }
    service->bus = b;
    g_service = service.release();
    g_service->follow();
    return true;
}

void stop() {
    if (!g_service) return;
    g_service->bus->unregisterService(QString::fromLatin1(kService));
    g_service->bus->unregisterObject(QString::fromLatin1(kPath));
    delete g_service;
    g_service = nullptr;
}

void attach(PlayerScreenState* screen) {
    for (const Screen& s : std::as_const(g_screens))
        if (s.state == screen) return;
    g_screens.append({screen, g_nextTrack++});
    if (g_service) g_service->follow();
}

void detach(PlayerScreenState* screen) {
    g_screens.removeIf([screen](const Screen& s) { return !s.state || s.state == screen; });
    if (g_service) g_service->follow();
}

PlayerScreenState* controlled() {
    const Screen* s = controlledScreen();
    return s ? s->state.data() : nullptr;
}

QString artFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/Teluma/art");
}

QString cachedArt(const QString& remote) {
    if (remote.isEmpty()) return {};
    const QString path = artPath(remote);
    return QFileInfo::exists(path) ? QUrl::fromLocalFile(path).toString() : QString();
}

} // namespace mpris

#include "mpris.moc"
#endif
