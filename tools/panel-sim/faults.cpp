/*
 * Keeps at most one fault per stream name in a mutex-guarded map and tells whether it applies at a
 * given time.
 */
#include "faults.h"

namespace sim {

// Matching is exact and case-sensitive: "Close" yields nullopt.
std::optional<FaultKind> faultKind(const std::string& name) {
    if (name == "close") return FaultKind::Close;
    if (name == "silent") return FaultKind::Silent;
    if (name == "freeze") return FaultKind::Freeze;
    if (name == "refuse") return FaultKind::Refuse;
    return std::nullopt;
}

void Faults::set(const std::string& stream, Fault f) {
    std::lock_guard lock(mutex_);
    // Replaces any earlier fault of the same stream.
    faults_[stream] = f;
}

void Faults::clear() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

std::optional<Fault> Faults::of(const std::string& stream) const {
    std::lock_guard lock(mutex_);
    const auto it = faults_.find(stream);
    if (it == faults_.end()) return std::nullopt;
    return it->second;
}

std::optional<Fault> Faults::active(const std::string& stream, int64_t nowMs) const {
    // `of` locks and returns a copy, so a concurrent `clear` cannot invalidate `f`.
    const std::optional<Fault> f = of(stream);
    if (f && f->activeAt(nowMs)) return f;
    return std::nullopt;
}

} // namespace sim
