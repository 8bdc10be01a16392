// Gateway: the programme guide (a channel's current programme, its day guide, catch-up
// addresses).
#include "panel/gateway.h"

#include "core/json.h"
#include "panel/request.h"

#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <map>
#include <memory>
#include <qcoro/qcorofuture.h>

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
} // namespace

namespace {
// The current-programme requests on their way, by channel. Two places show a channel's programme
// at once (its row and the info bar of the player showing it, at every start): the second waits
// for the first's answer rather than asking the panel the same again.
std::map<QString, std::shared_ptr<QPromise<void>>>& nowNextAsked() {
    static std::map<QString, std::shared_ptr<QPromise<void>>> asked;
    return asked;
}
} // namespace

QCoro::Task<NowNext> Gateway::nowNext(QString id, QObject* wantedBy) {
    if (auto it = _epgCache.constFind(id); it != _epgCache.constEnd()) co_return NowNext(*it);
    if (auto asked = nowNextAsked().find(id); asked != nowNextAsked().end()) {
        const QPointer<QObject> wanted(wantedBy);
        QFuture<void> answered = asked->second->future();
        co_await answered;
        if (auto it = _epgCache.constFind(id); it != _epgCache.constEnd()) co_return NowNext(*it);
        // Whoever wanted it went away meanwhile (a row scrolled off, the window closed).
        if (wantedBy && !wanted) co_return NowNext{};
        // That request brought no answer to keep (it never left, or gave its place up): this
        // one asks for itself.
    }
    const auto mine = std::make_shared<QPromise<void>>();
    mine->start();
    nowNextAsked()[id] = mine;
    // A row on screen shows its line or "Sem informação" within the short guide's time-out of
    // appearing, however slowly the route answers: the newest rows go first, and a row scrolled
    // away before its request left gives its place up.
    const HttpResponse r = co_await Gateway::panelGet(QStringLiteral("/api/v1/xt"),
                                                      PanelRequest::Auth::Session, timeouts.shortEpg)
                               .raw(QStringLiteral("action"), QStringLiteral("get_short_epg"))
                               .raw(QStringLiteral("stream_id"), id)
                               .raw(QStringLiteral("limit"), QStringLiteral("2"))
                               .onScreen(wantedBy)
                               .send();
    NowNext result;
    if (const auto list = listings(r, false); list && !list->isEmpty()) {
        result.now = list->first();
        // The reply brings the programme after it too (limit=2): the info bar over the
        // picture shows it without asking again.
        if (list->size() > 1) result.next = list->at(1);
    }
    // The panel's failures are cached too: a channel without a guide is not asked again this
    // run. A request that never left this PC (its route busy, no connection) is no answer.
    // Nor is a time-out whose deadline was partly spent waiting here.
    if (!r.failedUnsent() && !(r.timedOut && r.queued)) _epgCache.insert(id, result);
    if (auto asked = nowNextAsked().find(id); asked != nowNextAsked().end() && asked->second == mine)
        nowNextAsked().erase(asked);
    mine->finish();
    co_return result;
}

QCoro::Task<QList<EpgEntry>> Gateway::dayEpg(QString id) {
    const HttpResponse r =
        co_await Gateway::panelGet(QStringLiteral("/api/v1/xt"), PanelRequest::Auth::Session, timeouts.dayEpg)
            .raw(QStringLiteral("action"), QStringLiteral("get_simple_data_table"))
            .raw(QStringLiteral("stream_id"), id)
            .send();
    co_return listings(r, true).value_or(QList<EpgEntry>());
}

QCoro::Task<std::optional<QString>> Gateway::catchupUrl(QString id, EpgEntry entry) {
    const QString start = entry.catchupStart();
    const qint64 minutes =
        (entry.startTs > 0 && entry.startTs < entry.stopTs) ? (entry.stopTs - entry.startTs) / 60 : 0;
    if (start.isEmpty() || minutes <= 0) co_return std::nullopt;
    const HttpResponse r = co_await Gateway::panelGet(QStringLiteral("/api/v1/stream"),
                                                      PanelRequest::Auth::Session, timeouts.timeshift)
                               .raw(QStringLiteral("type"), QStringLiteral("timeshift"))
                               .raw(QStringLiteral("id"), id)
                               .form(QStringLiteral("start"), start)
                               .raw(QStringLiteral("duration"), QString::number(minutes))
                               .send();
    if (!r.transportOk() || r.status != 200) co_return std::nullopt;
    const auto j = parseJson(bodyAsUtf8(r.body, r.contentType));
    if (!j || !j->isObject()) co_return std::nullopt;
    // A null address is no address: it would only fail in the player.
    const JNode* url = j->get(u"url");
    if (!url || url->isNull() || url->text.isEmpty()) co_return std::nullopt;
    co_return url->text;
}
