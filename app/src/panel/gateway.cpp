#include "panel/gateway.h"

#include "services/brand.h"
#include "core/config.h"
#include "core/json.h"
#include "core/statefile.h"

#include <QFile>
#include <QFuture>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include "platform.h"

Q_LOGGING_CATEGORY(lcGateway, "teluma.gateway")

std::optional<QString> Gateway::token;
std::optional<QString> Gateway::conta;
std::optional<QString> Gateway::sn;
bool Gateway::vpnAtivo = false;
Gateway::Timeouts Gateway::timeouts;
QHash<QString, NowNext> Gateway::_epgCache;
std::optional<QString> Gateway::perfil;
std::optional<QString> Gateway::vpnVoucher;
std::optional<QString> Gateway::vpnModo;

namespace {
const QRegularExpression& serialPattern() {
    static const QRegularExpression re(QStringLiteral("^WIN-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}$"));
    return re;
}

QString panel(const QString& pathAndQuery) { return Config::get().panelUrl + pathAndQuery; }

QString noConnection(const QString& why) { return QStringLiteral("Sem ligação ao painel (") + why + QStringLiteral(")."); }
QString panelAnswered(int status) {
    return QStringLiteral("O painel respondeu ") + QString::number(status) + QStringLiteral(".");
}

// A member's text, or "" when it is missing (the panel's optional texts default to empty).
QString textOr(const JNode& obj, QStringView key, const QString& fallback) {
    const JNode* n = obj.get(key);
    return n ? n->text : fallback;
}

QCoro::Task<HttpResponse> hello(const QString& serial) {
    HttpRequest req;
    const QString address = panel(QStringLiteral("/api/v1/pc/hello?device_id=") + serial);
    req.url = QUrl(address);
    req.headers = {{"X-Api-Key", Config::get().apiKey.toUtf8()}};
    req.headers += Gateway::_assina(address);
    req.timeoutMs = Gateway::timeouts.hello;
    co_return co_await RedeImagens::send(req);
}

// The reply must be a JSON object; otherwise the text of what is wrong.
std::optional<JNode> replyObject(const HttpResponse& r, QString* error) {
    auto j = parseJson(bodyAsUtf8(r.body, r.contentType), error);
    if (!j) return std::nullopt;
    if (!j->isObject()) {
        *error = QStringLiteral("a resposta não é um objeto JSON");
        return std::nullopt;
    }
    return j;
}
} // namespace

HttpHeaders Gateway::_h() {
    return {{"X-Api-Key", Config::get().apiKey.toUtf8()},
            {"Authorization", QByteArray("Bearer ") + token.value_or(QString()).toUtf8()}};
}

HttpHeaders Gateway::_assina(const QString&) { return {}; }

QString Gateway::_ficheiroSn() { return statefile::path(QStringLiteral("sn.txt")); }
QString Gateway::_logoutFlag() { return statefile::path(QStringLiteral("logout.flag")); }

QCoro::Task<QString> Gateway::_machineId() {
    const QString raw =
        QString::fromStdString(platform::machineId(Config::get().machineIdFile.toStdString())).trimmed();
    static const QRegularExpression guid(QStringLiteral("^[0-9a-fA-F-]+$"));
    if (raw.isEmpty() || !guid.match(raw).hasMatch()) co_return QStringLiteral("unknown");
    co_return raw.toLower();
}

QString Gateway::_snDoHardware(const QString& machineId) {
    const QString t = QString(machineId).remove(QLatin1Char('-'));
    auto group = [&](int from) { return t.size() < from + 4 ? QStringLiteral("0000") : t.mid(from, 4).toUpper(); };
    return QStringLiteral("WIN-") + group(0) + QLatin1Char('-') + group(4) + QLatin1Char('-') + group(8);
}

std::optional<QString> Gateway::_snGuardado() {
    const auto bytes = statefile::read(_ficheiroSn());
    if (!bytes) return std::nullopt;
    const QString s = QString::fromUtf8(*bytes).trimmed().toUpper();
    if (!serialPattern().match(s).hasMatch()) return std::nullopt;
    return s;
}

void Gateway::_gravarSn(const QString& serial) { statefile::write(_ficheiroSn(), serial.toUtf8()); }

QCoro::Task<QString> Gateway::deviceSn() {
    // Returned as a copy: QCoro's return_value moves from a non-const lvalue it is handed.
    if (sn) co_return QString(*sn);
    if (auto stored = _snGuardado()) {
        sn = *stored;
        co_return *stored;
    }
    const QString derived = _snDoHardware(co_await _machineId());
    sn = derived;
    _gravarSn(derived);
    co_return derived;
}

QCoro::Task<std::optional<QString>> Gateway::connect(bool silencioso) {
    const QString serial = co_await deviceSn();
    const HttpResponse r = co_await hello(serial);
    if (!r.transportOk()) co_return noConnection(r.error);

    if (r.status == 404) {
        if (!silencioso) {
            const QString hw = _snDoHardware(co_await _machineId());
            if (hw != serial && !hw.endsWith(QLatin1String("-0000-0000"))) {
                const HttpResponse second = co_await hello(hw);
                if (second.transportOk() && second.status == 200) {
                    sn = hw;
                    _gravarSn(hw);
                    const auto again = co_await connect(true);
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
        co_return kNeedsLogin;
    }
    if (r.status != 200) co_return panelAnswered(r.status);

    QString error;
    const auto reply = replyObject(r, &error);
    if (!reply) co_return noConnection(error);

    token = textOr(*reply, u"token", QString());
    conta = textOr(*reply, u"name", QStringLiteral("Teluma"));
    co_await Brand::doServidor(reply->get(u"brand"));

    const JNode* vpn = reply->get(u"vpn");
    const JNode* active = vpn && vpn->isObject() ? vpn->get(u"active") : nullptr;
    if (active && active->isTrue()) {
        vpnAtivo = true;
        vpnVoucher = textOr(*vpn, u"voucher", QString());
        vpnModo = textOr(*vpn, u"mode", QStringLiteral("auto"));
    } else {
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
    HttpRequest req;
    const QString address = panel(QStringLiteral("/api/v1/pc/login?device_id=") + serial +
                                  QStringLiteral("&username=") + QString::fromLatin1(formEncode(user)) +
                                  QStringLiteral("&password=") + QString::fromLatin1(formEncode(password)));
    req.url = QUrl::fromEncoded(address.toLatin1());
    req.headers = {{"X-Api-Key", Config::get().apiKey.toUtf8()}};
    req.headers += _assina(address);
    req.timeoutMs = timeouts.login;
    const HttpResponse r = co_await RedeImagens::send(req);
    if (!r.transportOk()) co_return noConnection(r.error);
    if (r.status == 401) co_return QStringLiteral("Utilizador ou password errados.");
    if (r.status != 200) co_return panelAnswered(r.status);

    QString error;
    const auto reply = replyObject(r, &error);
    if (!reply) co_return noConnection(error);
    token = textOr(*reply, u"token", QString());
    conta = textOr(*reply, u"name", QStringLiteral("Teluma"));
    setForcedLogout(false);
    co_await connect(); // refreshes brand and VPN state and announces the start
    nlohmann::ordered_json data;
    data["sn"] = serial.toStdString();
    event(QStringLiteral("login"), data);
    co_return std::nullopt;
}

bool Gateway::forcedLogout() { return QFile::exists(_logoutFlag()); }

void Gateway::setForcedLogout(bool on) {
    if (on) {
        statefile::write(_logoutFlag(), "1");
        token.reset();
    } else {
        QFile::remove(_logoutFlag());
    }
}

QCoro::Task<void> Gateway::eventAwaitable(QString type, nlohmann::ordered_json data) {
    if (!token) co_return;
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
    payload["os"] = "windows";
    payload["appVersion"] = Config::get().version.toStdString();
    if (data.is_object())
        for (auto it = data.begin(); it != data.end(); ++it) payload[it.key()] = it.value();
    nlohmann::ordered_json body;
    body["type"] = type.toStdString();
    body["data"] = payload;

    HttpRequest req;
    req.method = "POST";
    req.url = QUrl(panel(QStringLiteral("/api/v1/event")));
    req.headers = _h();
    req.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    req.body = QByteArray::fromStdString(body.dump());
    req.timeoutMs = timeouts.event;
    co_await RedeImagens::send(req); // the reply, or its absence, does not matter
}

void Gateway::event(const QString& type, nlohmann::ordered_json data) {
    // Not awaited: the task finishes on its own and frees itself.
    eventAwaitable(type, std::move(data));
}

QString Gateway::contaVisivel() {
    const QString c = conta.value_or(QString()).trimmed();
    if (!c.isEmpty() && c != QLatin1String("Teluma PC") && c != QLatin1String("Teluma")) return c;
    return Brand::nameOrTeluma();
}

// ---- Catalogue ----

QCoro::Task<Result<QByteArray>> Gateway::_xt(QString action, QList<std::pair<QString, QString>> params) {
    QByteArray address = panel(QStringLiteral("/api/v1/xt?action=")).toUtf8() + action.toUtf8();
    for (const auto& [k, v] : params) address += "&" + k.toUtf8() + "=" + formEncode(v);
    HttpRequest req;
    req.url = QUrl::fromEncoded(address);
    req.headers = _h();
    req.timeoutMs = timeouts.xt;
    req.maxBytes = kCatalogueMaxBytes;
    const HttpResponse r = co_await RedeImagens::send(req);
    if (!r.transportOk()) co_return Result<QByteArray>::fail(r.error);
    if (r.status != 200) co_return Result<QByteArray>::fail(QStringLiteral("HTTP ") + QString::number(r.status));
    co_return Result<QByteArray>::ok(bodyAsUtf8(r.body, r.contentType));
}

namespace {
QString categoriesAction(const QString& kind) {
    if (kind == QLatin1String("live")) return QStringLiteral("get_live_categories");
    if (kind == QLatin1String("movie")) return QStringLiteral("get_vod_categories");
    return QStringLiteral("get_series_categories");
}
QString itemsAction(const QString& kind) {
    if (kind == QLatin1String("live")) return QStringLiteral("get_live_streams");
    if (kind == QLatin1String("movie")) return QStringLiteral("get_vod_streams");
    return QStringLiteral("get_series");
}
} // namespace

QCoro::Task<Result<QList<XtCat>>> Gateway::categories(QString kind) {
    auto body = co_await _xt(categoriesAction(kind));
    if (!body.isOk()) co_return Result<QList<XtCat>>::fail(body.error);
    auto decoded = decodeCategories(*body.value);
    if (!decoded.isOk()) co_return decoded;
    decoded.value->prepend(XtCat{QStringLiteral("*"), QStringLiteral("Todos")});
    co_return decoded;
}

QCoro::Task<Result<QList<XtItem>>> Gateway::items(QString kind, QString categoryId) {
    QList<std::pair<QString, QString>> params;
    if (categoryId != QLatin1String("*")) params.append({QStringLiteral("category_id"), categoryId});
    auto body = co_await _xt(itemsAction(kind), params);
    if (!body.isOk()) co_return Result<QList<XtItem>>::fail(body.error);
    // A whole catalogue can be tens of megabytes: decode it on a worker so the UI keeps drawing.
    // The future is a named local: g++ 12 mishandles lambda temporaries inside a co_await
    // expression (their captures were destroyed twice).
    QFuture<Result<QList<XtItem>>> decoding = QtConcurrent::run(&decodeItems, kind, *body.value);
    body.value.reset();
    Result<QList<XtItem>> decoded = co_await decoding;
    co_return decoded;
}

QCoro::Task<Result<QList<XtItem>>> Gateway::radio() {
    auto cats = co_await categories(QStringLiteral("live"));
    if (!cats.isOk()) co_return Result<QList<XtItem>>::fail(cats.error);
    static const QRegularExpression radioName(QStringLiteral("r[áa]dio|radio|\\bfm\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    QList<XtCat> picked;
    for (const XtCat& c : *cats.value) {
        if (c.id == QLatin1String("*")) continue;
        // Without Unicode properties \b sees only ASCII letters, digits and "_" as word
        // characters, which is the boundary the panel's category names are matched with.
        if (!radioName.match(c.name).hasMatch()) continue;
        picked.append(c);
        if (picked.size() == 25) break;
    }
    QList<XtItem> out;
    QSet<QString> seen;
    for (const XtCat& c : picked) {
        auto list = co_await items(QStringLiteral("live"), c.id);
        if (!list.isOk()) continue;
        for (XtItem& it : *list.value) {
            if (seen.contains(it.id)) continue;
            seen.insert(it.id);
            out.append(std::move(it));
        }
    }
    co_return Result<QList<XtItem>>::ok(std::move(out));
}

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

// ---- Programme guide ----

namespace {
// A guide reply: the listings of `epg_listings`, or nullopt when a listing is not an object
// (the whole reply then counts as failed). A reply of another shape has no listings.
std::optional<QList<EpgEntry>> listings(const HttpResponse& r, bool dayGuide) {
    if (!r.transportOk()) return std::nullopt;
    const auto j = parseJson(bodyAsUtf8(r.body, r.contentType));
    if (!j) return std::nullopt;
    QList<EpgEntry> out;
    const JNode* list = j->isObject() ? j->get(u"epg_listings") : nullptr;
    if (!list || !list->isArray()) return out;
    for (const JNode& l : list->items) {
        if (!l.isObject()) return std::nullopt;
        out.append(EpgEntry::fromListing(l, dayGuide));
    }
    return out;
}

QCoro::Task<HttpResponse> panelGet(QString pathAndQuery, int timeoutMs) {
    HttpRequest req;
    req.url = QUrl::fromEncoded(panel(pathAndQuery).toUtf8());
    req.headers = Gateway::_h();
    req.timeoutMs = timeoutMs;
    co_return co_await RedeImagens::send(req);
}
} // namespace

QCoro::Task<NowNext> Gateway::nowNext(QString id) {
    if (auto it = _epgCache.constFind(id); it != _epgCache.constEnd()) co_return NowNext(*it);
    const HttpResponse r = co_await panelGet(
        QStringLiteral("/api/v1/xt?action=get_short_epg&stream_id=") + id + QStringLiteral("&limit=2"),
        timeouts.shortEpg);
    NowNext result;
    if (const auto list = listings(r, false); list && !list->isEmpty()) result.now = list->first();
    // Failures are cached too: a channel without a guide is not asked again this run.
    _epgCache.insert(id, result);
    co_return result;
}

QCoro::Task<QList<EpgEntry>> Gateway::dayEpg(QString id) {
    const HttpResponse r =
        co_await panelGet(QStringLiteral("/api/v1/xt?action=get_simple_data_table&stream_id=") + id, timeouts.dayEpg);
    co_return listings(r, true).value_or(QList<EpgEntry>());
}

QCoro::Task<std::optional<QString>> Gateway::catchupUrl(QString id, EpgEntry entry) {
    const QString start = entry.catchupStart();
    const qint64 minutes =
        (entry.startTs > 0 && entry.startTs < entry.stopTs) ? (entry.stopTs - entry.startTs) / 60 : 0;
    if (start.isEmpty() || minutes <= 0) co_return std::nullopt;
    const HttpResponse r = co_await panelGet(QStringLiteral("/api/v1/stream?type=timeshift&id=") + id +
                                                 QStringLiteral("&start=") + QString::fromLatin1(formEncode(start)) +
                                                 QStringLiteral("&duration=") + QString::number(minutes),
                                             timeouts.timeshift);
    if (!r.transportOk() || r.status != 200) co_return std::nullopt;
    const auto j = parseJson(bodyAsUtf8(r.body, r.contentType));
    if (!j || !j->isObject()) co_return std::nullopt;
    // A null address is no address: it would only fail in the player.
    const JNode* url = j->get(u"url");
    if (!url || url->isNull() || url->text.isEmpty()) co_return std::nullopt;
    co_return url->text;
}

// ---- Session keep-alive, profile and resume positions ----

namespace {
QCoro::Task<HttpResponse> panelPostJson(QString path, QByteArray body, int timeoutMs) {
    HttpRequest req;
    req.method = "POST";
    req.url = QUrl(panel(path));
    req.headers = Gateway::_h();
    req.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    req.body = std::move(body);
    req.timeoutMs = timeoutMs;
    co_return co_await RedeImagens::send(req);
}

// The reply as a JSON object whatever its status (these replies are judged by shape only).
std::optional<JNode> objectReply(const HttpResponse& r) {
    if (!r.transportOk()) return std::nullopt;
    auto j = parseJson(bodyAsUtf8(r.body, r.contentType));
    if (!j || !j->isObject()) return std::nullopt;
    return j;
}
} // namespace

QCoro::Task<bool> Gateway::heartbeat(bool takeover) {
    if (!token) co_return false;
    const HttpResponse r = co_await panelPostJson(QStringLiteral("/api/v1/heartbeat"),
                                                  takeover ? "{\"takeover\":true}" : "{\"takeover\":false}",
                                                  timeouts.heartbeat);
    const auto j = objectReply(r);
    const JNode* conflict = j ? j->get(u"conflict") : nullptr;
    co_return conflict && conflict->isTrue(); // only the boolean true counts
}

QCoro::Task<void> Gateway::releaseSession() {
    if (!token) co_return;
    HttpRequest req;
    req.method = "POST";
    req.url = QUrl(panel(QStringLiteral("/api/v1/release")));
    req.headers = _h();
    req.timeoutMs = timeouts.release;
    co_await RedeImagens::send(req);
}

QCoro::Task<QString> Gateway::perfilAtivo() {
    if (perfil) co_return QString(*perfil); // a copy, see deviceSn
    const HttpResponse r = co_await panelGet(QStringLiteral("/api/v1/config"), timeouts.profile);
    QString id;
    if (const auto j = objectReply(r)) {
        const JNode* config = j->get(u"config");
        if (config && config->isObject()) id = config->textOf(u"activeId").value_or(QString()).trimmed();
    }
    if (id.isEmpty()) id = QStringLiteral("default"); // also on any failure, for the rest of the run
    perfil = id;
    co_return id;
}

QCoro::Task<QString> Gateway::chaveRetoma(QString id) {
    co_return (co_await perfilAtivo()) + QLatin1Char(':') + id;
}

QCoro::Task<void> Gateway::guardarRetoma(QString id, qint64 positionMs, qint64 durationMs) {
    if (positionMs <= 0) co_return;
    nlohmann::ordered_json body;
    body["id"] = (co_await chaveRetoma(id)).toStdString();
    body["positionMs"] = positionMs;
    body["durationMs"] = durationMs;
    co_await panelPostJson(QStringLiteral("/api/v1/resume"), QByteArray::fromStdString(body.dump()), timeouts.resume);
}

QCoro::Task<std::optional<qint64>> Gateway::retomaDe(QString id) {
    const QString key = co_await chaveRetoma(id);
    const HttpResponse r = co_await panelGet(
        QStringLiteral("/api/v1/resume?id=") + QString::fromLatin1(QUrl::toPercentEncoding(key)), timeouts.resume);
    const auto j = objectReply(r);
    if (!j) co_return std::nullopt;
    bool ok = false;
    // Through its text form: "12345" counts like 12345, a real such as 12345.0 does not parse.
    qint64 pos = j->textOf(u"positionMs").value_or(QString()).toLongLong(&ok);
    if (!ok) pos = 0;
    if (pos <= 10000) co_return std::nullopt;
    co_return pos;
}
