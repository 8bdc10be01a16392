// Programme guide requests against the simulator: the now/next cache, the day guide's shapes,
// and catch-up addresses.
#include "client.h"
#include "core/config.h"
#include "core/rede.h"
#include "panel/gateway.h"
#include "panel_sim.h"
#include "services.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <qcoro/qcorotask.h>

namespace {
const QString kArchiveChannel = "1001"; // the simulator's first channel keeps an archive
} // namespace

// The simulator and the signed-in session come from the base fixture and serve all tests. Each
// test shapes the panel's reply, runs one guide call and then counts the logged requests, because
// whether a request was sent at all matters here as much as the result.
class TestGuide : public SignedInFixture {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(startSignedIn()); }

    // Runs before each data row too. The tests count requests from zero and read the first log
    // entry by index, so nothing may be left from the test before.
    void init() { restoreSession(); }

    void nowNextIsAskedOncePerChannel() {
        const NowNext first = run(Gateway::nowNext(kArchiveChannel));
        QVERIFY(first.now.has_value());
        QVERIFY(!first.now->title.isEmpty());
        QCOMPARE(first.now->title, first.now->title.trimmed());
        QVERIFY(first.now->start.contains(':'));
        QCOMPARE(first.now->startTs, 0); // the short guide keeps no Unix times
        const auto reqs = sim.requests("/api/v1/xt");
        QCOMPARE(reqs.size(), 1);
        const QString raw = reqs[0].toObject()["query"].toString();
        QCOMPARE(raw, "action=get_short_epg&stream_id=" + kArchiveChannel + "&limit=2");
        // The same channel again: the count stays at 1 because the answer comes from the cache.
        run(Gateway::nowNext(kArchiveChannel));
        QCOMPARE(sim.requests("/api/v1/xt").size(), 1);
    }

    // The delay of 1000 ms outlasts the 300 ms limit and applies to one request only. A second
    // request would therefore get a normal answer; the empty result and the count of 1 show that
    // the failure itself was kept.
    void failedNowNextIsCachedToo() {
        Gateway::timeouts.shortEpg = 300;
        sim.override({{"path", "/api/v1/xt"}, {"delayMs", 1000}, {"times", 1}});
        QVERIFY(!run(Gateway::nowNext("1002")).now.has_value());
        QVERIFY(!run(Gateway::nowNext("1002")).now.has_value());
        QCOMPARE(sim.requests("/api/v1/xt").size(), 1);
    }

    void dayGuideShapes_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("count");
        QTest::newRow("no listings") << "{}" << 0;
        QTest::newRow("listings not a list") << "{\"epg_listings\":{}}" << 0;
        // One element that is not an object empties the whole guide; the valid listing before it
        // is not kept.
        QTest::newRow("one non-object") << "{\"epg_listings\":[{\"title\":\"QQ==\"},3]}" << 0;
        QTest::newRow("array reply") << "[]" << 0;
        QTest::newRow("two") << "{\"epg_listings\":[{\"title\":\"QQ==\"},{\"title\":\"Qg==\"}]}" << 2;
    }
    void dayGuideShapes() {
        QFETCH(QString, body);
        QFETCH(int, count);
        sim.override(
            {{"path", "/api/v1/xt"}, {"status", 500}, {"body", body}}); // the status is not looked at
        QCOMPARE(run(Gateway::dayEpg("1003")).size(), count);
    }

    void catchupOfARealPastProgramme() {
        const QList<EpgEntry> day = run(Gateway::dayEpg(kArchiveChannel));
        QVERIFY(day.size() > 10);
        const QString raw = sim.requests("/api/v1/xt")[0].toObject()["query"].toString();
        QCOMPARE(raw, "action=get_simple_data_table&stream_id=" + kArchiveChannel);
        // Programmes without a Unix start are passed over because the duration is worked out from
        // the two times. The check that follows guards the use of the iterator.
        auto past = std::find_if(day.begin(), day.end(),
                                 [](const EpgEntry& e) { return e.isPast() && e.startTs > 0; });
        QVERIFY(past != day.end());
        const auto url = run(Gateway::catchupUrl(kArchiveChannel, *past));
        QVERIFY(url.has_value());
        QVERIFY(url->startsWith("https://"));
        const QUrlQuery q(sim.requests("/api/v1/stream").last().toObject()["query"].toString());
        QCOMPARE(q.queryItemValue("type"), QString("timeshift"));
        QCOMPARE(q.queryItemValue("id"), kArchiveChannel);
        // Whole minutes by integer division: 1715545800 to 1715548500 is 2700 seconds, so 45.
        QCOMPARE(q.queryItemValue("duration"), QString::number((past->stopTs - past->startTs) / 60));
        // The colon of YYYY-MM-DD:HH-MM travels encoded.
        QVERIFY(sim.requests("/api/v1/stream").last().toObject()["query"].toString().contains("%3A"));
    }

    // Each row lacks something the address needs. The last one has both times, but 59 seconds
    // divided by 60 gives a duration of 0 minutes.
    void catchupWithoutRequest_data() {
        QTest::addColumn<QString>("startRaw");
        QTest::addColumn<qint64>("startTs");
        QTest::addColumn<qint64>("stopTs");
        QTest::newRow("no start at all") << "" << qint64(0) << qint64(1715548500);
        QTest::newRow("no stop time") << "2024-05-12 20:30:00" << qint64(1715545800) << qint64(0);
        QTest::newRow("59 seconds") << "2024-05-12 20:30:00" << qint64(1715545800) << qint64(1715545859);
    }
    // The empty result alone would also fit a refused request, so the log is checked to show that
    // none was sent.
    void catchupWithoutRequest() {
        EpgEntry e;
        QFETCH(QString, startRaw);
        e.startRaw = startRaw;
        QFETCH(qint64, startTs);
        e.startTs = startTs;
        QFETCH(qint64, stopTs);
        e.stopTs = stopTs;
        QVERIFY(!run(Gateway::catchupUrl(kArchiveChannel, e)).has_value());
        QCOMPARE(sim.requests("/api/v1/stream").size(), 0);
    }

    // The rows leave out the path, which catchupFailures() adds to each of them.
    void catchupFailures_data() {
        QTest::addColumn<QJsonObject>("override");
        QTest::newRow("404") << QJsonObject{{"status", 404}};
        QTest::newRow("no url") << QJsonObject{{"status", 200}, {"body", "{}"}};
        QTest::newRow("null url") << QJsonObject{{"status", 200}, {"body", "{\"url\":null}"}};
        QTest::newRow("not json") << QJsonObject{{"status", 200}, {"body", "<html>"}};
        QTest::newRow("too slow") << QJsonObject{{"delayMs", 1000}};
    }
    // The programme is a valid one of 45 minutes, so the request does go out and the failure comes
    // from the reply. Each kind of failure ends the same way, as no address; the slow row waits
    // 1000 ms against a limit of 300 ms.
    void catchupFailures() {
        QFETCH(QJsonObject, override);
        Gateway::timeouts.timeshift = 300;
        override["path"] = "/api/v1/stream";
        sim.override(override);
        EpgEntry e;
        e.startRaw = "2024-05-12 20:30:00";
        e.startTs = 1715545800;
        e.stopTs = 1715548500;
        QVERIFY(!run(Gateway::catchupUrl(kArchiveChannel, e)).has_value());
    }
};

QTEST_GUILESS_MAIN(TestGuide)
#include "test_guide.moc"
