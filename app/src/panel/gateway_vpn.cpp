// The start-up side of the VPN: what the hello's VPN settings mean for the tunnel.
#include "panel/gateway.h"
#include "vpn/win_vpn.h"

QCoro::Task<void> Gateway::setupVpnFailsafe() {
    if (!vpnAtivo) co_return; // no tunnel and no watchdog: playback never waits

    const QString serial = co_await deviceSn();
    if (vpnModo.value_or(QString()) == QLatin1String("always")) {
        // The user does not see this outcome; the panel learns it, and a failure is retried by
        // the watchdog because the tunnel stays wanted.
        co_await WinVpn::up(serial, vpnVoucher.value_or(QString()));
        nlohmann::ordered_json data;
        data["ev"] = WinVpn::inUse() ? "auto_up" : "auto_fail";
        data["mode"] = "always";
        event(QStringLiteral("vpn"), data);
    }

    WinVpn::startWatchdog(
        &Gateway::deviceSn, [] { return vpnVoucher.value_or(QString()); },
        [](bool ok) {
            nlohmann::ordered_json data;
            data["ev"] = ok ? "reconnect_ok" : "reconnect_fail";
            event(QStringLiteral("vpn"), data);
        });
}
