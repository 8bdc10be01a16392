// The home screen as the user gets it: the real start-up against the simulator leads to it,
// the rail switches sections that were all created at once, the sports section shows the
// panel's matches, and a conflict brings up the takeover dialog. With TELUMA_SCREENSHOTS set to
// a folder (and a real display, see scripts/screenshots) it also saves what the user sees.
#include "core/config.h"
#include "core/json.h"
#include "core/rede.h"
#include "panel/gateway.h"
#include "panel_sim.h"
#include "player/mpv_player.h"
#include "screens/home_screen.h"
#include "screens/sports.h"
#include "services/brand.h"
#include "services/brand_qml.h"
#include "services/theme.h"
#include "shell/entry.h"
#include "shell/navigator.h"

#include <memory>
#include <qcoro/qcorotask.h>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include "home_window.h"

Q_IMPORT_QML_PLUGIN(TelumaPlugin)

namespace {

const QStringList kSecoes = {"secaoDireto", "secaoGuia",       "secaoFilmes",
                             "secaoSeries", "secaoResultados", "secaoRadio"};
} // namespace

class TestHomeUi : public QObject {
    Q_OBJECT
    PanelSim sim;
    JanelaHome w{sim};
    QQuickWindow*& janela = w.janela;

    bool arrancar() { return w.arrancar(); }
    QString paginaAtual() { return w.paginaAtual(); }
    QQuickItem* item(const QString& nome) { return w.item(nome); }
    QString texto(QQuickItem* i) { return JanelaHome::texto(i); }
    void clicar(QQuickItem* i) { w.clicar(i); }
    void foto(const QString& nome, QSize tamanho = QSize(1280, 720)) { w.foto(nome, tamanho); }

    // The dialog's items live in the window's overlay, outside the page.
    QQuickItem* noOverlay(const QString& nome) { return procurar(janela->contentItem(), nome); }
    QObject* dialogoTomada() {
        auto* home = item(QStringLiteral("homeScreen"));
        return home ? home->findChild<QObject*>(QStringLiteral("dialogoTomada")) : nullptr;
    }

    HomeScreenState* estado() {
        auto* home = item(QStringLiteral("homeScreen"));
        return home ? home->findChild<HomeScreenState*>() : nullptr;
    }
    SportsState* desporto() {
        auto* s = item(QStringLiteral("secaoResultados"));
        return s ? s->findChild<SportsState*>() : nullptr;
    }

    QStringList secoesVisiveis() {
        QStringList r;
        for (const QString& s : kSecoes) {
            QQuickItem* i = item(s);
            if (!i)
                r << "missing " + s;
            else if (i->isVisible())
                r << s;
        }
        return r;
    }

  private slots:
    void initTestCase() {
        QVERIFY(sim.start());
        // The home screen starts the stage's preview: no sound device here, and no video
        // drawing on the offscreen platform (scripts/screenshots runs this in an X display).
        Leitor::opcoesExtra = {{"ao", "null"}};
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            Leitor::opcoesExtra.append(std::pair<QString, QString>("vo", "null"));
    }
    void init() { w.preparar(); }
    void cleanup() { w.fechar(); }

    void railSwitchesSectionsThatWereAllCreatedAtOnce() {
        QVERIFY(arrancar());
        HomeScreenState* st = estado();
        QVERIFY(st);
        QSignalSpy palco(st, &HomeScreenState::palcoDesligado);

        // At start "Direto" is shown while the others already work in the background: the
        // sports section loaded while hidden, and the first heartbeat went out at once.
        QCOMPARE(secoesVisiveis(), QStringList{"secaoDireto"});
        QTRY_COMPARE(sim.requests("/api/v1/sports").size(), 1);
        QTRY_COMPARE(sim.requests("/api/v1/heartbeat").size(), 1);
        QVERIFY(item("rail0")->property("selecionado").toBool());

        // The top bar.
        QCOMPARE(texto(item("nomeConta")), Gateway::contaVisivel());
        QCOMPARE(texto(item("inicialConta")), HomeScreenState::_inicialConta(Gateway::contaVisivel()));
        QVERIFY(texto(item("relogio")).contains(QStringLiteral(" · ")));
        QCOMPARE(item("lancadorPesquisa")->width(), 320.0);
        QCOMPARE(item("barraTopo")->height(), 60.0);
        QCOMPARE(item("rail")->width(), 88.0);
        foto(QStringLiteral("home"));

        const QList<int> ordem = {1, 2, 3, 4, 5, 0, 4, 4};
        for (int i : ordem) {
            clicar(item("rail" + QString::number(i)));
            QCOMPARE(st->secao(), i);
            QCOMPARE(secoesVisiveis(), QStringList{kSecoes[i]});
            for (int k = 0; k < 6; ++k)
                QCOMPARE(item("rail" + QString::number(k))->property("selecionado").toBool(), k == i);
        }
        // Every entry but "Direto" stopped the preview, the section already shown included.
        QCOMPARE(palco.size(), 7);
        // Nothing was reloaded by switching.
        QCOMPARE(sim.requests("/api/v1/sports").size(), 1);

        // Settings and search leave the section as it is and stop nothing; their pages are not
        // part of the application yet, so nothing is pushed.
        Navigator* nav = w.engine->singletonInstance<Navigator*>(qmlTypeId("Teluma", 1, 0, "Navigator"));
        QVERIFY(nav);
        const QStringList paginas = nav->paginas();
        QVERIFY(!item("railDefinicoes")->property("selecionado").toBool());
        clicar(item("railDefinicoes"));
        clicar(item("lancadorPesquisa"));
        QCOMPARE(st->secao(), 4);
        QCOMPARE(palco.size(), 7);
        QCOMPARE(nav->paginas(), paginas);
        QCOMPARE(paginaAtual(), QStringLiteral("homeScreen"));

        // "Resultados": cards, count and competition chips.
        QTRY_VERIFY(item("listaJogos") && item("listaJogos")->isVisible());
        QCOMPARE(texto(item("contagemJogos")), QStringLiteral("12 jogos"));
        QCOMPARE(item("listaJogos")->property("count").toInt(), 12);
        QVERIFY(!item("avisoErro")->isVisible());
        QVERIFY(item("chips")->isVisible());
        foto(QStringLiteral("resultados"));
        foto(QStringLiteral("resultados-1920x1080"), QSize(1920, 1080));
        foto(QStringLiteral("resultados-pequena"), QSize(900, 560));
        janela->resize(1280, 720);
        clicar(item("chip3")); // "Supertaça Ibérica"
        QTRY_COMPARE(texto(item("contagemJogos")), QStringLiteral("2 jogos"));
        QCOMPARE(desporto()->competicao(), QStringLiteral("Supertaça Ibérica"));
        clicar(item("chip0"));
        QTRY_COMPARE(texto(item("contagemJogos")), QStringLiteral("12 jogos"));

        // A failed visible reload shows the notice; retrying brings the cards back.
        sim.override({{"path", "/api/v1/sports"}, {"status", 502}, {"times", 1}});
        clicar(item("botaoAtualizar"));
        QTRY_VERIFY(item("avisoErro")->isVisible());
        QCOMPARE(texto(procurar(item("avisoErro"), "tituloAviso")),
                 QStringLiteral("Não deu para ir buscar os jogos."));
        QVERIFY(!item("listaJogos")->isVisible());
        foto(QStringLiteral("resultados-erro"));
        clicar(procurar(item("avisoErro"), "botaoAviso"));
        QTRY_VERIFY(item("listaJogos")->isVisible());
    }

    void takeoverDialog() {
        QVERIFY(arrancar());
        HomeScreenState* st = estado();
        QVERIFY(st);
        int saidas = 0;
        st->sair = [&saidas] { ++saidas; };
        QTRY_COMPARE(sim.requests("/api/v1/heartbeat").size(), 1);

        sim.setConflict(true);
        QCoro::waitFor(st->_bater());
        QObject* dialogo = dialogoTomada();
        QVERIFY(dialogo);
        QTRY_VERIFY(dialogo->property("opened").toBool());
        QCOMPARE(texto(noOverlay("tituloTomada")),
                 QStringLiteral("O serviço está ligado noutro equipamento"));
        QCOMPARE(texto(noOverlay("textoTomada")),
                 QStringLiteral("Esta conta só pode estar a ser usada num sítio de cada vez.\n\nFecha a "
                                "aplicação no outro equipamento para continuares aqui, ou escolhe \"Usar "
                                "aqui\" para passar a sessão para este computador."));
        QCOMPARE(texto(noOverlay("botaoFechar")), QStringLiteral("Fechar"));
        QCOMPARE(texto(noOverlay("botaoUsarAqui")), QStringLiteral("Usar aqui"));
        foto(QStringLiteral("tomada-de-sessao"));

        // A click outside and Escape leave it open.
        QTest::mouseClick(janela, Qt::LeftButton, {}, QPoint(20, janela->height() - 20));
        QTest::keyClick(janela, Qt::Key_Escape);
        QTest::qWait(50);
        QVERIFY(dialogo->property("visible").toBool());
        QVERIFY(st->dialogoAberto());

        clicar(noOverlay("botaoUsarAqui"));
        QTRY_VERIFY(!dialogo->property("visible").toBool());
        QTRY_COMPARE(sim.requests("/api/v1/heartbeat").size(), 3);
        QCOMPARE(sim.requests("/api/v1/heartbeat").last().toObject()["body"].toString(),
                 QStringLiteral("{\"takeover\":true}"));
        QCOMPARE(saidas, 0);
        QCOMPARE(paginaAtual(), QStringLiteral("homeScreen"));

        // Taken back elsewhere: this time the user closes the application.
        sim.setConflict(true);
        QCoro::waitFor(st->_bater());
        QTRY_VERIFY(dialogo->property("opened").toBool());
        clicar(noOverlay("botaoFechar"));
        QCOMPARE(saidas, 1);
        QTRY_VERIFY(!dialogo->property("visible").toBool());
    }

    // The operator's brand: its accent and logo on the rail badge, its name as the wordmark.
    void operatorBrand() {
        const QJsonObject brand{
            {"name", "Vila TV"}, {"accent", "#FF7A45"}, {"logo", sim.baseUrl() + "/img/brand/logo.png"}};
        QVERIFY(sim.setBrand(brand));
        QVERIFY(arrancar());
        // The hello of this tree does not hand its brand to Brand yet; apply the simulator's
        // brand the way a hello will, logo download from the simulator included.
        const auto marca = parseJson(QJsonDocument(brand).toJson());
        QVERIFY(marca && marca->isObject());
        QCoro::waitFor(Brand::doServidor(&*marca));
        QVERIFY(!Brand::imagemLogo.value_or(QString()).isEmpty());
        QCOMPARE(texto(item("marcaNome")), QStringLiteral("Vila TV"));
        QCOMPARE(Fx::accent, QColor(0xFF, 0x7A, 0x45));
        clicar(item("rail4"));
        QTRY_VERIFY(item("listaJogos")->isVisible());
        // The screen was built before the brand came: its accent tints follow all the same.
        QQuickItem* aoVivo = procurar(item("listaJogos"), "cartaoJogo"); // the first match is live
        QVERIFY(aoVivo);
        QCOMPARE(aoVivo->property("estado").toString(), QStringLiteral("live"));
        QCOMPARE(aoVivo->property("border").value<QObject*>()->property("color").value<QColor>(),
                 QColor::fromRgbF(1.0f, 0x7A / 255.0f, 0x45 / 255.0f, 0.5f));
        foto(QStringLiteral("home-marca"));
    }
};

QTEST_MAIN(TestHomeUi)
#include "test_home_ui.moc"
