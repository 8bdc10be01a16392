// The real program's window brought to the home screen against the simulator, for the screen
// tests: a fresh data directory and a known PC before each test, the real start-up, finding
// items by objectName on the current page, clicks, and pictures when TELUMA_SCREENSHOTS names a
// folder (see scripts/screenshots).
#pragma once

#include "client.h"
#include "finders.h"
#include "panel/gateway.h"
#include "panel_sim.h"
#include "services.h"
#include "shell/entry.h"

#include <memory>
#include <qcoro/qcorotask.h>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

struct JanelaHome {
    PanelSim& sim;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* janela = nullptr;

    explicit JanelaHome(PanelSim& s) : sim(s) {}

    // Before each test: its own data directory and machine id, the client pointed at the
    // simulator, fresh services, and this PC known to the panel.
    void preparar() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        useSimulator(sim, dir->path(), "00112233445566778899aabbccddeeff");
        resetAllServices();
        QVERIFY(sim.reset());
        QVERIFY(sim.addDevice(QCoro::waitFor(Gateway::deviceSn())));
    }

    // After each test: the window closed and every service (the brand included) as new.
    void fechar() {
        engine.reset();
        janela = nullptr;
        resetAllServices();
    }

    // The real start-up with this PC known to the panel: boot, hello, home screen.
    bool arrancar() {
        engine = std::make_unique<QQmlApplicationEngine>();
        janela = QCoro::waitFor(Entrada::executar(*engine, Entrada::Janela{}));
        if (!janela) return false;
        Entrada::mostrarComPrimeiroFrame(janela);
        if (!QTest::qWaitForWindowExposed(janela)) return false;
        return QTest::qWaitFor([this] { return paginaAtual() == QLatin1String("homeScreen"); }, 15000);
    }

    QQuickItem* pilha() { return procurar(janela->contentItem(), QStringLiteral("pilha")); }

    QString paginaAtual() {
        auto* p = pilha();
        if (!p || p->property("busy").toBool()) return QString();
        auto* atual = p->property("currentItem").value<QQuickItem*>();
        return atual ? atual->objectName() : QString();
    }

    // An item of the current page.
    QQuickItem* item(const QString& nome) {
        auto* p = pilha();
        return procurar(p ? p->property("currentItem").value<QQuickItem*>() : nullptr, nome);
    }

    static QString texto(QQuickItem* i) {
        return i ? i->property("text").toString() : QStringLiteral("<none>");
    }

    void clicar(QQuickItem* i) {
        QVERIFY(i);
        QVERIFY(i->isVisible());
        const QPoint centro = i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint();
        QTest::mouseClick(janela, Qt::LeftButton, {}, centro);
    }

    void foto(const QString& nome, QSize tamanho = QSize(1280, 720)) {
        const QString pasta = qEnvironmentVariable("TELUMA_SCREENSHOTS");
        if (pasta.isEmpty()) return;
        janela->resize(tamanho);
        QTest::mouseMove(janela, QPoint(tamanho.width() - 2, tamanho.height() - 2));
        QTest::qWait(1200); // layouts, transitions and images settle
        QVERIFY(janela->grabWindow().save(pasta + QLatin1Char('/') + nome + QStringLiteral(".png")));
    }
};
