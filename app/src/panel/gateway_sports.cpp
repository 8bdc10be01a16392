// Gateway: the football results of the "Resultados" section.
#include "panel/gateway.h"

#include "core/json.h"
#include "panel/request.h"

QCoro::Task<Result<QList<Match>>> Gateway::sports() {
    const QString serial = co_await deviceSn();
    // The key alone: the results need no session.
    const HttpResponse r =
        co_await Gateway::panelGet(QStringLiteral("/api/v1/sports"), PanelRequest::Auth::Key, timeouts.sports)
            .form(QStringLiteral("sn"), serial)
            .send();
    if (!r.transportOk()) co_return Result<QList<Match>>::fail(r.error);
    if (r.status != 200)
        co_return Result<QList<Match>>::fail(QStringLiteral("HTTP ") + QString::number(r.status));
    auto matches = sports::decode(bodyAsUtf8(r.body, r.contentType));
    if (!matches) co_return Result<QList<Match>>::fail(kUnexpectedReply);
    co_return Result<QList<Match>>::ok(std::move(*matches));
}
