// The login screen's state: the two fields, the busy flag, the error and the device serial.
// The screen only lays these out and forwards Enter and the button to _submit().
#pragma once

#include "shell/navigator.h"

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class LoginState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Navigator* navegador READ navegador WRITE setNavegador NOTIFY navegadorChanged)
    Q_PROPERTY(QString utilizador READ utilizador WRITE setUtilizador NOTIFY utilizadorChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The password shows as dots while hidden.
    Q_PROPERTY(bool oculta READ oculta WRITE setOculta NOTIFY ocultaChanged)
    // Empty when there is no error to show.
    Q_PROPERTY(QString erro READ erro NOTIFY erroChanged)
    // "…" until the device serial is known.
    Q_PROPERTY(QString serial READ serial NOTIFY serialChanged)

  public:
    static inline const QString kPreenche = QStringLiteral("Preenche o utilizador e a password.");

    // Starts asking for the device serial at once.
    explicit LoginState(QObject* parent = nullptr);

    Navigator* navegador() const { return m_navegador; }
    void setNavegador(Navigator* n);
    QString utilizador() const { return m_utilizador; }
    void setUtilizador(const QString& v);
    QString password() const { return m_password; }
    void setPassword(const QString& v);
    bool busy() const { return m_busy; }
    bool oculta() const { return m_oculta; }
    void setOculta(bool v);
    QString erro() const { return m_erro; }
    QString serial() const { return m_serial; }

    // Validates the fields and signs in; ignored while a sign-in is under way.
    Q_INVOKABLE void _submit();
    QCoro::Task<void> submeter();
    Q_INVOKABLE void alternarOculta() { setOculta(!m_oculta); }

  signals:
    void navegadorChanged();
    void utilizadorChanged();
    void passwordChanged();
    void busyChanged();
    void ocultaChanged();
    void erroChanged();
    void serialChanged();

  private:
    QCoro::Task<void> pedirSerial();
    void setBusy(bool b);
    void setErro(const QString& e);

    QPointer<Navigator> m_navegador;
    QString m_utilizador;
    QString m_password;
    bool m_busy = false;
    bool m_oculta = true;
    QString m_erro;
    QString m_serial = QStringLiteral("…");
};
