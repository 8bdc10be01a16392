// Gateway: the client of the panel's HTTP API. One session per process, so every member is
// static. Operations the user waits for (connect, login) answer nothing on success and a
// Portuguese text for the user otherwise; catalogue calls answer a Result and let the screen
// decide what to show; background calls swallow their errors.
#pragma once

#include "core/rede.h"
#include "core/result.h"
#include "model/epg.h"
#include "model/sports_data.h"
#include "model/vod_info.h"
#include "model/xt_decode.h"
#include "panel/request.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

class Gateway {
  public:
    // Session state.
    static std::optional<QString> token;
    static std::optional<QString> conta;
    static std::optional<QString> sn;
    static bool vpnAtivo;
    static std::optional<QString> vpnVoucher;
    static std::optional<QString> vpnModo;

    // Total deadline of each request, in ms. Tests shorten them; the product never does.
    struct Timeouts {
        int hello = 20000;
        int login = 25000;
        int event = 12000;
        int xt = 25000;
        int shortEpg = 15000;
        int dayEpg = 20000;
        int timeshift = 15000;
        int heartbeat = 12000;
        int release = 8000;
        int profile = 12000;
        int resume = 12000;
        int sports = 12000;
        // The longest any request waits inside this PC for a connection of its route (only a
        // route with six requests under way makes its next ones wait); the deadlines above
        // start when a request leaves.
        int queue = 60000;
        int details = 20000; // movie and series details; the seasons use `xt`
        int update = 15000;  // the update check
    };
    static Timeouts timeouts;
    static constexpr qint64 kCatalogueMaxBytes = 256LL * 1024 * 1024;

    static inline const QString kNeedsLogin = QStringLiteral("NEEDS_LOGIN");
    // The failure text of a reply that is not of the expected shape.
    static inline const QString kUnexpectedReply = QStringLiteral("resposta inesperada");

    // The device serial WIN-XXXX-XXXX-XXXX: cached, else sn.txt, else derived from the machine id.
    static QCoro::Task<QString> deviceSn();
    // Hello. nullopt on success; "NEEDS_LOGIN" when the panel does not know the device;
    // otherwise a text for the user.
    static QCoro::Task<std::optional<QString>> connect(bool silencioso = false);
    // User name and password already trimmed by the caller. nullopt on success.
    static QCoro::Task<std::optional<QString>> login(QString user, QString password);
    static bool forcedLogout();
    static void setForcedLogout(bool on);
    // Telemetry: fire and forget; nothing is sent without a token.
    static void event(const QString& type, nlohmann::ordered_json data = nlohmann::ordered_json::object());
    static QCoro::Task<void> eventAwaitable(QString type, nlohmann::ordered_json data);
    // The account label shown in the UI.
    static QString contaVisivel();
    // Headers of an authenticated request: X-Api-Key and Authorization: Bearer <token>.
    static HttpHeaders _h();
    // The one way a panel request is begun: its headers from `auth`, and the wait bound
    // inside this PC from `timeouts.queue`.
    static PanelRequest panelGet(QString path, PanelRequest::Auth auth, int timeoutMs);
    static PanelRequest panelPost(QString path, PanelRequest::Auth auth, int timeoutMs);
    static HttpHeaders headersFor(PanelRequest::Auth auth);
    // Where a request signature would be added (hello and login); none today.
    static HttpHeaders _assina(const QString& address);
    static QCoro::Task<QString> _machineId();
    static QString _snDoHardware(const QString& machineId);
    static std::optional<QString> snGuardado();
    static void _gravarSn(const QString& serial);
    static QString _ficheiroSn();
    static QString logoutFlag();

    // Catalogue (no cache: every call is a fresh request).
    static QCoro::Task<Result<QList<XtCat>>> categories(QString kind);
    static QCoro::Task<Result<QList<XtItem>>> items(QString kind, QString categoryId);
    static QCoro::Task<Result<QList<XtItem>>> radio();
    // The same listing as items(), held compactly for the poster grids' whole catalogues.
    static QCoro::Task<Result<std::shared_ptr<const XtCatalogue>>> catalogue(QString kind,
                                                                             QString categoryId);
    // The proxy request: the reply body as UTF-8 JSON text, or the error ("HTTP 502", a time-out…).
    static QCoro::Task<Result<QByteArray>> _xt(QString action,
                                               QList<std::pair<QString, QString>> params = {});

    // Movie and series details. vodInfo and seriesInfo never fail (VodInfo::empty() instead);
    // temporadas fails with the transport error or when the reply is not a JSON object.
    static QCoro::Task<VodInfo> vodInfo(QString id);
    static QCoro::Task<VodInfo> seriesInfo(QString id);
    static QCoro::Task<Result<QList<XtTemporada>>> temporadas(QString id);

    // Programme guide. None of these fails: no guide is an absent `now`, an empty list, or no
    // address. The current programme of each channel is asked once per process (askers at the
    // same time share one request); a request that never reached the panel is not an answer,
    // and the channel is asked again next time.
    static QCoro::Task<NowNext> nowNext(QString id, QObject* wantedBy = nullptr);
    static QCoro::Task<QList<EpgEntry>> dayEpg(QString id);
    static QCoro::Task<std::optional<QString>> catchupUrl(QString id, EpgEntry entry);
    static QHash<QString, NowNext> _epgCache;
    static QString _hhmm(const QString& s) { return epg::hhmm(s); }
    static QString _dec(const QString& s) { return epg::dec(s); }

    // Session keep-alive and resume positions. All swallow their errors.
    static std::optional<QString> perfil; // active profile, cached for the process once known
    static QCoro::Task<bool> heartbeat(bool takeover = false); // true = the account is in use elsewhere
    // `deadlineMs` (when above 0) shortens the usual deadline, for leaving the application.
    static QCoro::Task<void> releaseSession(int deadlineMs = 0);
    static QCoro::Task<QString> perfilAtivo();
    static QCoro::Task<QString> chaveRetoma(QString id);
    static QCoro::Task<void> guardarRetoma(QString id, qint64 positionMs, qint64 durationMs);
    static QCoro::Task<std::optional<qint64>> retomaDe(QString id);

    // The football results for the "Resultados" section. Needs no session: the key and the
    // device serial only. Fails with the transport error, "HTTP <status>" or kUnexpectedReply.
    static QCoro::Task<Result<QList<Match>>> sports();

    // After a successful hello or login, before the home screen: with the VPN active, brings the
    // tunnel up at once in mode "always" (reporting auto_up/auto_fail) and, in every mode,
    // starts the watchdog that keeps a wanted tunnel up. Never fails.
    static QCoro::Task<void> setupVpnFailsafe();

    // A newer build the panel offers: its version, the installer's address and the notes for
    // the user ("" when the reply has none).
    struct UpdateOffer {
        QString version;
        QString url;
        QString notes;
    };
    // Asks the panel whether a newer build exists. Absent when there is none, and on any failure
    // (transport, a status other than 200, a reply whose `update` is not exactly true).
    static QCoro::Task<std::optional<UpdateOffer>> checkUpdate();

    static void reset(); // tests: back to the state of a fresh process (deadlines included)
};
