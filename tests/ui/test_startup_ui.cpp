// The real start-up, screens and all: the entry sequence opens the main window, the boot
// screen decides, and a user signs in with the keyboard and the mouse. With
// TELUMA_SCREENSHOTS set to a folder (and a real display, see scripts/screenshots) it also
// saves what the user sees at each step.
#include "environment.h"
#include "player/mpv_player.h"
#include "services/brand.h"
#include "services/brand_qml.h"
#include "services/theme.h"
#include "shell/entry.h"

#include <QQmlComponent>

#include <memory>
#include <qcoro/qcorotask.h>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include "finders.h"

Q_IMPORT_QML_PLUGIN(TelumaPlugin)

class TestStartupUi : public QObject {
    Q_OBJECT
    Ambiente amb;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* janela = nullptr;

    // Runs the entry sequence as the host does and waits for the window's first frame.
    bool arrancar() {
        engine = std::make_unique<QQmlApplicationEngine>();
        janela = QCoro::waitFor(Entrada::executar(*engine, Entrada::Janela{}));
        if (!janela) return false;
        Entrada::mostrarComPrimeiroFrame(janela);
        return QTest::qWaitForWindowExposed(janela);
    }

    // The page on top, once the stack's transition has finished (until then its items are
    // still sliding and cannot be clicked where they will be).
    QString paginaAtual() {
        auto* pilha = procurar(janela->contentItem(), QStringLiteral("pilha"));
        if (!pilha || pilha->property("busy").toBool()) return QString();
        auto* atual = pilha->property("currentItem").value<QQuickItem*>();
        return atual ? atual->objectName() : QString();
    }

    QQuickItem* item(const QString& nome) {
        auto* pilha = procurar(janela->contentItem(), QStringLiteral("pilha"));
        auto* atual = pilha ? pilha->property("currentItem").value<QQuickItem*>() : nullptr;
        return procurar(atual, nome);
    }

    QString texto(const QString& nome) {
        QQuickItem* i = item(nome);
        return i ? i->property("text").toString() : QStringLiteral("<no %1>").arg(nome);
    }

    bool visivel(const QString& nome) {
        QQuickItem* i = item(nome);
        return i && i->isVisible();
    }

    void clicar(const QString& nome) {
        QQuickItem* i = item(nome);
        QVERIFY2(i, qPrintable(nome));
        const QPoint centro = i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint();
        QTest::mouseClick(janela, Qt::LeftButton, {}, centro);
    }

    // QTest types into widgets only; for a window each character is its own key press.
    void escrever(const QString& t) {
        for (QChar c : t)
            QTest::keyClick(janela, c.toLatin1());
    }

    void foto(const QString& nome) {
        const QString pasta = qEnvironmentVariable("TELUMA_SCREENSHOTS");
        if (pasta.isEmpty()) return;
        QTest::mouseMove(janela, QPoint(4, 4)); // no hover highlight where the last click was
        QTest::qWait(400);                      // let transitions and the field's label animation finish
        QVERIFY(janela->grabWindow().save(pasta + QLatin1Char('/') + nome + QStringLiteral(".png")));
    }

  private slots:
    void initTestCase() {
        QVERIFY(amb.iniciar());
        // The home screen starts the stage's preview: no sound device here, and no video
        // drawing on the offscreen platform (scripts/screenshots runs this in an X display).
        Leitor::opcoesExtra = {{"ao", "null"}};
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            Leitor::opcoesExtra.append(std::pair<QString, QString>("vo", "null"));
    }

    void init() { amb.preparar(); }
    void cleanup() {
        engine.reset();
        janela = nullptr;
        resetAllServices(); // the brand and accent of this case gone before the next
    }

    void logoutLevaAoLoginEEntraAteAoInicio() {
        Gateway::setForcedLogout(true);
        QVERIFY(arrancar());
        QCOMPARE(janela->title(), QStringLiteral("Teluma"));
        QTRY_COMPARE(janela->opacity(), 1.0); // made opaque once the first frame was drawn
        QTRY_COMPARE(paginaAtual(), QStringLiteral("loginScreen"));
        QCOMPARE(amb.sim.requests().size(), 0); // the panel was not contacted
        QTRY_COMPARE(texto(QStringLiteral("textoSerial")), QStringLiteral("Este PC: ") + Ambiente::kSerial);
        QVERIFY(!visivel(QStringLiteral("caixaErro")));
        foto(QStringLiteral("login"));

        // Enter with a wrong password.
        clicar(QStringLiteral("campoUtilizador"));
        escrever(QStringLiteral("demo"));
        clicar(QStringLiteral("campoPassword"));
        escrever(QStringLiteral("errada"));
        QCOMPARE(item(QStringLiteral("campoPassword"))->property("echoMode").toInt(),
                 2); // TextInput.Password
        QTest::keyClick(janela, Qt::Key_Return);
        QTRY_COMPARE(texto(QStringLiteral("textoErro")), QStringLiteral("Utilizador ou password errados."));
        QVERIFY(visivel(QStringLiteral("caixaErro")));
        QVERIFY(item(QStringLiteral("botaoEntrar"))->isEnabled());
        QCOMPARE(item(QStringLiteral("campoUtilizador"))->property("text").toString(),
                 QStringLiteral("demo"));

        // The eye shows the password and hides it again.
        clicar(QStringLiteral("botaoOlho"));
        QCOMPARE(item(QStringLiteral("campoPassword"))->property("echoMode").toInt(), 0); // TextInput.Normal
        foto(QStringLiteral("login-erro"));
        clicar(QStringLiteral("botaoOlho"));
        QCOMPARE(item(QStringLiteral("campoPassword"))->property("echoMode").toInt(), 2);

        // Correct it and press the button.
        clicar(QStringLiteral("campoPassword"));
        QTest::keyClick(janela, Qt::Key_A, Qt::ControlModifier);
        escrever(QStringLiteral("demo"));
        QVERIFY(amb.atrasar(QStringLiteral("/api/v1/pc/login"), 2000));
        clicar(QStringLiteral("botaoEntrar"));
        QTRY_COMPARE(amb.pedidos(QStringLiteral("/api/v1/pc/login")), 2);
        // Busy: the button is disabled and spins instead of showing its label.
        QVERIFY(!item(QStringLiteral("botaoEntrar"))->isEnabled());
        QVERIFY(visivel(QStringLiteral("spinner")));
        QVERIFY(!visivel(QStringLiteral("caixaErro"))); // the new attempt cleared the old error
        foto(QStringLiteral("login-a-entrar"));
        QTRY_COMPARE(paginaAtual(), QStringLiteral("homeScreen"));
        QCOMPARE(amb.pedidos(QStringLiteral("/api/v1/pc/login")), 2);
        QVERIFY(!Gateway::forcedLogout());
    }

    void erroDoPainelETentarDeNovo() {
        QVERIFY(amb.falhar(QStringLiteral("/api/v1/pc/hello"), 500));
        QVERIFY(arrancar());
        QTRY_VERIFY(visivel(QStringLiteral("vistaErro")));
        QCOMPARE(texto(QStringLiteral("textoErro")), QStringLiteral("O painel respondeu 500."));
        QVERIFY(!visivel(QStringLiteral("vistaLigar")));
        foto(QStringLiteral("boot-erro"));

        // The panel recovers; while the new hello is out the connecting view is back.
        QVERIFY(amb.sim.reset());
        QVERIFY(amb.sim.addDevice(Ambiente::kSerial));
        QVERIFY(amb.atrasar(QStringLiteral("/api/v1/pc/hello"), 2000));
        clicar(QStringLiteral("botaoTentar"));
        QTRY_VERIFY(visivel(QStringLiteral("vistaLigar")));
        QCOMPARE(texto(QStringLiteral("textoLigar")), QStringLiteral("A ligar ao painel…"));
        QTRY_COMPARE(amb.pedidos(QStringLiteral("/api/v1/pc/hello")), 1); // asked again
        foto(QStringLiteral("boot-a-ligar"));
        QTRY_COMPARE(paginaAtual(), QStringLiteral("homeScreen"));
    }

    void ecraAtualizacao_data() {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("texto");
        QTest::newRow("no brand") << QString() << QStringLiteral("A atualizar o Teluma…");
        QTest::newRow("operator") << QStringLiteral("Operador TV")
                                  << QStringLiteral("A atualizar o Operador TV…");
    }
    void ecraAtualizacao() {
        QFETCH(QString, nome);
        QFETCH(QString, texto);
        if (!nome.isEmpty()) Brand::nome = nome;
        engine = std::make_unique<QQmlApplicationEngine>();
        Entrada::prepararMotor(*engine);
        engine->setInitialProperties(
            Entrada::propriedadesIniciais(Entrada::Janela{}, QStringLiteral("atualizacao")));
        engine->load(Entrada::kMain);
        QCOMPARE(engine->rootObjects().size(), 1);
        janela = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        auto* ecra = procurar(janela->contentItem(), QStringLiteral("ecraAtualizacao"));
        QVERIFY(ecra);
        QVERIFY(procurar(ecra, QStringLiteral("textoAtualizar")));
        QCOMPARE(procurar(ecra, QStringLiteral("textoAtualizar"))->property("text").toString(), texto);
        if (nome.isEmpty()) {
            Entrada::mostrarComPrimeiroFrame(janela);
            QVERIFY(QTest::qWaitForWindowExposed(janela));
            foto(QStringLiteral("atualizacao"));
        }
    }

    void wordmark() {
        // Without an operator name our own two-colour mark; with one, the name in the accent.
        QQmlEngine e;
        Entrada::prepararMotor(e);
        QQmlComponent c(&e);
        c.setData("import Teluma\nBrandTitulo { tamanho: 34 }", QUrl());
        std::unique_ptr<QObject> o(c.create());
        QVERIFY2(o, qPrintable(c.errorString()));
        auto* raiz = qobject_cast<QQuickItem*>(o.get());
        auto* tel = procurar(raiz, QStringLiteral("marcaTel"));
        auto* nome = procurar(raiz, QStringLiteral("marcaNome"));
        QVERIFY(tel && nome);
        QVERIFY(tel->isVisible());
        QCOMPARE(nome->property("text").toString(), QStringLiteral("uma"));
        QCOMPARE(nome->property("color").value<QColor>(), Fx::accent);
        QCOMPARE(tel->property("color").value<QColor>(), QColor(Qt::white));

        Brand::nome = QStringLiteral("Operador TV");
        BrandQml::notificarTodos();
        QVERIFY(!tel->isVisible());
        QCOMPARE(nome->property("text").toString(), QStringLiteral("Operador TV"));

        Fx::aplicarAcento(QColor("#C0392B")); // a new accent shows at once
        QCOMPARE(nome->property("color").value<QColor>(), QColor("#C0392B"));
    }
};

QTEST_MAIN(TestStartupUi)
#include "test_startup_ui.moc"
