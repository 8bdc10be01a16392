// The player page drawn for real (libmpv's OpenGL renderer in an X display, as under Xvfb): the
// first frame reaches the window, the keyboard drives the player, the controls hide and come
// back, and the video view goes to full screen and back with the same player. With
// TELUMA_SCREENSHOTS set to a folder it also saves what the user sees.
#include "client.h"
#include "panel_sim.h"
#include "player/mpv_player.h"
#include "player/mpv_video.h"
#include "player/player_screen.h"
#include "services.h"
#include "services/som.h"

#include <memory>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include "finders.h"

Q_IMPORT_QML_PLUGIN(TelumaPlugin)

class TestPlayerUi : public QObject {
    Q_OBJECT
    PanelSim sim;
    QTemporaryDir tmp;
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> janela;

    QQuickItem* item(const QString& nome) { return procurar(janela->contentItem(), nome); }

    // A shown window holding a full-page player of the movie at `url`.
    std::unique_ptr<QQuickWindow> pagina(const QString& url) {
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
    PlayerScreenState* estado() {
        return item("playerScreen")->property("estado").value<PlayerScreenState*>();
    }
    Leitor* leitor() { return estado()->leitor(); }

    void foto(const QString& nome) {
        const QString pasta = qEnvironmentVariable("TELUMA_SCREENSHOTS");
        if (pasta.isEmpty()) return;
        QVERIFY(janela->grabWindow().save(pasta + "/" + nome + ".png"));
    }

    // Share of clearly non-black pixels in the middle of the window.
    double claridade() {
        const QImage img = janela->grabWindow();
        int claros = 0, total = 0;
        for (int y = img.height() / 4; y < img.height() * 3 / 4; y += 8)
            for (int x = img.width() / 4; x < img.width() * 3 / 4; x += 8, ++total)
                if (qGray(img.pixel(x, y)) > 40) ++claros;
        return total ? double(claros) / total : 0;
    }

    void tecla(Qt::Key k) {
        QTest::keyClick(janela.get(), k);
        QTest::qWait(50);
    }

  private slots:
    void initTestCase() {
        QVERIFY(sim.start());
        // The cases are steps on one page that stays open, so services start fresh once here.
        useSimulator(sim, tmp.path());
        resetAllServices();
        QVERIFY(signIn(sim));
        Leitor::opcoesExtra = {{"ao", "null"}};

        engine.addImportPath("qrc:/qt/qml");
        janela = pagina(sim.baseUrl() + "/media/vod/20001.mp4");
        QVERIFY(janela);
    }

    void cleanupTestCase() { janela.reset(); }

    void firstFrameIsDrawn() {
        auto* video = qobject_cast<MpvVideo*>(item("video"));
        QVERIFY(video);
        QTRY_VERIFY_WITH_TIMEOUT(video->comImagem(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(claridade() > 0.2, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(estado()->passos().contains("retoma"), 5000);
        QTest::mouseMove(janela.get(), QPoint(480, 300));
        QTest::qWait(400);
        foto("leitor-pagina");
    }

    void keyboard() {
        QTRY_VERIFY_WITH_TIMEOUT(leitor()->aReproduzir(), 10000);
        tecla(Qt::Key_Space);
        QTRY_VERIFY(leitor()->pausa());
        tecla(Qt::Key_Space);
        QTRY_VERIFY(!leitor()->pausa());

        tecla(Qt::Key_M);
        QTRY_VERIFY(leitor()->mudo());
        tecla(Qt::Key_M);
        QTRY_VERIFY(!leitor()->mudo());

        const double vol = leitor()->volume();
        tecla(Qt::Key_Down);
        QTRY_COMPARE(leitor()->volume(), vol - 5);
        tecla(Qt::Key_Up);
        QTRY_COMPARE(leitor()->volume(), vol);

        QTRY_VERIFY(leitor()->pesquisavel());
        const double antes = leitor()->posicaoExata();
        tecla(Qt::Key_Right);
        QTRY_VERIFY(leitor()->posicaoExata() >= antes + 4);
        tecla(Qt::Key_Left);
        QTRY_VERIFY(leitor()->posicaoExata() < antes + 4);
    }

    void controlsHideAfterThreeSeconds() {
        QQuickItem* controlos = item("controlos");
        QTest::mouseMove(janela.get(), QPoint(500, 320));
        QTRY_COMPARE(controlos->opacity(), 1.0);
        QTest::qWait(2000);
        QCOMPARE(controlos->opacity(), 1.0);
        QTRY_VERIFY_WITH_TIMEOUT(!controlos->isVisible(), 3000);
        QTest::mouseMove(janela.get(), QPoint(520, 330));
        QTRY_VERIFY(controlos->isVisible());
    }

    // The same view, with the same player, fills the window and comes back.
    void fullScreenKeepsThePlayer() {
        QQuickItem* vista = item("vistaLeitor");
        QQuickItem* lugarAntes = vista->parentItem();
        Leitor* l = leitor();
        tecla(Qt::Key_F);
        QTRY_VERIFY(vista->property("ecraInteiro").toBool());
        QCOMPARE(vista->parentItem(), janela->contentItem());
        QTRY_COMPARE(janela->visibility(), QWindow::FullScreen);
        QCOMPARE(leitor(), l);
        QTest::qWait(500);
        foto("leitor-ecra-inteiro");
        tecla(Qt::Key_Escape);
        QTRY_VERIFY(!vista->property("ecraInteiro").toBool());
        QCOMPARE(vista->parentItem(), lugarAntes);
        QTRY_VERIFY(janela->visibility() != QWindow::FullScreen);
        QVERIFY(l->carregado());
    }

    // A stream that cannot be played says so, and the page stays usable.
    void failedStreamSaysSo() {
        janela = pagina(sim.baseUrl() + "/media/vod/nao-existe.mp4");
        QVERIFY(janela);
        QTRY_VERIFY_WITH_TIMEOUT(item("falhaLeitor")->isVisible(), 15000);
        QVERIFY(item("voltar")->isVisible());
        foto("leitor-falha");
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
