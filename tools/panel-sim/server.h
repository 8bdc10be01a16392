// The simulated panel: routes every request of the panel API, the VPN allocation service,
// the pictures and the media, plus the loopback-only test controls under /__admin/.
#pragma once

#include "catalogue.h"
#include "faults.h"
#include "images.h"
#include "media.h"
#include "state.h"
#include "streams.h"

#include <httplib.h>

#include <memory>
#include <string>

namespace sim {

struct Options {
    int port = 0;
    std::string cacheDir;
    std::string apiKey;
    int movies = 320;
    int series = 42;
    int channels = 0; // 0: the demo's 156
    int recent = 0;   // movies (and a third as many series) dated in the hours before the start
    std::vector<std::string> knownDevices;
    bool acceptAnyDevice = false;
    bool fresh = false;     // start with no remembered devices or resume positions, and keep that
    int maxConnections = 0; // streams per account at once; 0 = no limit
    int releaseLagMs = 0;   // how long a closed stream still counts (see StreamGuard)
};

// Dates the newest `count` movies and count / 3 series (at least one) as added within the hours
// before `now`, two hours apart, newest first, so the client has new content to announce.
void dateRecent(Catalogue& catalogue, int count, int64_t now);

class PanelServer {
  public:
    PanelServer(Options options, const std::string& certFile, const std::string& keyFile);

    bool valid() const { return server_.is_valid(); }
    // Binds 127.0.0.1 (port 0 picks a free one); the port, or -1 on failure.
    int bind();
    // Prepares the big catalogue replies and starts background media work.
    void prepare();
    // Serves until the process ends.
    bool run();

  private:
    using Req = httplib::Request;
    using Res = httplib::Response;

    void dispatch(const Req& req, Res& res);
    void handle(const Req& req, Res& res);
    void admin(const Req& req, Res& res);
    // The panel API under /api/v1: a table of routes (path, who may call, methods, handler).
    enum class Access;
    struct Route;
    static const Route kRoutes[];
    void api(const Req& req, Res& res);
    void vpnAlloc(const Req& req, Res& res, const std::string& user);
    void hello(const Req& req, Res& res, const std::string& user);
    void login(const Req& req, Res& res, const std::string& user);
    void update(const Req& req, Res& res, const std::string& user);
    void sports(const Req& req, Res& res, const std::string& user);
    void xt(const Req& req, Res& res, const std::string& user);
    void event(const Req& req, Res& res, const std::string& user);
    void heartbeat(const Req& req, Res& res, const std::string& user);
    void release(const Req& req, Res& res, const std::string& user);
    void config(const Req& req, Res& res, const std::string& user);
    void resume(const Req& req, Res& res, const std::string& user);
    void stream(const Req& req, Res& res, const std::string& user);
    // In their own files: the test controls (server_admin.cpp); pictures, media and the
    // installer downloads (server_media.cpp).
    void downloads(const Req& req, Res& res);
    void pictures(const Req& req, Res& res);
    void media(const Req& req, Res& res);
    // An endless MPEG-TS stream of a channel, paced by the wall clock.
    void endlessTs(const Req& req, Res& res, const Channel& ch, const std::string& key);
    // The stream's fault at the start of a request: true when it answered the request itself
    // (refused or dropped it); a silent one holds the request until its window ends.
    bool faultAtStart(const Req& req, Res& res, const std::string& key);
    // Waits while a silent fault holds `key`, as long as the peer stays connected; false when
    // the connection must be dropped now (a close or refuse fault in force, or the peer gone).
    bool holdWhileFaulted(const std::string& key, int peerPort);
    // A film served about twice as fast as it plays, so that a fault reaches a player that
    // still needs data (unpaced, it would have the whole file within a second).
    void pacedFile(const Req& req, Res& res, std::shared_ptr<const std::string> bytes,
                   const std::string& key);
    // Makes the reply come out one byte every `intervalMs` (headers first).
    static void trickle(Res& res, int intervalMs);
    // Drops a streamed reply's connection `afterMs` after it began.
    static void cutOff(Res& res, int afterMs);

    // The session user behind a valid bearer token, absent otherwise.
    std::optional<std::string> sessionUser(const Req& req) const;
    std::string tokenFor(const std::string& user, const std::string& sn) const;
    Json helloReply(const std::string& sn, const std::string& user);
    std::shared_ptr<const std::string> catalogueBody(const std::string& key);
    // A size just above the client's smallest acceptable installer.
    static constexpr size_t kInstallerBytes = 20 * 1024 * 1024 + 65536;
    static std::string installerBytes(size_t size, bool executable);
    std::shared_ptr<const std::string> installer();

    static void sendJson(Res& res, int status, const Json& body);
    static void sendShared(Res& res, std::shared_ptr<const std::string> body, const char* contentType);

    Options options_;
    // The listening socket, once made (see bind).
    int listenSocket_ = -1;
    std::string base_;
    Catalogue catalogue_;
    Media media_;
    Images images_;
    std::unique_ptr<State> state_;
    StreamGuard streams_;
    Faults faults_;
    httplib::SSLServer server_;

    std::mutex cacheMutex_;
    std::map<std::string, std::shared_ptr<const std::string>> bodies_;
    std::shared_ptr<const std::string> installer_;
};

} // namespace sim
