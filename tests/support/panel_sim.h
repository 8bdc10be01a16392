// PanelSim: runs the panel simulator as a child process for one test program and steers it
// through its loopback-only /__admin/ controls. Calls block on a local event loop over the
// harness's own network manager, which trusts only the simulator's CA; TLS errors are never
// ignored.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>

#include <memory>

class QNetworkAccessManager;
class QProcess;

class PanelSim {
  public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct Reply {
        int status = 0; // 0 when no HTTP answer arrived
        QByteArray body;
        QByteArray contentType;
        qint64 elapsedMs = 0;
        QString error; // transport error text, empty on success
        QByteArray header(const QByteArray& name) const;
        QList<QPair<QByteArray, QByteArray>> headers;
    };

    PanelSim();
    ~PanelSim();
    PanelSim(const PanelSim&) = delete;
    PanelSim& operator=(const PanelSim&) = delete;

    // Whether a start reads what earlier runs on its cache folder kept (known devices, resume
    // positions) or begins with a panel that knows nothing (`--fresh`).
    enum class Memory { Fresh, Remembered };

    // Starts the simulator on a free port with the shared cache folder of the build tree and
    // waits (at most 60 s) for it to be ready. Extra arguments go to the simulator as they are.
    // Always fresh: test programs share that folder, and none may see another's devices.
    bool start(QStringList extraArgs = {});
    // The same on a cache folder of the caller's; only there may a start remember.
    bool start(const QString& cacheDir, Memory memory, QStringList extraArgs = {});
    // The cache folder every test program shares (certificates and media are made only once).
    static QString sharedCacheDir();
    void stop();
    bool isRunning() const;

    QString baseUrl() const { return baseUrl_; } // https://127.0.0.1:PORT
    QString caFile() const { return caFile_; }   // the CA certificate to trust
    QString apiKey() const { return apiKey_; }   // the X-Api-Key the simulator expects
    // TLS settings that trust the simulator's CA, for a caller's own requests.
    QSslConfiguration sslConfiguration() const { return ssl_; }

    // Test controls. Each returns false (and warns) when the simulator did not accept it.
    bool reset(); // overrides, log and runtime state back to the start
    // {path, action, query, status, delayMs, trickleMs, closeAfterMs, body, contentType, times}
    bool override(const QJsonObject& rule);
    QJsonArray requests(const QString& path = {}); // recorded requests, oldest first
    // The data of every client event of `type` that reached the panel, oldest first.
    QList<QJsonObject> events(const QString& type);
    bool addDevice(const QString& sn);
    bool setConflict(bool on);
    bool setBrand(const QJsonValue& brand);    // an object, or null for hellos without a brand
    bool setVpn(const QJsonObject& vpn);       // merged into every hello's vpn member
    bool setUpdate(const QJsonObject& update); // merged into the pc/update answer
    // Streams the account may hold at once (0 = no limit), and what the stream server saw:
    // {maxConnections, refusals, admitted, open: [keys]}.
    bool setMaxConnections(int n);
    // How long a stream still counts after its last connection closed, as a real server that
    // notices a close only at its next write (0 = at once).
    bool setReleaseLag(int ms);
    QJsonObject streams();
    // A fault of one stream ("live/1001", "vod/20001"): "close", "silent", "freeze" or "refuse",
    // from `afterMs` on, for `forMs` (-1: until reset).
    bool setFault(const QString& stream, const QString& kind, int afterMs, int forMs);

    // Plain requests to the simulator, for tests that talk to it directly.
    Reply get(const QString& pathAndQuery, const Headers& headers = {}, int timeoutMs = 30000);
    Reply post(const QString& pathAndQuery, const QByteArray& body, const Headers& headers = {},
               int timeoutMs = 30000);
    // Signs `user` in for the serial and returns the session token ("" on failure).
    QString login(const QString& sn, const QString& user = QStringLiteral("demo"),
                  const QString& password = QStringLiteral("demo"));
    // X-Api-Key alone, and X-Api-Key with the bearer token.
    Headers keyHeaders() const;
    Headers sessionHeaders(const QString& token) const;

  private:
    Reply send(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body,
               const Headers& headers, int timeoutMs);
    bool control(const QString& what, const QJsonValue& body);

    std::unique_ptr<QProcess> process_;
    std::unique_ptr<QNetworkAccessManager> nam_;
    QSslConfiguration ssl_;
    QString baseUrl_;
    QString caFile_;
    QString apiKey_;
};
