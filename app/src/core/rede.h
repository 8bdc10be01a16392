// RedeImagens: the one factory through which every HTTP client of the process is made, panel
// requests and QML network images alike. It installs the trusted CAs once, process-wide, before
// the first request (Qt caches connections per host and would otherwise ignore per-request TLS
// settings), and it never offers a way to skip TLS validation.
//
// Requests are sent per route: each route (what the server dispatches on, such as a path and an
// action) has an access manager of its own, and so its own connections. Qt keeps at most six
// HTTP/1.1 connections per host and manager and queues the rest inside the client, so with one
// shared manager a route that answers slowly, or never, would hold every connection and leave
// the other routes' requests waiting here while their deadlines ran. A route hands its manager
// no more requests than it has connections and keeps the rest waiting itself, so it knows when
// each one leaves. Routes are the fixed set of addresses the code asks for, so managers stay few.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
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
    QByteArray body; // sent for POST (may be empty)
    // Requests of one route share connections, and only they: empty means the URL's path.
    QByteArray route;
    // Total deadline, counted from when the request leaves this PC (connecting first when it
    // must), not an inactivity timer: it measures the server's answer.
    int timeoutMs = 20000;
    // The longest wait inside this PC before the request leaves (its route's connections all
    // busy); past it the request fails without having been sent.
    int queueLimitMs = 60000;
    qint64 maxBytes = 4 * 1024 * 1024; // a bigger reply fails like a broken connection
    // For what a person is looking at right now. The total deadline then counts from the call,
    // the wait inside this PC included, so an answer or a failure always comes within it; the
    // request waits at the head of its route's queue, the most recently wanted first; and it is
    // withdrawn from the queue, never sent, once `wantedBy` (when given) is gone.
    bool onScreen = false;
    QPointer<QObject> wantedBy;
};

struct HttpResponse {
    int status = 0; // HTTP status; 0 when no HTTP answer arrived
    QByteArray body;
    QByteArray contentType;
    QString error; // set when the request failed below HTTP (no connection, TLS, time-out, too big)
    bool timedOut = false;
    // The request was written to a connection to the server. A failure without it (the wait
    // here ran out, no connection, TLS refused) says nothing about the server's answer, so
    // callers never keep it as one.
    bool sent = false;
    // It waited inside this PC for one of its route's connections.
    bool queued = false;
    bool transportOk() const { return error.isEmpty(); }
    bool failedUnsent() const { return !transportOk() && !sent; }
};

class RedeImagens : public QQmlNetworkAccessManagerFactory {
  public:
    // Sets the process-wide TLS trust (system CAs plus Config's extra CA file). Safe to call
    // again after the configuration changed (tests); it drops cached connections.
    static void install();
    // Starts reading the trusted CAs on a worker: parsing the system's list is about 150 ms, a
    // good part of a cold start. install(), and with it the first request, takes that list (and
    // waits for it when it is not ready yet).
    static void installSoon();
    // Sends one request on its route's connections, with its wait limit, total deadline and
    // body cap. Never throws.
    static QCoro::Task<HttpResponse> send(HttpRequest req);
    // The most a reply holds between two reads of this thread (see send).
    static constexpr qint64 kReadChunk = 1 << 20;
    // Texts shown inside "Sem ligação ao painel (…)." for a time-out and for a request that
    // never left this PC.
    static QString timeoutText(int timeoutMs);
    static QString unsentText(int queueLimitMs);

    QNetworkAccessManager* create(QObject* parent) override;

    // The network managers' threads this process still has (on Linux, its tasks named after
    // them; 0 where the system does not list them).
    static int networkThreads();
};

// Encodes one query component the way HTML forms do: a space becomes "+", every byte outside
// the unreserved set becomes a percent escape.
QByteArray formEncode(const QString& value);
