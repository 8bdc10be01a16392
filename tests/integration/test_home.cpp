// The home screen's session keep-alive against the simulator: the beat loop, the silent hello
// on the 40th beat, the takeover dialog's decisions and the release on disposal; and the top
// bar's account initial and clock texts.
#include "client.h"
#include "core/config.h"
#include "core/rede.h"
#include "panel/gateway.h"
#include "panel_sim.h"
#include "screens/home_screen.h"
#include "services.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

class TestHome : public QObject {
    Q_OBJECT
    PanelSim sim;
    QTemporaryDir tmp;
    QString token;
    int outputs = 0;
    bool withSession = false; // a state was made with a token: its disposal releases the session

    // A home screen state as the page makes it, with "Fechar" counted instead of quitting.
    std::unique_ptr<HomeScreenState> screenRoot(int periodMs = 3600 * 1000) {
        auto st = std::make_unique<HomeScreenState>();
        st->setPeriodMs(periodMs);
        st->leave = [this] { ++outputs; };
        withSession = Gateway::token.has_value();
        return st;
    }

    int beats() { return static_cast<int>(sim.requests("/api/v1/heartbeat").size()); }
    int hellos() { return static_cast<int>(sim.requests("/api/v1/pc/hello").size()); }
    QStringList bodies() {
        QStringList r;
        for (const auto& b : sim.requests("/api/v1/heartbeat"))
            r << b.toObject()["body"].toString();
        return r;
    }

  private slots:
    void initTestCase() {
        QVERIFY(sim.start());
        useSimulator(sim, tmp.path());
        QCOMPARE(QCoro::waitFor(Gateway::login("demo", "demo")), std::nullopt);
        token = *Gateway::token;
    }

    void init() {
        sim.reset();
        resetAllServices();
        Gateway::token = token; // the session signed in once for the whole file
        outputs = 0;
        withSession = false;
    }

    // The release a test's state sends as it goes must not land in the next test's log.
    void cleanup() {
        if (withSession) QTRY_VERIFY(!sim.requests("/api/v1/release").isEmpty());
    }

    void helloOnThe40thBeatNotThe41st() {
        auto st = screenRoot();
        st->iniciarSessao(); // beat 1, at once
        for (int i = 2; i <= 39; ++i)
            run(st->bater());
        QTRY_COMPARE(beats(), 39);
        QCOMPARE(st->counter(), 39);
        QCOMPARE(hellos(), 0);

        run(st->bater()); // the 40th starts the silent hello
        QCOMPARE(st->counter(), 0);
        QTRY_COMPARE(hellos(), 1);

        run(st->bater()); // the 41st does not
        QCOMPARE(st->counter(), 1);
        QTRY_COMPARE(beats(), 41);
        QTest::qWait(100);
        QCOMPARE(hellos(), 1);
        QVERIFY(!bodies().contains(QStringLiteral("{\"takeover\":true}")));
    }

    // The period is the timer's: a short one runs 41 beats at once, and disposal stops them and
    // releases the session.
    void timerBeatsUntilDisposalThenReleases() {
        auto st = screenRoot(10);
        QSignalSpy counter(st.get(), &HomeScreenState::counterChanged);
        st->iniciarSessao();
        QCOMPARE(counter.size(), 1); // the first beat does not wait for the timer
        QTRY_VERIFY_WITH_TIMEOUT(counter.size() >= 41, 20000);
        st.reset();
        for (int i = 0; i < 41; ++i)
            QCOMPARE(counter.at(i).at(0).toInt(), (i + 1) % 40);

        QTRY_COMPARE(sim.requests("/api/v1/release").size(), 1);
        const auto release = sim.requests("/api/v1/release").at(0).toObject();
        QCOMPARE(release["headers"].toObject()["authorization"].toString(), "Bearer " + *Gateway::token);
        QTRY_COMPARE(hellos(), 1);
        const int after = beats();
        QTest::qWait(150);
        QCOMPARE(beats(), after); // no beat after disposal
    }

    void onlyBooleanTrueIsAConflict_data() {
        QTest::addColumn<int>("status"); // 0 = the simulator's own conflict answer
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("dialog");
        QTest::newRow("boolean true") << 0 << QString() << true;
        QTest::newRow("text true") << 200 << "{\"conflict\":\"true\"}" << false;
        QTest::newRow("number 1") << 200 << "{\"conflict\":1}" << false;
        QTest::newRow("false") << 200 << "{\"conflict\":false}" << false;
        QTest::newRow("not JSON") << 200 << "conflict" << false;
        QTest::newRow("status is not looked at") << 500 << "{\"conflict\":true}" << true;
    }
    void onlyBooleanTrueIsAConflict() {
        QFETCH(int, status);
        QFETCH(QString, reply);
        if (status == 0)
            sim.setConflict(true);
        else
            sim.override({{"path", "/api/v1/heartbeat"}, {"status", status}, {"body", reply}});
        auto st = screenRoot();
        run(st->bater());
        QTEST(st->dialogOpen(), "dialog");
        QCOMPARE(outputs, 0);
    }

    // While the dialog is open the beats go on but open no second dialog; "Usar aqui" sends
    // exactly one takeover beat and the screen stays.
    void useHereTakesTheSessionOver() {
        sim.setConflict(true);
        auto st = screenRoot();
        QSignalSpy opens(st.get(), &HomeScreenState::dialogOpenChanged);
        run(st->bater());
        QVERIFY(st->dialogOpen());
        run(st->bater());
        QCOMPARE(beats(), 2);
        QCOMPARE(opens.size(), 1);

        st->answerTakeover(true);
        QVERIFY(!st->dialogOpen());
        QTRY_COMPARE(beats(), 3);
        QCOMPARE(bodies().last(), QStringLiteral("{\"takeover\":true}"));
        st->answerTakeover(true); // a second click on the closing dialog sends nothing more
        run(st->bater());         // the session is ours again
        QVERIFY(!st->dialogOpen());
        QCOMPARE(bodies().count(QStringLiteral("{\"takeover\":true}")), 1);
        QCOMPARE(outputs, 0);
    }

    void closeEndsTheApplication() {
        sim.setConflict(true);
        auto st = screenRoot();
        run(st->bater());
        QVERIFY(st->dialogOpen());
        st->answerTakeover(false);
        QCOMPARE(outputs, 1);
        QVERIFY(!st->dialogOpen());
        QTest::qWait(100);
        QVERIFY(!bodies().contains(QStringLiteral("{\"takeover\":true}")));
    }

    void withoutTokenNothingIsSent() {
        Gateway::token.reset();
        sim.setConflict(true);
        auto st = screenRoot();
        st->iniciarSessao();
        run(st->bater());
        QVERIFY(!st->dialogOpen());
        st.reset(); // no release either
        QTest::qWait(150);
        QCOMPARE(sim.requests().size(), 0);
    }

    // A conflict that arrives after the home screen has gone opens nothing.
    void conflictAfterDisposalIsIgnored() {
        sim.setConflict(true);
        sim.override({{"path", "/api/v1/heartbeat"}, {"delayMs", 300}});
        auto st = screenRoot();
        QCoro::Task<void> beat = st->bater();
        QTRY_COMPARE(beats(), 1);
        st.reset();
        run(std::move(beat));
        QCOMPARE(outputs, 0);
        QTRY_COMPARE(sim.requests("/api/v1/release").size(), 1);
    }

    void inicialConta_data() {
        QTest::addColumn<QString>("conta");
        QTest::addColumn<QString>("inicial");
        QTest::newRow("trimmed, upper case") << "  ana silva "
                                             << "A";
        QTest::newRow("accented") << "élia"
                                  << "É";
        QTest::newRow("empty") << ""
                               << "•";
        QTest::newRow("blank") << " \t "
                               << "•";
    }
    void inicialConta() {
        QFETCH(QString, conta);
        QTEST(HomeScreenState::accountInitial(conta), "inicial");
    }

    void clock_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("text");
        QTest::newRow("Sunday morning") << QDateTime(QDate(2024, 3, 10), QTime(9, 5)) << "Domingo · 09:05";
        QTest::newRow("Monday night") << QDateTime(QDate(2024, 3, 11), QTime(23, 59)) << "Segunda · 23:59";
        QTest::newRow("Tuesday") << QDateTime(QDate(2024, 3, 12), QTime(12, 0)) << "Terça · 12:00";
        QTest::newRow("Saturday midnight") << QDateTime(QDate(2024, 3, 16), QTime(0, 0)) << "Sábado · 00:00";
    }
    void clock() {
        QFETCH(QDateTime, now);
        QTEST(HomeScreenState::clockText(now), "text");
    }

    void msToNextMinute_data() {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("ms");
        QTest::newRow("on the boundary") << QTime(12, 0) << 60050;
        QTest::newRow("mid-minute") << QTime(11, 57, 30, 250) << 29800;
        QTest::newRow("just before the boundary") << QTime(11, 59, 59, 999) << 51;
        QTest::newRow("before midnight") << QTime(23, 59, 59, 900) << 150;
    }
    void msToNextMinute() {
        QFETCH(QTime, time);
        QTEST(HomeScreenState::msToNextMinute(QDateTime(QDate(2024, 3, 10), time)), "ms");
    }

    // The clock turns with the minute and is armed again for the next one each time, measured
    // from the clock it reads, not from a fixed period.
    void clockFollowsTheMinute() {
        auto st = screenRoot();
        QDateTime t(QDate(2024, 3, 10), QTime(11, 59, 59, 900));
        st->now = [&t] { return t; };
        st->select(0); // rebuilds the clock with the injected time
        QCOMPARE(st->clock(), QStringLiteral("Domingo · 11:59"));
        QVERIFY(st->clockRemainingMs() <= 150);

        QSignalSpy changed(st.get(), &HomeScreenState::clockChanged);
        t = QDateTime(QDate(2024, 3, 10), QTime(12, 0, 0, 40));
        QVERIFY(changed.wait(2000));
        QCOMPARE(st->clock(), QStringLiteral("Domingo · 12:00"));
        QVERIFY(st->clockRemainingMs() > 59000);
        QVERIFY(st->clockRemainingMs() <= 60010);
    }
};

QTEST_GUILESS_MAIN(TestHome)
#include "test_home.moc"
