// The one clock every pulsing live dot steps with.
#pragma once

#include "services/user_presence.h"
#include "services/video_beat.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Singleton `PulseClock`: the step (0 to kSteps - 1) of every live dot in sight. It moves on
// every 2000 / kSteps ms while a dot is in sight and someone uses the window (UserPresence), and
// rests at kRest otherwise. While a video plays, a step waits for its next picture (VideoBeat),
// so the dots add no frame of their own. One clock rather than a timer per dot: each dot's own
// timer was set going when the dot appeared, so two dots in sight (the stopped stage's and the
// selected row's) stepped out of phase, and the window, which redraws whole for any change, drew
// twelve frames a second for them instead of six.
class PulseClock : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int step READ step NOTIFY stepChanged)
    Q_PROPERTY(int steps READ steps CONSTANT)
    Q_PROPERTY(int rest READ rest CONSTANT)
  public:
    static constexpr int kSteps = 12;
    static constexpr int kRest = kSteps / 2;

    // The engine's own: it follows that engine's UserPresence.
    static PulseClock* create(QQmlEngine* qml, QJSEngine* js);
    explicit PulseClock(UserPresence* presence, QObject* parent = nullptr);

    int step() const { return m_step; }
    int steps() const { return kSteps; }
    int rest() const { return kRest; }

    // A dot came into sight (true) or left it (false).
    Q_INVOKABLE void shown(bool inSight);

  signals:
    void stepChanged();

  private:
    // Runs exactly while a dot is in sight and someone is there.
    void update();
    void advance();

    QTimer m_tick;
    QPointer<UserPresence> m_presence;
    VideoBeat m_beat;
    int m_dots = 0;
    int m_step = kRest;
    bool m_due = false; // a step waiting for the video's next picture
};
