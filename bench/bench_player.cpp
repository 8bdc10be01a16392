// How fast a channel starts. For each round, on streams the simulator has already prepared:
//   open   — a player page created in a window until its first frame is drawn, against the
//            mpv program opening the same stream (its own log's "first video frame ... shown"
//            time, which counts from its start-up);
//   leave  — a playing player taken out of the window (what leaving the live section does): the
//            UI thread's longest stall over the next second (goal <= 50 ms);
//   switch — the running player replaced by one for another channel (what the stage does on a
//            click) until the new first frame, against the mpv program opening that stream.
//            The simulator allows one stream at a time, as most accounts do: the old stream
//            must be closed before the new one is asked for, and the anchor runs alone.
//   zapping — the full-page live player in full screen changes channel 50 times with PageUp
//            among endless MPEG-TS and HLS channels, each from the key press to the new
//            channel's first frame, on that one-stream account whose server counts a closed
//            stream 150 ms longer (as real ones do): median against the mpv program opening the
//            same streams fresh (same run), 95th percentile, zaps that left full screen, and the
//            zaps whose first request the server refused; then 50 more on a server without
//            that lag (what the client itself costs per zap).
//   cold start — the program teluma_pc started on a known PC where it ran before until its live
//            stage shows the first frame, against the mpv program started on the same channel until its first
//            frame (both wall time from the start of the process).
// Figures are medians over the rounds, printed as ratios against the anchor of the same run.
// Needs an X display (bench/player runs it under Xvfb) and the mpv program.
#include "bench_window.h"
#include "client.h"
#include "gap_meter.h"
#include "panel_sim.h"
#include "player/mpv_player.h"
#include "player/mpv_video.h"
#include "player/player_screen.h"
#include "player/stream_slot.h"
#include "screens/channel_list.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

Q_IMPORT_QML_PLUGIN(TelumaPlugin)

namespace {

double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    if (v.isEmpty()) return 0;
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double percentile(QList<double> v, double p) {
    std::sort(v.begin(), v.end());
    if (v.isEmpty()) return 0;
    return v[std::min<qsizetype>(v.size() - 1, qsizetype(std::ceil(p * double(v.size()))) - 1)];
}

// The mpv program's own time from its start to the first frame on screen, in ms (-1 = none).
double anchorMpv(const QString& url, const QString& ca) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("mpv", {"--no-config", "--msg-time", "--msg-level=all=v", "--vo=gpu", "--gpu-api=opengl",
                    "--gpu-context=x11egl", "--ao=null", "--hwdec=no", "--tls-verify=yes",
                    "--tls-ca-file=" + ca, "--frames=1", "--geometry=1280x720", url});
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    static const QRegularExpression line(
        R"(\[\s*([0-9.]+)\]\s+\[cplayer\] first video frame after restart shown)");
    const auto m = line.match(QString::fromUtf8(p.readAll()));
    return m.hasMatch() ? m.captured(1).toDouble() * 1000.0 : -1;
}

// Wall time from starting `programa` until a line of its output matches `marca`, in ms.
double toLine(const QString& programme, const QStringList& args, const QProcessEnvironment& env,
              const QRegularExpression& mark) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(programme, args);
    double ms = -1;
    QByteArray rest;
    while (ms < 0 && t.elapsed() < 60000 && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(100);
        rest += p.readAll();
        if (QString::fromUtf8(rest).contains(mark)) ms = t.nsecsElapsed() / 1e6;
    }
    p.kill();
    p.waitForFinished();
    return ms;
}

// The start-up's milestones, as the program logs them (info lines of teluma.entry, teluma.home
// and teluma.player, the navigator's pages at debug level), in the order they happen.
struct Milestone {
    const char* label;
    const char* line;
};
const QList<Milestone> kMilestones = {
    {"entry sequence started (Qt and the engine up)", "entry started"},
    {"local state loaded", "local state loaded"},
    {"QML loaded, window created", "window created"},
    {"window's first frame (boot screen)", "window's first frame"},
    {"hello sent", "hello sent"},
    {"hello answered", "hello answered"},
    {"home screen pushed", "page \"HomeScreen\""},
    {"home screen's first frame", "home screen's first frame"},
    {"live channels loaded", "channels loaded"},
    {"stage player launched", "player launched"},
    {"stage player opening (its steps done)", "open asked"},
    {"video output ready", "video output ready"},
    {"stream asked for (loadfile)", "stream asked for"},
    {"stage's first picture", "first picture"},
};

// Starts the program and reads each milestone's time from its own log: every line carries the
// monotonic clock (Qt's "boot" time, QElapsedTimer's reference), so pipe delays do not count.
// Returns the ms from the process's start to each milestone (-1 = not seen), the last one being
// the first picture.
QList<double> startTimeline(const QString& programme, QProcessEnvironment env) {
    // BENCH_START_LOG=file: the whole log of the last start, with every request's times.
    const QString logTo = qEnvironmentVariable("BENCH_START_LOG");
    env.insert("QT_LOGGING_RULES",
               QStringLiteral("teluma.entry.info=true;teluma.home.info=true;"
                              "teluma.player.info=true;teluma.live.info=true;"
                              "teluma.navigator.debug=true") +
                   (logTo.isEmpty() ? QString() : QStringLiteral(";teluma.network.debug=true")));
    env.insert("QT_MESSAGE_PATTERN", "%{time boot} %{message}");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    const double start = double(t.msecsSinceReference());
    p.start(programme, {});
    QList<double> at(kMilestones.size(), -1);
    QByteArray rest;
    QFile log(logTo);
    if (!logTo.isEmpty()) log.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QStringList seen; // the last lines, shown when the picture never came
    static const QRegularExpression stamp(R"(^\s*([0-9]+\.[0-9]+) (.*)$)");
    while (at.last() < 0 && t.elapsed() < 60000 && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(100);
        rest += p.readAll();
        qsizetype end;
        while ((end = rest.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(rest.left(end));
            rest.remove(0, end + 1);
            seen << line;
            if (seen.size() > 8) seen.removeFirst();
            const auto m = stamp.match(line);
            if (log.isOpen())
                log.write(QByteArray::number(m.hasMatch() ? m.captured(1).toDouble() * 1000.0 - start : -1,
                                             'f', 0) +
                          ' ' + line.toUtf8() + '\n');
            if (!m.hasMatch()) continue;
            for (qsizetype i = 0; i < kMilestones.size(); ++i)
                if (at[i] < 0 && m.captured(2).contains(QLatin1String(kMilestones[i].line)))
                    at[i] = m.captured(1).toDouble() * 1000.0 - start;
        }
    }
    if (at.last() < 0)
        std::printf("no first picture within %.0f s (%s, exit %d); the program's last lines:\n  %s\n",
                    t.elapsed() / 1e3,
                    p.state() == QProcess::NotRunning
                        ? (p.exitStatus() == QProcess::CrashExit ? "crashed" : "ended")
                        : "running",
                    p.exitCode(), qPrintable(seen.join(QStringLiteral("\n  "))));
    p.kill();
    p.waitForFinished();
    return at;
}

} // namespace

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    const int rounds =
        qEnvironmentVariableIntValue("BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("BENCH_ROUNDS") : 5;

    PanelSim sim;
    QTemporaryDir tmp;
    if (!sim.start()) return 1;
    // The program started below inherits this environment: same simulator, same PC.
    useSimulator(sim, tmp.path());
    if (!signIn(sim)) return 1;
    MpvPlayer::extraOptions = {{"ao", "null"}};

    // Two channels per round; each is prepared by the simulator before anything is timed.
    QList<int> channels;
    for (int i = 0; i < 2 * rounds; ++i)
        channels << 1020 + i;
    // Endless MPEG-TS channels for the zapping round.
    QList<int> endless;
    for (int c = 1037; c <= 1048; ++c)
        endless << c;
    for (int c : channels + endless)
        sim.get(QString("/media/live/%1.m3u8").arg(c));
    auto url = [&](int c) {
        return sim.baseUrl() + QString("/media/live/%1.%2").arg(c).arg(endless.contains(c) ? "ts" : "m3u8");
    };
    // Prepared while unlimited: the preparing requests are no stream of the account.
    if (!sim.setMaxConnections(1)) return 1;

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window = benchwindow::open(engine);
    if (!window) return 1;
    QQmlComponent playerC(&engine);
    playerC.setData("import QtQuick\nimport Teluma\n"
                    "PlayerScreen { anchors.fill: parent; inline: true; live: true; title: 'Canal' }",
                    QUrl("qrc:/bench/Leitor.qml"));

    // Creates a player for `u` in the window and returns the ms until its first frame.
    QQuickItem* current = nullptr;
    auto open = [&](const QString& u, bool isSwitch) -> double {
        QElapsedTimer t;
        t.start();
        if (isSwitch && current) {
            delete current;
            current = nullptr;
        }
        auto* item = qobject_cast<QQuickItem*>(playerC.beginCreate(engine.rootContext()));
        item->setProperty("url", u);
        item->setParentItem(window->contentItem());
        playerC.completeCreate();
        MpvVideo* v = benchwindow::videoIn(item);
        QSignalSpy first(v, &MpvVideo::firstImage);
        const bool ok = first.count() > 0 || first.wait(30000);
        const double ms = t.nsecsElapsed() / 1e6;
        if (!isSwitch && current) delete current;
        current = item;
        return ok ? ms : -1;
    };

    QList<double> openNodes, openMpv, switchNodes, switchMpv, leaveGaps;
    // BENCH_COLD_ONLY=1: the cold start alone (its timeline while working on the start-up).
    const bool coldOnly = qEnvironmentVariableIntValue("BENCH_COLD_ONLY") > 0;
    for (int r = 0; r < (coldOnly ? 0 : rounds); ++r) {
        const int a = channels[2 * r], b = channels[2 * r + 1];
        // The anchor runs first on odd rounds, second on even ones, so neither side always
        // meets a colder cache.
        const bool mpvFirst = r % 2;
        // Nothing of ours holds a stream while the anchor plays (one stream per account).
        const auto alone = [&] {
            delete current;
            current = nullptr;
            (void)QTest::qWaitFor([] { return MpvPlayer::streamsHeld() == 0 && MpvPlayer::liveCores() == 0; },
                                  5000);
        };
        alone();
        if (mpvFirst) openMpv << anchorMpv(url(a), sim.caFile());
        openNodes << open(url(a), false);
        if (!mpvFirst) {
            alone();
            openMpv << anchorMpv(url(a), sim.caFile());
            open(url(a), false); // playing again before the switch
        }
        QTest::qWait(1500); // playing steadily before the switch
        switchNodes << open(url(b), true);
        QTest::qWait(1000); // playing steadily before it leaves
        {
            GapMeter gaps;
            delete current;
            current = nullptr;
            QTest::qWait(1000);
            leaveGaps << gaps.longestMs();
        }
        alone();
        switchMpv << anchorMpv(url(b), sim.caFile());
        std::printf("round %d: open %.0f ms (mpv %.0f ms), switch %.0f ms (mpv %.0f ms), leave: UI stalled "
                    "%.0f ms\n",
                    r + 1, openNodes.last(), openMpv.last(), switchNodes.last(), switchMpv.last(),
                    leaveGaps.last());
        std::fflush(stdout);
    }
    delete current;
    current = nullptr;
    (void)QTest::qWaitFor([] { return MpvPlayer::streamsHeld() == 0 && MpvPlayer::liveCores() == 0; }, 5000);

    // Zapping on the full-page player in full screen: TS and HLS channels alternate in its list.
    QList<XtItem> zapItems;
    for (int i = 0; i < endless.size(); ++i) {
        for (int c : {endless[i], channels[i % channels.size()]}) {
            XtItem it;
            it.kind = QStringLiteral("live");
            it.id = QString::number(c);
            it.name = QStringLiteral("Canal %1").arg(c);
            it.url = url(c);
            zapItems << it;
        }
    }
    ChannelListModel zapList;
    zapList.setItems(zapItems);
    // The anchor: the mpv program opening a sample of the same streams fresh, alone.
    QList<double> zapMpv;
    for (int i = 0; i < (coldOnly ? 0 : 10); ++i)
        zapMpv << anchorMpv(zapItems[i].url, sim.caFile());
    // The server lets the last anchor's stream go.
    (void)QTest::qWaitFor([&] { return sim.streams()["open"].toArray().isEmpty(); }, 5000);
    QQuickItem* page = benchwindow::livePlayer(engine, *window, zapList, zapItems[0]);
    if (!page) return 1;
    QQuickItem* vista = benchwindow::named(page, "vistaLeitor");
    MpvVideo* zapVideo = benchwindow::videoIn(page);
    {
        QSignalSpy first(zapVideo, &MpvVideo::firstImage);
        if (!first.wait(30000)) return 1;
    }
    QMetaObject::invokeMethod(vista, "enterFullScreen");
    QTest::qWait(1500);
    const auto fullScreen = [&] {
        return vista->property("fullScreen").toBool() && window->visibility() == QWindow::FullScreen;
    };
    // 50 zaps on a server that counts a closed stream `lagMs` longer.
    struct ZapRun {
        QList<double> ms;
        int leftFullScreen = 0, refusedFirst = 0, refusedAll = 0, learned = 0;
    };
    const auto zapRun = [&](int lagMs) -> std::optional<ZapRun> {
        if (!sim.setReleaseLag(lagMs)) return std::nullopt;
        StreamSlot::forgetLags();
        ZapRun run;
        for (int i = 0; i < (coldOnly ? 0 : 50); ++i) {
            const int refusedBefore = sim.streams()["refusals"].toInt();
            QSignalSpy first(zapVideo, &MpvVideo::firstImage);
            QElapsedTimer t;
            t.start();
            QTest::keyClick(window.get(), Qt::Key_PageUp);
            const bool ok = first.wait(30000);
            run.ms << (ok ? t.nsecsElapsed() / 1e6 : -1);
            if (!fullScreen()) ++run.leftFullScreen;
            const int refusedNow = sim.streams()["refusals"].toInt() - refusedBefore;
            run.refusedAll += refusedNow;
            if (refusedNow > 0) ++run.refusedFirst;
            std::printf("zap %2d (lag %d ms): %.0f ms%s\n", i + 1, lagMs, run.ms.last(),
                        refusedNow ? " (refused first, retried)" : "");
            std::fflush(stdout);
            QTest::qWait(300); // a glance at the channel before the next press
        }
        run.learned = StreamSlot::learnedLag(zapItems[0].url);
        return run;
    };
    const std::optional<ZapRun> lagged = zapRun(150);
    // The same on a server that lets a stream go the moment it closes: what the client itself
    // costs per zap.
    const std::optional<ZapRun> prompt = lagged ? zapRun(0) : std::nullopt;
    if (!prompt) return 1;
    QMetaObject::invokeMethod(vista, "leaveFullScreen");
    delete page;
    if (!sim.setReleaseLag(0)) return 1;

    // Cold start of the whole program on a PC the panel knows (no sign-in screen) and where the
    // client ran before (its state on disk: the brand and its logo, the last channel, the
    // volume), to the stage playing that channel; the stage's stream was prepared before. A
    // first start, not measured, leaves that state.
    QList<double> startupNodes, startupMpv;
    QList<QList<double>> milestones(kMilestones.size());
    const QString teluma = QCoreApplication::applicationDirPath() + "/../host/teluma_pc";
    sim.get("/media/live/1001.m3u8");
    QTemporaryDir data;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LOCALAPPDATA", data.path());
    env.insert("QT_QPA_PLATFORM", "xcb");
    sim.addDevice(Gateway::sn.value_or(QString()));
    if (startTimeline(teluma, env).last() < 0) return 1;
    for (int r = 0; r < rounds; ++r) {
        const QList<double> at = startTimeline(teluma, env);
        startupNodes << at.last();
        for (qsizetype i = 0; i < at.size(); ++i)
            milestones[i] << at[i];
        startupMpv << toLine("mpv",
                             {"--no-config", "--msg-level=all=v", "--vo=gpu", "--gpu-api=opengl",
                              "--gpu-context=x11egl", "--ao=null", "--hwdec=no", "--tls-verify=yes",
                              "--tls-ca-file=" + sim.caFile(), "--geometry=1280x720", url(1001)},
                             env, QRegularExpression("first video frame after restart shown"));
        std::printf(
            "round %d: cold start to a playing stage %.0f ms (mpv program to its first frame %.0f ms)\n",
            r + 1, startupNodes.last(), startupMpv.last());
        std::fflush(stdout);
    }

    const double an = median(openNodes), am = median(openMpv), tn = median(switchNodes),
                 tm = median(switchMpv);
    if (!coldOnly) {
        std::printf(
            "\nfirst frame, new player:   %.0f ms  vs mpv program %.0f ms  ratio %.2fx  (goal <= 1.2x)\n", an,
            am, an / am);
        std::printf(
            "first frame after switch:  %.0f ms  vs mpv program %.0f ms  ratio %.2fx  (goal <= 0.8x)\n", tn,
            tm, tn / tm);
        std::printf("leaving a playing player: the UI thread's longest stall %.0f ms  (goal <= 50 ms)\n",
                    median(leaveGaps));
        const double za = median(zapMpv);
        for (const auto& [run, lag] : {std::pair{&*lagged, 150}, std::pair{&*prompt, 0}}) {
            const double zm = median(run->ms);
            std::printf(
                "zap on the full-page player (full screen, one stream, server lag %d ms), key to first "
                "frame:\n"
                "  median %.0f ms  vs mpv program opening the same streams fresh %.0f ms  ratio %.2fx  (goal "
                "<= 0.8x)\n"
                "  95th percentile %.0f ms  (goal <= 1200 ms)\n"
                "  %d of 50 left full screen (goal 0); %d of 50 refused at first (goal <= 1; %d refusals in "
                "all); %lld without a picture; lag learned %d ms\n",
                lag, zm, za, zm / za, percentile(run->ms, 0.95), run->leftFullScreen, run->refusedFirst,
                run->refusedAll, static_cast<long long>(std::count(run->ms.begin(), run->ms.end(), -1.0)),
                run->learned);
        }
    }
    const double cn = median(startupNodes), cm = median(startupMpv);
    std::printf("cold start to playing stage: %.0f ms  vs mpv program %.0f ms  ratio %.2fx  (goal <= 1.5x)\n",
                cn, cm, cn / cm);
    std::printf("cold start timeline (median ms from the process's start; the step's own share):\n");
    double previous = 0;
    for (qsizetype i = 0; i < kMilestones.size(); ++i) {
        const double m = median(milestones[i]);
        std::printf("  %7.0f  (+%5.0f)  %s\n", m, m - previous, kMilestones[i].label);
        previous = m;
    }
    return 0;
}
