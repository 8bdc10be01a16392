#include "screens/poster_section.h"

#include "core/off_thread.h"
#include "model/item_map.h"
#include "panel/gateway.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <numeric>
#include <qcoro/qcorofuture.h>

namespace {

struct Arranged {
    std::shared_ptr<const XtCatalogue> catalogue;
    std::shared_ptr<const posters::LowerNames> lower;
    std::vector<quint32> order, shown;
};

// The worker's part of every change: the panel's order for a fresh list, the lower-case names
// when a name sort or a filter needs them, the sort, the filter.
Arranged arrangeJob(std::shared_ptr<const XtCatalogue> c, std::shared_ptr<const posters::LowerNames> lower,
                    std::vector<quint32> order, QString mode, bool resort, QString filter) {
    Arranged a;
    a.catalogue = c;
    if (!c) return a;
    // An empty order marks a freshly loaded list: it becomes 0, 1, 2 and so on, the numbers of the
    // catalogue's entries.
    if (order.empty()) {
        order.resize(size_t(c->size()));
        std::iota(order.begin(), order.end(), quint32(0));
    }
    // A date sort without a filter never pays for the names. Once built they travel back in the
    // result, and later jobs on the same catalogue reuse them.
    const bool needLower = (resort && mode == QLatin1String("nome")) || !filter.isEmpty();
    if (needLower && !lower) lower = posters::lowerNames(*c);
    if (resort) posters::sortOrder(*c, lower.get(), order, mode);
    // Without names the filter is surely empty, so the whole order is shown. This has to read
    // `order` before it is moved away below.
    a.shown = lower ? posters::filtered(*lower, order, filter) : order;
    a.order = std::move(order);
    a.lower = std::move(lower);
    return a;
}

} // namespace

// ---- Grid rows ----

int PosterGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PosterGridModel::data(const QModelIndex& index, int role) const {
    // Only rows that exist get past this check, so the subscript below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const quint32 e = m_rows[size_t(index.row())];
    switch (role) {
    case IdRole:
        return m_catalogue->id(e);
    case NameRole:
        return m_catalogue->name(e);
    case IconRole:
        return m_catalogue->icon(e).value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> PosterGridModel::roleNames() const {
    return {{IdRole, "itemId"}, {NameRole, "name"}, {IconRole, "icon"}};
}

void PosterGridModel::setRows(std::shared_ptr<const XtCatalogue> catalogue, std::vector<quint32> rows) {
    beginResetModel();
    std::swap(m_catalogue, catalogue);
    m_rows.swap(rows);
    endResetModel();
    offthread::release(std::move(catalogue));
}

std::optional<XtItem> PosterGridModel::item(int row) const {
    if (row < 0 || size_t(row) >= m_rows.size()) return std::nullopt;
    return m_catalogue->item(m_rows[size_t(row)]);
}

QVariantMap PosterGridModel::itemAt(int row) const {
    const auto it = item(row);
    return it ? items::toMap(*it) : QVariantMap();
}

// ---- Section ----

PosterSectionState::PosterSectionState(QObject* parent) : ScreenState(parent), m_grid(this) {}

PosterSectionState::~PosterSectionState() {
    m_grid.setRows({}, {});
    offthread::release(std::move(m_catalogue));
    offthread::release(std::move(m_lower));
}

void PosterSectionState::setKind(const QString& k) {
    if (k == m_kind) return;
    m_kind = k;
    emit kindChanged();
}

QVariantList PosterSectionState::categoriesQml() const {
    QVariantList out;
    for (const XtCat& c : m_categories)
        out.append(QVariantMap{{QStringLiteral("id"), c.id}, {QStringLiteral("name"), c.name}});
    return out;
}

void PosterSectionState::setLoading(bool v) {
    if (v == m_loading) return;
    m_loading = v;
    emit loadingChanged();
}

void PosterSectionState::setFilter(const QString& f) {
    if (f == m_filter) return;
    m_filter = f;
    emit filterChanged();
    // Before the first load the text is only stored; the arrangement that follows the load picks
    // it up.
    if (m_catalogue) arrange(false);
}

QCoro::Task<void> PosterSectionState::start() {
    if (!launchOnce()) co_return;
    QPointer<PosterSectionState> self(this);
    auto cats = co_await Gateway::categories(m_kind);
    // Without categories there are no chips and the indicator stays.
    if (!self || !cats.isOk()) co_return;
    m_categories = std::move(*cats.value);
    emit categoriesChanged();
    co_await load();
}

QCoro::Task<void> PosterSectionState::load() {
    // Only the latest load counts: a slower reply for a chip left behind must not replace the
    // list of the chip now selected.
    const quint64 generation = ++m_loadGeneration;
    m_loadPending = true;
    setLoading(true);
    QPointer<PosterSectionState> self(this);
    auto r = co_await Gateway::catalogue(m_kind, m_category);
    if (!self || generation != m_loadGeneration) co_return;
    // A failed load keeps the indicator until a later chip click loads.
    if (!r.isOk()) co_return;
    offthread::release(std::exchange(m_catalogue, std::move(*r.value)));
    offthread::release(std::exchange(m_lower, nullptr));
    m_order.clear(); // the panel's order, then the current sort
    m_loadPending = false;
    co_await arrange(true);
}

QCoro::Task<void> PosterSectionState::arrange(bool resort) {
    const quint64 generation = ++m_arrangeGeneration;
    QPointer<PosterSectionState> self(this);
    QFuture<Arranged> job =
        QtConcurrent::run(&arrangeJob, m_catalogue, m_lower, m_order, m_sortMode, resort, m_filter);
    Arranged a = co_await job;
    if (!self || generation != m_arrangeGeneration) co_return;
    m_lower = std::move(a.lower);
    m_order = std::move(a.order);
    m_grid.setRows(std::move(a.catalogue), std::move(a.shown));
    // A sort or filter while a load is under way (or after one failed) does not end the wait.
    if (!m_loadPending) setLoading(false);
    emit arranged();
}

void PosterSectionState::chooseCategory(const QString& id) {
    if (id != m_category) {
        m_category = id;
        emit categoryChanged();
    }
    load();
}

void PosterSectionState::chooseSort(const QString& mode) {
    // Unknown modes stop here, since sortOrder() and sortLabel() would both treat them as newest
    // first.
    if (mode != QLatin1String("novos") && mode != QLatin1String("nome") && mode != QLatin1String("antigos"))
        return;
    if (mode != m_sortMode) {
        m_sortMode = mode;
        emit sortModeChanged();
    }
    if (m_catalogue) arrange(true);
}

void PosterSectionState::open(int row) {
    if (const auto it = m_grid.item(row)) _open(*it);
}

void PosterSectionState::_open(const XtItem& item) {
    if (navigator())
        navigator()->push(QStringLiteral("DetailScreen"), {{QStringLiteral("item"), items::toMap(item)}});
}
