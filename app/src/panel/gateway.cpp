// Gateway: the session (device serial, hello, login, forced logout) and the events. The other
// concerns have a file each: catalogue, guide, keep-alive and resume, VPN, sports.
#include "panel/gateway.h"
#include "core/log.h"

#include "core/config.h"
#include "core/json.h"
#include "core/statefile.h"
#include "panel/request.h"
#include "services/brand.h"

#include <QFile>
#include <QRegularExpression>

#include "platform.h"

std::optional<QString> Gateway::token;
std::optional<QString> Gateway::conta;
// Set by deviceSn() on first use and replaced by connect() when the panel knows the hardware
// serial instead.
std::optional<QString> Gateway::sn;
bool Gateway::vpnAtivo = false;
Gateway::Timeouts Gateway::timeouts;
QHash<QString, NowNext> Gateway::_epgCache;
std::optional<QString> Gateway::perfil;
std::optional<QString> Gateway::vpnVoucher;
std::optional<QString> Gateway::vpnModo;

namespace {
const QRegularExpression& serialPattern() {
    // Accepts upper-case hex digits only, so _snGuardado() upper-cases the text before matching.
    static const QRegularExpression re(QStringLiteral("^WIN-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}$"));
    return re;
}

QString noConnection(const QString& why) {
    return QStringLiteral("Sem ligação ao painel (") + why + QStringLiteral(").");
}
QString panelAnswered(int status) {
    return QStringLiteral("O painel respondeu ") + QString::number(status) + QStringLiteral(".");
}

// A member's text, or "" when it is missing (the panel's optional texts default to empty).
QString textOr(const JNode& obj, QStringView key, const QString& fallback) {
    // The fallback covers only an absent member: a name that is present but empty stays empty, and
    // contaVisivel() deals with it.
    const JNode* n = obj.get(key);
    return n ? n->text : fallback;
}

QCoro::Task<HttpResponse> hello(const QString& serial) {
    return Gateway::panelGet(QStringLiteral("/api/v1/pc/hello"), PanelRequest::Auth::Key,
                             Gateway::timeouts.hello)
        .raw(QStringLiteral("device_id"), serial)
        .signedBy(&Gateway::_assina)
        .send();
}

// The reply must be a JSON object; otherwise the text of what is wrong.
std::optional<JNode> replyObject(const HttpResponse& r, QString* error) {
    // `error` is written without a null check, so the caller must pass a valid pointer.
    auto j = parseJson(bodyAsUtf8(r.body, r.contentType), error);
    if (!j) return std::nullopt;
    if (!j->isObject()) {
        *error = QStringLiteral("a resposta não é um objeto JSON");
        return std::nullopt;
    }
    return j;
}

// Hello and login both open the session: the token, and the account's name ("Teluma" when the
// panel gives none).
void takeSession(const JNode& reply) {
    Gateway::token = textOr(reply, u"token", QString());
    Gateway::conta = textOr(reply, u"name", QStringLiteral("Teluma"));
}
} // namespace

HttpHeaders Gateway::_h() {
    // Without a token the header is still sent, as "Bearer " with nothing after it.
    return {{"X-Api-Key", Config::get().apiKey.toUtf8()},
            {"Authorization", QByteArray("Bearer ") + token.value_or(QString()).toUtf8()}};
}

PanelRequest Gateway::panelGet(QString path, PanelRequest::Auth auth, int timeoutMs) {
    return PanelRequest::get(std::move(path), headersFor(auth), timeoutMs, timeouts.queue);
}

PanelRequest Gateway::panelPost(QString path, PanelRequest::Auth auth, int timeoutMs) {
    return PanelRequest::post(std::move(path), headersFor(auth), timeoutMs, timeouts.queue);
}

HttpHeaders Gateway::_assina(const QString&) {
    return {};
}

HttpHeaders Gateway::headersFor(PanelRequest::Auth auth) {
    if (auth == PanelRequest::Auth::Session) return _h();
    return {{"X-Api-Key", Config::get().apiKey.toUtf8()}};
}

QString Gateway::_ficheiroSn() {
    return statefile::path(QStringLiteral("sn.txt"));
}
QString Gateway::logoutFlag() {
    return statefile::path(QStringLiteral("logout.flag"));
}

QCoro::Task<QString> Gateway::_machineId() {
    const QString raw =
        QString::fromStdString(platform::machineId(Config::get().machineIdFile.toStdString())).trimmed();
    static const QRegularExpression guid(QStringLiteral("^[0-9a-fA-F-]+$"));
    // "unknown" becomes the serial WIN-UNKN-0000-0000. serialPattern() rejects that on reading,
    // since U, N and K are not hex digits, so a later start derives the serial again instead of
    // keeping this one.
    if (raw.isEmpty() || !guid.match(raw).hasMatch()) co_return QStringLiteral("unknown");
    co_return raw.toLower();
}

// Uses only the first 12 characters left once the hyphens are gone: 1a2b3c4d-5e6f-7890 gives
// WIN-1A2B-3C4D-5E6F.
QString Gateway::_snDoHardware(const QString& machineId) {
    const QString t = QString(machineId).remove(QLatin1Char('-'));
    auto group = [&](int from) {
        // An incomplete group becomes zeros as a whole: with 10 characters the third group is
        // 0000, not the two that remain.
        return t.size() < from + 4 ? QStringLiteral("0000") : t.mid(from, 4).toUpper();
    };
    return QStringLiteral("WIN-") + group(0) + QLatin1Char('-') + group(4) + QLatin1Char('-') + group(8);
}

std::optional<QString> Gateway::snGuardado() {
    const auto bytes = statefile::read(_ficheiroSn());
    if (!bytes) return std::nullopt;
    const QString s = QString::fromUtf8(*bytes).trimmed().toUpper();
    if (!serialPattern().match(s).hasMatch()) return std::nullopt;
    return s;
}

void Gateway::_gravarSn(const QString& serial) {
    statefile::write(_ficheiroSn(), serial.toUtf8());
}

QCoro::Task<QString> Gateway::deviceSn() {
    // Returned as a copy: QCoro's return_value moves from a non-const lvalue it is handed.
    if (sn) co_return QString(*sn);
    if (auto stored = snGuardado()) {
        sn = *stored;
        co_return *stored;
    }
    const QString derived = _snDoHardware(co_await _machineId());
    sn = derived;
    _gravarSn(derived);
    co_return derived;
}

// Says hello with the current serial and, on success, fills the token, account, brand and VPN
// state. `silencioso` turns off both the app_open event and the recovery after a 404, which is
// what keeps the recursive call below from recursing again.
QCoro::Task<std::optional<QString>> Gateway::connect(bool silencioso) {
    const QString serial = co_await deviceSn();
    const HttpResponse r = co_await hello(serial);
    if (!r.transportOk()) co_return noConnection(r.error);

    if (r.status == 404) {
        if (!silencioso) {
            const QString hw = _snDoHardware(co_await _machineId());
            // Worth a second hello only if the hardware gives another serial. One ending in
            // -0000-0000 comes from a machine id that was missing or too short, so it does not
            // identify this PC.
            if (hw != serial && !hw.endsWith(QLatin1String("-0000-0000"))) {
                const HttpResponse second = co_await hello(hw);
                if (second.transportOk() && second.status == 200) {
                    // Adopted only after the panel has answered 200 for it, and before the
                    // recursive call, which gets its serial from deviceSn().
                    sn = hw;
                    _gravarSn(hw);
                    // The body of the second hello is not used: this call asks once more and goes
                    // through the normal path that opens the session.
                    const auto again = co_await connect(true);
                    // An empty optional means success. The event has to wait until here because it
                    // needs the token connect() has just stored.
                    if (!again) {
                        nlohmann::ordered_json data;
                        data["de"] = serial.toStdString();
                        data["para"] = hw.toStdString();
                        event(QStringLiteral("sn_recuperado"), data);
                    }
                    co_return again;
                }
            }
        }
        // Also reached when the second hello fails in any way, including in transport: the user is
        // then asked to log in.
        co_return kNeedsLogin;
    }
    if (r.status != 200) co_return panelAnswered(r.status);

    QString error;
    const auto reply = replyObject(r, &error);
    if (!reply) co_return noConnection(error);

    takeSession(*reply);
    co_await Brand::doServidor(reply->get(u"brand"));

    const JNode* vpn = reply->get(u"vpn");
    // A `vpn` member that is missing or not an object counts as an inactive VPN, not as an error.
    const JNode* active = vpn && vpn->isObject() ? vpn->get(u"active") : nullptr;
    if (active && active->isTrue()) {
        vpnAtivo = true;
        vpnVoucher = textOr(*vpn, u"voucher", QString());
        vpnModo = textOr(*vpn, u"mode", QStringLiteral("auto"));
    } else {
        // Only the flag changes: the voucher and mode of an earlier hello stay until the next
        // active one or reset().
        vpnAtivo = false;
    }

    if (!silencioso) {
        nlohmann::ordered_json data;
        data["sn"] = serial.toStdString();
        data["vpn"] = vpnAtivo;
        event(QStringLiteral("app_open"), data);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> Gateway::login(QString user, QString password) {
    const QString serial = co_await deviceSn();
    const HttpResponse r = co_await Gateway::panelGet(QStringLiteral("/api/v1/pc/login"),
                                                      PanelRequest::Auth::Key, timeouts.login)
                               .raw(QStringLiteral("device_id"), serial)
                               .form(QStringLiteral("username"), user)
                               .form(QStringLiteral("password"), password)
                               .signedBy(&Gateway::_assina)
                               .send();
    if (!r.transportOk()) co_return noConnection(r.error);
    if (r.status == 401) co_return QStringLiteral("Utilizador ou password errados.");
    if (r.status != 200) co_return panelAnswered(r.status);

    QString error;
    const auto reply = replyObject(r, &error);
    if (!reply) co_return noConnection(error);
    takeSession(*reply);
    setForcedLogout(false);
    co_await connect(); // refreshes brand and VPN state and announces the start
    nlohmann::ordered_json data;
    data["sn"] = serial.toStdString();
    event(QStringLiteral("login"), data);
    co_return std::nullopt;
}

bool Gateway::forcedLogout() {
    return QFile::exists(logoutFlag());
}

void Gateway::setForcedLogout(bool on) {
    if (on) {
        statefile::write(logoutFlag(), "1");
        token.reset();
    } else {
        QFile::remove(logoutFlag());
    }
}

QCoro::Task<void> Gateway::eventAwaitable(QString type, nlohmann::ordered_json data) {
    if (!token) co_return;
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
    payload["os"] = "windows";
    payload["appVersion"] = Config::get().version.toStdString();
    if (data.is_object())
        for (auto it = data.begin(); it != data.end(); ++it)
            payload[it.key()] = it.value();
    nlohmann::ordered_json body;
    body["type"] = type.toStdString();
    body["data"] = payload;

    co_await Gateway::panelPost(QStringLiteral("/api/v1/event"), PanelRequest::Auth::Session, timeouts.event)
        .json(QByteArray::fromStdString(body.dump()))
        .send(); // the reply, or its absence, does not matter
}

void Gateway::event(const QString& type, nlohmann::ordered_json data) {
    // Not awaited: the task finishes on its own and frees itself.
    eventAwaitable(type, std::move(data));
}

QString Gateway::contaVisivel() {
    const QString c = conta.value_or(QString()).trimmed();
    // These two names are generic, and takeSession() stores "Teluma" when the panel sends no name,
    // so the brand's name is shown in their place.
    if (!c.isEmpty() && c != QLatin1String("Teluma PC") && c != QLatin1String("Teluma")) return c;
    return Brand::nameOrTeluma();
}

// Clears memory only: sn.txt and logout.flag stay on disk, so the next deviceSn() reads the stored
// serial again.
void Gateway::reset() {
    token.reset();
    conta.reset();
    sn.reset();
    vpnAtivo = false;
    vpnVoucher.reset();
    vpnModo.reset();
    timeouts = Timeouts{};
    _epgCache.clear();
    perfil.reset();
}
