// Gateway: the catalogue (categories, items, radio) through the panel's proxy request. No cache:
// every call is a fresh request.
#include "panel/gateway.h"

#include "core/json.h"
#include "panel/request.h"

#include <QFuture>
#include <QRegularExpression>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

QCoro::Task<Result<QByteArray>> Gateway::_xt(QString action, QList<std::pair<QString, QString>> params) {
    PanelRequest req =
        Gateway::panelGet(QStringLiteral("/api/v1/xt"), PanelRequest::Auth::Session, timeouts.xt)
            .raw(QStringLiteral("action"), action)
            .maxBytes(kCatalogueMaxBytes);
    for (const auto& [k, v] : params)
        req.form(k, v);
    const HttpResponse r = co_await req.send();
    if (!r.transportOk()) co_return Result<QByteArray>::fail(r.error);
    if (r.status != 200)
        co_return Result<QByteArray>::fail(QStringLiteral("HTTP ") + QString::number(r.status));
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

namespace {
QList<std::pair<QString, QString>> itemsParams(const QString& categoryId) {
    if (categoryId == QLatin1String("*")) return {};
    return {{QStringLiteral("category_id"), categoryId}};
}

Result<std::shared_ptr<const XtCatalogue>> decodeShared(QString kind, QByteArray utf8) {
    auto r = XtCatalogue::decode(kind, utf8);
    if (!r.isOk()) return Result<std::shared_ptr<const XtCatalogue>>::fail(r.error);
    return Result<std::shared_ptr<const XtCatalogue>>::ok(
        std::make_shared<const XtCatalogue>(std::move(*r.value)));
}
} // namespace

QCoro::Task<Result<std::shared_ptr<const XtCatalogue>>> Gateway::catalogue(QString kind, QString categoryId) {
    auto body = co_await _xt(itemsAction(kind), itemsParams(categoryId));
    if (!body.isOk()) co_return Result<std::shared_ptr<const XtCatalogue>>::fail(body.error);
    // Decoded, and the reply's bytes freed, on a worker: neither may stall drawing.
    QFuture<Result<std::shared_ptr<const XtCatalogue>>> decoding =
        QtConcurrent::run(&decodeShared, kind, std::move(*body.value));
    body.value.reset();
    Result<std::shared_ptr<const XtCatalogue>> decoded = co_await decoding;
    co_return decoded;
}

QCoro::Task<Result<QList<XtItem>>> Gateway::items(QString kind, QString categoryId) {
    auto body = co_await _xt(itemsAction(kind), itemsParams(categoryId));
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
