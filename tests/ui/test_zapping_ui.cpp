// Changing channel where the picture is: the stage's player in full screen, on a one-stream
// account, zaps up and down the section's list, back to the previous channel and by number,
// on the same player (the full screen, the volume and the page stay), with the info bar over
// the picture and the channel list over it. And a server that counts a closed stream a moment
// longer: refused once, its lag is learned and the next zaps wait for it instead. And the stage's
// player coming back by itself after the server dropped its channel.
#include "panel/gateway.h"
#include "panel_sim.h"
#include "player/mpv_player.h"
#include "player/mpv_video.h"
#include "player/player_screen.h"
#include "player/stream_slot.h"
#include "screens/direto.h"
#include "services/som.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include "home_window_test.h"
#include "pixels.h"

Q_IMPORT_QML_PLUGIN(TelumaPlugin)

class TestZappingUi : public HomeWindowTest {
    Q_OBJECT

    DiretoState* live() {
        auto* s = item(QStringLiteral("secaoDireto"));
        return s ? s->findChild<DiretoState*>() : nullptr;
    }
    // The stage's player, wherever its view is (in full screen it is the window's).
    QQuickItem* stagePlayer() { return item(QStringLiteral("leitorPalco")); }
    PlayerScreenState* player() {
        QQuickItem* p = stagePlayer();
        return p ? p->property("screenState").value<PlayerScreenState*>() : nullptr;
    }
    QQuickItem* overPicture(const char* name) {
        return find(w.window->contentItem(), QString::fromLatin1(name));
    }
    QString textOf(const char* name) { return HomeWindow::text(overPicture(name)); }
    MpvVideo* video() { return qobject_cast<MpvVideo*>(overPicture("video")); }
    int refused() { return sim.streams()["refusals"].toInt(); }

    // The home screen on category `category`, its first channel playing on the stage in full
    // screen.
    [[nodiscard]] bool fullScreenOn(const QString& category) {
        CHECK(w.startApp());
        CHECK_SOON(live() && !live()->channels().isEmpty() && stagePlayer(), 15000);
        if (category != QLatin1String("*")) {
            const QString first = live()->palcoId();
            live()->chooseCategory(category);
            CHECK_SOON(live()->palcoId() != first && stagePlayer(), 15000);
        }
        CHECK_SOON(video() && video()->withImage(), 20000);
        live()->fullScreen();
        CHECK_SOON(inFullScreen(), 5000);
        return true;
    }
    bool inFullScreen() {
        QQuickItem* vista = overPicture("vistaLeitor");
        return vista && vista->property("fullScreen").toBool() &&
               w.window->visibility() == QWindow::FullScreen;
    }
    // Watches for the next stream's first frame from now on (before the key that zaps).
    std::unique_ptr<QSignalSpy> frames;
    void arm() { frames = std::make_unique<QSignalSpy>(video(), &MpvVideo::firstImage); }
    void key(Qt::Key k) {
        if (!frames) arm();
        QTest::keyClick(w.window, k);
    }
    void type(const QString& digits) {
        for (QChar c : digits)
            key(Qt::Key(Qt::Key_0 + c.digitValue()));
    }
    // The stage's one player now plays `id`: the section follows, it is the last channel, and
    // its picture shows, still in full screen.
    [[nodiscard]] bool playing(const QString& id, PlayerScreenState* same) {
        CHECK_SOON(player() == same && same->channelId() == id, 5000);
        CHECK(same->url().contains(QStringLiteral("/%1.").arg(id)));
        CHECK_SOON(live()->palcoId() == id && live()->selectedId() == id, 5000);
        CHECK(UltimoCanal::id == id);
        CHECK(frames && (frames->count() > 0 || frames->wait(20000)));
        frames.reset();
        CHECK_SOON(same->player()->playing(), 10000);
        CHECK(inFullScreen());
        return true;
    }

  private slots:
    void init() {
        frames.reset();
        HomeWindowTest::init();
        QVERIFY(sim.setMaxConnections(1));
    }

    // Up, down (wrapping round at the list's end), the previous channel by Backspace and by 0,
    // the mouse's forward and back buttons, on the endless MPEG-TS channels of "Cinema e Séries" (1037–1048):
    // the same player all along, full screen and volume kept, nothing refused.
    void upDownPrevious() {
        QVERIFY(fullScreenOn(QStringLiteral("4")));
        PlayerScreenState* p = player();
        QVERIFY(p && p->channelId() == QStringLiteral("1037"));
        const double volume = p->player()->volume() - 10;
        key(Qt::Key_Down);
        key(Qt::Key_Down); // the volume, as before
        QTRY_COMPARE(p->player()->volume(), volume);
        const struct {
            Qt::Key key;
            Qt::MouseButton button; // pressed instead of the key
            const char* id;
        } steps[] = {{Qt::Key_PageUp, Qt::NoButton, "1038"},   {Qt::Key_PageDown, Qt::NoButton, "1037"},
                     {Qt::Key_PageDown, Qt::NoButton, "1048"}, {Qt::Key_Backspace, Qt::NoButton, "1037"},
                     {Qt::Key_0, Qt::NoButton, "1048"},        {Qt::Key_unknown, Qt::ForwardButton, "1037"},
                     {Qt::Key_unknown, Qt::BackButton, "1048"}};
        for (const auto& s : steps) {
            if (s.button == Qt::NoButton) {
                key(s.key);
            } else {
                arm();
                QTest::mouseClick(w.window, s.button, {},
                                  QPoint(w.window->width() / 2, w.window->height() / 3));
            }
            QVERIFY2(playing(QString::fromLatin1(s.id), p), s.id);
        }
        QCOMPARE(p->player()->volume(), volume);
        QCOMPARE(refused(), 0);
        QCOMPARE(sim.events(QStringLiteral("player_error")).size(), 0);
        QTRY_COMPARE(sim.streams()["open"].toArray().size(), 1);
    }

    // Number entry over "Todos": the panel's numbers (general channels 1–12, sport 301–312)
    // and, for channels without one, the place in the list (news at 13–24; the sport channels'
    // places 25–36 are no numbers). One channel left that could match tunes at once, long
    // before the wait would end; otherwise the wait ends on the exact number, or on nothing.
    void numberEntry_data() {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<QString>("tuned"); // "" = stays where it was
        QTest::newRow("early: 301") << "301" << 60000 << "1025";
        QTest::newRow("timeout: 2 (also 20–24)") << "2" << 300 << "1002";
        QTest::newRow("timeout: place 15 (also 150–156)") << "15" << 300 << "1015";
        QTest::newRow("no match: 25") << "25" << 300 << "";
        QTest::newRow("no exact number: 30") << "30" << 300 << "";
    }
    void numberEntry() {
        QFETCH(QString, digits);
        QFETCH(int, waitMs);
        QFETCH(QString, tuned);
        PlayerScreenState::digitWaitMs = waitMs;
        QVERIFY(fullScreenOn(QStringLiteral("*")));
        PlayerScreenState* p = player();
        const QString before = p->channelId();
        // The digits show big as they are typed, dimmed once nothing can match.
        type(digits.chopped(1));
        if (digits.size() > 1) QCOMPARE(textOf("digitosTexto"), digits.chopped(1));
        type(digits.right(1));
        if (!p->typed().isEmpty()) {
            QCOMPARE(textOf("digitosTexto"), digits);
            QCOMPARE(p->typedMatches(), digits != QLatin1String("25"));
        }
        if (!tuned.isEmpty()) {
            QVERIFY(playing(tuned, p));
        } else {
            QTRY_VERIFY(!overPicture("digitosCanal")->isVisible());
            QCOMPARE(p->channelId(), before);
        }
        QVERIFY(!overPicture("digitosCanal")->isVisible());
        QCOMPARE(refused(), 0);
    }

    // The bar over the picture after a zap: the channel's number, name, the programme now with
    // its times and the next one, as the panel's short guide gives them; it goes by itself, I
    // brings it back and Esc takes it away without leaving full screen.
    void infoBar() {
        PlayerScreenState::infoBarPeriodMs = 1500;
        QVERIFY(fullScreenOn(QStringLiteral("4")));
        PlayerScreenState* p = player();
        key(Qt::Key_PageUp);
        QVERIFY(playing(QStringLiteral("1038"), p));
        QQuickItem* bar = overPicture("barraInfo");
        QVERIFY(bar);
        const auto guide =
            QJsonDocument::fromJson(sim.get("/api/v1/xt?action=get_short_epg&stream_id=1038&limit=2",
                                            sim.sessionHeaders(Gateway::token.value_or(QString())))
                                        .body)
                .object()["epg_listings"]
                .toArray();
        QCOMPARE(guide.size(), 2);
        const auto title = [](const QJsonValue& l) {
            return QString::fromUtf8(QByteArray::fromBase64(l.toObject()["title"].toString().toLatin1()));
        };
        const auto hhmm = [](const QJsonValue& l, const char* k) {
            return l.toObject()[k].toString().mid(11, 5);
        };
        QTRY_COMPARE(textOf("infoAgora"), title(guide[0]));
        QCOMPARE(textOf("infoNome"), QStringLiteral("Cine Lusitano 2"));
        QCOMPARE(textOf("infoNumero"), QStringLiteral("402"));
        QCOMPARE(textOf("infoHoras"), hhmm(guide[0], "start") + " – " + hhmm(guide[0], "end"));
        QCOMPARE(textOf("infoSeguinte"), "A seguir " + hhmm(guide[1], "start") + ": " + title(guide[1]));
        QVERIFY(overPicture("infoProgresso")->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), 5000);
        key(Qt::Key_I);
        QVERIFY(bar->isVisible());
        key(Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        QVERIFY(inFullScreen());
        key(Qt::Key_I);
        QVERIFY(photo(QStringLiteral("zapping-barra-info"), QSize(1920, 1080)));
    }

    // L opens the category's list over the picture at the channel playing; the arrows move
    // through it without changing channel (nor the volume), Enter tunes, Esc closes. Over
    // "Todos" (156 channels) it builds only the rows in view.
    void listOverPicture() {
        QVERIFY(fullScreenOn(QStringLiteral("*")));
        PlayerScreenState* p = player();
        QCOMPARE(p->channelId(), QStringLiteral("1001"));
        key(Qt::Key_Return); // no bar open: the list
        QQuickItem* list = overPicture("listaSobreImagem");
        QVERIFY(list && list->isVisible());
        QCOMPARE(textOf("listaSobreImagemTitulo"), QStringLiteral("Todos"));
        QTRY_VERIFY(!findAll(list, QStringLiteral("linhaSobreImagem")).isEmpty());
        const qsizetype built = findAll(list, QStringLiteral("linhaSobreImagem")).size();
        QVERIFY2(built < 40 && built < p->channels()->rowCount(), qPrintable(QString::number(built)));
        QCOMPARE(list->property("cursor").toInt(), 0);
        for (int i = 0; i < 3; ++i)
            key(Qt::Key_Down);
        key(Qt::Key_Up);
        QCOMPARE(list->property("cursor").toInt(), 2);
        QCOMPARE(p->channelId(), QStringLiteral("1001"));
        QCOMPARE(p->player()->volume(), Som::vol);
        QVERIFY(photo(QStringLiteral("zapping-lista"), QSize(1920, 1080)));
        // The cursor's ring is whole, where it is and where the list scrolled to follow it.
        const auto cursorRing = [&] {
            for (QQuickItem* row : findAll(list, QStringLiteral("linhaSobreImagem")))
                if (row->property("index").toInt() == list->property("cursor").toInt())
                    return find(row, QStringLiteral("anelFoco"));
            return static_cast<QQuickItem*>(nullptr);
        };
        QTRY_VERIFY(w.ringDrawn(cursorRing()));
        for (int i = 0; i < 16; ++i)
            key(Qt::Key_Down);
        QTRY_VERIFY(w.ringDrawn(cursorRing()));
        for (int i = 0; i < 15; ++i)
            key(Qt::Key_Up);
        QTRY_VERIFY(w.ringDrawn(cursorRing()));
        key(Qt::Key_Up);
        QCOMPARE(list->property("cursor").toInt(), 2);
        key(Qt::Key_Return);
        QVERIFY(!list->isVisible());
        QVERIFY(playing(QStringLiteral("1003"), p));
        key(Qt::Key_L);
        QVERIFY(list->isVisible());
        QCOMPARE(list->property("cursor").toInt(), 2);
        key(Qt::Key_Escape);
        QVERIFY(!list->isVisible());
        QVERIFY(inFullScreen());
        QCOMPARE(p->channelId(), QStringLiteral("1003"));
    }

    // A server that notices a closed stream only 300 ms later refuses the first quick zap; the
    // retry plays it, and the lag it taught makes the later zaps wait instead of being refused.
    void serverLag() {
        QVERIFY(fullScreenOn(QStringLiteral("4")));
        QVERIFY(sim.setReleaseLag(300));
        PlayerScreenState* p = player();
        const int before = refused();
        key(Qt::Key_PageUp);
        QVERIFY(playing(QStringLiteral("1038"), p));
        QVERIFY(refused() > before);
        // Learned from this PC's side: counted from when our stream ended here, which comes a
        // little after the server saw it close (seen 231 ms for the server's 300), so only its
        // order of size is checked; what matters is that the next zaps are not refused.
        const int learned = StreamSlot::learnedLag(p->url());
        QVERIFY2(learned >= 100 && learned < 2000, qPrintable(QString::number(learned)));
        const int afterLearning = refused();
        for (const char* id : {"1039", "1040", "1041"}) {
            key(Qt::Key_PageUp);
            QVERIFY(playing(QString::fromLatin1(id), p));
        }
        QCOMPARE(refused(), afterLearning);
        QCOMPARE(sim.events(QStringLiteral("player_error")).size(), 0);
    }

    // The stage's own player comes back too: the server drops the channel's connection and
    // stays away a few seconds; the stage says so over its last picture, in full screen, and
    // plays the same channel again once the server is back, without a second stream, an error
    // or leaving full screen. A zap afterwards still works on the same player.
    void stageComesBack() {
        QVERIFY(fullScreenOn(QStringLiteral("4")));
        PlayerScreenState* p = player();
        MpvPlayer* l = p->player();
        l->setReconnectPolicy({500, 30000, 120000});
        const QString id = p->channelId();
        const QString stream = QStringLiteral("live/") + id;
        int mostStreams = 0;
        QTimer sample;
        connect(&sample, &QTimer::timeout, this,
                [&] { mostStreams = std::max(mostStreams, MpvPlayer::streamsHeld()); });
        sample.start(50);
        // Down longer than the few seconds mpv holds of a live stream, so the loss is noticed.
        QVERIFY(sim.setFault(stream, QStringLiteral("close"), 300, 12000));
        QTRY_VERIFY_WITH_TIMEOUT(l->reconnecting(), 30000);
        QQuickItem* notice = overPicture("aRestabelecer");
        QTRY_VERIFY(notice && notice->isVisible());
        QVERIFY(inFullScreen());
        arm(); // the reopened stream's first frame may come while the picture is looked at
        // Over the last picture, through the reopening attempts (each has no video until it
        // plays): the channel's colour bars stay under the notice, never a black screen.
        int looks = 0;
        QElapsedTimer watching;
        watching.start();
        while (watching.elapsed() < 4000 && l->reconnecting()) {
            const QImage shot = w.window->grabWindow();
            const PixelCount coloured =
                countPixels(shot, middleOf(shot.deviceIndependentSize(), 1.0 / 8), 16,
                            [](const QColor& c) { return c.saturation() > 120 && c.value() > 120; });
            if (!l->reconnecting()) break;
            QVERIFY2(coloured.matched > coloured.looked / 5, qPrintable(QString("look %1: %2 of %3 coloured")
                                                                            .arg(looks)
                                                                            .arg(coloured.matched)
                                                                            .arg(coloured.looked)));
            ++looks;
            QTest::qWait(250);
        }
        QVERIFY(looks > 0);
        QVERIFY(w.photo(QStringLiteral("palco-a-restabelecer"), w.window->size())); // as it is: full screen
        QTRY_VERIFY_WITH_TIMEOUT(!l->reconnecting() && l->playing(), 40000);
        QVERIFY(frames->count() > 0 || frames->wait(20000));
        frames.reset();
        QVERIFY(!notice->isVisible());
        QCOMPARE(player(), p);
        QCOMPARE(p->channelId(), id);
        QVERIFY(inFullScreen());
        // Refusals while the server was away are no lag of a closed stream: nothing learned,
        // so the next zap does not wait for one.
        QCOMPARE(StreamSlot::learnedLag(p->url()), 0);
        key(Qt::Key_PageUp);
        QVERIFY(playing(QStringLiteral("1038"), p));
        sample.stop();
        QVERIFY2(mostStreams <= 1, qPrintable(QString("%1 streams at once").arg(mostStreams)));
        QCOMPARE(refused(), 0);
        QCOMPARE(sim.events(QStringLiteral("player_error")).size(), 0);
    }
};

QTEST_MAIN(TestZappingUi)
#include "test_zapping_ui.moc"
