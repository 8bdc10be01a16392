// Points the client at a running simulator, and runs coroutines to completion on the test's
// event loop.
#pragma once

#include "core/config.h"
#include "core/rede.h"
#include "files.h"
#include "panel/gateway.h"
#include "panel_sim.h"
#include "services.h"

#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

template <class T> T run(QCoro::Task<T> t) {
    return QCoro::waitFor(std::move(t));
}
inline void run(QCoro::Task<void> t) {
    QCoro::waitFor(std::move(t));
}

// The machine id a test PC has unless the test picks another, and the serial it gives.
inline const QByteArray kTestMachineId = "0123456789abcdef0123456789abcdef";
inline const QString kTestSerial = QStringLiteral("WIN-0123-4567-89AB");

// Makes `folder` this test's PC and sends every request to the simulator: panel and VPN
// addresses, API key and the simulator's CA, state files under `folder`/data (LOCALAPPDATA) and
// the machine id `machineId` in `folder`/machine-id. All of it goes through the environment, so
// resetAllServices() keeps it and a program the test starts (QProcessEnvironment::
// systemEnvironment()) talks to the same simulator with the same PC.
inline void useSimulator(const PanelSim& sim, const QString& folder,
                         const QByteArray& machineId = kTestMachineId) {
    const QString idFile = writeMachineId(folder, machineId);
    qputenv("TELUMA_PANEL_URL", sim.baseUrl().toUtf8());
    qputenv("TELUMA_VPN_URL", sim.baseUrl().toUtf8());
    if (!sim.apiKey().isEmpty()) qputenv("TELUMA_API_KEY", sim.apiKey().toUtf8());
    qputenv("TELUMA_CA_FILE", sim.caFile().toUtf8());
    qputenv("TELUMA_MACHINE_ID_FILE", idFile.toUtf8());
    qputenv("LOCALAPPDATA", (folder + QStringLiteral("/data")).toUtf8());
    Config::set(Config::fromEnvironment());
    RedeImagens::install();
}

// Signs in as the demo user and waits until the sign-in's own events (sent without waiting)
// have reached the simulator, so that later request counts are not disturbed by them.
inline bool signIn(PanelSim& sim) {
    if (run(Gateway::login(QStringLiteral("demo"), QStringLiteral("demo")))) return false;
    return QTest::qWaitFor([&] { return sim.requests(QStringLiteral("/api/v1/event")).size() >= 2; }, 5000);
}

// The base of a test class whose cases share one session signed in once for the whole file: the
// simulator, the test's PC folder and the token. `startSignedIn()` goes in initTestCase(),
// `restoreSession()` in init() (after which every service is fresh and the token is back).
class SignedInFixture : public QObject {
  protected:
    PanelSim sim;
    QTemporaryDir tmp;
    QString token;

    bool startSignedIn() {
        if (!sim.start()) return false;
        useSimulator(sim, tmp.path());
        if (!signIn(sim)) return false;
        token = *Gateway::token;
        return true;
    }

    void restoreSession() {
        sim.reset();
        resetAllServices();
        Gateway::token = token;
    }
};
