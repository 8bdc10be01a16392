#include "vpn/win_vpn.h"
#include "core/log.h"

#include "core/config.h"
#include "core/json.h"
#include "core/rede.h"
#include "core/statefile.h"
#include "services/som.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QProcess>
#include <QPromise>
#include <QSaveFile>
#include <QTcpSocket>
#include <QTimer>
#include <chrono>
#include <memory>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

#include "platform.h"

bool WinVpn::wanted = false;
bool WinVpn::ready = false;
std::optional<qint64> WinVpn::proc;
WinVpn::Timing WinVpn::timing;

namespace {
using std::chrono::milliseconds;

// The copy of the tunnel program built into the application, when the build had one.
QString resourceCopy() {
    return QStringLiteral(":/teluma/bin/") + WinVpn::programName();
}

// `down` and `reset` move the epoch on; a connect that finds another epoch after one of its
// waits has been superseded and must leave the program alone.
quint64 g_epoch = 0;

// The connect under way, which later connects join.
struct Running {
    quint64 id;
    quint64 epoch;
    QFuture<std::optional<QString>> result;
};
std::optional<Running> g_running;
quint64 g_nextRunId = 0;

// Created once by startWatchdog and kept for the process (tests drop it through reset).
QTimer* g_watchdog = nullptr;
quint64 g_watchdogGeneration = 0;
bool g_tickBusy = false;

const QString kSuperseded = QStringLiteral("desligada entretanto");

std::optional<qint64> startProgram(QString* error) {
    QProcess p;
    p.setProgram(WinVpn::exe());
    p.setArguments({QStringLiteral("-c"), WinVpn::_conf()});
    p.setWorkingDirectory(QFileInfo(WinVpn::exe()).absolutePath());
    // Detached and with no standard streams: the tunnel outlives the client, and the next
    // connect (of this run or a later one) stops it by name.
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!p.startDetached(&pid) || pid <= 0) {
        *error = p.errorString();
        if (error->isEmpty()) *error = QStringLiteral("o programa não arrancou");
        return std::nullopt;
    }
    return pid;
}

QCoro::Task<std::optional<QString>> connectOnce(QString serial, QString voucher, quint64 epoch) {
    auto superseded = [epoch] { return epoch != g_epoch; };

    co_await WinVpn::stopProc();
    if (superseded()) co_return WinVpn::startError(kSuperseded);

    const std::optional<QString> conf = co_await WinVpn::alloc(serial, voucher);
    if (superseded()) co_return WinVpn::startError(kSuperseded);
    if (!conf) co_return WinVpn::kNoConfig;

    if (const auto error = WinVpn::ensureExe()) {
        qCWarning(lcVpn).noquote() << "tunnel program not installed:" << *error;
        co_return WinVpn::startError(*error);
    }
    if (!statefile::write(WinVpn::_conf(), WinVpn::confText(*conf).toUtf8(), true)) {
        qCWarning(lcVpn) << "could not write the tunnel configuration file";
        co_return WinVpn::startError(QStringLiteral("não foi possível gravar vpn.conf"));
    }
    QString error;
    const std::optional<qint64> pid = startProgram(&error);
    if (!pid) {
        qCWarning(lcVpn).noquote() << "tunnel program failed to start:" << error;
        co_return WinVpn::startError(error);
    }
    WinVpn::proc = *pid;

    for (int i = 0; i < WinVpn::timing.probes; ++i) {
        co_await QCoro::sleepFor(milliseconds(WinVpn::timing.probeInterval));
        if (superseded()) co_return WinVpn::startError(kSuperseded);
        const bool open = co_await WinVpn::portOpen();
        if (superseded()) co_return WinVpn::startError(kSuperseded);
        if (open) {
            WinVpn::ready = true;
            co_return std::nullopt;
        }
    }
    qCWarning(lcVpn) << "tunnel port still closed after" << WinVpn::timing.probes << "probes; the program"
                     << (platform::processRunning(*pid) ? "was still running" : "had ended");
    co_await WinVpn::stopProc();
    co_return WinVpn::kTooSlow;
}

QCoro::Task<void> watchdogTick(std::function<QCoro::Task<QString>()> serialProvider,
                               std::function<QString()> voucherProvider,
                               std::function<void(bool)> onReconnect) {
    // A reconnect can outlast the period; its tick reports it, later ticks do not start another.
    if (!WinVpn::wanted || g_tickBusy) co_return;
    const quint64 generation = g_watchdogGeneration;
    auto gone = [generation] { return generation != g_watchdogGeneration; };
    g_tickBusy = true;
    const bool open = co_await WinVpn::portOpen();
    if (gone()) co_return;
    if (open || !WinVpn::wanted) {
        if (open) WinVpn::ready = true;
        g_tickBusy = false;
        co_return;
    }
    WinVpn::ready = false;
    qCWarning(lcVpn) << "tunnel port stopped answering; reconnecting";
    const QString serial = co_await serialProvider();
    if (gone()) co_return;
    if (!WinVpn::wanted) { // switched off meanwhile
        g_tickBusy = false;
        co_return;
    }
    const std::optional<QString> r = co_await WinVpn::connect(serial, voucherProvider());
    if (gone()) co_return;
    g_tickBusy = false;
    if (r) qCWarning(lcVpn).noquote() << "tunnel reconnect failed:" << *r;
    onReconnect(!r.has_value());
}

// Resolves true when a TCP connection to the port is made, false on refusal or after `ms`.
QCoro::Task<bool> connectsWithin(quint16 port, int ms) {
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> outcome = promise->future();
    auto settle = [promise](bool v) {
        if (promise->future().isFinished()) return;
        promise->addResult(v);
        promise->finish();
    };
    QObject::connect(&socket, &QTcpSocket::connected, &socket, [settle] { settle(true); });
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &socket, [settle] { settle(false); });
    QTimer::singleShot(ms, &socket, [settle] { settle(false); });
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    const bool ok = co_await outcome;
    socket.abort();
    co_return ok;
}
} // namespace

QString WinVpn::programName() {
#ifdef Q_OS_WIN
    return QStringLiteral("wireproxy.exe");
#else
    return QStringLiteral("wireproxy");
#endif
}

QString WinVpn::exe() {
    return statefile::path(programName());
}
QString WinVpn::_conf() {
    return statefile::path(QStringLiteral("vpn.conf"));
}

QString WinVpn::confText(const QString& peerConf) {
    return peerConf + QStringLiteral("\n\n[http]\nBindAddress = 127.0.0.1:") + QString::number(kPort) +
           QStringLiteral("\n");
}

QCoro::Task<std::optional<QString>> WinVpn::alloc(QString serial, QString voucher) {
    // One base today; the list keeps the order in which further ones would be tried.
    const QStringList bases{Config::get().vpnUrl};
    // Component encoding: every byte outside letters, digits and -_.!~*'() is escaped.
    const QByteArray query = "?device_id=" + QUrl::toPercentEncoding(serial, "!*'()") +
                             "&voucher=" + QUrl::toPercentEncoding(voucher, "!*'()");
    for (const QString& base : bases) {
        HttpRequest req;
        req.url = QUrl::fromEncoded(base.toUtf8() + "/api/v1/vpn/alloc" + query);
        // The allocation service is not the panel: neither the API key nor the session go there.
        req.headers = {};
        req.timeoutMs = timing.alloc;
        req.maxBytes = 256 * 1024;
        const HttpResponse r = co_await RedeImagens::send(req);
        if (!r.transportOk()) continue; // already logged by the network layer
        if (r.status != 200) {
            qCWarning(lcVpn) << "VPN allocation answered" << r.status;
            continue;
        }
        QString error;
        const auto j = parseJson(bodyAsUtf8(r.body, r.contentType), &error);
        if (!j || !j->isObject()) {
            qCWarning(lcVpn) << "VPN allocation reply is not a JSON object";
            continue;
        }
        const QString conf = j->textOf(u"peer_conf").value_or(QString());
        if (!conf.contains(QLatin1String("[Interface]"))) {
            qCWarning(lcVpn) << "VPN allocation reply has no usable configuration";
            continue;
        }
        co_return conf;
    }
    co_return std::nullopt;
}

std::optional<QString> WinVpn::ensureExe() {
    const QString target = exe();
    const QFileInfo existing(target);
    if (existing.exists() && existing.size() > kMinProgramBytes) return std::nullopt;

    // A configured program (tests, the demo) takes the place of the built-in copy.
    QString source = Config::get().tunnelProgram;
    if (source.isEmpty()) {
        source = resourceCopy();
        if (!QFile::exists(source)) return QStringLiteral("o programa do túnel não vem com esta versão");
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return QStringLiteral("não foi possível ler o programa do túnel");
    const QByteArray bytes = in.readAll();
    if (bytes.isEmpty()) return QStringLiteral("o programa do túnel está vazio");

    if (!QDir().mkpath(existing.absolutePath()))
        return QStringLiteral("não foi possível criar a pasta de dados");
    // Replaced by renaming a complete copy over it, so a program still running from the old
    // file is not disturbed and a failed copy leaves nothing half-written.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return QStringLiteral("não foi possível instalar o programa do túnel");
    }
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!out.commit()) return QStringLiteral("não foi possível instalar o programa do túnel");
    return std::nullopt;
}

QCoro::Task<bool> WinVpn::portOpen() {
    return connectsWithin(kPort, timing.probeConnect);
}

QCoro::Task<void> WinVpn::stopProc() {
    ready = false;
    const std::string name = programName().toStdString();
    std::vector<long long> ending;
    if (proc) {
        if (platform::endProcess(*proc, name)) ending.push_back(*proc);
        proc.reset();
    }
    // Every program of that name of this user, one left by an earlier run of the client too.
    for (long long pid : platform::endProcessesNamed(name))
        ending.push_back(pid);

    // A killed program keeps its port until it is gone; the next start needs the port free.
    QElapsedTimer waited;
    waited.start();
    auto anyLeft = [&ending] {
        for (long long pid : ending)
            if (platform::processRunning(pid)) return true;
        return false;
    };
    while (anyLeft()) {
        if (waited.elapsed() >= timing.stopGrace) {
            qCWarning(lcVpn) << "a stopped tunnel program is still running after" << waited.elapsed() << "ms";
            break;
        }
        co_await QCoro::sleepFor(milliseconds(10));
    }
}

QCoro::Task<std::optional<QString>> WinVpn::connect(QString serial, QString voucher) {
    if (g_running && g_running->epoch == g_epoch) {
        QFuture<std::optional<QString>> joined = g_running->result;
        const std::optional<QString> r = co_await joined;
        co_return r;
    }
    const quint64 id = ++g_nextRunId;
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    g_running = Running{id, g_epoch, promise->future()};

    const std::optional<QString> r = co_await connectOnce(std::move(serial), std::move(voucher), g_epoch);
    promise->addResult(r);
    promise->finish();
    if (g_running && g_running->id == id) g_running.reset();
    co_return r;
}

QCoro::Task<std::optional<QString>> WinVpn::up(QString serial, QString voucher) {
    wanted = true; // kept when the connect fails: the watchdog retries
    const std::optional<QString> r = co_await connect(std::move(serial), std::move(voucher));
    co_return r;
}

QCoro::Task<void> WinVpn::down() {
    wanted = false;
    ++g_epoch; // a connect under way gives up when it next wakes
    g_running.reset();
    co_await stopProc();
}

QCoro::Task<void> WinVpn::waitReady() {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timing.waitReady) {
        if (inUse()) {
            const bool open = co_await portOpen();
            if (open) co_return;
        }
        const qint64 left = timing.waitReady - clock.elapsed();
        if (left <= 0) break;
        co_await QCoro::sleepFor(milliseconds(std::min<qint64>(timing.waitReadyStep, left)));
    }
}

void WinVpn::startWatchdog(std::function<QCoro::Task<QString>()> serialProvider,
                           std::function<QString()> voucherProvider, std::function<void(bool)> onReconnect) {
    if (g_watchdog) return;
    g_watchdog = new QTimer(); // never stopped: a tick does nothing while the tunnel is not wanted
    g_watchdog->setInterval(timing.watchdog);
    QObject::connect(g_watchdog, &QTimer::timeout, g_watchdog,
                     [serialProvider, voucherProvider, onReconnect] {
                         watchdogTick(serialProvider, voucherProvider, onReconnect); // finishes on its own
                     });
    g_watchdog->start();
}

bool WinVpn::watchdogRunning() {
    return g_watchdog != nullptr;
}

void WinVpn::reset() {
    ++g_epoch;
    g_running.reset();
    delete g_watchdog;
    g_watchdog = nullptr;
    ++g_watchdogGeneration;
    g_tickBusy = false;
    wanted = false;
    ready = false;
    proc.reset();
    timing = Timing{};
}
