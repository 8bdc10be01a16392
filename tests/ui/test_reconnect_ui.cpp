// Streams that come back, drawn for real (libmpv's OpenGL renderer in an X display) against
// the simulator's stream faults on a one-stream account: each fault (the server drops the
// connection, goes silent, freezes a live playlist, refuses the stream) on a live MPEG-TS
// channel, a live HLS channel and a film. When the server comes back the picture comes back on
// the same item (a film where it stopped); when it stays away the page fails with its error
// text and "Tentar de novo" once the give-up window (short here) has passed, reports that once,
// and plays again when asked after the server is back. Never a second stream: the simulator
// refuses one, and no refusal may be counted. Each fault is one test function, so CTest runs
// them as separate entries. With TELUMA_SCREENSHOTS set to a folder it also saves the notice
// and the failure.
#include "check.h"
#include "client.h"
#include "panel_sim.h"
#include "player/mpv_names.h"
#include "player/mpv_player.h"
#include "player/mpv_video.h"
#include "player/player_screen.h"
#include "services.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

#include "finders.h"
#include "player_page.h"

Q_IMPORT_QML_PLUGIN(TelumaPlugin)

class TestReconnectUi : public QObject {
    Q_OBJECT
    PanelSim sim;
    QTemporaryDir tmp;
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;

    QQuickItem* item(const QString& name) { return find(window->contentItem(), name); }
    MpvPlayer* player() {
        return item("playerScreen")->property("screenState").value<PlayerScreenState*>()->player();
    }

    bool page(const QString& path, bool live) {
        window.reset();
        window = playerPage(
            engine,
            QString("title: 'Teste'; live: %1; itemId: '%2'; url: '%3'")
                .arg(live ? "true" : "false", live ? "" : "20001", sim.baseUrl() + "/media/" + path),
            640, 400);
        CHECK(window);
        return true;
    }

    [[nodiscard]] bool photo(const QString& name) { return screenshot(*window, name); }

    // Plays on: the position moves on by a second without a reconnect in between.
    bool playsOn(int withinMs) {
        QElapsedTimer t;
        t.start();
        CHECK(QTest::qWaitFor([&] { return player()->playing() && !player()->reconnecting(); }, withinMs));
        const double from = player()->exactPosition();
        CHECK(QTest::qWaitFor([&] { return player()->exactPosition() > from + 1; },
                              std::max<qint64>(2000, withinMs - t.elapsed() + 1500)));
        CHECK(!player()->reconnecting() && !player()->failed());
        return true;
    }

    // The media a fault is tried on (`group`: "live" or "film" for the server coming back,
    // "away" for it staying away): a playlist freezes only on HLS, and a film is none. Staying
    // away is tried once per fault, where it takes longest to notice.
    void table(const QString& kind, const QString& group) {
        QTest::addColumn<QString>("path");   // under /media/
        QTest::addColumn<QString>("stream"); // the simulator's key
        QTest::addColumn<bool>("live");
        const struct {
            const char* name;
            const char* path;
            const char* stream;
            bool live;
        } media[] = {{"ts", "live/1040.ts", "live/1040", true},
                     {"hls", "live/1002.m3u8", "live/1002", true},
                     {"film", "vod/20001.mp4", "vod/20001", false}};
        const QString away = kind == "close" ? "ts" : kind == "refuse" ? "film" : "hls";
        for (const auto& m : media) {
            if (kind == "freeze" && QLatin1String(m.name) != QLatin1String("hls")) continue;
            if (group == "away" ? away != QLatin1String(m.name) : m.live != (group == "live")) continue;
            QTest::newRow(m.name) << m.path << m.stream << m.live;
        }
    }

    void run(const QString& kind, bool comesBack) {
        QFETCH(QString, path);
        QFETCH(QString, stream);
        QFETCH(bool, live);
        QVERIFY(sim.reset());
        QVERIFY(sim.setMaxConnections(1));
        const qsizetype errorsBefore = sim.events("player_error").size();
        // Down for longer than the player holds (a live stream sends seconds ahead), so it
        // notices the loss while the server is still away and tries again until it is back.
        // A film is served at its playing pace only while it has a fault, so its fault is set
        // before it opens, to begin once it plays.
        constexpr int kDownMs = 13000;
        const int afterMs = live ? 500 : 9000;
        QElapsedTimer sinceFault;
        const auto setFault = [&] {
            sinceFault.start();
            return sim.setFault(stream, kind, afterMs, comesBack ? kDownMs : -1);
        };
        if (!live) QVERIFY(setFault());
        QVERIFY(page(path, live));
        MpvPlayer* l = player();
        l->setReconnectPolicy({500, 30000, comesBack ? 120000 : 3000});
        auto* video = qobject_cast<MpvVideo*>(item("video"));
        QTRY_VERIFY_WITH_TIMEOUT(video->withImage() && l->playing(), 20000);
        QVERIFY(playsOn(10000));
        if (live) QVERIFY(setFault());
        QVERIFY(sinceFault.elapsed() < afterMs);
        const double before = l->exactPosition();
        int mostStreams = 0;
        QTimer sample;
        connect(&sample, &QTimer::timeout, this,
                [&] { mostStreams = std::max(mostStreams, MpvPlayer::streamsHeld()); });
        sample.start(50);

        // When the stream was lost and when it was back, as the player said it.
        QElapsedTimer lost, back;
        connect(l, &MpvPlayer::reconnectingChanged, this, [&] {
            if (l->reconnecting() && !lost.isValid()) lost.start();
            if (!l->reconnecting() && lost.isValid() && !back.isValid()) back.start();
        });
        if (comesBack) {
            // What the player holds may carry it over the outage, or it notices the loss only
            // once that runs out: either way, well past both, the picture plays on, on the same
            // item, a film not from its start.
            QTRY_VERIFY_WITH_TIMEOUT(sinceFault.elapsed() > afterMs + kDownMs, 20000);
            const qint64 serverBack = sinceFault.elapsed();
            bool shot = false;
            QVERIFY(QTest::qWaitFor(
                [&] {
                    if (l->reconnecting() && !shot && kind == "refuse" && path.endsWith(".ts"))
                        shot = photo("leitor-a-restabelecer");
                    // Reopened, or past anything it could have held.
                    return (back.isValid() || sinceFault.elapsed() > afterMs + kDownMs + 3000) &&
                           l->playing() && !l->reconnecting();
                },
                40000));
            QVERIFY(playsOn(10000));
            if (lost.isValid()) {
                QVERIFY(back.isValid());
                // Reopened within seconds of both the server being back and the loss noticed.
                const qint64 noticed = sinceFault.elapsed() - lost.elapsed();
                const qint64 took = (sinceFault.elapsed() - back.elapsed()) - std::max(serverBack, noticed);
                qInfo() << kind << path << "lost" << noticed << "ms after the fault; back" << took
                        << "ms after the server and the loss";
                QVERIFY2(took < 8000, qPrintable(QString("back after %1 ms").arg(took)));
            } else {
                qInfo() << kind << path << "rode the outage out";
            }
            QVERIFY(!item("falhaLeitor")->isVisible());
            if (!live) QVERIFY2(l->exactPosition() > before - 1, "the film went back to its start");
        } else {
            QVERIFY(QTest::qWaitFor([&] { return l->failed(); }, 50000));
            QVERIFY(lost.isValid());
            const qint64 noticed = sinceFault.elapsed() - lost.elapsed();
            qInfo() << kind << path << "lost" << noticed << "ms after the fault; failed" << lost.elapsed()
                    << "ms after that";
            // The give-up window (3 s here), then at most an attempt's wait and a stall.
            QVERIFY2(lost.elapsed() < 15000,
                     qPrintable(QString("failed %1 ms after the loss").arg(lost.elapsed())));
            QTRY_VERIFY(item("falhaLeitor")->isVisible());
            QQuickItem* again = item("tentarDeNovo");
            QVERIFY(again && again->isVisible());
            if (kind == "refuse") QVERIFY(photo("leitor-sem-ligacao"));
            QTRY_COMPARE_WITH_TIMEOUT(sim.events("player_error").size(), errorsBefore + 1, 5000);
            QVERIFY(sim.events("player_error")
                        .last()["msg"]
                        .toString()
                        .startsWith(QLatin1String(MpvPlayer::kGaveUp)));
            // The server is back; the button plays the same item again, and so does Space (the
            // keyboard's way, one row in two).
            QVERIFY(sim.setFault(stream, kind, 0, 0));
            if (kind == "refuse")
                QTest::mouseClick(
                    window.get(), Qt::LeftButton, {},
                    again->mapToScene(QPointF(again->width() / 2, again->height() / 2)).toPoint());
            else
                QTest::keyClick(window.get(), Qt::Key_Space);
            QVERIFY(playsOn(20000));
            if (!live) QVERIFY2(l->exactPosition() > before - 1, "the film went back to its start");
        }
        sample.stop();
        QCOMPARE(l->url(), sim.baseUrl() + "/media/" + path);
        QVERIFY2(mostStreams <= 1, qPrintable(QString("%1 streams at once").arg(mostStreams)));
        const QJsonObject streams = sim.streams();
        QCOMPARE(streams["refusals"].toInt(), 0);
        if (comesBack) QCOMPARE(sim.events("player_error").size(), errorsBefore);
    }

  private slots:
    void initTestCase() {
        QVERIFY(sim.start());
        useSimulator(sim, tmp.path());
        resetAllServices();
        QVERIFY(signIn(sim));
        MpvPlayer::extraOptions = {{mpvprop::kAo, "null"}};
        engine.addImportPath("qrc:/qt/qml");
    }
    void cleanup() {
        window.reset();
        QTRY_COMPARE_WITH_TIMEOUT(MpvPlayer::liveCores(), 0, 10000);
    }
    void cleanupTestCase() { window.reset(); }

    void closeLive_data() { table("close", "live"); }
    void closeLive() { run("close", true); }
    void closeFilm_data() { table("close", "film"); }
    void closeFilm() { run("close", true); }
    void closeAway_data() { table("close", "away"); }
    void closeAway() { run("close", false); }
    void silentLive_data() { table("silent", "live"); }
    void silentLive() { run("silent", true); }
    void silentFilm_data() { table("silent", "film"); }
    void silentFilm() { run("silent", true); }
    void silentAway_data() { table("silent", "away"); }
    void silentAway() { run("silent", false); }
    void freezeLive_data() { table("freeze", "live"); }
    void freezeLive() { run("freeze", true); }
    void freezeAway_data() { table("freeze", "away"); }
    void freezeAway() { run("freeze", false); }
    void refuseLive_data() { table("refuse", "live"); }
    void refuseLive() { run("refuse", true); }
    void refuseFilm_data() { table("refuse", "film"); }
    void refuseFilm() { run("refuse", true); }
    void refuseAway_data() { table("refuse", "away"); }
    void refuseAway() { run("refuse", false); }
};

int main(int argc, char** argv) {
    // libmpv draws through OpenGL; the scene graph must use it too.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    TestReconnectUi t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "test_reconnect_ui.moc"
