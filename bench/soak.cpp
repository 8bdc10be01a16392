// Soak run of the home screen's recurring work against the simulator: the heartbeat loop (with
// its silent hello every 40th beat) and the sports refresh, on shortened periods, for several
// minutes. Prints memory, requests per 15 s window (a duplicated timer would raise it), open
// sockets and descriptors, and fails when any of them keeps growing.
#include "client.h"
#include "panel_sim.h"
#include "proc_stats.h"
#include "screens/home_screen.h"
#include "screens/sports.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int minutes =
        qEnvironmentVariableIntValue("SOAK_MINUTES") > 0 ? qEnvironmentVariableIntValue("SOAK_MINUTES") : 3;

    PanelSim sim;
    if (!sim.start()) return 2;
    QTemporaryDir tmp;
    useSimulator(sim, tmp.path());
    if (!signIn(sim)) return 2;

    QObject owner;
    auto* home = new HomeScreenState(&owner);
    home->leave = [] {};
    home->setPeriodMs(25); // 45 s in the product
    auto* sports = new SportsState(&owner);
    sports->setPeriodMs(100); // 60 s in the product
    home->iniciarSessao();
    sports->launch();

    // A timer started twice would show as more requests in the same window, so the number of
    // heartbeats and sports requests per window stands for the number of live timers.
    struct Sample {
        long rss;
        int timers;
        int sockets;
        int fds;
    };
    auto sample = [&] {
        const auto [sockets, fds] = procstats::descriptors();
        const int beats =
            int(sim.requests("/api/v1/heartbeat").size() + sim.requests("/api/v1/sports").size());
        return Sample{procstats::status("VmRSS"), beats, sockets, fds};
    };
    // Let caches and connection pools settle before the first sample.
    QTest::qWait(20000);
    sim.reset();
    sim.addDevice(*Gateway::sn);
    QTest::qWait(15000);
    const Sample first = sample();
    sim.reset();
    sim.addDevice(*Gateway::sn);
    QElapsedTimer clock;
    clock.start();
    Sample last = first;
    while (clock.elapsed() < qint64(minutes) * 60 * 1000) {
        QTest::qWait(15000);
        last = sample();
        std::printf("soak %3llds: rss %ld KiB, requests in the window %d, sockets %d, descriptors %d\n",
                    clock.elapsed() / 1000, last.rss, last.timers, last.sockets, last.fds);
        std::fflush(stdout);
        sim.reset(); // the simulator's own request log must not grow without bound either
        sim.addDevice(*Gateway::sn);
    }
    const long grow = last.rss - first.rss;
    std::printf("soak: rss %ld -> %ld KiB (%+ld), requests per window %d -> %d, sockets %d -> %d, "
                "descriptors %d -> %d\n",
                first.rss, last.rss, grow, first.timers, last.timers, first.sockets, last.sockets, first.fds,
                last.fds);
    const bool ok = grow < 8 * 1024 && last.timers <= first.timers * 12 / 10 &&
                    last.sockets <= first.sockets + 2 && last.fds <= first.fds + 2;
    std::printf("soak: %s\n", ok ? "no growth" : "GROWTH");
    delete home;
    delete sports;
    return ok ? 0 : 1;
}
