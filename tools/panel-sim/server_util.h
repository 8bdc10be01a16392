// Small pieces every part of the simulated panel's server uses: the clock, JSON replies and
// bodies, paths and files.
#pragma once

#include "text.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace sim {

using Json = nlohmann::ordered_json; // as everywhere in the simulator: members keep their order

inline int64_t nowSeconds() {
    return static_cast<int64_t>(std::time(nullptr));
}

inline int64_t nowMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

inline std::string dump(const Json& j) {
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

inline Json error(const std::string& text) {
    return Json{{"error", text}};
}

inline std::optional<Json> parseObject(const std::string& body) {
    Json j = Json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

// Splits "/a/b/c" into {"a", "b", "c"}.
inline std::vector<std::string> segments(const std::string& path) {
    std::vector<std::string> out;
    std::stringstream s(path);
    for (std::string part; std::getline(s, part, '/');)
        if (!part.empty()) out.push_back(part);
    return out;
}

inline std::shared_ptr<const std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::ostringstream s;
    s << in.rdbuf();
    return std::make_shared<const std::string>(s.str());
}

inline bool isLoopback(const std::string& addr) {
    return startsWith(addr, "127.") || addr == "::1" || addr == "::ffff:127.0.0.1";
}

} // namespace sim
