// Gateway: movie and series details, and a series' seasons with their episodes. The status of
// these replies is not examined: only the JSON body counts. A long-running series' reply can be
// large, so every body is decoded on a worker.
#include "panel/gateway.h"

#include "core/json.h"
#include "panel/request.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace {
const QString kXtPath = QStringLiteral("/api/v1/xt");

QCoro::Task<VodInfo> info(PanelRequest req, bool series) {
    const HttpResponse r = co_await req.maxBytes(Gateway::kCatalogueMaxBytes).send();
    if (!r.transportOk()) co_return VodInfo::empty();
    // A named future: g++ 12 mishandles temporaries inside a co_await expression.
    QFuture<std::optional<VodInfo>> decoding =
        QtConcurrent::run(&details::decodeInfo, bodyAsUtf8(r.body, r.contentType), series);
    const std::optional<VodInfo> decoded = co_await decoding;
    co_return decoded.value_or(VodInfo::empty());
}
} // namespace

QCoro::Task<VodInfo> Gateway::vodInfo(QString id) {
    // The id goes in as the panel gave it.
    return info(Gateway::panelGet(kXtPath, PanelRequest::Auth::Session, timeouts.details)
                    .raw(QStringLiteral("action"), QStringLiteral("get_vod_info"))
                    .raw(QStringLiteral("vod_id"), id),
                false);
}

QCoro::Task<VodInfo> Gateway::seriesInfo(QString id) {
    return info(Gateway::panelGet(kXtPath, PanelRequest::Auth::Session, timeouts.details)
                    .raw(QStringLiteral("action"), QStringLiteral("get_series_info"))
                    .raw(QStringLiteral("series_id"), id),
                true);
}

QCoro::Task<Result<QList<XtTemporada>>> Gateway::temporadas(QString id) {
    const HttpResponse r = co_await Gateway::panelGet(kXtPath, PanelRequest::Auth::Session, timeouts.xt)
                               .raw(QStringLiteral("action"), QStringLiteral("get_series_info"))
                               .percent(QStringLiteral("series_id"), id)
                               .maxBytes(kCatalogueMaxBytes)
                               .send();
    if (!r.transportOk()) co_return Result<QList<XtTemporada>>::fail(r.error);
    QFuture<Result<QList<XtTemporada>>> decoding =
        QtConcurrent::run(&details::decodeSeasons, bodyAsUtf8(r.body, r.contentType));
    Result<QList<XtTemporada>> decoded = co_await decoding;
    co_return decoded;
}
