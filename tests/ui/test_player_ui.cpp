// The player page drawn for real (libmpv's OpenGL renderer in an X display, as under Xvfb): the
// first frame reaches the window, the keyboard drives the player, the controls hide and come
// back, and the video view goes to full screen and back with the same player; the tracks menu
// and the A key choose the sound, the choice is kept for the next stream, Shift+I shows the
// stream's information, and a broadcast (DVB) subtitle is drawn over the picture. With
// TELUMA_SCREENSHOTS set to a folder it also saves what the user sees.
#include "client.h"
#include "core/statefile.h"
#include "panel_sim.h"
#include "player/mpv_names.h"
#include "player/mpv_player.h"
#include "player/mpv_video.h"
#include "player/player_screen.h"
#include "services.h"
#include "services/som.h"
#include "services/track_language.h"
#include "support/files.h"

#include <QElapsedTimer>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <climits>
#include <memory>

#include "finders.h"
#include "pixels.h"
#include "player_page.h"

Q_IMPORT_QML_PLUGIN(TelumaPlugin)

class TestPlayerUi : public QObject {
    Q_OBJECT
    PanelSim sim;
    QTemporaryDir tmp;
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;

    QQuickItem* item(const QString& nome) { return find(window->contentItem(), nome); }

    // A shown window holding a full-page player of the movie (or the live channel) at `url`.
    std::unique_ptr<QQuickWindow> page(const QString& url, bool live = false, bool shown = true) {
        return playerPage(engine,
                          QString("title: 'Filme de Teste'; itemId: '%2'; live: %3; url: '%1'")
                              .arg(url, live ? "" : "20001", live ? "true" : "false"),
                          960, 600, shown);
    }
    PlayerScreenState* screenState() {
        return item("playerScreen")->property("screenState").value<PlayerScreenState*>();
    }
    MpvPlayer* player() { return screenState()->player(); }

    [[nodiscard]] bool photo(const QString& name) { return screenshot(*window, name); }

    // Share of clearly non-black pixels in the middle of the window.
    double lightness() {
        const QImage img = window->grabWindow();
        const PixelCount n = countPixels(img, middleOf(img.deviceIndependentSize()), 8,
                                         [](const QColor& c) { return qGray(c.rgb()) > 40; });
        return n.looked ? double(n.matched) / n.looked : 0;
    }

    // Near-white pixels in the lower band of the picture, where the channel's subtitle sits (its
    // text is white, the picture there colour bars), and the window as grabbed.
    std::pair<int, QImage> whiteInSubtitleBand() {
        const QImage img = window->grabWindow();
        QQuickItem* v = item("video");
        const QRectF view = v->mapRectToScene(QRectF(0, 0, v->width(), v->height()));
        // The 426×240 picture letter-boxed in the view; the band is its 80–95 % in height.
        const double scale = std::min(view.width() / 426.0, view.height() / 240.0);
        const QRectF pic(view.center().x() - 213 * scale, view.center().y() - 120 * scale, 426 * scale,
                         240 * scale);
        const QRectF band(pic.left() + pic.width() * 0.1, pic.top() + pic.height() * 0.80, pic.width() * 0.8,
                          pic.height() * 0.15);
        const PixelCount n = countPixels(
            img, band, 2, [](const QColor& c) { return c.red() > 225 && c.green() > 225 && c.blue() > 225; });
        return {n.matched, img};
    }

    void key(Qt::Key k) {
        QTest::keyClick(window.get(), k);
        QTest::qWait(50);
    }

  private slots:
    void initTestCase() {
        QVERIFY(sim.start());
        // The cases are steps on one page that stays open, so services start fresh once here.
        useSimulator(sim, tmp.path());
        resetAllServices();
        QVERIFY(signIn(sim));
        MpvPlayer::extraOptions = {{mpvprop::kAo, "null"}};

        engine.addImportPath("qrc:/qt/qml");
        window = page(sim.baseUrl() + "/media/vod/20001.mp4");
        QVERIFY(window);
    }

    void cleanupTestCase() { window.reset(); }

    void firstFrameIsDrawn() {
        auto* video = qobject_cast<MpvVideo*>(item("video"));
        QVERIFY(video);
        QTRY_VERIFY_WITH_TIMEOUT(video->withImage(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(lightness() > 0.2, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(screenState()->steps().contains("resume"), 5000);
        QTest::mouseMove(window.get(), QPoint(480, 300));
        QTest::qWait(400);
        QVERIFY(photo("leitor-pagina"));
    }

    void keyboard() {
        QTRY_VERIFY_WITH_TIMEOUT(player()->playing(), 10000);
        key(Qt::Key_Space);
        QTRY_VERIFY(player()->pause());
        key(Qt::Key_Space);
        QTRY_VERIFY(!player()->pause());

        key(Qt::Key_M);
        QTRY_VERIFY(player()->muted());
        key(Qt::Key_M);
        QTRY_VERIFY(!player()->muted());

        const double vol = player()->volume();
        key(Qt::Key_Down);
        QTRY_COMPARE(player()->volume(), vol - 5);
        key(Qt::Key_Up);
        QTRY_COMPARE(player()->volume(), vol);

        QTRY_VERIFY(player()->seekable());
        const double before = player()->exactPosition();
        key(Qt::Key_Right);
        QTRY_VERIFY(player()->exactPosition() >= before + 4);
        key(Qt::Key_Left);
        QTRY_VERIFY(player()->exactPosition() < before + 4);
    }

    void controlsHideAfterThreeSeconds() {
        QQuickItem* controls = item("controlos");
        QTest::mouseMove(window.get(), QPoint(500, 320));
        QTRY_COMPARE(controls->opacity(), 1.0);
        QTest::qWait(2000);
        QCOMPARE(controls->opacity(), 1.0);
        QTRY_VERIFY_WITH_TIMEOUT(!controls->isVisible(), 3000);
        QTest::mouseMove(window.get(), QPoint(520, 330));
        QTRY_VERIFY(controls->isVisible());
    }

    // The same view, with the same player, fills the window and comes back.
    void fullScreenKeepsThePlayer() {
        QQuickItem* vista = item("vistaLeitor");
        QQuickItem* slotBefore = vista->parentItem();
        MpvPlayer* l = player();
        key(Qt::Key_F);
        QTRY_VERIFY(vista->property("fullScreen").toBool());
        QCOMPARE(vista->parentItem(), window->contentItem());
        QTRY_COMPARE(window->visibility(), QWindow::FullScreen);
        QCOMPARE(player(), l);
        QTest::qWait(500);
        QVERIFY(photo("leitor-ecra-inteiro"));
        key(Qt::Key_Escape);
        QTRY_VERIFY(!vista->property("fullScreen").toBool());
        QCOMPARE(vista->parentItem(), slotBefore);
        QTRY_VERIFY(window->visibility() != QWindow::FullScreen);
        QVERIFY(l->loaded());
    }

    // A stream that cannot be played says so, and the page stays usable.
    void failedStreamSaysSo() {
        window = page(sim.baseUrl() + "/media/vod/nao-existe.mp4");
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(item("falhaLeitor")->isVisible(), 15000);
        QVERIFY(item("voltar")->isVisible());
        QVERIFY(photo("leitor-falha"));
    }

    // The channel with two sound tracks: the menu lists them by title, language and codec,
    // a choice there or with A switches the sound and is remembered (tracks.json), and the next
    // stream starts in that language.
    void tracksMenuAndRememberedLanguage() {
        QFile::remove(TrackLanguage::_file());
        TrackLanguage::reset();
        const QString channel = sim.baseUrl() + "/media/live/1041.ts";
        window = page(channel, true);
        QVERIFY(window);
        const auto selectedAudio = [this] {
            for (const QVariant& t : player()->audioTracks())
                if (t.toMap().value("selected").toBool()) return t.toMap().value("lang").toString();
            return QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(player()->audioTracks().size(), 2, 20000);
        // A transport stream carries no track titles: language and codec.
        QCOMPARE(player()->audioTracks()[0].toMap().value("label").toString(), QString("Português · aac"));
        QCOMPARE(player()->audioTracks()[1].toMap().value("label").toString(), QString("Inglês · aac"));
        QTRY_COMPARE(selectedAudio(), QString("por"));
        const auto subtitleLabels = [this] {
            QStringList out;
            for (const QVariant& t : player()->subtitleTracks())
                out << t.toMap().value("label").toString() +
                           (t.toMap().value("selected").toBool() ? " *" : "");
            return out;
        };
        QTRY_COMPARE(subtitleLabels(), (QStringList{"Sem legendas *", "Português · DVB"}));
        QTRY_VERIFY_WITH_TIMEOUT(player()->playing(), 10000);

        // The controls show when the pointer moves (and hide 3 s after): it keeps moving until
        // they do, as a single movement to where the pointer already was is no movement at all.
        QQuickItem* button = item("botaoPistas");
        for (int i = 0; i < 100 && !button->isVisible(); ++i) {
            QTest::mouseMove(window.get(), QPoint(480 + (i % 2) * 12, 300));
            QTest::qWait(100);
        }
        QVERIFY(button->isVisible());
        QTest::mouseClick(window.get(), Qt::LeftButton, {},
                          button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        QTRY_VERIFY(item("menuPistas")->isVisible());
        QQuickItem* english = item("pistaAudio2");
        QVERIFY(english);
        QTest::qWait(300);
        QVERIFY(photo("leitor-menu-pistas"));
        QTest::mouseClick(
            window.get(), Qt::LeftButton, {},
            english->mapToScene(QPointF(english->width() / 2, english->height() / 2)).toPoint());
        QTRY_COMPARE(selectedAudio(), QString("eng"));
        QCOMPARE(TrackLanguage::audio.value_or(QString()), QString("eng"));
        QVERIFY(readFile(TrackLanguage::_file()).contains("\"audio\":\"eng\""));
        // The menu stays open over a video that keeps playing; A cycles.
        QVERIFY(item("menuPistas")->isVisible());
        key(Qt::Key_A);
        QTRY_COMPARE(selectedAudio(), QString("por"));
        key(Qt::Key_A);
        QTRY_COMPARE(selectedAudio(), QString("eng"));
        // S: the subtitles on, then off, then on again (remembered as the last choice).
        key(Qt::Key_S);
        QTRY_COMPARE(subtitleLabels(), (QStringList{"Sem legendas", "Português · DVB *"}));
        key(Qt::Key_S);
        QTRY_COMPARE(subtitleLabels(), (QStringList{"Sem legendas *", "Português · DVB"}));
        QCOMPARE(TrackLanguage::subtitle.value_or("-"), QString());
        key(Qt::Key_S);
        QTRY_COMPARE(subtitleLabels(), (QStringList{"Sem legendas", "Português · DVB *"}));
        QCOMPARE(TrackLanguage::subtitle.value_or("-"), QString("por"));

        // Shift+I: the stream's information, the address by its host only.
        QTest::keyClick(window.get(), Qt::Key_I, Qt::ShiftModifier);
        QTRY_VERIFY(item("infoSinal")->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(player()->infoLines().contains("Servidor: 127.0.0.1"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(player()->infoLines().first().startsWith("Vídeo: h264 · 426×240"), 5000);
        QVERIFY(!player()->infoLines().join(" ").contains("1041"));
        // The channel's picture is made at 250 kbit/s and its sound at 64.
        QTRY_VERIFY_WITH_TIMEOUT(
            [this] {
                const QStringList lines = player()->infoLines().filter("Débito: ");
                const int kbits = lines.isEmpty() ? 0 : lines.first().section(' ', 1, 1).toInt();
                return kbits > 150 && kbits < 600;
            }(),
            5000);
        QTest::qWait(200);
        QVERIFY(photo("leitor-info-sinal"));

        // A new stream (a new page, as after a zap) starts in the remembered language.
        window = page(channel, true);
        QVERIFY(window);
        QTRY_COMPARE_WITH_TIMEOUT(player()->audioTracks().size(), 2, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(selectedAudio(), QString("eng"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(subtitleLabels(), (QStringList{"Sem legendas", "Português · DVB *"}), 5000);
    }

    // The channel's DVB subtitle (a white line shown 12 s of every 16) is drawn over the picture
    // when its language was chosen before, and goes when S turns the subtitles off.
    void dvbSubtitleIsDrawn() {
        QFile::remove(TrackLanguage::_file());
        TrackLanguage::reset();
        TrackLanguage::setSubtitle("por");
        window = page(sim.baseUrl() + "/media/live/1041.ts", true);
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(player()->playing(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(player()->subtitleTracks().size(), 2, 10000);
        QTRY_VERIFY(player()->subtitleTracks()[1].toMap().value("selected").toBool());
        // The most white seen over `ms`, or as soon as it passes `enough`.
        const auto mostWhite = [this](int ms, int enough) {
            std::pair<int, QImage> best{-1, {}};
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < ms && best.first <= enough) {
                auto now = whiteInSubtitleBand();
                if (now.first > best.first) best = std::move(now);
                QTest::qWait(150);
            }
            return best;
        };
        // A whole turn of the loop at most (the controls shown as the page opened hide meanwhile).
        const auto [with, picture] = mostWhite(20000, 600);
        const QString folder = qEnvironmentVariable("TELUMA_SCREENSHOTS");
        if (!folder.isEmpty()) QVERIFY(picture.save(folder + "/leitor-legendas.png"));
        QVERIFY2(with > 600, qPrintable(QString("white in the band with the subtitle on: %1").arg(with)));
        key(Qt::Key_S);
        QTRY_VERIFY(player()->subtitleTracks()[0].toMap().value("selected").toBool());
        QTest::qWait(500);
        const int without = mostWhite(4000, INT_MAX).first;
        QVERIFY2(without < with / 4,
                 qPrintable(QString("white with it off: %1 (on: %2)").arg(without).arg(with)));
    }

    // A page whose video item has no renderer yet (its window not shown, as at start-up before
    // the home screen's first frame) asks for its stream at once; mpv holds the open stream
    // before its video output, and the picture comes once the window shows. A zap while the
    // stream is held lets it go at once, so the next one is not kept waiting.
    void streamOpensBeforeTheVideoOutput() {
        window.reset();
        QTRY_COMPARE_WITH_TIMEOUT(MpvPlayer::streamsHeld(), 0, 5000);
        for (const bool showLater : {true, false}) {
            const QString playlist = showLater ? "/media/live/1002.m3u8" : "/media/live/1003.m3u8";
            window = page(sim.baseUrl() + playlist, true, false);
            QVERIFY(window);
            QSignalSpy ready(player(), &MpvPlayer::videoReadyChanged);
            // Asked for at once, not after the longest wait for a video output.
            QTRY_VERIFY_WITH_TIMEOUT(!sim.requests(playlist).isEmpty(), MpvPlayer::kVideoWaitMs - 1000);
            // Opened and probed meanwhile, then held: not loaded while there is no video output.
            QTest::qWait(1000);
            QCOMPARE(ready.count(), 0);
            QVERIFY(!player()->loaded());
            if (showLater) {
                window->show();
                QVERIFY(QTest::qWaitForWindowExposed(window.get()));
                auto* video = qobject_cast<MpvVideo*>(item("video"));
                QVERIFY(video);
                QTRY_VERIFY_WITH_TIMEOUT(video->withImage(), 10000);
                QTRY_VERIFY_WITH_TIMEOUT(lightness() > 0.2, 5000);
                QVERIFY(photo("leitor-antes-do-video"));
            } else {
                // A zap while held: the held stream closes at once and the next one is asked
                // for, well within the wait of an open for a closing stream (kStreamWaitMs).
                const QString next = "/media/live/1004.m3u8";
                player()->open(sim.baseUrl() + next);
                QTRY_VERIFY_WITH_TIMEOUT(!sim.requests(next).isEmpty(), MpvPlayer::kStreamWaitMs / 2);
                QCOMPARE(MpvPlayer::streamsHeld(), 1);
                window.reset();
                QTRY_COMPARE_WITH_TIMEOUT(MpvPlayer::streamsHeld(), 0, MpvPlayer::kStreamWaitMs / 2);
            }
        }
    }
};

int main(int argc, char** argv) {
    // libmpv draws through OpenGL; the scene graph must use it too.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    TestPlayerUi t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "test_player_ui.moc"
