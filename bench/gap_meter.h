// The UI thread's longest stall: the longest gap between ticks of a 1 ms timer on this thread,
// from construction until longestMs() is read (the gap up to that moment counts too). Beside it,
// the most processor time the thread itself used within one gap: the rest of a gap is waiting,
// mostly (with software GL) for the render thread to finish the last frame before the next
// sync, and on a two-core machine for the cores the software renderer takes.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <functional>

inline double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

class GapMeter {
  public:
    GapMeter() {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(1);
        QObject::connect(&m_tick, &QTimer::timeout, [this] { note(); });
        m_clock.start();
        m_cpuLast = threadCpuMs();
        m_tick.start();
    }
    GapMeter(const GapMeter&) = delete;
    GapMeter& operator=(const GapMeter&) = delete;

    double longestMs() {
        note();
        return double(m_longest) / 1e6;
    }
    // The most processor time the UI thread used between two ticks.
    double longestWorkMs() {
        note();
        return m_longestCpu;
    }
    qint64 elapsedMs() const { return m_clock.elapsed(); }
    double elapsedExactMs() const { return double(m_clock.nsecsElapsed()) / 1e6; }

  private:
    void note() {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        const double cpu = threadCpuMs();
        m_longestCpu = std::max(m_longestCpu, cpu - m_cpuLast);
        m_cpuLast = cpu;
    }
    QElapsedTimer m_clock;
    QTimer m_tick;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    double m_cpuLast = 0;
    double m_longestCpu = 0;
};

// One pass of the event loop as the program's own loop makes it: processEvents() alone never
// runs the deferred deletions posted at its own level (deleteLater from inside it), so a
// benchmark looping on it would keep every list cell it let go, pictures included, alive until
// its end and measure neither their cost nor the memory they free.
inline void eventLoopPass(int maxMs = 5) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, maxMs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The same, sleeping until something happens (a timer, a reply, a frame): where processor time
// is measured, spinning would count as the UI thread's work. Only while some timer runs.
inline void waitPass() {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The longest gap between ticks of a 1 ms timer while `step` runs and until `done` holds, and
// for 300 ms after (the frames that follow the change count too).
struct Gap {
    double wallMs = 0; // the longest stall
    double workMs = 0; // the most the UI thread itself worked between two ticks
    // The worst of several windows, each figure on its own.
    void keepWorst(const Gap& g) {
        wallMs = std::max(wallMs, g.wallMs);
        workMs = std::max(workMs, g.workMs);
    }
};
inline Gap measureGap(const std::function<void()>& step, const std::function<bool()>& done,
                      int timeoutMs = 60000) {
    GapMeter gaps;
    step();
    while (!done() && gaps.elapsedMs() < timeoutMs)
        waitPass();
    const qint64 until = gaps.elapsedMs() + 300;
    while (gaps.elapsedMs() < until)
        waitPass();
    return {gaps.longestMs(), gaps.longestWorkMs()};
}
inline double longestGap(const std::function<void()>& step, const std::function<bool()>& done,
                         int timeoutMs = 60000) {
    return measureGap(step, done, timeoutMs).wallMs;
}
