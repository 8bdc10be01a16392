#include "shell/boot.h"

#include "core/log.h"
#include "panel/gateway.h"
#include "shell/notifications.h"

void BootState::setErro(const QString& e) {
    if (m_erro == e) return;
    m_erro = e;
    emit erroChanged();
}

namespace {
using Hello = QCoro::Task<std::optional<QString>>;
std::optional<Hello> s_ahead;
} // namespace

void BootState::connectAhead() {
    if (s_ahead || Gateway::forcedLogout()) return;
    qCInfo(lcEntry) << "hello sent";
    s_ahead = Gateway::connect();
}

void BootState::dropAhead() {
    s_ahead.reset();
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
    std::optional<Hello> hello = std::exchange(s_ahead, std::nullopt);
    if (!hello) {
        qCInfo(lcEntry) << "hello sent";
        hello = Gateway::connect();
    }
    const std::optional<QString> r = co_await std::move(*hello);
    qCInfo(lcEntry) << "hello answered";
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
