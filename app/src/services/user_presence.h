// Whether someone is using the window: any key, click, wheel or pointer movement within the last
// half minute.
#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// Singleton `UserPresence`: `present` is true from any input to the application until
// `awayAfterMs` pass without one. Ornamental animations (the pulsing live dots) run only while
// someone is there: every change redraws the whole window, and a window left open with nothing
// playing should cost next to nothing.
class UserPresence : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool present READ present NOTIFY presentChanged)
  public:
    // Read when an instance is made (tests and benchmarks shorten it).
    static constexpr int kAwayAfterMs = 30000;
    static inline int awayAfterMs = kAwayAfterMs;
    // The period back to its default (tests).
    static void reset() { awayAfterMs = kAwayAfterMs; }

    explicit UserPresence(QObject* parent = nullptr);
    bool present() const { return m_present; }

  signals:
    void presentChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void seen();
    QTimer m_away;
    bool m_present = true;
};
