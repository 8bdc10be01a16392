#include "core/rede.h"
#include "core/log.h"

#include "core/config.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QPromise>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcoronetworkreply.h>

#include <coroutine>
#include <deque>
#include <functional>
#include <map>
#include <utility>

namespace {
// Qt opens at most this many HTTP/1.1 connections per host for one access manager and keeps
// further requests in a queue of its own, where nothing reliable tells when one leaves (its
// "started connecting" signal goes to the request it expects to send next, not always to the
// one it sends). A route never hands its manager more than this, so a request given to Qt goes
// out at once and its deadline measures the server; the wait before is ours, with its own bound.
constexpr int kConnectionsPerRoute = 6;
// The least time left worth sending an on-screen request with (see HttpRequest::onScreen).
constexpr int kLeastUsefulMs = 300;

class Turn;

// One route: its access manager, how many of its requests Qt holds, and the ones waiting here.
struct Route {
    QNetworkAccessManager* manager = nullptr;
    int busy = 0;
    std::deque<Turn*> waiting; // first come, first served
    void release();
};

// One request's turn on its route: `co_await turn.come()` waits until the route may hand one
// more request to Qt, at most limitMs, and answers whether the turn came. A turn that came is
// given back with Route::release().
class Turn {
  public:
    // `first`: waits at the head of the queue. `wantedBy`: withdrawn when it is destroyed.
    Turn(Route& route, int limitMs, bool first = false, QObject* wantedBy = nullptr)
        : m_route(route), m_limitMs(limitMs), m_first(first), m_wantedBy(wantedBy) {}
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    ~Turn() { std::erase(m_route.waiting, this); }

    struct Awaiter {
        Turn* turn;
        bool await_ready() { return turn->takeFree(); }
        void await_suspend(std::coroutine_handle<> waiter) { turn->wait(waiter); }
        bool await_resume() const { return turn->m_granted; }
    };
    Awaiter come() { return Awaiter{this}; }

    // The route's connection passes to this request.
    void grant() {
        m_limit.stop();
        m_granted = true;
        resumeLater();
    }
    // The turn did not come because whoever wanted the request let it go.
    bool withdrawn() const { return m_withdrawn; }
    // It had to wait in the queue.
    bool queued() const { return bool(m_waiter); }

  private:
    bool takeFree() {
        if (m_route.busy < kConnectionsPerRoute) {
            ++m_route.busy;
            m_granted = true;
        }
        return m_granted;
    }
    void wait(std::coroutine_handle<> waiter) {
        m_waiter = waiter;
        if (m_first)
            m_route.waiting.push_front(this);
        else
            m_route.waiting.push_back(this);
        m_limit.setSingleShot(true);
        QObject::connect(&m_limit, &QTimer::timeout, &m_limit, [this] { giveUp(false); });
        if (m_wantedBy) QObject::connect(m_wantedBy, &QObject::destroyed, &m_limit, [this] { giveUp(true); });
        m_limit.start(m_limitMs);
    }
    // Leaves the queue unserved: out of time, or withdrawn by whoever wanted it.
    void giveUp(bool withdrawn) {
        if (m_granted ||
            std::find(m_route.waiting.begin(), m_route.waiting.end(), this) == m_route.waiting.end())
            return;
        std::erase(m_route.waiting, this);
        m_limit.stop();
        m_withdrawn = withdrawn;
        resumeLater();
    }

    // Never inside the caller that gave the turn up or inside the timer's own signal: from the
    // event loop, and not at all once this turn is gone.
    void resumeLater() {
        QMetaObject::invokeMethod(
            &m_limit, [w = m_waiter] { w.resume(); }, Qt::QueuedConnection);
    }

    Route& m_route;
    int m_limitMs;
    bool m_first;
    QPointer<QObject> m_wantedBy;
    bool m_granted = false;
    bool m_withdrawn = false;
    std::coroutine_handle<> m_waiter;
    QTimer m_limit;
};

void Route::release() {
    if (waiting.empty()) {
        --busy;
        return;
    }
    Turn* next = waiting.front();
    waiting.pop_front();
    next->grant();
}

// Every route of the process, made on first use and kept (their addresses stay valid). Never
// destroyed: the managers must not outlive the application object inside a static's teardown.
std::map<QByteArray, Route>& routes() {
    static auto* r = new std::map<QByteArray, Route>;
    return *r;
}
// The map of routes grows on the UI thread and is walked on the managers' thread.
std::mutex routesLock;

// Every route's manager lives on this thread, not on the UI thread: Qt hands each HTTPS
// connection to its manager's thread once it is encrypted (and waits there until that thread
// takes it) and delivers every piece of a reply there, so on the UI thread any long piece of
// work (the window's build at start, the home screen's, a frame the render thread is slow
// with) held every request that was connecting or answering meanwhile, the hello's too.
QThread* exchangeThread() {
    static QThread* t = [] {
        auto* thread = new QThread;
        thread->setObjectName(QStringLiteral("PanelExchange"));
        thread->start();
        return thread;
    }();
    return t;
}

// An object of the managers' thread, for running work there.
QObject* exchangeContext() {
    static QObject* o = [] {
        auto* c = new QObject;
        c->moveToThread(exchangeThread());
        return c;
    }();
    return o;
}

// Runs `work` on the managers' thread and returns once it has run. That thread never waits for
// another one, so this cannot wait in a circle.
void onExchangeThread(const std::function<void()>& work) {
    if (QThread::currentThread() == exchangeThread())
        work();
    else
        QMetaObject::invokeMethod(exchangeContext(), work, Qt::BlockingQueuedConnection);
}

// Drops every manager's connections; on the managers' thread, where they live.
void clearConnectionsHere() {
    const std::lock_guard lock(routesLock);
    for (auto& [key, route] : routes())
        if (route.manager) route.manager->clearConnectionCache();
}

// The same from any thread, without waiting for the managers' thread, which may itself be
// waiting for the trust.
void clearConnections() {
    if (QThread::currentThread() == exchangeThread())
        clearConnectionsHere();
    else
        QMetaObject::invokeMethod(exchangeContext(), clearConnectionsHere, Qt::QueuedConnection);
}

// Each manager runs its connections on a thread of its own. Kept managers would leave those
// threads running past the application object, into the process's teardown, where a socket the
// server closes meanwhile wakes one up to deliver an event through a half-destroyed Qt (a crash
// at exit). So when the application object goes, every route's thread is stopped and joined;
// the managers themselves stay (a reply still owned by a suspended request keeps its parent).
// A stopped thread is reported finished before it has really ended: the system thread still
// runs its exit, where OpenSSL frees what it kept for that thread. The process's own exit,
// which follows at once, shuts OpenSSL down first and that memory is lost (seen as a leak at
// exit under LeakSanitizer). So the threads are given a moment to be gone.
void stopRouteThreads() {
    onExchangeThread(clearConnectionsHere);
    // The managers' own thread ends too: nothing of the network may run into the teardown.
    exchangeThread()->quit();
    exchangeThread()->wait(2000);
    QElapsedTimer waited;
    waited.start();
    while (RedeImagens::networkThreads() > 0 && waited.elapsed() < 2000)
        QThread::msleep(2);
}

std::atomic<bool>& installed() {
    static std::atomic<bool> b = false;
    return b;
}

// The CAs to trust: the system's and the configured extra file's. Without an extra file nothing
// is read: Qt then looks up the system's CAs as servers' chains ask for them.
struct Trust {
    QString caFile; // the extra file they were read with
    QList<QSslCertificate> cas;
};

// The system's CAs as a list, for when an extra one must be trusted beside them. On Linux the
// distribution's single bundle is read: Qt's own list parses every file of the certificates
// folder, each CA twice (its file and its hashed link), 290 certificates for 144 and about
// twice the time, on the way of the first request.
QList<QSslCertificate> systemCas() {
#ifdef Q_OS_LINUX
    for (const char* bundle : {"/etc/ssl/certs/ca-certificates.crt", "/etc/pki/tls/certs/ca-bundle.crt",
                               "/etc/ssl/ca-bundle.pem", "/etc/ssl/cert.pem"}) {
        if (!QFile::exists(QLatin1String(bundle))) continue;
        QList<QSslCertificate> cas = QSslCertificate::fromPath(QLatin1String(bundle), QSsl::Pem);
        if (!cas.isEmpty()) return cas;
    }
#endif
    return QSslConfiguration::systemCaCertificates();
}

Trust readTrust(const QString& caFile) {
    Trust t{caFile, {}};
    if (caFile.isEmpty()) return t;
    const auto extra = QSslCertificate::fromPath(caFile, QSsl::Pem);
    if (extra.isEmpty())
        qCWarning(lcNetwork) << "no certificate could be read from the configured CA file" << caFile;
    t.cas = systemCas() + extra;
    return t;
}

// install() runs on the UI thread and on QML's network threads (the factory); one at a time.
std::mutex installing;
QFuture<Trust> readingTrust; // installSoon's, until install() takes it

// The route's manager is made by its first exchange, on the managers' thread.
Route& routeFor(const QByteArray& key) {
    static const bool stopAtExit = [] {
        qAddPostRoutine(stopRouteThreads);
        return true;
    }();
    (void)stopAtExit;
    const std::lock_guard lock(routesLock);
    return routes()[key];
}
} // namespace

void RedeImagens::installSoon() {
    const std::lock_guard lock(installing);
    if (installed() || readingTrust.isValid()) return;
    // Without an extra CA there is nothing to read ahead (see Trust).
    if (Config::get().caFile.isEmpty()) return;
    readingTrust = QtConcurrent::run(readTrust, Config::get().caFile);
}

void RedeImagens::install() {
    const std::lock_guard lock(installing);
    const QString caFile = Config::get().caFile;
    Trust trust;
    if (readingTrust.isValid()) {
        trust = readingTrust.result();
        readingTrust = {};
    }
    // Read afresh when nothing was read ahead or the extra file changed since (tests).
    if (trust.caFile != caFile || (trust.cas.isEmpty() && !caFile.isEmpty())) trust = readTrust(caFile);
    // Qt's own default, as it was before any extra CA was set (tests change the file).
    static const QSslConfiguration pristine = QSslConfiguration::defaultConfiguration();
    QSslConfiguration conf = pristine;
    if (!caFile.isEmpty()) conf.setCaCertificates(trust.cas);
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    QSslConfiguration::setDefaultConfiguration(conf);
    clearConnections();
    installed() = true;
}

QNetworkAccessManager* RedeImagens::create(QObject* parent) {
    if (!installed()) install();
    return new QNetworkAccessManager(parent);
}

int RedeImagens::networkThreads() {
    int n = 0;
#ifdef Q_OS_LINUX
    // Linux keeps the first 15 bytes of a thread's name.
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& t : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(t + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("QNetworkAccess")) ++n;
    }
#endif
    return n;
}

QString RedeImagens::timeoutText(int timeoutMs) {
    return QStringLiteral("sem resposta ao fim de %1 s").arg(timeoutMs / 1000.0, 0, 'g', 3);
}

QString RedeImagens::unsentText(int queueLimitMs) {
    return QStringLiteral("pedido por enviar ao fim de %1 s").arg(queueLimitMs / 1000.0, 0, 'g', 3);
}

namespace {
// One request's exchange with the server, on the managers' thread: the reply, its deadline, its
// size cap and its body read as it comes; the answer goes to `done`.
QCoro::Task<void> exchange(Route* route, QNetworkRequest r, HttpRequest req, int timeoutMs,
                           QElapsedTimer called, QString what, bool trace,
                           std::shared_ptr<QPromise<HttpResponse>> done) {
    HttpResponse out;
    // The first exchange takes the trust (waiting here, not on the UI thread, while the CAs are
    // still read) and each route's first one makes its manager, which reads that trust.
    if (!installed()) RedeImagens::install();
    if (!route->manager) route->manager = new QNetworkAccessManager();
    QNetworkAccessManager* manager = route->manager;
    QNetworkReply* reply = nullptr;
    if (req.method == "GET")
        reply = manager->get(r);
    else if (req.method == "POST")
        reply = manager->post(r, req.body);
    else
        reply = manager->sendCustomRequest(r, req.method, req.body);

    // The reply owns its deadline timer, so both go away together. Qt starts the request at
    // once (connecting first when it must), so the deadline runs from here.
    bool timedOut = false;
    bool sent = false;
    bool tooBig = false;
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [&timedOut, reply] {
        timedOut = true;
        reply->abort();
    });
    deadline->start(timeoutMs);
    QObject::connect(reply, &QNetworkReply::requestSent, reply, [&sent] { sent = true; });

    QByteArray body;
    const qint64 cap = req.maxBytes;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&, reply] {
        sent = true; // an answer came, whatever the protocol reported before it
        bool ok = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        if (ok && announced > cap) {
            tooBig = true;
            reply->abort();
        } else if (ok && announced > 0) {
            body.reserve(announced + 64); // room for the JSON decoder's padding
        }
    });
    // A big reply (a whole catalogue is tens of megabytes) must not land in one piece: Qt's
    // network thread stops filling the reply's buffer at kReadChunk, and each piece is read
    // straight into the body, so no wake of the managers' thread copies more than that (the
    // finished body then goes to the UI thread without a copy).
    reply->setReadBufferSize(RedeImagens::kReadChunk);
    const auto readAvailable = [&body, &tooBig, reply, cap] {
        if (tooBig) return;
        for (qint64 n; (n = reply->bytesAvailable()) > 0;) {
            if (body.size() + n > cap) {
                tooBig = true;
                body.clear();
                reply->abort();
                return;
            }
            const qsizetype at = body.size();
            body.resize(at + qsizetype(n));
            const qint64 got = reply->read(body.data() + at, n);
            body.resize(at + qsizetype(std::max<qint64>(got, 0)));
            if (got <= 0) return;
        }
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, readAvailable);

    co_await qCoro(reply).waitForFinished();
    deadline->stop();

    if (!timedOut) readAvailable();
    if (trace)
        qCDebug(lcNetwork).noquote() << req.method << what << "done after" << called.elapsed() << "ms,"
                                     << body.size() << "bytes";
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    out.sent = sent || (status.isValid() && status.toInt() > 0);
    if (timedOut) {
        out.timedOut = true;
        out.error = RedeImagens::timeoutText(req.timeoutMs);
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
        qCWarning(lcNetwork).noquote()
            << req.method << req.url.toString(QUrl::RemoveQuery) << "failed:" << out.error;
    reply->disconnect(); // nothing may reach this frame's locals any more
    reply->deleteLater();
    done->addResult(out);
    done->finish();
}
} // namespace

QCoro::Task<HttpResponse> RedeImagens::send(HttpRequest req) {
    QNetworkRequest r(req.url);
    for (const auto& [k, v] : req.headers)
        r.setRawHeader(k, v);
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

    HttpResponse out;
    Route& route = routeFor(req.route.isEmpty() ? req.url.path().toUtf8() : req.route);
    QElapsedTimer called;
    called.start();
    const int queueLimitMs = req.onScreen ? std::min(req.queueLimitMs, req.timeoutMs) : req.queueLimitMs;
    Turn turn(route, queueLimitMs, req.onScreen, req.wantedBy);
    const bool granted = co_await turn.come();
    out.queued = turn.queued();
    if (!granted && turn.withdrawn()) {
        out.error = QStringLiteral("pedido retirado");
        co_return out; // nobody looks any more: nothing to warn about
    }
    // What is left of an on-screen request's deadline once it leaves. When its wait left too
    // little to hope for an answer it is not sent at all: the connection goes to the next one.
    const int timeoutMs = req.onScreen ? req.timeoutMs - int(called.elapsed()) : req.timeoutMs;
    if (!granted || (out.queued && req.onScreen && timeoutMs < kLeastUsefulMs)) {
        if (granted) route.release();
        // An on-screen request is out of its whole deadline; another one waited its limit.
        out.timedOut = req.onScreen;
        out.error = req.onScreen ? timeoutText(req.timeoutMs) : unsentText(req.queueLimitMs);
        qCWarning(lcNetwork).noquote()
            << req.method << req.url.toString(QUrl::RemoveQuery) << "failed:" << out.error;
        co_return out;
    }
    // At debug level, when each request leaves and comes back (the path and the catalogue's
    // action only: queries and headers may carry the device's or the account's identity).
    const bool trace = lcNetwork().isDebugEnabled();
    const QUrlQuery query = trace ? QUrlQuery(req.url) : QUrlQuery();
    const QString what =
        !trace ? QString()
               : req.url.path() + (query.hasQueryItem(QStringLiteral("action"))
                                       ? QLatin1Char(' ') + query.queryItemValue(QStringLiteral("action"))
                                       : QString());
    if (trace)
        qCDebug(lcNetwork).noquote() << req.method << what << "sent after" << called.elapsed() << "ms queued";
    // The exchange itself runs on the managers' thread (see exchangeThread); this coroutine
    // resumes once it is over, with the whole answer.
    auto done = std::make_shared<QPromise<HttpResponse>>();
    QFuture<HttpResponse> answer = done->future();
    done->start();
    QMetaObject::invokeMethod(
        exchangeContext(),
        [route = &route, r, req, timeoutMs, called, what, trace, done]() mutable {
            exchange(route, std::move(r), std::move(req), timeoutMs, called, what, trace, std::move(done));
        },
        Qt::QueuedConnection);
    HttpResponse got = co_await answer;
    route.release();
    got.queued = out.queued;
    co_return got;
}

QByteArray formEncode(const QString& value) {
    QByteArray out = value.toUtf8().toPercentEncoding(" ");
    out.replace(' ', '+');
    return out;
}
