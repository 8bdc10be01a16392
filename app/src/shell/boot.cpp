#include "shell/boot.h"

#include "panel/gateway.h"
#include "shell/notifications.h"

void BootState::setErro(const QString& e) {
    if (m_erro == e) return;
    m_erro = e;
    emit erroChanged();
}

void BootState::begin() {
    go();
}

QCoro::Task<void> BootState::go() {
    QPointer<BootState> self(this);
    setErro(QString());
    // The user logged out: they sign in again before the panel hears from this PC.
    if (Gateway::forcedLogout()) {
        _toLogin();
        co_return;
    }
    const std::optional<QString> r = co_await Gateway::connect();
    if (!self) co_return; // the boot screen was replaced or closed meanwhile
    if (r && *r == Gateway::kNeedsLogin) {
        _toLogin();
        co_return;
    }
    if (!r) {
        // The tunnel comes up (mode "always") before the home screen opens; the new-content
        // check starts here, not awaited.
        co_await Gateway::setupVpnFailsafe();
        ContentNotifications::refresh();
        if (!self) co_return;
        _toHome();
        co_return;
    }
    setErro(*r);
}

void BootState::_toHome() {
    if (navigator()) navigator()->replace(QStringLiteral("HomeScreen"));
}

void BootState::_toLogin() {
    if (navigator()) navigator()->replace(QStringLiteral("LoginScreen"));
}
