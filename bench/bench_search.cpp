// Search at catalogue scale, drawn for real: the simulator at 10 000 channels, 168 000 movies and
// 20 000 series, the real program's search page, and words typed into its field key by key. For
// every keystroke it measures the UI thread's processor time from the key until the frame that
// shows that text's results (the UI thread hands the match to a worker and swaps the rows in
// when they come), the time until the results are ready, and the longest wall-clock stall; it
// reports the median and the 99th percentile against a plain scan of the same texts over the
// same names in the same run: the names as QStrings, each compared case-insensitively with the
// text on the UI thread, stopping at 40 per kind as the page does. Then a fast burst of typing
// in which no answer for an older text may be shown after a newer one.
//
//   bench/search   (runs it under Xvfb when no display is set)
#include "gap_meter.h"
#include "redraw_anchor.h"

#include "client.h"
#include "home_window.h"
#include "panel_sim.h"
#include "player/mpv_player.h"
#include "screens/search.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <vector>

Q_IMPORT_QML_PLUGIN(TelumaPlugin)

namespace {

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

void key(QQuickWindow* w, QChar c) {
    if (c == QLatin1Char('\b'))
        QTest::keyClick(w, Qt::Key_Backspace);
    else
        QTest::keyClick(w, c.toLatin1());
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    MpvPlayer::extraOptions = {{"ao", "null"}};
    PanelSim sim;
    if (!sim.start({"--scale-movies", "168000", "--scale-series", "20000", "--scale-channels", "10000"}))
        return 1;
    HomeWindow w{sim};
    w.prepare();
    if (!w.startApp()) return 1;
    w.window->resize(1280, 720);
    QTest::qWait(2000);

    w.click(w.item(QStringLiteral("lancadorPesquisa")));
    if (!QTest::qWaitFor([&] { return w.currentPage() == QLatin1String("searchScreen"); }, 10000)) return 1;
    auto* st = w.item(QStringLiteral("searchScreen"))->property("screenState").value<SearchScreenState*>();
    if (!QTest::qWaitFor([&] { return !st->loading(); }, 180000)) return 1;
    QTest::qWait(500);

    // The same names as plain strings, for the anchor.
    QList<QStringList> names(3);
    {
        const auto lists = {QStringLiteral("live"), QStringLiteral("movie"), QStringLiteral("series")};
        int k = 0;
        for (const QString& kind : lists) {
            auto r = QCoro::waitFor(Gateway::catalogue(kind, QStringLiteral("*")));
            if (!r.isOk()) return 1;
            for (qsizetype i = 0; i < (*r.value)->size(); ++i)
                names[k] << (*r.value)->name(i);
            ++k;
        }
    }
    const qsizetype total = names[0].size() + names[1].size() + names[2].size();

    // Words as a user types them, with a few corrections (\b) and texts found nowhere; plain
    // letters only, as the test library types only those.
    const QStringList words = {QStringLiteral("canal lisboa 1"),
                               QStringLiteral("\b\b\b\b\b\b\b\balfama"),
                               QStringLiteral(" 5"),
                               QStringLiteral("\b\b\b\b\b\b\b\bo rio de"),
                               QStringLiteral("\b\b\b\b\b\b\b\bxqzw"),
                               QStringLiteral("\b\b\b\bturno da noite"),
                               QStringLiteral("\b\b\b\b\b\b\b\b\b\b\b\b\b\b\bhotel de"),
                               QStringLiteral("\b\b\b\b\b\b\b\bzzzz yyy")};
    // How much this machine stalls an idle window by itself, for reading the figures below.
    double idleStall = 0;
    {
        GapMeter idle;
        QTest::qWait(1000);
        idleStall = idle.longestMs();
    }
    const Gap redraw = redrawingGap(w.window);
    std::vector<double> ours, plain, uiThread;
    // The UI thread's own share of a keystroke is its processor time from the key until the frame
    // that shows the rows has been drawn: the key's handling (the field, the new text, the
    // worker's job handed over), the rows swapped in, the list's cells rebound or built in that
    // frame's polish. Its processor time, not the time passed: with software GL this machine's
    // renderer takes both cores for every frame and the UI thread waits on it at each sync, a
    // wait a graphics card does not make (the idle window's own stall below shows how long). The
    // longest wall-clock stall is reported beside it.
    // The scene graph's sync follows the polish of the same pass on the UI thread (the cells are
    // made there); it is signalled on the render thread.
    std::atomic<bool> synced = false;
    QObject::connect(
        w.window, &QQuickWindow::afterSynchronizing, w.window, [&] { synced = true; }, Qt::DirectConnection);
    double typingStall = 0;
    QStringList typed;
    QString text;
    int stale = 0;
    QString lastShown;
    QObject::connect(st, &SearchScreenState::resultsChanged, [&] {
        if (st->settled()) lastShown = st->query();
    });
    for (const QString& word : words) {
        for (QChar c : word) {
            if (c == QLatin1Char('\b'))
                text.chop(1);
            else
                text += c;
            typed << text;
            GapMeter gaps;
            QElapsedTimer t;
            t.start();
            const double cpu0 = threadCpuMs();
            key(w.window, c);
            const double keyMs = threadCpuMs() - cpu0;
            while (!st->settled())
                waitPass();
            const double readyMs = double(t.nsecsElapsed()) / 1e6;
            synced = false;
            QElapsedTimer frame;
            frame.start();
            while (!synced && frame.elapsed() < 50)
                waitPass();
            const double cpuMs = threadCpuMs() - cpu0;
            const double stallMs = gaps.longestMs();
            ours.push_back(readyMs);
            uiThread.push_back(cpuMs);
            typingStall = std::max(typingStall, stallMs);
            if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
                std::fprintf(stderr, "%-16s key %6.2f ui %6.2f stall %6.2f ready %6.2f rows %d\n",
                             qPrintable(text), keyMs, cpuMs, stallMs, readyMs, st->results()->rowCount());
            QTest::qWait(30); // a brisk typist: one key every few frames
        }
    }

    // The anchor: the same texts against the same names, on this thread.
    for (const QString& each : typed) {
        const QString q = each.trimmed();
        QElapsedTimer a;
        a.start();
        int found = 0;
        if (!q.isEmpty())
            for (const QStringList& list : names) {
                int n = 0;
                for (const QString& name : list)
                    if (name.contains(q, Qt::CaseInsensitive) && ++n == search::kMaxPerKind) break;
                found += n;
            }
        plain.push_back(double(a.nsecsElapsed()) / 1e6);
        Q_UNUSED(found);
    }

    // A burst: every key of a long text at once, nothing waited for in between.
    for (int i = 0; i < 20; ++i)
        key(w.window, QLatin1Char('\b'));
    QTest::qWait(200);
    QStringList shownDuringBurst;
    QObject::connect(st, &SearchScreenState::resultsChanged, [&] {
        if (st->settled()) shownDuringBurst << st->query();
    });
    GapMeter burstGaps;
    const QString burst = QStringLiteral("o regresso de alfama");
    for (QChar c : burst)
        key(w.window, c);
    while (!st->settled())
        eventLoopPass(1);
    QTest::qWait(300);
    const double burstStall = burstGaps.longestMs();
    for (int i = 0; i + 1 < shownDuringBurst.size(); ++i)
        stale += shownDuringBurst[i].size() > shownDuringBurst.last().size(); // an older one after a newer
    const bool lastRight =
        !shownDuringBurst.isEmpty() && shownDuringBurst.last() == burst && lastShown == burst;

    const double m = percentile(ours, 0.5), p99 = percentile(ours, 0.99);
    const double am = percentile(plain, 0.5), ap99 = percentile(plain, 0.99);
    std::printf("Search, %lld names (10 000 channels, 168 000 movies, 20 000 series), %zu keystrokes:\n",
                static_cast<long long>(total), ours.size());
    std::printf("  UI thread per keystroke   median %6.2f ms  p99 %6.2f ms   (its processor time; goal <= 4 "
                "ms and <= 16 ms)\n",
                percentile(uiThread, 0.5), percentile(uiThread, 0.99));
    std::printf("  key to results ready      median %6.2f ms  p99 %6.2f ms   (one frame: 16 ms)\n", m, p99);
    std::printf("  anchor: plain scan        median %6.2f ms  p99 %6.2f ms\n", am, ap99);
    std::printf("  ratio UI thread / anchor  median %6.2fx    p99 %6.2fx\n",
                percentile(uiThread, 0.5) / std::max(0.001, am),
                percentile(uiThread, 0.99) / std::max(0.001, ap99));
    std::printf("  ratio ready / anchor      median %6.2fx    p99 %6.2fx\n", m / std::max(0.001, am),
                p99 / std::max(0.001, ap99));
    std::printf("  (this machine stalls an idle window for up to %.1f ms by itself, and the same window\n"
                "   redrawing every frame and doing nothing else for up to %.1f ms)\n",
                idleStall, redraw.wallMs);
    std::printf("  longest UI-thread stall while typing: %.1f ms; during a %lld-key burst: %.1f ms\n",
                typingStall, static_cast<long long>(burst.size()), burstStall);
    std::printf("  burst: %lld results shown, %d older after newer, last shown is the last text: %s\n",
                static_cast<long long>(shownDuringBurst.size()), stale, lastRight ? "yes" : "NO");
    w.dismiss();
    return 0;
}
