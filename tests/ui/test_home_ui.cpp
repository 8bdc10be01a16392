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
#include "shell/app_exit.h"
#include "shell/entry.h"
#include "shell/navigator.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>
#include <qcoro/qcorotask.h>

#include "home_window_test.h"

Q_IMPORT_QML_PLUGIN(TelumaPlugin)

namespace {

const QStringList kSections = {"secaoDireto", "secaoGuia",       "secaoFilmes",
                               "secaoSeries", "secaoResultados", "secaoRadio"};
} // namespace

class TestHomeUi : public HomeWindowTest {
    Q_OBJECT
    QQuickWindow*& window = w.window;

    bool startApp() { return w.startApp(); }
    QString currentPage() { return w.currentPage(); }
    QString text(QQuickItem* i) { return HomeWindow::text(i); }

    // The dialog's items live in the window's overlay, outside the page.
    QQuickItem* noOverlay(const QString& nome) { return find(window->contentItem(), nome); }
    QObject* findTakeoverDialog() {
        auto* home = item(QStringLiteral("homeScreen"));
        return home ? home->findChild<QObject*>(QStringLiteral("dialogoTomada")) : nullptr;
    }

    HomeScreenState* screenState() {
        auto* home = item(QStringLiteral("homeScreen"));
        return home ? home->findChild<HomeScreenState*>() : nullptr;
    }
    SportsState* sports() {
        auto* s = item(QStringLiteral("secaoResultados"));
        return s ? s->findChild<SportsState*>() : nullptr;
    }

    QStringList visibleSections() {
        QStringList r;
        for (const QString& s : kSections) {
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
        MpvPlayer::extraOptions = {{"ao", "null"}};
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            MpvPlayer::extraOptions.append(std::pair<QString, QString>("vo", "null"));
    }

    void railSwitchesSectionsThatWereAllCreatedAtOnce() {
        QVERIFY(startApp());
        HomeScreenState* st = screenState();
        QVERIFY(st);
        QSignalSpy palco(st, &HomeScreenState::palcoStopped);

        // At start "Direto" is shown while the others already work in the background: the
        // sports section loaded while hidden, and the first heartbeat went out at once.
        QCOMPARE(visibleSections(), QStringList{"secaoDireto"});
        QTRY_COMPARE(sim.requests("/api/v1/sports").size(), 1);
        QTRY_COMPARE(sim.requests("/api/v1/heartbeat").size(), 1);
        QVERIFY(item("rail0")->property("selected").toBool());
        // Their views are not built with the home screen but once the start is over, while
        // they are still hidden, so each is ready before the user goes there.
        const QStringList views = {"listaCanaisGuia", "posterGrid", "listaJogos", "grelhaRadio"};
        const auto built = [&] {
            QStringList r;
            for (const QString& v : views)
                if (find(item("secoes"), v)) r << v;
            return r;
        };
        if (!item("secoes")->property("viewsAhead").toBool()) QCOMPARE(built(), QStringList{});
        QTRY_COMPARE_WITH_TIMEOUT(built(), views, 10000);
        QCOMPARE(visibleSections(), QStringList{"secaoDireto"});
        QVERIFY(find(item("secaoSeries"), "posterGrid"));

        // The top bar.
        QCOMPARE(text(item("nomeConta")), Gateway::contaVisivel());
        QCOMPARE(text(item("inicialConta")), HomeScreenState::accountInitial(Gateway::contaVisivel()));
        QVERIFY(text(item("clock")).contains(QStringLiteral(" · ")));
        QCOMPARE(item("lancadorPesquisa")->width(), 320.0);
        QCOMPARE(item("barraTopo")->height(), 60.0);
        QCOMPARE(item("rail")->width(), 88.0);
        QVERIFY(photo(QStringLiteral("home")));
        // A screen reader can name everything Tab reaches.
        const QStringList unnamed = unnamedFocusables(w.window->contentItem());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));

        // The window goes no smaller than the size at which the rail still holds "Definições".
        QCOMPARE(window->minimumSize(), QSize(1024, 640));
        window->resize(window->minimumSize());
        QTRY_COMPARE(window->size(), window->minimumSize());
        QQuickItem* settings = item("railDefinicoes");
        QTRY_VERIFY(settings->mapToScene({0, settings->height()}).y() <= window->height());
        QVERIFY(photo(QStringLiteral("home-pequena"), window->minimumSize()));
        window->resize(1280, 720);

        const QList<int> order = {1, 2, 3, 4, 5, 0, 4, 4};
        for (int i : order) {
            QVERIFY(click(item("rail" + QString::number(i))));
            QCOMPARE(st->section(), i);
            QCOMPARE(visibleSections(), QStringList{kSections[i]});
            for (int k = 0; k < 6; ++k)
                QCOMPARE(item("rail" + QString::number(k))->property("selected").toBool(), k == i);
            QTest::qWait(300); // the section's lists and chips arrive
            const QStringList nameless = unnamedFocusables(w.window->contentItem());
            QVERIFY2(nameless.isEmpty(), qPrintable(kSections[i] + ": " + nameless.join(", ")));
        }
        // Every entry but "Direto" stopped the preview, the section already shown included.
        QCOMPARE(palco.size(), 7);
        // Nothing was reloaded by switching.
        QCOMPARE(sim.requests("/api/v1/sports").size(), 1);

        // Settings and search leave the section as it is and stop nothing; each pushes its page.
        Navigator* nav = w.engine->singletonInstance<Navigator*>(qmlTypeId("Teluma", 1, 0, "Navigator"));
        QVERIFY(nav);
        const QStringList pages = nav->pages();
        QVERIFY(!item("railDefinicoes")->property("selected").toBool());
        QVERIFY(click(item("railDefinicoes")));
        QTRY_COMPARE(currentPage(), QStringLiteral("settingsScreen"));
        QCOMPARE(nav->pages(), pages + QStringList{"SettingsScreen"});
        QVERIFY(nav->pop());
        QTRY_COMPARE(currentPage(), QStringLiteral("homeScreen"));
        QVERIFY(click(item("lancadorPesquisa")));
        QCOMPARE(nav->pages(), pages + QStringList{"SearchScreen"});
        QTRY_COMPARE(currentPage(), QStringLiteral("searchScreen"));
        QVERIFY(nav->pop());
        QTRY_COMPARE(currentPage(), QStringLiteral("homeScreen"));
        QCOMPARE(st->section(), 4);
        QCOMPARE(palco.size(), 7);

        // "Resultados": cards, count and competition chips.
        QTRY_VERIFY(item("listaJogos") && item("listaJogos")->isVisible());
        QCOMPARE(text(item("contagemJogos")), QStringLiteral("12 jogos"));
        QCOMPARE(item("listaJogos")->property("count").toInt(), 12);
        QVERIFY(!item("avisoErro")->isVisible());
        QVERIFY(item("chips")->isVisible());
        QVERIFY(photo(QStringLiteral("resultados")));
        QVERIFY(photo(QStringLiteral("resultados-1920x1080"), QSize(1920, 1080)));
        QVERIFY(photo(QStringLiteral("resultados-pequena"), QSize(1024, 640)));
        QVERIFY(click(item("chip3"))); // "Supertaça Ibérica"
        QTRY_COMPARE(text(item("contagemJogos")), QStringLiteral("2 jogos"));
        QCOMPARE(sports()->competicao(), QStringLiteral("Supertaça Ibérica"));
        QVERIFY(click(item("chip0")));
        QTRY_COMPARE(text(item("contagemJogos")), QStringLiteral("12 jogos"));
        // Its keyboard ring shows whole: the chips' view cut it on every side.
        item("chip0")->forceActiveFocus(Qt::TabFocusReason);
        QTRY_VERIFY(w.ringDrawn(find(item("chip0"), "anelFoco")));

        // A failed visible reload shows the notice; retrying brings the cards back.
        sim.override({{"path", "/api/v1/sports"}, {"status", 502}, {"times", 1}});
        QVERIFY(click(item("botaoAtualizar")));
        QTRY_VERIFY(item("avisoErro")->isVisible());
        QCOMPARE(text(find(item("avisoErro"), "tituloAviso")),
                 QStringLiteral("Não deu para ir buscar os jogos."));
        QVERIFY(!item("listaJogos")->isVisible());
        QVERIFY(photo(QStringLiteral("resultados-erro")));
        QVERIFY(click(find(item("avisoErro"), "botaoAviso")));
        QTRY_VERIFY(item("listaJogos")->isVisible());
    }

    // Leaving by the window's close button or by "Fechar" in the takeover dialog: the window
    // goes at once, the release reaches the panel, and the loop ends within about a second even
    // when the panel does not answer the release.
    void leavingReleasesTheSession_data() {
        QTest::addColumn<bool>("byDialog");
        QTest::addColumn<int>("releaseDelayMs");
        QTest::newRow("window closed") << false << 0;
        QTest::newRow("Fechar in the takeover dialog") << true << 0;
        QTest::newRow("window closed, silent panel") << false << 5000;
    }
    void leavingReleasesTheSession() {
        QFETCH(bool, byDialog);
        QFETCH(int, releaseDelayMs);
        QVERIFY(startApp());
        HomeScreenState* st = screenState();
        QVERIFY(st);
        QTRY_COMPARE(sim.requests("/api/v1/heartbeat").size(), 1);
        if (releaseDelayMs > 0) sim.override({{"path", "/api/v1/release"}, {"delayMs", releaseDelayMs}});
        // The previous test's home screen released its own session when it went.
        const qsizetype before = sim.requests("/api/v1/release").size();
        QElapsedTimer clock;
        qint64 quitAt = -1;
        AppExit::quit = [&] { quitAt = clock.elapsed(); };
        if (byDialog) {
            sim.setConflict(true);
            QCoro::waitFor(st->bater());
            QTRY_VERIFY(st->dialogOpen());
            clock.start();
            st->answerTakeover(false);
        } else {
            clock.start();
            window->close();
        }
        QVERIFY(!window->isVisible()); // at once
        QTRY_VERIFY_WITH_TIMEOUT(quitAt >= 0, 3000);
        QVERIFY2(quitAt <= 1300, qPrintable(QString::number(quitAt)));
        if (releaseDelayMs == 0) QTRY_COMPARE(sim.requests("/api/v1/release").size(), before + 1);
    }

    // A section opened before its view was built (right after the start) builds it then, and
    // the keyboard is in it at once: the arrows move through the radio's stations.
    void sectionBuiltWhenShownTakesTheKeyboard() {
        QVERIFY(startApp());
        const bool early = !item("secoes")->property("viewsAhead").toBool();
        QVERIFY(click(item("rail5")));
        QQuickItem* grid = item("grelhaRadio");
        QVERIFY(grid);
        QTRY_VERIFY_WITH_TIMEOUT(grid->property("count").toInt() > 1, 15000);
        QTRY_VERIFY(grid->hasActiveFocus() ||
                    (window->activeFocusItem() && grid->isAncestorOf(window->activeFocusItem())));
        const int before = grid->property("currentIndex").toInt();
        QTest::keyClick(window, Qt::Key_Right);
        QTRY_VERIFY(grid->property("currentIndex").toInt() != before);
        if (!early) qInfo("the views were already built ahead: the case ran on a built one");
    }

    // A first load that fails while "Resultados" is hidden shows no count at all; once the
    // matches arrive the count sits beside the title, never over it.
    void sportsCountOnlyBesideTheTitle() {
        sim.override({{"path", "/api/v1/sports"}, {"status", 502}, {"times", 1}});
        QVERIFY(startApp());
        QTRY_COMPARE(sim.requests("/api/v1/sports").size(), 1);
        QTRY_VERIFY(!sports()->aCarregar());
        QVERIFY(click(item("rail4")));
        QTRY_VERIFY(item("avisoErro")->isVisible());
        QVERIFY(!item("contagemJogos")->isVisible());

        QVERIFY(click(find(item("avisoErro"), "botaoAviso")));
        QTRY_VERIFY(item("listaJogos")->isVisible());
        QQuickItem* count = item("contagemJogos");
        QQuickItem* title = item("tituloResultados");
        QVERIFY(count->isVisible());
        QTRY_VERIFY(count->mapToScene({0, 0}).x() >= title->mapToScene({title->width(), 0}).x() + 1);

        // An answer without matches: the empty notice, and again no count.
        sim.override({{"path", "/api/v1/sports"}, {"body", "{\"jogos\":[]}"}, {"times", 1}});
        QVERIFY(click(item("botaoAtualizar")));
        QTRY_VERIFY(item("avisoVazio")->isVisible());
        QVERIFY(!item("contagemJogos")->isVisible());
    }

    void takeoverDialog() {
        QVERIFY(startApp());
        HomeScreenState* st = screenState();
        QVERIFY(st);
        int outputs = 0;
        st->leave = [&outputs] { ++outputs; };
        QTRY_COMPARE(sim.requests("/api/v1/heartbeat").size(), 1);

        sim.setConflict(true);
        QCoro::waitFor(st->bater());
        QObject* dialog = findTakeoverDialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QCOMPARE(text(noOverlay("tituloTomada")), QStringLiteral("O serviço está ligado noutro equipamento"));
        QCOMPARE(text(noOverlay("textoTomada")),
                 QStringLiteral("Esta conta só pode estar a ser usada num sítio de cada vez.\n\nFecha a "
                                "aplicação no outro equipamento para continuares aqui, ou escolhe \"Usar "
                                "aqui\" para passar a sessão para este computador."));
        QCOMPARE(text(noOverlay("botaoFechar")), QStringLiteral("Fechar"));
        QCOMPARE(text(noOverlay("botaoUsarAqui")), QStringLiteral("Usar aqui"));
        QVERIFY(photo(QStringLiteral("tomada-de-sessao")));

        // A click outside and Escape leave it open.
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(20, window->height() - 20));
        QTest::keyClick(window, Qt::Key_Escape);
        QTest::qWait(50);
        QVERIFY(dialog->property("visible").toBool());
        QVERIFY(st->dialogOpen());

        QVERIFY(click(noOverlay("botaoUsarAqui")));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QTRY_COMPARE(sim.requests("/api/v1/heartbeat").size(), 3);
        QCOMPARE(sim.requests("/api/v1/heartbeat").last().toObject()["body"].toString(),
                 QStringLiteral("{\"takeover\":true}"));
        QCOMPARE(outputs, 0);
        QCOMPARE(currentPage(), QStringLiteral("homeScreen"));

        // Taken back elsewhere: this time the user closes the application.
        sim.setConflict(true);
        QCoro::waitFor(st->bater());
        QTRY_VERIFY(dialog->property("opened").toBool());
        QVERIFY(click(noOverlay("botaoFechar")));
        QCOMPARE(outputs, 1);
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }

    // The operator's brand: its accent and logo on the rail badge, its name as the wordmark.
    void operatorBrand() {
        const QJsonObject brand{
            {"name", "Vila TV"}, {"accent", "#FF7A45"}, {"logo", sim.baseUrl() + "/img/brand/logo.png"}};
        QVERIFY(sim.setBrand(brand));
        QVERIFY(startApp());
        // The hello of this tree does not hand its brand to Brand yet; apply the simulator's
        // brand the way a hello will, logo download from the simulator included.
        const auto mark = parseJson(QJsonDocument(brand).toJson());
        QVERIFY(mark && mark->isObject());
        QCoro::waitFor(Brand::doServidor(&*mark));
        QVERIFY(!Brand::imagemLogo.value_or(QString()).isEmpty());
        QCOMPARE(text(item("marcaNome")), QStringLiteral("Vila TV"));
        QCOMPARE(Fx::accent, QColor(0xFF, 0x7A, 0x45));
        QVERIFY(click(item("rail4")));
        QTRY_VERIFY(item("listaJogos")->isVisible());
        // The screen was built before the brand came: its accent tints follow all the same.
        QQuickItem* live = find(item("listaJogos"), "cartaoJogo"); // the first match is live
        QVERIFY(live);
        QCOMPARE(live->property("status").toString(), QStringLiteral("live"));
        QCOMPARE(live->property("border").value<QObject*>()->property("color").value<QColor>(),
                 QColor::fromRgbF(1.0f, 0x7A / 255.0f, 0x45 / 255.0f, 0.5f));
        QVERIFY(photo(QStringLiteral("home-marca")));
    }

    // Tab shows where the keyboard is in every section and on the settings page.
    void everyTabStopShowsItsRing() {
        QVERIFY(w.startApp());
        QSet<QQuickItem*> checked;
        for (int r = 0; r < 7; ++r) {
            const QString rail = r == 6 ? QStringLiteral("railDefinicoes") : QStringLiteral("rail%1").arg(r);
            QVERIFY(click(item(rail)));
            QTest::qWait(800); // the section's lists and pictures come in
            QVERIFY(everyStopShowsItsRing(rail, &checked));
        }
    }

    // The arrows move the cursor down a list or a grid and back up: where the view scrolls to
    // follow it, the cursor's ring is whole (scrolled just into sight, the item lay flush with
    // the view's edge and the ring outside it was cut).
    void arrowsKeepTheCursorsRingInSight() {
        QVERIFY(w.startApp());
        const struct {
            const char* rail;
            const char* view;
            int steps; // enough to scroll the view
        } views[] = {{"rail0", "listaCanais", 14},
                     {"rail1", "listaProgramas", 12},
                     {"rail1", "listaCanaisGuia", 14},
                     {"rail2", "posterGrid", 4},
                     {"rail4", "listaJogos", 8}};
        for (const auto& v : views) {
            QVERIFY(click(item(v.rail)));
            QQuickItem* view = item(v.view);
            QTRY_VERIFY(view && view->isVisible() && view->property("count").toInt() > v.steps);
            view->forceActiveFocus(Qt::TabFocusReason);
            for (int i = 0; i < v.steps; ++i)
                QTest::keyClick(w.window, Qt::Key_Down);
            for (int i = 1; i < v.steps; ++i)
                QTest::keyClick(w.window, Qt::Key_Up);
            QTRY_VERIFY2(w.ringDrawn(find(w.window->activeFocusItem(), "anelFoco")), v.view);
        }
    }

    // A start asks the panel once for each channel's current programme on screen: the selected
    // row and the stage's info bar show the same channel, and the second asked again while the
    // first's answer was on its way.
    void aStartAsksEachProgrammeOnce() {
        QVERIFY(w.startApp());
        QTRY_VERIFY_WITH_TIMEOUT(sim.requests("/media/live/1001.m3u8").size() > 0, 15000);
        QTest::qWait(1500); // the rows' and the stage's answers
        QMap<QString, int> asked;
        for (const QJsonValue& v : sim.requests("/api/v1/xt")) {
            const QUrlQuery q(v.toObject().value("query").toString());
            if (q.queryItemValue("action") == QLatin1String("get_short_epg"))
                ++asked[q.queryItemValue("stream_id")];
        }
        QVERIFY(asked.contains("1001"));
        for (auto it = asked.cbegin(); it != asked.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key() + ": " + QString::number(it.value())));
    }
};

QTEST_MAIN(TestHomeUi)
#include "test_home_ui.moc"
