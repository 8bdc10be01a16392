// WinVpn: the tunnel program that carries video through the operator's VPN. The tunnel is a
// separate program serving a local HTTP proxy on 127.0.0.1:25344; this class obtains the
// device's configuration from the allocation service, writes it to vpn.conf (owner-only: it
// holds the private key), starts the program detached on it, probes the port until it answers,
// keeps it up with a watchdog and stops it on request. One tunnel per process: all static.
//
// Connects never overlap. A connect asked for while another is under way joins it and answers
// its result (the running one already uses a fresh allocation, and starting a second would only
// kill the first). `down` does not wait for a connect under way: it stops the program at once
// and the connect, when it next wakes, gives up without touching the program and answers
// "Erro a ligar a VPN (desligada entretanto).".
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class WinVpn {
  public:
    static constexpr quint16 kPort = 25344;
    static constexpr qint64 kMinProgramBytes = 100000; // a smaller program file is replaced

    static inline const QString kNoConfig = QStringLiteral("Não foi possível obter a configuração VPN.");
    static inline const QString kTooSlow = QStringLiteral("A VPN não abriu a tempo (tenta de novo).");
    static QString startError(const QString& why) {
        return QStringLiteral("Erro a ligar a VPN (") + why + QStringLiteral(").");
    }

    // The tunnel should be up: set by `up` (even when its connect fails), cleared by `down`.
    static bool wanted;
    // The port answered the last check: set by a successful connect and by the watchdog,
    // cleared by every stop.
    static bool ready;
    // The program started by the last connect (it runs detached; this is its process id).
    static std::optional<qint64> proc;

    // The player and the settings screen treat the tunnel as in use exactly when this is true.
    static bool inUse() { return ready && proc.has_value(); }

    // Periods and deadlines, in ms. Tests shorten them; the product never does.
    struct Timing {
        int alloc = 15000;       // allocation request deadline
        int probeInterval = 400; // wait before each start-up probe
        int probes = 16;         // start-up probes before giving up
        int probeConnect = 500;  // connect deadline of one probe
        int watchdog = 15000;    // watchdog period
        int waitReady = 3000;    // how long the player waits for a tunnel being started
        int waitReadyStep = 250; // how often it looks again
        int stopGrace = 2000;    // how long a stop waits for killed programs to go
    };
    static Timing timing;

    // Wants the tunnel and connects. nullopt on success, else a text for the user.
    static QCoro::Task<std::optional<QString>> up(QString serial, QString voucher);
    // No longer wants the tunnel; completes once the program is stopped.
    static QCoro::Task<void> down();
    // Returns when the tunnel is in use and its port answers, or after timing.waitReady.
    // It never starts anything: it only waits for a connect under way.
    static QCoro::Task<void> waitReady();
    // Starts the periodic watchdog once (later calls do nothing). On each tick while the tunnel
    // is wanted: a port that answers marks it ready; otherwise it reconnects with a fresh
    // allocation and reports the outcome. A tick whose reconnect is still running skips.
    static void startWatchdog(std::function<QCoro::Task<QString>()> serialProvider,
                              std::function<QString()> voucherProvider,
                              std::function<void(bool)> onReconnect);
    static bool watchdogRunning();

    // Stop, allocate, install, write the configuration, start, probe. As `up`.
    static QCoro::Task<std::optional<QString>> connect(QString serial, QString voucher);
    // The allocation's configuration text (contains "[Interface]"), or nullopt.
    static QCoro::Task<std::optional<QString>> alloc(QString serial, QString voucher);
    // Puts a usable program file in the data directory. nullopt, or what went wrong.
    static std::optional<QString> ensureExe();
    // True when 127.0.0.1:25344 accepts a TCP connection (closed at once, nothing sent).
    static QCoro::Task<bool> portOpen();
    // Not ready; kills the program we started, then every program of the user with the
    // tunnel's name (one left by an earlier run included), and waits for them to go.
    static QCoro::Task<void> stopProc();

    static QString exe();   // the program file in the data directory
    static QString _conf(); // vpn.conf in the data directory
    static QString programName();
    static QString confText(const QString& peerConf); // what vpn.conf holds for a configuration

    static void reset(); // tests: back to a fresh process (timing, watchdog, state; nothing is killed)
};
