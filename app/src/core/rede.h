// RedeImagens: the one factory through which every HTTP client of the process is made, panel
// requests and QML network images alike. It installs the trusted CAs once, process-wide, before
// the first request (Qt caches connections per host and would otherwise ignore per-request TLS
// settings), and it never offers a way to skip TLS validation.
#pragma once

#include <QByteArray>
#include <QList>
#include <QQmlNetworkAccessManagerFactory>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>
#include <utility>

class QNetworkAccessManager;

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;                   // sent for POST (may be empty)
    int timeoutMs = 20000;             // total deadline, not an inactivity timer
    qint64 maxBytes = 4 * 1024 * 1024; // a bigger reply fails like a broken connection
};

struct HttpResponse {
    int status = 0; // HTTP status; 0 when no HTTP answer arrived
    QByteArray body;
    QByteArray contentType;
    QString error; // set when the request failed below HTTP (no connection, TLS, time-out, too big)
    bool timedOut = false;
    bool transportOk() const { return error.isEmpty(); }
};

class RedeImagens : public QQmlNetworkAccessManagerFactory {
  public:
    // Sets the process-wide TLS trust (system CAs plus Config's extra CA file). Safe to call
    // again after the configuration changed (tests); it drops cached connections.
    static void install();
    // The UI thread's shared access manager.
    static QNetworkAccessManager* nam();
    // Sends one request with its total deadline and body cap. Never throws.
    static QCoro::Task<HttpResponse> send(HttpRequest req);
    // Text shown for a time-out inside "Sem ligação ao painel (…)."
    static QString timeoutText(int timeoutMs);

    QNetworkAccessManager* create(QObject* parent) override;
};

// Encodes one query component the way HTML forms do: a space becomes "+", every byte outside
// the unreserved set becomes a percent escape.
QByteArray formEncode(const QString& value);
