// The login screen's state: the two fields, the busy flag, the error and the device serial.
// The screen only lays these out and forwards Enter and the button to submit().
#pragma once

#include "shell/navigator.h"
#include "shell/screen_state.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class LoginState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString user READ user WRITE setUser NOTIFY userChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The password shows as dots while hidden.
    Q_PROPERTY(bool hidden READ hidden WRITE setHidden NOTIFY hiddenChanged)
    // Empty when there is no error to show.
    Q_PROPERTY(QString erro READ erro NOTIFY erroChanged)
    // "…" until the device serial is known.
    Q_PROPERTY(QString serial READ serial NOTIFY serialChanged)

  public:
    static inline const QString kFill = QStringLiteral("Preenche o utilizador e a password.");

    // Starts asking for the device serial at once.
    explicit LoginState(QObject* parent = nullptr);
    QString user() const { return m_user; }
    void setUser(const QString& v);
    QString password() const { return m_password; }
    void setPassword(const QString& v);
    bool busy() const { return m_busy; }
    bool hidden() const { return m_hidden; }
    void setHidden(bool v);
    QString erro() const { return m_erro; }
    QString serial() const { return m_serial; }

    // Validates the fields and signs in; ignored while a sign-in is under way.
    Q_INVOKABLE void submit();
    QCoro::Task<void> trySignIn();
    Q_INVOKABLE void toggleHidden() { setHidden(!m_hidden); }

  signals:
    void userChanged();
    void passwordChanged();
    void busyChanged();
    void hiddenChanged();
    void erroChanged();
    void serialChanged();

  private:
    QCoro::Task<void> requestSerial();
    void setBusy(bool b);
    void setErro(const QString& e);
    QString m_user;
    QString m_password;
    bool m_busy = false;
    bool m_hidden = true;
    QString m_erro;
    QString m_serial = QStringLiteral("…");
};
