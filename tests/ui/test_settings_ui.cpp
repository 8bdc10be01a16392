// The settings page as the user gets it from the home screen's rail, against the simulator:
// the device card, the manual update with its dialog and messages, the VPN switch when the
// allocation fails, and the logout back to the login screen.
#include "core/statefile.h"
#include "home_window_test.h"
#include "screens/settings_screen.h"
#include "services/brand.h"
#include "shell/app_exit.h"
#include "shell/navigator.h"
#include "shell/updater.h"
#include "support/files.h"
#include "vpn/win_vpn.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TelumaPlugin)

class TestSettingsUi : public HomeWindowTest {
    Q_OBJECT

    SettingsScreenState* state() {
        auto* page = w.item("settingsScreen");
        return page ? page->property("screenState").value<SettingsScreenState*>() : nullptr;
    }
    [[nodiscard]] bool openSettings() {
        if (!click(item("railDefinicoes"))) return false;
        CHECK_SOON(w.currentPage() == QStringLiteral("settingsScreen"), 5000);
        return true;
    }
    QString message() { return HomeWindow::text(shown("textoMensagem")); }
    QList<QJsonObject> events(const QString& type) { return sim.events(type); }

  private slots:
    void initTestCase() { QVERIFY(sim.start()); }

    // This PC's card: serial (copied), account, version, system; no support line without one.
    void deviceCard() {
        QVERIFY(w.startApp());
        QVERIFY(openSettings());
        const QString serial = QCoro::waitFor(Gateway::deviceSn());
        QTRY_COMPARE(HomeWindow::text(find(w.item("linhaSerie"), "value")), serial);
        QCOMPARE(HomeWindow::text(find(w.item("linhaConta"), "value")), Gateway::contaVisivel());
        QCOMPARE(HomeWindow::text(find(w.item("linhaVersao"), "value")), QStringLiteral("0.0.11"));
        QCOMPARE(HomeWindow::text(find(w.item("linhaSistema"), "value")), QStringLiteral("Windows"));
        QCOMPARE(HomeWindow::text(find(w.item("linhaApoio"), "value")), *Brand::suporte);
        QVERIFY(w.click(find(w.item("linhaApoio"), "copy")));
        QCOMPARE(QGuiApplication::clipboard()->text(), *Brand::suporte);
        QTRY_COMPARE(message(), QStringLiteral("Contacto de apoio copiado."));
        // A new message replaces the one on display.
        QVERIFY(w.click(find(w.item("linhaSerie"), "copy")));
        QCOMPARE(QGuiApplication::clipboard()->text(), serial);
        QTRY_COMPARE(message(), QStringLiteral("Número de série copiado."));
        QVERIFY(w.photo("definicoes"));
        QVERIFY(tabReaches("settingsBack"));
        {
            const QStringList nameless = unnamedFocusables(w.window->contentItem());
            QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(", ")));
        }
        QVERIFY(click(item("settingsBack")));
        QTRY_COMPARE(w.currentPage(), QStringLiteral("homeScreen"));
    }

    // An operator without a support text: the card keeps its other four lines.
    void noSupportLine() {
        QVERIFY(sim.setBrand(QJsonObject{{"name", "Operador"}}));
        QVERIFY(w.startApp());
        QVERIFY(openSettings());
        QVERIFY(!w.item("linhaApoio")->isVisible());
        QVERIFY(w.item("linhaSistema")->isVisible());
    }

    // The manual check: no update, an offer refused for its origin, and one that downloads but
    // is never started here (no signature check on this system).
    void manualUpdate() {
        QVERIFY(w.startApp());
        QVERIFY(openSettings());
        QVERIFY(w.click(w.item("botaoProcurar")));
        QTRY_COMPARE(message(), QStringLiteral("Já tens a versão mais recente."));

        const QString http = sim.baseUrl().replace("https:", "http:") + "/downloads/Teluma-Setup-0.0.12.exe";
        QVERIFY(sim.setUpdate(
            {{"update", true}, {"version", "0.0.12"}, {"notes", "<b>Mais</b> canais"}, {"url", http}}));
        QVERIFY(w.click(w.item("botaoProcurar")));
        QTRY_VERIFY(shown("dialogConfirm"));
        QCOMPARE(HomeWindow::text(shown("dialogTitle")), QStringLiteral("Atualização 0.0.12"));
        QCOMPARE(HomeWindow::text(shown("dialogMessage")), QStringLiteral("<b>Mais</b> canais"));
        QCOMPARE(shown("dialogMessage")->property("textFormat").toInt(), int(Qt::PlainText));
        QVERIFY(w.photo("definicoes-atualizacao"));
        QVERIFY(w.click(shown("dialogConfirm")));
        QTRY_COMPARE(message(), QStringLiteral("Atualização recusada: origem não fiável."));
        QTRY_VERIFY(!shown("dialogConfirm"));

        const QString https = sim.baseUrl() + "/downloads/Teluma-Setup-0.0.12.exe";
        QVERIFY(sim.setUpdate({{"notes", ""}, {"url", https}}));
        bool quit = false;
        state()->quit = [&] { quit = true; };
        const QStringList before = QDir(QDir::tempPath()).entryList({"teluma-update-*"}, QDir::Dirs);
        QVERIFY(w.click(w.item("botaoProcurar")));
        QTRY_VERIFY(shown("dialogConfirm"));
        QCOMPARE(HomeWindow::text(shown("dialogMessage")), QStringLiteral("Há uma nova versão disponível."));
        QVERIFY(w.click(shown("dialogConfirm")));
        QTRY_COMPARE(
            message(),
            QStringLiteral(
                "Não foi possível atualizar (este sistema não verifica a assinatura do instalador)."));
        QVERIFY(!quit);
        QCOMPARE(sim.requests("/downloads/Teluma-Setup-0.0.12.exe").size(), 1);
        // Nothing downloaded is left behind.
        QCOMPARE(QDir(QDir::tempPath()).entryList({"teluma-update-*"}, QDir::Dirs), before);
        QCOMPARE(w.currentPage(), QStringLiteral("settingsScreen"));
    }

    // A downloaded installer ready at start: the updating screen fills the window, the attempt
    // is counted, and as nothing is started here the application takes over.
    void pendingUpdateAtStart() {
        const QString file = statefile::path("atualizacao") + "/Teluma-Setup-0.0.12.exe";
        QByteArray bytes(Updater::kMinBytes, 'x');
        bytes[0] = 'M';
        bytes[1] = 'Z';
        QVERIFY(writeFile(file, bytes));
        QVERIFY(writeFile(statefile::path("atualizacao/pronta.json"),
                          R"({"versao":"0.0.12","ficheiro":")" + file.toUtf8() + R"(","tentativas":0})"));
        bool quit = false;
        AppExit::quit = [&] { quit = true; };
        w.engine = std::make_unique<QQmlApplicationEngine>();
        w.window = QCoro::waitFor(Entry::run(*w.engine, Entry::WindowSetup{}));
        QVERIFY(w.window);
        QCOMPARE(w.window->property("shownScreen").toString(), QStringLiteral("atualizacao"));
        Entry::showWithFirstFrame(w.window);
        QCOMPARE(QCoro::waitFor(Entry::handOverUpdate(w.window)), false);
        QVERIFY(!quit);
        QCOMPARE(w.window->property("shownScreen").toString(), QStringLiteral("app"));
        QVERIFY(readFile(statefile::path("atualizacao/pronta.json")).contains(R"("tentativas":1)"));
        QTRY_COMPARE_WITH_TIMEOUT(w.currentPage(), QStringLiteral("homeScreen"), 15000);
    }

    void installerNames_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::newRow("installer name") << "https://d.x/a/Teluma_Setup-1.2.exe"
                                        << "Teluma_Setup-1.2.exe";
        QTest::newRow("encoded space") << "https://d.x/Teluma%20Setup.exe"
                                       << "Teluma-Setup.exe";
        QTest::newRow("query after the name") << "https://d.x/Teluma-Setup.exe?t=1"
                                              << "Teluma-Setup.exe";
        QTest::newRow("not an exe") << "https://d.x/setup.msi"
                                    << "Teluma-Setup.exe";
        QTest::newRow("no name") << "https://d.x/"
                                 << "Teluma-Setup.exe";
    }
    void installerNames() {
        QFETCH(QString, url);
        QFETCH(QString, name);
        QCOMPARE(SettingsScreenState::fileNameFor(url), name);
    }

    // The VPN enabled by the panel but its allocation failing: the switch stays off, the error
    // shows, and the attempt is reported.
    void vpnSwitchFails() {
        QVERIFY(sim.setVpn({{"active", true}, {"mode", "manual"}}));
        sim.override({{"path", "/api/v1/vpn/alloc"}, {"status", 500}});
        QVERIFY(w.startApp());
        QVERIFY(openSettings());
        QCOMPARE(HomeWindow::text(w.item("tituloVpn")), QStringLiteral("VPN disponível"));
        QCOMPARE(HomeWindow::text(w.item("textoVpn")),
                 QStringLiteral("Ativada no painel. Liga para proteger este PC."));
        QVERIFY(w.click(w.item("interruptorVpn")));
        QTRY_COMPARE(message(), QStringLiteral("Não foi possível obter a configuração VPN."));
        QTRY_VERIFY(w.item("interruptorVpn")->isVisible());
        QCOMPARE(w.item("interruptorVpn")->property("checked").toBool(), false);
        QTRY_COMPARE(events("vpn").size(), 1);
        QCOMPARE(events("vpn").first()["ev"].toString(), QStringLiteral("fail"));
        QCOMPARE(events("vpn").first()["msg"].toString(),
                 QStringLiteral("Não foi possível obter a configuração VPN."));
        QVERIFY(WinVpn::wanted); // the watchdog keeps trying
        QCoro::waitFor(WinVpn::down());
    }

    // Without the VPN enabled there is only the explanation, no switch.
    void vpnNotEnabled() {
        QVERIFY(w.startApp());
        QVERIFY(openSettings());
        QVERIFY(!w.item("interruptorVpn")->isVisible());
        QCOMPARE(
            HomeWindow::text(w.item("textoVpn")),
            QStringLiteral("A VPN é ativada pelo teu revendedor no painel, pelo número de série deste PC. "
                           "Ainda não está ativa aqui."));
    }

    // Cancel changes nothing; confirming clears the session first (no release goes out) and
    // shows the login screen.
    void logout() {
        QVERIFY(w.startApp());
        QVERIFY(openSettings());
        // The previous test's home screen sends its release as it goes; it must not count here.
        QVERIFY(sim.reset());
        QVERIFY(w.click(w.item("botaoTerminarSessao")));
        QTRY_VERIFY(shown("dialogDismiss"));
        QCOMPARE(HomeWindow::text(shown("dialogTitle")), QStringLiteral("Terminar sessão"));
        QVERIFY(w.click(shown("dialogDismiss")));
        QTRY_VERIFY(!shown("dialogDismiss"));
        QCOMPARE(w.currentPage(), QStringLiteral("settingsScreen"));
        QVERIFY(Gateway::token);

        QVERIFY(w.click(w.item("botaoTerminarSessao")));
        QTRY_VERIFY(shown("dialogConfirm"));
        QVERIFY(w.click(shown("dialogConfirm")));
        QTRY_COMPARE(w.currentPage(), QStringLiteral("loginScreen"));
        QVERIFY(!Gateway::token);
        QVERIFY(Gateway::forcedLogout());
        QTest::qWait(300);
        QCOMPARE(sim.requests("/api/v1/release").size(), 0);
        Navigator* nav = w.engine->singletonInstance<Navigator*>(qmlTypeId("Teluma", 1, 0, "Navigator"));
        QCOMPARE(nav->pages(), QStringList{"LoginScreen"});
        QVERIFY(everyStopShowsItsRing("login"));
    }
};

QTEST_MAIN(TestSettingsUi)
#include "test_settings_ui.moc"
