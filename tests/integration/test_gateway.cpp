// The panel client against the simulator over real HTTPS on loopback: device serial, hello with
// its serial recovery, login, events, and every error text and time-out, asserting what was sent.
#include "client.h"
#include "core/config.h"
#include "core/rede.h"
#include "core/statefile.h"
#include "panel/gateway.h"
#include "panel_sim.h"
#include "services.h"
#include "services/brand.h"
#include "services/som.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <qcoro/qcorotask.h>

namespace {

// A machine id whose derived serial is WIN-0123-4567-89AB.
const QByteArray kMachineId = "0123456789abcdef0123456789abcdef\n";
// The first twelve hex digits of kMachineId, upper-cased and cut into groups of four: 0123, 4567,
// 89ab. Change one constant and the other has to follow.
const QString kHardwareSn = "WIN-0123-4567-89AB";

// The simulator records a query as the raw text that was sent. This decodes one item of it,
// turning %XX back into characters but leaving "+" as it is, so a form-encoded value such as a
// password has to be checked on the raw text instead. A missing key gives an empty string.
QString queryItem(const QJsonObject& req, const QString& key) {
    return QUrlQuery(req["query"].toString()).queryItemValue(key, QUrl::FullyDecoded);
}
} // namespace

// One simulator and one directory serve all the cases, and the session lives in Gateway's static
// members, so a case is independent of the one before it only through init(). connect() and
// login() give no value on success and otherwise the text to show, which is why the cases compare
// with std::nullopt.
class TestGateway : public QObject {
    Q_OBJECT
    PanelSim sim;
    QTemporaryDir tmp;

    QString snFile() const { return statefile::path("sn.txt"); }
    [[nodiscard]] bool setMachineId(const QByteArray& id) {
        return writeFile(tmp.path() + "/machine-id", id);
    }

    // Signs the device in through the panel so that hellos succeed.
    void knownDevice(const QString& sn) { sim.addDevice(sn); }

  private slots:
    void initTestCase() {
        QVERIFY(sim.start());
        useSimulator(sim, tmp.path());
    }

    // Qt Test runs this before every test function and again before every data row. Cases leave
    // overrides, shortened time-outs and session values behind without restoring them, and they
    // count requests from zero, so they rely on all of this being done each time.
    void init() {
        sim.reset();
        resetAllServices();
        // A serial stored by the previous case would otherwise be used in place of the derived
        // one.
        QDir(statefile::dataDir()).removeRecursively();
        QVERIFY(setMachineId(kMachineId));
    }

    // No device is added, so the panel does not know the serial and the hello ends in kNeedsLogin.
    // The serial must be kept in memory and on disk all the same, since the sign-in that follows
    // depends on it.
    void serialDerivedStoredAndSent() {
        QCOMPARE(run(Gateway::connect()), std::optional<QString>(Gateway::kNeedsLogin));
        QCOMPARE(Gateway::sn.value_or(""), kHardwareSn);
        QCOMPARE(readFile(snFile()), kHardwareSn.toUtf8());
        const auto hellos = sim.requests("/api/v1/pc/hello");
        // The derived serial is the stored one, so 404 asks for a sign-in without a second try.
        QCOMPARE(hellos.size(), 1);
        const QJsonObject h = hellos[0].toObject();
        QCOMPARE(queryItem(h, "device_id"), kHardwareSn);
        QCOMPARE(h["headers"].toObject()["x-api-key"].toString(), Config::get().apiKey);
        // There is no token before the first hello, so the API key is the credential that goes
        // with it.
        QVERIFY(!h["headers"].toObject().contains("authorization"));
    }

    void storedSerial_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("used");
        // The stored text is trimmed and upper-cased before it is judged, so this one counts as
        // valid and is kept.
        QTest::newRow("lower case with newline")
            << QByteArray("win-aaaa-bbbb-cccc\n") << "WIN-AAAA-BBBB-CCCC";
        QTest::newRow("garbage replaced by derived") << QByteArray("WIN-XYZ") << kHardwareSn;
        // This is what deviceSn() gives for an empty machine id. Were a stored copy accepted, the
        // device would stay on it even after its machine id became readable.
        QTest::newRow("unknown fallback never valid") << QByteArray("WIN-UNKN-0000-0000") << kHardwareSn;
    }
    void storedSerial() {
        QFETCH(QByteArray, file);
        QFETCH(QString, used);
        QVERIFY(writeFile(snFile(), file));
        QCOMPARE(run(Gateway::deviceSn()), used);
        // Checked for the replaced serials: the derived one must overwrite the bad file, or the
        // next start would meet the same bad text again.
        if (used == kHardwareSn) QCOMPARE(readFile(snFile()), kHardwareSn.toUtf8());
    }

    void unreadableMachineIdGivesFallbackSerial() {
        QVERIFY(setMachineId(""));
        QCOMPARE(run(Gateway::deviceSn()), QString("WIN-UNKN-0000-0000"));
        // Such a serial never matches the pattern, so the next start derives it again.
        resetAllServices();
        // The reset dropped the serial held in memory, so this answer can come from the disk
        // alone.
        QVERIFY(!Gateway::snGuardado().has_value());
    }

    void helloSuccessSetsSession() {
        knownDevice(kHardwareSn);
        QCOMPARE(run(Gateway::connect()), std::nullopt);
        QVERIFY(Gateway::token.has_value() && !Gateway::token->isEmpty());
        // The event is sent on its own after connect() has returned, so its arrival has to be
        // polled for.
        QVERIFY(Gateway::conta.has_value());
        // app_open carries the serial and the VPN flag, with the fixed members first.
        QTRY_COMPARE(sim.requests("/api/v1/event").size(), 1);
        const QJsonObject ev = sim.requests("/api/v1/event")[0].toObject();
        const QJsonObject headers = ev["headers"].toObject();
        QCOMPARE(headers["authorization"].toString(), "Bearer " + *Gateway::token);
        QCOMPARE(headers["content-type"].toString(), QString("application/json"));
        // Compared as text because the order of the members matters here, and a parsed QJsonObject
        // would lose it. The prefix stops at "vpn": so the flag's value is left open.
        const QByteArray body = ev["body"].toString().toUtf8();
        QVERIFY2(
            body.startsWith(
                "{\"type\":\"app_open\",\"data\":{\"os\":\"windows\",\"appVersion\":\"0.0.11\",\"sn\":\"" +
                kHardwareSn.toUtf8() + "\",\"vpn\":"),
            body.constData());
    }

    // The stored serial gets a 404, the hardware serial is then tried and accepted, and it
    // replaces the stored one in memory and in sn.txt. The event names both: "de" is the old
    // serial, "para" the new one.
    void serialRecovery() {
        QVERIFY(writeFile(snFile(), "WIN-1111-2222-3333"));
        knownDevice(kHardwareSn); // the panel knows the hardware serial, not the stored one
        QCOMPARE(run(Gateway::connect()), std::nullopt);
        QCOMPARE(Gateway::sn.value_or(""), kHardwareSn);
        QCOMPARE(readFile(snFile()), kHardwareSn.toUtf8());
        QTRY_COMPARE(sim.requests("/api/v1/event").size(), 1);
        const QJsonObject ev =
            QJsonDocument::fromJson(sim.requests("/api/v1/event")[0].toObject()["body"].toString().toUtf8())
                .object();
        QCOMPARE(ev["type"].toString(), QString("sn_recuperado"));
        QCOMPARE(ev["data"].toObject()["de"].toString(), QString("WIN-1111-2222-3333"));
        QCOMPARE(ev["data"].toObject()["para"].toString(), kHardwareSn);
        // An event that must not come cannot be polled for, so a late app_open is given 200 ms to
        // show up before the count is taken again.
        QTest::qWait(200);
        QCOMPARE(sim.requests("/api/v1/event").size(), 1); // no app_open in that case
    }

    void notFoundWithoutUsableHardwareSerial() {
        QVERIFY(writeFile(snFile(), "WIN-1111-2222-3333"));
        QVERIFY(setMachineId("abcd")); // too short: the derived serial ends in -0000-0000
        QCOMPARE(run(Gateway::connect()), std::optional<QString>(Gateway::kNeedsLogin));
        // One hello: the serial derived from "abcd" was not tried after the 404.
        QCOMPARE(sim.requests("/api/v1/pc/hello").size(), 1);
        // Silent mode never tries the hardware serial.
        QVERIFY(setMachineId(kMachineId));
        // Now the hardware serial is usable and differs from the stored one, so silent mode is the
        // one thing that holds back a second try. The count runs on from the first connect(): 1 +
        // 1 = 2, where a retry would make it 3.
        QCOMPARE(run(Gateway::connect(true)), std::optional<QString>(Gateway::kNeedsLogin));
        QCOMPARE(sim.requests("/api/v1/pc/hello").size(), 2);
    }

    void helloErrors_data() {
        QTest::addColumn<QJsonObject>("override");
        QTest::addColumn<QString>("expected"); // prefix of the text
        QTest::newRow("500") << QJsonObject{{"path", "/api/v1/pc/hello"}, {"status", 500}}
                             << "O painel respondeu 500.";
        // Valid JSON with status 200, yet an array cannot carry a session, so it is reported like
        // a lost connection and not like a status error.
        QTest::newRow("body not an object")
            << QJsonObject{{"path", "/api/v1/pc/hello"}, {"status", 200}, {"body", "[1,2]"}}
            << "Sem ligação ao painel (";
        QTest::newRow("html body") << QJsonObject{{"path", "/api/v1/pc/hello"},
                                                  {"status", 200},
                                                  {"body", "<html>"},
                                                  {"contentType", "text/html"}}
                                   << "Sem ligação ao painel (";
        // The answer would come after 1500 ms, but helloErrors() sets the limit to 500 ms, which
        // the text gives as 0.5 s. Change that limit and this text changes with it.
        QTest::newRow("too slow") << QJsonObject{{"path", "/api/v1/pc/hello"}, {"delayMs", 1500}}
                                  << "Sem ligação ao painel (sem resposta ao fim de 0.5 s).";
    }
    void helloErrors() {
        QFETCH(QJsonObject, override);
        QFETCH(QString, expected);
        // The device is known, so without the override the hello would succeed and the error can
        // be put down to the rule alone.
        knownDevice(kHardwareSn);
        Gateway::timeouts.hello = 500;
        sim.override(override);
        const auto r = run(Gateway::connect());
        QVERIFY(r.has_value());
        // Only the start is compared, since the part in brackets may hold the network library's
        // own wording.
        QVERIFY2(r->startsWith(expected), qPrintable(*r));
        QVERIFY(r->endsWith("."));
    }

    // The panel's certificate is checked: the simulator's own CA, configured, is trusted beside
    // the system's (each of those once); without it the same server is refused and says why.
    void trust() {
        knownDevice(kHardwareSn);
        QCOMPARE(run(Gateway::connect()), std::nullopt);
        // Its app_open goes out on its own: let it arrive before the trust changes under it.
        QTRY_COMPARE(sim.requests("/api/v1/event").size(), 1);
        const QList<QSslCertificate> cas = QSslConfiguration::defaultConfiguration().caCertificates();
        const QList<QSslCertificate> ours = QSslCertificate::fromPath(sim.caFile());
        QVERIFY(!ours.isEmpty() && cas.contains(ours.first()));
        // A list holding just the simulator's CA would pass the check above; the size shows that
        // it was added to the system's list and did not replace it.
        QVERIFY2(cas.size() > 20, "the system's CAs are trusted too");
        // A set drops duplicates, so equal sizes mean that no certificate is listed twice.
        QCOMPARE(QSet<QSslCertificate>(cas.begin(), cas.end()).size(), cas.size());

        Config c = Config::get();
        const Config saved = c;
        c.caFile.clear();
        Config::set(c);
        // The trust list is built by install(), so a changed caFile takes effect through this call
        // and not through Config::set() alone.
        RedeImagens::install();
        const auto refused = run(Gateway::connect());
        // Restored before the result is checked: a failing QVERIFY leaves the function at once,
        // and the later cases would then run without the simulator's CA.
        Config::set(saved);
        RedeImagens::install();
        QVERIFY(refused.has_value());
        QVERIFY2(refused->startsWith("Sem ligação ao painel ("), qPrintable(*refused));
        QCOMPARE(run(Gateway::connect()), std::nullopt);
        // Each hello let in says app_open, sent on its own: both arrive before the next case.
        QTRY_COMPARE(sim.requests("/api/v1/event").size(), 2);
    }

    void noPanelAtAll() {
        Config c = Config::get();
        const Config saved = c;
        c.panelUrl = "https://127.0.0.1:1"; // nothing listens there
        Config::set(c);
        const auto r = run(Gateway::connect());
        // Put back before the checks for the same reason as in trust(): a failed check returns
        // early.
        Config::set(saved);
        QVERIFY(r.has_value());
        QVERIFY2(r->startsWith("Sem ligação ao painel (") && r->endsWith(")."), qPrintable(*r));
    }

    // The "vpn" column is raw JSON pasted into the reply's body, so a row can also send a value of
    // the wrong type.
    void vpnFlags_data() {
        QTest::addColumn<QString>("vpn");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("voucher");
        QTest::addColumn<QString>("mode");
        QTest::newRow("active always")
            << "{\"active\":true,\"voucher\":\"V1\",\"mode\":\"always\"}" << true << "V1"
            << "always";
        QTest::newRow("no mode means auto") << "{\"active\":true,\"voucher\":\"V2\"}" << true << "V2"
                                            << "auto";
        // The flag has to be a JSON boolean. With the text "true" the VPN counts as inactive, and
        // the voucher beside it is not taken over.
        QTest::newRow("text true is not true") << "{\"active\":\"true\",\"voucher\":\"V3\"}" << false << ""
                                               << "";
        QTest::newRow("not an object") << "true" << false << ""
                                       << "";
    }
    void vpnFlags() {
        QFETCH(QString, vpn);
        QFETCH(bool, active);
        QFETCH(QString, voucher);
        QFETCH(QString, mode);
        knownDevice(kHardwareSn);
        sim.override({{"path", "/api/v1/pc/hello"},
                      {"status", 200},
                      {"body", "{\"token\":\"t1\",\"vpn\":" + vpn + "}"}});
        QCOMPARE(run(Gateway::connect(true)), std::nullopt);
        QCOMPARE(Gateway::vpnAtivo, active);
        // value_or("") makes an absent voucher and an empty one look the same, so the rows without
        // a VPN accept either.
        QCOMPARE(Gateway::vpnVoucher.value_or(""), voucher);
        QCOMPARE(Gateway::vpnModo.value_or(""), mode);
        QCOMPARE(Gateway::conta.value_or(""), QString("Teluma")); // no name in the reply
        QCOMPARE(sim.requests("/api/v1/event").size(), 0);        // silent: no app_open
    }

    // Two hellos in one session: the first rule serves a single request ("times" is 1), so the
    // second hello meets the second rule. Turning the VPN off changes the flag and leaves the
    // voucher and mode of the first reply in place.
    void inactiveVpnKeepsVoucherAndMode() {
        knownDevice(kHardwareSn);
        sim.override(
            {{"path", "/api/v1/pc/hello"},
             {"times", 1},
             {"status", 200},
             {"body", "{\"token\":\"t1\",\"vpn\":{\"active\":true,\"voucher\":\"V\",\"mode\":\"always\"}}"}});
        QCOMPARE(run(Gateway::connect(true)), std::nullopt);
        sim.override({{"path", "/api/v1/pc/hello"},
                      {"status", 200},
                      {"body", "{\"token\":7,\"vpn\":{\"active\":false}}"}});
        QCOMPARE(run(Gateway::connect(true)), std::nullopt);
        QCOMPARE(Gateway::vpnAtivo, false);
        QCOMPARE(Gateway::vpnVoucher.value_or(""), QString("V"));
        QCOMPARE(Gateway::vpnModo.value_or(""), QString("always"));
        QCOMPARE(Gateway::token.value_or(""), QString("7")); // read through its text form
    }

    void loginResults_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QJsonObject>("override");
        QTest::addColumn<QString>("expected"); // empty = success
        QTest::newRow("wrong password") << "demo"
                                        << "nope" << QJsonObject() << "Utilizador ou password errados.";
        QTest::newRow("403") << "demo"
                             << "demo" << QJsonObject{{"path", "/api/v1/pc/login"}, {"status", 403}}
                             << "O painel respondeu 403.";
        // Sent unencoded, the "&" would end the password at "pass word" and the panel would refuse
        // the sign-in.
        QTest::newRow("space and ampersand reach the panel") << "ana"
                                                             << "pass word&1" << QJsonObject() << "";
        QTest::newRow("demo") << "demo"
                              << "demo" << QJsonObject() << "";
    }
    void loginResults() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QJsonObject, override);
        QFETCH(QString, expected);
        if (!override.isEmpty()) sim.override(override);
        // Set beforehand so that both outcomes can be seen: a sign-in has to clear the flag, and a
        // refused one has to leave it.
        Gateway::setForcedLogout(true);
        const auto r = run(Gateway::login(user, password));
        // Success has no value and becomes an empty string here, which matches the empty
        // "expected" of the rows that succeed.
        QCOMPARE(r.value_or(QString()), expected);
        const auto logins = sim.requests("/api/v1/pc/login");
        QCOMPARE(logins.size(), 1);
        // Form encoding: a space travels as "+", "&" as "%26".
        const QString raw = logins[0].toObject()["query"].toString();
        // Compared undecoded, because decoding would hide how the characters travelled. The user
        // and password come last in the query, hence endsWith.
        QVERIFY2(raw.endsWith("&username=" + QString::fromLatin1(formEncode(user)) +
                              "&password=" + QString::fromLatin1(formEncode(password))),
                 qPrintable(raw));
        if (password.contains(' ')) QVERIFY(raw.endsWith("password=pass+word%261"));
        QVERIFY(!logins[0].toObject()["headers"].toObject().contains("authorization"));
        if (expected.isEmpty()) {
            QVERIFY(!Gateway::forcedLogout()); // the flag is gone after a sign-in
            QVERIFY(Gateway::token.has_value());
            // The hello that follows refreshes the session and both events reach the panel.
            QCOMPARE(sim.requests("/api/v1/pc/hello").size(), 1);
            // No device was added in this case, so the app_open among the two events also shows
            // that the sign-in made the panel accept the hello after it.
            QTRY_COMPARE(sim.requests("/api/v1/event").size(), 2);
            QStringList types;
            for (const auto& e : sim.requests("/api/v1/event"))
                types << QJsonDocument::fromJson(e.toObject()["body"].toString().toUtf8())
                             .object()["type"]
                             .toString();
            // The two events are sent independently and may arrive in either order.
            types.sort();
            QCOMPARE(types, (QStringList{"app_open", "login"}));
        } else {
            QVERIFY(Gateway::forcedLogout());
        }
    }

    void loginTimeout() {
        Gateway::timeouts.login = 400;
        sim.override({{"path", "/api/v1/pc/login"}, {"delayMs", 1500}});
        const auto r = run(Gateway::login("demo", "demo"));
        // The first operand guards the second: without a value, r-> would be undefined behaviour.
        QVERIFY(r && r->startsWith("Sem ligação ao painel ("));
    }

    // Forcing a logout does two things: it writes a flag file holding "1", which outlasts the
    // process, and it drops the token at once. Clearing the flag does not bring the token back.
    void forcedLogoutFlag() {
        QVERIFY(!Gateway::forcedLogout());
        Gateway::token = "abc";
        Gateway::setForcedLogout(true);
        QVERIFY(Gateway::forcedLogout());
        QCOMPARE(readFile(Gateway::logoutFlag()), QByteArray("1"));
        QVERIFY(!Gateway::token.has_value());
        Gateway::setForcedLogout(false);
        QVERIFY(!Gateway::forcedLogout());
    }

    void eventsNeedAToken() {
        // Without a token the call finishes without sending anything, so the count can be read
        // straight away.
        run(Gateway::eventAwaitable("play", {}));
        QCOMPARE(sim.requests("/api/v1/event").size(), 0);
        Gateway::timeouts.event = 300;
        sim.override({{"path", "/api/v1/event"}, {"delayMs", 1000}});
        Gateway::token = "t";
        // ordered_json keeps members in the order they are added, so "title" goes out before
        // "viaVpn".
        nlohmann::ordered_json data;
        data["title"] = "Canal";
        data["viaVpn"] = false;
        QElapsedTimer timer;
        timer.start();
        run(Gateway::eventAwaitable("play", data)); // gives up at its deadline, silently
        // The deadline is 300 ms and the answer takes 1000 ms. A bound of 900 leaves 600 ms for a
        // slow machine and still fails if the call waited for the answer.
        QVERIFY(timer.elapsed() < 900);
    }

    void accountLabel_data() {
        QTest::addColumn<QString>("conta");
        QTest::addColumn<QString>("brand"); // "" = no brand name
        QTest::addColumn<QString>("shown");
        QTest::newRow("name") << " Maria "
                              << "Lusa TV"
                              << "Maria";
        // "Teluma PC" is treated as a generic account name and gives way to the brand's name,
        // while a real name such as "Maria" is shown even when there is a brand.
        QTest::newRow("Teluma PC shows the brand") << "Teluma PC"
                                                   << "Lusa TV"
                                                   << "Lusa TV";
        QTest::newRow("Teluma PC without brand") << "Teluma PC"
                                                 << ""
                                                 << "Teluma";
        QTest::newRow("empty") << ""
                               << ""
                               << "Teluma";
    }
    void accountLabel() {
        QFETCH(QString, conta);
        QFETCH(QString, brand);
        // For an empty column the name is left as init() set it, which stands for a brand without
        // a name.
        if (!brand.isEmpty()) Brand::nome = brand;
        Gateway::conta = conta;
        // QTEST compares with the "shown" column of the current row by itself, so that column
        // needs no QFETCH.
        QTEST(Gateway::contaVisivel(), "shown");
    }
};

// Creates a QCoreApplication, which gives the network code its event loop without needing a
// display.
QTEST_GUILESS_MAIN(TestGateway)
#include "test_gateway.moc"
