// Playable media for the demo: an endless live HLS stream per channel (a short loop of
// segments served as a sliding window that follows the wall clock), an endless audio stream
// per radio station, and one seekable VOD file shared by movies, episodes and catch-up.
// Everything is made with ffmpeg on first use and kept in the cache folder.
#pragma once

#include "catalogue.h"

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace sim {

class Media {
  public:
    explicit Media(std::string cacheDir);

    // The live playlist of a channel or station at the given time, "" when its media
    // could not be made. Segment addresses are relative: "<id>/<sequence>.ts".
    std::string livePlaylist(const Channel& ch, int64_t nowMs);
    // One segment of a channel's playlist, by sequence number, with its timestamps moved on
    // by the passes through the loop so far: players see time advance instead of jumping
    // back every loop. Absent when the channel's media could not be made.
    std::optional<std::string> segment(const Channel& ch, int64_t sequence);
    // The shared VOD file, "" when it could not be made.
    std::string vodFile();
    // Starts making the VOD file in the background so the first movie opens quickly.
    void prepareInBackground();

    static constexpr int kSegmentSeconds = 4;
    static constexpr int kWindow = 4;

  private:
    struct Loop {
        std::string dir;
        std::vector<std::string> files;
        std::vector<double> durations;
        int64_t loopTicks = 0;            // length of one pass in 90 kHz clock ticks
        std::map<int, int> packetsPerPid; // payload packets of each stream in one pass
    };
    using LoopPtr = std::shared_ptr<const Loop>;

    LoopPtr loopOf(const Channel& ch);
    LoopPtr makeLoop(const Channel& ch);
    std::optional<Loop> readLoop(const std::string& dir);

    std::string root_;
    std::mutex mutex_;
    std::map<int, std::shared_future<LoopPtr>> loops_;
    std::shared_future<std::string> vod_;
    bool vodStarted_ = false;
};

} // namespace sim
