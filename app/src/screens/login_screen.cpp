#include "screens/login_screen.h"

#include "panel/gateway.h"
#include "shell/notifications.h"

LoginState::LoginState(QObject* parent) : ScreenState(parent) {
    requestSerial();
}

QCoro::Task<void> LoginState::requestSerial() {
    QPointer<LoginState> self(this);
    const QString sn = co_await Gateway::deviceSn();
    if (!self) co_return;
    m_serial = sn;
    emit serialChanged();
}

void LoginState::setUser(const QString& v) {
    if (m_user == v) return;
    m_user = v;
    emit userChanged();
}

void LoginState::setPassword(const QString& v) {
    if (m_password == v) return;
    m_password = v;
    emit passwordChanged();
}

void LoginState::setHidden(bool v) {
    if (m_hidden == v) return;
    m_hidden = v;
    emit hiddenChanged();
}

void LoginState::setBusy(bool b) {
    if (m_busy == b) return;
    m_busy = b;
    emit busyChanged();
}

void LoginState::setErro(const QString& e) {
    if (m_erro == e) return;
    m_erro = e;
    emit erroChanged();
}

void LoginState::submit() {
    trySignIn();
}

QCoro::Task<void> LoginState::trySignIn() {
    // A second Enter while the first request is out must not send another one.
    if (m_busy) co_return;
    QPointer<LoginState> self(this);
    const QString user = m_user.trimmed();
    const QString pass = m_password.trimmed();
    if (user.isEmpty() || pass.isEmpty()) {
        setErro(kFill);
        co_return;
    }
    setBusy(true);
    setErro(QString());
    const std::optional<QString> r = co_await Gateway::login(user, pass);
    if (!self) co_return; // the screen is gone
    if (!r) {
        // The tunnel comes up (mode "always") before the home screen opens; the new-content
        // check starts here, not awaited. The button stays busy until the home screen shows.
        co_await Gateway::setupVpnFailsafe();
        ContentNotifications::refresh();
        if (!self) co_return;
        if (navigator()) navigator()->replace(QStringLiteral("HomeScreen"));
        co_return;
    }
    setBusy(false);
    setErro(*r);
}
