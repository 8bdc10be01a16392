/*
 * Sorts and filters a catalogue without moving its entries: the order is a vector of entry
 * indices, and names are looked up by index. Lower-case names are built once by `lowerNames` and
 * then shared read-only by the name sort and the filter. An index in `order` must therefore belong
 * to the catalogue those names came from.
 */
#include "model/posters.h"

#include <algorithm>

namespace posters {

std::shared_ptr<const LowerNames> lowerNames(const XtCatalogue& c) {
    auto out = std::make_shared<LowerNames>();
    out->spans.reserve(size_t(c.size()));
    for (qsizetype i = 0; i < c.size(); ++i) {
        const QString lower = c.name(i).toLower();
        // The offset is the block's size before the append: names "Ab" and "C" give spans (0,2)
        // and (2,1) over "abc".
        out->spans.emplace_back(quint32(out->block.size()), quint32(lower.size()));
        out->block.append(reinterpret_cast<const char16_t*>(lower.utf16()), size_t(lower.size()));
    }
    out->block.shrink_to_fit();
    return out;
}

void sortOrder(const XtCatalogue& c, const LowerNames* lower, std::vector<quint32>& order,
               const QString& mode) {
    if (mode == QLatin1String("nome")) {
        if (!lower) return;
        // Stable, so equal names keep the order they had before.
        std::stable_sort(order.begin(), order.end(),
                         [lower](quint32 a, quint32 b) { return lower->at(a) < lower->at(b); });
        return;
    }
    // Without a single time the panel's order (or the previous sort's) stays.
    bool dated = false;
    for (qsizetype i = 0; i < c.size() && !dated; ++i)
        dated = c.added(i) > 0;
    if (!dated) return;
    if (mode == QLatin1String("antigos")) {
        std::stable_sort(order.begin(), order.end(),
                         [&c](quint32 a, quint32 b) { return c.added(a) < c.added(b); });
    } else {
        // Any mode other than the two named above lands here; entries without a time (0) end up
        // after the dated ones.
        std::stable_sort(order.begin(), order.end(),
                         [&c](quint32 a, quint32 b) { return c.added(a) > c.added(b); });
    }
}

std::vector<quint32> filtered(const LowerNames& lower, const std::vector<quint32>& order,
                              const QString& filter) {
    if (filter.isEmpty()) return order;
    const QString f = filter.toLower();
    const std::u16string_view needle(reinterpret_cast<const char16_t*>(f.utf16()), size_t(f.size()));
    std::vector<quint32> out;
    for (quint32 i : order)
        if (lower.at(i).find(needle) != std::u16string_view::npos) out.push_back(i);
    return out;
}

QString sortLabel(const QString& mode) {
    if (mode == QLatin1String("nome")) return QStringLiteral("Nome (A-Z)");
    if (mode == QLatin1String("antigos")) return QStringLiteral("Mais antigos");
    return QStringLiteral("Mais recentes");
}

} // namespace posters
