// Gateway: the update check.
#include "panel/gateway.h"

#include "core/config.h"
#include "core/json.h"
#include "panel/request.h"

// Every way this can fail (transport, a status other than 200, a body that is not a JSON object,
// no true flag) ends in the same nullopt, so a caller cannot tell a failed check from having
// nothing to install.
QCoro::Task<std::optional<Gateway::UpdateOffer>> Gateway::checkUpdate() {
    const QString machineId = co_await _machineId();
    const HttpResponse r = co_await Gateway::panelGet(QStringLiteral("/api/v1/pc/update"),
                                                      PanelRequest::Auth::Key, timeouts.update)
                               .raw(QStringLiteral("device_id"), machineId)
                               .raw(QStringLiteral("version"), Config::get().version)
                               .send();
    if (!r.transportOk() || r.status != 200) co_return std::nullopt;
    const auto reply = parseJson(bodyAsUtf8(r.body, r.contentType));
    if (!reply || !reply->isObject()) co_return std::nullopt;
    // Only a JSON true offers an update: "true" written as text or 1 does not.
    const JNode* update = reply->get(u"update");
    if (!update || !update->isTrue()) co_return std::nullopt;
    // A missing or null field reads as an empty string, so an offer can come back with an empty
    // version, url or notes.
    const auto text = [&](QStringView key) {
        const JNode* n = reply->get(key);
        return n && !n->isNull() ? n->text : QString();
    };
    co_return UpdateOffer{text(u"version"), text(u"url"), text(u"notes")};
}
