#include "server.h"
#include "server_util.h"

#include "rng.h"

#include <algorithm>
#include <regex>
#include <thread>

namespace sim {

// ---- pictures, media and installers ----------------------------------------------------

void PanelServer::downloads(const Req& req, Res& res) {
    static const std::regex name(R"(/downloads/Teluma-Setup-[0-9A-Za-z.]+\.exe)");
    if (req.method == "GET" && std::regex_match(req.path, name)) {
        // ?size=N serves N bytes (at most 64 MiB) and ?mz=0 a body that is no Windows
        // executable, so the client's size and signature checks can be exercised.
        const std::string size = req.get_param_value("size");
        const bool executable = req.get_param_value("mz") != "0";
        if (size.empty() && executable)
            return sendShared(res, installer(), "application/vnd.microsoft.portable-executable");
        size_t bytes = kInstallerBytes;
        if (!size.empty()) {
            try {
                bytes = std::min<size_t>(std::stoull(size), 64u * 1024 * 1024);
            } catch (const std::exception&) {
                return sendJson(res, 400, error("size inválido"));
            }
        }
        return sendShared(res, std::make_shared<const std::string>(installerBytes(bytes, executable)),
                          "application/vnd.microsoft.portable-executable");
    }
    sendJson(res, 404, error("não encontrado"));
}

void PanelServer::pictures(const Req& req, Res& res) {
    const std::vector<std::string> parts = segments(req.path); // img, kind, file
    const std::string extension = parts.size() == 3 ? Images::extension(parts[1]) : "";
    if (parts.size() == 3 && endsWith(parts[2], "." + extension)) {
        const std::string stem = parts[2].substr(0, parts[2].size() - 4);
        const int64_t id = parts[1] == "brand" ? (stem == "logo" ? 0 : -1) : parseId(stem);
        if (id >= 0) {
            if (auto bytes = images_.file(parts[1], id)) {
                res.set_header("Cache-Control", "max-age=86400");
                return sendShared(res, bytes, extension == "jpg" ? "image/jpeg" : "image/png");
            }
        }
    }
    sendJson(res, 404, error("imagem não encontrada"));
}

void PanelServer::media(const Req& req, Res& res) {
    const std::vector<std::string> parts = segments(req.path); // media, kind, file [, segment]
    if (parts.size() < 3) return sendJson(res, 404, error("não encontrado"));
    const std::string& kind = parts[1];

    // One key per stream a player watches: "live/1001" for a channel's playlist, segments and
    // endless form alike.
    const std::string stem = parts[2].substr(0, parts[2].find('.'));
    const std::string key = kind + "/" + stem;
    if (faultAtStart(req, res, key)) return;
    if (!streams_.admit(key, req.remote_port))
        return sendJson(res, 403, error("limite de ligações simultâneas atingido"));

    if (kind == "live" && parts.size() == 3 && endsWith(parts[2], ".ts")) {
        const Channel* ch = catalogue_.channel(parseId(stem));
        if (!ch) return sendJson(res, 404, error("canal desconhecido"));
        return endlessTs(req, res, *ch, key);
    }
    if ((kind == "live" || kind == "radio") && parts.size() == 3 && endsWith(parts[2], ".m3u8")) {
        const Channel* ch = catalogue_.channel(parseId(parts[2].substr(0, parts[2].size() - 5)));
        if (!ch) return sendJson(res, 404, error("canal desconhecido"));
        // A frozen playlist is the one of the moment the freeze began.
        const std::optional<Fault> frozen = faults_.active(key, nowMillis());
        const int64_t at = frozen && frozen->kind == FaultKind::Freeze ? frozen->startMs : nowMillis();
        const std::string playlist = media_.livePlaylist(*ch, at);
        if (playlist.empty()) return sendJson(res, 503, error("emissão indisponível"));
        res.set_header("Cache-Control", "no-cache");
        res.set_content(playlist, "application/vnd.apple.mpegurl");
        return;
    }
    if ((kind == "live" || kind == "radio") && parts.size() == 4 && endsWith(parts[3], ".ts")) {
        const Channel* ch = catalogue_.channel(parseId(parts[2]));
        const int64_t seq = parseId(parts[3].substr(0, parts[3].size() - 3));
        if (!ch || seq < 0) return sendJson(res, 404, error("segmento desconhecido"));
        auto bytes = media_.segment(*ch, seq);
        if (!bytes) return sendJson(res, 503, error("emissão indisponível"));
        return sendShared(res, std::make_shared<const std::string>(std::move(*bytes)), "video/mp2t");
    }
    if (parts.size() == 3 && endsWith(parts[2], ".mp4")) {
        const int64_t id = parseId(parts[2].substr(0, parts[2].size() - 4));
        bool known = false;
        if (kind == "vod") known = catalogue_.movie(id) != nullptr;
        if (kind == "episode") known = catalogue_.episode(id).first != nullptr;
        if (kind == "timeshift") {
            const Channel* ch = catalogue_.channel(id);
            known = ch && ch->archive;
        }
        if (!known) return sendJson(res, 404, error("vídeo desconhecido"));
        const std::string file = media_.vodFile();
        static std::mutex fileMutex;
        static std::shared_ptr<const std::string> cached;
        std::shared_ptr<const std::string> bytes;
        {
            std::lock_guard lock(fileMutex);
            if (!cached && !file.empty()) cached = readFile(file);
            bytes = cached;
        }
        if (!bytes) return sendJson(res, 503, error("vídeo indisponível"));
        if (faults_.of(key)) return pacedFile(req, res, bytes, key);
        return sendShared(res, bytes, "video/mp4");
    }
    sendJson(res, 404, error("não encontrado"));
}

bool PanelServer::faultAtStart(const Req& req, Res& res, const std::string& key) {
    const std::optional<Fault> f = faults_.active(key, nowMillis());
    if (!f || f->kind == FaultKind::Freeze) return false;
    if (f->kind == FaultKind::Refuse) {
        sendJson(res, 503, error("emissão indisponível"));
        return true;
    }
    if (f->kind == FaultKind::Close) {
        // Headers, then the connection goes without a body.
        res.set_chunked_content_provider("video/mp2t", [](size_t, httplib::DataSink&) { return false; });
        return true;
    }
    // Silent: no answer while the window lasts; then the request is served as usual.
    if (holdWhileFaulted(key, req.remote_port)) return false;
    res.set_chunked_content_provider("video/mp2t", [](size_t, httplib::DataSink&) { return false; });
    return true;
}

bool PanelServer::holdWhileFaulted(const std::string& key, int peerPort) {
    const int port = streams_.serverPort();
    for (;;) {
        const std::optional<Fault> f = faults_.active(key, nowMillis());
        if (!f) return true;
        if (f->kind == FaultKind::Close || f->kind == FaultKind::Refuse) return false;
        // Silent (a frozen playlist leaves an endless stream silent too): short steps, so a
        // player that gave up frees this worker within a tenth of a second.
        if (!establishedPeers(port).count(peerPort)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

void PanelServer::pacedFile(const Req& req, Res& res, std::shared_ptr<const std::string> bytes,
                            const std::string& key) {
    constexpr double kPlaySeconds = 180; // the VOD file's length
    const double bytesPerMs = 2.0 * static_cast<double>(bytes->size()) / (kPlaySeconds * 1000);
    const int peer = req.remote_port;
    const auto started = std::chrono::steady_clock::now();
    auto sent = std::make_shared<size_t>(0);
    res.set_content_provider(
        bytes->size(), "video/mp4",
        [this, bytes, key, peer, started, sent, bytesPerMs](size_t offset, size_t length,
                                                            httplib::DataSink& sink) {
            if (!holdWhileFaulted(key, peer)) return false;
            const auto due = started + std::chrono::milliseconds(static_cast<int64_t>(*sent / bytesPerMs));
            std::this_thread::sleep_until(due);
            if (offset >= bytes->size()) return true;
            const size_t n = std::min({length, bytes->size() - offset, size_t(32 * 1024)});
            *sent += n;
            return sink.write(bytes->data() + offset, n);
        });
}

void PanelServer::endlessTs(const Req& req, Res& res, const Channel& ch, const std::string& key) {
    // The loop's segments back to back, shifted per pass like the HLS form's, so the bytes are
    // one continuous transport stream. The two newest segments go out at once (a player starts
    // from what a playlist would offer), then each one when the wall clock reaches it.
    constexpr int64_t segmentMs = Media::kSegmentSeconds * 1000;
    auto next = std::make_shared<int64_t>(nowMillis() / segmentMs - 1);
    const int peer = req.remote_port;
    const int port = streams_.serverPort();
    res.set_header("Cache-Control", "no-cache");
    res.set_chunked_content_provider("video/mp2t",
                                     [this, &ch, next, peer, port, key](size_t, httplib::DataSink& sink) {
                                         // Waits in short steps and checks that the player is still
                                         // connected, so a closed stream frees its worker within a tenth of a
                                         // second.
                                         while (nowMillis() < *next * segmentMs) {
                                             if (!establishedPeers(port).count(peer)) return false;
                                             if (!holdWhileFaulted(key, peer)) return false;
                                             std::this_thread::sleep_for(std::chrono::milliseconds(100));
                                         }
                                         std::optional<std::string> bytes = media_.segment(ch, (*next)++);
                                         if (!bytes) return false;
                                         return sink.write(bytes->data(), bytes->size());
                                     });
}

std::string PanelServer::installerBytes(size_t size, bool executable) {
    std::string bytes(size, '\0');
    Rng r(4242);
    for (size_t i = 0; i < bytes.size(); i += 8) {
        const uint64_t v = r.next();
        for (size_t k = 0; k < 8 && i + k < bytes.size(); ++k)
            bytes[i + k] = static_cast<char>(v >> (8 * k));
    }
    // A Windows executable's first two bytes, or two that are not.
    if (bytes.size() > 0) bytes[0] = executable ? 'M' : 'Z';
    if (bytes.size() > 1) bytes[1] = executable ? 'Z' : 'M';
    return bytes;
}

std::shared_ptr<const std::string> PanelServer::installer() {
    std::lock_guard lock(cacheMutex_);
    if (!installer_) installer_ = std::make_shared<const std::string>(installerBytes(kInstallerBytes, true));
    return installer_;
}

} // namespace sim
