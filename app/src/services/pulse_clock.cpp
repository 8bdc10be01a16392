#include "services/pulse_clock.h"

#include <QQmlEngine>
#include <algorithm>

PulseClock* PulseClock::create(QQmlEngine* qml, QJSEngine*) {
    // The presence every ornament of this engine follows, not a watch of the input of its own.
    return new PulseClock(qml->singletonInstance<UserPresence*>(qmlTypeId("Teluma", 1, 0, "UserPresence")));
}

PulseClock::PulseClock(UserPresence* presence, QObject* parent) : QObject(parent), m_presence(presence) {
    m_tick.setInterval(2000 / kSteps);
    connect(&m_tick, &QTimer::timeout, this, [this] {
        if (m_beat.playing())
            m_due = true;
        else
            advance();
    });
    connect(&m_beat, &VideoBeat::beat, this, [this] {
        if (m_due) advance();
    });
    if (m_presence) connect(m_presence, &UserPresence::presentChanged, this, &PulseClock::update);
}

void PulseClock::shown(bool inSight) {
    m_dots = std::max(0, m_dots + (inSight ? 1 : -1));
    update();
}

void PulseClock::update() {
    const bool run = m_dots > 0 && (!m_presence || m_presence->present());
    if (run == m_tick.isActive()) return;
    if (run) {
        m_tick.start();
        return;
    }
    m_tick.stop();
    m_due = false;
    if (m_step != kRest) {
        m_step = kRest;
        emit stepChanged();
    }
}

void PulseClock::advance() {
    m_due = false;
    m_step = (m_step + 1) % kSteps;
    emit stepChanged();
}
