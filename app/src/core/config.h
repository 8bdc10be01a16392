// What one build of the client talks to. Compiled defaults come from CMake options; each
// value can be overridden at run time through the environment (TELUMA_PANEL_URL,
// TELUMA_API_KEY, TELUMA_VPN_URL, TELUMA_UPDATE_DOMAIN, TELUMA_CA_FILE, TELUMA_MACHINE_ID_FILE,
// TELUMA_TUNNEL_PROGRAM). Tests replace the whole set with Config::set() before the first request.
#pragma once

#include <QString>

struct Config {
    QString panelUrl;      // https base address of the panel API, no trailing slash
    QString apiKey;        // sent as X-Api-Key
    QString vpnUrl;        // https base address of the VPN allocation service
    QString updateDomain;  // domain installers must be downloaded from
    QString caFile;        // extra trusted CA (PEM); empty = system CAs only
    QString version;       // application version reported to the panel
    QString machineIdFile; // empty = the system's machine id
    QString tunnelProgram; // program installed as the tunnel; empty = the copy shipped inside the app

    // The compiled defaults with the environment's overrides applied.
    static Config fromEnvironment();
    // The configuration in force; built from the environment on first use.
    static const Config& get();
    static void set(const Config& c);
};
