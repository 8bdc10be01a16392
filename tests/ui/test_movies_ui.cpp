// The movies and series sections as the user drives them, in an X display (the player draws):
// a poster opens its detail page, "Ver filme" plays it to a drawn frame, and the back arrows
// lead to the grid exactly where it was left; a series' season tab and episode card play the
// episode from its saved position. With TELUMA_SCREENSHOTS set it saves the grids, the two kinds
// of detail page, the grid of a whole 168 000-movie catalogue mid-scroll and a small window.
#include "client.h"
#include "home_window_test.h"
#include "panel/gateway.h"
#include "panel_sim.h"
#include "player/mpv_player.h"
#include "player/mpv_video.h"
#include "player/player_screen.h"
#include "screens/detail_screen.h"
#include "screens/poster_section.h"

#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TelumaPlugin)

class TestMoviesUi : public HomeWindowTest {
    Q_OBJECT

    PosterSectionState* section(const QString& name) {
        auto* s = item(name);
        return s ? s->property("screenState").value<PosterSectionState*>() : nullptr;
    }
    QQuickItem* grid(const QString& sectionName) { return find(item(sectionName), "posterGrid"); }
    // The visible poster delegate of row `row` of a grid.
    QQuickItem* poster(QQuickItem* grid, int row) {
        QMetaObject::invokeMethod(grid, "positionViewAtIndex", Q_ARG(int, row),
                                  Q_ARG(int, 0 /* Beginning */));
        QQuickItem* found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, found),
                                          Q_ARG(int, row));
                return found != nullptr;
            },
            3000);
        return found;
    }
    DetailScreenState* detail() {
        auto* d = item("detailScreen");
        return d ? d->property("screenState").value<DetailScreenState*>() : nullptr;
    }
    PlayerScreenState* player() {
        auto* p = item("playerScreen");
        return p ? p->property("screenState").value<PlayerScreenState*>() : nullptr;
    }

  private slots:

    void gridDetailPlayAndBackToTheSamePlace() {
        QVERIFY(w.startApp());
        QVERIFY(click(item("rail2")));
        PosterSectionState* st = section("secaoFilmes");
        QVERIFY(st);
        QTRY_VERIFY_WITH_TIMEOUT(!st->loading(), 15000);
        QQuickItem* g = grid("secaoFilmes");
        QCOMPARE(g->property("count").toInt(), 320);
        QVERIFY(w.photo("filmes"));
        // A category chip's keyboard ring shows whole: the chips' row cut it above and below.
        QQuickItem* chip = item("posterChip0");
        QVERIFY(chip);
        chip->forceActiveFocus(Qt::TabFocusReason);
        QTRY_VERIFY(w.ringDrawn(find(chip, "anelFoco")));

        QVERIFY(click(item("sortButton")));
        QTest::qWait(500);
        QVERIFY(everyStopShowsItsRing("ordem"));
        QTest::keyClick(w.window, Qt::Key_Escape);
        QTest::qWait(500);
        // Another sort, a scroll far down, then a poster there.
        st->chooseSort("nome");
        QTRY_COMPARE(st->sortLabel(), QString("Nome (A-Z)"));
        QTest::qWait(300);
        QQuickItem* cell = poster(g, 150);
        QVERIFY(cell);
        const double contentY = g->property("contentY").toDouble();
        QVERIFY(contentY > 1000);
        const QString name = cell->property("name").toString();
        QVERIFY(click(cell));
        QTRY_COMPARE(w.currentPage(), QString("detailScreen"));
        DetailScreenState* d = detail();
        QVERIFY(d);
        QCOMPARE(d->item().name, name);
        QCOMPARE(HomeWindow::text(item("detailTitle")), name);
        QTRY_VERIFY_WITH_TIMEOUT(d->hasInfo(), 10000);
        QVERIFY(item("detailPlay")->isVisible());
        QVERIFY(!item("detailSeasonsLoading")->isVisible());
        QVERIFY(w.photo("filme-detalhe"));

        // The star's tooltip names the state after a click made before it opened.
        QQuickItem* star = item("detailStar");
        QObject* tip = star->findChild<QObject*>(QStringLiteral("dicaBotao"));
        QVERIFY(tip);
        const bool wasFavorite = star->property("favorite").toBool();
        QVERIFY(click(star));
        QTRY_COMPARE(star->property("favorite").toBool(), !wasFavorite);
        qreal x = 14;
        QTRY_VERIFY((QTest::mouseMove(w.window, star->mapToScene(QPointF(x = 40 - x, 20)).toPoint()),
                     tip->property("opened").toBool()));
        QCOMPARE(tip->property("text").toString(),
                 wasFavorite ? QStringLiteral("Adicionar aos favoritos") : QStringLiteral("Nos favoritos"));
        QVERIFY(click(star)); // as it was
        QTRY_COMPARE(tip->property("text").toString(), wasFavorite
                                                           ? QStringLiteral("Nos favoritos")
                                                           : QStringLiteral("Adicionar aos favoritos"));
        QTest::mouseMove(w.window, QPoint(4, 4));
        // The round buttons are reached from the keyboard like every other control.
        QVERIFY(tabReaches("detailBack"));
        {
            const QStringList nameless = unnamedFocusables(w.window->contentItem());
            QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(", ")));
        }
        QVERIFY(tabReaches("detailStar"));
        QVERIFY(everyStopShowsItsRing("filme"));

        QVERIFY(click(item("detailPlay")));
        QTRY_COMPARE(w.currentPage(), QString("playerScreen"));
        QCOMPARE(player()->itemId(), d->item().id);
        auto* video = qobject_cast<MpvVideo*>(item("video"));
        QVERIFY(video);
        QTRY_VERIFY_WITH_TIMEOUT(video->withImage(), 20000);
        QTRY_VERIFY(player()->steps().contains("resume"));
        QVERIFY(everyStopShowsItsRing("leitor"));

        QVERIFY(backTo("detailScreen", "voltar"));
        QVERIFY(backTo("homeScreen", "detailBack"));
        // The same section, sort, list and place.
        QCOMPARE(section("secaoFilmes"), st);
        QCOMPARE(st->sortMode(), QString("nome"));
        QCOMPARE(grid("secaoFilmes")->property("contentY").toDouble(), contentY);
        QVERIFY(item("secaoFilmes")->isVisible());
        QCOMPARE(sim.requests("/api/v1/xt").size() > 0, true);
    }

    void seriesSeasonTabAndEpisodeResume() {
        QVERIFY(w.startApp());
        QVERIFY(click(item("rail3")));
        PosterSectionState* st = section("secaoSeries");
        QTRY_VERIFY_WITH_TIMEOUT(st && !st->loading(), 15000);
        QVERIFY(w.photo("series"));
        // Series 5001 has two or more numbered seasons and extras.
        int row = -1;
        for (int i = 0; i < st->grid()->rowCount() && row < 0; ++i)
            if (st->grid()->item(i)->id == "5001") row = i;
        QVERIFY(row >= 0);
        QVERIFY(click(poster(grid("secaoSeries"), row)));
        QTRY_COMPARE(w.currentPage(), QString("detailScreen"));
        DetailScreenState* d = detail();
        QTRY_VERIFY_WITH_TIMEOUT(d->seasons().size() >= 2, 10000);
        QVERIFY(!item("detailPlay")->isVisible());
        QCOMPARE(HomeWindow::text(item("seasonsCaption")), QString("TEMPORADAS"));
        QCOMPARE(HomeWindow::text(find(item("seasonTab0"), "seasonTabLabel")), QString("T1"));
        const int last = int(d->seasons().size()) - 1;
        QCOMPARE(HomeWindow::text(find(item("seasonTab" + QString::number(last)), "seasonTabLabel")),
                 QString("Esp."));
        QCOMPARE(HomeWindow::text(item("seasonHeading")), DetailScreenState::seasonHeading(d->seasons()[0]));
        QVERIFY(w.photo("serie-detalhe"));

        QVERIFY(click(item("seasonTab1")));
        QTRY_COMPARE(HomeWindow::text(item("seasonHeading")),
                     DetailScreenState::seasonHeading(d->seasons()[1]));
        const XtEpisode& e = d->seasons()[1].episodios[0];
        QCOMPARE(HomeWindow::text(find(item("episodeCard0"), "episodeTitle")), e.title);
        QCOMPARE(HomeWindow::text(find(item("episodeCard0"), "episodeMeta")),
                 DetailScreenState::episodeMeta(e));

        // A position saved earlier for this episode: playing resumes there.
        run(Gateway::guardarRetoma(e.id, 30000, 600000));
        QVERIFY(click(item("episodeCard0")));
        QTRY_COMPARE(w.currentPage(), QString("playerScreen"));
        QCOMPARE(player()->itemId(), e.id);
        QCOMPARE(player()->title(), d->item().name + " · " + e.title);
        QTRY_VERIFY_WITH_TIMEOUT(player()->player()->exactPosition() >= 29.0, 20000);
        QVERIFY(backTo("detailScreen", "voltar"));
        QCOMPARE(d->seasons().size(), last + 1); // the page kept its seasons
        // Tab goes through the season tabs and down the episodes, the page following it.
        QVERIFY(everyStopShowsItsRing("série"));
    }

    // The catalogue at the size real panels hold, for the pictures (the figures are in bench/).
    void wholeCatalogueAtScale() {
        if (qEnvironmentVariableIsEmpty("TELUMA_SCREENSHOTS")) QSKIP("only for the pictures");
        PanelSim big;
        QVERIFY(big.start({"--scale-movies", "168000", "--scale-series", "20000"}));
        HomeWindow wb{big};
        QVERIFY(wb.prepare());
        QVERIFY(wb.startApp());
        QVERIFY(wb.click(wb.item("rail2")));
        auto* s = wb.item("secaoFilmes");
        PosterSectionState* st = s->property("screenState").value<PosterSectionState*>();
        QTRY_VERIFY_WITH_TIMEOUT(!st->loading(), 60000);
        QCOMPARE(st->grid()->rowCount(), 168000);
        QQuickItem* g = find(s, "posterGrid");
        QTest::qWait(500);
        QMetaObject::invokeMethod(g, "positionViewAtIndex", Q_ARG(int, 84000), Q_ARG(int, 0));
        QTRY_VERIFY(g->property("contentY").toDouble() > 100000);
        QVERIFY(wb.photo("filmes-168k"));
        QVERIFY(wb.photo("filmes-pequena", QSize(1024, 640)));
        wb.dismiss();
    }
};

QTEST_MAIN(TestMoviesUi)
#include "test_movies_ui.moc"
