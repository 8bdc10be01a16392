/*
 * Holds the simulator's changeable state behind one mutex and keeps the devices and resume
 * positions in a file. A change to those two takes a numbered snapshot of the whole memory under
 * mutex_, then writes it after the lock is released, so slow disk work does not hold up other
 * requests. Overrides, recorded requests and the conflict, brand, VPN and update settings live in
 * memory alone. Methods ending in Locked expect the caller to hold mutex_.
 */
#include "state.h"

#include <iostream>

namespace sim {

State::State(StartState start) : start_(std::move(start)) {
    Snapshot snapshot;
    {
        std::lock_guard lock(mutex_);
        clearLocked();
        if (start_.remember && !start_.memoryFile.empty()) {
            Memory kept = loadMemory(start_.memoryFile);
            if (!kept.devices.empty() || !kept.resume.empty())
                std::cerr << "panel_sim: " << kept.devices.size() << " known device(s) and "
                          << kept.resume.size() << " resume position(s) from " << start_.memoryFile
                          << std::endl;
            // The command line's devices go over the remembered ones.
            for (const auto& [sn, user] : start_.knownDevices)
                kept.devices[sn] = user;
            memory_ = std::move(kept);
        }
        snapshot = snapshotLocked();
    }
    // Also when clean: the file must not bring back what this run forgot.
    save(snapshot);
}

void State::clearLocked() {
    // Goes back to the start options, not to what the file held, so remembered devices are dropped
    // too. The change counter is left alone: if it restarted, save would take later snapshots for
    // old ones and skip them.
    memory_.devices = start_.knownDevices;
    memory_.resume.clear();
    overrides_.clear();
    requests_.clear();
    conflict_ = false;
    brand_ = start_.brand;
    vpn_ = start_.vpn;
    update_ = start_.update;
}

State::Snapshot State::snapshotLocked() {
    // Without a memory file the empty snapshot tells save that there is nothing to write.
    if (start_.memoryFile.empty()) return {};
    // Serials and keys come from requests; text that is not UTF-8 is replaced, never thrown on.
    return {++changes_, memoryToJson(memory_).dump(2, ' ', false, Json::error_handler_t::replace) + "\n"};
}

void State::save(const Snapshot& snapshot) {
    if (snapshot.change == 0) return;
    // The number is compared under this lock because threads may arrive out of order. If change 5
    // is written first, change 4 is then dropped, which loses nothing since snapshot 5 holds the
    // whole memory.
    std::lock_guard lock(saveMutex_);
    if (snapshot.change <= saved_) return; // a newer state is already on disk
    replaceFile(start_.memoryFile, snapshot.text);
    saved_ = snapshot.change;
}

void State::reset() {
    Snapshot snapshot;
    {
        std::lock_guard lock(mutex_);
        clearLocked();
        snapshot = snapshotLocked();
    }
    save(snapshot);
}

std::optional<std::string> State::deviceUser(const std::string& sn) {
    std::lock_guard lock(mutex_);
    if (auto it = memory_.devices.find(sn); it != memory_.devices.end()) return it->second;
    // The made-up user is not stored, so such a device stays out of the memory file.
    if (start_.acceptAnyDevice && !sn.empty()) return std::string("demo");
    return std::nullopt;
}

void State::addDevice(const std::string& sn, const std::string& user) {
    Snapshot snapshot;
    {
        std::lock_guard lock(mutex_);
        // An existing entry is left as it was by try_emplace, which lets the next line tell a
        // repeated sign-in from a serial that moves to another user.
        auto [it, added] = memory_.devices.try_emplace(sn, user);
        if (!added && it->second == user) return; // a sign-in again: nothing new to keep
        it->second = user;
        snapshot = snapshotLocked();
    }
    save(snapshot);
}

void State::addOverride(Override o) {
    std::lock_guard lock(mutex_);
    overrides_.push_back(std::move(o));
}

std::optional<Override> State::takeOverride(const std::string& path, const std::string& action,
                                            const std::string& rawQuery) {
    std::lock_guard lock(mutex_);
    // The newest override wins, and an older one shows through again once the newer is used up.
    // Unset fields match anything; the query matches as a substring, so "id=1" also fits "id=12".
    for (auto it = overrides_.rbegin(); it != overrides_.rend(); ++it) {
        if (it->times == 0) continue;
        if (it->path && *it->path != path) continue;
        if (it->action && *it->action != action) continue;
        if (it->query && rawQuery.find(*it->query) == std::string::npos) continue;
        // A count of 2 answers two requests and then stays in the list at 0, skipped. A negative
        // count is never lowered, so it has no limit. The returned copy carries the count after
        // this step.
        if (it->times > 0) --it->times;
        return *it;
    }
    return std::nullopt;
}

void State::record(RecordedRequest r) {
    std::lock_guard lock(mutex_);
    requests_.push_back(std::move(r));
}

std::string State::requestsJson(const std::string& pathFilter) {
    Json list = Json::array();
    {
        std::lock_guard lock(mutex_);
        for (const RecordedRequest& r : requests_) {
            // The path must match exactly; an empty filter lists every request.
            if (!pathFilter.empty() && r.path != pathFilter) continue;
            Json headers = Json::object();
            for (const auto& [name, value] : r.headers) {
                // Repeated headers are joined as HTTP allows.
                if (headers.contains(name))
                    headers[name] = headers[name].get<std::string>() + ", " + value;
                else
                    headers[name] = value;
            }
            list.push_back(Json{{"method", r.method},
                                {"path", r.path},
                                {"query", r.query},
                                {"headers", std::move(headers)},
                                {"body", r.body}});
        }
    }
    // Bodies are whatever clients sent; invalid UTF-8 is replaced rather than refused.
    return list.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void State::setConflict(bool on) {
    std::lock_guard lock(mutex_);
    conflict_ = on;
}

bool State::conflict() {
    std::lock_guard lock(mutex_);
    return conflict_;
}

void State::setBrand(Json brand) {
    std::lock_guard lock(mutex_);
    brand_ = std::move(brand);
}

Json State::brand() {
    std::lock_guard lock(mutex_);
    return brand_;
}

void State::setVpn(const Json& vpn) {
    std::lock_guard lock(mutex_);
    // Merges by top-level key, unlike setBrand, which replaces everything: {"a":1,"b":2} updated
    // with {"b":3} gives {"a":1,"b":3}. A nested object is replaced whole.
    for (const auto& [k, v] : vpn.items())
        vpn_[k] = v;
}

Json State::vpn() {
    std::lock_guard lock(mutex_);
    return vpn_;
}

void State::setUpdate(const Json& update) {
    std::lock_guard lock(mutex_);
    for (const auto& [k, v] : update.items())
        update_[k] = v;
}

Json State::update() {
    std::lock_guard lock(mutex_);
    return update_;
}

void State::storeResume(const std::string& user, const std::string& key, Json position) {
    Snapshot snapshot;
    {
        std::lock_guard lock(mutex_);
        // A key not seen before starts as null, so a first real position differs from it and is
        // saved. Repeating the same position returns early without touching the file.
        Json& stored = memory_.resume[{user, key}];
        if (stored == position) return;
        stored = std::move(position);
        snapshot = snapshotLocked();
    }
    save(snapshot);
}

std::optional<Json> State::resume(const std::string& user, const std::string& key) {
    std::lock_guard lock(mutex_);
    // Looks up with find, since operator[] would add an empty entry for a position that was merely
    // asked about.
    if (auto it = memory_.resume.find({user, key}); it != memory_.resume.end()) return it->second;
    return std::nullopt;
}

} // namespace sim
