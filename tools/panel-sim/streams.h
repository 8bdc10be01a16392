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

#include <mutex>
#include <set>
#include <string>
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

  private:
    struct Stream {
        std::string key;
        std::set<int> ports;
    };
    void pruneClosed(); // with the lock held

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
