// Gateway: keeping the session alive (heartbeat, takeover, release), the active profile and the
// resume positions kept per profile. Every call here swallows its errors.
#include "panel/gateway.h"

#include "core/json.h"
#include "panel/request.h"

namespace {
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
    const HttpResponse r = co_await Gateway::panelPost(QStringLiteral("/api/v1/heartbeat"),
                                                       PanelRequest::Auth::Session, timeouts.heartbeat)
                               .json(takeover ? "{\"takeover\":true}" : "{\"takeover\":false}")
                               .send();
    const auto j = objectReply(r);
    const JNode* conflict = j ? j->get(u"conflict") : nullptr;
    co_return conflict && conflict->isTrue(); // only the boolean true counts
}

QCoro::Task<void> Gateway::releaseSession(int deadlineMs) {
    if (!token) co_return;
    // No body and so no Content-Type: the panel only needs the token.
    co_await Gateway::panelPost(QStringLiteral("/api/v1/release"), PanelRequest::Auth::Session,
                                deadlineMs > 0 ? deadlineMs : timeouts.release)
        .send();
}

QCoro::Task<QString> Gateway::perfilAtivo() {
    if (perfil) co_return QString(*perfil); // a copy, see deviceSn
    const HttpResponse r = co_await Gateway::panelGet(QStringLiteral("/api/v1/config"),
                                                      PanelRequest::Auth::Session, timeouts.profile)
                               .send();
    QString id;
    if (const auto j = objectReply(r)) {
        const JNode* config = j->get(u"config");
        if (config && config->isObject()) id = config->textOf(u"activeId").value_or(QString()).trimmed();
    }
    // "default" also on the panel's failures, for the rest of the run; a request that never
    // reached the panel is no answer, so the next call asks again.
    if (id.isEmpty()) id = QStringLiteral("default");
    if (!r.failedUnsent()) perfil = id;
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
    co_await Gateway::panelPost(QStringLiteral("/api/v1/resume"), PanelRequest::Auth::Session,
                                timeouts.resume)
        .json(QByteArray::fromStdString(body.dump()))
        .send();
}

QCoro::Task<std::optional<qint64>> Gateway::retomaDe(QString id) {
    const QString key = co_await chaveRetoma(id);
    // Percent-encoded (a space is %20, not "+"): the resume store looks the key up as it was saved.
    const HttpResponse r = co_await Gateway::panelGet(QStringLiteral("/api/v1/resume"),
                                                      PanelRequest::Auth::Session, timeouts.resume)
                               .percent(QStringLiteral("id"), key)
                               .send();
    const auto j = objectReply(r);
    if (!j) co_return std::nullopt;
    bool ok = false;
    // Through its text form: "12345" counts like 12345, a real such as 12345.0 does not parse.
    qint64 pos = j->textOf(u"positionMs").value_or(QString()).toLongLong(&ok);
    if (!ok) pos = 0;
    if (pos <= 10000) co_return std::nullopt;
    co_return pos;
}
