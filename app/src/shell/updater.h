// Updater: keeps the client up to date without asking. Once the home screen is up it asks the
// panel for a newer build and downloads the installer in the background into the update folder
// ("atualizacao" in the data directory), recording it in `pronta.json` once it has passed every
// check; the installer is then started when the user closes the window or, failing that, at
// the next start. It lives beside the entry sequence because start-up and exit hand over to it.
//
// An installer is only ever started after its Authenticode signature was verified; on systems
// without Authenticode (Linux) no installer is ever started.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

class Updater {
  public:
    // An installer below this size is not a real one.
    static constexpr qint64 kMinBytes = 20971520;
    // Install attempts per downloaded version.
    static constexpr int kMaxAttempts = 3;

    // Bounds of every installer download. Tests shorten them; the product never does.
    struct Limits {
        int downloadMs = 600000;               // total deadline, not an inactivity timer
        qint64 maxBytes = 512LL * 1024 * 1024; // a bigger body is abandoned while it arrives
    };
    static Limits limits;

    // How one download ended. `status` is the HTTP status (0 when none arrived); `error` is set
    // when the body did not arrive whole (transport, deadline, cap, file write).
    struct Fetched {
        int status = 0;
        qint64 bytes = 0;
        bool executable = false; // the body began with "MZ"
        QString error;
        bool ok() const { return error.isEmpty() && status == 200; }
    };
    // Downloads `url` into `partPath` (replaced) under `limits`, following no redirects. Only a
    // 200 body is written; with `executablesOnly` a body that does not begin with "MZ" is
    // counted but never written. `progress` hears (bytes so far, total or -1).
    static QCoro::Task<Fetched> fetch(QUrl url, QString partPath, bool executablesOnly,
                                      std::function<void(qint64, qint64)> progress = {});

    // True when `address` is https on the update domain or a true subdomain of it, without
    // user-info: "evil-domain", "domain.evil" and "domain@evil" are all refused.
    static bool originAllowed(const QString& address);
    // An installer file name: letters, digits, ".", "_" and "-", ending in ".exe".
    static bool installerNameAllowed(const QString& name);

    // The whole background download. Never fails; refusals and outcomes go out as events.
    static QCoro::Task<void> descarregarEmSilencio();
    // True when a downloaded installer is ready to run (synchronous).
    static bool haAtualizacaoPorInstalar();
    // Counts an attempt and starts the ready installer, verified and detached. True when it
    // was started.
    static QCoro::Task<bool> instalarAgora();
    // On leaving: starts a ready installer, if any.
    static QCoro::Task<void> aoSair();

    static QString _dir();   // the update folder
    static QString _ficha(); // pronta.json
    // The installer to run: recorded, inside the update folder, big enough, attempts left.
    static std::optional<QString> _prontaParaInstalar();
    static std::optional<nlohmann::ordered_json> _lerFicha();
    static void _contarTentativa();
    static void limparAntigos(const QString& keep);
    static void _limpar();

    static void reset(); // tests
};
