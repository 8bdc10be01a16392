// The boot and login screens' state classes against the panel simulator: where each hello and
// sign-in outcome leads, what is sent, and that a late answer never reaches a closed screen.
#include "environment.h"
#include "screens/login_screen.h"
#include "shell/boot.h"
#include "shell/navigator.h"

#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorotask.h>

namespace {
// These paths both pick the requests to force or delay and pick the ones to count, so the two
// halves of a check name the same endpoint.
const QString kHello = QStringLiteral("/api/v1/pc/hello");
const QString kLogin = QStringLiteral("/api/v1/pc/login");
} // namespace

// Drives BootState and LoginState directly, without any QML, and judges them by three things: the
// navigator's page list, the state's own properties and the requests the panel logged. Actions are
// coroutines: QCoro::waitFor() runs an event loop until one ends, while holding the returned task
// lets a test act in the middle of a request.
class TestBootLoginState : public QObject {
    Q_OBJECT
    Environment env;
    // Replaced by each inPage() call, so call that before handing `nav` to a state or a signal
    // spy; a pointer taken earlier would dangle.
    Navigator* nav = nullptr;

    // Starts a fresh navigator holding just `p`. The first call deletes a null pointer, which C++
    // allows.
    void inPage(const QString& p) {
        delete nav;
        nav = new Navigator(this);
        nav->replaceAll(p);
    }

  private slots:
    void initTestCase() { QVERIFY(env.launch()); }

    // Qt Test runs this before every test function and every data row, so each of the eight boot()
    // rows starts anew and the absolute request counts hold. Login tests then swap the Boot page
    // for LoginScreen.
    void init() {
        QVERIFY(env.prepare());
        inPage(QStringLiteral("Boot"));
    }

    // ---- boot screen ----

    void boot_data() {
        QTest::addColumn<bool>("logout");
        QTest::addColumn<bool>("known");
        QTest::addColumn<int>("screenState"); // forced hello status; 0 = the panel's own answer
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("erro");
        QTest::addColumn<int>("hellos");
        // Each case also with the hello sent ahead by the entry sequence (connectAhead): the
        // boot screen takes that answer, so the outcome and the one hello stay the same.
        QTest::addColumn<bool>("ahead");
        for (const bool ahead : {false, true}) {
            const char* how = ahead ? " (hello sent ahead)" : "";
            // The device is known here on purpose: if the flag were ignored, the row would send a
            // hello and end on HomeScreen instead of passing by accident.
            QTest::addRow("logout.flag: login without asking the panel%s", how)
                << true << true << 0 << "LoginScreen"
                << "" << 0 << ahead;
            QTest::addRow("unknown device: login%s", how) << false << false << 0 << "LoginScreen"
                                                          << "" << 1 << ahead;
            QTest::addRow("known device: home%s", how) << false << true << 0 << "HomeScreen"
                                                       << "" << 1 << ahead;
            // With a known device, only the forced 500 can keep the page on Boot. One hello also
            // means that go() does not retry by itself.
            QTest::addRow("panel error: error view%s", how) << false << true << 500 << "Boot"
                                                            << "O painel respondeu 500." << 1 << ahead;
        }
    }
    void boot() {
        QFETCH(bool, logout);
        QFETCH(bool, known);
        QFETCH(int, screenState);
        QFETCH(QString, page);
        QFETCH(QString, erro);
        QFETCH(int, hellos);
        QFETCH(bool, ahead);
        if (logout) Gateway::setForcedLogout(true);
        if (known) QVERIFY(env.sim.addDevice(Environment::kSerial));
        // The panel has to be set up before connectAhead(), because the hello may be answered
        // before BootState is built.
        if (screenState) QVERIFY(env.fail(kHello, screenState));
        if (ahead) {
            BootState::connectAhead();
            // For the logout row the expected count is 0, which holds at once, so nothing is
            // waited for; a hello sent later is still caught by the last check.
            QTRY_COMPARE(env.requests(kHello), hellos); // out before the boot screen exists
        }

        BootState st;
        st.setNavigator(nav);
        QCoro::waitFor(st.go());
        // Compares the whole stack, not just the top page: a Boot page left beneath HomeScreen
        // would fail.
        QCOMPARE(nav->pages(), QStringList{page});
        QCOMPARE(st.erro(), erro);
        QCOMPARE(env.requests(kHello), hellos);
    }

    void bootNoConnection() {
        env.pointTo(Environment::withNobody());
        BootState st;
        st.setNavigator(nav);
        QCoro::waitFor(st.go());
        QVERIFY2(st.erro().startsWith(QStringLiteral("Sem ligação ao painel (")), qPrintable(st.erro()));
        QVERIFY(st.erro().endsWith(QStringLiteral(").")));
        // The reason between the parentheses varies, so it is not compared; being longer than the
        // text with empty parentheses proves there is one.
        QVERIFY(st.erro().size() > QStringLiteral("Sem ligação ao painel ().").size());
        QCOMPARE(nav->current(), QStringLiteral("Boot"));
    }

    void bootRetry() {
        QVERIFY(env.fail(kHello, 500));
        BootState st;
        st.setNavigator(nav);
        QCoro::waitFor(st.go());
        QCOMPARE(st.erro(), QStringLiteral("O painel respondeu 500."));

        // The panel is back. While the new hello is out the connecting view shows again.
        QVERIFY(env.sim.reset());
        QVERIFY(env.sim.addDevice(Environment::kSerial));
        QVERIFY(env.delay(kHello, 600));
        // A QCoro task starts running when called, so go() has already reached its first
        // suspension on return; the empty error is checked before any event is processed.
        auto task = st.go();
        QVERIFY(st.erro().isEmpty());
        QCoro::waitFor(std::move(task));
        QCOMPARE(nav->current(), QStringLiteral("HomeScreen"));
        QCOMPARE(env.requests(kHello), 1); // the simulator's log was reset before the retry
    }

    void bootClosedBeforeReply() {
        QVERIFY(env.sim.addDevice(Environment::kSerial));
        QVERIFY(env.delay(kHello, 800));
        auto* st = new BootState;
        st->setNavigator(nav);
        // Created after init() has placed the Boot page, so only changes made by the boot state
        // count.
        QSignalSpy changed(nav, &Navigator::pagesChanged);
        auto task = st->go();
        // Makes sure the hello has really gone out; deleting earlier would not test a late reply.
        // The 800 ms delay leaves time for the delete.
        QTRY_COMPARE(env.requests(kHello), 1);
        delete st; // the window closed while the panel was thinking
        // The task outlives its state, and waiting for it gives the late answer its chance to do
        // harm before the checks.
        QCoro::waitFor(std::move(task));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(nav->current(), QStringLiteral("Boot"));
    }

    // ---- login screen ----

    void loginEmptyFields_data() {
        // Each row leaves one field blank and the other filled, so neither check can hide behind
        // the other.
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pass");
        QTest::newRow("empty password") << "demo"
                                        << "";
        QTest::newRow("password of spaces") << "demo"
                                            << "   ";
        QTest::newRow("empty user") << ""
                                    << "demo";
        QTest::newRow("user of spaces") << " \t"
                                        << "demo";
    }
    void loginEmptyFields() {
        QFETCH(QString, user);
        QFETCH(QString, pass);
        inPage(QStringLiteral("LoginScreen"));
        LoginState st;
        st.setNavigator(nav);
        st.setUser(user);
        st.setPassword(pass);
        QCoro::waitFor(st.trySignIn());
        QCOMPARE(st.erro(), QStringLiteral("Preenche o utilizador e a password."));
        QVERIFY(!st.busy());
        QCOMPARE(env.requests(kLogin), 0);
    }

    void loginSendsTrimmedValues() {
        // Spaces around are dropped; the one inside the password is part of it.
        inPage(QStringLiteral("LoginScreen"));
        LoginState st;
        st.setNavigator(nav);
        st.setUser(QStringLiteral("  ana "));
        // The inner space and the & also test the encoding: sent unescaped in a form body, the &
        // would cut the value to "pass word".
        st.setPassword(QStringLiteral(" pass word&1\t"));
        QCoro::waitFor(st.trySignIn());
        // Checked first because the lines below read request 0, which must exist.
        QCOMPARE(env.requests(kLogin), 1);
        QCOMPARE(env.value(kLogin, 0, QStringLiteral("username")), QStringLiteral("ana"));
        QCOMPARE(env.value(kLogin, 0, QStringLiteral("password")), QStringLiteral("pass word&1"));
        QCOMPARE(env.value(kLogin, 0, QStringLiteral("device_id")), Environment::kSerial);
        QVERIFY2(st.erro().isEmpty(), qPrintable(st.erro()));
        QCOMPARE(nav->pages(), QStringList{QStringLiteral("HomeScreen")});
        QVERIFY(st.busy()); // the button keeps its busy look until the home screen is shown
        // A flag left set would send the next start to the login screen without a hello, as boot()
        // shows.
        QVERIFY(!Gateway::forcedLogout());
    }

    void loginDoubleEnterSendsOneRequest() {
        inPage(QStringLiteral("LoginScreen"));
        LoginState st;
        st.setNavigator(nav);
        st.setUser(QStringLiteral("demo"));
        st.setPassword(QStringLiteral("demo"));
        QVERIFY(env.delay(kLogin, 800));
        auto first = st.trySignIn();
        // No event has been processed yet, so busy must be set before trySignIn() first suspends;
        // that closes the gap for a second Enter.
        QVERIFY(st.busy());
        QTRY_COMPARE(env.requests(kLogin), 1);
        st.submit(); // Enter again, twice, while the first request is out
        st.submit();
        QCoro::waitFor(std::move(first));
        QCOMPARE(nav->current(), QStringLiteral("HomeScreen"));
        // Counted only after the first sign-in ends, giving a request from either extra submit()
        // time to show up.
        QCOMPARE(env.requests(kLogin), 1);
    }

    void loginPasswordWrong() {
        inPage(QStringLiteral("LoginScreen"));
        LoginState st;
        st.setNavigator(nav);
        st.setUser(QStringLiteral("demo"));
        st.setPassword(QStringLiteral("errada"));
        QCoro::waitFor(st.trySignIn());
        QCOMPARE(st.erro(), QStringLiteral("Utilizador ou password errados."));
        QVERIFY(!st.busy());
        // A refused sign-in keeps both fields, so the user can correct the password without
        // retyping the rest.
        QCOMPARE(st.user(), QStringLiteral("demo"));
        QCOMPARE(st.password(), QStringLiteral("errada"));
        QCOMPARE(nav->current(), QStringLiteral("LoginScreen"));

        // Editing keeps the error on screen; the next submission clears it while it runs.
        st.setPassword(QStringLiteral("demo"));
        QCOMPARE(st.erro(), QStringLiteral("Utilizador ou password errados."));
        QVERIFY(env.delay(kLogin, 300));
        auto task = st.trySignIn();
        QVERIFY(st.erro().isEmpty());
        QVERIFY(st.busy());
        QCoro::waitFor(std::move(task));
        QCOMPARE(nav->current(), QStringLiteral("HomeScreen"));
    }

    void loginClosedBeforeReply() {
        inPage(QStringLiteral("LoginScreen"));
        auto* st = new LoginState;
        st->setNavigator(nav);
        st->setUser(QStringLiteral("demo"));
        // These credentials are accepted in the tests above, so an answer that was still acted on
        // would move the navigator to HomeScreen and fail the last check.
        st->setPassword(QStringLiteral("demo"));
        QVERIFY(env.delay(kLogin, 800));
        auto task = st->trySignIn();
        QTRY_COMPARE(env.requests(kLogin), 1);
        delete st;
        QCoro::waitFor(std::move(task));
        QCOMPARE(nav->current(), QStringLiteral("LoginScreen"));
    }

    void loginSerial() {
        LoginState st;
        // Retries while events run, so the serial may arrive after construction; no navigator or
        // sign-in is needed for it.
        QTRY_COMPARE(st.serial(), Environment::kSerial);
    }
};

// Runs on a QCoreApplication, so no display is needed; a test that creates windows or QML items
// does not belong here.
QTEST_GUILESS_MAIN(TestBootLoginState)
#include "test_boot_login_state.moc"
