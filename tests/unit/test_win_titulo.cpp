// The window title writer: finds this process's main window and retries while it is missing.
#include "services/win_titulo.h"
#include "support/services.h"

#include <memory>
#include <QQuickWindow>
#include <QTest>

namespace {
// Collects the retries instead of waiting for them, so a test can run them one by one.
struct Agenda {
    QList<int> atrasos;
    QList<std::function<void()>> tarefas;
    void instalar() {
        WinTitulo::setAgendador([this](int ms, std::function<void()> f) {
            atrasos.append(ms);
            tarefas.append(std::move(f));
        });
    }
    // Runs the waiting retries, including those they schedule, calling `antes` before each.
    void correr(const std::function<void(int)>& antes = {}) {
        for (int i = 0; i < tarefas.size(); ++i) {
            if (antes) antes(i);
            tarefas[i]();
        }
    }
};

std::unique_ptr<QQuickWindow> janelaPrincipal() {
    auto w = std::make_unique<QQuickWindow>();
    w->setObjectName(WinTitulo::kJanelaPrincipal);
    w->setTitle(QStringLiteral("teluma_pc"));
    return w;
}
} // namespace

class TstWinTitulo : public QObject {
    Q_OBJECT
  private slots:
    void init() { resetAllServices(); }
    void cleanup() { resetAllServices(); } // the real timer again for whatever runs next

    void tituloEmBrancoNaoFazNada() {
        Agenda agenda;
        agenda.instalar();
        auto w = janelaPrincipal();
        WinTitulo::definir(QStringLiteral("  \t "));
        WinTitulo::definir(QString());
        QCOMPARE(w->title(), QStringLiteral("teluma_pc"));
        QVERIFY(agenda.atrasos.isEmpty());
    }

    void escreveNaJanelaPrincipalSemRetirarEspacos() {
        Agenda agenda;
        agenda.instalar();
        auto outra = std::make_unique<QQuickWindow>(); // not the main window: left alone
        outra->setTitle(QStringLiteral("outra"));
        auto w = janelaPrincipal();
        WinTitulo::definir(QStringLiteral(" Operador TV "));
        QCOMPARE(w->title(), QStringLiteral(" Operador TV "));
        QCOMPARE(outra->title(), QStringLiteral("outra"));
        QVERIFY(agenda.atrasos.isEmpty());
    }

    void desisteAoFimDeSeisTentativas() {
        Agenda agenda;
        agenda.instalar();
        int tentativas = 1; // the first attempt happens inside definir()
        WinTitulo::definir(QStringLiteral("Teluma"));
        agenda.correr([&](int) { ++tentativas; });
        QCOMPARE(tentativas, 6);
        QCOMPARE(agenda.atrasos, (QList<int>{150, 400, 900, 2000, 4000}));
    }

    void janelaQueApareceDuranteAsTentativas() {
        Agenda agenda;
        agenda.instalar();
        std::unique_ptr<QQuickWindow> w;
        WinTitulo::definir(QStringLiteral("Operador"));
        // The window appears before the third attempt; nothing is tried after it succeeds.
        agenda.correr([&](int i) {
            if (i == 1) w = janelaPrincipal();
        });
        QVERIFY(w);
        QCOMPARE(w->title(), QStringLiteral("Operador"));
        QCOMPARE(agenda.atrasos, (QList<int>{150, 400}));
    }

    void ultimoTituloFica() {
        // Two names in a row (the saved brand, then the panel's): each runs its own attempts
        // on the real timers and the last one written stays.
        WinTitulo::definir(QStringLiteral("Antigo"));
        WinTitulo::definir(QStringLiteral("Novo"));
        auto w = janelaPrincipal();
        QTRY_COMPARE_WITH_TIMEOUT(w->title(), QStringLiteral("Novo"), 2000);
        QTest::qWait(500); // past the retry at 400 ms of both names
        QCOMPARE(w->title(), QStringLiteral("Novo"));
    }
};

QTEST_MAIN(TstWinTitulo)
#include "test_win_titulo.moc"
