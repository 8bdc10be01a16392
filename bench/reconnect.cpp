// The reconnect table's cost over many faults: one live MPEG-TS channel whose server drops
// every connection a second after it began, so the player loses the stream and opens it again
// over and over (about every nine seconds: it first plays what it was sent ahead). Prints the
// resident memory and the thread count after the first eight faults (the anchor: memory climbs
// over the first reconnects, about 10 MB each, and then stays where it is, as the allocator's
// per-thread pools of libmpv's new threads fill; measured flat from the seventh on) and after
// the last, and fails when either grew: a core, a thread or a suspended wait left behind per
// reconnect would show here.
#include "client.h"
#include "panel_sim.h"
#include "player/mpv_names.h"
#include "player/mpv_player.h"
#include "proc_stats.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

using procstats::status;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int faults =
        qEnvironmentVariableIntValue("BENCH_FAULTS") > 0 ? qEnvironmentVariableIntValue("BENCH_FAULTS") : 24;
    constexpr int kWarmUp = 8;

    PanelSim sim;
    if (!sim.start({"--max-connections", "1"})) return 2;
    QTemporaryDir tmp;
    useSimulator(sim, tmp.path());
    if (!signIn(sim)) return 2;
    MpvPlayer::extraOptions = {{mpvprop::kVo, "null"}, {mpvprop::kAo, "null"}};
    if (!sim.override({{"path", "/media/live/1040.ts"}, {"closeAfterMs", 1000}})) return 2;

    MpvPlayer player;
    player.setEndless(true);
    // Never given up: every episode here comes back.
    player.setReconnectPolicy({500, 30000, 24 * 3600 * 1000});
    int lost = 0;
    long rss0 = 0, threads0 = 0;
    QElapsedTimer t;
    t.start();
    QObject::connect(&player, &MpvPlayer::reconnectingChanged, [&] {
        if (player.reconnecting()) {
            ++lost;
            return;
        }
        if (lost == kWarmUp) {
            rss0 = status("VmRSS");
            threads0 = status("Threads");
        }
        std::printf("fault %3d back after %6.1f s: rss %ld KiB, threads %ld, streams held %d, cores %d\n",
                    lost, t.elapsed() / 1000.0, status("VmRSS"), status("Threads"), MpvPlayer::streamsHeld(),
                    MpvPlayer::liveCores());
        std::fflush(stdout);
        if (lost >= faults) app.quit();
    });
    QObject::connect(&player, &MpvPlayer::playbackStateChanged, [&] {
        if (player.failed()) {
            std::printf("the stream failed after %d faults\n", lost);
            app.exit(1);
        }
    });
    player.open(sim.baseUrl() + "/media/live/1040.ts");
    if (app.exec() != 0) return 1;

    const long rss = status("VmRSS"), threads = status("Threads");
    const QJsonObject streams = sim.streams();
    std::printf("\n%-34s %12s %12s %8s\n", "reconnect table, live TS", "memory KiB", "threads", "ratio");
    std::printf("%-34s %12ld %12ld %8s\n", qPrintable(QString("after %1 faults (anchor)").arg(kWarmUp)), rss0,
                threads0, "1.00");
    std::printf("%-34s %12ld %12ld %8.2f\n", qPrintable(QString("after %1 faults").arg(faults)), rss, threads,
                double(rss) / double(rss0));
    std::printf("streams the server refused: %d\n", streams["refusals"].toInt());
    // Flat: memory within a quarter of the anchor (allocator and cache noise), threads within a
    // few (mpv's and Qt's pools come and go).
    const bool flat = rss < rss0 * 5 / 4 && threads <= threads0 + 4 && streams["refusals"].toInt() == 0;
    std::printf("%s\n", flat ? "flat" : "GROWING");
    return flat ? 0 : 1;
}
