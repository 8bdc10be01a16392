// Faults of single streams, set by the tests through /__admin/fault: a streaming server that
// drops a channel's connections, goes silent on them, stops moving its playlist, or refuses
// the channel for a while. Each fault has a window (from a moment after it is set, for a
// length or until reset); outside it the stream is served as usual, which is how a test sees
// a player come back once the server does.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace sim {

enum class FaultKind {
    Close,  // connections are dropped (streamed ones at their next piece), new ones at once
    Silent, // nothing more is sent on open connections, and new requests get no answer
    Freeze, // the live playlist stays as it was when the window began (segments still served)
    Refuse, // open connections are dropped and new requests answered 503
};

std::optional<FaultKind> faultKind(const std::string& name);

struct Fault {
    FaultKind kind = FaultKind::Close;
    int64_t startMs = 0; // wall clock
    int64_t endMs = -1;  // -1: until reset
    bool activeAt(int64_t nowMs) const { return nowMs >= startMs && (endMs < 0 || nowMs < endMs); }
};

class Faults {
  public:
    // Replaces any fault of the same stream ("live/1001", "vod/20001").
    void set(const std::string& stream, Fault f);
    void clear();
    // The stream's fault, in force or still to come.
    std::optional<Fault> of(const std::string& stream) const;
    // The stream's fault when it is in force at `nowMs`.
    std::optional<Fault> active(const std::string& stream, int64_t nowMs) const;

  private:
    mutable std::mutex mutex_;
    std::map<std::string, Fault> faults_;
};

} // namespace sim
