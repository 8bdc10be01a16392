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

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>
#include <qcoro/qcorotask.h>

#include "check.h"
#include "finders.h"

Q_IMPORT_QML_PLUGIN(TelumaPlugin)

class TestStartupUi : public QObject {
    Q_OBJECT
    Environment env;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = nullptr;

    // Runs the entry sequence as the host does and waits for the window's first frame.
    bool startApp() {
        engine = std::make_unique<QQmlApplicationEngine>();
        window = QCoro::waitFor(Entry::run(*engine, Entry::WindowSetup{}));
        if (!window) return false;
        Entry::showWithFirstFrame(window);
        return QTest::qWaitForWindowExposed(window);
    }

    // The page on top, once the stack's transition has finished (until then its items are
    // still sliding and cannot be clicked where they will be).
    QString currentPage() {
        auto* stack = find(window->contentItem(), QStringLiteral("pilha"));
        if (!stack || stack->property("busy").toBool()) return QString();
        auto* current = stack->property("currentItem").value<QQuickItem*>();
        return current ? current->objectName() : QString();
    }

    QQuickItem* item(const QString& nome) {
        auto* stack = find(window->contentItem(), QStringLiteral("pilha"));
        auto* current = stack ? stack->property("currentItem").value<QQuickItem*>() : nullptr;
        return find(current, nome);
    }

    QString text(const QString& nome) {
        QQuickItem* i = item(nome);
        return i ? i->property("text").toString() : QStringLiteral("<no %1>").arg(nome);
    }

    bool visible(const QString& nome) {
        QQuickItem* i = item(nome);
        return i && i->isVisible();
    }

    [[nodiscard]] bool click(const QString& name) {
        QQuickItem* i = item(name);
        if (!i) qWarning() << "no item" << name;
        CHECK(i);
        const QPoint center = i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint();
        QTest::mouseClick(window, Qt::LeftButton, {}, center);
        return true;
    }

    // QTest types into widgets only; for a window each character is its own key press.
    void type(const QString& t) {
        for (QChar c : t)
            QTest::keyClick(window, c.toLatin1());
    }

    [[nodiscard]] bool photo(const QString& name) {
        const QString folder = qEnvironmentVariable("TELUMA_SCREENSHOTS");
        if (folder.isEmpty()) return true;
        QTest::mouseMove(window, QPoint(4, 4)); // no hover highlight where the last click was
        QTest::qWait(400);                      // let transitions and the field's label animation finish
        return window->grabWindow().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

  private slots:
    void initTestCase() {
        QVERIFY(env.launch());
        // The home screen starts the stage's preview: no sound device here, and no video
        // drawing on the offscreen platform (scripts/screenshots runs this in an X display).
        MpvPlayer::extraOptions = {{"ao", "null"}};
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            MpvPlayer::extraOptions.append(std::pair<QString, QString>("vo", "null"));
    }

    void init() { QVERIFY(env.prepare()); }
    void cleanup() {
        engine.reset();
        window = nullptr;
        resetAllServices(); // the brand and accent of this case gone before the next
    }

    void logoutGoesToLoginAndSignInGoesHome() {
        Gateway::setForcedLogout(true);
        QVERIFY(startApp());
        QCOMPARE(window->title(), QStringLiteral("Teluma"));
        QTRY_COMPARE(window->opacity(), 1.0); // made opaque once the first frame was drawn
        QTRY_COMPARE(currentPage(), QStringLiteral("loginScreen"));
        QCOMPARE(env.sim.requests().size(), 0); // the panel was not contacted
        QTRY_COMPARE(text(QStringLiteral("textoSerial")), QStringLiteral("Este PC: ") + Environment::kSerial);
        QVERIFY(!visible(QStringLiteral("caixaErro")));
        QVERIFY(photo(QStringLiteral("login")));

        // Enter with a wrong password.
        QVERIFY(click(QStringLiteral("campoUtilizador")));
        type(QStringLiteral("demo"));
        QVERIFY(click(QStringLiteral("campoPassword")));
        type(QStringLiteral("errada"));
        QCOMPARE(item(QStringLiteral("campoPassword"))->property("echoMode").toInt(),
                 2); // TextInput.Password
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(text(QStringLiteral("textoErro")), QStringLiteral("Utilizador ou password errados."));
        QVERIFY(visible(QStringLiteral("caixaErro")));
        QVERIFY(item(QStringLiteral("botaoEntrar"))->isEnabled());
        QCOMPARE(item(QStringLiteral("campoUtilizador"))->property("text").toString(),
                 QStringLiteral("demo"));

        // The eye shows the password and hides it again.
        QVERIFY(click(QStringLiteral("botaoOlho")));
        QCOMPARE(item(QStringLiteral("campoPassword"))->property("echoMode").toInt(), 0); // TextInput.Normal
        QVERIFY(photo(QStringLiteral("login-erro")));
        QVERIFY(click(QStringLiteral("botaoOlho")));
        QCOMPARE(item(QStringLiteral("campoPassword"))->property("echoMode").toInt(), 2);

        // Correct it and press the button.
        QVERIFY(click(QStringLiteral("campoPassword")));
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("demo"));
        QVERIFY(env.delay(QStringLiteral("/api/v1/pc/login"), 2000));
        QVERIFY(click(QStringLiteral("botaoEntrar")));
        QTRY_COMPARE(env.requests(QStringLiteral("/api/v1/pc/login")), 2);
        // Busy: the button is disabled and spins instead of showing its label.
        QVERIFY(!item(QStringLiteral("botaoEntrar"))->isEnabled());
        QVERIFY(visible(QStringLiteral("spinner")));
        QVERIFY(!visible(QStringLiteral("caixaErro"))); // the new attempt cleared the old error
        QVERIFY(photo(QStringLiteral("login-a-entrar")));
        QTRY_COMPARE(currentPage(), QStringLiteral("homeScreen"));
        QCOMPARE(env.requests(QStringLiteral("/api/v1/pc/login")), 2);
        QVERIFY(!Gateway::forcedLogout());
    }

    void panelErrorAndRetry() {
        QVERIFY(env.fail(QStringLiteral("/api/v1/pc/hello"), 500));
        QVERIFY(startApp());
        QTRY_VERIFY(visible(QStringLiteral("vistaErro")));
        QCOMPARE(text(QStringLiteral("textoErro")), QStringLiteral("O painel respondeu 500."));
        QVERIFY(!visible(QStringLiteral("vistaLigar")));
        QVERIFY(photo(QStringLiteral("boot-erro")));

        // The panel recovers; while the new hello is out the connecting view is back.
        QVERIFY(env.sim.reset());
        QVERIFY(env.sim.addDevice(Environment::kSerial));
        QVERIFY(env.delay(QStringLiteral("/api/v1/pc/hello"), 2000));
        QVERIFY(click(QStringLiteral("botaoTentar")));
        QTRY_VERIFY(visible(QStringLiteral("vistaLigar")));
        QCOMPARE(text(QStringLiteral("textoLigar")), QStringLiteral("A ligar ao painel…"));
        QTRY_COMPARE(env.requests(QStringLiteral("/api/v1/pc/hello")), 1); // asked again
        QVERIFY(photo(QStringLiteral("boot-a-ligar")));
        QTRY_COMPARE(currentPage(), QStringLiteral("homeScreen"));
    }

    void screenUpdate_data() {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("text");
        QTest::newRow("no brand") << QString() << QStringLiteral("A atualizar o Teluma…");
        QTest::newRow("operator") << QStringLiteral("Operador TV")
                                  << QStringLiteral("A atualizar o Operador TV…");
    }
    void screenUpdate() {
        QFETCH(QString, nome);
        QFETCH(QString, text);
        if (!nome.isEmpty()) Brand::nome = nome;
        engine = std::make_unique<QQmlApplicationEngine>();
        Entry::prepareEngine(*engine);
        engine->setInitialProperties(
            Entry::initialProperties(Entry::WindowSetup{}, QStringLiteral("atualizacao")));
        engine->load(Entry::kMain);
        QCOMPARE(engine->rootObjects().size(), 1);
        window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        auto* screenRoot = find(window->contentItem(), QStringLiteral("ecraAtualizacao"));
        QVERIFY(screenRoot);
        QVERIFY(find(screenRoot, QStringLiteral("textoAtualizar")));
        QCOMPARE(find(screenRoot, QStringLiteral("textoAtualizar"))->property("text").toString(), text);
        if (nome.isEmpty()) {
            Entry::showWithFirstFrame(window);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QVERIFY(photo(QStringLiteral("atualizacao")));
        }
    }

    void wordmark() {
        // Without an operator name our own two-colour mark; with one, the name in the accent.
        QQmlEngine e;
        Entry::prepareEngine(e);
        QQmlComponent c(&e);
        c.setData("import Teluma\nBrandTitulo { tamanho: 34 }", QUrl());
        std::unique_ptr<QObject> o(c.create());
        QVERIFY2(o, qPrintable(c.errorString()));
        auto* root = qobject_cast<QQuickItem*>(o.get());
        auto* tel = find(root, QStringLiteral("marcaTel"));
        auto* nome = find(root, QStringLiteral("marcaNome"));
        QVERIFY(tel && nome);
        QVERIFY(tel->isVisible());
        QCOMPARE(nome->property("text").toString(), QStringLiteral("uma"));
        QCOMPARE(nome->property("color").value<QColor>(), Fx::accent);
        QCOMPARE(tel->property("color").value<QColor>(), QColor(Qt::white));

        Brand::nome = QStringLiteral("Operador TV");
        BrandQml::notifyAll();
        QVERIFY(!tel->isVisible());
        QCOMPARE(nome->property("text").toString(), QStringLiteral("Operador TV"));

        Fx::aplicarAcento(QColor("#C0392B")); // a new accent shows at once
        QCOMPARE(nome->property("color").value<QColor>(), QColor("#C0392B"));
    }
};

QTEST_MAIN(TestStartupUi)
#include "test_startup_ui.moc"
