// What the simulator remembers between requests: known devices, the test controls
// (overrides, conflict, branding, VPN and update answers), the resume store and the log of
// recorded requests. One mutex guards it all, as the server answers on many threads.
#pragma once

#include "catalogue.h"

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace sim {

struct Override {
    std::optional<std::string> path;   // absent: every path
    std::optional<std::string> action; // absent: any query
    std::optional<std::string> query;  // absent: any query; else a piece the raw query must contain
    std::optional<int> status;
    int delayMs = 0;
    std::optional<std::string> body;
    std::string contentType = "application/json";
    int times = -1; // -1: until reset
};

struct RecordedRequest {
    std::string method, path, query, body;
    std::vector<std::pair<std::string, std::string>> headers; // names in lower case
};

struct StartState {
    std::map<std::string, std::string> knownDevices; // serial -> user name
    bool acceptAnyDevice = false;
    Json brand;  // null: hellos carry no brand
    Json vpn;    // members merged over each device's defaults
    Json update; // the pc/update answer
};

class State {
  public:
    explicit State(StartState start) : start_(std::move(start)) { reset(); }

    void reset();

    // The user a device belongs to; absent when the panel does not know it.
    std::optional<std::string> deviceUser(const std::string& sn);
    void addDevice(const std::string& sn, const std::string& user);

    void addOverride(Override o);
    // The newest override that matches and still has uses left; counts one use.
    std::optional<Override> takeOverride(const std::string& path, const std::string& action,
                                         const std::string& rawQuery);

    void record(RecordedRequest r);
    std::string requestsJson(const std::string& pathFilter);

    void setConflict(bool on);
    bool conflict();

    void setBrand(Json brand);
    Json brand();
    void setVpn(const Json& vpn);
    Json vpn();
    void setUpdate(const Json& update);
    Json update();

    void storeResume(const std::string& user, const std::string& key, Json position);
    std::optional<Json> resume(const std::string& user, const std::string& key);

  private:
    std::mutex mutex_;
    StartState start_;
    std::map<std::string, std::string> devices_;
    std::vector<Override> overrides_;
    std::vector<RecordedRequest> requests_;
    bool conflict_ = false;
    Json brand_, vpn_, update_;
    std::map<std::pair<std::string, std::string>, Json> resume_;
};

} // namespace sim
