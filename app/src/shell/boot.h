// The boot screen's state: says hello to the panel and moves on to the login or home screen,
// or holds the error that the screen shows with a retry button.
#pragma once

#include "shell/navigator.h"
#include "shell/screen_state.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class BootState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    // Empty while connecting; the text of the failure otherwise (the error view).
    Q_PROPERTY(QString erro READ erro NOTIFY erroChanged)

  public:
    explicit BootState(QObject* parent = nullptr) : ScreenState(parent) {}
    QString erro() const { return m_erro; }

    // Runs when the boot screen is created and on every "Tentar de novo".
    Q_INVOKABLE void begin();
    // The same, for callers that wait for the outcome.
    QCoro::Task<void> go();
    // Says hello before the boot screen exists (the entry sequence, once the local state is
    // loaded), so that the request travels while the QML loads and the window draws; the boot
    // screen's first attempt takes its answer instead of asking again. Nothing is sent after a
    // logout: the user signs in first.
    static void connectAhead();
    static void dropAhead(); // tests: forget a hello sent ahead
    void _toHome();
    void _toLogin();

  signals:
    void erroChanged();

  private:
    void setErro(const QString& e);
    QString m_erro;
};
