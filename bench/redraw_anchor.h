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
