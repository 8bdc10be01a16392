#include "core/rede.h"

#include "core/config.h"

#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <qcoro/qcoronetworkreply.h>

Q_LOGGING_CATEGORY(lcRede, "teluma.rede")

namespace {
QNetworkAccessManager*& sharedNam() {
    static QNetworkAccessManager* n = nullptr;
    return n;
}
bool& installed() {
    static bool b = false;
    return b;
}
} // namespace

void RedeImagens::install() {
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> cas = QSslConfiguration::systemCaCertificates();
    const QString caFile = Config::get().caFile;
    if (!caFile.isEmpty()) {
        const auto extra = QSslCertificate::fromPath(caFile, QSsl::Pem);
        if (extra.isEmpty())
            qCWarning(lcRede) << "no certificate could be read from the configured CA file" << caFile;
        cas += extra;
    }
    conf.setCaCertificates(cas);
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    QSslConfiguration::setDefaultConfiguration(conf);
    if (sharedNam()) sharedNam()->clearConnectionCache();
    installed() = true;
}

QNetworkAccessManager* RedeImagens::nam() {
    if (!installed()) install();
    if (!sharedNam()) sharedNam() = new QNetworkAccessManager();
    return sharedNam();
}

QNetworkAccessManager* RedeImagens::create(QObject* parent) {
    if (!installed()) install();
    return new QNetworkAccessManager(parent);
}

QString RedeImagens::timeoutText(int timeoutMs) {
    return QStringLiteral("sem resposta ao fim de %1 s").arg(timeoutMs / 1000.0, 0, 'g', 3);
}

QCoro::Task<HttpResponse> RedeImagens::send(HttpRequest req) {
    QNetworkRequest r(req.url);
    for (const auto& [k, v] : req.headers)
        r.setRawHeader(k, v);
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

    QNetworkReply* reply = nullptr;
    if (req.method == "GET")
        reply = nam()->get(r);
    else if (req.method == "POST")
        reply = nam()->post(r, req.body);
    else
        reply = nam()->sendCustomRequest(r, req.method, req.body);

    // The reply owns its deadline timer, so both go away together.
    bool timedOut = false;
    bool tooBig = false;
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [&timedOut, reply] {
        timedOut = true;
        reply->abort();
    });
    deadline->start(req.timeoutMs);

    QByteArray body;
    const qint64 cap = req.maxBytes;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&, reply] {
        bool ok = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        if (ok && announced > cap) {
            tooBig = true;
            reply->abort();
        } else if (ok && announced > 0) {
            body.reserve(announced + 64); // room for the JSON decoder's padding
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&, reply] {
        if (tooBig) return;
        body += reply->readAll();
        if (body.size() > cap) {
            tooBig = true;
            body.clear();
            reply->abort();
        }
    });

    co_await qCoro(reply).waitForFinished();
    deadline->stop();

    HttpResponse out;
    if (!tooBig && !timedOut) body += reply->readAll();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (timedOut) {
        out.timedOut = true;
        out.error = timeoutText(req.timeoutMs);
    } else if (tooBig) {
        out.error = QStringLiteral("resposta demasiado grande");
    } else if (status.isValid() && status.toInt() > 0) {
        out.status = status.toInt();
        out.body = std::move(body);
        out.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    } else {
        out.error = reply->errorString();
        if (out.error.isEmpty()) out.error = QStringLiteral("erro de rede");
    }
    if (!out.transportOk())
        qCWarning(lcRede).noquote() << req.method << req.url.toString(QUrl::RemoveQuery)
                                    << "failed:" << out.error;
    reply->disconnect(); // nothing may reach this frame's locals any more
    reply->deleteLater();
    co_return out;
}

QByteArray formEncode(const QString& value) {
    QByteArray out = value.toUtf8().toPercentEncoding(" ");
    out.replace(' ', '+');
    return out;
}
