// Search: the matching rules as a table over a small catalogue (case, accents, emoji, white
// space, names that only meet across two entries, the cap of 40), then the page's state
// against the simulator: the three catalogues, typing before they arrive, a stale query's
// answer never shown after a newer one, failures, and what each kind of result opens.
#include "client.h"
#include "panel/gateway.h"
#include "panel_sim.h"
#include "screens/search.h"
#include "services.h"
#include "shell/navigator.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {
// A catalogue reply of these names, ids from 1.
QByteArray reply(const QStringList& names) {
    QJsonArray a;
    for (int i = 0; i < names.size(); ++i)
        a.append(QJsonObject{{"stream_id", i + 1}, {"name", names[i]}});
    return QJsonDocument(a).toJson(QJsonDocument::Compact);
}

QStringList found(const XtCatalogue& c, const std::vector<quint32>& rows) {
    QStringList out;
    for (quint32 r : rows)
        out << c.name(r);
    return out;
}
} // namespace

class TestSearch : public SignedInFixture {
    Q_OBJECT

    std::unique_ptr<SearchScreenState> loaded(Navigator* nav = nullptr) {
        auto st = std::make_unique<SearchScreenState>();
        st->setNavigator(nav);
        run(st->load());
        return st;
    }
    QStringList headings(SearchScreenState& st) {
        QStringList out;
        auto* m = st.results();
        for (int i = 0; i < m->rowCount(); ++i)
            if (!m->item(i)) out << m->data(m->index(i), SearchResultsModel::HeadingRole).toString();
        return out;
    }
    int firstOf(SearchScreenState& st, const QString& kind) {
        auto* m = st.results();
        for (int i = 0; i < m->rowCount(); ++i)
            if (m->data(m->index(i), SearchResultsModel::KindRole).toString() == kind) return i;
        return -1;
    }

  private slots:
    void initTestCase() { QVERIFY(startSignedIn()); }
    void init() { restoreSession(); }

    void matching_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("spaces only") << "   " << QStringList{};
        QTest::newRow("case") << "rtp" << QStringList{"RTP Notícias", "rtp memória"};
        QTest::newRow("accented capital") << "ÉPOCA" << QStringList{"Época Dourada"};
        QTest::newRow("no folding of accents") << "noticias" << QStringList{};
        QTest::newRow("accented query") << "notícias" << QStringList{"RTP Notícias"};
        QTest::newRow("trimmed") << "  dourada " << QStringList{"Época Dourada"};
        QTest::newRow("inner double space") << "a  b" << QStringList{"Canal a  b"};
        QTest::newRow("inner single space") << "l a" << QStringList{"Canal a  b"};
        QTest::newRow("emoji") << "🎬" << QStringList{"Cine 🎬 Noite"};
        QTest::newRow("not across two names") << "ab" << QStringList{};
        QTest::newRow("whole name") << "xa" << QStringList{"xa"};
    }
    void matching() {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        // "xa" then "by": a search for "ab" would find it in the block joining them.
        auto c = XtCatalogue::decode("live", reply({"RTP Notícias", "Época Dourada", "", "rtp memória",
                                                    "Canal a  b", "Cine 🎬 Noite", "xa", "by"}));
        QVERIFY(c.isOk());
        search::Catalogues cs;
        cs.lists[0] = std::make_shared<const XtCatalogue>(std::move(*c.value));
        cs.lower[0] = search::lowerNames(*cs.lists[0]);
        QCOMPARE(found(*cs.lists[0], search::match(cs, query)[0]), expected);
    }

    // Exactly the first 40 in catalogue order.
    void atMostFortyPerKind() {
        QStringList names;
        for (int i = 0; i < 60; ++i)
            names << QStringLiteral("Canal %1").arg(i);
        auto c = XtCatalogue::decode("live", reply(names));
        const auto rows = search::firstMatches(search::lowerNames(*c.value), "canal", 40);
        QCOMPARE(rows.size(), size_t(40));
        for (quint32 i = 0; i < 40; ++i)
            QCOMPARE(rows[i], i);
    }

    // One keystroke's rows replace the last ones in place: whatever the old and new rows, the
    // list then reads exactly as one built afresh, through row moves a view can follow (checked
    // by the model tester), and never through a reset that would make it rebuild every cell.
    void rowsReplacedInPlace() {
        auto cs = std::make_shared<search::Catalogues>();
        for (int k = 0; k < 3; ++k) {
            QStringList names;
            for (int i = 0; i < 8; ++i)
                names << QStringLiteral("k%1 n%2").arg(k).arg(i);
            cs->lists[size_t(k)] =
                std::make_shared<const XtCatalogue>(std::move(*XtCatalogue::decode(k == 0   ? "live"
                                                                                   : k == 1 ? "movie"
                                                                                            : "series",
                                                                                   reply(names))
                                                                   .value));
        }
        using Found = std::array<std::vector<quint32>, 3>;
        const std::vector<Found> steps = {
            {{{0, 1, 2}, {0}, {}}},       // first rows
            {{{0, 1, 2}, {0}, {}}},       // the same again
            {{{0, 1}, {0}, {4, 5}}},      // fewer channels, series appear
            {{{}, {}, {}}},               // nothing
            {{{3}, {1, 2, 3, 4, 5}, {}}}, // from nothing
            {{{3}, {1, 2}, {7}}},         // shorter, same start
            {{{6, 7}, {}, {}}},           // other kind, fewer rows
        };
        const auto rowsOf = [](const SearchResultsModel& m) {
            QStringList out;
            for (int i = 0; i < m.rowCount(); ++i) {
                const QModelIndex x = m.index(i);
                out << QStringList{x.data(SearchResultsModel::HeadingRole).toString(),
                                   x.data(SearchResultsModel::KindRole).toString(),
                                   x.data(SearchResultsModel::NameRole).toString()}
                           .join(u'|');
            }
            return out;
        };
        SearchResultsModel kept;
        kept.setRows(cs, steps[0]);
        QAbstractItemModelTester tester(&kept, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&kept, &QAbstractItemModel::modelReset);
        for (size_t i = 0; i < steps.size(); ++i) {
            kept.setRows(cs, steps[i]);
            SearchResultsModel fresh;
            fresh.setRows(cs, steps[i]);
            QCOMPARE(rowsOf(kept), rowsOf(fresh));
        }
        QCOMPARE(resets.size(), 0);
    }

    // The demo catalogues: a heading per kind with matches, in the order channels, movies,
    // series, each with its count; nothing at all shows the empty state.
    void resultsByKind() {
        auto st = std::make_unique<SearchScreenState>();
        QAbstractItemModelTester tester(st->results(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(st->loading());
        run(st->load());
        QVERIFY(!st->loading());
        QVERIFY(st->settled() && st->results()->rowCount() == 0);

        st->setText(QStringLiteral("a"));
        QTRY_VERIFY(st->settled());
        const QStringList all = headings(*st);
        QCOMPARE(all.size(), 3);
        QCOMPARE(all[0], QStringLiteral("Canais · 40"));
        QCOMPARE(all[1], QStringLiteral("Filmes · 40"));
        QVERIFY(all[2].startsWith(QStringLiteral("Séries · ")));

        st->setText(QStringLiteral("lusa 1"));
        QTRY_VERIFY(st->settled());
        QCOMPARE(headings(*st), QStringList{"Canais · 1"});
        QCOMPARE(st->results()->item(1)->name, QStringLiteral("Lusa 1"));

        st->setText(QStringLiteral("zzzz qqq"));
        QTRY_VERIFY(st->settled());
        QVERIFY(st->empty());

        st->setText(QStringLiteral("  "));
        QVERIFY(st->settled());
        QCOMPARE(st->query(), QString());
        QCOMPARE(st->results()->rowCount(), 0);
    }

    // Typing while the catalogues load: the answer comes for the text as it is when they arrive.
    void typingWhileLoading() {
        sim.override({{"path", "/api/v1/xt"}, {"action", "get_vod_streams"}, {"delayMs", 400}});
        SearchScreenState st;
        auto loading = st.load();
        st.setText(QStringLiteral("lu"));
        st.setText(QStringLiteral("lusa 2"));
        QVERIFY(st.loading());
        run(std::move(loading));
        QTRY_VERIFY(st.settled());
        QCOMPARE(headings(st), QStringList{"Canais · 1"});
    }

    // A user typing fast: every intermediate answer is dropped, the last text's rows stay.
    void staleAnswersNeverShown() {
        auto st = loaded();
        QStringList shown;
        connect(st.get(), &SearchScreenState::resultsChanged, st.get(), [&] {
            if (st->settled()) shown << st->query();
        });
        for (const char* q : {"l", "lu", "lus", "lusa", "lusa ", "lusa 3"})
            st->setText(QString::fromUtf8(q));
        QTRY_VERIFY(st->settled());
        QTest::qWait(100);
        // An answer that came before the next key may show; none after a newer text's.
        const QStringList typed = {"l", "lu", "lus", "lusa", "lusa 3"};
        for (int i = 1; i < shown.size(); ++i)
            QVERIFY(typed.indexOf(shown[i - 1]) < typed.indexOf(shown[i]));
        QCOMPARE(shown.last(), QStringLiteral("lusa 3"));
        QCOMPARE(headings(*st), QStringList{"Canais · 1"});
    }

    // A failed catalogue counts as empty; all three failed: every query finds nothing.
    void failedCatalogues() {
        sim.override({{"path", "/api/v1/xt"}, {"status", 500}});
        auto st = loaded();
        QVERIFY(!st->loading());
        st->setText(QStringLiteral("a"));
        QTRY_VERIFY(st->settled());
        QVERIFY(st->empty());
    }

    // A channel plays in the full-page player (not when it has no address); a movie and a
    // series open their detail page.
    void openingEachKind() {
        sim.override({{"path", "/api/v1/xt"},
                      {"action", "get_live_streams"},
                      {"body", "[{\"stream_id\":7,\"name\":\"Lusa Sem Sinal\"},"
                               "{\"stream_id\":8,\"name\":\"Lusa Viva\",\"tl_url\":\"https://x/8.m3u8\"}]"}});
        Navigator nav;
        QSignalSpy pushed(&nav, &Navigator::pushed);
        auto st = loaded(&nav);
        st->setText(QStringLiteral("lusa"));
        QTRY_VERIFY(st->settled());
        st->open(0); // the heading
        st->open(1); // no address
        QCOMPARE(pushed.size(), 0);
        st->open(2);
        QCOMPARE(pushed.size(), 1);
        QCOMPARE(pushed[0][0].toString(), QStringLiteral("PlayerScreen"));
        const QVariantMap p = pushed[0][1].toMap();
        QCOMPARE(p["title"].toString(), QStringLiteral("Lusa Viva"));
        QCOMPARE(p["channelName"].toString(), QStringLiteral("Lusa Viva"));
        QCOMPARE(p["url"].toString(), QStringLiteral("https://x/8.m3u8"));
        QCOMPARE(p["live"].toBool(), true);
        QCOMPARE(p["inline"].toBool(), false);
        QVERIFY(!p.contains("itemId"));

        for (const QString& kind : {QStringLiteral("movie"), QStringLiteral("series")}) {
            st->setText(QStringLiteral("o"));
            QTRY_VERIFY(st->settled());
            const int row = firstOf(*st, kind);
            QVERIFY(row > 0);
            pushed.clear();
            st->open(row);
            QCOMPARE(pushed.size(), 1);
            QCOMPARE(pushed[0][0].toString(), QStringLiteral("DetailScreen"));
            const QVariantMap item = pushed[0][1].toMap()["item"].toMap();
            QCOMPARE(item["kind"].toString(), kind);
            QCOMPARE(item["id"].toString(), st->results()->item(row)->id);
            st->setText(QString());
        }
    }
};

QTEST_GUILESS_MAIN(TestSearch)
#include "test_search.moc"
