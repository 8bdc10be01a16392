// Stand-in for the tunnel program, for tests and the demo. It is started the same way
// (`wireproxy -c <file>`), reads the same configuration (an [Interface] section and an [http]
// section whose BindAddress is host:port) and serves a real HTTP forward proxy there, but sends
// the traffic straight on instead of through a VPN:
//   - `CONNECT host:port` opens a tunnel (https streams go this way);
//   - a request with an absolute http:// address is forwarded, one request per connection.
// Every proxied request is appended as "METHOD target" to a log file: $TELUMA_TUNNEL_LOG, or
// tunnel.log beside the configuration, so tests can see what went through the tunnel.
//
// TELUMA_STANDIN_FAIL makes it misbehave for tests: "noport" runs without ever opening the
// port, "exit" ends at once with status 3.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QUrl>

#include <cstdio>
#include <optional>

namespace {

constexpr qint64 kMaxHead = 64 * 1024;     // a request head bigger than this is refused
constexpr qint64 kHighWater = 1024 * 1024; // stop reading while the other side lags this much

QString g_logPath;

void logLine(const QByteArray& line) {
    QFile f(g_logPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    f.write(line + '\n');
}

void fail(const QString& why) {
    std::fprintf(stderr, "wireproxy (stand-in): %s\n", qPrintable(why));
    logLine("ERROR " + why.toUtf8());
}

struct Endpoint {
    QString host;
    quint16 port = 0;
};

// "host:port", "[v6]:port".
std::optional<Endpoint> parseEndpoint(const QString& text) {
    const int colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0) return std::nullopt;
    bool ok = false;
    const uint port = text.mid(colon + 1).toUInt(&ok);
    if (!ok || port == 0 || port > 65535) return std::nullopt;
    QString host = text.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    if (host.isEmpty()) return std::nullopt;
    return Endpoint{host, static_cast<quint16>(port)};
}

// The INI-like configuration: which sections exist and the http section's BindAddress.
struct Settings {
    bool hasInterface = false;
    bool hasHttp = false;
    QString bindAddress;
};

std::optional<Settings> readSettings(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + path;
        return std::nullopt;
    }
    Settings s;
    QString section;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            s.hasInterface |= section == QLatin1String("interface");
            s.hasHttp |= section == QLatin1String("http");
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        if (section == QLatin1String("http") &&
            line.left(eq).trimmed().compare(QLatin1String("BindAddress"), Qt::CaseInsensitive) == 0)
            s.bindAddress = line.mid(eq + 1).trimmed();
    }
    if (!s.hasInterface)
        *error = QStringLiteral("no [Interface] section");
    else if (!s.hasHttp || s.bindAddress.isEmpty())
        *error = QStringLiteral("no [http] BindAddress");
    else
        return s;
    return std::nullopt;
}

// One client connection and, once its request is read, the upstream connection it goes to.
// Owns both sockets; deletes itself when both are closed.
class Link : public QObject {
  public:
    explicit Link(QTcpSocket* client) : client_(client) {
        client_->setParent(this);
        connect(client_, &QTcpSocket::readyRead, this, [this] { onClientData(); });
        connect(client_, &QTcpSocket::disconnected, this, [this] { closeBoth(); });
    }

  private:
    void onClientData() {
        if (upstream_) return pump(client_, upstream_);
        head_ += client_->readAll();
        const qsizetype end = head_.indexOf("\r\n\r\n");
        if (end < 0) {
            if (head_.size() > kMaxHead) refuse("431 Request Header Fields Too Large");
            return;
        }
        const QByteArray rest = head_.mid(end + 4);
        const QList<QByteArray> lines = head_.left(end).split('\n');
        const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
        if (request.size() != 3) return refuse("400 Bad Request");
        const QByteArray method = request[0];
        const QByteArray target = request[1];
        logLine(method + ' ' + target);

        if (method == "CONNECT") {
            const auto to = parseEndpoint(QString::fromLatin1(target));
            if (!to) return refuse("400 Bad Request");
            tunnel_ = true;
            return open(*to, rest);
        }
        const QUrl url(QString::fromLatin1(target));
        if (url.scheme() != QLatin1String("http") || url.host().isEmpty()) return refuse("400 Bad Request");
        // Origin form upstream, and one request per connection so the reply's end is the close.
        QByteArray path = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
        if (!path.startsWith('/')) path.prepend('/');
        QByteArray out = method + ' ' + path + ' ' + request[2] + "\r\n";
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray h = lines[i].trimmed();
            const QByteArray name = h.left(h.indexOf(':')).trimmed().toLower();
            if (h.isEmpty() || name == "connection" || name == "proxy-connection" || name == "keep-alive" ||
                name == "proxy-authorization")
                continue;
            out += h + "\r\n";
        }
        out += "Connection: close\r\n\r\n";
        open(Endpoint{url.host(), static_cast<quint16>(url.port(80))}, out + rest);
    }

    void open(const Endpoint& to, const QByteArray& firstBytes) {
        upstream_ = new QTcpSocket(this);
        upstream_->setProxy(QNetworkProxy::NoProxy);
        connect(upstream_, &QTcpSocket::connected, this, [this, firstBytes] {
            connected_ = true;
            if (tunnel_) client_->write("HTTP/1.1 200 Connection established\r\n\r\n");
            upstream_->write(firstBytes);
            pump(client_, upstream_); // whatever the client sent meanwhile
        });
        connect(upstream_, &QTcpSocket::readyRead, this, [this] { pump(upstream_, client_); });
        connect(upstream_, &QTcpSocket::bytesWritten, this, [this] { pump(client_, upstream_); });
        connect(client_, &QTcpSocket::bytesWritten, this, [this] { pump(upstream_, client_); });
        connect(upstream_, &QTcpSocket::errorOccurred, this, [this] {
            if (!connected_) return refuse("502 Bad Gateway");
        });
        connect(upstream_, &QTcpSocket::disconnected, this, [this] { closeBoth(); });
        upstream_->connectToHost(to.host, to.port);
    }

    // Copies what `from` has to `to`, holding back while `to` still has much to send.
    void pump(QTcpSocket* from, QTcpSocket* to) {
        if (!connected_) return;
        while (from->bytesAvailable() > 0 && to->bytesToWrite() < kHighWater)
            to->write(from->read(64 * 1024));
    }

    void refuse(const QByteArray& status) {
        client_->write("HTTP/1.1 " + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        closeBoth();
    }

    // Either side ended: hand over what is left, close both, then go.
    void closeBoth() {
        if (closing_) return;
        closing_ = true;
        auto open = [](QTcpSocket* s) { return s && s->state() == QAbstractSocket::ConnectedState; };
        if (connected_) {
            if (open(client_)) client_->write(upstream_->readAll());
            if (open(upstream_)) upstream_->write(client_->readAll());
        }
        for (QTcpSocket* s : {client_, upstream_}) {
            if (!s) continue;
            if (open(s)) {
                connect(s, &QTcpSocket::disconnected, this, [this] { finishIfClosed(); });
                s->disconnectFromHost(); // after the pending bytes are written
            } else {
                s->abort(); // still connecting, or already gone
            }
        }
        finishIfClosed();
    }

    void finishIfClosed() {
        for (QTcpSocket* s : {client_, upstream_})
            if (s && s->state() != QAbstractSocket::UnconnectedState) return;
        deleteLater();
    }

    QTcpSocket* client_;
    QTcpSocket* upstream_ = nullptr;
    QByteArray head_;
    bool tunnel_ = false;
    bool connected_ = false;
    bool closing_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype c = args.indexOf(QStringLiteral("-c"));
    if (c < 0 || c + 1 >= args.size()) {
        std::fprintf(stderr, "usage: wireproxy -c <configuration file>\n");
        return 2;
    }
    const QString confPath = args[c + 1];
    g_logPath = qEnvironmentVariable("TELUMA_TUNNEL_LOG");
    if (g_logPath.isEmpty()) g_logPath = QFileInfo(confPath).absolutePath() + QStringLiteral("/tunnel.log");

    const QString failMode = qEnvironmentVariable("TELUMA_STANDIN_FAIL");
    if (failMode == QLatin1String("exit")) {
        fail(QStringLiteral("told to exit at once"));
        return 3;
    }

    QString error;
    const auto settings = readSettings(confPath, &error);
    if (!settings) {
        fail(error);
        return 1;
    }
    const auto bind = parseEndpoint(settings->bindAddress);
    if (!bind) {
        fail(QStringLiteral("bad BindAddress ") + settings->bindAddress);
        return 1;
    }
    if (failMode == QLatin1String("noport")) return app.exec(); // alive, but the port never opens

    QTcpServer server;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
        while (QTcpSocket* s = server.nextPendingConnection())
            new Link(s);
    });
    if (!server.listen(QHostAddress(bind->host), bind->port)) {
        fail(QStringLiteral("cannot listen on ") + settings->bindAddress + QStringLiteral(": ") +
             server.errorString());
        return 1;
    }
    return app.exec();
}
