// The pure work behind a poster grid: lower-case names, the three sort orders and the name
// filter over a compact catalogue, computed on a worker by the sections that show them.
#pragma once

#include "model/xt_decode.h"

#include <QString>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace posters {
// Every name of a catalogue in lower case (UTF-16, as the name sort and the filter compare
// them), one block for all.
struct LowerNames {
    std::u16string block;
    std::vector<std::pair<quint32, quint32>> spans; // offset, length per catalogue entry
    std::u16string_view at(quint32 i) const {
        return std::u16string_view(block).substr(spans[i].first, spans[i].second);
    }
};
std::shared_ptr<const LowerNames> lowerNames(const XtCatalogue& c);

// Sorts `order` (entries of `c`) in place: "nome" by lower-case name, code unit by code unit;
// "novos" newest first and "antigos" oldest first, both only when some entry has a time (else
// the order stays as it is). `lower` is needed for "nome" only.
void sortOrder(const XtCatalogue& c, const LowerNames* lower, std::vector<quint32>& order,
               const QString& mode);
// The entries of `order` whose lower-case name contains `filter` in lower case (not trimmed).
std::vector<quint32> filtered(const LowerNames& lower, const std::vector<quint32>& order,
                              const QString& filter);

// The label of a sort mode on the sort button.
QString sortLabel(const QString& mode);
} // namespace posters
