// panel_sim: a stand-in for the operator's panel on 127.0.0.1, over real HTTPS, with demo
// data and playable media. The demo points the client at it; the integration tests start
// one per test program and steer it through /__admin/.
//
// Prints, each on its own line: CA=<trusted CA file>, PORT=<port>, READY.

#include "server.h"
#include "tls.h"

#include <QGuiApplication>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace {

void usage() {
    std::cerr
        << "usage: panel_sim [--port N] [--cache DIR] [--api-key KEY] [--scale-movies N] [--scale-series N] "
           "[--scale-channels N] [--recent N]\n"
           "                 [--known-device SN]... [--accept-any-device] [--fresh] [--exit-with-parent]\n"
           "                 [--max-connections N] [--release-lag-ms N]\n";
}

std::string defaultCacheDir() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
        return (std::filesystem::path(xdg) / "teluma-panel-sim").string();
    const char* home = std::getenv("HOME");
    return (std::filesystem::path(home && *home ? home : "/tmp") / ".cache" / "teluma-panel-sim").string();
}

bool parseInt(const char* text, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end || v < 0 || v > 10'000'000) return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    sim::Options options;
    options.apiKey = TELUMA_SIM_DEFAULT_API_KEY;
    options.cacheDir = defaultCacheDir();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--port" && hasValue) {
            if (!parseInt(argv[++i], options.port) || options.port > 65535) return usage(), 2;
        } else if (arg == "--cache" && hasValue) {
            options.cacheDir = argv[++i];
        } else if (arg == "--api-key" && hasValue) {
            options.apiKey = argv[++i];
        } else if (arg == "--scale-movies" && hasValue) {
            if (!parseInt(argv[++i], options.movies)) return usage(), 2;
        } else if (arg == "--scale-series" && hasValue) {
            if (!parseInt(argv[++i], options.series)) return usage(), 2;
        } else if (arg == "--max-connections" && hasValue) {
            if (!parseInt(argv[++i], options.maxConnections)) return usage(), 2;
        } else if (arg == "--release-lag-ms" && hasValue) {
            if (!parseInt(argv[++i], options.releaseLagMs)) return usage(), 2;
        } else if (arg == "--scale-channels" && hasValue) {
            if (!parseInt(argv[++i], options.channels)) return usage(), 2;
        } else if (arg == "--recent" && hasValue) {
            if (!parseInt(argv[++i], options.recent)) return usage(), 2;
        } else if (arg == "--known-device" && hasValue) {
            options.knownDevices.emplace_back(argv[++i]);
        } else if (arg == "--accept-any-device") {
            options.acceptAnyDevice = true;
        } else if (arg == "--fresh") {
            // Known devices and resume positions of earlier runs are not read, and are overwritten.
            options.fresh = true;
        } else if (arg == "--exit-with-parent") {
            // Tests start us as a child; a crashed test must not leave a server behind.
#ifdef __linux__
            prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
        } else {
            usage();
            return 2;
        }
    }
    // Peers that vanish mid-reply must not end the process.
    std::signal(SIGPIPE, SIG_IGN);

    std::error_code ec;
    std::filesystem::create_directories(options.cacheDir, ec);
    options.cacheDir = std::filesystem::absolute(options.cacheDir).string();

    // Fonts for the pictures; no display is needed or wanted.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Qt wants a private runtime folder and complains on every start without one.
        const auto runtime = std::filesystem::path(options.cacheDir) / "runtime";
        std::filesystem::create_directories(runtime, ec);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, ec);
        qputenv("XDG_RUNTIME_DIR", runtime.string().c_str());
    }
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QGuiApplication app(qtArgc, qtArgv);

    const auto tls = sim::ensureTlsFiles(options.cacheDir);
    if (!tls) return 1;

    const auto started = std::chrono::steady_clock::now();
    sim::PanelServer server(options, tls->serverPem, tls->serverKey);
    if (!server.valid()) {
        std::cerr << "panel_sim: the TLS certificate or key could not be loaded from " << options.cacheDir
                  << std::endl;
        return 1;
    }
    const int port = server.bind();
    if (port < 0) {
        std::cerr << "panel_sim: cannot listen on 127.0.0.1:" << options.port << std::endl;
        return 1;
    }
    server.prepare();
    std::cerr << "panel_sim: catalogue ready in "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() << " s"
              << std::endl;

    std::cout << "CA=" << tls->caPem << "\n"
              << "PORT=" << port << "\n"
              << "READY" << std::endl;
    return server.run() ? 0 : 1;
}
