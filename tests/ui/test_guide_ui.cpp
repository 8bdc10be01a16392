// The guide, search and radio as the user gets them after the real start-up against the
// simulator, drawn in an X display: a past programme replayed to its first picture, the stage's
// "Guia do canal" sheet, each kind of search result opening its page, and a radio station
// playing and keeping the volume it was left at. With TELUMA_SCREENSHOTS set it also saves
// pictures of them (see scripts/screenshots).
#include "client.h"
#include "core/statefile.h"
#include "home_window_test.h"
#include "panel/gateway.h"
#include "panel_sim.h"
#include "player/mpv_player.h"
#include "player/mpv_video.h"
#include "player/player_screen.h"
#include "screens/guide_section.h"
#include "screens/radio_section.h"
#include "screens/search.h"
#include "services/som.h"

#include <QFile>
#include <QQuickItem>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TelumaPlugin)

class TestGuideUi : public HomeWindowTest {
    Q_OBJECT

    // Row `row` of a list or grid, brought into view first.
    QQuickItem* rowOf(QQuickItem* view, int row) {
        if (!view) return nullptr;
        QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 1 /* Center */));
        QQuickItem* r = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, r), Q_ARG(int, row));
                return r != nullptr;
            },
            3000);
        return r;
    }
    // Typed key by key into whatever has the keyboard.
    void type(const QString& text) {
        for (QChar c : text)
            QTest::keyClick(w.window, c.toLatin1());
    }
    PlayerScreenState* player() {
        auto* p = item("playerScreen");
        return p ? p->property("screenState").value<PlayerScreenState*>() : nullptr;
    }
    bool firstPicture() {
        return QTest::qWaitFor(
            [&] {
                auto* v = qobject_cast<MpvVideo*>(item("video"));
                return v && v->withImage();
            },
            20000);
    }

  private slots:

    // "Guia": the first channel's day with the programme on air marked; a past programme's
    // "Rever" plays the catch-up address in the full-page player, which stops the preview.
    void guideReplayPlays() {
        QVERIFY(w.startApp());
        QVERIFY(click(item("rail1")));
        auto* st = stateOf<GuideSectionState>("secaoGuia");
        QVERIFY(st);
        QTRY_VERIFY_WITH_TIMEOUT(!st->loadingChannels() && !st->loadingGuide() && st->rows()->rowCount() > 0,
                                 15000);
        QQuickItem* list = item("listaProgramas");
        int past = -1, now = -1;
        for (int i = 0; i < st->rows()->rowCount(); ++i) {
            if (st->rows()->replayAt(i)) past = i;
            if (st->rows()->entries().at(i).nowPlaying) now = i;
        }
        QVERIFY(past >= 0 && now > past);
        QQuickItem* onAir = rowOf(list, now);
        QVERIFY(find(onAir, "agora")->isVisible());
        QVERIFY(!find(onAir, "rever")->isVisible());
        QVERIFY(w.photo("guia"));

        QQuickItem* row = rowOf(list, past);
        QVERIFY(find(row, "rever")->isVisible());
        QVERIFY(!find(row, "agora")->isVisible());
        const QString title = st->rows()->entries().at(past).title;
        QVERIFY(click(row));
        QTRY_COMPARE_WITH_TIMEOUT(w.currentPage(), QStringLiteral("playerScreen"), 10000);
        QCOMPARE(player()->title(), QStringLiteral("Lusa 1 · ") + title);
        QVERIFY(player()->live());
        QVERIFY(player()->url().contains("/media/timeshift/1001.mp4"));
        QVERIFY(firstPicture());
        QVERIFY(w.photo("guia-replay"));
        QVERIFY(backTo("homeScreen", "voltar"));
        QVERIFY(item("secaoGuia")->isVisible());
    }

    // The stage's "Guia do canal" opens the sheet with the staged channel's guide; its close
    // button closes it.
    void stageOpensChannelGuide() {
        QVERIFY(w.startApp());
        QQuickItem* button = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((button = item("botaoGuiaCanal")) && button->isVisible(), 15000);
        QTest::qWait(1500); // the stage's guide
        QVERIFY(click(button));
        QQuickItem* root = w.window->contentItem();
        QTRY_VERIFY(find(root, "nomeCanalFolha") && find(root, "nomeCanalFolha")->isVisible());
        QCOMPARE(HomeWindow::text(find(root, "nomeCanalFolha")), QStringLiteral("Lusa 1"));
        QTRY_VERIFY(find(root, "programasFolha")->property("count").toInt() > 0);
        QVERIFY(!find(root, "semGuiaFolha")->isVisible());
        QVERIFY(w.photo("guia-do-canal"));
        QVERIFY(everyStopShowsItsRing("folha"));
        QVERIFY(click(find(root, "fecharFolha")));
        QTRY_VERIFY(!find(root, "nomeCanalFolha") || !find(root, "nomeCanalFolha")->isVisible());
    }

    // Search: the hint, results typed in, and each kind opening: a channel plays, a movie and a
    // series open their page; back finds the query and results as they were.
    void searchOpensEachKind() {
        QVERIFY(w.startApp());
        QVERIFY(click(item("lancadorPesquisa")));
        QTRY_COMPARE(w.currentPage(), QStringLiteral("searchScreen"));
        auto* st = item("searchScreen")->property("screenState").value<SearchScreenState*>();
        QTRY_VERIFY_WITH_TIMEOUT(!st->loading(), 15000);
        QCOMPARE(HomeWindow::text(item("avisoPesquisa")),
                 QStringLiteral("Escreve para pesquisar em toda a app."));
        QTRY_VERIFY(item("campoPesquisa")->hasActiveFocus());

        type(QStringLiteral("qqzz"));
        QTRY_VERIFY(st->settled() && st->empty());
        QCOMPARE(HomeWindow::text(item("avisoPesquisa")), QStringLiteral("Nada encontrado para “qqzz”."));
        QVERIFY(tabReaches("voltarPesquisa"));
        {
            const QStringList nameless = unnamedFocusables(w.window->contentItem());
            QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(", ")));
        }
        QVERIFY(tabReaches("limparPesquisa"));
        QVERIFY(click(item("limparPesquisa")));
        QTRY_COMPARE(st->query(), QString());

        type(QStringLiteral("lusa 1"));
        QTRY_VERIFY(st->settled() && !st->empty());
        QQuickItem* list = item("resultadosPesquisa");
        QCOMPARE(HomeWindow::text(find(rowOf(list, 0), "grupoPesquisa")), QStringLiteral("Canais · 1"));
        QVERIFY(w.photo("pesquisa-canal"));
        QVERIFY(everyStopShowsItsRing("pesquisa"));
        QVERIFY(click(find(rowOf(list, 1), "resultado_live")));
        QTRY_COMPARE(w.currentPage(), QStringLiteral("playerScreen"));
        QCOMPARE(player()->title(), QStringLiteral("Lusa 1"));
        QVERIFY(firstPicture());
        QVERIFY(backTo("searchScreen", "voltar"));
        QCOMPARE(st->query(), QStringLiteral("lusa 1"));

        for (const QString& kind : {QStringLiteral("movie"), QStringLiteral("series")}) {
            QVERIFY(click(item("limparPesquisa")));
            type(QStringLiteral("ma"));
            QTRY_VERIFY(st->settled() && !st->empty());
            int row = -1;
            for (int i = 0; i < st->results()->rowCount() && row < 0; ++i)
                if (st->results()->item(i) && st->results()->item(i)->kind == kind) row = i;
            QVERIFY(row > 0);
            const QString name = st->results()->item(row)->name;
            QQuickItem* result = find(rowOf(list, row), "resultado_" + kind);
            // Rows are rebound in place as the text narrows: the cell shows this text's result.
            QCOMPARE(HomeWindow::text(find(result, "nomeResultado")), name);
            QVERIFY(w.photo(kind == QLatin1String("movie") ? "pesquisa-filmes" : "pesquisa-series"));
            QVERIFY(click(result));
            QTRY_COMPARE(w.currentPage(), QStringLiteral("detailScreen"));
            QCOMPARE(HomeWindow::text(item("detailTitle")), name);
            QVERIFY(backTo("searchScreen", "detailBack"));
        }
        // Scrolled down to a series, one more letter: that text's results start at the top.
        QVERIFY(!list->property("atYBeginning").toBool());
        QVERIFY(click(item("campoPesquisa")));
        type(QStringLiteral("r"));
        QTRY_VERIFY(st->query() == QStringLiteral("mar") && st->settled() && !st->empty());
        QVERIFY(list->property("atYBeginning").toBool());
    }

    // "Rádio": the stations, one played in the full-page player as a non-live item; the volume
    // it is left at is the next station's.
    void radioPlaysAndRemembersVolume() {
        QVERIFY(w.startApp());
        QVERIFY(click(item("rail5")));
        auto* st = stateOf<RadioSectionState>("secaoRadio");
        QTRY_VERIFY_WITH_TIMEOUT(!st->loading(), 15000);
        QCOMPARE(HomeWindow::text(item("contagemEstacoes")), QStringLiteral("24 estações"));
        QQuickItem* grid = item("grelhaRadio");
        QVERIFY(w.photo("radio"));
        QVERIFY(click(find(rowOf(grid, 0), "estacao")));
        QTRY_COMPARE(w.currentPage(), QStringLiteral("playerScreen"));
        QCOMPARE(player()->itemId(), QStringLiteral("1133"));
        QVERIFY(!player()->live());
        MpvPlayer* mpv = player()->player();
        QTRY_VERIFY_WITH_TIMEOUT(mpv->playing(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(player()->steps().contains("resume"), 10000);
        const double before = mpv->volume();
        QTest::keyClick(w.window, Qt::Key_Down);
        QTest::keyClick(w.window, Qt::Key_Down);
        QTRY_COMPARE(mpv->volume(), before - 10);
        QTRY_VERIFY_WITH_TIMEOUT(item("soAudio")->isVisible(), 5000); // no black page for sound only
        QVERIFY(w.photo("radio-a-tocar"));
        QVERIFY(backTo("homeScreen", "voltar"));
        QCOMPARE(Som::vol, before - 10);
        QVERIFY(QFile::exists(statefile::path("som.json")));

        QVERIFY(click(find(rowOf(grid, 1), "estacao")));
        QTRY_COMPARE(w.currentPage(), QStringLiteral("playerScreen"));
        QTRY_VERIFY_WITH_TIMEOUT(player()->player()->playing(), 20000);
        QCOMPARE(player()->player()->volume(), before - 10);
    }
};

QTEST_MAIN(TestGuideUi)
#include "test_guide_ui.moc"
