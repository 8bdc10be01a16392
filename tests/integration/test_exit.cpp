// What the process leaves running once its application object is gone. The panel routes keep
// their network managers for the whole process, and each manager runs its connections on a
// thread of its own; one that was still running when the application object went woke up in
// the middle of Qt's teardown, as the server closed its idle connection, and crashed the program
// on its way out. So: requests on several routes, their connections left open and idle, the
// application object destroyed, and then no network thread may be left.
#include "client.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv) {
    int during = 0;
    bool answered = true;
    {
        QCoreApplication app(argc, argv);
        PanelSim sim;
        QTemporaryDir tmp;
        if (!sim.start() || !tmp.isValid()) {
            std::puts("test_exit: the simulator did not start");
            return 1;
        }
        useSimulator(sim, tmp.path());
        for (const char* route : {"first", "second", "third"}) {
            HttpRequest req;
            req.url = QUrl(sim.baseUrl() + QStringLiteral("/api/v1/config"));
            req.route = route;
            answered = run(RedeImagens::send(req)).status > 0 && answered;
        }
        during = RedeImagens::networkThreads();
        // The simulator stops first, as in every test program: its connections close while the
        // client's threads still hold them.
    }
    // Gone for good, not only out of their event loops: the application object's teardown waits
    // until the system no longer lists them (a thread still ending loses what OpenSSL kept
    // for it to the process's exit).
    const int after = RedeImagens::networkThreads();
    std::printf("test_exit: %d network threads while requests ran, %d after the application\n", during,
                after);
    const bool ok = answered && during > 0 && after == 0;
    std::printf("%d passed, %d failed\n", ok ? 1 : 0, ok ? 0 : 1);
    return ok ? 0 : 1;
}
