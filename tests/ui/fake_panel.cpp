/*
 * Answers the panel's HTTP requests on the loopback interface, one request per connection, driven
 * by the Qt event loop. Bytes collect on each socket until a request is whole; it is then
 * recorded, answered from the current account and device set, and either sent at once or kept
 * until release(). A successful login adds the device to the set that hello consults, so sign-in
 * changes what later hellos return.
 */
#include "fake_panel.h"

#include <QTcpSocket>
#include <QUrl>

namespace {
QByteArray reply(int status, const QByteArray& json) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " X\r\n";
    out += "Content-Type: application/json\r\nConnection: close\r\n";
    out += "Content-Length: " + QByteArray::number(json.size()) + "\r\n\r\n";
    return out + json;
}
} // namespace

FakePanel::FakePanel(QObject* parent) : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &FakePanel::onConnection);
}

bool FakePanel::start() {
    // Port 0 lets the system pick a free port; a repeated call keeps the listening port, so
    // baseUrl() stays the same.
    return m_server.isListening() || m_server.listen(QHostAddress::LocalHost, 0);
}

QString FakePanel::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
}

void FakePanel::setAccount(const QString& user, const QString& password) {
    m_user = user;
    m_password = password;
}

QList<FakePanel::Request> FakePanel::requests(const QString& path) const {
    QList<Request> out;
    for (const Request& r : m_requests)
        if (r.path == path) out.append(r);
    return out;
}

void FakePanel::reset() {
    m_devices.clear();
    m_user = QStringLiteral("ana");
    m_password = QStringLiteral("segredo");
    m_helloStatus = 0;
    m_hold.clear();
    m_requests.clear();
    // Held replies are sent, not dropped, so a waiting client still gets the answer built before
    // the reset.
    release();
}

void FakePanel::release() {
    // Emptying the list before sending keeps the loop safe if a send leads to another reply being
    // held.
    const auto pending = std::exchange(m_pending, {});
    for (const Pending& p : pending)
        if (p.socket) send(p.socket, p.reply);
}

void FakePanel::onConnection() {
    // One signal can stand for several queued connections, so the queue is drained.
    while (QTcpSocket* s = m_server.nextPendingConnection()) {
        s->setParent(this);
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    }
}

void FakePanel::onData(QTcpSocket* s) {
    // One request per connection ("Connection: close"), so the buffer is the socket's own.
    QByteArray buf = s->property("buf").toByteArray() + s->readAll();
    s->setProperty("buf", buf);
    const int end = buf.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QList<QByteArray> lines = buf.left(end).split('\n');
    // Stays 0 without a Content-Length header, so a plain GET is complete at its blank line.
    qsizetype length = 0;
    for (const QByteArray& l : lines)
        if (l.toLower().startsWith("content-length:")) length = l.mid(15).trimmed().toLongLong();
    if (buf.size() < end + 4 + length) return;

    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    const QUrl url(QString::fromLatin1(first.value(1)));
    Request r{first.value(0), url.path(), QUrlQuery(url), buf.mid(end + 4, length)};
    m_requests.append(r);
    // Without this, later bytes on the socket would make the same request parse and count twice.
    s->setProperty("buf", QByteArray());
    const QByteArray out = answer(r);
    if (!m_hold.isEmpty() && r.path == m_hold)
        m_pending.append({s, out});
    else
        send(s, out);
    // Comes after recording, and for held replies too, so a listener can already find the request
    // in requests() or call release().
    emit requestArrived();
}

QByteArray FakePanel::answer(const Request& r) {
    if (r.path == QLatin1String("/api/v1/pc/hello")) {
        if (m_helloStatus) return reply(m_helloStatus, "{}");
        const QString sn = r.query.queryItemValue(QStringLiteral("device_id"));
        if (!m_devices.contains(sn)) return reply(404, R"({"error":"unknown device"})");
        return reply(200,
                     R"({"token":"tok-)" + sn.toUtf8() + R"(","name":"Conta Teste","vpn":{"active":false}})");
    }
    if (r.path == QLatin1String("/api/v1/pc/login")) {
        // Full decoding turns a sent "a%26b" into "a&b" before the comparison.
        const QString user = r.query.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded);
        const QString pass = r.query.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded);
        if (user != m_user || pass != m_password) return reply(401, R"({"error":"bad credentials"})");
        m_devices.insert(r.query.queryItemValue(QStringLiteral("device_id")));
        return reply(200, R"({"token":"tok-login","name":"Conta Teste"})");
    }
    if (r.path == QLatin1String("/api/v1/event")) return reply(200, "{}");
    return reply(404, "{}");
}

void FakePanel::send(QTcpSocket* s, const QByteArray& out) {
    s->write(out);
    // Qt closes only after the pending bytes are written; the disconnected signal then deletes the
    // socket.
    s->disconnectFromHost();
}
