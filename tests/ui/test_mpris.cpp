// The desktop's media controls, driven as a desktop drives them: the real window against the
// simulator, on a private session bus of the test's own, controlled with Debian's playerctl and
// gdbus. The stage's live channel and a film's full page: what they announce (title, channel,
// our own cached picture, length, seekability), play-pause, pause announced, volume from the bus
// reaching the player and the saved volume, stop, raise and quit.
#include "player/mpris.h"
#include "player/mpv_player.h"
#include "player/player_screen.h"
#include "screens/detail_screen.h"
#include "screens/direto.h"
#include "screens/poster_section.h"
#include "services/brand.h"
#include "services/som.h"
#include "shell/app_exit.h"
#include "shell/session_bus.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>
#include <csignal>
#include <memory>
#include <sys/prctl.h>

#include "home_window_test.h"

Q_IMPORT_QML_PLUGIN(TelumaPlugin)

namespace {
// The desktop's tools run without the sanitizers' preloaded runtime, which would report their
// own leaks as failures.
QProcessEnvironment toolEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LD_PRELOAD"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    return env;
}
} // namespace

class TestMpris : public HomeWindowTest {
    Q_OBJECT

    QProcess bus;
    QTemporaryDir cache;
    QString busAddress;
    int raised = 0;
    // The player's announcements as a listener on the bus receives them.
    QStringList statuses;
    QElapsedTimer sincePause;
    qint64 pauseAnnouncedMs = -1;
    QList<qlonglong> seeked;

    // Runs a desktop tool to its end while the event loop serves the calls it makes to us; its
    // output, trimmed (empty when it failed).
    QString tool(const QString& program, const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(toolEnvironment());
        p.start(program, args);
        if (!p.waitForStarted(5000)) return QStringLiteral("<no start>");
        if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 15000)) {
            p.kill();
            p.waitForFinished();
            return QStringLiteral("<timeout>");
        }
        if (p.exitCode() != 0)
            return QStringLiteral("<failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    QString ctl(const QStringList& args) {
        return tool(QStringLiteral("playerctl"), QStringList{"-p", "teluma"} + args);
    }
    QString meta(const QString& key) { return ctl({"metadata", key}); }
    // A property as gdbus prints it: "(<false>,)", "(<'Teluma'>,)".
    QString property(const QString& iface, const QString& name) {
        return tool(QStringLiteral("gdbus"),
                    {"call", "--session", "--dest", mpris::kService, "--object-path", mpris::kPath,
                     "--method", "org.freedesktop.DBus.Properties.Get", iface, name});
    }
    QString call(const QString& method) {
        return tool(QStringLiteral("gdbus"), {"call", "--session", "--dest", mpris::kService, "--object-path",
                                              mpris::kPath, "--method", method});
    }
    static QString player(const char* name) {
        return QStringLiteral("org.mpris.MediaPlayer2.Player.") + name;
    }
    static QString playerIface() { return QStringLiteral("org.mpris.MediaPlayer2.Player"); }

    // A picture the desktop may show: a file of ours in the art folder that decodes.
    [[nodiscard]] static bool localPicture(const QString& address) {
        const QUrl url(address);
        CHECK(url.isLocalFile());
        CHECK(url.toLocalFile().startsWith(mpris::artFolder() + "/"));
        CHECK(!QImage(url.toLocalFile()).isNull());
        return true;
    }

    PlayerScreenState* controlledState() { return mpris::controlled(); }

  public slots:
    void propertiesChanged(const QString& iface, const QVariantMap& changed, const QStringList&) {
        if (iface != playerIface() || !changed.contains("PlaybackStatus")) return;
        statuses << changed.value("PlaybackStatus").toString();
        if (statuses.last() == QLatin1String("Paused") && sincePause.isValid() && pauseAnnouncedMs < 0)
            pauseAnnouncedMs = sincePause.elapsed();
    }

    void seekedTo(qlonglong us) { seeked << us; }

  private slots:
    void initTestCase() {
        // Without a bus announced the service does not start, and no bus is started for it.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "");
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_RUNTIME_DIR");
        QVERIFY(!sessionbus::announced());
        QVERIFY(!mpris::start({}));
        if (!runtime.isEmpty()) qputenv("XDG_RUNTIME_DIR", runtime);

        // A session bus of our own, gone with this test even when it crashes.
        bus.setProcessEnvironment(toolEnvironment());
        bus.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        QVERIFY(bus.waitForStarted());
        QVERIFY(bus.waitForReadyRead(10000));
        busAddress = QString::fromUtf8(bus.readLine().trimmed());
        qputenv("DBUS_SESSION_BUS_ADDRESS", busAddress.toUtf8());
        QVERIFY(cache.isValid());
        qputenv("XDG_CACHE_HOME", cache.path().toUtf8());

        QVERIFY(mpris::start([this] { ++raised; }));
        QDBusConnection listener = QDBusConnection::connectToBus(busAddress, "listener");
        QVERIFY(listener.isConnected());
        QVERIFY(listener.connect(mpris::kService, mpris::kPath, "org.freedesktop.DBus.Properties",
                                 "PropertiesChanged", this,
                                 SLOT(propertiesChanged(QString, QVariantMap, QStringList))));
        QVERIFY(listener.connect(mpris::kService, mpris::kPath, playerIface(), "Seeked", this,
                                 SLOT(seekedTo(qlonglong))));
        HomeWindowTest::initTestCase();
    }
    void cleanupTestCase() {
        mpris::stop();
        QDBusConnection::disconnectFromBus("listener");
        bus.kill();
        bus.waitForFinished();
    }
    void init() {
        HomeWindowTest::init();
        statuses.clear();
        sincePause.invalidate();
        pauseAnnouncedMs = -1;
        seeked.clear();
    }

    // With the stage's preview and a full page both there (the preview stops only after the
    // frame), the full page is the one controlled, whatever came first; then the newest one left.
    void theFullPageIsControlled() {
        auto screen = [](const char* title, bool inlineMode) {
            auto s = std::make_unique<PlayerScreenState>();
            s->setTitle(QString::fromUtf8(title));
            s->setInlineMode(inlineMode);
            return s;
        };
        auto stage = screen("Palco", true);
        auto page = screen("Página", false);
        auto laterStage = screen("Outro palco", true);
        mpris::attach(stage.get());
        QTRY_COMPARE(meta("xesam:title"), QString("Palco"));
        mpris::attach(page.get());
        mpris::attach(laterStage.get());
        QCOMPARE(mpris::controlled(), page.get());
        QTRY_COMPARE(meta("xesam:title"), QString("Página"));
        page.reset();
        QCOMPARE(mpris::controlled(), laterStage.get());
        QTRY_COMPARE(meta("xesam:title"), QString("Outro palco"));
        laterStage.reset();
        stage.reset();
        QVERIFY(!mpris::controlled());
        QTRY_VERIFY(meta("xesam:title").startsWith("<"));
    }

    // The stage's live channel: announced while it plays, with its programme, channel and logo;
    // not seekable; paused and played from the desktop, its volume set from there, channel up
    // and down, and stopped as the stage's own "Parar" does.
    void liveChannelOnTheStage() {
        QVERIFY(w.startApp());
        QTRY_VERIFY_WITH_TIMEOUT(controlledState(), 15000);
        PlayerScreenState* stage = controlledState();
        QVERIFY(stage->inlineMode());
        auto* live = item("secaoDireto")->findChild<DiretoState*>();
        QVERIFY(live);
        const XtItem channel = *live->inPalco();

        QTRY_COMPARE_WITH_TIMEOUT(ctl({"status"}), QString("Playing"), 15000);
        QCOMPARE(property(playerIface(), "CanSeek"), QString("(<false>,)"));
        QCOMPARE(property("org.mpris.MediaPlayer2", "DesktopEntry"), QString("(<'pt.teluma.Teluma'>,)"));
        QCOMPARE(property("org.mpris.MediaPlayer2", "Identity"),
                 QString("(<'%1'>,)").arg(Brand::nameOrTeluma()));
        QCOMPARE(meta("xesam:artist"), channel.name);
        // The programme on air, once the guide is in.
        QTRY_VERIFY_WITH_TIMEOUT(!live->property("current").toMap().value("title").toString().isEmpty(),
                                 10000);
        QTRY_COMPARE(meta("xesam:title"), live->property("current").toMap().value("title").toString());
        QTRY_VERIFY_WITH_TIMEOUT(!meta("mpris:artUrl").startsWith("<"), 10000);
        QVERIFY(localPicture(meta("mpris:artUrl")));
        QVERIFY(meta("mpris:length").startsWith("<")); // a live channel has no length

        // Pause from the desktop: the player pauses, and the bus hears it.
        MpvPlayer* p = stage->player();
        connect(p, &MpvPlayer::playbackStateChanged, this, [this, p] {
            if (p->playbackState() == MpvPlayer::PlaybackState::Paused && !sincePause.isValid())
                sincePause.start();
        });
        QCOMPARE(ctl({"pause"}), QString());
        QTRY_VERIFY(p->pause());
        QTRY_VERIFY(statuses.contains("Paused"));
        qInfo() << "pause announced" << pauseAnnouncedMs << "ms after the player paused";
        QCOMPARE(ctl({"status"}), QString("Paused"));
        QCOMPARE(ctl({"play-pause"}), QString());
        QTRY_COMPARE_WITH_TIMEOUT(ctl({"status"}), QString("Playing"), 10000);

        // The volume from the desktop reaches the player, and the volume kept for the next stream.
        QCOMPARE(ctl({"volume", "0.3"}), QString());
        QTRY_COMPARE(qRound(p->volume()), 30);
        QTRY_COMPARE(qRound(Som::vol), 30);
        QCOMPARE(ctl({"volume"}).toDouble(), 0.3);

        // Channel up and down zap the stage's player through the section's list, and back.
        QTRY_COMPARE(property(playerIface(), "CanGoNext"), QString("(<true>,)"));
        QCOMPARE(property(playerIface(), "CanGoPrevious"), QString("(<true>,)"));
        const QString first = stage->channelId();
        QCOMPARE(ctl({"next"}), QString());
        QTRY_VERIFY_WITH_TIMEOUT(stage->channelId() != first, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(p->playing(), 20000);
        QCOMPARE(ctl({"previous"}), QString());
        QTRY_COMPARE_WITH_TIMEOUT(stage->channelId(), first, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(p->playing(), 20000);

        // Stop ends the preview, as "Parar" does; nothing is left to control.
        QCOMPARE(ctl({"stop"}), QString());
        QTRY_VERIFY(!item("leitorPalco"));
        QTRY_COMPARE(ctl({"status"}), QString("Stopped"));
        QCOMPARE(property(playerIface(), "CanPlay"), QString("(<false>,)"));
    }

    // A film's full page, opened over the playing stage: the page is what the desktop controls
    // (its name, poster and length), it seeks; stop pauses it at its start; raise and quit go
    // through the program's own ways.
    void filmOnItsPage() {
        QVERIFY(w.startApp());
        QTRY_VERIFY_WITH_TIMEOUT(controlledState() && controlledState()->inlineMode(), 15000);
        QVERIFY(click(item("rail2")));
        auto* movies = item("secaoFilmes")->property("screenState").value<PosterSectionState*>();
        QTRY_VERIFY_WITH_TIMEOUT(movies && !movies->loading(), 15000);
        QQuickItem* grid = find(item("secaoFilmes"), "posterGrid");
        QQuickItem* cell = nullptr;
        QTRY_VERIFY(
            QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, cell), Q_ARG(int, 0)) &&
            cell);
        QVERIFY(click(cell));
        QTRY_COMPARE(w.currentPage(), QString("detailScreen"));
        auto* detail = item("detailScreen")->property("screenState").value<DetailScreenState*>();
        QTRY_VERIFY_WITH_TIMEOUT(detail->hasInfo(), 10000);
        const QString name = detail->item().name;
        QVERIFY(click(item("detailPlay")));
        QTRY_COMPARE(w.currentPage(), QString("playerScreen"));

        QTRY_VERIFY(controlledState() && !controlledState()->inlineMode());
        PlayerScreenState* page = controlledState();
        QTRY_COMPARE_WITH_TIMEOUT(ctl({"status"}), QString("Playing"), 15000);
        QCOMPARE(meta("xesam:title"), name);
        QVERIFY(meta("xesam:artist").startsWith("<")); // a film has no channel
        QTRY_VERIFY_WITH_TIMEOUT(meta("mpris:length").toLongLong() > 0, 10000);
        QCOMPARE(meta("mpris:length").toLongLong(), qlonglong(page->player()->duration() * 1e6));
        QTRY_VERIFY_WITH_TIMEOUT(!meta("mpris:artUrl").startsWith("<"), 10000);
        QVERIFY(localPicture(meta("mpris:artUrl")));
        QCOMPARE(property(playerIface(), "CanSeek"), QString("(<true>,)"));

        // A jump from the desktop, to the middle.
        const double middle = page->player()->duration() / 2;
        QCOMPARE(ctl({"position", QString::number(middle, 'f', 1)}), QString());
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(page->player()->exactPosition() - middle) < 2, 10000);
        QTRY_VERIFY(qAbs(ctl({"position"}).toDouble() - page->player()->exactPosition()) < 2);
        // The desktop hears where the jump landed, once.
        QTRY_COMPARE(seeked.size(), 1);
        QVERIFY(qAbs(seeked.first() / 1e6 - middle) < 2);

        // Stop keeps the page, paused; play goes on, from the desktop or from the page itself.
        for (const bool fromThePage : {true, false}) {
            QCOMPARE(ctl({"stop"}), QString());
            QTRY_COMPARE(ctl({"status"}), QString("Stopped"));
            QVERIFY(page->player()->pause());
            QCOMPARE(w.currentPage(), QString("playerScreen"));
            if (fromThePage)
                QTest::keyClick(w.window, Qt::Key_Space);
            else
                QCOMPARE(ctl({"play"}), QString());
            QTRY_COMPARE_WITH_TIMEOUT(ctl({"status"}), QString("Playing"), 10000);
        }

        QCOMPARE(call("org.mpris.MediaPlayer2.Raise"), QString("()"));
        QCOMPARE(raised, 1);
        // Quit leaves the normal way: the windows go, the session is released, then the loop ends.
        int quits = 0;
        AppExit::quit = [&quits] { ++quits; };
        QCOMPARE(call("org.mpris.MediaPlayer2.Quit"), QString("()"));
        QVERIFY(AppExit::leaving());
        QVERIFY(!w.window->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(quits, 1, 5000);
    }
};

QTEST_MAIN(TestMpris)
#include "test_mpris.moc"
