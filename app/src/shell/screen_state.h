// What every page and section state shares: the navigator it was given, and a launch that runs
// its loading once however often the page asks (a section shown again, a page re-created by the
// stack after a focus change).
#pragma once

#include "shell/navigator.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class ScreenState : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(Navigator* navigator READ navigator WRITE setNavigator NOTIFY navigatorChanged)

  public:
    using QObject::QObject;

    Navigator* navigator() const { return m_navigator; }
    void setNavigator(Navigator* n) {
        if (n == m_navigator) return;
        m_navigator = n;
        emit navigatorChanged();
    }

  signals:
    void navigatorChanged();

  protected:
    // True the first time it is asked, false ever after.
    bool launchOnce() {
        if (m_launched) return false;
        m_launched = true;
        return true;
    }

  private:
    QPointer<Navigator> m_navigator;
    bool m_launched = false;
};
