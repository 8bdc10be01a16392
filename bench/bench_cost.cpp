// What the client costs while it only shows something, measured on the whole process in the same
// X server as the anchor:
//   idle       — "Direto" with the stage stopped and "Resultados", nothing playing: CPU as a
//                share of one core over a few seconds (goal: at most 3 %);
//   previewing — the stage playing a live channel, and the full-page player playing it: CPU and
//                resident memory against the mpv program playing the same stream at the same
//                picture size, both measured over the same span (goal: at most 1.3x each).
// BENCH_PROBE=name,name… also measures the stopped stage with each named item hidden in turn,
// to find what a frame costs. The panel simulator runs in its own process and is not counted. Needs an X
// display (bench/cost runs it under Xvfb) and the mpv program.
#include "home_window.h"
#include "panel_sim.h"
#include "player/mpv_player.h"
#include "player/mpv_video.h"
#include "screens/home_screen.h"
#include "services/user_presence.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(TelumaPlugin)

namespace {

// CPU seconds (user + system) a process has used so far, from /proc.
double cpuSeconds(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray s = f.readAll();
    // Fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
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
    double cores = 0; // CPU seconds per wall second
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
    const double before = cpuSeconds(pid);
    QElapsedTimer t;
    t.start();
    QTest::qWait(ms);
    const double s = t.nsecsElapsed() / 1e9;
    QObject::disconnect(counting);
    return {(cpuSeconds(pid) - before) / s, rssMb(pid), frames / s};
}

// The mpv program playing `url` in a window of `size`, measured after the same settling time.
Cost anchorMpv(const QString& url, const QString& ca, QSize size, int settleMs, int ms) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start("mpv", {"--no-config", "--really-quiet", "--vo=gpu", "--gpu-api=opengl", "--gpu-context=x11egl",
                    "--ao=null", "--hwdec=no", "--tls-verify=yes", "--tls-ca-file=" + ca,
                    QStringLiteral("--geometry=%1x%2").arg(size.width()).arg(size.height()), url});
    if (!p.waitForStarted()) return {-1, -1};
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
        w.prepare();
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

        // Stopped: nothing plays; the selected row keeps its pulsing live dot.
        w.click(w.item(QStringLiteral("botaoParar")));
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
        w.click(w.item(QStringLiteral("rail4")));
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
        std::fflush(stdout);
    }

    void cleanupTestCase() { w.dismiss(); }
};

QTEST_MAIN(BenchCost)
#include "bench_cost.moc"
