/*
 * An event filter on the application restarts a single-shot timer at each input, and presence
 * turns false when that timer runs out.
 */
#include "services/user_presence.h"

#include <QCoreApplication>
#include <QEvent>

UserPresence::UserPresence(QObject* parent) : QObject(parent) {
    m_away.setSingleShot(true);
    m_away.setInterval(awayAfterMs);
    connect(&m_away, &QTimer::timeout, this, [this] {
        m_present = false;
        emit presentChanged();
    });
    // The countdown starts here, so present turns false after awayAfterMs even if no input ever
    // comes.
    m_away.start();
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

bool UserPresence::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        seen();
        break;
    default:
        break;
    }
    // Input is only observed: the base filter returns false, so the event still reaches its
    // target.
    return QObject::eventFilter(watched, event);
}

void UserPresence::seen() {
    // Restarting a timer on every pointer movement is cheap; the property changes only at the
    // edges.
    m_away.start();
    if (!m_present) {
        m_present = true;
        emit presentChanged();
    }
}
