// What the client costs while it only shows something, measured on the whole process in the same
// X server as the anchor:
//   idle       — "Direto" with the stage stopped and "Resultados", nothing playing: CPU as a
//                share of one core over a few seconds (goal: at most 3 %);
//   previewing — the stage playing a live channel, and the full-page player playing it: CPU (in
//                all, and without the software rasteriser's llvmpipe threads on either side) and
//                resident memory against the mpv program playing the same stream at the same
//                picture size, both measured over the same span (goal: at most 1.3x each).
// BENCH_THREADS=1 prints each span's processor time by thread name as it is measured.
// BENCH_PROBE=name,name… also measures the stopped stage with each named item hidden in turn,
// to find what a frame costs. The panel simulator runs in its own process and is not counted. Needs an X
// display (bench/cost runs it under Xvfb) and the mpv program.
#include "home_window.h"
#include "panel_sim.h"
#include "player/mpv_player.h"
#include "player/mpv_video.h"
#include "screens/home_screen.h"
#include "services/user_presence.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QProcess>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(TelumaPlugin)

namespace {

// CPU seconds (user + system) from a /proc stat file (a process's or one thread's).
double cpuSecondsIn(const QString& statFile) {
    QFile f(statFile);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray s = f.readAll();
    // Fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

// What a process has used so far: in all, and per thread of the software rasteriser (Mesa's
// llvmpipe draws every frame on the processor where a PC would have a graphics card do it).
struct CpuSample {
    double total = -1;
    QHash<QString, double> raster;  // thread id -> CPU seconds
    QHash<QString, double> threads; // thread id -> CPU seconds, every thread (BENCH_THREADS)
    QHash<QString, QString> names;  // thread id -> its name
};

const bool perThread = qEnvironmentVariableIntValue("BENCH_THREADS") > 0;

CpuSample sampleCpu(qint64 pid) {
    CpuSample c;
    c.total = cpuSecondsIn(QStringLiteral("/proc/%1/stat").arg(pid));
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + '/' + tid + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly)) continue;
        const QByteArray name = comm.readAll().trimmed();
        const bool raster = name.startsWith("llvmpipe-");
        if (!raster && !perThread) continue;
        const double seconds = cpuSecondsIn(tasks + '/' + tid + QStringLiteral("/stat"));
        if (raster) c.raster.insert(tid, seconds);
        if (perThread) {
            c.threads.insert(tid, seconds);
            c.names.insert(tid, raster ? QStringLiteral("llvmpipe-*") : QString::fromUtf8(name));
        }
    }
    return c;
}

// The rasteriser's share between two samples (its threads live as long as their GL screen).
double rasterSeconds(const CpuSample& before, const CpuSample& after) {
    double s = 0;
    for (auto it = after.raster.cbegin(); it != after.raster.cend(); ++it)
        s += it.value() - before.raster.value(it.key(), 0);
    return s;
}

// BENCH_THREADS=1: where a span's processor time went, by thread name (the rasteriser's summed).
void printThreads(const CpuSample& before, const CpuSample& after, double span) {
    QHash<QString, double> byName;
    for (auto it = after.threads.cbegin(); it != after.threads.cend(); ++it)
        byName[after.names.value(it.key())] += it.value() - before.threads.value(it.key(), 0);
    QList<std::pair<double, QString>> rows;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        if (it.value() > 0) rows.append({it.value() / span, it.key()});
    std::sort(rows.begin(), rows.end(), std::greater<>());
    std::printf("  threads:");
    for (const auto& [cores, name] : rows)
        std::printf(" %s %.3f;", qPrintable(name), cores);
    std::printf("\n");
}

// Resident memory in MB.
double rssMb(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

struct Cost {
    double cores = 0;         // CPU seconds per wall second
    double coresNoRaster = 0; // the same without the software rasteriser's threads
    double mb = 0;
    double fps = 0; // frames the window drew per second (the client only)
};

QQuickWindow* measuredWindow = nullptr;

// The cost of `pid` over `ms` of wall time, the event loop running meanwhile.
Cost measure(qint64 pid, int ms) {
    int frames = 0;
    QMetaObject::Connection counting;
    if (measuredWindow && pid == QCoreApplication::applicationPid())
        counting = QObject::connect(measuredWindow, &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    const CpuSample before = sampleCpu(pid);
    QElapsedTimer t;
    t.start();
    QTest::qWait(ms);
    const double s = t.nsecsElapsed() / 1e9;
    const CpuSample after = sampleCpu(pid);
    QObject::disconnect(counting);
    const double all = after.total - before.total;
    if (perThread) printThreads(before, after, s);
    return {all / s, (all - rasterSeconds(before, after)) / s, rssMb(pid), frames / s};
}

// The mpv program playing `url` in a window of `size`, measured after the same settling time
// (`extra`: further options of the program).
Cost anchorMpv(const QString& url, const QString& ca, QSize size, int settleMs, int ms,
               const QStringList& extra = {}) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start("mpv", QStringList{"--no-config", "--really-quiet", "--vo=gpu", "--gpu-api=opengl",
                               "--gpu-context=x11egl", "--ao=null", "--hwdec=no", "--tls-verify=yes",
                               "--tls-ca-file=" + ca,
                               QStringLiteral("--geometry=%1x%2").arg(size.width()).arg(size.height())} +
                       extra + QStringList{url});
    if (!p.waitForStarted()) return {-1, -1, -1};
    QTest::qWait(settleMs);
    const Cost c = measure(p.processId(), ms);
    p.terminate();
    if (!p.waitForFinished(5000)) p.kill();
    return c;
}

} // namespace

class BenchCost : public QObject {
    Q_OBJECT
    PanelSim sim;
    HomeWindow w{sim};
    const int spanMs = qEnvironmentVariableIntValue("BENCH_SPAN_MS") > 0
                           ? qEnvironmentVariableIntValue("BENCH_SPAN_MS")
                           : 8000;
    const int settleMs = 3000;

    QQuickItem* stagePlayer() { return w.item(QStringLiteral("leitorPalco")); }

  private slots:
    void initTestCase() {
        QVERIFY(sim.start());
        MpvPlayer::extraOptions = {{"ao", "null"}};
        UserPresence::awayAfterMs = 5000;
        QVERIFY(w.prepare());
        QVERIFY(w.startApp());
        w.window->resize(1280, 720);
        measuredWindow = w.window;
        QTRY_VERIFY_WITH_TIMEOUT(stagePlayer(), 15000);
    }

    void costs() {
        const qint64 self = QCoreApplication::applicationPid();
        QQuickItem* p = stagePlayer();
        MpvVideo* video = p->findChild<MpvVideo*>();
        QVERIFY(video);
        const QString url = p->property("url").toString();
        QTest::mouseMove(w.window, QPoint(1278, 718)); // no hover state anywhere
        QTest::qWait(settleMs);

        // The stage previewing the first channel, against the mpv program at the picture's size.
        const QSize stageSize(qRound(video->width()), qRound(video->height()));
        const Cost stage = measure(self, spanMs);
        const Cost stageMpv = anchorMpv(url, sim.caFile(), stageSize, settleMs, spanMs);
        // The player deinterlaces every live channel (a field-rate filter, so twice the pictures
        // of a progressive stream): the mpv program doing the same is the like-for-like anchor.
        const QStringList deint{"--deinterlace=yes"};
        const Cost stageMpvDeint = anchorMpv(url, sim.caFile(), stageSize, settleMs, spanMs, deint);

        // Stopped: nothing plays; the selected row keeps its pulsing live dot.
        QVERIFY(w.click(w.item(QStringLiteral("botaoParar"))));
        QTRY_VERIFY(!stagePlayer());
        QTest::mouseMove(w.window, QPoint(1278, 718));
        QTest::qWait(settleMs);
        const Cost stopped = measure(self, spanMs);
        for (const QString& name : qEnvironmentVariable("BENCH_PROBE").split(',', Qt::SkipEmptyParts)) {
            QQuickItem* it = w.item(name);
            if (!it) {
                std::printf("probe %s: none\n", qPrintable(name));
                continue;
            }
            it->setVisible(false);
            QTest::qWait(500);
            const Cost c = measure(self, spanMs);
            it->setVisible(true);
            std::printf("probe without %s: %.1f %% at %.1f fps = %.1f ms/frame\n", qPrintable(name),
                        c.cores * 100, c.fps, c.cores * 1000 / std::max(0.1, c.fps));
        }

        // The same, with nobody at the window: the pulses rest.
        QTest::qWait(UserPresence::awayAfterMs + 500);
        const Cost away = measure(self, spanMs);

        // "Resultados".
        QVERIFY(w.click(w.item(QStringLiteral("rail4"))));
        QTRY_VERIFY(w.item(QStringLiteral("listaJogos")) &&
                    w.item(QStringLiteral("listaJogos"))->isVisible());
        QTest::mouseMove(w.window, QPoint(1278, 718));
        QTest::qWait(settleMs);
        const Cost sports = measure(self, spanMs);

        // The full-page player on the same channel, at the window's size.
        auto* home = w.item(QStringLiteral("homeScreen"))->findChild<HomeScreenState*>();
        QVERIFY(home && home->navigator());
        home->navigator()->push("PlayerScreen", {{"title", "Canal"}, {"url", url}, {"live", true}});
        QTRY_COMPARE_WITH_TIMEOUT(w.currentPage(), QStringLiteral("playerScreen"), 15000);
        auto* pageVideo = qobject_cast<MpvVideo*>(w.item(QStringLiteral("video")));
        QVERIFY(pageVideo);
        QTRY_VERIFY_WITH_TIMEOUT(pageVideo->withImage(), 20000);
        QTest::mouseMove(w.window, QPoint(1278, 718));
        QTest::qWait(settleMs + 3000); // the controls hide after 3 s of no movement
        const Cost page = measure(self, spanMs);
        const Cost pageMpv = anchorMpv(url, sim.caFile(), w.window->size(), settleMs, spanMs);
        const Cost pageMpvDeint = anchorMpv(url, sim.caFile(), w.window->size(), settleMs, spanMs, deint);

        std::printf("\nidle, \"Direto\" with the stage stopped, nobody at the window: %5.1f %% of a core, "
                    "%.1f frames/s  (goal <= 3 %%)\n",
                    away.cores * 100, away.fps);
        std::printf("idle, \"Direto\" with the stage stopped, pointer just moved: %5.1f %% of a core, %.1f "
                    "frames/s (%.1f ms a frame)\n",
                    stopped.cores * 100, stopped.fps, stopped.cores * 1000 / std::max(0.1, stopped.fps));
        std::printf(
            "idle, \"Resultados\":                  %5.1f %% of a core, %.1f frames/s  (goal <= 3 %%)\n",
            sports.cores * 100, sports.fps);
        const auto row = [](const char* what, Cost c, Cost m) {
            std::printf("%s CPU %.2f cores vs mpv program %.2f: %.2fx; RSS %.0f MB vs %.0f MB: %.2fx"
                        "  (goal <= 1.3x each; %.1f frames/s)\n",
                        what, c.cores, m.cores, c.cores / m.cores, c.mb, m.mb, c.mb / m.mb, c.fps);
        };
        row("stage preview (picture size):", stage, stageMpv);
        row("full-page player (1280x720): ", page, pageMpv);
        // What a PC with any graphics card spends on the processor: both sides without the
        // software rasteriser's threads.
        const auto noRaster = [](const char* what, Cost c, Cost m) {
            std::printf("%s CPU %.2f cores vs mpv program %.2f: %.2fx  (goal <= 1.3x)\n", what,
                        c.coresNoRaster, m.coresNoRaster, c.coresNoRaster / m.coresNoRaster);
        };
        std::printf("without the software rasteriser's threads (llvmpipe-*):\n");
        noRaster("stage preview (picture size):", stage, stageMpv);
        noRaster("full-page player (1280x720): ", page, pageMpv);
        std::printf("against the mpv program deinterlacing as the player does (--deinterlace=yes):\n");
        row("stage preview (picture size):", stage, stageMpvDeint);
        row("full-page player (1280x720): ", page, pageMpvDeint);
        noRaster("stage preview, no llvmpipe: ", stage, stageMpvDeint);
        noRaster("full page, no llvmpipe:     ", page, pageMpvDeint);
        std::fflush(stdout);
    }

    void cleanupTestCase() { w.dismiss(); }
};

QTEST_MAIN(BenchCost)
#include "bench_cost.moc"
