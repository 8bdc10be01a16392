// What the simulator remembers between requests: known devices, the test controls
// (overrides, conflict, branding, VPN and update answers), the resume store and the log of
// recorded requests. One mutex guards it all, as the server answers on many threads. The
// known devices and the resume store are also kept on disk (memory.h) and read back at start.
#pragma once

#include "catalogue.h"
#include "memory.h"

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
    // Above 0: the reply's headers go at once, then its body one byte every trickleMs, as a
    // panel route that answers but never finishes in time.
    int trickleMs = 0;
    // Above 0: a streamed reply (an endless live stream) is cut off this long after it began,
    // the connection dropped as a streaming server that stops serving a channel drops it.
    int closeAfterMs = 0;
    std::optional<std::string> body;
    std::string contentType = "application/json";
    int times = -1; // -1: until reset
};

struct RecordedRequest {
    std::string method, path, query, body;
    std::vector<std::pair<std::string, std::string>> headers; // names in lower case
};

struct StartState {
    std::map<std::string, std::string> knownDevices; // serial -> user name (from the command line)
    bool acceptAnyDevice = false;
    // Where known devices and resume positions are kept between runs; empty: in memory only.
    std::string memoryFile;
    // Start from what an earlier run kept there; false starts clean and overwrites it.
    bool remember = true;
    Json brand;  // null: hellos carry no brand
    Json vpn;    // members merged over each device's defaults
    Json update; // the pc/update answer
};

class State {
  public:
    // Reads the memory file when asked to remember, then writes it back (merged with the
    // command line's devices, or clean).
    explicit State(StartState start);

    // Forgets everything but the command line's devices, on disk too.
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
    struct Snapshot {
        uint64_t change = 0;
        std::string text;
    };
    void clearLocked();
    Snapshot snapshotLocked(); // counts a change; mutex_ held
    void save(const Snapshot& snapshot);

    std::mutex mutex_;
    StartState start_;
    Memory memory_; // known devices and resume positions
    std::vector<Override> overrides_;
    std::vector<RecordedRequest> requests_;
    bool conflict_ = false;
    Json brand_, vpn_, update_;
    uint64_t changes_ = 0;

    // Writes happen outside mutex_, one at a time; an older snapshot never replaces a newer one.
    std::mutex saveMutex_;
    uint64_t saved_ = 0;
};

} // namespace sim
