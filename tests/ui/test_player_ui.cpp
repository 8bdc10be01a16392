// The player page drawn for real (libmpv's OpenGL renderer in an X display, as under Xvfb): the
// first frame reaches the window, the keyboard drives the player, the controls hide and come
// back, and the video view goes to full screen and back with the same player. With
// TELUMA_SCREENSHOTS set to a folder it also saves what the user sees.
#include "client.h"
#include "panel_sim.h"
#include "player/mpv_names.h"
#include "player/mpv_player.h"
#include "player/mpv_video.h"
#include "player/player_screen.h"
#include "services.h"
#include "services/som.h"

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

#include "finders.h"

Q_IMPORT_QML_PLUGIN(TelumaPlugin)

class TestPlayerUi : public QObject {
    Q_OBJECT
    PanelSim sim;
    QTemporaryDir tmp;
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;

    QQuickItem* item(const QString& nome) { return find(window->contentItem(), nome); }

    // A shown window holding a full-page player of the movie at `url`.
    std::unique_ptr<QQuickWindow> page(const QString& url) {
        QQmlComponent c(&engine);
        c.setData(QString("import QtQuick\nimport Teluma\n"
                          "Window { width: 960; height: 600; color: 'black'\n"
                          "  PlayerScreen { anchors.fill: parent; title: 'Filme de Teste'; itemId: '20001'; "
                          "url: '%1' } }")
                      .arg(url)
                      .toUtf8(),
                  QUrl("qrc:/teste/Janela.qml"));
        std::unique_ptr<QQuickWindow> j(qobject_cast<QQuickWindow*>(c.create()));
        if (!j) {
            qWarning() << c.errorString();
            return j;
        }
        j->show();
        if (!QTest::qWaitForWindowExposed(j.get())) j.reset();
        return j;
    }
    PlayerScreenState* screenState() {
        return item("playerScreen")->property("screenState").value<PlayerScreenState*>();
    }
    MpvPlayer* player() { return screenState()->player(); }

    [[nodiscard]] bool photo(const QString& name) {
        const QString folder = qEnvironmentVariable("TELUMA_SCREENSHOTS");
        return folder.isEmpty() || window->grabWindow().save(folder + "/" + name + ".png");
    }

    // Share of clearly non-black pixels in the middle of the window.
    double lightness() {
        const QImage img = window->grabWindow();
        int light = 0, total = 0;
        for (int y = img.height() / 4; y < img.height() * 3 / 4; y += 8)
            for (int x = img.width() / 4; x < img.width() * 3 / 4; x += 8, ++total)
                if (qGray(img.pixel(x, y)) > 40) ++light;
        return total ? double(light) / total : 0;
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
