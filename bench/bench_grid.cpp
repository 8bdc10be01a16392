// The "Filmes" grid at catalogue scale, drawn for real: the simulator at 168 000 movies and 20 000
// series, the real program's window, and a 1 ms timer on the UI thread that records the longest
// gap between its ticks while "Todos" opens, scrolls from top to bottom, filters, sorts and is
// left. Each gap is printed as a ratio against the same timer's longest gap in the idle window
// with this section shown, measured in the same run (the live section's playing stage is shown
// too, for reference); the goal is a longest stall of at most 32 ms in every step. It also
// prints the process's memory before and after the fast scroll through the whole grid.
//
//   bench/grid   (runs it under Xvfb when no display is set)
#include "gap_meter.h"
#include "redraw_anchor.h"

#include "client.h"
#include "home_window.h"
#include "panel_sim.h"
#include "player/mpv_player.h"
#include "screens/poster_section.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>

Q_IMPORT_QML_PLUGIN(TelumaPlugin)

namespace {

long rssKb() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * 4 : -1;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    MpvPlayer::extraOptions = {{"ao", "null"}};
    PanelSim sim;
    if (!sim.start({"--scale-movies", "168000", "--scale-series", "20000"})) return 1;
    HomeWindow w{sim};
    w.prepare();
    if (!w.startApp()) return 1;
    w.window->resize(1280, 720);
    QTest::qWait(2000); // the home screen's own start settles

    auto* section = w.item(QStringLiteral("secaoFilmes"));
    auto* st = section->property("screenState").value<PosterSectionState*>();
    auto* grid = find(section, QStringLiteral("posterGrid"));
    // The hidden section loaded while the live one was shown; for the opening figure load again.
    if (!QTest::qWaitFor([&] { return !st->loading(); }, 120000)) return 1;

    std::vector<GapRow> rows;
    rows.push_back({"idle window, live section (stage playing)", measureGap([] {}, [] { return true; })});

    w.click(w.item(QStringLiteral("rail2")));
    rows.push_back({"show the section (168 000 loaded)", measureGap([] {}, [] { return true; })});
    // The anchor: the same window left alone with this section shown, as the steps below run.
    QTest::qWait(500);
    const Gap idle = measureGap([] {}, [] { return true; }, 1000);
    rows.push_back({"anchor: idle window, this section shown", idle});
    const Gap redraw = redrawingGap(w.window);
    rows.push_back({"anchor: the same window redrawing every frame", redraw});

    bool arranged = false;
    QObject::connect(st, &PosterSectionState::arranged, [&] { arranged = true; });
    rows.push_back(
        {"open \"Todos\" again (fetch, decode, sort)",
         measureGap([&] { st->chooseCategory(QStringLiteral("*")); }, [&] { return !st->loading(); })});

    const long beforeScroll = rssKb();
    const double contentHeight = grid->property("contentHeight").toDouble();
    Gap worstScroll;
    {
        // Top to bottom in 2 s: about 60 frames, each a jump of a few thousand pixels.
        const double height = grid->height();
        const int steps = 120;
        for (int i = 1; i <= steps; ++i) {
            const double y = std::min(contentHeight - height, contentHeight * i / steps);
            worstScroll.keepWorst(
                measureGap([&] { grid->setProperty("contentY", y); }, [] { return true; }, 1000));
        }
    }
    rows.push_back({"scroll top to bottom (120 jumps)", worstScroll});
    const long afterScroll = rssKb();
    QTest::qWait(3000); // what is still loading lands or is dropped
    const long settledRss = rssKb();
    // What of that is memory still in use, and what is freed memory the allocator has not yet
    // handed back to the system.
    malloc_trim(0);
    const long trimmedRss = rssKb();

    arranged = false;
    rows.push_back({"filter \"ação\"",
                    measureGap([&] { st->setFilter(QStringLiteral("ação")); }, [&] { return arranged; })});
    arranged = false;
    rows.push_back(
        {"filter cleared", measureGap([&] { st->setFilter(QString()); }, [&] { return arranged; })});
    for (const char* mode : {"nome", "antigos", "novos"}) {
        arranged = false;
        rows.push_back(
            {mode == QByteArray("nome")      ? "sort \"Nome (A-Z)\""
             : mode == QByteArray("antigos") ? "sort \"Mais antigos\""
                                             : "sort \"Mais recentes\"",
             measureGap([&] { st->chooseSort(QString::fromLatin1(mode)); }, [&] { return arranged; })});
    }
    rows.push_back({"leave for another section",
                    measureGap([&] { w.click(w.item(QStringLiteral("rail0"))); }, [] { return true; })});
    w.click(w.item(QStringLiteral("rail2")));
    QTest::qWait(300);
    // A small category replaces the whole catalogue: the 168 000 entries are let go.
    const QString small = st->categories().value(1).id;
    rows.push_back({"leave \"Todos\" for a category (drops the list)",
                    measureGap([&] { st->chooseCategory(small); }, [&] { return !st->loading(); })});

    std::printf(
        "Filmes grid, 168 000 movies: the UI thread's longest gap (1 ms timer; goal <= 32 ms) against\n"
        "the idle window and the redrawing window, and the most processor time the UI thread used\n"
        "within one gap (its own work; the rest of a gap is waiting):\n");
    printGaps(rows, idle, redraw);
    std::printf(
        "\nmemory: %.1f MiB before the scroll, %.1f MiB right after it (%+.1f MiB), %.1f MiB 3 s later; "
        "%.1f MiB once the allocator returns what is free; %.0f px of grid\n",
        double(beforeScroll) / 1024, double(afterScroll) / 1024, double(afterScroll - beforeScroll) / 1024,
        double(settledRss) / 1024, double(trimmedRss) / 1024, contentHeight);
    w.dismiss();
    return 0;
}
