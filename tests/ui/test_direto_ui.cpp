// The "Direto" section as the user gets it after the real start-up against the simulator: the
// channel rows with their programmes, the live tag on the selected row, the stage's preview
// player coming and going with "Parar", "Ver agora", the central button and the rail, logos that
// fail, the favourites chip, and the chip row's scroll edges. With TELUMA_SCREENSHOTS set it also
// saves pictures of the section (see scripts/screenshots).
#include "panel/gateway.h"
#include "panel_sim.h"
#include "player/mpv_player.h"
#include "player/mpv_video.h"
#include "screens/direto.h"
#include "screens/home_screen.h"
#include "services/favorites.h"
#include "services/palco.h"
#include "services/som.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QWheelEvent>

#include "home_window.h"

Q_IMPORT_QML_PLUGIN(TelumaPlugin)

class TestDiretoUi : public QObject {
    Q_OBJECT
    PanelSim sim;
    JanelaHome w{sim};

    QQuickItem* item(const QString& nome) { return w.item(nome); }
    DiretoState* estado() {
        auto* s = item(QStringLiteral("secaoDireto"));
        return s ? s->findChild<DiretoState*>() : nullptr;
    }
    QQuickItem* leitor() { return item(QStringLiteral("leitorPalco")); }

    // The row the channel list shows for `i`, or null while it has none.
    QQuickItem* linha(int i) {
        QQuickItem* lista = item(QStringLiteral("listaCanais"));
        QQuickItem* r = nullptr;
        if (lista)
            QMetaObject::invokeMethod(lista, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, r), Q_ARG(int, i));
        return r;
    }
    QString emLinha(int i, const char* nome) { return JanelaHome::texto(procurar(linha(i), nome)); }
    bool visivelEmLinha(int i, const char* nome) {
        QQuickItem* x = procurar(linha(i), nome);
        return x && x->isVisible();
    }

    // The home screen with the live section's list and preview up.
    bool abrir() {
        if (!w.arrancar()) return false;
        return QTest::qWaitFor(
            [this] { return item("listaCanais") && item("listaCanais")->isVisible() && leitor(); }, 15000);
    }

    void roda(QQuickItem* alvo, QPoint pixels, QPoint angulo = {}) {
        const QPointF p = alvo->mapToScene(QPointF(alvo->width() / 2, alvo->height() / 2));
        QWheelEvent ev(p, w.janela->mapToGlobal(p), pixels, angulo, Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(w.janela, &ev);
    }

  private slots:
    void initTestCase() {
        QVERIFY(sim.start());
        Leitor::opcoesExtra = {{"ao", "null"}}; // Xvfb has no sound device
    }
    void init() { w.preparar(); }
    void cleanup() { w.fechar(); }

    // Rows, live tag, the stage playing the first channel; stop, watch, the central button, and
    // another rail section stopping the preview.
    void listAndStage() {
        QVERIFY(abrir());
        DiretoState* st = estado();
        QVERIFY(st);
        const XtItem primeiro = st->canais().first();
        QCOMPARE(JanelaHome::texto(item("contagemCanais")), QStringLiteral("156 canais"));
        QTRY_COMPARE(emLinha(0, "nomeCanal"), primeiro.name);
        QTRY_COMPARE(emLinha(1, "nomeCanal"), st->canais().at(1).name);
        QVERIFY(visivelEmLinha(0, "liveTag"));
        QVERIFY(!visivelEmLinha(1, "liveTag"));
        // Each row gets its own channel's programme, with its start and progress bar.
        QTRY_VERIFY(emLinha(1, "infoPrograma") != QStringLiteral("A carregar…"));
        QCOMPARE(emLinha(1, "infoPrograma"),
                 QCoro::waitFor(Gateway::nowNext(st->canais().at(1).id)).now->title);
        QVERIFY(visivelEmLinha(1, "progressoPrograma"));
        QVERIFY(item("chipCategoria0")->property("selecionado").toBool());
        QCOMPARE(item("chipCategoria0")->property("rotulo").toString(), QStringLiteral("Todos"));
        QVERIFY(!item("chipFavoritos")->property("selecionado").toBool());

        // The preview: the first channel, inline and live, holding the section's handle.
        QQuickItem* p = leitor();
        QCOMPARE(p->property("title").toString(), primeiro.name);
        QCOMPARE(p->property("url").toString(), primeiro.url);
        QVERIFY(p->property("inline").toBool());
        QVERIFY(p->property("live").toBool());
        QCOMPARE(p->property("pega").value<LeitorPega*>(), st->pega());
        QVERIFY(st->pega()->vista());
        QCOMPARE(JanelaHome::texto(item("canalPalco")), primeiro.name);
        QTRY_VERIFY(item("seguinte2")->property("entrada").isValid());
        QVERIFY(item("botaoParar")->isVisible());
        QVERIFY(!item("playCentral")->isVisible());
        w.foto(QStringLiteral("direto"));

        // "Parar": the channel stays selected and described, the player goes.
        w.clicar(item("botaoParar"));
        QTRY_VERIFY(!leitor());
        QVERIFY(item("playCentral")->isVisible());
        QVERIFY(!item("botaoParar")->isVisible());
        QVERIFY(visivelEmLinha(0, "liveTag"));
        QCOMPARE(JanelaHome::texto(item("canalPalco")), primeiro.name);
        w.foto(QStringLiteral("direto-parado"));
        w.foto(QStringLiteral("direto-parado-1920x1080"), QSize(1920, 1080));
        w.foto(QStringLiteral("direto-parado-pequena"), QSize(1024, 640));
        w.janela->resize(1280, 720);

        // "Ver agora" brings a new player; pressing it again keeps that one.
        w.clicar(item("botaoVerAgora"));
        QTRY_VERIFY(leitor());
        QPointer<QQuickItem> novo = leitor();
        w.clicar(item("botaoVerAgora"));
        QTest::qWait(50);
        QCOMPARE(leitor(), novo.data());

        // "Ecra inteiro" takes that same player's view to the whole window, and it comes back.
        QQuickItem* vista = st->pega()->vista();
        QVERIFY(vista);
        w.clicar(item("botaoEcraInteiro"));
        QTRY_VERIFY(vista->property("ecraInteiro").toBool());
        QCOMPARE(leitor(), novo.data());
        w.foto(QStringLiteral("direto-ecra-inteiro"));
        QVERIFY(QMetaObject::invokeMethod(vista, "sairEcraInteiro"));
        QVERIFY(!vista->property("ecraInteiro").toBool());
        QCOMPARE(leitor(), novo.data());
        w.janela->resize(1280, 720);

        // The central button after another stop.
        w.clicar(item("botaoParar"));
        QTRY_VERIFY(!leitor());
        w.clicar(item("playCentral"));
        QTRY_VERIFY(leitor());

        // Another row: a new player for that channel, the live tag moves.
        w.clicar(procurar(linha(2), "playLinha"));
        QTRY_COMPARE(leitor()->property("title").toString(), st->canais().at(2).name);
        QVERIFY(visivelEmLinha(2, "liveTag"));
        QVERIFY(!visivelEmLinha(0, "liveTag"));

        // Another rail section stops the preview after the frame; back in "Direto" it stays
        // stopped with the channel still selected.
        w.clicar(item("rail1"));
        QTRY_VERIFY(!leitor());
        w.clicar(item("rail0"));
        QTest::qWait(50);
        QVERIFY(!leitor());
        QVERIFY(item("playCentral")->isVisible());
        QCOMPARE(st->selecionadoId(), st->canais().at(2).id);
    }

    // Clicking through channels quickly leaves exactly one player, on the last channel clicked,
    // playing; the players passed over release their cores.
    void quickSwitching() {
        QVERIFY(abrir());
        DiretoState* st = estado();
        for (int i = 1; i <= 6; ++i) {
            w.clicar(linha(i));
            QTest::qWait(i % 2 ? 30 : 120); // some mid-opening, some just loaded
        }
        const XtItem ultimo = st->canais().at(6);
        QTRY_COMPARE(leitor()->property("url").toString(), ultimo.url);
        auto* video = qobject_cast<MpvVideo*>(procurar(leitor(), "video"));
        QVERIFY(video);
        QTRY_VERIFY_WITH_TIMEOUT(video->comImagem(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(Leitor::nucleosVivos(), 1, 10000);
        QCOMPARE(UltimoCanal::id.value_or(QString()), ultimo.id);
    }

    // A full-page player stops the preview first; its back arrow returns home with the channel
    // still selected and the stage stopped.
    void fullPagePlayerStopsThePreview() {
        QVERIFY(abrir());
        DiretoState* st = estado();
        const QString selecionado = st->selecionadoId();
        auto* home = item("homeScreen")->findChild<HomeScreenState*>();
        QVERIFY(home && home->navegador());
        home->navegador()->push("PlayerScreen", {{"title", "Filme de Teste"},
                                                 {"url", sim.baseUrl() + "/media/vod/20001.mp4"},
                                                 {"itemId", "20001"}});
        QTRY_COMPARE(w.paginaAtual(), QStringLiteral("playerScreen"));
        QTRY_VERIFY(!st->temPalco());
        QCOMPARE(st->selecionadoId(), selecionado);
        auto* video = qobject_cast<MpvVideo*>(item("video"));
        QVERIFY(video);
        QTRY_VERIFY_WITH_TIMEOUT(video->comImagem(), 20000);
        w.clicar(item("voltar"));
        QTRY_COMPARE(w.paginaAtual(), QStringLiteral("homeScreen"));
        QVERIFY(!leitor());
        QVERIFY(item("playCentral")->isVisible());
    }

    // A logo that does not load, and a channel without one, show the grey television. (Pictures
    // are cached for the whole process, so the failing one is a logo no other test loads.)
    void failingLogo() {
        UltimoCanal::guardar(QStringLiteral("1150"));
        QVERIFY(sim.override({{"path", "/img/logo/1150.png"}, {"status", 404}}));
        QVERIFY(abrir());
        DiretoState* st = estado();
        QCOMPARE(st->selecionadoId(), QStringLiteral("1150"));
        QQuickItem* palco = item("logoPalco");
        QTRY_VERIFY(!procurar(palco, "imagemLogo")->isVisible());
        QVERIFY(procurar(palco, "televisaoLogo")->isVisible());
        QTRY_VERIFY(!sim.requests("/img/logo/1150.png").isEmpty());

        // The list shows the remembered channel, far down; the row above it has a logo that
        // loads, and shows the picture.
        const int acima = st->lista()->linhaDe(QStringLiteral("1150")) - 1;
        QTRY_VERIFY(linha(acima));
        QQuickItem* imagem = procurar(linha(acima), "imagemLogo");
        QTRY_COMPARE(imagem->property("status").toInt(), 1); // Image.Ready
        QVERIFY(imagem->isVisible());
        QVERIFY(!procurar(linha(acima), "televisaoLogo")->isVisible());

        // A station without a logo.
        st->escolherCategoria(QStringLiteral("12"));
        QTRY_VERIFY(!st->aCarregar());
        st->selecionar(11);
        QCOMPARE(st->selecionado()->name, QStringLiteral("Rádio Ilhas"));
        QVERIFY(!st->selecionado()->icon);
        QTRY_VERIFY(procurar(palco, "televisaoLogo")->isVisible());
        QVERIFY(!procurar(palco, "imagemLogo")->isVisible());
    }

    // "★ Favoritos" lists the live favourites, each row with its own channel's programme.
    void favouritesChip() {
        QVERIFY(abrir());
        DiretoState* st = estado();
        const XtItem fav = st->canais().at(6);
        QCoro::waitFor(Favorites::toggle(fav));
        w.clicar(item("chipFavoritos"));
        QCOMPARE(JanelaHome::texto(item("contagemCanais")), QStringLiteral("1 favoritos"));
        QVERIFY(item("chipFavoritos")->property("selecionado").toBool());
        QVERIFY(!item("chipCategoria0")->property("selecionado").toBool());
        QTRY_COMPARE(item("listaCanais")->property("count").toInt(), 1);
        QTRY_COMPARE(emLinha(0, "nomeCanal"), fav.name);
        QTRY_COMPARE(emLinha(0, "infoPrograma"), QCoro::waitFor(Gateway::nowNext(fav.id)).now->title);
        w.foto(QStringLiteral("direto-favoritos"));

        // The star on the stage follows the store at once.
        w.clicar(linha(0));
        QTRY_COMPARE(JanelaHome::texto(procurar(item("botaoFavorito"), "rotuloBtn")),
                     QStringLiteral("Nos favoritos"));
        w.clicar(item("botaoFavorito"));
        QTRY_COMPARE(JanelaHome::texto(procurar(item("botaoFavorito"), "rotuloBtn")),
                     QStringLiteral("Favorito"));
        QVERIFY(!Favorites::isFav(QStringLiteral("live"), fav.id));
        QCOMPARE(JanelaHome::texto(item("contagemCanais")), QStringLiteral("1 favoritos")); // until a redraw
    }

    // The chip row: wheel to the far right hides the right strip, back to the start hides the
    // left one, and more than 4 px from the start shows it; a strip click moves 280 px.
    void chipScrollEdges() {
        QVERIFY(abrir());
        QQuickItem* chips = item("chipsDireto");
        QQuickItem* fl = item("chipsFlick");
        QQuickItem* esquerda = item("bordaEsquerda");
        QQuickItem* direita = item("bordaDireita");
        QTRY_VERIFY(direita->isVisible());
        QVERIFY(!esquerda->isVisible());
        QCOMPARE(chips->height(), 34.0);
        const qreal maximo = fl->property("contentWidth").toReal() - fl->width();
        QVERIFY(maximo > 600);

        roda(chips, {}, QPoint(0, -100000)); // the vertical delta is the larger
        QCOMPARE(fl->property("contentX").toReal(), maximo);
        QVERIFY(!direita->isVisible());
        QVERIFY(esquerda->isVisible());

        roda(chips, QPoint(100000, 10)); // back to the start, horizontally
        QCOMPARE(fl->property("contentX").toReal(), 0.0);
        QVERIFY(!esquerda->isVisible());
        roda(chips, QPoint(-4, 0));
        QVERIFY(!esquerda->isVisible());
        roda(chips, QPoint(-1, 0));
        QCOMPARE(fl->property("contentX").toReal(), 5.0);
        QVERIFY(esquerda->isVisible());

        w.clicar(direita);
        QTRY_COMPARE(fl->property("contentX").toReal(), 285.0);
        w.clicar(esquerda);
        QTRY_COMPARE(fl->property("contentX").toReal(), 5.0);

        // A drag to the left moves the row the other way.
        const QPoint de = chips->mapToScene(QPointF(chips->width() - 60, 17)).toPoint();
        QTest::mousePress(w.janela, Qt::LeftButton, {}, de);
        for (int i = 1; i <= 10; ++i)
            QTest::mouseMove(w.janela, de - QPoint(i * 20, 0), 10);
        QTest::mouseRelease(w.janela, Qt::LeftButton, {}, de - QPoint(200, 0), 10);
        QTRY_VERIFY(fl->property("contentX").toReal() > 100);
    }
};

QTEST_MAIN(TestDiretoUi)
#include "test_direto_ui.moc"
