// Catalogue requests through the panel's proxy path, against the simulator: what is sent, what
// comes back, every failure, and the radio listing built from the live categories.
#include "client.h"
#include "core/config.h"
#include "core/rede.h"
#include "panel/gateway.h"
#include "panel_sim.h"
#include "services.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <qcoro/qcorotask.h>

namespace {

// An override's body is text, so stub rows built as a JSON array are serialised here first.
QString json(const QJsonArray& a) {
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}
} // namespace

// Each test calls the gateway through run() and then reads what the simulator recorded, so both
// the reply handling and the outgoing request are checked. The exact counts and indices rely on
// the record for this path being empty when a test begins.
class TestCatalogue : public SignedInFixture {
    Q_OBJECT

    QList<QUrlQuery> xtQueries() {
        // Keeps the order of the simulator's record, which lets tests match q[0], q[1] and so on
        // to their calls.
        QList<QUrlQuery> out;
        for (const auto& r : sim.requests("/api/v1/xt"))
            out << QUrlQuery(r.toObject()["query"].toString());
        return out;
    }

  private slots:
    void initTestCase() {
        // A real session: the catalogue rows need the bearer token.
        QVERIFY(startSignedIn());
    }

    // QtTest runs this before every test function and every data row. The tests do not undo their
    // own changes: failures(), for one, leaves an override and a shortened timeout behind.
    void init() { restoreSession(); }

    void itemsWholeCatalogueAndOneCategory() {
        auto all = run(Gateway::items("live", "*"));
        QVERIFY2(all.isOk(), qPrintable(all.error));
        QVERIFY(all.value->size() >= 150);
        for (const XtItem& it : *all.value) {
            QCOMPARE(it.kind, QString("live"));
            QVERIFY(!it.id.isEmpty());
            QVERIFY(it.url.startsWith("https://"));
        }
        auto cats = run(Gateway::categories("live"));
        QVERIFY(cats.isOk());
        QCOMPARE(cats.value->first(), (XtCat{"*", "Todos"}));
        // Index 0 is the "*" entry, which appears even when the panel sends no list (see
        // nonArrayRepliesAreEmpty), so index 1 is the first category from the panel.
        const QString catId = cats.value->at(1).id;
        auto one = run(Gateway::items("live", catId));
        QVERIFY(one.isOk());
        QVERIFY(!one.value->isEmpty() && one.value->size() < all.value->size());

        const auto q = xtQueries();
        QCOMPARE(q.size(), 3);
        QCOMPARE(q[0].queryItemValue("action"), QString("get_live_streams"));
        // "*" stands for the whole catalogue and must not reach the panel as a category; the
        // parameter is left out instead.
        QVERIFY(!q[0].hasQueryItem("category_id"));
        QCOMPARE(q[1].queryItemValue("action"), QString("get_live_categories"));
        QCOMPARE(q[2].queryItemValue("category_id"), catId);
        const auto headers = sim.requests("/api/v1/xt")[0].toObject()["headers"].toObject();
        QCOMPARE(headers["authorization"].toString(), "Bearer " + *Gateway::token);
        QCOMPARE(headers["x-api-key"].toString(), Config::get().apiKey);
    }

    void kindsPickTheirActions() {
        QVERIFY(run(Gateway::items("movie", "*")).isOk());
        QVERIFY(run(Gateway::items("series", "*")).isOk());
        QVERIFY(run(Gateway::categories("movie")).isOk());
        QVERIFY(run(Gateway::categories("series")).isOk());
        QStringList actions;
        for (const auto& q : xtQueries())
            actions << q.queryItemValue("action");
        QCOMPARE(actions, (QStringList{"get_vod_streams", "get_series", "get_vod_categories",
                                       "get_series_categories"}));
        // Called after the actions were collected, so this fifth request does not disturb the list
        // of four.
        auto series = run(Gateway::items("series", "*"));
        QVERIFY(series.isOk() && !series.value->isEmpty());
        QCOMPARE(series.value->first().kind, QString("series"));
    }

    void categoryValueIsFormEncoded() {
        sim.override({{"path", "/api/v1/xt"}, {"status", 200}, {"body", "[]"}});
        QVERIFY(run(Gateway::items("live", "a b&c")).isOk());
        // The raw text is compared because parsing would hide the encoding. In "a b&c" the space
        // becomes "+" and the ampersand "%26"; a bare "&" would end the value at "a b" and start
        // another parameter.
        const QString raw = sim.requests("/api/v1/xt")[0].toObject()["query"].toString();
        QVERIFY2(raw.endsWith("&category_id=a+b%26c"), qPrintable(raw));
    }

    void failures_data() {
        QTest::addColumn<QJsonObject>("override");
        QTest::addColumn<QString>("error"); // prefix
        QTest::newRow("404") << QJsonObject{{"status", 404}} << "HTTP 404";
        QTest::newRow("502") << QJsonObject{{"status", 502}} << "HTTP 502";
        // Every string starts with an empty prefix, so this row only demands that some error text
        // is present.
        QTest::newRow("not json") << QJsonObject{{"status", 200}, {"body", "<html>erro</html>"}} << "";
        // One bad element fails the whole reply, although the first element is a valid object.
        QTest::newRow("element not an object")
            << QJsonObject{{"status", 200}, {"body", "[{\"stream_id\":1},\"x\"]"}} << "";
        // The 1500 ms delay outlasts the 500 ms limit set in failures(), and the message gives
        // that limit in seconds.
        QTest::newRow("too slow") << QJsonObject{{"delayMs", 1500}} << "sem resposta ao fim de 0.5 s";
    }
    void failures() {
        QFETCH(QJsonObject, override);
        QFETCH(QString, error);
        Gateway::timeouts.xt = 500;
        // The rows describe only the reply; the path is added to the fetched local copy. The
        // override has to answer both the items and the categories call.
        override["path"] = "/api/v1/xt";
        sim.override(override);
        auto items = run(Gateway::items("live", "*"));
        QVERIFY(!items.isOk());
        QVERIFY2(items.error.startsWith(error) && !items.error.isEmpty(), qPrintable(items.error));
        QVERIFY(!run(Gateway::categories("live")).isOk());
    }

    // Valid JSON that is not an array counts as success with no rows, unlike the unparsable body
    // in failures_data().
    void nonArrayRepliesAreEmpty() {
        sim.override({{"path", "/api/v1/xt"}, {"status", 200}, {"body", "{}"}});
        auto cats = run(Gateway::categories("movie"));
        QVERIFY(cats.isOk());
        QCOMPARE(*cats.value, (QList<XtCat>{{"*", "Todos"}}));
        auto items = run(Gateway::items("movie", "*"));
        QVERIFY(items.isOk() && items.value->isEmpty());
    }

    void radioPicksRadioCategoriesOnce() {
        // The names probe the matching: 1 and 5 match with or without the accent and in capitals,
        // 4 matches on "FM" as a separate word, while "FMS" and "Notícias" must be passed over.
        const QJsonArray cats{
            QJsonObject{{"category_id", 1}, {"category_name", "Rádios Portugal"}},
            QJsonObject{{"category_id", 2}, {"category_name", "Notícias"}},
            QJsonObject{{"category_id", 3}, {"category_name", "FMS"}},
            QJsonObject{{"category_id", 4}, {"category_name", "Antena FM"}},
            QJsonObject{{"category_id", 5}, {"category_name", "RADIOS"}},
        };
        sim.override({{"path", "/api/v1/xt"},
                      {"action", "get_live_categories"},
                      {"status", 200},
                      {"body", json(cats)}});
        auto station = [](int id) {
            return QJsonObject{{"stream_id", id}, {"name", QString("Estação %1").arg(id)}};
        };
        // Narrowing by query gives each category its own reply. Station 11 is in both 1 and 4 to
        // exercise the duplicate check.
        sim.override({{"path", "/api/v1/xt"},
                      {"query", "category_id=1"},
                      {"status", 200},
                      {"body", json({station(10), station(11)})}});
        sim.override({{"path", "/api/v1/xt"},
                      {"query", "category_id=4"},
                      {"status", 200},
                      {"body", json({station(11), station(12)})}});
        sim.override({{"path", "/api/v1/xt"}, {"query", "category_id=5"}, {"status", 500}});
        auto r = run(Gateway::radio());
        QVERIFY2(r.isOk(), qPrintable(r.error));
        QStringList ids;
        for (const XtItem& it : *r.value)
            ids << it.id;
        QCOMPARE(ids, (QStringList{"10", "11", "12"})); // 11 once, under its first category; 5 failed quietly
        QStringList asked;
        // The category listing request carries no category_id, so it is skipped here. Seeing 5 in
        // the result shows it was requested and failed, not filtered out by name.
        for (const auto& q : xtQueries())
            if (q.hasQueryItem("category_id")) asked << q.queryItemValue("category_id");
        QCOMPARE(asked, (QStringList{"1", "4", "5"}));
    }

    void radioAsksAtMost25Categories() {
        QJsonArray cats;
        for (int i = 1; i <= 30; ++i)
            cats.append(QJsonObject{{"category_id", i}, {"category_name", QString("Radio %1").arg(i)}});
        sim.override({{"path", "/api/v1/xt"},
                      {"action", "get_live_categories"},
                      {"status", 200},
                      {"body", json(cats)}});
        sim.override(
            {{"path", "/api/v1/xt"}, {"action", "get_live_streams"}, {"status", 200}, {"body", "[]"}});
        QVERIFY(run(Gateway::radio()).isOk());
        // All 30 names match, so without the limit there would be 31 requests: one for the
        // categories and one per match.
        QCOMPARE(sim.requests("/api/v1/xt").size(), 1 + 25);
    }

    // A failed category listing fails the whole call and passes its error on, whereas a single
    // failed category is tolerated in radioPicksRadioCategoriesOnce.
    void radioFailsWhenCategoriesFail() {
        sim.override({{"path", "/api/v1/xt"}, {"action", "get_live_categories"}, {"status", 503}});
        auto r = run(Gateway::radio());
        QVERIFY(!r.isOk());
        QCOMPARE(r.error, QString("HTTP 503"));
    }

    void demoRadioCategories() {
        // The simulator's own data has a "Rádio…" category and an "… FM" one.
        auto r = run(Gateway::radio());
        QVERIFY(r.isOk());
        QVERIFY(!r.value->isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCatalogue)
#include "test_catalogue.moc"
