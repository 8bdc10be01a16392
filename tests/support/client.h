// Points the client at a running simulator for an integration test, and runs coroutines to
// completion on the test's event loop.
#pragma once

#include "core/config.h"
#include "panel/gateway.h"
#include "panel_sim.h"
#include "core/rede.h"
#include "ficheiros.h"

#include <QTest>
#include <qcoro/qcorotask.h>

template <class T> T run(QCoro::Task<T> t) { return QCoro::waitFor(std::move(t)); }
inline void run(QCoro::Task<void> t) { QCoro::waitFor(std::move(t)); }

// Trust the simulator, send every panel request to it, keep state files under `dataRoot`.
inline void useSimulator(const PanelSim& sim, const QString& dataRoot, const QString& machineIdFile = {}) {
    Config c = Config::fromEnvironment();
    c.panelUrl = sim.baseUrl();
    c.caFile = sim.caFile();
    if (!machineIdFile.isEmpty()) c.machineIdFile = machineIdFile;
    Config::set(c);
    RedeImagens::install();
    qputenv("LOCALAPPDATA", dataRoot.toUtf8());
}

// Signs in as the demo user and waits until the sign-in's own events (sent without waiting)
// have reached the simulator, so that later request counts are not disturbed by them.
inline bool signIn(PanelSim& sim) {
    if (run(Gateway::login(QStringLiteral("demo"), QStringLiteral("demo")))) return false;
    return QTest::qWaitFor([&] { return sim.requests(QStringLiteral("/api/v1/event")).size() >= 2; }, 5000);
}
