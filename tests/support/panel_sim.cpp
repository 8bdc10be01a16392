#include "panel_sim.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSslCertificate>
#include <QTimer>
#include <QUrl>

// HTTP header names ignore case, so "content-type" finds "Content-Type". With duplicates the first
// one wins, and a missing header looks the same as one with an empty value.
QByteArray PanelSim::Reply::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

PanelSim::PanelSim() : apiKey_(QStringLiteral(TELUMA_PANEL_SIM_API_KEY)) {}

// Defined here rather than in the header because the unique_ptr members need the complete QProcess
// and QNetworkAccessManager types to delete them.
PanelSim::~PanelSim() {
    stop();
}

// Also false when the child has exited by itself while process_ still holds the object.
bool PanelSim::isRunning() const {
    return process_ && process_->state() == QProcess::Running;
}

QString PanelSim::sharedCacheDir() {
    return QStringLiteral(TELUMA_PANEL_SIM_CACHE);
}

bool PanelSim::start(QStringList extraArgs) {
    return start(sharedCacheDir(), Memory::Fresh, std::move(extraArgs));
}

bool PanelSim::start(const QString& cacheDir, Memory memory, QStringList extraArgs) {
    stop();
    // Keeps apiKey_ in step with the key handed to the simulator, since keyHeaders() and
    // sessionHeaders() send it. For {"--api-key", "k1"} keyAt is 0 and 1 < 2, so "k1" is taken; a
    // trailing "--api-key" without a value changes nothing.
    const int keyAt = extraArgs.indexOf(QStringLiteral("--api-key"));
    if (keyAt >= 0 && keyAt + 1 < extraArgs.size()) apiKey_ = extraArgs.at(keyAt + 1);

    process_ = std::make_unique<QProcess>();
    // The simulator's own diagnostics (media generation, failures) show in the test log.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QDir().mkpath(cacheDir);
    // Port 0 lets the system choose a free port, which is why the real number has to be read back
    // from the PORT= line below.
    QStringList args{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--cache"), cacheDir,
                     QStringLiteral("--exit-with-parent")};
    if (memory == Memory::Fresh) args += QStringLiteral("--fresh");
    args += extraArgs;
    process_->start(QStringLiteral(TELUMA_PANEL_SIM_BIN), args);
    if (!process_->waitForStarted(10000)) {
        qWarning("PanelSim: cannot start %s: %s", TELUMA_PANEL_SIM_BIN, qPrintable(process_->errorString()));
        process_.reset();
        return false;
    }

    // First start of a fresh cache makes the certificates; allow for a busy machine.
    const QDeadlineTimer deadline(60000);
    QString port;
    bool ready = false;
    while (!ready && !deadline.hasExpired() && process_->state() == QProcess::Running) {
        // A line that is already buffered must be taken before waiting, because waitForReadyRead()
        // reports only new data. The floor of 1 ms covers the deadline running out between the
        // loop's check and this call. After a wait that brings nothing, the loop condition decides
        // whether to go on.
        if (!process_->canReadLine() &&
            !process_->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            continue;
        // One read may bring several lines, or only part of one, so this drains the complete ones.
        // "PORT=8443" gives "8443" through mid(5), and unknown lines are skipped.
        while (process_->canReadLine()) {
            const QString line = QString::fromUtf8(process_->readLine()).trimmed();
            if (line.startsWith(QLatin1String("CA=")))
                caFile_ = line.mid(3);
            else if (line.startsWith(QLatin1String("PORT=")))
                port = line.mid(5);
            else if (line == QLatin1String("READY"))
                ready = true;
        }
    }
    // READY alone is not enough: without a port there is no address, and without a CA path no
    // certificate to verify against. stop() keeps a failed start from leaving a child behind.
    if (!ready || port.isEmpty() || caFile_.isEmpty()) {
        qWarning("PanelSim: the simulator did not become ready");
        stop();
        return false;
    }
    baseUrl_ = QStringLiteral("https://127.0.0.1:") + port;

    ssl_ = QSslConfiguration::defaultConfiguration();
    const QList<QSslCertificate> ca = QSslCertificate::fromPath(caFile_);
    if (ca.isEmpty()) {
        qWarning("PanelSim: no certificate in %s", qPrintable(caFile_));
        stop();
        return false;
    }
    ssl_.setCaCertificates(ca);
    ssl_.setPeerVerifyMode(QSslSocket::VerifyPeer);
    nam_ = std::make_unique<QNetworkAccessManager>();
    return true;
}

// The manager goes first, so from here on send() answers "simulator not started". The child gets 5
// s to end on request and up to 5 s more after the kill. Calling this with nothing started does no
// harm, and start() relies on that.
void PanelSim::stop() {
    nam_.reset();
    if (!process_) return;
    if (process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(5000)) {
            process_->kill();
            process_->waitForFinished(5000);
        }
    }
    process_.reset();
}

PanelSim::Reply PanelSim::send(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body,
                               const Headers& headers, int timeoutMs) {
    Reply out;
    if (!nam_) {
        out.error = QStringLiteral("simulator not started");
        return out;
    }
    // The query is taken exactly as given (TolerantMode keeps existing escapes), so tests
    // control the encoding that reaches the server.
    QNetworkRequest request(QUrl(baseUrl_ + pathAndQuery, QUrl::TolerantMode));
    request.setSslConfiguration(ssl_);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);

    QElapsedTimer clock;
    clock.start();
    // The body is dropped for GET; a method other than GET and POST goes out under its own name.
    QNetworkReply* reply = method == "GET"    ? nam_->get(request)
                           : method == "POST" ? nam_->post(request, body)
                                              : nam_->sendCustomRequest(request, method, body);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool timedOut = false;
    // abort() makes the reply emit finished, so a timeout leaves the loop by the same path as a
    // normal answer.
    QObject::connect(&deadline, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    // A reply that has already finished will not emit the signal again, and entering the loop
    // would then wait for a quit that never comes.
    if (!reply->isFinished()) loop.exec();

    out.elapsedMs = clock.elapsed();
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    out.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    out.headers = reply->rawHeaderPairs();
    // The timeout is tested first because abort() sets an error of its own. An HTTP failure such
    // as 404 also counts as an error for Qt, but its status is not 0, so error stays empty and the
    // caller judges by status.
    if (timedOut)
        out.error = QStringLiteral("timed out");
    else if (reply->error() != QNetworkReply::NoError && out.status == 0)
        out.error = reply->errorString();
    reply->deleteLater();
    return out;
}

PanelSim::Reply PanelSim::get(const QString& pathAndQuery, const Headers& headers, int timeoutMs) {
    return send("GET", pathAndQuery, {}, headers, timeoutMs);
}

PanelSim::Reply PanelSim::post(const QString& pathAndQuery, const QByteArray& body, const Headers& headers,
                               int timeoutMs) {
    return send("POST", pathAndQuery, body, headers, timeoutMs);
}

bool PanelSim::control(const QString& what, const QJsonValue& body) {
    QByteArray bytes;
    // Anything that is neither an object nor an array is sent as a JSON null, which is how
    // setBrand() passes on a null brand.
    if (body.isObject())
        bytes = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        bytes = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    else
        bytes = "null";
    const Reply r = post(QStringLiteral("/__admin/") + what, bytes, {{"Content-Type", "application/json"}});
    if (r.status != 200) {
        qWarning("PanelSim: control %s failed: %d %s %s", qPrintable(what), r.status, r.body.constData(),
                 qPrintable(r.error));
        return false;
    }
    return true;
}

bool PanelSim::reset() {
    return control(QStringLiteral("reset"), QJsonObject{});
}
bool PanelSim::override(const QJsonObject& rule) {
    return control(QStringLiteral("override"), rule);
}
bool PanelSim::addDevice(const QString& sn) {
    return control(QStringLiteral("device"), QJsonObject{{"sn", sn}});
}
bool PanelSim::setConflict(bool on) {
    return control(QStringLiteral("conflict"), QJsonObject{{"on", on}});
}
bool PanelSim::setBrand(const QJsonValue& brand) {
    return control(QStringLiteral("brand"), brand);
}
bool PanelSim::setVpn(const QJsonObject& vpn) {
    return control(QStringLiteral("vpn"), vpn);
}
bool PanelSim::setUpdate(const QJsonObject& update) {
    return control(QStringLiteral("update"), update);
}

// Each recorded request carries its body as text, so it is parsed a second time here. A body that
// is not a JSON object parses to an empty one, whose type is the empty string.
QList<QJsonObject> PanelSim::events(const QString& type) {
    QList<QJsonObject> out;
    for (const QJsonValue& r : requests(QStringLiteral("/api/v1/event"))) {
        const QJsonObject body = QJsonDocument::fromJson(r.toObject()["body"].toString().toUtf8()).object();
        if (body["type"].toString() == type) out.append(body["data"].toObject());
    }
    return out;
}

bool PanelSim::setMaxConnections(int n) {
    return control(QStringLiteral("streams"), QJsonObject{{QStringLiteral("maxConnections"), n}});
}

bool PanelSim::setFault(const QString& stream, const QString& kind, int afterMs, int forMs) {
    return control(QStringLiteral("fault"), QJsonObject{{QStringLiteral("stream"), stream},
                                                        {QStringLiteral("kind"), kind},
                                                        {QStringLiteral("afterMs"), afterMs},
                                                        {QStringLiteral("forMs"), forMs}});
}

bool PanelSim::setReleaseLag(int ms) {
    return control(QStringLiteral("streams"), QJsonObject{{QStringLiteral("releaseLagMs"), ms}});
}

QJsonObject PanelSim::streams() {
    return QJsonDocument::fromJson(get(QStringLiteral("/__admin/streams")).body).object();
}

// An empty path asks for the whole log. Otherwise the path is escaped to fit in a query value:
// "/a/b" becomes "%2Fa%2Fb". A failed read also returns an empty array, and only the warning tells
// it from a log without matches.
QJsonArray PanelSim::requests(const QString& path) {
    QString target = QStringLiteral("/__admin/requests");
    if (!path.isEmpty())
        target += QStringLiteral("?path=") + QString::fromLatin1(QUrl::toPercentEncoding(path));
    const Reply r = get(target);
    if (r.status != 200) {
        qWarning("PanelSim: reading the recorded requests failed: %d %s", r.status, qPrintable(r.error));
        return {};
    }
    return QJsonDocument::fromJson(r.body).array();
}

PanelSim::Headers PanelSim::keyHeaders() const {
    return {{"X-Api-Key", apiKey_.toUtf8()}};
}

PanelSim::Headers PanelSim::sessionHeaders(const QString& token) const {
    return {{"X-Api-Key", apiKey_.toUtf8()}, {"Authorization", "Bearer " + token.toUtf8()}};
}

QString PanelSim::login(const QString& sn, const QString& user, const QString& password) {
    // Each value is escaped on its own, so a password like "a&b" travels as "a%26b" and does not
    // start a new parameter; send() leaves these escapes as they are.
    const auto enc = [](const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); };
    const Reply r =
        get(QStringLiteral("/api/v1/pc/login?device_id=") + enc(sn) + QStringLiteral("&username=") +
                enc(user) + QStringLiteral("&password=") + enc(password),
            keyHeaders());
    if (r.status != 200) return {};
    return QJsonDocument::fromJson(r.body).object().value(QStringLiteral("token")).toString();
}
