#include "state.h"

namespace sim {

void State::reset() {
    std::lock_guard lock(mutex_);
    devices_ = start_.knownDevices;
    overrides_.clear();
    requests_.clear();
    conflict_ = false;
    brand_ = start_.brand;
    vpn_ = start_.vpn;
    update_ = start_.update;
    resume_.clear();
}

std::optional<std::string> State::deviceUser(const std::string& sn) {
    std::lock_guard lock(mutex_);
    if (auto it = devices_.find(sn); it != devices_.end()) return it->second;
    if (start_.acceptAnyDevice && !sn.empty()) return std::string("demo");
    return std::nullopt;
}

void State::addDevice(const std::string& sn, const std::string& user) {
    std::lock_guard lock(mutex_);
    devices_[sn] = user;
}

void State::addOverride(Override o) {
    std::lock_guard lock(mutex_);
    overrides_.push_back(std::move(o));
}

std::optional<Override> State::takeOverride(const std::string& path, const std::string& action,
                                            const std::string& rawQuery) {
    std::lock_guard lock(mutex_);
    for (auto it = overrides_.rbegin(); it != overrides_.rend(); ++it) {
        if (it->times == 0) continue;
        if (it->path && *it->path != path) continue;
        if (it->action && *it->action != action) continue;
        if (it->query && rawQuery.find(*it->query) == std::string::npos) continue;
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
    std::lock_guard lock(mutex_);
    resume_[{user, key}] = std::move(position);
}

std::optional<Json> State::resume(const std::string& user, const std::string& key) {
    std::lock_guard lock(mutex_);
    if (auto it = resume_.find({user, key}); it != resume_.end()) return it->second;
    return std::nullopt;
}

} // namespace sim
