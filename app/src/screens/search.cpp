#include "screens/search.h"
#include "core/log.h"

#include "core/off_thread.h"
#include "model/item_map.h"
#include "panel/gateway.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <functional>
#include <qcoro/qcorofuture.h>

namespace {
const QString kKinds[3] = {QStringLiteral("live"), QStringLiteral("movie"), QStringLiteral("series")};
const QString kLabels[3] = {QStringLiteral("Canais"), QStringLiteral("Filmes"), QStringLiteral("Séries")};
} // namespace

namespace search {

Names lowerNames(const XtCatalogue& c) {
    Names out;
    out.starts.reserve(size_t(c.size()));
    for (qsizetype i = 0; i < c.size(); ++i) {
        out.starts.push_back(quint32(out.block.size()));
        const QByteArray lower = c.name(i).toLower().toUtf8();
        out.block.append(lower.constData(), size_t(lower.size()));
    }
    out.block.shrink_to_fit();
    return out;
}

std::vector<quint32> firstMatches(const Names& names, std::string_view needle, size_t limit) {
    std::vector<quint32> out;
    if (needle.empty() || names.starts.empty()) return out;
    const char* base = names.block.data();
    const size_t size = names.block.size();
    // Over bytes the searcher's skip table is a plain array: a few bytes compared per needle length.
    const std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end());
    size_t pos = 0;
    while (out.size() < limit && pos < size) {
        const char* hit = std::search(base + pos, base + size, searcher);
        if (hit == base + size) break;
        const auto at = size_t(hit - base);
        // The name holding the hit: the last one starting at or before it (an empty name shares
        // its start with the next one and never holds a hit).
        const auto next = std::upper_bound(names.starts.begin(), names.starts.end(), quint32(at));
        const size_t end = next == names.starts.end() ? size : *next;
        if (at + needle.size() <= end) out.push_back(quint32(next - names.starts.begin() - 1));
        // Either way this name is done.
        pos = std::max(end, at + 1);
    }
    return out;
}

QString normalized(const QString& text) {
    return text.trimmed().toLower();
}

std::array<std::vector<quint32>, 3> match(const Catalogues& c, const QString& query) {
    std::array<std::vector<quint32>, 3> found;
    const QByteArray q = normalized(query).toUtf8();
    const std::string_view needle(q.constData(), size_t(q.size()));
    for (size_t k = 0; k < 3; ++k)
        found[k] = firstMatches(c.lower[k], needle, kMaxPerKind);
    return found;
}

} // namespace search

// ---- Result rows ----

int SearchResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const Row& r = m_rows[size_t(index.row())];
    const bool heading = r.entry < 0;
    const XtCatalogue* c = m_catalogues->lists[size_t(r.kind)].get();
    switch (role) {
    case HeadingRole:
        return heading ? kLabels[r.kind] + QStringLiteral(" · ") + QString::number(r.count) : QString();
    case KindRole:
        return heading ? QStringLiteral("heading") : kKinds[r.kind];
    case NameRole:
        return heading ? QString() : c->name(r.entry);
    case IconRole:
        return heading ? QString() : c->icon(r.entry).value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> SearchResultsModel::roleNames() const {
    return {{HeadingRole, "heading"}, {KindRole, "kind"}, {NameRole, "name"}, {IconRole, "icon"}};
}

void SearchResultsModel::setRows(std::shared_ptr<const search::Catalogues> c,
                                 std::array<std::vector<quint32>, 3> found) {
    std::vector<Row> rows;
    for (int k = 0; k < 3; ++k) {
        const auto& f = found[size_t(k)];
        if (f.empty()) continue;
        rows.push_back({k, -1, int(f.size())});
        for (quint32 e : f)
            rows.push_back({k, qint64(e), 0});
    }
    if (c != m_catalogues) {
        beginResetModel();
        m_catalogues = std::move(c);
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    // The list keeps its rows where it can: a keystroke rebinds the rows on screen in place and
    // adds or removes only the difference at the end. A reset would make the view let go of
    // every row and build them again, a screenful of cells per key.
    const size_t before = m_rows.size(), after = rows.size();
    const size_t common = std::min(before, after);
    size_t first = 0;
    while (first < common && m_rows[first] == rows[first])
        ++first;
    size_t last = common; // one past the last differing row among the common ones
    while (last > first && m_rows[last - 1] == rows[last - 1])
        --last;
    if (after < before) {
        beginRemoveRows({}, int(after), int(before) - 1);
        m_rows.resize(after);
        endRemoveRows();
    }
    for (size_t i = first; i < last; ++i)
        m_rows[i] = rows[i];
    if (first < last) emit dataChanged(index(int(first)), index(int(last) - 1));
    if (after > before) {
        beginInsertRows({}, int(before), int(after) - 1);
        m_rows.insert(m_rows.end(), rows.begin() + qsizetype(before), rows.end());
        endInsertRows();
    }
}

std::optional<XtItem> SearchResultsModel::item(int row) const {
    if (row < 0 || size_t(row) >= m_rows.size() || m_rows[size_t(row)].entry < 0) return std::nullopt;
    const Row& r = m_rows[size_t(row)];
    return m_catalogues->lists[size_t(r.kind)]->item(r.entry);
}

int SearchResultsModel::matches() const {
    return int(std::count_if(m_rows.begin(), m_rows.end(), [](const Row& r) { return r.entry >= 0; }));
}

// ---- Page ----

SearchScreenState::SearchScreenState(QObject* parent) : ScreenState(parent), m_results(this) {}

SearchScreenState::~SearchScreenState() {
    // Two hundred thousand names are a few large blocks: let them go on a worker.
    m_results.setRows({}, {});
    offthread::release(std::move(m_catalogues));
}

void SearchScreenState::launch() {
    if (!launchOnce()) return;
    load();
}

QCoro::Task<void> SearchScreenState::load() {
    QPointer<SearchScreenState> self(this);
    // All three at once; each is decoded on a worker as it arrives.
    auto live = Gateway::catalogue(kKinds[0], QStringLiteral("*"));
    auto movies = Gateway::catalogue(kKinds[1], QStringLiteral("*"));
    auto series = Gateway::catalogue(kKinds[2], QStringLiteral("*"));
    std::array<Result<std::shared_ptr<const XtCatalogue>>, 3> got;
    got[0] = co_await live;
    got[1] = co_await movies;
    got[2] = co_await series;
    // Named futures: g++ 12 mishandles lambda temporaries inside a co_await expression.
    QFuture<std::shared_ptr<const search::Catalogues>> lowering = QtConcurrent::run([got]() {
        auto out = std::make_shared<search::Catalogues>();
        for (size_t k = 0; k < 3; ++k) {
            // A catalogue that failed counts as empty: the search still covers the others.
            out->lists[k] = got[k].isOk() ? *got[k].value : std::make_shared<const XtCatalogue>();
            out->lower[k] = search::lowerNames(*out->lists[k]);
        }
        return std::shared_ptr<const search::Catalogues>(std::move(out));
    });
    std::shared_ptr<const search::Catalogues> c = co_await lowering;
    if (!self) co_return;
    for (size_t k = 0; k < 3; ++k)
        if (!got[k].isOk()) qCWarning(lcSearch) << kKinds[k] << "catalogue not loaded:" << got[k].error;
    m_catalogues = std::move(c);
    m_loading = false;
    emit loadingChanged();
    if (!m_query.isEmpty()) co_await _match(m_generation, m_query);
}

void SearchScreenState::setText(const QString& text) {
    const QString q = text.trimmed();
    if (q == m_query) return;
    m_query = q;
    emit queryChanged();
    const quint64 generation = ++m_generation;
    if (q.isEmpty()) {
        show(generation, {});
    } else {
        emit resultsChanged(); // not settled until its rows come
        if (!m_loading) _match(generation, q);
    }
}

QCoro::Task<void> SearchScreenState::_match(quint64 generation, QString query) {
    QPointer<SearchScreenState> self(this);
    QFuture<std::array<std::vector<quint32>, 3>> matching =
        QtConcurrent::run([c = m_catalogues, query] { return search::match(*c, query); });
    std::array<std::vector<quint32>, 3> found = co_await matching;
    // A newer keystroke has its own answer coming: this one is never shown.
    if (!self || generation != m_generation) co_return;
    show(generation, std::move(found));
}

void SearchScreenState::show(quint64 generation, std::array<std::vector<quint32>, 3> found) {
    m_results.setRows(m_catalogues, std::move(found));
    m_shownGeneration = generation;
    emit resultsChanged();
}

void SearchScreenState::open(int row) {
    const std::optional<XtItem> it = m_results.item(row);
    if (!it || !navigator()) return;
    if (it->kind == QLatin1String("live")) {
        if (it->url.isEmpty()) return;
        // The page zaps through the channels found, numbered by their place there.
        QList<XtItem> found;
        for (int r = 0, n = m_results.rowCount(); r < n; ++r)
            if (auto c = m_results.item(r); c && c->kind == QLatin1String("live") && !c->url.isEmpty())
                found << *c;
        m_zapChannels.setItems(std::move(found));
        navigator()->pushPlayer(
            it->name, it->url, true, {}, false,
            {{QStringLiteral("channelId"), it->id},
             {QStringLiteral("channels"), QVariant::fromValue(static_cast<QObject*>(&m_zapChannels))},
             {QStringLiteral("channelsName"), QStringLiteral("Pesquisa")},
             {QStringLiteral("channelName"), it->name},
             {QStringLiteral("art"), it->icon.value_or(QString())}});
        return;
    }
    navigator()->push(QStringLiteral("DetailScreen"), {{QStringLiteral("item"), items::toMap(*it)}});
}
