/*
 * Counts the streams open at once and refuses a new one beyond the limit. admit() ties each
 * connection's peer port to a stream key, and pruneClosed() drops ports that the kernel's socket
 * table no longer shows as established. With a release lag set, a watcher thread prunes every few
 * milliseconds so that closing times are noted promptly. Requests and the watcher share the stream
 * list and settings under one mutex.
 */
#include "streams.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>

namespace sim {

std::set<int> establishedPeers(int serverPort) {
    // Lines of /proc/net/tcp: "sl local rem st ...", addresses as HEXIP:HEXPORT; state 01 is
    // ESTABLISHED. A peer that closed leaves our side in CLOSE_WAIT (08) at once.
    std::set<int> out;
    std::ifstream in("/proc/net/tcp");
    std::string line;
    std::getline(in, line); // heading
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string sl, local, remote, state;
        if (!(s >> sl >> local >> remote >> state) || state != "01") continue;
        const size_t lc = local.find(':'), rc = remote.find(':');
        if (lc == std::string::npos || rc == std::string::npos) continue;
        // Ports are in hexadecimal: a local address ending in ":1F90" belongs to a server on port
        // 8080.
        if (std::stoi(local.substr(lc + 1), nullptr, 16) != serverPort) continue;
        out.insert(std::stoi(remote.substr(rc + 1), nullptr, 16));
    }
    return out;
}

void StreamGuard::setStartLimit(int maxStreams) {
    std::lock_guard lock(mutex_);
    startLimit_ = limit_ = std::max(0, maxStreams);
}

void StreamGuard::setLimit(int maxStreams) {
    std::lock_guard lock(mutex_);
    limit_ = std::max(0, maxStreams);
}

int StreamGuard::limit() const {
    std::lock_guard lock(mutex_);
    return limit_;
}

void StreamGuard::setServerPort(int port) {
    std::lock_guard lock(mutex_);
    serverPort_ = port;
}

int StreamGuard::serverPort() const {
    std::lock_guard lock(mutex_);
    return serverPort_;
}

namespace {
int64_t steadyMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

StreamGuard::~StreamGuard() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so the watcher cannot miss it between its test and its wait. The join
        // comes after the lock is released, because the watcher needs the mutex to finish.
        stopping_ = true;
    }
    stop_.notify_all();
    if (watcher_.joinable()) watcher_.join();
}

void StreamGuard::setStartReleaseLag(int ms) {
    // Called before locking, as it takes the same non-recursive mutex. The start value is then
    // copied from lag_, already clamped to 0 or more.
    setReleaseLag(ms);
    std::lock_guard lock(mutex_);
    startLag_ = lag_;
}

void StreamGuard::setReleaseLag(int ms) {
    std::lock_guard lock(mutex_);
    lag_ = std::max(0, ms);
    // Started at most once; a lag set back to 0 leaves the thread idling until destruction.
    if (lag_ > 0 && !watcher_.joinable()) watcher_ = std::thread([this] { watch(); });
}

int StreamGuard::releaseLag() const {
    std::lock_guard lock(mutex_);
    return lag_;
}

void StreamGuard::watch() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (lag_ > 0 && limit_ > 0 && !streams_.empty()) pruneClosed();
        // The wait releases the mutex, which lets requests in between two passes.
        stop_.wait_for(lock, std::chrono::milliseconds(5));
    }
}

void StreamGuard::pruneClosed() {
    const std::set<int> alive = establishedPeers(serverPort_);
    const int64_t now = steadyMillis();
    for (Stream& s : streams_) {
        std::erase_if(s.ports, [&](int p) { return !alive.count(p); });
        // Only the first sighting sets the time, so later passes don't extend the lag. With a lag
        // of 300, a stream seen closed at 1000 is dropped from 1300 on; with 0 it goes in this
        // same pass.
        if (s.ports.empty() && s.closedAt == 0) s.closedAt = now;
    }
    std::erase_if(streams_, [&](const Stream& s) { return s.ports.empty() && now - s.closedAt >= lag_; });
}

bool StreamGuard::admit(const std::string& key, int peerPort) {
    std::lock_guard lock(mutex_);
    // Nothing is recorded without a limit, so streams begun then are unknown to a limit set later.
    if (limit_ == 0) return true;
    pruneClosed();
    for (Stream& s : streams_) {
        if (s.key == key) {
            s.ports.insert(peerPort);
            // Rejoining within the lag revives the stream without counting as a new admission.
            s.closedAt = 0;
            return true;
        }
    }
    // A kept-alive connection asking for another stream: the player on it moved on.
    for (Stream& s : streams_)
        s.ports.erase(peerPort);
    // A stream left this way has no closing time and frees its place at once; one already waiting
    // out its lag stays counted.
    std::erase_if(streams_, [](const Stream& s) { return s.ports.empty() && s.closedAt == 0; });
    if (static_cast<int>(streams_.size()) >= limit_) {
        ++refusals_;
        std::string open;
        for (const Stream& s : streams_) {
            open += " " + s.key + " (ports";
            for (int p : s.ports)
                open += " " + std::to_string(p);
            open += ")";
        }
        std::cerr << "panel_sim: refused " << key << " from port " << peerPort << "; open:" << open
                  << std::endl;
        return false;
    }
    streams_.push_back({key, {peerPort}});
    ++admitted_;
    return true;
}

StreamGuard::Figures StreamGuard::figures() {
    std::lock_guard lock(mutex_);
    if (limit_ > 0) pruneClosed();
    Figures f{limit_, refusals_, admitted_, {}};
    for (const Stream& s : streams_)
        f.open.push_back(s.key);
    return f;
}

void StreamGuard::reset() {
    std::lock_guard lock(mutex_);
    limit_ = startLimit_;
    lag_ = startLag_;
    refusals_ = 0;
    admitted_ = 0;
    streams_.clear();
}

} // namespace sim
