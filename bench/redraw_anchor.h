// A second anchor for the UI thread's stalls: the same window redrawing every frame and doing
// nothing else (a 1 px item whose colour changes). With software GL the processor draws every
// frame of the whole window, and the UI thread waits at each sync for the frame before it to be
// finished; any step that changes the picture meets that wait, which a graphics card makes
// almost nothing. Its longest gap is the floor of such a step on the machine that runs it.
#pragma once

#include "gap_meter.h"

#include <QColor>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGSimpleRectNode>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

class RedrawProbe : public QQuickItem {
  public:
    explicit RedrawProbe(QQuickItem* parent) : QQuickItem(parent) {
        setFlag(ItemHasContents);
        setSize({1, 1});
    }

  protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override {
        auto* node = static_cast<QSGSimpleRectNode*>(old);
        if (!node) node = new QSGSimpleRectNode(QRectF(0, 0, 1, 1), Qt::black);
        m_odd = !m_odd;
        node->setColor(m_odd ? QColor(1, 1, 1) : QColor(2, 2, 2));
        return node;
    }

  private:
    bool m_odd = false;
};

// The longest gap (and the UI thread's most work within one) while the window redraws every
// frame for `ms`.
inline Gap redrawingGap(QQuickWindow* window, int ms = 1000) {
    RedrawProbe probe(window->contentItem());
    QTimer frames;
    frames.setInterval(16);
    QObject::connect(&frames, &QTimer::timeout, [&] { probe.update(); });
    frames.start();
    GapMeter gaps;
    while (gaps.elapsedMs() < ms)
        waitPass();
    return {gaps.longestMs(), gaps.longestWorkMs()};
}

// One step's row in a stall table.
struct GapRow {
    const char* what;
    Gap gap;
};

// The table: each step's longest gap against both anchors (goal <= 32 ms), and the UI thread's
// own work within one gap.
inline void printGaps(const std::vector<GapRow>& rows, const Gap& idle, const Gap& redraw) {
    std::printf("  %-48s %9s %7s %8s %10s\n", "", "gap", "/idle", "/redraw", "work");
    for (const GapRow& r : rows)
        std::printf("  %-48s %6.1f ms %6.1fx %7.2fx %7.1f ms%s\n", r.what, r.gap.wallMs,
                    r.gap.wallMs / std::max(0.001, idle.wallMs),
                    r.gap.wallMs / std::max(0.001, redraw.wallMs), r.gap.workMs,
                    r.gap.wallMs <= 32.0 ? "" : "  (gap over 32 ms)");
}
