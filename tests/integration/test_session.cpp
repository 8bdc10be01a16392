// Session keep-alive, profile and resume positions against the simulator.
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
#include <qcoro/qcorotask.h>

namespace {} // namespace

// Calls the Gateway's heartbeat, release, profile and resume functions against a simulated panel
// and checks two sides of each exchange: the value returned to the caller and the request the
// simulator recorded. A test first prepares the simulator's state or replaces a reply with
// sim.override, then runs the call to its end with run(), then reads sim.requests(path) in order
// of arrival. The simulator and Gateway's static members, such as token and timeouts, are shared
// by the tests, so init() restores the session before each test function and each data row.
class TestSession : public SignedInFixture {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(startSignedIn()); }

    void init() { restoreSession(); }

    void heartbeatWithoutTokenSendsNothing() {
        Gateway::token.reset();
        // With a conflict waiting in the simulator, the false below can be put down to the missing
        // token and not to a panel that had nothing to report.
        sim.setConflict(true);
        QCOMPARE(run(Gateway::heartbeat()), false);
        run(Gateway::releaseSession());
        QCOMPARE(sim.requests().size(), 0);
    }

    void heartbeatConflict_data() {
        QTest::addColumn<QString>("reply"); // empty = the simulator's own answer
        QTest::addColumn<bool>("conflictSet");
        QTest::addColumn<bool>("expected");
        QTest::newRow("no conflict") << "" << false << false;
        QTest::newRow("conflict") << "" << true << true;
        // The value has to be the JSON boolean: {"conflict":"true"} holds a string and gives
        // false.
        QTest::newRow("text true is not a conflict") << "{\"conflict\":\"true\"}" << false << false;
        QTest::newRow("array reply") << "[true]" << false << false;
        QTest::newRow("not json") << "oops" << false << false;
    }
    void heartbeatConflict() {
        QFETCH(QString, reply);
        QFETCH(bool, conflictSet);
        sim.setConflict(conflictSet);
        // The replaced replies keep status 200, so these rows exercise the reading of the body and
        // not the handling of an HTTP failure. With an empty reply the simulator answers from the
        // conflict flag set above.
        if (!reply.isEmpty()) sim.override({{"path", "/api/v1/heartbeat"}, {"status", 200}, {"body", reply}});
        QTEST(run(Gateway::heartbeat()), "expected");
        const auto beats = sim.requests("/api/v1/heartbeat");
        QCOMPARE(beats.size(), 1);
        QCOMPARE(beats[0].toObject()["body"].toString(), QString("{\"takeover\":false}"));
        QCOMPARE(beats[0].toObject()["headers"].toObject()["authorization"].toString(), "Bearer " + token);
    }

    // The last plain heartbeat matters: it shows that the takeover ended the conflict in the
    // simulator, rather than just getting a different answer for itself.
    void takeoverMovesTheSession() {
        sim.setConflict(true);
        QVERIFY(run(Gateway::heartbeat()));
        QCOMPARE(run(Gateway::heartbeat(true)), false);
        QCOMPARE(sim.requests("/api/v1/heartbeat")[1].toObject()["body"].toString(),
                 QString("{\"takeover\":true}"));
        QCOMPARE(run(Gateway::heartbeat()), false);
    }

    void heartbeatTimeoutIsNoConflict() {
        // The deadline of 300 ms passes well before the reply delayed by 1000 ms, so the conflict
        // set in the simulator is not seen and the call gives false.
        Gateway::timeouts.heartbeat = 300;
        sim.setConflict(true);
        sim.override({{"path", "/api/v1/heartbeat"}, {"delayMs", 1000}});
        QCOMPARE(run(Gateway::heartbeat()), false);
    }

    void releaseHasNoBody() {
        run(Gateway::releaseSession());
        const auto r = sim.requests("/api/v1/release");
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0].toObject()["method"].toString(), QString("POST"));
        // toString() gives a null string when the field is absent, and QCOMPARE treats null and
        // empty strings as equal, so both count as no body.
        QCOMPARE(r[0].toObject()["body"].toString(), QString());
    }

    void profile_data() {
        QTest::addColumn<QString>("reply"); // empty = the simulator's own
        QTest::addColumn<QString>("expected");
        QTest::newRow("panel's profile") << ""
                                         << "default";
        QTest::newRow("trimmed") << "{\"config\":{\"activeId\":\"  kids \"}}"
                                 << "kids";
        QTest::newRow("no config") << "{\"other\":1}"
                                   << "default";
        QTest::newRow("config not an object") << "{\"config\":\"kids\"}"
                                              << "default";
        QTest::newRow("number id") << "{\"config\":{\"activeId\":7}}"
                                   << "7";
        QTest::newRow("broken") << "{"
                                << "default";
    }
    void profile() {
        QFETCH(QString, reply);
        if (!reply.isEmpty()) sim.override({{"path", "/api/v1/config"}, {"status", 200}, {"body", reply}});
        QFETCH(QString, expected);
        QCOMPARE(run(Gateway::perfilAtivo()), expected);
        // The resume key is the profile id, a colon and the content id, built from the cleaned id:
        // "  kids " gives "kids:55", not "  kids :55".
        QCOMPARE(run(Gateway::chaveRetoma("55")), expected + ":55");
    }

    // A status 500 is still an answer from the panel, so the fallback "default" is kept and the
    // key is built without a second request. When the panel cannot be reached at all,
    // test_slow_route.cpp expects the opposite.
    void profileIsAskedOnceEvenAfterAFailure() {
        sim.override({{"path", "/api/v1/config"}, {"status", 500}, {"body", "x"}});
        QCOMPARE(run(Gateway::perfilAtivo()), QString("default"));
        QCOMPARE(run(Gateway::chaveRetoma("123")), QString("default:123"));
        QCOMPARE(sim.requests("/api/v1/config").size(), 1);
    }

    void resumeThresholds_data() {
        // The text goes into the reply unquoted, so each row picks its own JSON type: 10001
        // arrives as a number, "\"654321\"" as a string and null as null.
        QTest::addColumn<QString>("positionMs"); // JSON text
        QTest::addColumn<qint64>("expected");    // -1 = absent
        QTest::newRow("10 000 starts over") << "10000" << qint64(-1);
        QTest::newRow("10 001 resumes") << "10001" << qint64(10001);
        QTest::newRow("string of digits") << "\"654321\"" << qint64(654321);
        // The value is whole but written with a fraction, and it counts as absent. Reading the
        // number as a double first would lose that difference.
        QTest::newRow("real with .0") << "654321.0" << qint64(-1);
        QTest::newRow("missing") << "null" << qint64(-1);
    }
    void resumeThresholds() {
        QFETCH(QString, positionMs);
        QFETCH(qint64, expected);
        sim.override(
            {{"path", "/api/v1/resume"}, {"status", 200}, {"body", "{\"positionMs\":" + positionMs + "}"}});
        const auto r = run(Gateway::retomaDe("9"));
        // An absent position becomes -1, which lets one comparison cover both the present and the
        // absent rows.
        QCOMPARE(r.value_or(-1), expected);
    }

    void resumeRoundTripPerProfile() {
        sim.override(
            {{"path", "/api/v1/config"}, {"status", 200}, {"body", "{\"config\":{\"activeId\":\"a b\"}}"}});
        run(Gateway::guardarRetoma("0", 0, 1000)); // nothing is saved at position 0
        QCOMPARE(sim.requests("/api/v1/resume").size(), 0);
        run(Gateway::guardarRetoma("20001", 123456, 5400000));
        const auto saves = sim.requests("/api/v1/resume");
        QCOMPARE(saves.size(), 1);
        QCOMPARE(saves[0].toObject()["headers"].toObject()["content-type"].toString(),
                 QString("application/json"));
        QCOMPARE(saves[0].toObject()["body"].toString(),
                 QString("{\"id\":\"a b:20001\",\"positionMs\":123456,\"durationMs\":5400000}"));
        // No reply is replaced for the resume route, so 123456 comes back from what the simulator
        // stored. It is above the 10 000 limit and therefore counts as a position to resume.
        QCOMPARE(run(Gateway::retomaDe("20001")).value_or(-1), 123456);
        const auto reads = sim.requests("/api/v1/resume");
        // The save and the reads share one path, hence last(). The id "a b:20001" travels
        // unchanged in the JSON body but percent-encoded in the query, with the space as %20 and
        // the colon as %3A.
        QCOMPARE(reads.last().toObject()["query"].toString(), QString("id=a%20b%3A20001"));
        QVERIFY(!run(Gateway::retomaDe("20002")).has_value());
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "test_session.moc"
