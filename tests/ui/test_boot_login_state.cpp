// The boot and login screens' state classes against the panel simulator: where each hello and
// sign-in outcome leads, what is sent, and that a late answer never reaches a closed screen.
#include "environment.h"
#include "screens/login_screen.h"
#include "shell/boot.h"
#include "shell/navigator.h"

#include <qcoro/qcorotask.h>
#include <QSignalSpy>
#include <QTest>

namespace {
const QString kHello = QStringLiteral("/api/v1/pc/hello");
const QString kLogin = QStringLiteral("/api/v1/pc/login");
} // namespace

class TestBootLoginState : public QObject {
    Q_OBJECT
    Ambiente amb;
    Navigator* nav = nullptr;

    void naPagina(const QString& p) {
        delete nav;
        nav = new Navigator(this);
        nav->replaceAll(p);
    }

  private slots:
    void initTestCase() { QVERIFY(amb.iniciar()); }

    void init() {
        amb.preparar();
        naPagina(QStringLiteral("Boot"));
    }

    // ---- boot screen ----

    void boot_data() {
        QTest::addColumn<bool>("logout");
        QTest::addColumn<bool>("conhecido");
        QTest::addColumn<int>("estado"); // forced hello status; 0 = the panel's own answer
        QTest::addColumn<QString>("pagina");
        QTest::addColumn<QString>("erro");
        QTest::addColumn<int>("hellos");
        QTest::newRow("logout.flag: login without asking the panel") << true << true << 0 << "LoginScreen"
                                                                     << "" << 0;
        QTest::newRow("unknown device: login") << false << false << 0 << "LoginScreen"
                                               << "" << 1;
        QTest::newRow("known device: home") << false << true << 0 << "HomeScreen"
                                            << "" << 1;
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
        if (conhecido) QVERIFY(amb.sim.addDevice(Ambiente::kSerial));
        if (estado) QVERIFY(amb.falhar(kHello, estado));

        BootState st;
        st.setNavegador(nav);
        QCoro::waitFor(st.go());
        QCOMPARE(nav->paginas(), QStringList{pagina});
        QCOMPARE(st.erro(), erro);
        QCOMPARE(amb.pedidos(kHello), hellos);
    }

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

    void bootTentarDeNovo() {
        QVERIFY(amb.falhar(kHello, 500));
        BootState st;
        st.setNavegador(nav);
        QCoro::waitFor(st.go());
        QCOMPARE(st.erro(), QStringLiteral("O painel respondeu 500."));

        // The panel is back. While the new hello is out the connecting view shows again.
        QVERIFY(amb.sim.reset());
        QVERIFY(amb.sim.addDevice(Ambiente::kSerial));
        QVERIFY(amb.atrasar(kHello, 600));
        auto tarefa = st.go();
        QVERIFY(st.erro().isEmpty());
        QCoro::waitFor(std::move(tarefa));
        QCOMPARE(nav->atual(), QStringLiteral("HomeScreen"));
        QCOMPARE(amb.pedidos(kHello), 1); // the simulator's log was reset before the retry
    }

    void bootFechadoAntesDaResposta() {
        QVERIFY(amb.sim.addDevice(Ambiente::kSerial));
        QVERIFY(amb.atrasar(kHello, 800));
        auto* st = new BootState;
        st->setNavegador(nav);
        QSignalSpy mudou(nav, &Navigator::paginasChanged);
        auto tarefa = st->go();
        QTRY_COMPARE(amb.pedidos(kHello), 1);
        delete st; // the window closed while the panel was thinking
        QCoro::waitFor(std::move(tarefa));
        QCOMPARE(mudou.count(), 0);
        QCOMPARE(nav->atual(), QStringLiteral("Boot"));
    }

    // ---- login screen ----

    void loginCamposVazios_data() {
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
        QCOMPARE(amb.pedidos(kLogin), 0);
    }

    void loginEnviaValoresAparados() {
        // Spaces around are dropped; the one inside the password is part of it.
        naPagina(QStringLiteral("LoginScreen"));
        LoginState st;
        st.setNavegador(nav);
        st.setUtilizador(QStringLiteral("  ana "));
        st.setPassword(QStringLiteral(" pass word&1\t"));
        QCoro::waitFor(st.submeter());
        QCOMPARE(amb.pedidos(kLogin), 1);
        QCOMPARE(amb.valor(kLogin, 0, QStringLiteral("username")), QStringLiteral("ana"));
        QCOMPARE(amb.valor(kLogin, 0, QStringLiteral("password")), QStringLiteral("pass word&1"));
        QCOMPARE(amb.valor(kLogin, 0, QStringLiteral("device_id")), Ambiente::kSerial);
        QVERIFY2(st.erro().isEmpty(), qPrintable(st.erro()));
        QCOMPARE(nav->paginas(), QStringList{QStringLiteral("HomeScreen")});
        QVERIFY(st.busy()); // the button keeps its busy look until the home screen is shown
        QVERIFY(!Gateway::forcedLogout());
    }

    void loginDuploEnterEnviaUmPedido() {
        naPagina(QStringLiteral("LoginScreen"));
        LoginState st;
        st.setNavegador(nav);
        st.setUtilizador(QStringLiteral("demo"));
        st.setPassword(QStringLiteral("demo"));
        QVERIFY(amb.atrasar(kLogin, 800));
        auto primeiro = st.submeter();
        QVERIFY(st.busy());
        QTRY_COMPARE(amb.pedidos(kLogin), 1);
        st._submit(); // Enter again, twice, while the first request is out
        st._submit();
        QCoro::waitFor(std::move(primeiro));
        QCOMPARE(nav->atual(), QStringLiteral("HomeScreen"));
        QCOMPARE(amb.pedidos(kLogin), 1);
    }

    void loginPasswordErrada() {
        naPagina(QStringLiteral("LoginScreen"));
        LoginState st;
        st.setNavegador(nav);
        st.setUtilizador(QStringLiteral("demo"));
        st.setPassword(QStringLiteral("errada"));
        QCoro::waitFor(st.submeter());
        QCOMPARE(st.erro(), QStringLiteral("Utilizador ou password errados."));
        QVERIFY(!st.busy());
        QCOMPARE(st.utilizador(), QStringLiteral("demo"));
        QCOMPARE(st.password(), QStringLiteral("errada"));
        QCOMPARE(nav->atual(), QStringLiteral("LoginScreen"));

        // Editing keeps the error on screen; the next submission clears it while it runs.
        st.setPassword(QStringLiteral("demo"));
        QCOMPARE(st.erro(), QStringLiteral("Utilizador ou password errados."));
        QVERIFY(amb.atrasar(kLogin, 300));
        auto tarefa = st.submeter();
        QVERIFY(st.erro().isEmpty());
        QVERIFY(st.busy());
        QCoro::waitFor(std::move(tarefa));
        QCOMPARE(nav->atual(), QStringLiteral("HomeScreen"));
    }

    void loginFechadoAntesDaResposta() {
        naPagina(QStringLiteral("LoginScreen"));
        auto* st = new LoginState;
        st->setNavegador(nav);
        st->setUtilizador(QStringLiteral("demo"));
        st->setPassword(QStringLiteral("demo"));
        QVERIFY(amb.atrasar(kLogin, 800));
        auto tarefa = st->submeter();
        QTRY_COMPARE(amb.pedidos(kLogin), 1);
        delete st;
        QCoro::waitFor(std::move(tarefa));
        QCOMPARE(nav->atual(), QStringLiteral("LoginScreen"));
    }

    void loginSerial() {
        LoginState st;
        QTRY_COMPARE(st.serial(), Ambiente::kSerial);
    }
};

QTEST_GUILESS_MAIN(TestBootLoginState)
#include "test_boot_login_state.moc"
