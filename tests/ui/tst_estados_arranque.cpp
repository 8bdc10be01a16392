// The boot and login screens' state classes against the fake panel: where each hello and
// sign-in outcome leads, what is sent, and that a late answer never reaches a closed screen.
#include "ambiente.h"
#include "boot.h"
#include "login_screen.h"
#include "navigator.h"

#include <qcoro/qcorotask.h>
#include <QSignalSpy>
#include <QTest>

// Runs BootState and LoginState directly, with no QML, against the simulated panel in Ambiente,
// and reads each outcome from a real Navigator, the state's error text and the requests the panel
// recorded. Every case starts from a freshly prepared environment and a new navigator on the Boot
// page; login cases swap that for the login page before creating their state. Cases that look at
// the time between request and reply set a hold, start the coroutine, wait until the panel holds
// one request, then lift the hold, release it and wait for the task.
class TstEstadosArranque : public QObject {
    Q_OBJECT
    Ambiente amb;
    // Owned by the test object and replaced by naPagina; the states under test only receive the
    // pointer.
    Navigator* nav = nullptr;

    // Gives the case a new navigator whose only page is p. The previous one is deleted, so call
    // this before setNavegador; a state set up earlier would keep a dangling pointer.
    void naPagina(const QString& p) {
        delete nav;
        nav = new Navigator(this);
        nav->replaceAll(p);
    }

  private slots:
    // Qt Test calls this before every test function and every data row, so requests and pages do
    // not carry over between rows.
    void init() {
        amb.preparar();
        naPagina(QStringLiteral("Boot"));
    }

    // ---- boot screen ----

    void boot_data() {
        QTest::addColumn<bool>("logout");
        QTest::addColumn<bool>("conhecido");
        // 0 leaves the panel's normal hello answer in place; 500 makes it reply with that HTTP
        // status.
        QTest::addColumn<int>("estado");
        QTest::addColumn<QString>("pagina");
        QTest::addColumn<QString>("erro");
        QTest::addColumn<int>("hellos");
        // The device is known here, so a hello would have led to the home screen. Reaching the
        // login page with 0 hellos shows that the flag is checked first.
        QTest::newRow("logout.flag: login without asking the panel") << true << true << 0 << "LoginScreen"
                                                                     << "" << 0;
        QTest::newRow("unknown device: login") << false << false << 0 << "LoginScreen"
                                               << "" << 1;
        QTest::newRow("known device: home") << false << true << 0 << "HomeScreen"
                                            << "" << 1;
        // A known device again, so the status alone causes the failure; the page stays on Boot,
        // where the error is shown.
        QTest::newRow("panel error: error view") << false << true << 500 << "Boot"
                                                 << "O painel respondeu 500." << 1;
    }
    void boot() {
        QFETCH(bool, logout);
        QFETCH(bool, conhecido);
        QFETCH(int, estado);
        QFETCH(QString, pagina);
        QFETCH(QString, erro);
        QFETCH(int, hellos);
        if (logout) Gateway::setForcedLogout(true);
        if (conhecido) amb.panel.addDevice(Ambiente::kSerial);
        amb.panel.setHelloStatus(estado);

        BootState st;
        st.setNavegador(nav);
        QCoro::waitFor(st.go());
        // Compares the whole page list, so a Boot page left underneath the new one would fail too.
        QCOMPARE(nav->paginas(), QStringList{pagina});
        QCOMPARE(st.erro(), erro);
        QCOMPARE(amb.panel.requests(QStringLiteral("/api/v1/pc/hello")).size(), hellos);
    }

    // The text between the parentheses depends on the network failure, so only the fixed start and
    // end are compared, and the length shows that some reason was filled in.
    void bootSemLigacao() {
        amb.apontarPara(Ambiente::semNinguem());
        BootState st;
        st.setNavegador(nav);
        QCoro::waitFor(st.go());
        QVERIFY2(st.erro().startsWith(QStringLiteral("Sem ligação ao painel (")), qPrintable(st.erro()));
        QVERIFY(st.erro().endsWith(QStringLiteral(").")));
        QVERIFY(st.erro().size() > QStringLiteral("Sem ligação ao painel ().").size());
        QCOMPARE(nav->atual(), QStringLiteral("Boot"));
    }

    // The same BootState runs go() twice, as a retry does: the first run ends in an error, the
    // second reaches the home screen.
    void bootTentarDeNovo() {
        amb.panel.setHelloStatus(500);
        BootState st;
        st.setNavegador(nav);
        QCoro::waitFor(st.go());
        QCOMPARE(st.erro(), QStringLiteral("O painel respondeu 500."));

        // The panel is back. While the new hello is out the connecting view shows again.
        amb.panel.setHelloStatus(0);
        amb.panel.addDevice(Ambiente::kSerial);
        amb.panel.setHold(QStringLiteral("/api/v1/pc/hello"));
        auto tarefa = st.go();
        // go() runs up to its first suspension before returning, so the old error must already be
        // gone here, with no event loop turn in between.
        QVERIFY(st.erro().isEmpty());
        QTRY_COMPARE(amb.panel.held(), 1);
        amb.panel.setHold({});
        amb.panel.release();
        QCoro::waitFor(std::move(tarefa));
        QCOMPARE(nav->atual(), QStringLiteral("HomeScreen"));
        QCOMPARE(amb.panel.requests(QStringLiteral("/api/v1/pc/hello")).size(), 2);
    }

    // The state lives on the heap so it can be deleted while its coroutine is suspended. The
    // device is known, so the late reply would move to the home screen if the coroutine still
    // acted on it.
    void bootFechadoAntesDaResposta() {
        amb.panel.addDevice(Ambiente::kSerial);
        amb.panel.setHold(QStringLiteral("/api/v1/pc/hello"));
        auto* st = new BootState;
        st->setNavegador(nav);
        QSignalSpy mudou(nav, &Navigator::paginasChanged);
        auto tarefa = st->go();
        QTRY_COMPARE(amb.panel.held(), 1);
        delete st; // the window closed while the panel was thinking
        amb.panel.setHold({});
        amb.panel.release();
        // The task outlives the state and must still finish; only then do the checks below prove
        // that nothing navigated.
        QCoro::waitFor(std::move(tarefa));
        QCOMPARE(mudou.count(), 0);
        QCOMPARE(nav->atual(), QStringLiteral("Boot"));
    }

    // ---- login screen ----

    void loginCamposVazios_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pass");
        QTest::newRow("empty password") << "ana"
                                        << "";
        // Spaces count as empty because the values are trimmed before the check.
        QTest::newRow("password of spaces") << "ana"
                                            << "   ";
        QTest::newRow("empty user") << ""
                                    << "segredo";
        QTest::newRow("user of spaces") << " \t"
                                        << "segredo";
    }
    void loginCamposVazios() {
        QFETCH(QString, user);
        QFETCH(QString, pass);
        naPagina(QStringLiteral("LoginScreen"));
        LoginState st;
        st.setNavegador(nav);
        st.setUtilizador(user);
        st.setPassword(pass);
        QCoro::waitFor(st.submeter());
        QCOMPARE(st.erro(), QStringLiteral("Preenche o utilizador e a password."));
        QVERIFY(!st.busy());
        // The form is rejected locally: the panel receives no request of any kind.
        QVERIFY(amb.panel.requests().isEmpty());
    }

    // Outer spaces and tabs are removed before sending, so "  ana " arrives as "ana", and the
    // device serial goes along with the credentials.
    void loginEnviaValoresAparados() {
        naPagina(QStringLiteral("LoginScreen"));
        LoginState st;
        st.setNavegador(nav);
        st.setUtilizador(QStringLiteral("  ana "));
        st.setPassword(QStringLiteral(" segredo\t"));
        QCoro::waitFor(st.submeter());
        const auto logins = amb.panel.requests(QStringLiteral("/api/v1/pc/login"));
        QCOMPARE(logins.size(), 1);
        QCOMPARE(logins[0].query.queryItemValue(QStringLiteral("username")), QStringLiteral("ana"));
        QCOMPARE(logins[0].query.queryItemValue(QStringLiteral("password")), QStringLiteral("segredo"));
        QCOMPARE(logins[0].query.queryItemValue(QStringLiteral("device_id")), Ambiente::kSerial);
        QCOMPARE(nav->paginas(), QStringList{QStringLiteral("HomeScreen")});
        QVERIFY(st.erro().isEmpty());
        QVERIFY(st.busy()); // the button keeps its busy look until the home screen is shown
        QVERIFY(!Gateway::forcedLogout());
    }

    void loginDuploEnterEnviaUmPedido() {
        naPagina(QStringLiteral("LoginScreen"));
        LoginState st;
        st.setNavegador(nav);
        st.setUtilizador(QStringLiteral("ana"));
        st.setPassword(QStringLiteral("segredo"));
        amb.panel.setHold(QStringLiteral("/api/v1/pc/login"));
        auto primeiro = st.submeter();
        QVERIFY(st.busy());
        QTRY_COMPARE(amb.panel.held(), 1);
        // Two more submissions while the first is held; being busy must turn both into no-ops.
        st._submit();
        st._submit();
        // Gives a wrongly sent second request time to reach the panel before the reply ends the
        // busy state.
        QTest::qWait(50);
        amb.panel.setHold({});
        amb.panel.release();
        QCoro::waitFor(std::move(primeiro));
        QCOMPARE(amb.panel.requests(QStringLiteral("/api/v1/pc/login")).size(), 1);
        QCOMPARE(nav->atual(), QStringLiteral("HomeScreen"));
    }

    void loginPasswordErrada() {
        naPagina(QStringLiteral("LoginScreen"));
        LoginState st;
        st.setNavegador(nav);
        st.setUtilizador(QStringLiteral("ana"));
        st.setPassword(QStringLiteral("errada"));
        QCoro::waitFor(st.submeter());
        QCOMPARE(st.erro(), QStringLiteral("Utilizador ou password errados."));
        QVERIFY(!st.busy());
        // A refused sign-in keeps both fields, so the user can correct them instead of typing
        // everything again.
        QCOMPARE(st.utilizador(), QStringLiteral("ana"));
        QCOMPARE(st.password(), QStringLiteral("errada"));
        QCOMPARE(nav->atual(), QStringLiteral("LoginScreen"));

        // Editing keeps the error on screen; the next submission clears it while it runs.
        st.setPassword(QStringLiteral("segredo"));
        QCOMPARE(st.erro(), QStringLiteral("Utilizador ou password errados."));
        amb.panel.setHold(QStringLiteral("/api/v1/pc/login"));
        auto tarefa = st.submeter();
        QVERIFY(st.erro().isEmpty());
        QVERIFY(st.busy());
        QTRY_COMPARE(amb.panel.held(), 1);
        amb.panel.setHold({});
        amb.panel.release();
        QCoro::waitFor(std::move(tarefa));
        QCOMPARE(nav->atual(), QStringLiteral("HomeScreen"));
    }

    // The login counterpart of bootFechadoAntesDaResposta: these credentials would be accepted, so
    // staying on LoginScreen shows that the reply was ignored after the delete.
    void loginFechadoAntesDaResposta() {
        naPagina(QStringLiteral("LoginScreen"));
        auto* st = new LoginState;
        st->setNavegador(nav);
        st->setUtilizador(QStringLiteral("ana"));
        st->setPassword(QStringLiteral("segredo"));
        amb.panel.setHold(QStringLiteral("/api/v1/pc/login"));
        auto tarefa = st->submeter();
        QTRY_COMPARE(amb.panel.held(), 1);
        delete st;
        amb.panel.setHold({});
        amb.panel.release();
        QCoro::waitFor(std::move(tarefa));
        QCOMPARE(nav->atual(), QStringLiteral("LoginScreen"));
    }

    // The serial arrives asynchronously after construction, hence the polling comparison. No
    // navigator is needed for it.
    void loginSerial() {
        LoginState st;
        QTRY_COMPARE(st.serial(), Ambiente::kSerial);
    }
};

QTEST_GUILESS_MAIN(TstEstadosArranque)
#include "tst_estados_arranque.moc"
