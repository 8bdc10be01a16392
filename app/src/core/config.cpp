/*
 * Builds the configuration from environment variables laid over compiled defaults and keeps one
 * process-wide copy. get() fills that copy on first use and set() replaces it, so an environment
 * change after either call has no effect.
 */
#include "core/config.h"

#include <QtGlobal>
#include <optional>

namespace {
std::optional<Config>& current() {
    static std::optional<Config> c;
    return c;
}

// A variable set to an empty text counts as unset, so it cannot blank a compiled default.
QString env(const char* name, const QString& fallback) {
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

QString withoutTrailingSlash(QString s) {
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s;
}
} // namespace

Config Config::fromEnvironment() {
    Config c;
    c.panelUrl = withoutTrailingSlash(env("TELUMA_PANEL_URL", QStringLiteral(TELUMA_DEFAULT_PANEL_URL)));
    c.apiKey = env("TELUMA_API_KEY", QStringLiteral(TELUMA_DEFAULT_API_KEY));
    c.vpnUrl = withoutTrailingSlash(env("TELUMA_VPN_URL", QStringLiteral(TELUMA_DEFAULT_VPN_URL)));
    c.updateDomain = env("TELUMA_UPDATE_DOMAIN", QStringLiteral(TELUMA_DEFAULT_UPDATE_DOMAIN));
    c.caFile = env("TELUMA_CA_FILE", QString());
    c.version = QStringLiteral(TELUMA_APP_VERSION);
    c.machineIdFile = env("TELUMA_MACHINE_ID_FILE", QString());
    c.tunnelProgram = env("TELUMA_TUNNEL_PROGRAM", QString());
    return c;
}

const Config& Config::get() {
    if (!current()) current() = fromEnvironment();
    return *current();
}

// Once a configuration exists it is overwritten in place, so references handed out earlier by
// get() show the new values.
void Config::set(const Config& c) {
    Config copy = c;
    copy.panelUrl = withoutTrailingSlash(copy.panelUrl);
    copy.vpnUrl = withoutTrailingSlash(copy.vpnUrl);
    current() = copy;
}
