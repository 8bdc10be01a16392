// An account that allows one stream at a time, as most do: the simulator's stream server
// refuses a second stream while the first is still connected. The stage switches among endless
// MPEG-TS and HLS channels, hands over to a full-page player and back, and takes quick clicks,
// all without a refusal; a channel the server always refuses still shows the notice and
// reports the error, while a single refusal right after a switch is tried again and plays.
#include "panel/gateway.h"
#include "panel_sim.h"
#include "player/mpv_player.h"
#include "player/mpv_video.h"
#include "screens/direto.h"
#include "screens/home_screen.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include "home_window_test.h"

Q_IMPORT_QML_PLUGIN(TelumaPlugin)

class TestOneStreamUi : public HomeWindowTest {
    Q_OBJECT

    DiretoState* live() {
        auto* s = item(QStringLiteral("secaoDireto"));
        return s ? s->findChild<DiretoState*>() : nullptr;
    }
    QQuickItem* stagePlayer() { return item(QStringLiteral("leitorPalco")); }
    MpvVideo* stageVideo() {
        QQuickItem* p = stagePlayer();
        return p ? qobject_cast<MpvVideo*>(find(p, "video")) : nullptr;
    }

    bool open() {
        if (!w.startApp()) return false;
        return QTest::qWaitFor([this] { return live() && !live()->channels().isEmpty() && stagePlayer(); },
                               15000);
    }
    // Stages a channel as a click on its row does.
    [[nodiscard]] bool stage(int channelId) {
        DiretoState* st = live();
        CHECK(st);
        const int line = st->list()->lineOf(QString::number(channelId));
        CHECK(line >= 0);
        st->select(line);
        return true;
    }
    // The stage shows a picture of `channelId`'s stream.
    [[nodiscard]] bool playsOnStage(int channelId) {
        CHECK_SOON(stagePlayer() &&
                       stagePlayer()->property("url").toString().contains(QString::number(channelId)),
                   5000);
        CHECK_SOON(stageVideo() && stageVideo()->withImage(), 20000);
        return true;
    }
    int refused() { return sim.streams()["refusals"].toInt(); }
    qsizetype playerErrors() { return sim.events(QStringLiteral("player_error")).size(); }

  private slots:
    void init() {
        QVERIFY(w.prepare());
        QVERIFY(sim.setMaxConnections(1));
    }

    // Endless MPEG-TS (1037–1048) and HLS channels, one after the other, each once it plays.
    void switchingOnTheStage() {
        QVERIFY(open());
        QVERIFY(playsOnStage(live()->palcoId().toInt()));
        for (int id : {1037, 1038, 1002, 1039, 1003}) {
            QVERIFY(stage(id));
            QVERIFY(playsOnStage(id));
            QCOMPARE(refused(), 0);
        }
        QTRY_COMPARE(sim.streams()["open"].toArray().size(), 1);
        QCOMPARE(playerErrors(), 0);
    }

    // Clicks faster than a stream opens: the last channel plays, nothing reaches the viewer or
    // the panel as a failure, and only its core is left. (Rarely, about once in a dozen runs, a
    // stream cancelled mid-open is still counted by the server for a moment and the next one
    // is refused once; the retry absorbs it, so the count is shown rather than required.)
    void quickClicks() {
        QVERIFY(open());
        QVERIFY(playsOnStage(live()->palcoId().toInt()));
        const QList<int> ids = {1040, 1004, 1041, 1005, 1042, 1006, 1043};
        for (int i = 0; i < ids.size(); ++i) {
            QVERIFY(stage(ids[i]));
            QTest::qWait(i % 2 ? 40 : 150); // some mid-opening, some just loaded
        }
        QVERIFY(playsOnStage(ids.last()));
        if (refused() > 0) qInfo("refused and retried during the quick clicks: %d", refused());
        QVERIFY(!find(stagePlayer(), "falhaLeitor")->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(MpvPlayer::liveCores(), 1, 10000);
        QCOMPARE(playerErrors(), 0);
    }

    // A film on a full page while the stage plays an endless stream, then back and the stage
    // started again.
    void stageToFullPageAndBack() {
        QVERIFY(open());
        QVERIFY(stage(1044));
        QVERIFY(playsOnStage(1044));
        auto* home = item("homeScreen")->findChild<HomeScreenState*>();
        QVERIFY(home && home->navigator());
        home->navigator()->push("PlayerScreen", {{"title", "Filme de Teste"},
                                                 {"url", sim.baseUrl() + "/media/vod/20002.mp4"},
                                                 {"itemId", "20002"}});
        QTRY_COMPARE(w.currentPage(), QStringLiteral("playerScreen"));
        auto* page = qobject_cast<MpvVideo*>(item("video"));
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->withImage(), 20000);
        QCOMPARE(refused(), 0);
        QVERIFY(w.click(item("voltar")));
        QTRY_COMPARE(w.currentPage(), QStringLiteral("homeScreen"));
        QVERIFY(w.click(item("playCentral")));
        QVERIFY(playsOnStage(1044));
        QCOMPARE(refused(), 0);
        QCOMPARE(playerErrors(), 0);
    }

    // A refusal right after a switch is the old connection still being counted: tried again, it
    // plays with nothing reported. A channel the server always refuses shows the notice and
    // reports the error, after the retries of the few seconds that follow the close.
    void refusals_data() {
        QTest::addColumn<int>("times");
        QTest::addColumn<bool>("plays");
        QTest::newRow("once") << 1 << true;
        QTest::newRow("always") << -1 << false;
    }
    void refusals() {
        QFETCH(int, times);
        QFETCH(bool, plays);
        QVERIFY(open());
        QVERIFY(playsOnStage(live()->palcoId().toInt()));
        QVERIFY(sim.override({{"path", "/media/live/1045.ts"},
                              {"status", 403},
                              {"body", "limite de ligações"},
                              {"times", times}}));
        QVERIFY(stage(1045));
        if (plays) {
            QVERIFY(playsOnStage(1045));
            QCOMPARE(playerErrors(), 0);
            QVERIFY(!find(stagePlayer(), "falhaLeitor")->isVisible());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(find(stagePlayer(), "falhaLeitor")->isVisible(), 15000);
            QTRY_VERIFY(playerErrors() > 0);
        }
        // Tried again (every 40 ms at first) only within the few seconds after the close.
        const qsizetype asked = sim.requests("/media/live/1045.ts").size();
        if (plays)
            QCOMPARE(asked, 2);
        else
            QVERIFY2(asked > 2 && asked <= 1 + MpvPlayer::kRetries, qPrintable(QString::number(asked)));
    }
};

QTEST_MAIN(TestOneStreamUi)
#include "test_one_stream_ui.moc"
