// The account's open streams, for servers that allow a limited number per account (most allow
// one). A stream is what one player watches: an endless MPEG-TS connection, a film with its
// range requests, or an HLS channel with its playlist and segment connections. It holds while
// any connection that carried it is still open; the peer's close is read from the kernel's
// socket table, as a server's event loop would see it, so a stream closed before the next one
// is asked for never counts against it.
//
// Media addresses carry no credentials here, so every media connection is the one account's.
// Another connection for a stream that is already open joins it: HLS players and seeking film
// players open several, and refusing those would make the server unusable.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace sim {

class StreamGuard {
  public:
    // 0 = no limit (the default). The start limit is what a reset returns to.
    void setStartLimit(int maxStreams);
    void setLimit(int maxStreams);
    int limit() const;
    void setServerPort(int port);
    int serverPort() const;
    // A real streaming server notices a closed connection only when its next write to it fails,
    // tens to hundreds of milliseconds later, and counts the stream until then. With a lag set,
    // a stream whose last connection closed is still counted for that long (0 = released at
    // once, the default). The start lag is what a reset returns to.
    void setStartReleaseLag(int ms);
    void setReleaseLag(int ms);
    int releaseLag() const;

    // A media request for stream `key` ("live/1001", "vod/20001") arriving on the connection
    // from `peerPort`: true when it may be served.
    bool admit(const std::string& key, int peerPort);

    struct Figures {
        int limit = 0;
        int refusals = 0;
        int admitted = 0;              // streams opened (not connections)
        std::vector<std::string> open; // keys open now
    };
    Figures figures();
    void reset();
    ~StreamGuard();

  private:
    struct Stream {
        std::string key;
        std::set<int> ports;
        // When its last connection was seen closed (ms on the steady clock; 0 while open).
        int64_t closedAt = 0;
    };
    void pruneClosed(); // with the lock held
    // With a lag, a watcher notes when each stream's last connection closes, as a server's
    // failing write would, so the lag counts from the close and not from the next request.
    void watch();

    std::thread watcher_;
    std::condition_variable stop_;
    bool stopping_ = false;
    int lag_ = 0;
    int startLag_ = 0;

    mutable std::mutex mutex_;
    int limit_ = 0;
    int startLimit_ = 0;
    int serverPort_ = 0;
    int refusals_ = 0;
    int admitted_ = 0;
    std::vector<Stream> streams_;
};

// The peer ports of this server's connections that are still established (IPv4 loopback).
std::set<int> establishedPeers(int serverPort);

} // namespace sim
