// The window title writer: finds this process's main window and retries while it is missing.
#include "services/win_titulo.h"
#include "support/services.h"

#include <QQuickWindow>
#include <QTest>
#include <memory>

namespace {
// Collects the retries instead of waiting for them, so a test can run them one by one.
struct Agenda {
    QList<int> delays;
    QList<std::function<void()>> tasks;
    void instalar() {
        WinTitulo::setScheduler([this](int ms, std::function<void()> f) {
            delays.append(ms);
            tasks.append(std::move(f));
        });
    }
    // Runs the waiting retries, including those they schedule, calling `antes` before each.
    void run(const std::function<void(int)>& before = {}) {
        for (int i = 0; i < tasks.size(); ++i) {
            if (before) before(i);
            tasks[i]();
        }
    }
};

std::unique_ptr<QQuickWindow> mainWindow() {
    auto w = std::make_unique<QQuickWindow>();
    w->setObjectName(WinTitulo::kMainWindow);
    w->setTitle(QStringLiteral("teluma_pc"));
    return w;
}
} // namespace

class TstWinTitle : public QObject {
    Q_OBJECT
  private slots:
    void init() { resetAllServices(); }
    void cleanup() { resetAllServices(); } // the real timer again for whatever runs next

    void blankTitleDoesNothing() {
        Agenda agenda;
        agenda.instalar();
        auto w = mainWindow();
        WinTitulo::definir(QStringLiteral("  \t "));
        WinTitulo::definir(QString());
        QCOMPARE(w->title(), QStringLiteral("teluma_pc"));
        QVERIFY(agenda.delays.isEmpty());
    }

    void writesMainWindowTitleUntrimmed() {
        Agenda agenda;
        agenda.instalar();
        auto other = std::make_unique<QQuickWindow>(); // not the main window: left alone
        other->setTitle(QStringLiteral("outra"));
        auto w = mainWindow();
        WinTitulo::definir(QStringLiteral(" Operador TV "));
        QCOMPARE(w->title(), QStringLiteral(" Operador TV "));
        QCOMPARE(other->title(), QStringLiteral("outra"));
        QVERIFY(agenda.delays.isEmpty());
    }

    void givesUpAfterSixAttempts() {
        Agenda agenda;
        agenda.instalar();
        int tentativas = 1; // the first attempt happens inside definir()
        WinTitulo::definir(QStringLiteral("Teluma"));
        agenda.run([&](int) { ++tentativas; });
        QCOMPARE(tentativas, 6);
        QCOMPARE(agenda.delays, (QList<int>{150, 400, 900, 2000, 4000}));
    }

    void windowAppearingDuringRetries() {
        Agenda agenda;
        agenda.instalar();
        std::unique_ptr<QQuickWindow> w;
        WinTitulo::definir(QStringLiteral("Operador"));
        // The window appears before the third attempt; nothing is tried after it succeeds.
        agenda.run([&](int i) {
            if (i == 1) w = mainWindow();
        });
        QVERIFY(w);
        QCOMPARE(w->title(), QStringLiteral("Operador"));
        QCOMPARE(agenda.delays, (QList<int>{150, 400}));
    }

    void lastTitleStays() {
        // Two names in a row (the saved brand, then the panel's): each runs its own attempts
        // on the real timers and the last one written stays.
        WinTitulo::definir(QStringLiteral("Antigo"));
        WinTitulo::definir(QStringLiteral("Novo"));
        auto w = mainWindow();
        QTRY_COMPARE_WITH_TIMEOUT(w->title(), QStringLiteral("Novo"), 2000);
        QTest::qWait(500); // past the retry at 400 ms of both names
        QCOMPARE(w->title(), QStringLiteral("Novo"));
    }
};

QTEST_MAIN(TstWinTitle)
#include "test_win_titulo.moc"
