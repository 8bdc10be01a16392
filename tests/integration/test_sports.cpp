// The "Resultados" section's state against the simulator: the request, the competitions and
// the filter, visible and silent failures, the refresh timer; and how one match object becomes
// a card (time line, score, teams, channels).
#include "client.h"
#include "core/config.h"
#include "core/json.h"
#include "core/rede.h"
#include "panel/gateway.h"
#include "panel_sim.h"
#include "screens/sports.h"
#include "services.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>
#include <time.h>

namespace {
// A match object decoded as the section does.
Match match(const QByteArray& json) {
    // The object is wrapped in a one-entry "jogos" list so that it passes through the same decoder
    // as a whole reply. If the reply does not decode, or its entry is dropped, the caller gets a
    // default Match with nothing set.
    const auto j = sports::decode("{\"jogos\":[" + json + "]}");
    return j && j->size() == 1 ? j->first() : Match{};
}

// The time line of a match decoded from JSON, for a local "now".
QString quando(const QByteArray& json, const QDateTime& now) {
    // The sports:: qualification matters because this helper has the same name and takes JSON. The
    // clock is passed in, so a test can choose which day counts as "Hoje".
    return sports::quando(match(json), now);
}

// The value is read as text, so a role that returns no value compares equal to an empty string.
QString role(const SportsModel& m, int row, int role) {
    return m.data(m.index(row), role).toString();
}
} // namespace

// One simulator serves the whole class, while each test builds its own section, so no model,
// filter or timer is carried from one test to the next.
class TestSports : public QObject {
    Q_OBJECT
    PanelSim sim;
    // The folder is handed to useSimulator() and is deleted together with the test object.
    QTemporaryDir tmp;
    QString serial;

    // The one-hour default keeps the refresh timer from firing during a test, so requests come
    // only from the loads the test makes itself. The period is set before the section is launched,
    // and the caller owns the section and decides when it dies.
    std::unique_ptr<SportsState> section(int periodMs = 3600 * 1000) {
        auto st = std::make_unique<SportsState>();
        st->setPeriodMs(periodMs);
        return st;
    }

    int requests() { return static_cast<int>(sim.requests("/api/v1/sports").size()); }

    // Loads and waits for the answer.
    void carregar(SportsState& st, bool silencioso = false) { QCoro::waitFor(st.load(silencioso)); }

  private slots:
    // The order counts: the simulator has to be running before the services are pointed at it, and
    // only then is the serial read, to be compared later with the one in the query.
    void initTestCase() {
        QVERIFY(sim.start());
        useSimulator(sim, tmp.path());
        serial = QCoro::waitFor(Gateway::deviceSn());
    }

    // QtTest calls this before every test function and before each data row, so a rule such as the
    // HTTP 503 reply does not reach the next row.
    void init() {
        sim.reset();
        resetAllServices();
    }

    // The first load: the key alone (no session needed), the serial in the query, the
    // simulator's twelve matches in the order sent, competitions by first appearance.
    void loadsTheMatches() {
        // A token is set on purpose. Without one, the missing authorization header checked below
        // would prove nothing about the request.
        Gateway::token = QStringLiteral("not-sent");
        auto st = section();
        // A new section already counts as loading, before launch() has sent anything.
        QVERIFY(st->aCarregar());
        // The tester is attached while the list is still empty, so it sees the signals of the
        // first fill. In this mode a broken model rule fails the test.
        QAbstractItemModelTester tester(st->list(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        st->launch();
        // launch() gives no task to wait for, so the state is polled while the event loop runs.
        QTRY_VERIFY(!st->aCarregar());
        QVERIFY(!st->hasError());

        const auto requested = sim.requests("/api/v1/sports");
        QCOMPARE(requested.size(), 1);
        QCOMPARE(requested[0].toObject()["query"].toString(), "sn=" + serial);
        const QJsonObject h = requested[0].toObject()["headers"].toObject();
        QCOMPARE(h["x-api-key"].toString(), sim.apiKey());
        QVERIFY(!h.contains("authorization"));

        QCOMPARE(st->count(), 12);
        QCOMPARE(st->competitions(), QStringList({"Liga Lusa", "Taça Atlântica", "Supertaça Ibérica"}));
        QMap<QString, int> states;
        // The three counts below add up to the twelve rows, so no row can have a fourth state.
        for (int i = 0; i < st->count(); ++i)
            states[role(*st->list(), i, SportsModel::StateRole)]++;
        QCOMPARE(states.value("live"), 4);
        QCOMPARE(states.value("finished"), 4); // "ft" in lower case among them
        QCOMPARE(states.value("scheduled"), 4);
        // The emblem must come out of the model as a full address, host included.
        QVERIFY(role(*st->list(), 0, SportsModel::HomeEmblemRole).startsWith(sim.baseUrl() + "/img/crest/"));
        Gateway::token.reset();
    }

    // The filter picks one competition, survives reloads, and shows nothing when its
    // competition is no longer among the matches.
    void competitionFilter() {
        auto st = section();
        carregar(*st);
        st->setCompeticao(QStringLiteral("Taça Atlântica"));
        const int cup = st->count();
        // Being strictly between 0 and 12 shows that the filter hides some matches and keeps
        // others; either extreme would let the loop below prove little.
        QVERIFY(cup > 0 && cup < 12);
        for (int i = 0; i < cup; ++i)
            QCOMPARE(role(*st->list(), i, SportsModel::CompRole), QStringLiteral("Taça Atlântica"));
        carregar(*st, true);
        QCOMPARE(st->competicao(), QStringLiteral("Taça Atlântica"));
        QCOMPARE(st->count(), cup);

        // All three entries are objects and so count as matches, but only the first has a usable
        // competition name. The empty text and the number 7 add nothing to the competitions, which
        // leaves one name for three matches.
        sim.override({{"path", "/api/v1/sports"},
                      {"body", "{\"jogos\":[{\"comp\":\"Liga Lusa\"},{\"comp\":\"\"},{\"comp\":7}]}"}});
        carregar(*st);
        QCOMPARE(st->count(), 0); // the empty notice, until "Todas"
        QCOMPARE(st->competitions(), QStringList{"Liga Lusa"});
        // An empty name means no filter. The count goes from 0 to 3 without another load, so the
        // filtered-out matches were still held by the section.
        st->setCompeticao(QString());
        QCOMPARE(st->count(), 3);
    }

    // Each row is a simulator rule without its path, which the test adds. The first three rows
    // answer normally but with the wrong shape; the others fail by status or by time.
    void visibleFailures_data() {
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<QString>("erro"); // empty: only its presence is checked
        QTest::newRow("jogos is an object")
            << QJsonObject{{"body", "{\"jogos\":{}}"}} << "resposta inesperada";
        QTest::newRow("not JSON") << QJsonObject{{"body", "jogos"}} << "resposta inesperada";
        QTest::newRow("a list") << QJsonObject{{"body", "[]"}} << "resposta inesperada";
        QTest::newRow("HTTP 503") << QJsonObject{{"status", 503}} << "HTTP 503";
        // The body is a valid empty list, so the status alone has to make this an error.
        QTest::newRow("404 with matches")
            << QJsonObject{{"status", 404}, {"body", "{\"jogos\":[]}"}} << "HTTP 404";
        QTest::newRow("time-out") << QJsonObject{{"delayMs", 1500}} << QString();
    }
    void visibleFailures() {
        QFETCH(QJsonObject, rule);
        QFETCH(QString, erro);
        // QFETCH made a local copy, so adding the path leaves the stored row as it was.
        rule["path"] = "/api/v1/sports";
        sim.override(rule);
        // The limit is set before the load and lies well under the 1500 ms delay of the time-out
        // row, so that row fails at about 400 ms.
        Gateway::timeouts.sports = 400;
        auto st = section();
        carregar(*st);
        QVERIFY(!st->aCarregar());
        QVERIFY(st->hasError());
        if (!erro.isEmpty()) QCOMPARE(st->erro(), erro);
    }

    // A silent refresh never replaces the cards by an error; a successful one clears an error.
    void silentFailureKeepsTheCards() {
        auto st = section();
        carregar(*st);
        QCOMPARE(st->count(), 12);
        // The rule stays in force for both loads that follow, so the same HTTP 500 is first met
        // silently and then visibly.
        sim.override({{"path", "/api/v1/sports"}, {"status", 500}});
        carregar(*st, true);
        QVERIFY(!st->hasError());
        QCOMPARE(st->count(), 12);

        carregar(*st); // the refresh button shows it
        QVERIFY(st->hasError());
        QCOMPARE(st->erro(), QStringLiteral("HTTP 500"));

        // Dropping the rule brings the twelve matches back. The next load is silent, which shows
        // that success clears the error even without the spinner.
        sim.reset();
        carregar(*st, true);
        QVERIFY(!st->hasError());
        QVERIFY(!st->aCarregar());
        QCOMPARE(st->count(), 12);
    }

    // The timer reloads without the spinner; entries that are not objects are not shown.
    void timerRefreshesSilently() {
        // A 40 ms period makes several refreshes happen within the polling time below.
        auto st = section(40);
        st->launch();
        QTRY_VERIFY(!st->aCarregar());
        // The rule is set after the first load, so a drop from 12 matches to 1 can only come from
        // a timed refresh. Of the four entries, the number, the text and the null are dropped and
        // the object stays.
        sim.override(
            {{"path", "/api/v1/sports"}, {"body", "{\"jogos\":[1,\"x\",null,{\"status\":\"LIVE\"}]}"}});
        // The spy starts after the first load, because that load does change the spinner.
        QSignalSpy spinner(st.get(), &SportsState::aCarregarChanged);
        QTRY_COMPARE(st->count(), 1);
        // Several requests are awaited so that the timer is seen to repeat, not just to fire once.
        QTRY_VERIFY(requests() >= 4);
        QCOMPARE(spinner.size(), 0);
    }

    // A reply that arrives after the section has gone is dropped.
    void answerAfterDisposalIsDropped() {
        // The 300 ms delay leaves time to destroy the section while its reply is still on the way.
        sim.override({{"path", "/api/v1/sports"}, {"delayMs", 300}});
        auto st = section();
        // A QCoro task starts running when it is called, so the request leaves before anyone waits
        // for the task.
        QCoro::Task<void> load = st->load();
        // At least: on a busy machine the previous case's last timed refresh can still be arriving.
        QTRY_VERIFY(requests() >= 1);
        st.reset();
        // The coroutine outlives its section and must still run to its end; a task that never
        // finished would hang here.
        QCoro::waitFor(std::move(load));
    }

    void timeLine_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        const QDateTime hoje2005(QDate::currentDate(), QTime(20, 5));
        // Next year's date can never be today, so the row always expects the day and month form,
        // without leading zeros.
        const QDateTime seven(QDate(QDate::currentDate().year() + 1, 3, 7), QTime(20, 5));
        // Times are built in local time and sent as UTC, so the expected 20:05 holds in whatever
        // zone the test runs.
        const auto utc = [](const QDateTime& local) { return local.toUTC().toString(Qt::ISODate).toUtf8(); };
        QTest::newRow("live, no minute") << QByteArray("{\"status\":\"LIVE\"}") << "A JOGAR";
        QTest::newRow("live, null minute")
            << QByteArray("{\"status\":\"IN_PLAY\",\"minute\":null}") << "A JOGAR";
        QTest::newRow("minute 45") << QByteArray("{\"status\":\"IN_PLAY\",\"minute\":45}") << "A JOGAR · 45'";
        // A minute sent as text is kept whole, so added time survives: "45+2" becomes 45+2'.
        QTest::newRow("minute as text")
            << QByteArray("{\"status\":\"paused\",\"minute\":\"45+2\"}") << "A JOGAR · 45+2'";
        QTest::newRow("half time") << QByteArray("{\"status\":\"HALFTIME\",\"minute\":45}")
                                   << "A JOGAR · 45'";
        // A finished match shows no minute, even when one is sent.
        QTest::newRow("ft in lower case") << QByteArray("{\"status\":\"ft\",\"minute\":90}") << "TERMINADO";
        QTest::newRow("penalties") << QByteArray("{\"status\":\"PEN\"}") << "TERMINADO";
        QTest::newRow("today") << "{\"status\":\"TIMED\",\"utc\":\"" + utc(hoje2005) + "\"}"
                               << "Hoje 20:05";
        QTest::newRow("7 March") << "{\"utc\":\"" + utc(seven) + "\"}"
                                 << "7/3 20:05";
        // This is the same instant written with a +05:00 offset; the offset has to be applied, not
        // ignored.
        QTest::newRow("offset of its own")
            << "{\"utc\":\"" + seven.toOffsetFromUtc(3600 * 5).toString(Qt::ISODate).toUtf8() + "\"}"
            << "7/3 20:05";
        // The minute 3 is not shown, because a status that is not text does not make the match
        // live.
        QTest::newRow("status not text is scheduled")
            << "{\"status\":1,\"minute\":3,\"utc\":\"" + utc(seven) + "\"}"
            << "7/3 20:05";
        QTest::newRow("unparsable") << QByteArray("{\"status\":\"TIMED\",\"utc\":\"amanhã\"}") << "";
        QTest::newRow("no utc") << QByteArray("{\"status\":\"SCHEDULED\"}") << "";
    }
    void timeLine() {
        QFETCH(QByteArray, json);
        QTEST(quando(json, QDateTime::currentDateTime()), "expected");
    }

    // Kick-off times are shown in local time: in a zone 5 h 30 ahead of UTC, 18:40 UTC on the
    // 6th is ten past midnight on the 7th.
    void timeLineInLocalTime() {
        // A null result means that the variable was not set, which is different from set but
        // empty; the restore below relies on that.
        const QByteArray before = qgetenv("TZ");
        // POSIX zone strings count the offset westwards, so -5:30 means ahead of UTC. tzset()
        // makes the C library read the new value.
        qputenv("TZ", "<+0530>-5:30");
        tzset();
        const QDateTime now(QDate(2025, 3, 7), QTime(9, 0));
        const QByteArray json = "{\"utc\":\"2025-03-06T18:40:00Z\"}";
        // Both texts are worked out while the zone is changed but compared only after it is
        // restored, because a failing QCOMPARE returns at once and would leave the zone set for
        // later tests.
        const QString today = quando(json, now);
        const QString yesterday = quando(json, now.addDays(1));
        if (before.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", before);
        tzset();
        QCOMPARE(today, QStringLiteral("Hoje 00:10"));
        QCOMPARE(yesterday, QStringLiteral("7/3 00:10"));
    }

    void card_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("score");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("away");
        QTest::addColumn<QString>("channels");
        // The home team has both names and the short one wins; the away team has no short name, so
        // its full name is used.
        QTest::newRow("full") << QByteArray(
                                     "{\"home\":{\"short\":\"Tejo\",\"name\":\"Atlético do Tejo\"},"
                                     "\"away\":{\"name\":\"FC Serra Alta\"},\"score\":{\"h\":2,\"a\":1},"
                                     "\"chs\":[\"Lusa 1\",\"Golo TV\"]}")
                              << "2 – 1"
                              << "Tejo"
                              << "FC Serra Alta"
                              << "Lusa 1 · Golo TV";
        // Zero is a goal count and null is not. A score needs both sides, so 0 with null gives no
        // text at all.
        QTest::newRow("h 0, a null") << QByteArray("{\"score\":{\"h\":0,\"a\":null}}") << ""
                                     << ""
                                     << ""
                                     << "";
        QTest::newRow("a missing") << QByteArray("{\"score\":{\"h\":1}}") << ""
                                   << ""
                                   << ""
                                   << "";
        QTest::newRow("score as text") << QByteArray("{\"score\":\"1-0\"}") << ""
                                       << ""
                                       << ""
                                       << "";
        QTest::newRow("goals as text") << QByteArray("{\"score\":{\"h\":\"3\",\"a\":\"0\"}}") << "3 – 0"
                                       << ""
                                       << ""
                                       << "";
        // An empty short name counts as missing and falls back to the full name.
        QTest::newRow("empty short") << QByteArray("{\"home\":{\"short\":\"\",\"name\":\"Naval\"}}") << ""
                                     << "Naval"
                                     << ""
                                     << "";
        QTest::newRow("team as text") << QByteArray("{\"home\":\"Tejo\",\"away\":[\"x\"]}") << ""
                                      << ""
                                      << ""
                                      << "";
        // Entries that are not text are skipped without leaving a separator behind, so "A" and "B"
        // end up side by side.
        QTest::newRow("channels: text only") << QByteArray("{\"chs\":[\"A\",1,null,\"B\",{}]}") << ""
                                             << ""
                                             << ""
                                             << "A · B";
        QTest::newRow("channels not a list") << QByteArray("{\"chs\":\"Lusa 1\"}") << ""
                                             << ""
                                             << ""
                                             << "";
    }
    void card() {
        QFETCH(QByteArray, json);
        SportsModel m;
        // A list of one match is enough, because the roles are read from row 0.
        m.setItems({match(json)}, QDateTime::currentDateTime());
        QTEST(role(m, 0, SportsModel::ScoreRole), "score");
        QTEST(role(m, 0, SportsModel::HomeNameRole), "home");
        QTEST(role(m, 0, SportsModel::AwayNameRole), "away");
        QTEST(role(m, 0, SportsModel::ChannelsRole), "channels");
    }
};

// The tests need an event loop for network and timers but no display, so a core application is
// used.
QTEST_GUILESS_MAIN(TestSports)
#include "test_sports.moc"
