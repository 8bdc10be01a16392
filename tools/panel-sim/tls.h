// The simulator's own certificate authority and server certificate. They are created once
// in the cache folder and reused, so a client can trust the CA file across restarts.
#pragma once

#include <optional>
#include <string>

namespace sim {

struct TlsFiles {
    std::string caPem;     // the CA certificate clients trust
    std::string serverPem; // server certificate for localhost and 127.0.0.1, signed by the CA
    std::string serverKey;
};

// Creates the files when missing. Serialised with other simulators through a lock file, as
// parallel tests may share one cache folder. Absent (with a message on stderr) on failure.
std::optional<TlsFiles> ensureTlsFiles(const std::string& cacheDir);

// An exclusive advisory lock on a file, held for the object's lifetime.
class FileLock {
  public:
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

  private:
    int fd_ = -1;
};

} // namespace sim
