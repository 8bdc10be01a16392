// The "Direto" section's state against the simulator: the start that restores or picks the
// channel and stages it, category and favourites chips, failed requests, late guides, the
// stage's actions and the stop hook through Palco; and what the stage and a row make of a
// guide (current programme, next three, the row's information text).
#include "client.h"
#include "panel/gateway.h"
#include "panel_sim.h"
#include "screens/direto.h"
#include "services.h"
#include "services/favorites.h"
#include "services/palco.h"
#include "services/som.h"

#include <memory>
#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
EpgEntry entrada(const QString& title, bool agora = false) {
    EpgEntry e;
    e.title = title;
    e.start = QStringLiteral("20:00");
    e.nowPlaying = agora;
    return e;
}

QStringList titulos(const QList<EpgEntry>& l) {
    QStringList r;
    for (const EpgEntry& e : l)
        r << e.title;
    return r;
}

QStringList ids(const QList<XtItem>& l) {
    QStringList r;
    for (const XtItem& c : l)
        r << c.id;
    return r;
}

// Stands in for the stage player's video view.
class VistaFalsa : public QQuickItem {
    Q_OBJECT
  public:
    int pedidos = 0;
    Q_INVOKABLE void entrarEcraInteiro() { ++pedidos; }
};
} // namespace

class TestDireto : public QObject {
    Q_OBJECT
    PanelSim sim;
    QTemporaryDir tmp;
    QString token;

    // The section as the home screen builds it, started and with its first guide in.
    std::unique_ptr<DiretoState> abrir() {
        auto st = std::make_unique<DiretoState>();
        run(st->_iniciar());
        if (st->temSelecionado() && !QTest::qWaitFor([&] { return !st->diaGuia().isEmpty(); }, 5000))
            qWarning("the first channel's guide did not arrive");
        return st;
    }

    int pedidos(const QString& action) {
        int n = 0;
        for (const auto& r : sim.requests("/api/v1/xt"))
            n += r.toObject()["query"].toString().contains("action=" + action);
        return n;
    }

    // A guide reply for one channel that the simulator would never send: one programme "A".
    void guiaA(const QString& action, const QString& id, int atrasoMs) {
        sim.override({{"path", "/api/v1/xt"},
                      {"action", action},
                      {"query", "stream_id=" + id},
                      {"delayMs", atrasoMs},
                      {"times", 1},
                      {"body", "{\"epg_listings\":[{\"title\":\"QQ==\",\"start\":\"2024-05-12 20:00:00\","
                               "\"now_playing\":1}]}"}});
    }

  private slots:
    void initTestCase() {
        QVERIFY(sim.start());
        useSimulator(sim, tmp.path());
        QVERIFY(signIn(sim));
        token = *Gateway::token;
    }

    void init() {
        sim.reset();
        resetAllServices();
        Gateway::token = token; // the session signed in once for the whole file
        QDir(UltimoCanal::_dir()).removeRecursively();
    }

    // First start: "Todos" first, every channel listed, the first one selected, staged and
    // remembered on disk, and its guide on the stage.
    void firstStartStagesTheFirstChannel() {
        auto st = std::make_unique<DiretoState>();
        QAbstractItemModelTester tester(st->lista(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(st->aCarregar());
        QCOMPARE(st->contagem(), QStringLiteral("0 canais"));
        run(st->_iniciar());

        QCOMPARE(st->categorias().size(), 14);
        QCOMPARE(st->categorias().first(), (XtCat{"*", "Todos"}));
        QCOMPARE(st->categoria(), QStringLiteral("*"));
        QVERIFY(!st->aCarregar());
        QCOMPARE(st->contagem(), QStringLiteral("156 canais"));
        QCOMPARE(st->lista()->rowCount(), 156);
        QCOMPARE(st->selecionadoId(), QStringLiteral("1001"));
        QCOMPARE(st->emPalco(), st->selecionado());
        QCOMPARE(st->palcoQml()["url"].toString(), st->canais().first().url);
        QCOMPARE(UltimoCanal::id, std::optional<QString>("1001"));
        QFile f(UltimoCanal::_file());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("{\"id\":\"1001\"}"));

        QTRY_VERIFY(!st->diaGuia().isEmpty());
        const auto p = direto::programacao(st->diaGuia());
        QVERIFY(p.atual && p.atual->nowPlaying);
        QCOMPARE(st->atualQml()["title"].toString(), p.atual->title);
        QCOMPARE(st->seguintesQml().size(), 3);
        QVERIFY(st->seguintesQml().at(2).isValid());
    }

    // The last channel is found in "Todos" and preferred; a category without it moves the
    // selection to its first channel, and that choice is remembered in turn.
    void lastChannelIsRestored() {
        UltimoCanal::guardar(QStringLiteral("1042"));
        auto st = abrir();
        QCOMPARE(st->selecionadoId(), QStringLiteral("1042"));
        QCOMPARE(st->palcoId(), QStringLiteral("1042"));

        st->escolherCategoria(QStringLiteral("1"));
        QTRY_VERIFY(!st->aCarregar());
        QTRY_COMPARE(st->selecionadoId(), QStringLiteral("1001"));
        QCOMPARE(st->palcoId(), QStringLiteral("1001"));
        QCOMPARE(*UltimoCanal::id, QStringLiteral("1001"));
        QCOMPARE(st->contagem(), QStringLiteral("12 canais"));
        QString q;
        for (const auto& r : sim.requests("/api/v1/xt"))
            if (r.toObject()["query"].toString().contains("get_live_streams"))
                q = r.toObject()["query"].toString();
        QVERIFY(q.endsWith("category_id=1"));
    }

    // The selected chip again: a fresh request, the same channel staged without a change (so
    // the preview player keeps running); a stopped preview starts again.
    void sameCategoryAgainKeepsTheStage() {
        auto st = abrir();
        st->selecionar(4);
        QCOMPARE(st->palcoId(), QStringLiteral("1005"));
        QSignalSpy palco(st.get(), &DiretoState::palcoChanged);
        const int antes = pedidos("get_live_streams");

        st->escolherCategoria(QStringLiteral("*"));
        QTRY_COMPARE(pedidos("get_live_streams"), antes + 1);
        QTRY_VERIFY(!st->aCarregar());
        QTest::qWait(50);
        QCOMPARE(st->selecionadoId(), QStringLiteral("1005"));
        QCOMPARE(st->palcoId(), QStringLiteral("1005"));
        QCOMPARE(palco.size(), 0);

        st->parar();
        QVERIFY(!st->temPalco());
        QCOMPARE(st->selecionadoId(), QStringLiteral("1005"));
        st->escolherCategoria(QStringLiteral("*"));
        QTRY_COMPARE(st->palcoId(), QStringLiteral("1005"));
    }

    // No categories: no chips, no load, the indicator stays, also in favourites mode.
    void failedCategories() {
        sim.override({{"path", "/api/v1/xt"}, {"action", "get_live_categories"}, {"status", 502}});
        auto st = abrir();
        QVERIFY(st->categorias().isEmpty());
        QVERIFY(st->aCarregar());
        QCOMPARE(pedidos("get_live_streams"), 0);
        st->escolherFavoritos();
        QVERIFY(st->aCarregar());
        QVERIFY(!st->temSelecionado());
    }

    // A failed channel load keeps the indicator and the previous selection and stage, until a
    // chip starts a load that works.
    void failedChannelLoad() {
        auto st = abrir();
        st->selecionar(2);
        sim.override({{"path", "/api/v1/xt"}, {"action", "get_live_streams"}, {"status", 500}, {"times", 1}});
        st->escolherCategoria(QStringLiteral("3"));
        QTRY_COMPARE(pedidos("get_live_streams"), 2);
        QTest::qWait(100);
        QVERIFY(st->aCarregar());
        QCOMPARE(st->selecionadoId(), QStringLiteral("1003"));
        QCOMPARE(st->palcoId(), QStringLiteral("1003"));
        QCOMPARE(st->canais().size(), 156);

        st->escolherCategoria(QStringLiteral("3"));
        QTRY_VERIFY(!st->aCarregar());
        QCOMPARE(st->canais().size(), 12);
        QCOMPARE(st->selecionadoId(), QStringLiteral("1025"));
    }

    // Favourites mode lists the live favourites in the order added, reread at each redraw:
    // un-favouriting shows only after the next one. Its chip fetches nothing.
    void favouritesMode() {
        auto st = abrir();
        QSignalSpy modo(st.get(), &DiretoState::modoFavoritosChanged);
        st->escolherFavoritos();
        QCOMPARE(st->contagem(), QStringLiteral("0 favoritos"));
        QCOMPARE(st->lista()->rowCount(), 0);
        st->escolherFavoritos();
        QCOMPARE(modo.size(), 1);

        const XtItem a = st->canais().at(7), b = st->canais().at(3);
        run(Favorites::toggle(a));
        run(Favorites::toggle(b));
        XtItem filme = a;
        filme.kind = QStringLiteral("movie");
        filme.id = QStringLiteral("20001");
        run(Favorites::toggle(filme));
        QCOMPARE(st->contagem(), QStringLiteral("0 favoritos")); // not redrawn yet
        st->ver();
        QCOMPARE(st->contagem(), QStringLiteral("2 favoritos"));
        QCOMPARE(ids(st->lista()->canais()), QStringList({a.id, b.id}));

        st->selecionar(1);
        QCOMPARE(st->selecionadoId(), b.id);
        run(Favorites::toggle(b));
        QCOMPARE(st->lista()->rowCount(), 2);
        st->selecionar(0);
        QCOMPARE(st->contagem(), QStringLiteral("1 favoritos"));
        QCOMPARE(ids(st->lista()->canais()), QStringList{a.id});
        QCOMPARE(pedidos("get_live_streams"), 1); // nothing listed was fetched again

        st->escolherCategoria(QStringLiteral("*"));
        QVERIFY(!st->modoFavoritos());
        QTRY_COMPARE(st->contagem(), QStringLiteral("156 canais"));
    }

    // A guide that comes back after a later selection is dropped.
    void lateGuideIsDropped() {
        guiaA("get_simple_data_table", "1001", 700);
        auto st = std::make_unique<DiretoState>();
        run(st->_iniciar());
        QCOMPARE(st->selecionadoId(), QStringLiteral("1001"));
        QVERIFY(st->diaGuia().isEmpty());
        st->selecionar(1);
        QTRY_VERIFY(!st->diaGuia().isEmpty());
        const QList<EpgEntry> dia1002 = st->diaGuia();
        QTest::qWait(1000); // the answer for 1001 is in by now
        QCOMPARE(pedidos("get_simple_data_table"), 2);
        QCOMPARE(titulos(st->diaGuia()), titulos(dia1002));
        QVERIFY(!titulos(st->diaGuia()).contains("A"));
    }

    // The stage's actions. Watch stages the selection; full screen hands the running view
    // over when there is one, else it starts the preview; each remembers the channel.
    void stageActions() {
        auto st = abrir();
        st->selecionar(5);
        st->parar();
        QVERIFY(!st->temPalco());
        QCOMPARE(st->selecionadoId(), QStringLiteral("1006"));
        st->ver();
        QCOMPARE(st->palcoId(), QStringLiteral("1006"));

        st->parar();
        UltimoCanal::guardar(QStringLiteral("1100"));
        st->ecraInteiro();
        QCOMPARE(st->palcoId(), QStringLiteral("1006"));
        QCOMPARE(*UltimoCanal::id, QStringLiteral("1006"));

        VistaFalsa vista;
        st->pega()->setVista(&vista);
        QSignalSpy palco(st.get(), &DiretoState::palcoChanged);
        st->ecraInteiro();
        QCOMPARE(vista.pedidos, 1);
        QCOMPARE(palco.size(), 0);

        QSignalSpy guia(st.get(), &DiretoState::guiaDoCanalPedido);
        st->_showChannelGuide();
        QCOMPARE(guia.size(), 1);
        QCOMPARE(guia.at(0).at(0).value<XtItem>(), *st->selecionado());
        QCOMPARE(guia.at(0).at(1).value<QList<EpgEntry>>(), st->diaGuia());
    }

    // The stop hook runs after the frame, clears the stage and keeps the selection; two calls
    // in one frame run it twice, the second finding nothing staged. After the section is gone
    // Palco does nothing, and a section that goes leaves a newer section's hook alone.
    void stopHookThroughPalco() {
        auto st = abrir();
        QSignalSpy palco(st.get(), &DiretoState::palcoChanged);
        Palco::desligar();
        Palco::desligar();
        QVERIFY(st->temPalco()); // not before the frame is over
        QTRY_VERIFY(!st->temPalco());
        QTest::qWait(20);
        QCOMPARE(palco.size(), 1);
        QCOMPARE(st->selecionadoId(), QStringLiteral("1001"));

        st->ver();
        auto outra = std::make_unique<DiretoState>();
        outra->ver(); // nothing selected: nothing staged
        QVERIFY(!outra->temPalco());
        outra.reset();
        QVERIFY(!Palco::aoDesligar); // the newer section withdrew its own hook on the way out

        auto nova = std::make_unique<DiretoState>();
        st.reset(); // not the owner any more: the newer hook stays
        QVERIFY(Palco::aoDesligar);
        // Closed within the frame in which the stop was asked: the call finds nothing.
        Palco::desligar();
        nova.reset();
        QVERIFY(!Palco::aoDesligar);
        QTest::qWait(20);
        Palco::desligar();
    }

    // A row asks for its channel's now/next, and one that comes to show another channel drops
    // the late answer for the old one.
    void rowNowNext() {
        ChannelRowState linha;
        QCOMPARE(linha.info(), QStringLiteral("A carregar…"));
        guiaA("get_short_epg", "1001", 600);
        linha.setCanalId(QStringLiteral("1001"));
        linha.setCanalId(QStringLiteral("1002"));
        QTRY_VERIFY(linha.chegou());
        QVERIFY(!linha.inicio().isEmpty());
        const QString info = linha.info();
        QVERIFY(info != "A" && info != "Sem informação");
        QTest::qWait(800);
        QCOMPARE(linha.info(), info);

        // A channel unknown to the panel: no current programme.
        linha.setCanalId(QStringLiteral("999999"));
        QVERIFY(!linha.chegou());
        QTRY_COMPARE(linha.info(), QStringLiteral("Sem informação"));
        QCOMPARE(linha.inicio(), QString());
    }

    // While the screen stays open the progress bars move on: the stage and each row with a
    // current programme are redrawn on the progress clock.
    void progressMovesOn() {
        auto st = abrir();
        QTRY_VERIFY(!st->diaGuia().isEmpty());
        ChannelRowState linha;
        linha.setCanalId(QStringLiteral("1001"));
        QTRY_VERIFY(linha.chegou());
        QSignalSpy palco(st.get(), &DiretoState::guiaChanged);
        QSignalSpy fila(&linha, &ChannelRowState::agoraChanged);
        relogioProgresso()->start(50);
        QVERIFY(palco.wait(2000));
        QTRY_VERIFY(fila.count() > 0);
        relogioProgresso()->start(30000);
    }

    void currentAndNext_data() {
        QTest::addColumn<QList<EpgEntry>>("dia");
        QTest::addColumn<QString>("atual");
        QTest::addColumn<QStringList>("seguintes");
        QTest::newRow("empty guide") << QList<EpgEntry>{} << QString() << QStringList{};
        QTest::newRow("nothing playing")
            << QList<EpgEntry>{entrada("A"), entrada("B"), entrada("C")} << "A" << QStringList{};
        QTest::newRow("one after") << QList<EpgEntry>{entrada("A"), entrada("B", true), entrada("C")} << "B"
                                   << QStringList{"C"};
        QTest::newRow("at most three")
            << QList<EpgEntry>{entrada("A", true), entrada("B"), entrada("C"), entrada("D"), entrada("E")}
            << "A" << QStringList{"B", "C", "D"};
        QTest::newRow("first marked wins")
            << QList<EpgEntry>{entrada("A"), entrada("B", true), entrada("C", true)} << "B"
            << QStringList{"C"};
        QTest::newRow("last is playing")
            << QList<EpgEntry>{entrada("A"), entrada("B", true)} << "B" << QStringList{};
    }
    void currentAndNext() {
        QFETCH(QList<EpgEntry>, dia);
        QFETCH(QString, atual);
        QFETCH(QStringList, seguintes);
        const auto p = direto::programacao(dia);
        QCOMPARE(p.atual ? p.atual->title : QString(), atual);
        QCOMPARE(titulos(p.seguintes), seguintes);
    }

    void rowInfoText_data() {
        QTest::addColumn<std::optional<NowNext>>("agora");
        QTest::addColumn<QString>("texto");
        QTest::newRow("not arrived") << std::optional<NowNext>{} << "A carregar…";
        QTest::newRow("no programme") << std::optional<NowNext>{NowNext{}} << "Sem informação";
        QTest::newRow("untitled") << std::optional<NowNext>{NowNext{entrada("")}} << "Sem informação";
        QTest::newRow("titled") << std::optional<NowNext>{NowNext{entrada("Jornal da Noite")}}
                                << "Jornal da Noite";
    }
    void rowInfoText() {
        QFETCH(std::optional<NowNext>, agora);
        QFETCH(QString, texto);
        QCOMPARE(direto::infoDe(agora), texto);
    }
};

QTEST_MAIN(TestDireto)
#include "test_direto.moc"
