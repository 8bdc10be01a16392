// The "Guia" section drawn for real against the simulator: the UI thread's longest stall while a
// channel's guide (three days of listings, yesterday to tomorrow) is opened and while it is
// scrolled from top to bottom, and while the stage's channel-guide sheet opens, each against an
// idle window measured in the same run. The goal is at most 32 ms in every step.
//
//   bench/guide   (runs it under Xvfb when no display is set)
#include "gap_meter.h"
#include "redraw_anchor.h"

#include "client.h"
#include "home_window.h"
#include "panel_sim.h"
#include "player/mpv_player.h"
#include "screens/direto.h"
#include "screens/guide_section.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <functional>

Q_IMPORT_QML_PLUGIN(TelumaPlugin)

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    MpvPlayer::extraOptions = {{"ao", "null"}};
    PanelSim sim;
    if (!sim.start()) return 1;
    HomeWindow w{sim};
    w.prepare();
    if (!w.startApp()) return 1;
    w.window->resize(1280, 720);
    QTest::qWait(2000);

    std::vector<GapRow> rows;
    const Gap idle = measureGap([] {}, [] { return true; });
    rows.push_back({"anchor: idle window", idle});

    auto* section = w.item(QStringLiteral("secaoGuia"));
    auto* st = section->property("screenState").value<GuideSectionState*>();
    if (!QTest::qWaitFor([&] { return !st->loadingChannels() && !st->loadingGuide(); }, 20000)) return 1;
    // Another section first, so that stopping the stage's preview is not counted here.
    rows.push_back({"(another section: the stage's preview stops)",
                    measureGap([&] { w.click(w.item(QStringLiteral("rail4"))); }, [] { return true; })});
    QTest::qWait(500);
    rows.push_back({"show the section for the first time",
                    measureGap([&] { w.click(w.item(QStringLiteral("rail1"))); }, [] { return true; })});
    w.click(w.item(QStringLiteral("rail4")));
    QTest::qWait(500);
    rows.push_back({"show the section again",
                    measureGap([&] { w.click(w.item(QStringLiteral("rail1"))); }, [] { return true; })});
    int listings = 0;
    rows.push_back({"open a channel's guide", measureGap([&] { st->select(1); },
                                                         [&] {
                                                             listings = st->rows()->rowCount();
                                                             return !st->loadingGuide();
                                                         })});

    auto* list = find(section, QStringLiteral("listaProgramas"));
    Gap worstScroll;
    {
        QTest::qWait(300);
        const double contentHeight = list->property("contentHeight").toDouble();
        const double height = list->height();
        const int steps = 60; // 61 positions, top and bottom included
        for (int i = 0; i <= steps; ++i) {
            const double y = std::max(0.0, std::min(contentHeight - height, contentHeight * i / steps));
            worstScroll.keepWorst(
                measureGap([&] { list->setProperty("contentY", y); }, [] { return true; }, 1000));
        }
    }
    rows.push_back({"scroll the guide top to bottom (61 steps)", worstScroll});
    // The scroll is the worst of 61 windows: so is its own idle anchor.
    Gap idleMany;
    for (int i = 0; i <= 60; ++i) {
        idleMany.keepWorst(measureGap([] {}, [] { return true; }, 1000));
    }
    rows.push_back({"anchor: worst of 61 idle windows", idleMany});
    const Gap redraw = redrawingGap(w.window);
    rows.push_back({"anchor: the same window redrawing every frame", redraw});

    w.click(w.item(QStringLiteral("rail0")));
    QTest::qWait(3000); // the stage's guide
    auto* live = w.item(QStringLiteral("secaoDireto"))->property("screenState").value<DiretoState*>();
    rows.push_back({"open the stage's channel-guide sheet",
                    measureGap([&] { live->showChannelGuide(); }, [] { return true; })});

    std::printf(
        "Guide, %d listings in the guide opened: the UI thread's longest gap (1 ms timer; goal <= 32 ms)\n"
        "against the idle window and the redrawing window, and the most processor time the UI thread\n"
        "used within one gap (its own work; the rest of a gap is waiting):\n",
        listings);
    printGaps(rows, idle, redraw);
    w.dismiss();
    return 0;
}
