// The UI thread's longest stall: the longest gap between ticks of a 1 ms timer on this thread,
// from construction until longestMs() is read (the gap up to that moment counts too).
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <functional>

class GapMeter {
  public:
    GapMeter() {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(1);
        QObject::connect(&m_tick, &QTimer::timeout, [this] { note(); });
        m_clock.start();
        m_tick.start();
    }
    GapMeter(const GapMeter&) = delete;
    GapMeter& operator=(const GapMeter&) = delete;

    double longestMs() {
        note();
        return double(m_longest) / 1e6;
    }
    qint64 elapsedMs() const { return m_clock.elapsed(); }
    double elapsedExactMs() const { return double(m_clock.nsecsElapsed()) / 1e6; }

  private:
    void note() {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QElapsedTimer m_clock;
    QTimer m_tick;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// One pass of the event loop as the program's own loop makes it: processEvents() alone never
// runs the deferred deletions posted at its own level (deleteLater from inside it), so a
// benchmark looping on it would keep every list cell it let go, pictures included, alive until
// its end and measure neither their cost nor the memory they free.
inline void eventLoopPass(int maxMs = 5) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, maxMs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The longest gap between ticks of a 1 ms timer while `step` runs and until `done` holds, and
// for 300 ms after (the frames that follow the change count too).
inline double longestGap(const std::function<void()>& step, const std::function<bool()>& done,
                         int timeoutMs = 60000) {
    GapMeter gaps;
    step();
    while (!done() && gaps.elapsedMs() < timeoutMs)
        eventLoopPass();
    const qint64 until = gaps.elapsedMs() + 300;
    while (gaps.elapsedMs() < until)
        eventLoopPass();
    return gaps.longestMs();
}
