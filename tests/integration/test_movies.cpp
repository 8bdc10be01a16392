// Movies and series against the simulator over HTTPS: the detail records in each shape the
// simulator sends, the seasons, every failure and time-out, what was asked; then the poster
// section's and the detail page's state classes driven without drawing.
#include "client.h"
#include "model/item_map.h"
#include "panel/gateway.h"
#include "panel_sim.h"
#include "screens/detail_screen.h"
#include "screens/poster_section.h"
#include "services.h"
#include "shell/navigator.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <qcoro/qcorotask.h>

namespace {
// Sets five members and leaves the rest of XtItem at their defaults. The icon stays optional, so
// an item without a picture differs from one whose picture address is empty. The url defaults to
// empty, which is the case where play() must do nothing.
XtItem itemOf(const QString& kind, const QString& id, const QString& name, std::optional<QString> icon = {},
              const QString& url = {}) {
    XtItem it;
    it.kind = kind;
    it.id = id;
    it.name = name;
    it.icon = std::move(icon);
    it.url = url;
    return it;
}
} // namespace

class TestMovies : public SignedInFixture {
    Q_OBJECT

    QStringList xtQueries() {
        // Returns the query strings in the order the simulator logged them, so index 0 is the
        // oldest request and last() the newest. The tests rely on that order to tell which call
        // sent what.
        QStringList out;
        for (const auto& r : sim.requests("/api/v1/xt"))
            out << r.toObject()["query"].toString();
        return out;
    }

    // A poster section of `kind` loaded to its first list.
    std::unique_ptr<PosterSectionState> loadedSection(const QString& kind, Navigator* nav = nullptr) {
        // The kind and the navigator are set before launch(), which starts the loading. The wait
        // runs the event loop for up to 15 seconds and gives null when the list never comes.
        // QVERIFY cannot be used here because it returns without a value, so callers check the
        // pointer themselves.
        auto st = std::make_unique<PosterSectionState>();
        st->setKind(kind);
        st->setNavigator(nav);
        st->launch();
        if (!QTest::qWaitFor([&] { return !st->loading(); }, 15000)) return nullptr;
        return st;
    }

    // Reads the names through the model's role, row by row, so the result reflects the current
    // sort and filter and not the order of the catalogue.
    QStringList shownNames(PosterSectionState& st) {
        QStringList out;
        auto* m = st.grid();
        for (int i = 0; i < m->rowCount(); ++i)
            out << m->data(m->index(i), PosterGridModel::NameRole).toString();
        return out;
    }

  private slots:
    void initTestCase() { QVERIFY(startSignedIn()); }
    void init() { restoreSession(); }

    // The simulator rotates six shapes of movie record by id (see catalogue.cpp).
    void movieShapes() {
        // The ids 20004 to 20009 are consecutive, so the six calls in this test meet each of the
        // six shapes once.
        const VodInfo full = run(Gateway::vodInfo("20004"));
        QVERIFY(!full.plot.isEmpty());
        // The date must have the yyyy-mm-dd form for the next check to mean anything, since the
        // year is expected to be its first four characters.
        QVERIFY(QRegularExpression("^\\d{4}-\\d{2}-\\d{2}$").match(full.releaseDate).hasMatch());
        QCOMPARE(full.year, full.releaseDate.left(4));
        QVERIFY(full.backdrop.endsWith("/img/backdrop/20004.jpg"));
        QVERIFY(full.cover.endsWith("/img/poster/20004.jpg"));
        QCOMPARE(full.tmdbId, QString("120004"));
        // Here the trailer is something that forms a permitted link once the prefix is put before
        // it. Record 20007 below carries a whole address instead, and the same joining must then
        // be refused.
        QVERIFY(DetailScreenState::allowed(DetailScreenState::kTrailerPrefix + full.trailer));
        QCOMPARE(full.container, QString("mp4"));
        QVERIFY(full.bitrate >= 900);
        QCOMPARE(full.oName.isEmpty(), false);

        const VodInfo older = run(Gateway::vodInfo("20005"));
        QVERIFY(!older.plot.isEmpty());                                                    // from description
        QVERIFY(older.cover.endsWith("/img/poster/20005.jpg"));                            // from movie_image
        QVERIFY(!older.cast.isEmpty());                                                    // from actors
        // Checking both ends proves the trimming: a blank left before or after the address would
        // fail one of the two.
        QVERIFY(older.backdrop.startsWith("https://") && older.backdrop.endsWith(".jpg")); // text, trimmed
        QVERIFY(!older.releaseDate.isEmpty());
        QCOMPARE(older.year, older.releaseDate.left(4));

        // This record has a year but no date, so the year has to come from a member of its own and
        // the date must stay empty, not be made up from the year.
        const VodInfo yearOnly = run(Gateway::vodInfo("20006"));
        QCOMPARE(yearOnly.releaseDate, QString());
        QCOMPARE(yearOnly.year.size(), 4);
        QCOMPARE(yearOnly.backdrop, QString());
        QCOMPARE(yearOnly.oName, QString("The 20006 Story"));

        const VodInfo odd = run(Gateway::vodInfo("20007"));
        QVERIFY(!DetailScreenState::ratingOf(odd.rating).isEmpty());
        QVERIFY(odd.trailer.startsWith("https://")); // shown, but its link opens nothing
        QVERIFY(!DetailScreenState::allowed(DetailScreenState::kTrailerPrefix + odd.trailer));
        QCOMPARE(odd.subtitles, (QStringList{"por", "pob", "eng", "xyz"}));

        QCOMPARE(run(Gateway::vodInfo("20008")).container, QString()); // no movie_data
        const VodInfo bare = run(Gateway::vodInfo("20009"));
        QVERIFY(bare.trailer.isEmpty() && bare.tmdbId.isEmpty() && bare.backdrop.isEmpty());

        const auto sent = sim.requests("/api/v1/xt");
        // Six calls give exactly six requests, so a retry or an extra lookup would show up here.
        QCOMPARE(sent.size(), 6);
        QCOMPARE(sent[0].toObject()["query"].toString(), QString("action=get_vod_info&vod_id=20004"));
        QCOMPARE(sent[0].toObject()["headers"].toObject()["authorization"].toString(), "Bearer " + token);
    }

    void seriesRecordAndSeasons() {
        const VodInfo info = run(Gateway::seriesInfo("5001"));
        QVERIFY(!info.plot.isEmpty() && !info.cover.isEmpty() && info.year.size() == 4);
        QVERIFY(info.backdrop.isEmpty() && info.trailer.isEmpty()); // movie-only members
        const VodInfo lower = run(Gateway::seriesInfo("5003"));     // releasedate spelled in lower case
        QCOMPARE(lower.year.size(), 4);

        // Series 5001 has extras: they come last although they lead on the wire.
        auto seasons = run(Gateway::temporadas("5001"));
        QVERIFY2(seasons.isOk(), qPrintable(seasons.error));
        QVERIFY(seasons.value->size() >= 2);
        QCOMPARE(seasons.value->last().nome(), QString("Especiais"));
        // Compares neighbours but stops before the last season, because the extras stand there
        // whatever their number is. With three seasons only i = 1 runs, comparing seasons 0 and 1;
        // with two the loop does not run at all.
        for (qsizetype i = 1; i + 1 < seasons.value->size(); ++i)
            QVERIFY(seasons.value->at(i - 1).numero < seasons.value->at(i).numero);
        for (const XtTemporada& s : *seasons.value) {
            for (const XtEpisode& e : s.episodios) {
                QVERIFY(e.url.contains("/media/episode/" + e.id + ".mp4"));
                // A mark such as S01E02 must be gone from the title. The failing title is printed,
                // since the loop alone would not tell which episode it was.
                QVERIFY2(!e.title.contains(QRegularExpression("S\\d+E\\d+")), qPrintable(e.title));
                QVERIFY(e.duration.endsWith(" min"));
            }
        }
        // Series 5008 has only extras: one season.
        auto only = run(Gateway::temporadas("5008"));
        QCOMPARE(only.value->size(), 1);
        QCOMPARE(only.value->first().ficha(), QString("Esp."));
        // Series 5012 uses generic titles: every one becomes "Episódio N".
        auto generic = run(Gateway::temporadas("5012"));
        for (const XtEpisode& e : generic.value->first().episodios)
            QCOMPARE(e.title, "Episódio " + QString::number(e.number));

        const QStringList q = xtQueries();
        QCOMPARE(q[0], QString("action=get_series_info&series_id=5001"));
        // The seasons' id is percent-encoded; the details' is inserted as it is.
        sim.reset();
        // The space must become %20 and the ampersand %26. A bare & would end the value at "a b"
        // and start another parameter named c.
        run(Gateway::temporadas("a b&c"));
        // value(0) gives an empty string when nothing was logged, so a missing request fails the
        // comparison instead of stopping the program on a bad index.
        QCOMPARE(xtQueries().value(0), QString("action=get_series_info&series_id=a%20b%26c"));
    }

    // The records swallow every failure; the seasons report theirs.
    void failures_data() {
        // Each row holds the simulator's answer without its path, which failures() adds because it
        // is the same for all of them.
        QTest::addColumn<QJsonObject>("override");
        QTest::addColumn<bool>("seasonsFail");
        QTest::newRow("not json") << QJsonObject{{"status", 200}, {"body", "<html>"}} << true;
        QTest::newRow("502 page") << QJsonObject{{"status", 502}, {"body", "Bad Gateway"}} << true;
        QTest::newRow("info as array")
            << QJsonObject{{"status", 200}, {"body", R"({"info":[],"episodes":{}})"}} << false;
        // An array as the whole body is a failure for the seasons, while the row above, an object
        // whose info is an array, is a valid answer with no seasons in it.
        QTest::newRow("array body") << QJsonObject{{"status", 200}, {"body", "[]"}} << true;
        QTest::newRow("too slow") << QJsonObject{{"delayMs", 1500}} << true;
    }
    void failures() {
        QFETCH(QJsonObject, override);
        QFETCH(bool, seasonsFail);
        // Both limits are set to 500 ms, well below the 1500 ms delay of the "too slow" row, so
        // the three calls below give up before that answer comes.
        Gateway::timeouts.details = 500;
        Gateway::timeouts.xt = 500;
        override["path"] = "/api/v1/xt";
        sim.override(override);
        // A failed record is not an error for the caller: it equals VodInfo::empty(), so a page
        // cannot tell a failure from a record without content.
        QCOMPARE(run(Gateway::vodInfo("20004")), VodInfo::empty());
        QCOMPARE(run(Gateway::seriesInfo("5001")), VodInfo::empty());
        auto seasons = run(Gateway::temporadas("5001"));
        QCOMPARE(!seasons.isOk(), seasonsFail);
        if (!seasonsFail) QVERIFY(seasons.value->isEmpty());
    }

    // One body serves both calls, since it carries info for the record and episodes for the
    // seasons. It is used despite the 500, so the "502 page" row above fails because its text is
    // not JSON and not because of its status. The single key "1" makes one season.
    void statusIsNotExamined() {
        sim.override({{"path", "/api/v1/xt"},
                      {"status", 500},
                      {"body", R"({"info":{"plot":"P"},"episodes":{"1":[{"episode_num":1}]}})"}});
        QCOMPARE(run(Gateway::vodInfo("1")).plot, QString("P"));
        QCOMPARE(run(Gateway::temporadas("1")).value->size(), 1);
    }

    // ---- The poster section ----

    void sectionLoadsSortsAndFilters() {
        auto st = loadedSection("movie");
        QVERIFY(st);
        QCOMPARE(st->categories().first(), (XtCat{"*", "Todos"}));
        QCOMPARE(st->grid()->rowCount(), 320);
        QCOMPARE(st->sortLabel(), QString("Mais recentes"));
        // Newest first.
        const auto& c = *st->grid()->catalogue();
        const auto& rows = st->grid()->rows();
        for (size_t i = 1; i < rows.size(); ++i)
            QVERIFY(c.added(rows[i - 1]) >= c.added(rows[i]));

        // A quick sort can be over before the call returns, so the signal may already be in.
        QSignalSpy arranged(st.get(), &PosterSectionState::arranged);
        st->chooseSort("nome");
        QVERIFY(arranged.size() > 0 || arranged.wait());
        // Cleared after each step; otherwise the signal of this sort would satisfy the check after
        // setFilter and the rows could be read too early.
        arranged.clear();
        QStringList names = shownNames(*st);
        QStringList lower;
        for (const QString& n : names)
            lower << n.toLower();
        QStringList sorted = lower;
        // QString's own comparison goes by code unit, so after lower-casing "z" comes before "é".
        // The section has to sort in that same order, not by the rules of a language.
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(lower, sorted);
        QCOMPARE(st->sortLabel(), QString("Nome (A-Z)"));

        // A filter with an accent, in capitals, matches the lower-case names that hold it.
        st->setFilter("AÇÃO");
        QVERIFY(arranged.size() > 0 || arranged.wait());
        arranged.clear();
        // Both bounds matter: no rows would make the loop below pass without checking anything,
        // and 320 would mean that nothing was filtered out.
        QVERIFY(st->grid()->rowCount() > 0 && st->grid()->rowCount() < 320);
        for (const QString& n : shownNames(*st))
            QVERIFY2(n.toLower().contains("ação"), qPrintable(n));

        // The filter survives a category change and applies to its list at once.
        const int before = st->grid()->rowCount();
        // Index 0 is the "*" entry for everything, so index 1 is the first real category.
        const QString cat = st->categories().at(1).id;
        st->chooseCategory(cat);
        // No event has run since the call, so chooseCategory() must raise the loading flag before
        // it returns. Without that, the wait below would end at once on the old list.
        QVERIFY(st->loading());
        QTRY_VERIFY_WITH_TIMEOUT(!st->loading(), 10000);
        QCOMPARE(st->category(), cat);
        QVERIFY(st->grid()->rowCount() < before);
        for (const QString& n : shownNames(*st))
            QVERIFY(n.toLower().contains("ação"));
        QCOMPARE(xtQueries().last(), "action=get_vod_streams&category_id=" + cat);
    }

    void sectionFailuresKeepTheIndicator() {
        Gateway::timeouts.xt = 500;
        // The override answers one list request and is then used up, so the chip click further
        // down gets the real list. It names only get_series, which leaves the categories request
        // alone.
        sim.override({{"path", "/api/v1/xt"}, {"action", "get_series"}, {"status", 503}, {"times", 1}});
        auto st = std::make_unique<PosterSectionState>();
        st->setKind("series");
        QSignalSpy cats(st.get(), &PosterSectionState::categoriesChanged);
        st->launch();
        QVERIFY(cats.wait());
        QTRY_COMPARE(sim.requests("/api/v1/xt").size(), 2);
        // The request is logged before its 503 has been handled, so the test gives the section
        // time to react before it checks that the indicator is still on.
        QTest::qWait(200);
        QVERIFY(st->loading());
        // A sort meanwhile fetches nothing and does not end the wait.
        st->chooseSort("antigos");
        QTest::qWait(100);
        QVERIFY(st->loading());
        // The next chip click that succeeds shows the list.
        st->chooseCategory("*");
        QTRY_VERIFY_WITH_TIMEOUT(!st->loading(), 10000);
        QCOMPARE(st->grid()->rowCount(), 42);
        // Two requests from the launch, for the categories and the failed list, plus one from the
        // chip click. The sort in between added none.
        QCOMPARE(sim.requests("/api/v1/xt").size(), 3);

        // Without categories there are no chips and nothing is loaded.
        sim.reset();
        sim.override({{"path", "/api/v1/xt"}, {"action", "get_vod_categories"}, {"delayMs", 1500}});
        auto none = std::make_unique<PosterSectionState>();
        none->launch();
        // The wait is longer than the 500 ms limit set at the top but shorter than the 1500 ms
        // delay, so the categories request has timed out and its answer has not come. The single
        // request counted below shows that no list was asked for.
        QTest::qWait(1200);
        QVERIFY(none->loading());
        QVERIFY(none->categories().isEmpty());
        QCOMPARE(sim.requests("/api/v1/xt").size(), 1);
    }

    void posterOpensItsDetail() {
        // Declared before the section so that it is destroyed after it; the section keeps a plain
        // pointer to it.
        Navigator nav;
        auto st = loadedSection("series", &nav);
        QVERIFY(st);
        QSignalSpy pushed(&nav, &Navigator::pushed);
        st->open(3);
        QCOMPARE(pushed.size(), 1);
        QCOMPARE(pushed[0][0].toString(), QString("DetailScreen"));
        const QVariantMap item = pushed[0][1].toMap()["item"].toMap();
        QCOMPARE(item["kind"].toString(), QString("series"));
        QCOMPARE(item["id"].toString(), st->grid()->item(3)->id);
        st->open(100000); // no such row
        QCOMPARE(pushed.size(), 1);
    }

    // ---- The detail page ----

    void moviePagePlaysWithItsId() {
        Navigator nav;
        DetailScreenState st;
        st.setNavigator(&nav);
        const XtItem m =
            itemOf("movie", "20004", "Um Filme", std::nullopt, sim.baseUrl() + "/media/vod/20004.mp4");
        st.setItem(items::toMap(m));
        QVERIFY(!st.hasInfo());
        QSignalSpy info(&st, &DetailScreenState::infoChanged);
        st.launch();
        QVERIFY(info.wait());
        QVERIFY(st.posterUrl().endsWith("/img/poster/20004.jpg")); // the details' cover
        QVERIFY(st.backgroundIsBackdrop());
        QVERIFY(st.metaText().contains(" · "));
        QStringList labels;
        for (const QVariant& l : st.lines())
            labels << l.toMap()["label"].toString();
        // The original title differs from the catalogue name here, so it shows.
        QCOMPARE(labels.mid(0, 4), (QStringList{"Elenco", "Realização", "País", "Estreia"}));
        QCOMPARE(st.links().size(), 2);
        QCOMPARE(st.tags().last(), QString("MP4"));

        QSignalSpy pushed(&nav, &Navigator::pushed);
        st.play();
        QCOMPARE(pushed.size(), 1);
        QCOMPARE(pushed[0][0].toString(), QString("PlayerScreen"));
        const QVariantMap p = pushed[0][1].toMap();
        QCOMPARE(p["itemId"].toString(), QString("20004"));
        QCOMPARE(p["title"].toString(), QString("Um Filme"));
        QCOMPARE(p["live"].toBool(), false);
        QCOMPARE(p["inline"].toBool(), false);
        // Without an address the button does nothing.
        DetailScreenState silent;
        silent.setNavigator(&nav);
        silent.setItem(items::toMap(itemOf("movie", "1", "X")));
        silent.play();
        QCOMPARE(pushed.size(), 1);
    }

    void failedDetailsShowTheCatalogueItem() {
        sim.override({{"path", "/api/v1/xt"}, {"status", 200}, {"body", "{\"info\":[]}"}});
        DetailScreenState st;
        st.setItem(items::toMap(itemOf("movie", "20004", "Nome", QString("https://x/p.png"))));
        QSignalSpy info(&st, &DetailScreenState::infoChanged);
        st.launch();
        QVERIFY(info.wait());
        QCOMPARE(st.synopsis(), QString("Sinopse indisponível."));
        QCOMPARE(st.posterUrl(), QString("https://x/p.png"));
        QCOMPARE(st.backgroundUrl(), QString("https://x/p.png"));
        QVERIFY(!st.backgroundIsBackdrop());
        QVERIFY(st.lines().isEmpty() && st.links().isEmpty() && st.tags().isEmpty());
        QCOMPARE(st.metaText(), QString());
    }

    void seriesPagePlaysEpisodes() {
        Navigator nav;
        DetailScreenState st;
        st.setNavigator(&nav);
        st.setItem(items::toMap(itemOf("series", "5001", "Crónicas")));
        QVERIFY(st.property("isSeries").toBool());
        QSignalSpy seasons(&st, &DetailScreenState::seasonsChanged);
        st.launch();
        QVERIFY(seasons.wait());
        QTRY_VERIFY(st.hasInfo());
        // Both requests went out at once, to the same action.
        QCOMPARE(sim.requests("/api/v1/xt").size(), 2);
        const QVariantList qml = st.seasonsQml();
        QCOMPARE(qml.size(), st.seasons().size());
        QVERIFY(qml.first().toMap()["heading"].toString().startsWith("Temporada 1 · "));

        QSignalSpy pushed(&nav, &Navigator::pushed);
        st.play(); // no movie button on a series
        QCOMPARE(pushed.size(), 0);
        st.playEpisode(0, 1);
        QCOMPARE(pushed.size(), 1);
        const XtEpisode& e = st.seasons()[0].episodios[1];
        const QVariantMap p = pushed[0][1].toMap();
        QCOMPARE(p["title"].toString(), "Crónicas · " + e.title);
        QCOMPARE(p["itemId"].toString(), e.id);
        QCOMPARE(p["url"].toString(), e.url);
        st.playEpisode(0, 999);
        st.playEpisode(-1, 0);
        QCOMPARE(pushed.size(), 1);
    }

    void pageClosedBeforeTheAnswer() {
        sim.override({{"path", "/api/v1/xt"}, {"delayMs", 400}});
        auto st = std::make_unique<DetailScreenState>();
        st->setItem(items::toMap(itemOf("series", "5001", "S")));
        st->launch();
        st.reset();
        QTRY_COMPARE_WITH_TIMEOUT(sim.requests("/api/v1/xt").size(), 2, 3000);
        QTest::qWait(800); // both answers arrive for a page that is gone, and are dropped
    }
};

// Runs on a core application with an event loop but no GUI, which is enough because the state
// classes are driven without drawing.
QTEST_GUILESS_MAIN(TestMovies)
#include "test_movies.moc"
