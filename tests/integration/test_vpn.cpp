// The tunnel manager against the simulator's allocation service and our stand-in tunnel
// program, on the real port 25344: allocation, the files it writes, starting, probing,
// stopping (by process id and by name), the watchdog, the start-up fail-safe, waiting for a
// tunnel, overlapping connects, and traffic through the proxy.
#include "check.h"
#include "client.h"
#include "core/config.h"
#include "core/rede.h"
#include "core/statefile.h"
#include "panel/gateway.h"
#include "panel_sim.h"
#include "platform.h"
#include "services.h"
#include "services/som.h"
#include "support/files.h"
#include "vpn/win_vpn.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <vector>

namespace {
// The same serial as kTestSerial, which belongs to the machine id useSimulator() writes by
// default. init() also puts it in Gateway::sn, so signed-in sessions and direct WinVpn calls speak
// for one device.
const QString kSn = "WIN-0123-4567-89AB";
// Spaces, "&", "/", "+" and a non-ASCII letter only arrive intact when the query is encoded.
const QString kVoucher = QStringLiteral("V 1&x/+é");
// kVoucher as percent-encoded UTF-8: the space is %20, "&" %26, "/" %2F, "+" %2B, and "é" becomes
// the two bytes C3 A9. Join it with +, because QString::arg() would take "%20" or "%26" for a
// place marker.
const QString kVoucherEncoded = "V%201%26x%2F%2B%C3%A9";
// Compared byte for byte after the received configuration, so the two leading line breaks and the
// final one are part of what is expected.
const QByteArray kHttpSection = "\n\n[http]\nBindAddress = 127.0.0.1:25344\n";

// Looks processes up by name instead of trusting WinVpn::proc, so a tunnel the manager has lost
// track of still shows. Comparing this list with a list holding just *WinVpn::proc proves that
// exactly one tunnel runs and that it is the recorded one.
std::vector<long long> tunnels() {
    return platform::processesNamed("wireproxy");
}

QStringList commandLine(qint64 pid) {
    QStringList out;
    // The kernel ends each argument with a NUL, so splitting leaves an empty last piece, dropped
    // here. An argument that is itself empty would vanish too. For a process that has ended,
    // readFile() gives nothing and the list is empty.
    for (const QByteArray& a : readFile(QString("/proc/%1/cmdline").arg(pid)).split('\0'))
        if (!a.isEmpty()) out << QString::fromLocal8Bit(a);
    return out;
}

// Event requests the simulator saw, as "type:ev:mode" (mode empty when absent).
QStringList vpnEvents(PanelSim& sim) {
    QStringList out;
    for (const auto& r : sim.requests("/api/v1/event")) {
        // The simulator keeps the body as text, so it is parsed a second time. A missing member
        // reads as an empty string: type "vpn" with ev "reconnect_ok" and no mode gives
        // "vpn:reconnect_ok:".
        const QJsonObject body = QJsonDocument::fromJson(r.toObject()["body"].toString().toUtf8()).object();
        const QJsonObject data = body["data"].toObject();
        out << body["type"].toString() + ":" + data["ev"].toString() + ":" + data["mode"].toString();
    }
    return out;
}

// A plain-HTTP origin on loopback that answers "hello" and remembers the request lines.
class TinyOrigin : public QTcpServer {
  public:
    QStringList lines;
    TinyOrigin() {
        // No port is given, so the system picks a free one; callers read it back with
        // serverPort().
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // peek() leaves the bytes in the socket, so a head that arrives in pieces is
                    // looked at again, whole, on the next readyRead. Only once the blank line is
                    // there is the request line recorded and the buffer emptied, which keeps one
                    // request from being answered twice.
                    const QByteArray head = s->peek(64 * 1024);
                    if (!head.contains("\r\n\r\n")) return;
                    lines << QString::fromLatin1(head.left(head.indexOf("\r\n")));
                    s->readAll();
                    s->write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
                    s->disconnectFromHost();
                });
            }
        });
    }
};
} // namespace

// WinVpn, Gateway and Config hold their state statically, so cases would leak into each other if
// init() and cleanup() did not run around each case and each data row. The simulator and the
// temporary folder live as long as the test object; what they hold is cleared in init().
class TestVpn : public QObject {
    Q_OBJECT
    PanelSim sim;
    QTemporaryDir tmp;

    QString logFile() const { return tmp.path() + "/tunnel.log"; }
    QString allocPath() const { return "/api/v1/vpn/alloc"; }

    // Periods short enough for the whole file to run in well under a minute.
    static void fastTiming() {
        // Several bounds below are worked out from these numbers: 16 probes of 100 ms, a wait of
        // 600 ms, three watchdog periods of 1500 ms. Change one and the matching bounds must
        // follow. Cases may override a period freely, since init() sets these again.
        WinVpn::timing.probeInterval = 100;
        WinVpn::timing.watchdog = 500;
        WinVpn::timing.waitReady = 600;
        WinVpn::timing.waitReadyStep = 50;
        WinVpn::timing.alloc = 3000;
    }

    void setProgram(const QString& path) {
        Config c = Config::get();
        c.tunnelProgram = path;
        Config::set(c);
    }

    // A signed-in session whose hello carries these VPN settings.
    [[nodiscard]] bool session(const QJsonObject& vpn) {
        // Callers give only "active" and "mode"; the voucher is added to a copy because the
        // simulator must accept it when the tunnel is allocated. Each CHECK returns false on
        // failure, so the call has to stand inside a QVERIFY.
        QJsonObject v = vpn;
        v["voucher"] = kVoucher;
        CHECK(sim.setVpn(v));
        CHECK(sim.addDevice(kSn));
        CHECK(run(Gateway::connect(true)) == std::nullopt);
        return true;
    }

    // Asks the simulator directly, past the client, for the text the client should have received.
    // This relies on the simulator giving the same configuration again for the same device and
    // voucher.
    QString simConf() {
        const auto r = sim.get(allocPath() + "?device_id=" + kSn + "&voucher=" + kVoucherEncoded);
        return QJsonDocument::fromJson(r.body).object()["peer_conf"].toString();
    }

  private slots:
    void initTestCase() {
        QVERIFY(sim.start());
        QVERIFY(QFile::exists(TELUMA_TUNNEL_STANDIN));
        // Must come before useSimulator(), which builds Config from the environment. The simulator
        // in turn must already be running, because useSimulator() reads its address and CA file.
        qputenv("TELUMA_TUNNEL_PROGRAM", TELUMA_TUNNEL_STANDIN);
        useSimulator(sim, tmp.path());
        qputenv("TELUMA_TUNNEL_LOG", logFile().toUtf8());
    }

    void init() {
        run(WinVpn::stopProc()); // whatever an earlier case left
        resetAllServices();      // the stand-in tunnel program again, from the environment
        fastTiming();
        // qputenv() changes the whole test process, so a failure mode set by one data row would
        // otherwise reach the tunnels of later cases.
        qunsetenv("TELUMA_STANDIN_FAIL");
        sim.reset();
        // Set after the reset, so that cases which call WinVpn directly, without session(), also
        // find a voucher the simulator accepts.
        sim.setVpn({{"voucher", kVoucher}});
        QDir(statefile::dataDir()).removeRecursively();
        // The log lies beside the data folder, not in it, so removing that folder does not clear
        // it. Lines from an earlier case could make the traffic checks pass wrongly.
        QFile::remove(logFile());
        Gateway::sn = kSn;
    }

    // Runs after a failed case as well, so a tunnel left by an early return is stopped here. The
    // last check fails any case whose tunnel survives down().
    void cleanup() {
        run(WinVpn::down());
        resetAllServices();
        QVERIFY(tunnels().empty());
    }

    void allocation_data() {
        QTest::addColumn<QJsonObject>("override");
        QTest::addColumn<QString>("voucher");
        QTest::addColumn<QString>("confPrefix"); // empty: no configuration
        const QString path = allocPath();
        QTest::newRow("accepted") << QJsonObject() << kVoucher << "[Interface]\n";
        QTest::newRow("wrong voucher") << QJsonObject() << "V 2"
                                       << "";
        // The body would be accepted with status 200, so only the status can be the reason for
        // refusing it.
        QTest::newRow("500 is never decoded")
            << QJsonObject{{"path", path},
                           {"status", 500},
                           {"body", "{\"peer_conf\":\"[Interface]\\nA = 1\"}"}}
            << kVoucher << "";
        QTest::newRow("200 without [Interface]")
            << QJsonObject{{"path", path}, {"body", "{\"peer_conf\":\"[Peer]\\nA = 1\"}"}} << kVoucher << "";
        QTest::newRow("200 without peer_conf")
            << QJsonObject{{"path", path}, {"body", "{\"expires\":1}"}} << kVoucher << "";
        QTest::newRow("200 not JSON")
            << QJsonObject{{"path", path}, {"body", "[Interface]"}, {"contentType", "text/plain"}} << kVoucher
            << "";
        // The value is an array, not a string. Its JSON text starts with [" and contains
        // [Interface], so it is accepted as a configuration; the [Peer] row above has no such text
        // and is refused.
        QTest::newRow("non-text peer_conf read as its text")
            << QJsonObject{{"path", path}, {"body", "{\"peer_conf\":[\"[Interface]\"]}"}} << kVoucher
            << "[\"";
        QTest::newRow("too slow") << QJsonObject{{"path", path}, {"delayMs", 2000}} << kVoucher << "";
    }
    void allocation() {
        QFETCH(QJsonObject, override);
        QFETCH(QString, voucher);
        QFETCH(QString, confPrefix);
        if (!override.isEmpty()) QVERIFY(sim.override(override));
        Gateway::token = "session-token"; // must not travel to the allocation service
        // The slow row answers after 2000 ms. With a limit of 700 ms, finishing in under 1500 ms
        // shows that the client gave up by itself and did not wait for the reply.
        WinVpn::timing.alloc = 700;
        QElapsedTimer clock;
        clock.start();
        const auto conf = run(WinVpn::alloc(kSn, voucher));
        QVERIFY(clock.elapsed() < 1500);
        QCOMPARE(conf.has_value(), !confPrefix.isEmpty());
        if (conf) QVERIFY2(conf->startsWith(confPrefix), qPrintable(conf->left(20)));

        const auto sent = sim.requests(allocPath());
        // Exactly one request for every row, the refused and slow ones included: alloc() does not
        // retry by itself.
        QCOMPARE(sent.size(), 1);
        const QJsonObject req = sent[0].toObject();
        QCOMPARE(req["method"].toString(), QString("GET"));
        if (voucher == kVoucher)
            QCOMPARE(req["query"].toString(), "device_id=" + kSn + "&voucher=" + kVoucherEncoded);
        const QJsonObject headers = req["headers"].toObject();
        QVERIFY(!headers.contains("x-api-key"));
        QVERIFY(!headers.contains("authorization"));
    }

    void failedAllocationStartsNothingButStaysWanted() {
        sim.override({{"path", allocPath()}, {"status", 503}});
        QCOMPARE(run(WinVpn::up(kSn, kVoucher)), std::optional<QString>(WinVpn::kNoConfig));
        // A failed connect leaves the wish for a tunnel in place; that is what lets a later
        // watchdog tick try again, as watchdogKeepsTunnelUp() shows.
        QVERIFY(WinVpn::wanted);
        QVERIFY(!WinVpn::ready && !WinVpn::proc);
        QVERIFY(tunnels().empty());
        QVERIFY(!QFile::exists(statefile::path("vpn.conf")));
    }

    void connectStartsTunnelThatCarriesTraffic() {
        // An older, wider-open configuration and a damaged program file are both replaced.
        QVERIFY(writeFile(statefile::path("vpn.conf"), "old"));
        QFile::setPermissions(statefile::path("vpn.conf"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                               QFileDevice::ReadGroup |
                                                               QFileDevice::ReadOther);
        QVERIFY(writeFile(WinVpn::exe(), "damaged"));
        WinVpn::timing = WinVpn::Timing{}; // the product's own probe period, to measure a connect

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(run(WinVpn::up(kSn, kVoucher)), std::nullopt);
        qInfo("connect with the stand-in took %lld ms", clock.elapsed());
        QVERIFY(WinVpn::wanted && WinVpn::ready && WinVpn::proc);
        QVERIFY(WinVpn::inUse());

        // vpn.conf: the configuration as received, the http section, nothing more; owner-only.
        QCOMPARE(readFile(statefile::path("vpn.conf")), simConf().toUtf8() + kHttpSection);
        const auto perms = QFile::permissions(statefile::path("vpn.conf"));
        QVERIFY(perms & QFileDevice::ReadOwner && perms & QFileDevice::WriteOwner);
        // Masks out all but the group and other bits and expects none left. Qt may also report
        // separate bits for the current user, so comparing the whole value with the two owner
        // flags would fail.
        QCOMPARE(perms & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                 QFileDevice::Permissions());

        QCOMPARE(readFile(WinVpn::exe()), readFile(TELUMA_TUNNEL_STANDIN));
        QCOMPARE(tunnels(), std::vector<long long>{*WinVpn::proc});
        QCOMPARE(commandLine(*WinVpn::proc), (QStringList{WinVpn::exe(), "-c", statefile::path("vpn.conf")}));

        // An https stream through the proxy, as the player will fetch it: a CONNECT tunnel.
        QNetworkAccessManager nam;
        nam.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", WinVpn::kPort));
        QNetworkRequest media(QUrl(sim.baseUrl() + "/img/logo/1001.png"));
        media.setSslConfiguration(sim.sslConfiguration());
        QNetworkReply* r = nam.get(media);
        QTRY_VERIFY_WITH_TIMEOUT(r->isFinished(), 15000);
        QCOMPARE(r->error(), QNetworkReply::NoError);
        QVERIFY(r->readAll().startsWith("\x89PNG"));
        delete r;
        const QString authority = QUrl(sim.baseUrl()).authority();
        QVERIFY2(readFile(logFile()).contains("CONNECT " + authority.toUtf8() + "\n"), readFile(logFile()));

        // A plain http address is forwarded in origin form.
        TinyOrigin origin;
        const QString address = QString("http://127.0.0.1:%1/canal/1.ts?x=1").arg(origin.serverPort());
        r = nam.get(QNetworkRequest(QUrl(address)));
        QTRY_VERIFY_WITH_TIMEOUT(r->isFinished(), 10000);
        QCOMPARE(r->readAll(), QByteArray("hello"));
        delete r;
        // The origin sees only path and query, while the proxy's log holds the complete address:
        // the tunnel program rewrites the request line and keeps the query.
        QCOMPARE(origin.lines, QStringList{"GET /canal/1.ts?x=1 HTTP/1.1"});
        QVERIFY(readFile(logFile()).contains("GET " + address.toUtf8() + "\n"));

        run(WinVpn::down());
        QVERIFY(!WinVpn::wanted && !WinVpn::ready && !WinVpn::proc);
        QVERIFY(tunnels().empty());
        QVERIFY(!run(WinVpn::portOpen()));
    }

    void tunnelThatNeverOpensIsStopped_data() {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<bool>("runsMeanwhile");
        QTest::newRow("keeps running, port closed") << QByteArray("noport") << true;
        QTest::newRow("ends at once") << QByteArray("exit") << false;
    }
    void tunnelThatNeverOpensIsStopped() {
        QFETCH(QByteArray, mode);
        QFETCH(bool, runsMeanwhile);
        qputenv("TELUMA_STANDIN_FAIL", mode);
        QElapsedTimer clock;
        clock.start();
        auto connecting = WinVpn::up(kSn, kVoucher);
        // Lets the connect run on the event loop to a point within its 16 probes of 100 ms, about
        // 1600 ms in all. Here the "noport" process must still be alive and the "exit" one already
        // gone.
        QTest::qWait(600);
        QCOMPARE(tunnels().size(), runsMeanwhile ? 1u : 0u);
        QCOMPARE(run(std::move(connecting)), std::optional<QString>(WinVpn::kTooSlow));
        // 16 probes, 100 ms apart here: it gave up only after all of them. Qt's coarse timers
        // may fire up to 5 % early, so the bound allows that much.
        QVERIFY2(clock.elapsed() >= 16 * 100 * 95 / 100, qPrintable(QString::number(clock.elapsed())));
        // With the lower bound of 16 * 100 * 95 / 100 = 1520 ms, this frames the time to give up
        // and still leaves a slow machine room for the allocation and the start.
        QVERIFY(clock.elapsed() < 6000);
        QVERIFY(WinVpn::wanted);
        QVERIFY(!WinVpn::ready && !WinVpn::proc);
        QVERIFY(tunnels().empty());
    }

    void startErrors_data() {
        QTest::addColumn<QString>("problem");
        QTest::newRow("no program to install") << "no program";
        QTest::newRow("program cannot run") << "not a program";
        QTest::newRow("configuration cannot be written") << "conf blocked";
    }
    void startErrors() {
        QFETCH(QString, problem);
        if (problem == "no program") {
            // A build that carries the program could install its own copy when none is configured,
            // so this error cannot be provoked there.
            if (QFile::exists(":/teluma/bin/wireproxy")) QSKIP("this build ships the tunnel program");
            setProgram(QString());
        } else if (problem == "not a program") {
            QVERIFY(writeFile(tmp.path() + "/garbage", "neither a binary nor a script"));
            setProgram(tmp.path() + "/garbage");
        } else {
            QVERIFY(QDir().mkpath(statefile::path("vpn.conf"))); // a folder where the file should go
        }
        const auto r = run(WinVpn::up(kSn, kVoucher));
        QVERIFY(r.has_value());
        // The opening text has 20 characters and the ending 2, so a size above 22 means that a
        // reason stands between the brackets.
        QVERIFY2(r->startsWith("Erro a ligar a VPN (") && r->endsWith(").") && r->size() > 22,
                 qPrintable(*r));
        QVERIFY(WinVpn::wanted && !WinVpn::ready && !WinVpn::proc);
        QVERIFY(tunnels().empty());
    }

    void programFileReplacedUnlessLargeEnough_data() {
        QTest::addColumn<int>("size"); // -1: no file
        QTest::addColumn<bool>("kept");
        QTest::newRow("missing") << -1 << false;
        // The limit itself still counts as too small; a file is kept only when it has at least one
        // byte more than kMinProgramBytes.
        QTest::newRow("at the limit") << int(WinVpn::kMinProgramBytes) << false;
        QTest::newRow("above the limit") << int(WinVpn::kMinProgramBytes) + 1 << true;
    }
    void programFileReplacedUnlessLargeEnough() {
        QFETCH(int, size);
        QFETCH(bool, kept);
        const QByteArray before(std::max(size, 0), 'x');
        if (size >= 0) QVERIFY(writeFile(WinVpn::exe(), before));
        QCOMPARE(WinVpn::ensureExe(), std::nullopt);
        QCOMPARE(readFile(WinVpn::exe()), kept ? before : readFile(TELUMA_TUNNEL_STANDIN));
        // Checked only for a file that ensureExe() installed; the kept one was written by
        // writeFile(), which gives it no execute permission.
        if (!kept) QVERIFY(QFileInfo(WinVpn::exe()).isExecutable());
    }

    void builtInCopyIsInstalled() {
        if (!QFile::exists(":/teluma/bin/wireproxy")) QSKIP("this build does not ship the tunnel program");
        setProgram(QString());
        QCOMPARE(WinVpn::ensureExe(), std::nullopt);
        QCOMPARE(readFile(WinVpn::exe()), readFile(":/teluma/bin/wireproxy"));
        QVERIFY(QFileInfo(WinVpn::exe()).isExecutable());
    }

    void failsafeAtStartup_data() {
        QTest::addColumn<QJsonObject>("vpn");
        QTest::addColumn<bool>("allocFails");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("tunnel");
        QTest::addColumn<bool>("watchdog");
        QTest::newRow("always") << QJsonObject{{"active", true}, {"mode", "always"}} << false
                                << QStringList{"vpn:auto_up:always"} << true << true;
        // A refused allocation at start-up is reported but does not end the matter: the watchdog
        // runs and the tunnel stays wanted.
        QTest::newRow("always, allocation refused")
            << QJsonObject{{"active", true}, {"mode", "always"}} << true
            << QStringList{"vpn:auto_fail:always"} << false << true;
        QTest::newRow("auto") << QJsonObject{{"active", true}, {"mode", "auto"}} << false << QStringList()
                              << false << true;
        QTest::newRow("another mode text") << QJsonObject{{"active", true}, {"mode", "sometimes"}} << false
                                           << QStringList() << false << true;
        QTest::newRow("not active") << QJsonObject{{"active", false}, {"mode", "always"}} << false
                                    << QStringList() << false << false;
    }
    void failsafeAtStartup() {
        QFETCH(QJsonObject, vpn);
        QFETCH(bool, allocFails);
        QFETCH(QStringList, events);
        QFETCH(bool, tunnel);
        QFETCH(bool, watchdog);
        WinVpn::timing.watchdog = 60000; // no tick during this case
        QVERIFY(session(vpn));
        if (allocFails) sim.override({{"path", allocPath()}, {"status", 500}});
        run(Gateway::setupVpnFailsafe());

        QCOMPARE(WinVpn::inUse(), tunnel);
        QCOMPARE(tunnels().size(), tunnel ? 1u : 0u);
        QCOMPARE(WinVpn::watchdogRunning(), watchdog);
        QCOMPARE(WinVpn::wanted, vpn["mode"].toString() == "always" && vpn["active"].toBool());
        // An allocation is requested exactly in the rows that report an event, so "auto" and an
        // unknown mode must not even ask for one.
        QCOMPARE(sim.requests(allocPath()).isEmpty(), events.isEmpty());
        if (!events.isEmpty()) QTRY_COMPARE(vpnEvents(sim), events);
        // The check above passes as soon as the expected events are there. Waiting a little and
        // comparing again catches one too many, and for rows that expect none this is the real
        // check.
        QTest::qWait(200);
        QCOMPARE(vpnEvents(sim), events);
        // Compares the raw text, because QJsonObject sorts its keys and the order would be lost by
        // parsing.
        if (tunnel) // members in their order, after the fixed ones
            QVERIFY(sim.requests("/api/v1/event")[0].toObject()["body"].toString().endsWith(
                "\"appVersion\":\"0.0.11\",\"ev\":\"auto_up\",\"mode\":\"always\"}}"));
    }

    void watchdogKeepsTunnelUp() {
        QVERIFY(session({{"active", true}, {"mode", "always"}}));
        run(Gateway::setupVpnFailsafe());
        QVERIFY(WinVpn::inUse());
        QTRY_COMPARE(vpnEvents(sim), QStringList{"vpn:auto_up:always"});

        // Killed behind our back: restarted within a period plus a connect, with a fresh allocation.
        qint64 first = *WinVpn::proc;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(platform::endProcess(first, "wireproxy"));
        // inUse() is asked first, so the process id is read only while a tunnel is in use. The new
        // id is needed as well: just after the kill the manager may still hold the old one.
        QTRY_VERIFY_WITH_TIMEOUT(WinVpn::inUse() && *WinVpn::proc != first, 5000);
        qInfo("tunnel back %lld ms after it was killed (watchdog period 500 ms)", clock.elapsed());
        QCOMPARE(tunnels(), std::vector<long long>{*WinVpn::proc});
        QCOMPARE(sim.requests(allocPath()).size(), 2);
        QTRY_COMPARE(vpnEvents(sim), (QStringList{"vpn:auto_up:always", "vpn:reconnect_ok:"}));

        // A reconnect that fails is reported, and the tunnel, still wanted, is tried again.
        sim.override({{"path", allocPath()}, {"status", 500}, {"times", 1}});
        first = *WinVpn::proc;
        QVERIFY(platform::endProcess(first, "wireproxy"));
        QTRY_VERIFY_WITH_TIMEOUT(WinVpn::inUse() && *WinVpn::proc != first, 8000);
        QTRY_COMPARE(vpnEvents(sim), (QStringList{"vpn:auto_up:always", "vpn:reconnect_ok:",
                                                  "vpn:reconnect_fail:", "vpn:reconnect_ok:"}));
        // One allocation at start-up, one for the first reconnect, one refused and one for the
        // retry after it.
        QCOMPARE(sim.requests(allocPath()).size(), 4);

        // Switched off: the watchdog keeps ticking but starts nothing.
        run(WinVpn::down());
        QTest::qWait(3 * WinVpn::timing.watchdog);
        QVERIFY(tunnels().empty());
        QCOMPARE(sim.requests(allocPath()).size(), 4);
        QVERIFY(WinVpn::watchdogRunning());
    }

    void waitReadyWaitsOnlyForATunnelInUse() {
        // Something answers on the port, but no tunnel of ours is in use: the wait runs its
        // full length and never probes.
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::LocalHost, WinVpn::kPort));
        QElapsedTimer clock;
        clock.start();
        run(WinVpn::waitReady());
        QVERIFY2(clock.elapsed() >= 600 && clock.elapsed() < 1500,
                 qPrintable(QString::number(clock.elapsed())));
        // A probe would have left a connection waiting here, since nothing accepts them.
        QVERIFY(!other.hasPendingConnections());
        // Frees the port, which the tunnel started next has to open itself.
        other.close();

        // A connect under way: the wait ends as soon as the tunnel answers.
        WinVpn::timing.waitReady = 3000;
        auto connecting = WinVpn::up(kSn, kVoucher);
        clock.restart();
        run(WinVpn::waitReady());
        QVERIFY(WinVpn::inUse());
        // The limit is now 3000 ms, so ending within 2500 ms means the wait stopped because the
        // tunnel answered and not because time ran out.
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(run(std::move(connecting)), std::nullopt);

        // In use: no wait at all.
        clock.restart();
        run(WinVpn::waitReady());
        QVERIFY(clock.elapsed() < 1000);
    }

    void overlappingConnectsShareOneTunnel() {
        auto a = WinVpn::up(kSn, kVoucher);
        auto b = WinVpn::connect(kSn, kVoucher); // as a watchdog tick would
        auto c = WinVpn::up(kSn, kVoucher);
        QCOMPARE(run(std::move(a)), std::nullopt);
        QCOMPARE(run(std::move(b)), std::nullopt);
        QCOMPARE(run(std::move(c)), std::nullopt);
        // A single allocation shows that the second and third calls joined the connect under way.
        // All three still get its result.
        QCOMPARE(sim.requests(allocPath()).size(), 1);
        QVERIFY(WinVpn::inUse());
        QCOMPARE(tunnels(), std::vector<long long>{*WinVpn::proc});

        // A connect after the first one finished is a new one, and still leaves one tunnel.
        const qint64 first = *WinVpn::proc;
        QCOMPARE(run(WinVpn::up(kSn, kVoucher)), std::nullopt);
        QVERIFY(*WinVpn::proc != first);
        QCOMPARE(tunnels(), std::vector<long long>{*WinVpn::proc});
    }

    void downWhileConnecting_data() {
        QTest::addColumn<bool>("upAgain");
        QTest::newRow("switched off") << false;
        QTest::newRow("switched off and on again") << true;
    }
    void downWhileConnecting() {
        QFETCH(bool, upAgain);
        // Only the first allocation is slow. When the tunnel is switched on again, the second
        // connect gets its answer without delay and can overtake the first.
        sim.override({{"path", allocPath()}, {"delayMs", 2000}, {"times", 1}});
        auto first = WinVpn::up(kSn, kVoucher);
        QTest::qWait(150); // allocation under way
        QElapsedTimer clock;
        clock.start();
        run(WinVpn::down());
        QVERIFY(clock.elapsed() < 1000); // the switch does not wait for the allocation
        std::optional<QCoro::Task<std::optional<QString>>> second;
        // Started before the first connect is awaited, so the two overlap. The first must end with
        // its "switched off" error and leave the second one's state and process alone.
        if (upAgain) second.emplace(WinVpn::up(kSn, kVoucher));
        QCOMPARE(run(std::move(first)), std::optional<QString>(WinVpn::startError("desligada entretanto")));
        if (upAgain) {
            QCOMPARE(run(std::move(*second)), std::nullopt);
            QVERIFY(WinVpn::wanted && WinVpn::inUse());
            QCOMPARE(tunnels(), std::vector<long long>{*WinVpn::proc});
        } else {
            // Time for a tunnel started too late by the abandoned connect to show itself.
            QTest::qWait(300);
            QVERIFY(!WinVpn::wanted && !WinVpn::ready && !WinVpn::proc);
            QVERIFY(tunnels().empty());
        }
    }

    void stopEndsEarlierTunnelsByExactName() {
        // Two programs left by an earlier run: one with the tunnel's name, one whose name only
        // begins like it. Neither opens the port.
        const QString bin = tmp.path() + "/bin";
        QDir().mkpath(bin);
        const QString conf = tmp.path() + "/left.conf";
        QVERIFY(writeFile(conf, "[Interface]\nPrivateKey = x\n" + kHttpSection));
        QList<qint64> pids;
        for (const QString name : {"wireproxy", "wireproxyd"}) {
            // The process name comes from the file name, so copying one program under two names
            // gives two different processes. QFile::copy() also carries over the permission to
            // execute.
            QVERIFY(QFile::copy(TELUMA_TUNNEL_STANDIN, bin + "/" + name));
            QProcess p;
            p.setProgram(bin + "/" + name);
            p.setArguments({"-c", conf});
            auto env = QProcessEnvironment::systemEnvironment();
            env.insert("TELUMA_STANDIN_FAIL", "noport");
            p.setProcessEnvironment(env);
            qint64 pid = 0;
            // Detached, so both programs outlive the QProcess object and look like leftovers that
            // WinVpn did not start and holds no process id for.
            QVERIFY(p.startDetached(&pid));
            pids << pid;
        }
        QTRY_VERIFY(platform::processesNamed("wireproxyd").size() == 1);
        QTRY_COMPARE(tunnels(), std::vector<long long>{pids[0]});
        QVERIFY(!platform::endProcess(pids[1], "wireproxy")); // a process id of another name is left alone

        // WinVpn::proc is empty at this point, so the leftover can only be found by its name.
        run(WinVpn::stopProc());
        QVERIFY(tunnels().empty());
        QVERIFY(!platform::processRunning(pids[0]));
        QVERIFY(platform::processRunning(pids[1]));
        // Nothing else ends this one: stopProc() and cleanup() look only for the exact name
        // "wireproxy".
        QVERIFY(platform::endProcess(pids[1], "wireproxyd"));
        QTRY_VERIFY(!platform::processRunning(pids[1]));
    }

    void cleanupTestCase() { run(WinVpn::stopProc()); }
};

QTEST_GUILESS_MAIN(TestVpn)
#include "test_vpn.moc"
