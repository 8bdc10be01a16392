// The "Guia" section drawn for real against the simulator: the UI thread's longest stall while a
// channel's guide (three days of listings, yesterday to tomorrow) is opened and while it is
// scrolled from top to bottom, and while the stage's channel-guide sheet opens, each against an
// idle window measured in the same run. The goal is at most 32 ms in every step.
//
//   bench/guide   (runs it under Xvfb when no display is set)
#include "gap_meter.h"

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

    struct Row {
        const char* what;
        double gapMs;
    };
    QList<Row> rows;
    const double idle = longestGap([] {}, [] { return true; });
    rows.append({"anchor: idle window", idle});

    auto* section = w.item(QStringLiteral("secaoGuia"));
    auto* st = section->property("screenState").value<GuideSectionState*>();
    if (!QTest::qWaitFor([&] { return !st->loadingChannels() && !st->loadingGuide(); }, 20000)) return 1;
    // Another section first, so that stopping the stage's preview is not counted here.
    rows.append({"(another section: the stage's preview stops)",
                 longestGap([&] { w.click(w.item(QStringLiteral("rail4"))); }, [] { return true; })});
    QTest::qWait(500);
    rows.append({"show the section for the first time",
                 longestGap([&] { w.click(w.item(QStringLiteral("rail1"))); }, [] { return true; })});
    w.click(w.item(QStringLiteral("rail4")));
    QTest::qWait(500);
    rows.append({"show the section again",
                 longestGap([&] { w.click(w.item(QStringLiteral("rail1"))); }, [] { return true; })});
    int listings = 0;
    rows.append({"open a channel's guide", longestGap([&] { st->select(1); },
                                                      [&] {
                                                          listings = st->rows()->rowCount();
                                                          return !st->loadingGuide();
                                                      })});

    auto* list = find(section, QStringLiteral("listaProgramas"));
    double worstScroll = 0;
    {
        QTest::qWait(300);
        const double contentHeight = list->property("contentHeight").toDouble();
        const double height = list->height();
        const int steps = 60; // 61 positions, top and bottom included
        for (int i = 0; i <= steps; ++i) {
            const double y = std::max(0.0, std::min(contentHeight - height, contentHeight * i / steps));
            worstScroll = std::max(worstScroll, longestGap([&] { list->setProperty("contentY", y); },
                                                           [] { return true; }, 1000));
        }
    }
    rows.append({"scroll the guide top to bottom (61 steps)", worstScroll});
    // The scroll is the worst of 61 windows: so is its own idle anchor.
    double idleMany = 0;
    for (int i = 0; i <= 60; ++i)
        idleMany = std::max(idleMany, longestGap([] {}, [] { return true; }, 1000));
    rows.append({"anchor: worst of 61 idle windows", idleMany});

    w.click(w.item(QStringLiteral("rail0")));
    QTest::qWait(3000); // the stage's guide
    auto* live = w.item(QStringLiteral("secaoDireto"))->property("screenState").value<DiretoState*>();
    rows.append({"open the stage's channel-guide sheet",
                 longestGap([&] { live->_showChannelGuide(); }, [] { return true; })});

    std::printf(
        "Guide, %d listings in the guide opened, longest UI-thread gap (1 ms timer), goal <= 32 ms:\n",
        listings);
    for (const Row& r : rows)
        std::printf("  %-44s %7.1f ms  %5.1fx idle%s\n", r.what, r.gapMs, r.gapMs / std::max(0.001, idle),
                    r.gapMs <= 32.0 ? "" : "  (over 32 ms)");
    w.dismiss();
    return 0;
}
