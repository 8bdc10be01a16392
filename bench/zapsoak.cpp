// Zapping for a long while: the full-page live player in full screen changes channel with
// PageUp every few seconds (BENCH_ZAP_SECONDS, default 3; a viewer's 10 s shortened) among
// endless MPEG-TS and HLS channels on a one-stream account, for BENCH_ZAP_MINUTES (default 8).
// Prints resident memory, threads and open descriptors after the first 20 zaps (the anchor:
// the allocator's pools and libmpv's caches fill over the first ones) and every 20 zaps after,
// and fails when memory grew by more than 20 MB or threads or descriptors kept growing: a core,
// a thread, a socket or a picture left behind per zap would show here.
#include "bench_window.h"
#include "client.h"
#include "panel_sim.h"
#include "player/mpv_player.h"
#include "player/mpv_video.h"
#include "proc_stats.h"
#include "screens/channel_list.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(TelumaPlugin)

namespace {
struct Sample {
    int zaps;
    long rss;
    long threads;
    int sockets;
    int fds;
};
Sample sample(int zaps) {
    const auto [sockets, fds] = procstats::descriptors();
    return {zaps, procstats::status("VmRSS"), procstats::status("Threads"), sockets, fds};
}
void print(const char* label, const Sample& s, const Sample& anchor) {
    std::printf("%-22s %6d %12ld %8ld %8d %8d %8.2f\n", label, s.zaps, s.rss, s.threads, s.sockets, s.fds,
                double(s.rss) / double(anchor.rss));
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    const auto setting = [](const char* name, int fallback) {
        const int v = qEnvironmentVariableIntValue(name);
        return v > 0 ? v : fallback;
    };
    const int periodS = setting("BENCH_ZAP_SECONDS", 3);
    const int minutes = setting("BENCH_ZAP_MINUTES", 8);
    constexpr int kWarmUp = 20;

    PanelSim sim;
    QTemporaryDir tmp;
    if (!sim.start()) return 2;
    useSimulator(sim, tmp.path());
    if (!signIn(sim)) return 2;
    MpvPlayer::extraOptions = {{"ao", "null"}};

    // Endless MPEG-TS channels and HLS ones, alternating; every stream prepared before.
    QList<XtItem> items;
    for (int i = 0; i < 12; ++i) {
        for (const auto& [id, ext] : {std::pair{1037 + i, "ts"}, std::pair{1020 + i, "m3u8"}}) {
            sim.get(QString("/media/live/%1.m3u8").arg(id));
            XtItem it;
            it.kind = QStringLiteral("live");
            it.id = QString::number(id);
            it.name = QStringLiteral("Canal %1").arg(id);
            it.url = sim.baseUrl() + QString("/media/live/%1.%2").arg(id).arg(ext);
            items << it;
        }
    }
    if (!sim.setMaxConnections(1)) return 2;
    ChannelListModel list;
    list.setItems(items);

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window = benchwindow::open(engine);
    QQuickItem* page = window ? benchwindow::livePlayer(engine, *window, list, items[0]) : nullptr;
    MpvVideo* video = page ? benchwindow::videoIn(page) : nullptr;
    if (!video || !QSignalSpy(video, &MpvVideo::firstImage).wait(30000)) return 2;
    QMetaObject::invokeMethod(benchwindow::named(page, "vistaLeitor"), "enterFullScreen");
    QTest::qWait(1500);

    std::printf("zapping every %d s for %d minutes (anchor after %d zaps)\n", periodS, minutes, kWarmUp);
    std::printf("%-22s %6s %12s %8s %8s %8s %8s\n", "", "zaps", "memory KiB", "threads", "sockets", "fds",
                "ratio");
    Sample anchor{}, last{};
    int zaps = 0, withoutPicture = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < qint64(minutes) * 60 * 1000) {
        QElapsedTimer t;
        t.start();
        QSignalSpy first(video, &MpvVideo::firstImage);
        QTest::keyClick(window.get(), Qt::Key_PageUp);
        if (!first.wait(30000)) ++withoutPicture;
        ++zaps;
        QTest::qWait(int(std::max<qint64>(0, periodS * 1000 - t.elapsed())));
        if (zaps == kWarmUp) {
            anchor = last = sample(zaps);
            print("anchor", anchor, anchor);
        } else if (zaps > kWarmUp && zaps % 20 == 0) {
            last = sample(zaps);
            print("", last, anchor);
        }
    }
    if (zaps <= kWarmUp) {
        std::printf("too short: %d zaps, the anchor is taken after %d\n", zaps, kWarmUp);
        return 2;
    }
    last = sample(zaps);
    print("end", last, anchor);
    const long grewKiB = last.rss - anchor.rss;
    const int refusals = sim.streams()["refusals"].toInt();
    std::printf("memory grew %+.1f MB after the anchor (goal <= 20 MB); threads %+ld, sockets %+d, "
                "descriptors %+d; %d zaps without a picture; %d streams refused\n",
                grewKiB / 1024.0, last.threads - anchor.threads, last.sockets - anchor.sockets,
                last.fds - anchor.fds, withoutPicture, refusals);
    // Flat: threads and descriptors within a few of the anchor (mpv's and Qt's pools come and go).
    const bool flat = grewKiB <= 20 * 1024 && last.threads <= anchor.threads + 4 &&
                      last.fds <= anchor.fds + 4 && withoutPicture == 0;
    std::printf("%s\n", flat ? "flat" : "GROWING");
    delete page;
    return flat ? 0 : 1;
}
