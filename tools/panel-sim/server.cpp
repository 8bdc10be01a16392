/*
 * Answers every HTTPS request of the simulated panel from a generated catalogue, and lets tests
 * bend the replies. Control starts in dispatch(), which sends the admin routes aside, records the
 * request, applies an override if one is waiting and otherwise passes it through handle() to
 * api(), where a route table checks key, session and method before it calls the handler. bind()
 * must succeed before prepare() or run(): it sets the base address that goes into the replies and
 * creates the state the handlers use. Requests run on many worker threads at once; the cached
 * catalogue replies they share are guarded by a mutex and do not change once built.
 */
#include "server.h"
#include "server_util.h"

#include "epg.h"
#include "rng.h"
#include "sports.h"
#include "text.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <sys/socket.h>
#include <thread>

namespace sim {

namespace {

// The strings are literals, so the pointers stay valid for the whole run. login() compares user
// and password with this table; accountName() turns a user into the name to display.
struct Account {
    const char* user;
    const char* password;
    const char* name;
};

// The second account's password holds a space and an ampersand on purpose: it only works
// when the client encodes the query correctly.
const Account kAccounts[] = {
    {"demo", "demo", "Família Demo"},
    {"ana", "pass word&1", "Ana Marques"},
};

const char* accountName(const std::string& user) {
    for (const Account& a : kAccounts)
        if (user == a.user) return a.name;
    // A user outside the table still gets a name. Returning null here would reach the Json that
    // helloReply() builds, and a null C string cannot be turned into a Json string.
    return "Família Demo";
}

// The voucher the panel hands a device for the VPN allocation service.
std::string voucherFor(const std::string& sn) {
    // Derived from the serial alone, so helloReply() and vpnAlloc() arrive at the same voucher
    // without storing it. The result is the prefix and 8 hex digits, 12 characters in all.
    std::string v = "TLV-" + hexOf(sha256("voucher|" + sn)).substr(0, 8);
    // The comparison in vpnAlloc() is case-sensitive, so the upper-case form made here is the one
    // a client has to send back.
    for (char& c : v)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return v;
}

// Everything specific to a device is hashed from its serial, each value under its own prefix, so a
// device gets the same configuration at every call and after a restart.
std::string wireguardConf(const std::string& sn) {
    const std::string h = sha256("address|" + sn);
    std::ostringstream c;
    // The hash bytes are cast to unsigned first, as a negative char would give a negative
    // remainder. The third octet falls in 1 to 250 and the fourth in 2 to 251: a byte of 255 gives
    // 255 % 250 = 5, hence 6 or 7. With the third octet never 0, no device is given the DNS
    // server's address.
    c << "[Interface]\n"
      << "PrivateKey = " << base64(sha256("private|" + sn)) << "\n"
      << "Address = 10.66." << (static_cast<unsigned char>(h[0]) % 250 + 1) << "."
      << (static_cast<unsigned char>(h[1]) % 250 + 2) << "/32\n"
      << "DNS = 10.66.0.1\n"
      << "MTU = 1420\n\n"
      << "[Peer]\n"
      << "PublicKey = " << base64(sha256("teluma-simulated-peer")) << "\n"
      << "Endpoint = 127.0.0.1:51820\n"
      << "AllowedIPs = 0.0.0.0/0, ::/0\n"
      << "PersistentKeepalive = 25\n";
    return c.str();
}

} // namespace

// `count` must not be negative, as the cast to size_t would turn it into a huge number and date
// the whole movie list; the constructor calls this only for values above 0. It has to run before
// catalogueBody() builds a list, since the built text is kept.
void dateRecent(Catalogue& catalogue, int count, int64_t now) {
    // The generated movies and series are already newest first.
    const auto movies = std::min<size_t>(static_cast<size_t>(count), catalogue.movies.size());
    // With a count of 30, the first movie is dated one hour ago, the second three hours, the third
    // five. Series start at one and a half hours with the same step, so a movie and a series never
    // share a time.
    for (size_t i = 0; i < movies; ++i)
        catalogue.movies[i].added = now - 3600 - static_cast<int64_t>(i) * 7200;
    // The count is divided as an integer: 30 gives 10 series, while 1 or 2 would give 0 and is
    // raised to 1. The outer minimum keeps the loop inside a shorter catalogue, an empty one
    // included.
    const auto series =
        std::min<size_t>(static_cast<size_t>(std::max(1, count / 3)), catalogue.series.size());
    for (size_t i = 0; i < series; ++i)
        catalogue.series[i].lastModified = now - 5400 - static_cast<int64_t>(i) * 7200;
}

// The `options` parameter is moved from first, so the later initialisers read options_. That
// relies on the declaration order in the class: options_ before catalogue_ and media_, and
// catalogue_ before images_.
PanelServer::PanelServer(Options options, const std::string& certFile, const std::string& keyFile)
    : options_(std::move(options)), catalogue_(options_.movies, options_.series, options_.channels),
      media_(options_.cacheDir), images_(catalogue_), server_(certFile.c_str(), keyFile.c_str()) {
    if (options_.recent > 0) dateRecent(catalogue_, options_.recent, nowSeconds());
    // A worker serves one connection for its whole life, idle kept-alive ones included (up to
    // 5 s after their last request). The client opens up to six connections per route, streams
    // keep theirs and tests hold requests back on purpose. A busy client under load had 40 open
    // at once; past the pool's size the newest would wait unserved until its deadline.
    server_.new_task_queue = [] { return new httplib::ThreadPool(256); };
    server_.set_tcp_nodelay(true);
    server_.set_keep_alive_max_count(1000);
    // Seconds and microseconds: a peer that stops sending or reading for 30 s loses its connection
    // and gives the worker back.
    server_.set_read_timeout(30, 0);
    server_.set_write_timeout(30, 0);
    // Setting this callback replaces the library's own, so the default options are applied by
    // hand. It runs when the listening socket is made, inside the bind call, which is how bind()
    // gets the descriptor.
    server_.set_socket_options([this](int sock) {
        httplib::default_socket_options(sock);
        listenSocket_ = sock;
    });
    // One pattern per method matches every path, so the routing is left to dispatch(). PUT and
    // DELETE are registered too, so that such requests are recorded and get the panel's own error
    // replies.
    const auto route = [this](const Req& req, Res& res) { dispatch(req, res); };
    server_.Get(".*", route);
    server_.Post(".*", route);
    server_.Put(".*", route);
    server_.Delete(".*", route);
}

// Call it once, before prepare() and run(). On failure it returns before state_ exists, so no
// request may be served then.
int PanelServer::bind() {
    const int port = options_.port == 0
                         ? server_.bind_to_any_port("127.0.0.1")
                         : (server_.bind_to_port("127.0.0.1", options_.port) ? options_.port : -1);
    if (port <= 0) return -1;
    // The server library listens with a backlog of five: a client opening its connections at
    // once (the images, the panel's routes and a stream at a start) overflowed it, and the
    // kernel dropped the rest, which the client's system sent again only after 1 s, 3 s or
    // 7 s, so a logo or a request came seconds late now and then. Listening again on the same
    // socket sets the backlog a server of the operator's has.
    if (listenSocket_ >= 0) ::listen(listenSocket_, SOMAXCONN);
    // Needs the real port, which is known only now when port 0 was asked for. The brand logo below
    // and the cached catalogue lists take their links from it.
    base_ = "https://127.0.0.1:" + std::to_string(port);
    streams_.setServerPort(port);
    streams_.setStartLimit(options_.maxConnections);
    streams_.setStartReleaseLag(options_.releaseLagMs);

    // Devices named in the options belong to the "demo" account. The state receives the memory
    // file's path in the cache folder, and `fresh` turns remembering off.
    StartState start;
    for (const std::string& sn : options_.knownDevices)
        start.knownDevices[sn] = "demo";
    start.acceptAnyDevice = options_.acceptAnyDevice;
    start.memoryFile = (std::filesystem::path(options_.cacheDir) / kMemoryFileName).string();
    start.remember = !options_.fresh;
    start.brand = Json{{"name", "Teluma Demo"},
                       {"accent", "#4CC2FF"},
                       {"logo", base_ + "/img/brand/logo.png"},
                       {"support", "Apoio ao cliente: 210 000 000 · apoio@teluma.example"}};
    // An empty object means no overrides: helloReply() then sends its default VPN values, and
    // vpnAlloc() expects the derived voucher.
    start.vpn = Json::object();
    start.update = Json{{"update", false}, {"version", TELUMA_SIM_APP_VERSION}, {"url", ""}, {"notes", ""}};
    state_ = std::make_unique<State>(std::move(start));
    return port;
}

// Builds the three unfiltered lists ahead, so the first client does not wait for them; lists of a
// single category are built at their first request. Must follow bind(), as the text contains base_
// and is never rebuilt.
void PanelServer::prepare() {
    for (const char* key : {"live:*", "vod:*", "series:*"})
        catalogueBody(key);
    media_.prepareInBackground();
}

// Blocks the calling thread while the server listens on the socket that bind() prepared.
bool PanelServer::run() {
    return server_.listen_after_bind();
}

void PanelServer::sendJson(Res& res, int status, const Json& body) {
    res.status = status;
    res.set_content(dump(body), "application/json; charset=utf-8");
}

// Sends a body without copying it for each reply. The lambda holds its own reference, which keeps
// the text alive until the library has finished with the response, after the handler has returned.
void PanelServer::sendShared(Res& res, std::shared_ptr<const std::string> body, const char* contentType) {
    const size_t size = body->size();
    res.set_content_provider(
        size, contentType, [body](size_t offset, size_t length, httplib::DataSink& sink) {
            // The library may ask in several pieces, so the length is cut to what is left after
            // `offset`.
            if (offset < body->size())
                sink.write(body->data() + offset, std::min(length, body->size() - offset));
            return true;
        });
}

void PanelServer::dispatch(const Req& req, Res& res) {
    // Test controls are handled before recording and overrides, so they neither show up among the
    // recorded requests nor use up an override meant for the client.
    if (startsWith(req.path, "/__admin/")) {
        admin(req, res);
        return;
    }
    RecordedRequest r;
    r.method = req.method;
    r.path = req.path;
    // Taken from the raw target, because the path no longer holds the query. It stays
    // percent-encoded, so a test can check how the client encoded it.
    if (const size_t q = req.target.find('?'); q != std::string::npos) r.query = req.target.substr(q + 1);
    for (const auto& [name, value] : req.headers) {
        // The server library adds the peer's address as pseudo headers; they were never sent.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
            continue;
        r.headers.emplace_back(toLower(name), value);
    }
    r.body = req.body;
    // Recorded before any delay or handling, so a test can already see a request that is still
    // being held back.
    state_->record(std::move(r));

    const size_t queryStart = req.target.find('?');
    const std::string rawQuery =
        queryStart == std::string::npos ? std::string() : req.target.substr(queryStart + 1);
    // An override can add a delay, replace the body or the status, slow the reply down or cut it
    // off, and these can be combined. The delay sleeps on this worker thread, which serves nothing
    // else meanwhile.
    const std::optional<Override> o = state_->takeOverride(req.path, req.get_param_value("action"), rawQuery);
    if (o && o->delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(o->delayMs));
    // With a body of its own the override skips handle(), so the route has no effect: a login
    // answered this way adds no device. Without a status it is sent as 200.
    if (o && o->body) {
        res.status = o->status.value_or(200);
        res.set_content(*o->body, o->contentType.c_str());
    } else {
        handle(req, res);
        // A status alone keeps the normal body: clients must judge some replies by shape only.
        if (o && o->status) res.status = *o->status;
    }
    // The order matters: trickle() turns a reply made in memory into a streamed one, and cutOff()
    // works on streamed replies only. With both set, even a short JSON reply can break off midway.
    if (o && o->trickleMs > 0) trickle(res, o->trickleMs);
    if (o && o->closeAfterMs > 0) cutOff(res, o->closeAfterMs);
}

void PanelServer::cutOff(Res& res, int afterMs) {
    // Only a streamed reply can break off; one made in memory goes out whole.
    if (!res.content_provider_) return;
    // The time runs from here, before the headers go out, and is checked only between calls of the
    // provider. With 2000 ms and a trickle of 500 ms, about four bytes get through before the
    // connection drops.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(afterMs);
    res.content_provider_ = [inner = res.content_provider_, until](size_t offset, size_t length,
                                                                   httplib::DataSink& sink) {
        // Failing the provider drops the connection without the stream's proper end.
        if (std::chrono::steady_clock::now() >= until) return false;
        return inner(offset, length, sink);
    };
}

void PanelServer::trickle(Res& res, int intervalMs) {
    // Replies made in memory and replies streamed from a shared body alike become a provider
    // that hands out one byte per call; the announced length stays the whole body's.
    httplib::ContentProvider inner = res.content_provider_;
    size_t length = res.content_length_;
    // No provider means the whole reply sits in res.body. It moves into a shared string that the
    // new provider owns, and res.body is emptied so that the reply has a single source.
    if (!inner) {
        auto body = std::make_shared<const std::string>(std::move(res.body));
        res.body.clear();
        length = body->size();
        inner = [body](size_t offset, size_t count, httplib::DataSink& sink) {
            return sink.write(body->data() + offset, std::min(count, body->size() - offset));
        };
    }
    // An empty body has nothing to slow down. A stream of unknown length also reports 0 here and
    // keeps its own pace.
    if (length == 0) return;
    // Read before the erase below. The headers are a multimap, so without the erase the reply
    // would carry Content-Type twice.
    const std::string type = res.get_header_value("Content-Type");
    res.headers.erase("Content-Type"); // set again with the provider
    res.set_content_provider(length, type,
                             [inner, intervalMs](size_t offset, size_t, httplib::DataSink& sink) {
                                 // A client that gave up makes the next write fail, which frees this worker.
                                 std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
                                 // Asks for a single byte; the library then calls again with the
                                 // offset one further. A body of 200 bytes at 50 ms takes about 10
                                 // s.
                                 return inner(offset, 1, sink);
                             });
}

// Chooses by path prefix alone. Each prefix ends in a slash, so api() can rely on a path that
// begins with "/api/v1/".
void PanelServer::handle(const Req& req, Res& res) {
    if (startsWith(req.path, "/api/v1/")) return api(req, res);
    if (startsWith(req.path, "/img/")) return pictures(req, res);
    if (startsWith(req.path, "/media/")) return media(req, res);
    if (startsWith(req.path, "/downloads/")) return downloads(req, res);
    sendJson(res, 404, error("não encontrado"));
}

// ---- panel API -------------------------------------------------------------------------

std::string PanelServer::tokenFor(const std::string& user, const std::string& sn) const {
    // The token is the encoded payload, a dot and the first 32 hex digits of a keyed hash over it.
    // Nothing is stored: a token stays valid across restarts as long as the API key is the same.
    const std::string payload = user + "|" + sn;
    return base64UrlNoPad(payload) + "." +
           hexOf(hmacSha256("panel-sim|" + options_.apiKey, payload)).substr(0, 32);
}

std::optional<std::string> PanelServer::sessionUser(const Req& req) const {
    const std::string auth = req.get_header_value("Authorization");
    if (!startsWith(auth, "Bearer ")) return std::nullopt;
    const std::string token = auth.substr(7);
    // The base64url alphabet has no dot, so the first one ends the payload.
    const size_t dot = token.find('.');
    if (dot == std::string::npos) return std::nullopt;
    const std::string payload = base64UrlDecode(token.substr(0, dot));
    // Split at the first bar, so a serial may contain one but a user name may not: "ana|X|1" is
    // user "ana" with serial "X|1".
    const size_t bar = payload.find('|');
    if (bar == std::string::npos) return std::nullopt;
    const std::string user = payload.substr(0, bar);
    // The token is built again from the decoded parts and compared as a whole, so a change in
    // either half makes it invalid.
    if (tokenFor(user, payload.substr(bar + 1)) != token) return std::nullopt;
    return user;
}

Json PanelServer::helloReply(const std::string& sn, const std::string& user) {
    Json j;
    j["token"] = tokenFor(user, sn);
    j["name"] = accountName(user);
    // A null brand leaves the field out of the reply altogether, rather than sending null.
    if (Json brand = state_->brand(); !brand.is_null()) j["brand"] = std::move(brand);
    Json vpn{{"active", false},
             {"voucher", voucherFor(sn)},
             {"expires", "2027-12-31T23:59:59Z"},
             {"mode", "auto"}};
    // Kept in a local because items() only refers to the object it walks. The values are laid over
    // the defaults key by key, so an override of just "active" leaves voucher, expiry and mode as
    // they are.
    const Json overrides = state_->vpn();
    for (const auto& [k, v] : overrides.items())
        vpn[k] = v;
    j["vpn"] = std::move(vpn);
    return j;
}

// Who may call a route: anyone (the VPN allocation service takes no panel credentials, the
// device serial and its voucher are the request), a client with the API key, or a client with
// the API key and the session opened by a hello or a login.
enum class PanelServer::Access { Anyone, Key, Session };

// One row of the route table. The handler's `user` is the session's account, and an empty string
// on routes that do not ask for a session.
struct PanelServer::Route {
    const char* path; // below /api/v1
    Access access;
    bool get;
    bool post;
    void (PanelServer::*handle)(const Req& req, Res& res, const std::string& user);
};

// Paths are compared whole, not as prefixes. A new route needs only a row here and a handler; one
// that accepts both methods, such as "/resume", must tell them apart itself.
const PanelServer::Route PanelServer::kRoutes[] = {
    {"/vpn/alloc", Access::Anyone, true, false, &PanelServer::vpnAlloc},
    {"/pc/hello", Access::Key, true, false, &PanelServer::hello},
    {"/pc/login", Access::Key, true, false, &PanelServer::login},
    {"/pc/update", Access::Key, true, false, &PanelServer::update},
    {"/sports", Access::Key, true, false, &PanelServer::sports},
    {"/xt", Access::Session, true, false, &PanelServer::xt},
    {"/event", Access::Session, false, true, &PanelServer::event},
    {"/heartbeat", Access::Session, false, true, &PanelServer::heartbeat},
    {"/release", Access::Session, false, true, &PanelServer::release},
    {"/config", Access::Session, true, false, &PanelServer::config},
    {"/resume", Access::Session, true, true, &PanelServer::resume},
    {"/stream", Access::Session, true, false, &PanelServer::stream},
};

void PanelServer::api(const Req& req, Res& res) {
    // Cuts the prefix but keeps the slash after it: "/api/v1/pc/hello" becomes "/pc/hello", the
    // form used in the table.
    const std::string path = req.path.substr(std::string("/api/v1").size());
    const Route* route = nullptr;
    for (const Route& r : kRoutes)
        if (path == r.path) route = &r;
    // Unknown routes answer like panel routes: the key first, then "not found".
    if ((!route || route->access != Access::Anyone) && req.get_header_value("X-Api-Key") != options_.apiKey)
        return sendJson(res, 401, error("chave de API inválida"));
    if (!route) return sendJson(res, 404, error("não encontrado"));
    std::string user;
    if (route->access == Access::Session) {
        const std::optional<std::string> u = sessionUser(req);
        if (!u) return sendJson(res, 401, error("sessão inválida"));
        user = *u;
    }
    // Checked last, so a wrong method gets 405 only after key and session are accepted; before
    // that the same request gets 401.
    if (!((req.method == "GET" && route->get) || (req.method == "POST" && route->post)))
        return sendJson(res, 405, error("método não suportado"));
    (this->*route->handle)(req, res, user);
}

void PanelServer::vpnAlloc(const Req& req, Res& res, const std::string&) {
    const std::string sn = req.get_param_value("device_id");
    const std::string voucher = req.get_param_value("voucher");
    if (sn.empty() || voucher.empty()) return sendJson(res, 400, error("faltam device_id e voucher"));
    // A voucher set through the state takes the place of the derived one. helloReply() reads the
    // same state, so the client is asked for the voucher it was given.
    const Json vpn = state_->vpn();
    const std::string expected = vpn.contains("voucher") && vpn["voucher"].is_string()
                                     ? vpn["voucher"].get<std::string>()
                                     : voucherFor(sn);
    if (voucher != expected) return sendJson(res, 403, error("voucher inválido"));
    sendJson(res, 200, Json{{"peer_conf", wireguardConf(sn)}, {"expires", "2027-12-31T23:59:59Z"}});
}

void PanelServer::hello(const Req& req, Res& res, const std::string&) {
    const std::string sn = req.get_param_value("device_id");
    if (sn.empty()) return sendJson(res, 400, error("falta device_id"));
    const std::optional<std::string> user = state_->deviceUser(sn);
    // The 404 tells the client that this serial has no account yet; a login with the same serial
    // links it to one.
    if (!user) return sendJson(res, 404, error("dispositivo desconhecido"));
    sendJson(res, 200, helloReply(sn, *user));
}

void PanelServer::login(const Req& req, Res& res, const std::string&) {
    const std::string sn = req.get_param_value("device_id");
    if (sn.empty()) return sendJson(res, 400, error("falta device_id"));
    const std::string user = req.get_param_value("username");
    const std::string password = req.get_param_value("password");
    for (const Account& a : kAccounts) {
        if (user == a.user && password == a.password) {
            // Links the serial to the account, so that a later hello from this device needs no
            // password. The reply has only token and name; brand and VPN data come with hello.
            state_->addDevice(sn, a.user);
            return sendJson(res, 200, Json{{"token", tokenFor(a.user, sn)}, {"name", a.name}});
        }
    }
    sendJson(res, 401, error("utilizador ou password errados"));
}

void PanelServer::update(const Req&, Res& res, const std::string&) {
    // Works on a copy, so the link filled in below never enters the state. It is added only when
    // an update is offered without a link: version 2.1.0 gives a file name ending in
    // "Setup-2.1.0.exe".
    Json u = state_->update();
    if (u.value("update", false) == true && u.value("url", std::string()).empty())
        u["url"] = base_ + "/downloads/Teluma-Setup-" + u.value("version", std::string("0.0.0")) + ".exe";
    sendJson(res, 200, u);
}

void PanelServer::sports(const Req&, Res& res, const std::string&) {
    sendJson(res, 200, sportsReply(catalogue_, nowSeconds(), base_));
}

void PanelServer::event(const Req& req, Res& res, const std::string&) {
    // Only the form is checked here. The event itself is found in the request that dispatch() has
    // already recorded, body included.
    const auto body = parseObject(req.body);
    if (!body || !(*body).contains("type") || !(*body)["type"].is_string())
        return sendJson(res, 400, error("evento inválido"));
    sendJson(res, 200, Json{{"ok", true}});
}

void PanelServer::heartbeat(const Req& req, Res& res, const std::string&) {
    const auto body = parseObject(req.body);
    // Taking the session over moves it to this PC: the other one is the intruder now.
    if (body && body->value("takeover", false) == true) state_->setConflict(false);
    sendJson(res, 200, Json{{"conflict", state_->conflict()}});
}

void PanelServer::release(const Req&, Res& res, const std::string&) {
    sendJson(res, 200, Json{{"ok", true}});
}

void PanelServer::config(const Req&, Res& res, const std::string&) {
    sendJson(res, 200,
             Json{{"config",
                   {{"activeId", "default"},
                    {"profiles", Json::array({Json{{"id", "default"}, {"name", "Principal"}},
                                              Json{{"id", "kids"}, {"name", "Crianças"}}})}}}});
}

// Positions belong to the account in the token, not to the device, so two devices of one account
// share them.
void PanelServer::resume(const Req& req, Res& res, const std::string& user) {
    if (req.method == "GET") {
        const std::string key = req.get_param_value("id");
        if (key.empty()) return sendJson(res, 400, error("falta id"));
        // A key with nothing stored is answered with zeros and 200, not with an error.
        Json reply{{"id", key}, {"positionMs", 0}, {"durationMs", 0}};
        if (auto stored = state_->resume(user, key)) {
            reply["positionMs"] = (*stored)["positionMs"];
            reply["durationMs"] = (*stored)["durationMs"];
        }
        return sendJson(res, 200, reply);
    }
    const auto body = parseObject(req.body);
    // Both values must be numbers, because memoryFromJson() turns down the whole file when a
    // single position is not numeric. durationMs may be missing and is then stored as 0.
    if (!body || !body->contains("id") || !(*body)["id"].is_string() || !body->contains("positionMs") ||
        !(*body)["positionMs"].is_number() ||
        (body->contains("durationMs") && !(*body)["durationMs"].is_number()))
        return sendJson(res, 400, error("posição inválida"));
    state_->storeResume(
        user, (*body)["id"].get<std::string>(),
        Json{{"positionMs", (*body)["positionMs"]}, {"durationMs", body->value("durationMs", Json(0))}});
    sendJson(res, 200, Json{{"ok", true}});
}

void PanelServer::stream(const Req& req, Res& res, const std::string&) {
    if (req.get_param_value("type") != "timeshift") return sendJson(res, 400, error("tipo desconhecido"));
    const Channel* ch = catalogue_.channel(parseId(req.get_param_value("id")));
    if (!ch || !ch->archive) return sendJson(res, 404, error("canal sem arquivo"));
    const std::string start = req.get_param_value("start");
    // Compiled once, at the first request. It must match the whole text, so the conversions below
    // see digits only, and `start` can go into the link without escaping.
    static const std::regex startForm(R"((\d{4})-(\d{2})-(\d{2}):(\d{2})-(\d{2}))");
    std::smatch m;
    const int64_t minutes = parseId(req.get_param_value("duration"));
    if (!std::regex_match(start, m, startForm) || minutes <= 0)
        return sendJson(res, 400, error("início ou duração inválidos"));
    std::tm tm{};
    // tm counts years from 1900 and months from 0: year 2030 becomes 130 and March becomes 2.
    tm.tm_year = std::stoi(m[1]) - 1900;
    tm.tm_mon = std::stoi(m[2]) - 1;
    tm.tm_mday = std::stoi(m[3]);
    tm.tm_hour = std::stoi(m[4]);
    tm.tm_min = std::stoi(m[5]);
    // Lets mktime() decide whether daylight saving applies, as the text is local time. mktime()
    // also carries over impossible dates, so 31 April is taken as 1 May.
    tm.tm_isdst = -1;
    // Only the start must have passed; a programme still on the air is accepted.
    if (static_cast<int64_t>(mktime(&tm)) > nowSeconds())
        return sendJson(res, 404, error("ainda não emitido"));
    sendJson(res, 200,
             Json{{"url", base_ + "/media/timeshift/" + std::to_string(ch->id) + ".mp4?start=" + start +
                              "&duration=" + std::to_string(minutes)}});
}

void PanelServer::xt(const Req& req, Res& res, const std::string& user) {
    const std::string action = req.get_param_value("action");
    // A missing category means the whole list, under the same "*" key that prepare() fills. A
    // category that is present but empty stays empty and is treated as a filter.
    const std::string category = req.has_param("category_id") ? req.get_param_value("category_id") : "*";
    const auto categories = [&](const std::vector<Category>& list) {
        Json out = Json::array();
        for (const Category& c : list)
            out.push_back(Json{{"category_id", c.id}, {"category_name", c.name}, {"parent_id", 0}});
        sendJson(res, 200, out);
    };
    // Both connection figures are sent as strings, while "auth" is a number. A limit of 0 stands
    // for no limit.
    if (action.empty()) {
        // The account record, as such servers answer without an action.
        const int limit = streams_.limit();
        return sendJson(res, 200,
                        Json{{"user_info",
                              {{"username", user},
                               {"auth", 1},
                               {"status", "Active"},
                               {"max_connections", std::to_string(limit)},
                               {"active_cons", std::to_string(streams_.figures().open.size())}}},
                             {"server_info", {{"url", "127.0.0.1"}, {"server_protocol", "https"}}}});
    }
    if (action == "get_live_categories") return categories(catalogue_.liveCategories);
    if (action == "get_vod_categories") return categories(catalogue_.vodCategories);
    if (action == "get_series_categories") return categories(catalogue_.seriesCategories);
    if (action == "get_live_streams")
        return sendShared(res, catalogueBody("live:" + category), "application/json; charset=utf-8");
    if (action == "get_vod_streams")
        return sendShared(res, catalogueBody("vod:" + category), "application/json; charset=utf-8");
    if (action == "get_series")
        return sendShared(res, catalogueBody("series:" + category), "application/json; charset=utf-8");
    if (action == "get_vod_info") {
        if (const Movie* m = catalogue_.movie(parseId(req.get_param_value("vod_id"))))
            return sendJson(res, 200, catalogue_.vodInfo(*m, base_));
        // An unknown id gets 200 with empty arrays, so a client has to look at the content, not
        // the status. Unknown series and channels are answered in the same way.
        return sendJson(res, 200, Json{{"info", Json::array()}, {"movie_data", Json::array()}});
    }
    if (action == "get_series_info") {
        if (const Series* s = catalogue_.seriesById(parseId(req.get_param_value("series_id"))))
            return sendJson(res, 200, catalogue_.seriesInfo(*s, base_));
        return sendJson(
            res, 200, Json{{"seasons", Json::array()}, {"info", Json::array()}, {"episodes", Json::array()}});
    }
    if (action == "get_short_epg" || action == "get_simple_data_table") {
        const Channel* ch = catalogue_.channel(parseId(req.get_param_value("stream_id")));
        if (!ch) return sendJson(res, 200, Json{{"epg_listings", Json::array()}});
        if (action == "get_simple_data_table")
            return sendJson(res, 200, dataTable(catalogue_, *ch, nowSeconds()));
        int64_t limit = parseId(req.get_param_value("limit"));
        // A limit of zero or less becomes 4, and anything above 50 is cut to 50 before the cast to
        // int, so a huge value cannot overflow it.
        if (limit <= 0) limit = 4;
        return sendJson(
            res, 200,
            shortEpg(catalogue_, *ch, nowSeconds(), static_cast<int>(std::min<int64_t>(limit, 50))));
    }
    sendJson(res, 400, error("ação desconhecida"));
}

// The key is kind, colon, category, such as "vod:*". The finished text is kept until the process
// ends, so later changes to the catalogue would not show in a list already built.
std::shared_ptr<const std::string> PanelServer::catalogueBody(const std::string& key) {
    // Held during the build as well, so two clients asking for the same list do not build it
    // twice; requests for other lists wait meanwhile.
    std::lock_guard lock(cacheMutex_);
    if (auto it = bodies_.find(key); it != bodies_.end()) return it->second;

    const size_t colon = key.find(':');
    const std::string kind = key.substr(0, colon);
    const std::string category = key.substr(colon + 1);
    const bool all = category == "*";
    std::string out = "[";
    const auto add = [&out](const Json& item) {
        // The text starts as "[", so a size above 1 means that an item is already there and a
        // comma is due.
        if (out.size() > 1) out += ',';
        out += dump(item);
    };
    if (kind == "live") {
        if (all) {
            for (const Channel& c : catalogue_.channels)
                add(catalogue_.liveStream(c, base_));
        } else {
            for (const Channel* c : catalogue_.channelsIn(category))
                add(catalogue_.liveStream(*c, base_));
        }
    } else if (kind == "vod") {
        // A rough guess of 420 bytes per movie avoids repeated growth: 320 movies reserve 134,400
        // bytes. It is no limit, and a filtered list simply grows as needed.
        out.reserve(all ? catalogue_.movies.size() * 420 : 0);
        int num = 0;
        for (const Movie& m : catalogue_.movies) {
            // Counted before the filter, so a movie has the same number in every list: the third
            // of the catalogue stays number 3 even when it comes first in its category. Series are
            // numbered likewise.
            ++num;
            if (all || m.categoryId == category) add(catalogue_.vodStream(m, num, base_));
        }
    } else {
        int num = 0;
        for (const Series& s : catalogue_.series) {
            ++num;
            if (all || s.categoryId == category) add(catalogue_.seriesItem(s, num, base_));
        }
    }
    out += "]";
    auto body = std::make_shared<const std::string>(std::move(out));
    bodies_[key] = body;
    return body;
}

} // namespace sim
