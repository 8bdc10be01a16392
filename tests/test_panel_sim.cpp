// The panel simulator keeps the promises the client's integration tests rely on: the
// credential checks of the panel contract, sign-in and device recognition, the catalogue's
// shapes, the test controls, media that a player can open, and a memory of known devices and
// resume positions across restarts that a fresh start forgets.

#include "panel_sim.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

QJsonDocument doc(const PanelSim::Reply& r) {
    return QJsonDocument::fromJson(r.body);
}

// A cache folder of the test's own for the memory cases. It borrows the shared folder's
// certificates and media (links), so a start makes nothing again and leaves nothing being made
// when the folder goes.
bool prepareCache(const QTemporaryDir& dir) {
    const QDir shared(PanelSim::sharedCacheDir());
    for (const char* name : {"tls", "media-v1"})
        if (!QFile::link(shared.filePath(name), QDir(dir.path()).filePath(name))) return false;
    return true;
}

// The file the simulator keeps its memory in, inside its cache folder.
QString memoryFile(const QTemporaryDir& dir) {
    return QDir(dir.path()).filePath(QStringLiteral("panel-state.json"));
}

// The stored position of a key for the token's account: 0 when none is stored, -1 on failure.
qint64 positionOf(PanelSim& panel, const QString& token, const QString& key) {
    const PanelSim::Reply r =
        panel.get("/api/v1/resume?id=" + QUrl::toPercentEncoding(key), panel.sessionHeaders(token));
    if (r.status != 200) return -1;
    return doc(r).object()["positionMs"].toInteger(-1);
}

int helloStatus(PanelSim& panel, const QString& sn) {
    return panel.get("/api/v1/pc/hello?device_id=" + sn, panel.keyHeaders()).status;
}

bool storePosition(PanelSim& panel, const QString& token, const QString& key, qint64 positionMs) {
    auto headers = panel.sessionHeaders(token);
    headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    const QByteArray body =
        QJsonDocument(QJsonObject{{"id", key}, {"positionMs", positionMs}, {"durationMs", 5400000}})
            .toJson(QJsonDocument::Compact);
    return panel.post("/api/v1/resume", body, headers).status == 200;
}

} // namespace

class TestPanelSim : public QObject {
    Q_OBJECT

    PanelSim sim;
    const QString sn = QStringLiteral("WIN-0A1B-2C3D-4E5F");

    // The simulator's own address with its origin removed, as the harness takes paths.
    QString local(const QString& url) {
        if (!url.startsWith(sim.baseUrl() + QLatin1Char('/'))) return {};
        return url.mid(sim.baseUrl().size());
    }

  private slots:
    void initTestCase() { QVERIFY(sim.start()); }
    void init() { QVERIFY(sim.reset()); }

    void credentialsAreChecked_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("credentials");
        QTest::addColumn<int>("status");
        const QString hello = QStringLiteral("/api/v1/pc/hello?device_id=") + sn;
        const QString xt = QStringLiteral("/api/v1/xt?action=get_live_categories");
        QTest::newRow("hello without key") << hello << "none" << 401;
        QTest::newRow("hello with a wrong key") << hello << "wrong key" << 401;
        QTest::newRow("session request with key only") << xt << "key" << 401;
        QTest::newRow("session request with token only") << xt << "token" << 401;
        QTest::newRow("session request with a forged token") << xt << "forged" << 401;
        QTest::newRow("session request with key and token") << xt << "session" << 200;
        QTest::newRow("key-only request") << "/api/v1/sports?sn=" + sn << "key" << 200;
        // The VPN allocation service takes no panel key; it judges the voucher instead.
        QTest::newRow("vpn alloc without key, bad voucher")
            << "/api/v1/vpn/alloc?device_id=" + sn + "&voucher=nope"
            << "none" << 403;
    }
    void credentialsAreChecked() {
        QFETCH(QString, path);
        QFETCH(QString, credentials);
        QFETCH(int, status);
        const QString token = sim.login(sn);
        QVERIFY(!token.isEmpty());
        PanelSim::Headers h;
        if (credentials == "wrong key") h = {{"X-Api-Key", QByteArray(48, 'a')}};
        if (credentials == "key") h = sim.keyHeaders();
        if (credentials == "token") h = {{"Authorization", "Bearer " + token.toUtf8()}};
        if (credentials == "forged")
            h = sim.sessionHeaders(token.left(token.indexOf('.')) + ".0123456789abcdef");
        if (credentials == "session") h = sim.sessionHeaders(token);
        QCOMPARE(sim.get(path, h).status, status);
    }

    void helloKnowsOnlyDevicesThatSignedIn() {
        const QString hello = QStringLiteral("/api/v1/pc/hello?device_id=") + sn;
        QCOMPARE(sim.get(hello, sim.keyHeaders()).status, 404);
        QVERIFY(sim.login(sn, "demo", "wrong").isEmpty());
        QCOMPARE(sim.get(hello, sim.keyHeaders()).status, 404);

        const QString token = sim.login(sn);
        QVERIFY(!token.isEmpty());
        const PanelSim::Reply r = sim.get(hello, sim.keyHeaders());
        QCOMPARE(r.status, 200);
        const QJsonObject o = doc(r).object();
        QCOMPARE(o["token"].toString(), token);
        QVERIFY(!o["name"].toString().isEmpty());
        const QJsonObject brand = o["brand"].toObject();
        for (const char* key : {"name", "accent", "logo", "support"})
            QVERIFY2(brand[key].isString(), key);
        const QJsonObject vpn = o["vpn"].toObject();
        QVERIFY(vpn["active"].isBool());
        QVERIFY(!vpn["voucher"].toString().isEmpty());
        QVERIFY(vpn["expires"].isString());
        QCOMPARE(vpn["mode"].toString(), QStringLiteral("auto"));

        // The logo is a real PNG on the simulator itself, fetched without credentials.
        const PanelSim::Reply logo = sim.get(local(brand["logo"].toString()));
        QCOMPARE(logo.status, 200);
        QCOMPARE(logo.contentType, QByteArray("image/png"));
        QVERIFY(logo.body.startsWith("\x89PNG"));

        // Controls: no brand at all, another known device, VPN settings; reset forgets them all.
        QVERIFY(sim.setBrand(QJsonValue::Null));
        QVERIFY(sim.setVpn({{"active", true}, {"mode", "always"}}));
        const QJsonObject plain = doc(sim.get(hello, sim.keyHeaders())).object();
        QVERIFY(!plain.contains("brand"));
        QCOMPARE(plain["vpn"].toObject()["mode"].toString(), QStringLiteral("always"));
        QVERIFY(sim.addDevice("WIN-FFFF-0000-1111"));
        QCOMPARE(sim.get("/api/v1/pc/hello?device_id=WIN-FFFF-0000-1111", sim.keyHeaders()).status, 200);
        QVERIFY(sim.reset());
        QCOMPARE(sim.get(hello, sim.keyHeaders()).status, 404);
    }

    void loginPasswordSurvivesQueryEncoding_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::newRow("form encoding") << "pass+word%261" << 200;
        QTest::newRow("percent encoding") << "pass%20word%261" << 200;
        QTest::newRow("ampersand left raw") << "pass+word&1" << 401;
    }
    void loginPasswordSurvivesQueryEncoding() {
        QFETCH(QString, password);
        QFETCH(int, status);
        const QString query = "device_id=" + sn + "&username=ana&password=" + password;
        const PanelSim::Reply r = sim.get("/api/v1/pc/login?" + query, sim.keyHeaders());
        QCOMPARE(r.status, status);
        if (status == 200) QCOMPARE(doc(r).object()["name"].toString(), QStringLiteral("Ana Marques"));
        const QJsonArray log = sim.requests("/api/v1/pc/login");
        QCOMPARE(log.size(), 1);
        QCOMPARE(log[0].toObject()["query"].toString(), query);
    }

    void catalogueActionsAnswerArrays_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("atLeast");
        QTest::newRow("live categories") << "get_live_categories" << 12;
        QTest::newRow("live channels") << "get_live_streams" << 150;
        QTest::newRow("live channels of one category") << "get_live_streams&category_id=12" << 12;
        QTest::newRow("movie categories") << "get_vod_categories" << 2;
        QTest::newRow("movies") << "get_vod_streams" << 300;
        QTest::newRow("series categories") << "get_series_categories" << 2;
        QTest::newRow("series") << "get_series" << 40;
    }
    void catalogueActionsAnswerArrays() {
        QFETCH(QString, action);
        QFETCH(int, atLeast);
        const PanelSim::Reply r = sim.get("/api/v1/xt?action=" + action, sim.sessionHeaders(sim.login(sn)));
        QCOMPARE(r.status, 200);
        const QJsonArray items = doc(r).array();
        QVERIFY2(items.size() >= atLeast, qPrintable(QString::number(items.size())));
        QStringList names;
        for (const QJsonValue& v : items) {
            const QJsonObject o = v.toObject();
            if (action.contains("categories")) {
                QVERIFY(o["category_id"].isString() && o["category_name"].isString());
                names << o["category_name"].toString();
            } else {
                // Every item is playable straight from the simulator.
                QVERIFY2(local(o["tl_url"].toString()).startsWith("/media/"),
                         qPrintable(o["name"].toString()));
                if (action.contains("category_id=12"))
                    QCOMPARE(o["category_id"].toString(), QStringLiteral("12"));
            }
        }
        if (action == "get_live_categories") {
            QVERIFY(names.contains(QStringLiteral("Rádios Portugal")));
            QVERIFY(names.contains(QStringLiteral("Antena FM")));
        }
    }

    // --scale-channels: the demo's channels, then numbered ones in one more category, each with
    // a guide and every third with catch-up, as search and the guide need them at scale.
    void channelsAtScale() {
        PanelSim big;
        QVERIFY(big.start({"--scale-channels", "400"}));
        const auto headers = big.sessionHeaders(big.login(sn));
        const QJsonArray all = doc(big.get("/api/v1/xt?action=get_live_streams", headers)).array();
        QCOMPARE(all.size(), 400);
        const QJsonArray extra =
            doc(big.get("/api/v1/xt?action=get_live_streams&category_id=14", headers)).array();
        QCOMPARE(extra.size(), 400 - 156);
        const QJsonObject first = extra.first().toObject();
        QVERIFY(first["name"].toString().startsWith(QStringLiteral("Canal ")));
        QCOMPARE(first["tv_archive"].toInt(), 1);
        const QString id = QString::number(first["stream_id"].toInt());
        const QJsonObject guide =
            doc(big.get("/api/v1/xt?action=get_simple_data_table&stream_id=" + id, headers)).object();
        QVERIFY(guide["epg_listings"].toArray().size() > 10);
        QVERIFY(doc(big.get("/api/v1/xt?action=get_live_categories", headers))
                    .array()
                    .last()
                    .toObject()["category_name"] == QStringLiteral("Mais Canais"));
    }

    void overridesChangeStatusBodyAndTiming() {
        const auto session = sim.sessionHeaders(sim.login(sn));
        QVERIFY(sim.override(
            {{"path", "/api/v1/xt"}, {"action", "get_vod_streams"}, {"status", 503}, {"times", 1}}));
        QCOMPARE(sim.get("/api/v1/xt?action=get_vod_streams", session).status, 503);
        QCOMPARE(sim.get("/api/v1/xt?action=get_vod_streams", session).status, 200); // used up
        QVERIFY(sim.override({{"path", "/api/v1/xt"}, {"action", "get_vod_streams"}, {"status", 500}}));
        QCOMPARE(sim.get("/api/v1/xt?action=get_live_categories", session).status, 200); // other action

        // A status alone keeps the normal body; a body replaces everything.
        QVERIFY(sim.override({{"path", "/api/v1/config"}, {"status", 500}}));
        const PanelSim::Reply config = sim.get("/api/v1/config", session);
        QCOMPARE(config.status, 500);
        QCOMPARE(doc(config).object()["config"].toObject()["activeId"].toString(), QStringLiteral("default"));
        QVERIFY(
            sim.override({{"path", "/api/v1/sports"}, {"body", "not json"}, {"contentType", "text/plain"}}));
        const PanelSim::Reply sports = sim.get("/api/v1/sports", sim.keyHeaders());
        QCOMPARE(sports.status, 200);
        QCOMPARE(sports.body, QByteArray("not json"));
        QCOMPARE(sports.contentType, QByteArray("text/plain"));

        // A delay alone sends the normal answer late.
        QVERIFY(sim.override({{"path", "/api/v1/pc/hello"}, {"delayMs", 700}}));
        const PanelSim::Reply late =
            sim.get("/api/v1/pc/hello?device_id=WIN-9999-9999-9999", sim.keyHeaders());
        QCOMPARE(late.status, 404);
        QVERIFY2(late.elapsedMs >= 700, qPrintable(QString::number(late.elapsedMs)));

        // A trickle sends the whole reply, one byte at a time: a body given, and a catalogue
        // reply streamed from memory.
        QVERIFY(sim.override({{"path", "/api/v1/sports"}, {"body", "[1,2]"}, {"trickleMs", 100}}));
        const PanelSim::Reply slow = sim.get("/api/v1/sports", sim.keyHeaders());
        QCOMPARE(slow.body, QByteArray("[1,2]"));
        QVERIFY2(slow.elapsedMs >= 500, qPrintable(QString::number(slow.elapsedMs)));
        const QByteArray whole = sim.get("/api/v1/xt?action=get_live_streams&category_id=1", session).body;
        QVERIFY(sim.override({{"path", "/api/v1/xt"}, {"action", "get_live_streams"}, {"trickleMs", 1}}));
        QCOMPARE(sim.get("/api/v1/xt?action=get_live_streams&category_id=1", session).body, whole);
    }

    void requestsAreRecordedWithHeaders() {
        const QString token = sim.login(sn);
        QVERIFY(sim.reset()); // empties the log; the token stays valid
        const QByteArray body = R"({"type":"play","data":{"os":"windows","title":"Lusa 1"}})";
        auto headers = sim.sessionHeaders(token);
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        QCOMPARE(sim.post("/api/v1/event?x=1", body, headers).status, 200);
        QCOMPARE(sim.get("/api/v1/config", sim.sessionHeaders(token)).status, 200);

        const QJsonArray all = sim.requests(); // control requests are not recorded
        QCOMPARE(all.size(), 2);
        QCOMPARE(all[1].toObject()["path"].toString(), QStringLiteral("/api/v1/config"));
        const QJsonObject event = sim.requests("/api/v1/event").at(0).toObject();
        QCOMPARE(event["method"].toString(), QStringLiteral("POST"));
        QCOMPARE(event["query"].toString(), QStringLiteral("x=1"));
        QCOMPARE(event["body"].toString().toUtf8(), body);
        const QJsonObject h = event["headers"].toObject();
        QCOMPARE(h["x-api-key"].toString(), sim.apiKey());
        QCOMPARE(h["authorization"].toString(), "Bearer " + token);
        QCOMPARE(h["content-type"].toString(), QStringLiteral("application/json"));
    }

    void sessionEffects() {
        const auto session = sim.sessionHeaders(sim.login(sn));
        auto json = session;
        json.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        // A value, not a reference: operator[] on the temporary object would return a
        // reference into an object gone by the time it is compared.
        const auto beat = [&](bool takeover) -> QJsonValue {
            const QByteArray body = takeover ? R"({"takeover":true})" : R"({"takeover":false})";
            return doc(sim.post("/api/v1/heartbeat", body, json)).object().value(QStringLiteral("conflict"));
        };
        QCOMPARE(beat(false), QJsonValue(false));
        QVERIFY(sim.setConflict(true));
        QCOMPARE(beat(false), QJsonValue(true));
        QCOMPARE(beat(true), QJsonValue(false)); // taking over moves the session here
        QCOMPARE(beat(false), QJsonValue(false));

        QCOMPARE(sim.post("/api/v1/resume",
                          R"({"id":"default:20001","positionMs":123456,"durationMs":5400000})", json)
                     .status,
                 200);
        const QJsonObject back = doc(sim.get("/api/v1/resume?id=default%3A20001", session)).object();
        QCOMPARE(back["positionMs"].toInteger(), 123456);
        // The release request carries no body at all.
        QCOMPARE(sim.post("/api/v1/release", QByteArray(), session).status, 200);
    }

    // Like a real panel, the simulator remembers the PC: a restart on the same cache folder
    // still knows the device and its account, takes its old token and keeps its resume
    // positions. Reset and a fresh start forget all of it, on disk too.
    void memorySurvivesRestartsUntilForgotten() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(prepareCache(dir));
        PanelSim panel;
        const QString serial = QStringLiteral("WIN-5AFE-0000-7777");
        const QString key = QStringLiteral("default:20002");
        using Memory = PanelSim::Memory;

        // The second account, so that a remembered device cannot pass for the default one.
        QVERIFY(panel.start(dir.path(), Memory::Remembered));
        QCOMPARE(helloStatus(panel, serial), 404);
        const QString token = panel.login(serial, QStringLiteral("ana"), QStringLiteral("pass word&1"));
        QVERIFY(!token.isEmpty());
        QVERIFY(storePosition(panel, token, key, 654321));
        panel.stop();

        QVERIFY(panel.start(dir.path(), Memory::Remembered));
        const PanelSim::Reply hello = panel.get("/api/v1/pc/hello?device_id=" + serial, panel.keyHeaders());
        QCOMPARE(hello.status, 200);
        QCOMPARE(doc(hello).object()["token"].toString(), token);
        QCOMPARE(doc(hello).object()["name"].toString(), QStringLiteral("Ana Marques"));
        QCOMPARE(panel.get("/api/v1/config", panel.sessionHeaders(token)).status, 200); // the old token
        QCOMPARE(positionOf(panel, token, key), 654321);
        // Written by rename: no temporary file is left beside it.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("panel-state.json*")}, QDir::Files),
                 QStringList{QStringLiteral("panel-state.json")});

        // Reset forgets the device and the position, and the next start does not bring them back.
        QVERIFY(panel.reset());
        QCOMPARE(helloStatus(panel, serial), 404);
        panel.stop();
        QVERIFY(panel.start(dir.path(), Memory::Remembered));
        QCOMPARE(helloStatus(panel, serial), 404);
        QCOMPARE(positionOf(panel, token, key), 0);

        // Known again; a fresh start forgets it, and overwrites what was kept.
        QVERIFY(!panel.login(serial, QStringLiteral("ana"), QStringLiteral("pass word&1")).isEmpty());
        QVERIFY(storePosition(panel, token, key, 1000));
        panel.stop();
        QVERIFY(panel.start(dir.path(), Memory::Fresh));
        QCOMPARE(helloStatus(panel, serial), 404);
        QCOMPARE(positionOf(panel, token, key), 0);
        panel.stop();
        QVERIFY(panel.start(dir.path(), Memory::Remembered));
        QCOMPARE(helloStatus(panel, serial), 404);
        QCOMPARE(positionOf(panel, token, key), 0);
    }

    // A memory file that is broken in any way is ignored as a whole: the simulator starts with
    // nothing remembered (never fails to start) and replaces the file at the next change.
    void brokenMemoryStartsEmpty_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("read");
        const QByteArray devices = R"("devices":{"WIN-5AFE-0000-8888":"demo"})";
        const QByteArray resume =
            R"("resume":{"demo":{"default:20001":{"positionMs":1000,"durationMs":2000}}})";
        const QByteArray sound = R"({"version":1,)" + devices + "," + resume + "}";
        QTest::newRow("sound (the control)") << sound << true;
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("truncated") << sound.left(sound.size() / 2) << false;
        QTest::newRow("not text") << QByteArray("\x00\xff\xfe{", 4) << false;
        QTest::newRow("an array") << QByteArray("[" + sound + "]") << false;
        QTest::newRow("no version") << QByteArray("{" + devices + "," + resume + "}") << false;
        QTest::newRow("a later version")
            << QByteArray(R"({"version":2,)" + devices + "," + resume + "}") << false;
        QTest::newRow("version as text")
            << QByteArray(R"({"version":"1",)" + devices + "," + resume + "}") << false;
        QTest::newRow("devices a list")
            << QByteArray(R"({"version":1,"devices":["WIN-5AFE-0000-8888"],)" + resume + "}") << false;
        QTest::newRow("account a number")
            << QByteArray(R"({"version":1,"devices":{"WIN-5AFE-0000-8888":7},)" + resume + "}") << false;
        QTest::newRow("no resume") << QByteArray(R"({"version":1,)" + devices + "}") << false;
        QTest::newRow("position as text")
            << QByteArray(R"({"version":1,)" + devices +
                          R"(,"resume":{"demo":{"default:20001":{"positionMs":"1000","durationMs":2000}}}})")
            << false;
        QTest::newRow("positions a list")
            << QByteArray(R"({"version":1,)" + devices + R"(,"resume":{"demo":[1000]}})") << false;
    }
    void brokenMemoryStartsEmpty() {
        QFETCH(QByteArray, file);
        QFETCH(bool, read);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(prepareCache(dir));
        if (!file.isNull()) {
            QFile out(memoryFile(dir));
            QVERIFY(out.open(QIODevice::WriteOnly));
            QCOMPARE(out.write(file), file.size());
        }
        const QString serial = QStringLiteral("WIN-5AFE-0000-8888");
        PanelSim panel;
        QVERIFY(panel.start(dir.path(), PanelSim::Memory::Remembered));
        QCOMPARE(helloStatus(panel, serial), read ? 200 : 404);
        // The valid parts of a broken file are not read either.
        const QString token = panel.login(serial);
        QVERIFY(!token.isEmpty());
        QCOMPARE(positionOf(panel, token, QStringLiteral("default:20001")), read ? 1000 : 0);

        // The sign-in replaced the file with a sound one.
        panel.stop();
        QVERIFY(panel.start(dir.path(), PanelSim::Memory::Remembered));
        QCOMPARE(helloStatus(panel, serial), 200);
        QCOMPARE(positionOf(panel, token, QStringLiteral("default:20001")), read ? 1000 : 0);
    }

    void liveAndRadioPlaylistsServeSegments_data() {
        QTest::addColumn<QString>("category");
        QTest::newRow("television") << "1";
        QTest::newRow("radio") << "12";
    }
    void liveAndRadioPlaylistsServeSegments() {
        QFETCH(QString, category);
        const auto session = sim.sessionHeaders(sim.login(sn));
        const QJsonArray items =
            doc(sim.get("/api/v1/xt?action=get_live_streams&category_id=" + category, session)).array();
        QVERIFY(!items.isEmpty());
        const QString playlistPath = local(items[0].toObject()["tl_url"].toString());
        const PanelSim::Reply playlist = sim.get(playlistPath, {}, 60000);
        QCOMPARE(playlist.status, 200);
        QCOMPARE(playlist.contentType, QByteArray("application/vnd.apple.mpegurl"));
        QVERIFY(playlist.body.startsWith("#EXTM3U"));
        QVERIFY(!playlist.body.contains("#EXT-X-ENDLIST")); // live: no end

        const QList<QByteArray> lines = playlist.body.trimmed().split('\n');
        const QUrl segment =
            QUrl(sim.baseUrl() + playlistPath).resolved(QUrl(QString::fromUtf8(lines.last())));
        const PanelSim::Reply ts = sim.get(local(segment.toString()));
        QCOMPARE(ts.status, 200);
        QCOMPARE(ts.contentType, QByteArray("video/mp2t"));
        QVERIFY(ts.body.size() > 188 && ts.body.at(0) == 0x47 && ts.body.at(188) == 0x47); // TS packets
    }

    // A client opens many connections at once (at a start: the images, the panel's routes and a
    // stream): every one is taken straight away. One that finds the listening queue full is
    // dropped by the kernel and sent again by the client's system only a second later, so a
    // logo or a request came seconds late now and then.
    void burstOfConnectionsIsTakenAtOnce() {
        const QUrl base(sim.baseUrl());
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 64; ++i) {
            sockets.push_back(std::make_unique<QTcpSocket>());
            sockets.back()->connectToHost(base.host(), static_cast<quint16>(base.port()));
        }
        const auto connected = [&] {
            return std::all_of(sockets.begin(), sockets.end(),
                               [](const auto& s) { return s->state() == QAbstractSocket::ConnectedState; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(connected(), 10000);
        // Under the first retransmission's second: no connection was dropped.
        QVERIFY2(t.elapsed() < 900, qPrintable(QString::number(t.elapsed()) + " ms"));
        for (const auto& s : sockets)
            s->abort();
    }

    void vodAndCatchupAreSeekableFiles() {
        const auto session = sim.sessionHeaders(sim.login(sn));
        const QJsonArray movies =
            doc(sim.get("/api/v1/xt?action=get_vod_streams&category_id=101", session)).array();
        QVERIFY(!movies.isEmpty());
        const PanelSim::Headers range{{"Range", "bytes=0-99"}};
        // The first request may wait while the shared file is made.
        const PanelSim::Reply movie = sim.get(local(movies[0].toObject()["tl_url"].toString()), range, 90000);
        QCOMPARE(movie.status, 206);
        QCOMPARE(movie.contentType, QByteArray("video/mp4"));
        QCOMPARE(movie.body.mid(4, 4), QByteArray("ftyp"));

        // Catch-up: a finished programme of a channel with an archive yields a playable file.
        const QJsonArray guide =
            doc(sim.get("/api/v1/xt?action=get_simple_data_table&stream_id=1001", session))
                .object()["epg_listings"]
                .toArray();
        QJsonObject past;
        for (const QJsonValue& v : guide)
            if (v.toObject()["has_archive"].toInt() == 1) past = v.toObject();
        QVERIFY(!past.isEmpty());
        const QRegularExpressionMatch m =
            QRegularExpression(R"((\d{4}-\d{2}-\d{2}) (\d{2}):(\d{2}))").match(past["start"].toString());
        QVERIFY(m.hasMatch());
        const qint64 minutes = (past["stop_timestamp"].toString().toLongLong() -
                                past["start_timestamp"].toString().toLongLong()) /
                               60;
        const QString start = m.captured(1) + "%3A" + m.captured(2) + "-" + m.captured(3);
        const PanelSim::Reply ts = sim.get("/api/v1/stream?type=timeshift&id=1001&start=" + start +
                                               "&duration=" + QString::number(minutes),
                                           session);
        QCOMPARE(ts.status, 200);
        const PanelSim::Reply replay = sim.get(local(doc(ts).object()["url"].toString()), range);
        QCOMPARE(replay.status, 206);
        QCOMPARE(replay.contentType, QByteArray("video/mp4"));
    }
};

QTEST_GUILESS_MAIN(TestPanelSim)
#include "test_panel_sim.moc"
