/*
 * Serves the test controls under /__admin/: the rest of the path names a control, which reads or
 * changes the state other requests are answered from. Two GET controls report recorded requests
 * and stream figures; the others are POSTs that feed state_, streams_ or faults_. Checks on the
 * body tighten on the way down: reset ignores it, brand takes an object or null, the rest need an
 * object. A new control therefore belongs below the check that fits what its body may be.
 */
#include "server.h"
#include "server_util.h"

#include <algorithm>
#include <regex>
#include <thread>

namespace sim {

// ---- test controls ---------------------------------------------------------------------

void PanelServer::admin(const Req& req, Res& res) {
    if (!isLoopback(req.remote_addr)) return sendJson(res, 403, error("só a partir do próprio computador"));
    // The path must be at least as long as the prefix, since substr throws when asked to start
    // past the end. "/__admin/fault" gives "fault".
    const std::string what = req.path.substr(std::string("/__admin/").size());
    const Json ok{{"ok", true}};

    if (what == "requests" && req.method == "GET") {
        res.set_content(state_->requestsJson(req.get_param_value("path")), "application/json; charset=utf-8");
        return;
    }
    if (what == "streams" && req.method == "GET") {
        // figures() prunes closed streams first. With a release lag, "open" still lists a stream
        // whose last connection closed less than that long ago.
        const StreamGuard::Figures f = streams_.figures();
        return sendJson(res, 200,
                        Json{{"maxConnections", f.limit},
                             {"releaseLagMs", streams_.releaseLag()},
                             {"refusals", f.refusals},
                             {"admitted", f.admitted},
                             {"open", f.open}});
    }
    // A GET for any other name ends here too, so a mistyped one gets 405 and not 404.
    if (req.method != "POST") return sendJson(res, 405, error("método não suportado"));
    if (what == "reset") {
        state_->reset();
        streams_.reset();
        faults_.clear();
        return sendJson(res, 200, ok);
    }

    // With exceptions off, a syntax error gives a discarded value. An empty body is one too, so a
    // control whose members are all optional still needs {}.
    Json body = Json::parse(req.body, nullptr, false);
    if (body.is_discarded()) return sendJson(res, 400, error("JSON inválido"));

    if (what == "brand") {
        if (!body.is_object() && !body.is_null())
            return sendJson(res, 400, error("esperava um objeto ou null"));
        state_->setBrand(body);
        return sendJson(res, 200, ok);
    }
    if (!body.is_object()) return sendJson(res, 400, error("esperava um objeto"));

    if (what == "override") {
        // A member that is missing or of the wrong type is skipped without an error and keeps its
        // default: "status": "503" sets no status. The millisecond members also accept fractions,
        // so 250.7 becomes 250.
        Override o;
        if (body.contains("path") && body["path"].is_string()) o.path = body["path"].get<std::string>();
        if (body.contains("action") && body["action"].is_string())
            o.action = body["action"].get<std::string>();
        if (body.contains("query") && body["query"].is_string()) o.query = body["query"].get<std::string>();
        if (body.contains("status") && body["status"].is_number_integer())
            o.status = body["status"].get<int>();
        if (body.contains("delayMs") && body["delayMs"].is_number()) o.delayMs = body["delayMs"].get<int>();
        if (body.contains("trickleMs") && body["trickleMs"].is_number())
            o.trickleMs = body["trickleMs"].get<int>();
        if (body.contains("closeAfterMs") && body["closeAfterMs"].is_number())
            o.closeAfterMs = body["closeAfterMs"].get<int>();
        if (body.contains("body")) {
            // An explicit null becomes the text null, whereas leaving the member out gives the
            // override no body at all.
            const Json& b = body["body"];
            o.body = b.is_string() ? b.get<std::string>() : dump(b); // JSON may be given as it is
        }
        if (body.contains("contentType") && body["contentType"].is_string())
            o.contentType = body["contentType"].get<std::string>();
        if (body.contains("times") && body["times"].is_number_integer()) o.times = body["times"].get<int>();
        state_->addOverride(std::move(o));
        return sendJson(res, 200, ok);
    }
    if (what == "fault") {
        const std::optional<FaultKind> kind = body.contains("kind") && body["kind"].is_string()
                                                  ? faultKind(body["kind"].get<std::string>())
                                                  : std::nullopt;
        if (!kind || !body.contains("stream") || !body["stream"].is_string())
            return sendJson(res, 400, error("esperava stream e kind (close, silent, freeze, refuse)"));
        Fault f;
        f.kind = *kind;
        // Wall-clock time, because the media handlers look faults up with nowMillis(). At 1000000,
        // afterMs 2000 and forMs 5000 give a window from 1002000 to 1007000; without forMs, or
        // with a negative one, endMs keeps its default.
        f.startMs =
            nowMillis() +
            (body.contains("afterMs") && body["afterMs"].is_number() ? body["afterMs"].get<int64_t>() : 0);
        if (body.contains("forMs") && body["forMs"].is_number() && body["forMs"].get<int64_t>() >= 0)
            f.endMs = f.startMs + body["forMs"].get<int64_t>();
        // The name has to equal the key media() builds from kind and file stem, such as
        // "live/1001".
        faults_.set(body["stream"].get<std::string>(), f);
        return sendJson(res, 200, ok);
    }
    if (what == "device") {
        if (!body.contains("sn") || !body["sn"].is_string() || body["sn"].get<std::string>().empty())
            return sendJson(res, 400, error("falta sn"));
        const std::string user =
            body.contains("user") && body["user"].is_string() ? body["user"].get<std::string>() : "demo";
        state_->addDevice(body["sn"].get<std::string>(), user);
        return sendJson(res, 200, ok);
    }
    if (what == "conflict") {
        state_->setConflict(body.value("on", false));
        return sendJson(res, 200, ok);
    }
    if (what == "streams") {
        const bool limit = body.contains("maxConnections") && body["maxConnections"].is_number_integer();
        const bool lag = body.contains("releaseLagMs") && body["releaseLagMs"].is_number_integer();
        // One member is enough, and the other setting then stays as it was.
        if (!limit && !lag) return sendJson(res, 400, error("falta maxConnections ou releaseLagMs"));
        if (limit) streams_.setLimit(body["maxConnections"].get<int>());
        if (lag) streams_.setReleaseLag(body["releaseLagMs"].get<int>());
        return sendJson(res, 200, ok);
    }
    if (what == "vpn") {
        state_->setVpn(body);
        return sendJson(res, 200, ok);
    }
    if (what == "update") {
        state_->setUpdate(body);
        return sendJson(res, 200, ok);
    }
    sendJson(res, 404, error("controlo desconhecido"));
}

} // namespace sim
