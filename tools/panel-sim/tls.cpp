/*
 * Makes a private certificate authority and a server certificate signed by it, by running the
 * openssl program, and returns the paths. The work happens in a scratch folder named after the
 * process, under an exclusive file lock, and the finished files are then renamed into the tls
 * folder. Later calls find the three files there and return them without running openssl.
 */
#include "tls.h"

#include "process.h"
#include "rng.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace fs = std::filesystem;

namespace sim {

FileLock::FileLock(const std::string& path) {
    // Close-on-exec keeps the descriptor out of started programs; a child that inherited it could
    // hold the lock after this process died.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ >= 0) flock(fd_, LOCK_EX);
}

FileLock::~FileLock() {
    if (fd_ >= 0) {
        flock(fd_, LOCK_UN);
        ::close(fd_);
    }
}

std::optional<TlsFiles> ensureTlsFiles(const std::string& cacheDir) {
    const fs::path dir = fs::path(cacheDir) / "tls";
    std::error_code ec;
    fs::create_directories(dir, ec);
    TlsFiles files{(dir / "ca.pem").string(), (dir / "server.pem").string(), (dir / "server.key").string()};
    // Taken before the existence check, so a simulator that waited here finds the first one's
    // files instead of making a second authority. It is held until return, which covers the
    // renames.
    FileLock lock((dir / ".lock").string());
    if (fs::exists(files.caPem) && fs::exists(files.serverPem) && fs::exists(files.serverKey)) return files;

    const fs::path work = dir / ("new-" + std::to_string(::getpid()));
    fs::remove_all(work, ec);
    fs::create_directories(work, ec);
    {
        // The enclosing block closes the stream, so the text is on file before openssl reads it.
        std::ofstream ext(work / "server.ext");
        ext << "subjectAltName=DNS:localhost,IP:127.0.0.1\n"
               "basicConstraints=critical,CA:FALSE\n"
               "keyUsage=critical,digitalSignature,keyEncipherment\n"
               "extendedKeyUsage=serverAuth\n"
               "subjectKeyIdentifier=hash\n"
               "authorityKeyIdentifier=keyid\n";
    }
    const std::string log = (work / "openssl.log").string();
    const std::string w = work.string();
    Rng serial(static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    // Order matters: the last step signs the second's request with the first's key. -nodes leaves
    // the keys unencrypted, so openssl asks for no passphrase.
    const std::vector<std::vector<std::string>> steps = {
        {"openssl",
         "req",
         "-x509",
         "-newkey",
         "ec",
         "-pkeyopt",
         "ec_paramgen_curve:prime256v1",
         "-nodes",
         "-keyout",
         w + "/ca.key",
         "-out",
         w + "/ca.pem",
         "-days",
         "3650",
         "-subj",
         "/CN=Teluma Panel Simulator CA",
         "-addext",
         "basicConstraints=critical,CA:TRUE",
         "-addext",
         "keyUsage=critical,keyCertSign,cRLSign",
         "-addext",
         "subjectKeyIdentifier=hash"},
        {"openssl", "req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
         "-keyout", w + "/server.key", "-out", w + "/server.csr", "-subj", "/CN=localhost"},
        {"openssl", "x509", "-req", "-in", w + "/server.csr", "-CA", w + "/ca.pem", "-CAkey", w + "/ca.key",
         "-set_serial", std::to_string(serial.next() >> 2), "-days", "825", "-extfile", w + "/server.ext",
         "-out", w + "/server.pem"},
    };
    for (const auto& step : steps) {
        // On failure the scratch folder stays, as the log named in the message lies inside it.
        if (runProgram(step, w, log) != 0) {
            std::cerr << "panel_sim: creating the certificates failed, see " << log << std::endl;
            return std::nullopt;
        }
    }
    fs::permissions(work / "ca.key", fs::perms::owner_read | fs::perms::owner_write, ec);
    fs::permissions(work / "server.key", fs::perms::owner_read | fs::perms::owner_write, ec);
    // ca.pem goes last: when the tls folder starts out empty, a rename that fails part-way leaves
    // it missing, so the next call creates everything again.
    for (const char* name : {"ca.key", "server.key", "server.pem", "ca.pem"}) {
        fs::rename(work / name, dir / name, ec);
        if (ec) {
            std::cerr << "panel_sim: storing the certificates failed: " << ec.message() << std::endl;
            return std::nullopt;
        }
    }
    fs::remove_all(work, ec);
    return files;
}

} // namespace sim
