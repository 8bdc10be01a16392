// The self-updater against the simulator: the update check, every refusal of a bad offer or a
// bad file, the bounded download, the ready record and its attempts, and the hand-off on exit.
// On Linux no installer is ever started (no Authenticode), so every install attempt answers false.
#include "client.h"
#include "core/statefile.h"
#include "shell/app_exit.h"
#include "shell/updater.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <nlohmann/json.hpp>

namespace {
// One step above 0.0.11, the version that the running build reports in its update check.
const QString kNext = QStringLiteral("0.0.12");

// Hidden files are listed too, so a leftover part file with a dotted name would be noticed. A
// missing folder gives an empty list, just like an empty folder. In the name order, capitals come
// before small letters, which is why "Teluma-Setup-…" stands before "pronta.json" in the expected
// lists.
QStringList folderFiles() {
    return QDir(statefile::path("atualizacao")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Exceptions are switched off, so a missing or broken record gives a discarded value instead of
// ending the test with a throw.
nlohmann::json record() {
    return nlohmann::json::parse(readFile(statefile::path("atualizacao/pronta.json")).toStdString(), nullptr,
                                 false);
}

// A file of `size` bytes beginning with "MZ".
void writeInstaller(const QString& path, qint64 size) {
    // The size must be at least 2, since the first two bytes are overwritten in place.
    QByteArray bytes(size, 'x');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    // QVERIFY returns only from this helper; the test that called it is marked as failed but
    // carries on.
    QVERIFY(writeFile(path, bytes));
}
} // namespace

// The fixture brings the simulator, the signed-in session and run(), which waits for a task. Tests
// set up an offer or a record on disk, call the updater, then check three things: the folder, the
// requests and the reported events.
class TestUpdater : public SignedInFixture {
    Q_OBJECT

    QString installerUrl(const QString& query = {}) const {
        // The query is passed on to the simulator, where a row can ask for a given size or for a
        // file without the "MZ" start.
        return sim.baseUrl() + QStringLiteral("/downloads/Teluma-Setup-") + kNext + QStringLiteral(".exe") +
               query;
    }
    // The offer has to be in place before the updater runs, as the check reads it then. The result
    // must be looked at, or a test could go on without any offer.
    [[nodiscard]] bool offer(const QString& url, const QJsonValue& version = kNext) {
        return sim.setUpdate({{"update", true}, {"version", version}, {"url", url}, {"notes", ""}});
    }
    // Requests are matched by path alone, so downloads with "?size=" in the address are counted as
    // well.
    int downloads() {
        return int(sim.requests(QStringLiteral("/downloads/Teluma-Setup-") + kNext + ".exe").size());
    }
    QList<QJsonObject> events(const QString& type) { return sim.events(type); }
    // The bytes are written as given, which lets a test store a record that is not valid JSON.
    [[nodiscard]] bool writeRecord(const QByteArray& json) {
        return writeFile(statefile::path("atualizacao/pronta.json"), json);
    }
    // This has the three fields that the updater itself writes. With no attempts given, it looks
    // like a record left by a fresh download.
    QByteArray readyRecord(const QString& file, int attempts = 0) const {
        nlohmann::ordered_json j;
        j["versao"] = kNext.toStdString();
        j["ficheiro"] = file.toStdString();
        j["tentativas"] = attempts;
        return QByteArray::fromStdString(j.dump());
    }

  private slots:
    void initTestCase() { QVERIFY(startSignedIn()); }
    // Runs before every data row as well. The data folder is removed because a record or installer
    // left by one row would make the next one start with an update already waiting.
    void init() {
        restoreSession();
        QDir(statefile::dataDir()).removeRecursively();
    }

    void checkUpdateRequest() {
        QVERIFY(sim.setUpdate({{"update", true}, {"version", kNext}, {"url", "https://x"}}));
        // The rule answers once, in place of the offer set above. Its version is a number and it
        // has no notes, the two cases checked below.
        sim.override({{"path", "/api/v1/pc/update"},
                      {"body", QStringLiteral("{\"update\":true,\"version\":12,\"url\":\"https://x\"}")},
                      {"times", 1}});
        const auto got = run(Gateway::checkUpdate());
        QVERIFY(got);
        QCOMPARE(got->version, QStringLiteral("12")); // a number is read through its text
        QCOMPARE(got->notes, QString());
        const QJsonObject r = sim.requests("/api/v1/pc/update").last().toObject();
        // The query names the machine and the running version, in this order.
        QCOMPARE(r["query"].toString(), QStringLiteral("device_id=") + QString::fromLatin1(kTestMachineId) +
                                            QStringLiteral("&version=0.0.11"));
        const QJsonObject headers = r["headers"].toObject();
        QCOMPARE(headers["x-api-key"].toString(), sim.apiKey());
        // The fixture is signed in, so the missing header shows that the check goes out with the
        // key alone.
        QVERIFY(!headers.contains("authorization"));
    }

    // Offers that are not for us: nothing is fetched, nothing written, nothing reported.
    void ignoredOffers_data() {
        QTest::addColumn<QString>("body"); // the pc/update reply; %URL% is the good installer
        QTest::addColumn<int>("status");
        // Only a JSON true counts as an offer; the text "true" and the number 1 do not.
        QTest::newRow("flag as text") << R"({"update":"true","version":"0.0.12","url":"%URL%"})" << 200;
        QTest::newRow("flag as 1") << R"({"update":1,"version":"0.0.12","url":"%URL%"})" << 200;
        QTest::newRow("same version") << R"({"update":true,"version":"0.0.11","url":"%URL%"})" << 200;
        QTest::newRow("version with a path") << R"({"update":true,"version":"../../x","url":"%URL%"})" << 200;
        QTest::newRow("version with a space") << R"({"update":true,"version":"1 2","url":"%URL%"})" << 200;
        QTest::newRow("no version") << R"({"update":true,"url":"%URL%"})" << 200;
        // The body is a perfectly good offer, so this row shows that the status is not ignored.
        QTest::newRow("status 500") << R"({"update":true,"version":"0.0.12","url":"%URL%"})" << 500;
        QTest::newRow("not JSON") << R"({"update":true,)" << 200;
    }
    void ignoredOffers() {
        QFETCH(QString, body);
        QFETCH(int, status);
        // The address is filled in here because the simulator's port is not known in the data
        // table. The text is copied first, since replace() changes it in place.
        sim.override({{"path", "/api/v1/pc/update"},
                      {"body", QString(body).replace("%URL%", installerUrl())},
                      {"status", status}});
        run(Updater::descarregarEmSilencio());
        // The checks below look for things that must not happen, so a late request or event gets a
        // moment to show up.
        QTest::qWait(100);
        // The whole request log is searched by prefix, so a download under a different file name
        // would be found too.
        for (const QJsonValue& r : sim.requests())
            QVERIFY(!r.toObject()["path"].toString().startsWith("/downloads/"));
        QVERIFY(!QFileInfo::exists(statefile::path("atualizacao")));
        QVERIFY(events("pc_update_recusada").isEmpty());
    }

    // Addresses outside https on the update domain: refused with an event, never fetched.
    void refusedOrigins_data() {
        QTest::addColumn<QString>("url"); // %PORT% is the simulator's port
        // Only the scheme differs from the good address.
        QTest::newRow("http") << "http://127.0.0.1:%PORT%/downloads/Teluma-Setup-0.0.12.exe";
        // The host ends with the right text but has no dot before it, so it is another host and
        // not a subdomain.
        QTest::newRow("look-alike") << "https://x127.0.0.1:%PORT%/downloads/Teluma-Setup-0.0.12.exe";
        QTest::newRow("suffix trick") << "https://127.0.0.1.evil.test:%PORT%/Teluma-Setup-0.0.12.exe";
        // Everything before the "@" is user information; the real host is evil.test.
        QTest::newRow("domain as user") << "https://127.0.0.1@evil.test/Teluma-Setup-0.0.12.exe";
        // Host, port and path are right here, so the user information alone is the reason for the
        // refusal.
        QTest::newRow("user-info") << "https://u:p@127.0.0.1:%PORT%/downloads/Teluma-Setup-0.0.12.exe";
        QTest::newRow("not an address") << "Teluma-Setup-0.0.12.exe";
    }
    void refusedOrigins() {
        QFETCH(QString, url);
        url.replace("%PORT%", QString::number(QUrl(sim.baseUrl()).port()));
        QVERIFY(offer(url));
        run(Updater::descarregarEmSilencio());
        // The event travels on its own and may reach the simulator after the updater has finished,
        // hence the polling.
        QTRY_COMPARE(events("pc_update_recusada").size(), 1);
        // The event carries the address exactly as it was offered.
        QCOMPARE(events("pc_update_recusada").first()["url"].toString(), url);
        QCOMPARE(downloads(), 0);
        QVERIFY(!QFileInfo::exists(statefile::path("atualizacao")));
    }

    void originRule_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("the domain") << "https://teluma.example/a.exe" << true;
        // Host names are compared without regard to case, and a port of its own is accepted.
        QTest::newRow("subdomain, port, capitals") << "https://DL.Teluma.example:8443/a.exe" << true;
        QTest::newRow("http") << "http://teluma.example/a.exe" << false;
        QTest::newRow("look-alike") << "https://evilteluma.example/a.exe" << false;
        QTest::newRow("suffix") << "https://teluma.example.evil.test/a.exe" << false;
        QTest::newRow("user-info") << "https://teluma.example@evil.test/a.exe" << false;
        QTest::newRow("user-info on the domain") << "https://x@dl.teluma.example/a.exe" << false;
        // The doubled backslash is one backslash in the address. Parsers differ on whether it ends
        // the host, so such an address is refused.
        QTest::newRow("backslash") << "https://evil.test\\@teluma.example/a.exe" << false;
        QTest::newRow("empty") << "" << false;
    }
    void originRule() {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        // The domain is replaced by a real-looking name, because subdomains and suffixes cannot be
        // tried out on the simulator's numeric address.
        Config c = Config::get();
        c.updateDomain = "teluma.example";
        Config::set(c);
        QCOMPARE(Updater::originAllowed(url), allowed);
    }

    // What arrives decides what is kept: an installer of at least 20 MiB beginning with "MZ".
    void downloadOutcomes_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("event");
        QTest::newRow("the installer") << "" << true << "pc_update_descarregada";
        // 20 × 1024 × 1024 = 20971520, so the minimum itself is accepted.
        QTest::newRow("exactly 20 MiB") << "?size=20971520" << true << "pc_update_descarregada";
        // A short file is dropped without an event, unlike a full-sized one with the wrong first
        // bytes.
        QTest::newRow("one byte short") << "?size=20971519" << false << "";
        QTest::newRow("not an executable") << "?mz=0" << false << "pc_update_corrompida";
        // Both checks would fail, and no event is expected: the size is judged before the first
        // bytes.
        QTest::newRow("short and not an executable") << "?size=100&mz=0" << false << "";
    }
    void downloadOutcomes() {
        QFETCH(QString, query);
        QFETCH(bool, ready);
        QFETCH(QString, event);
        // Older installers go once a new one is ready; other files stay.
        writeInstaller(statefile::path("atualizacao") + "/Teluma-Setup-0.0.10.exe", 10);
        // The capital letters show that the clean-up matches the extension without regard to case:
        // this file is gone as well once the new installer is ready.
        QVERIFY(writeFile(statefile::path("atualizacao") + "/OLD.EXE", "x"));
        QVERIFY(offer(installerUrl(query)));
        run(Updater::descarregarEmSilencio());
        QCOMPARE(downloads(), 1);
        // For rows without an event there is nothing to wait for, so the step is skipped.
        if (!event.isEmpty()) QTRY_COMPARE(events(event).size(), 1);
        const QString name = "Teluma-Setup-" + kNext + ".exe";
        QCOMPARE(Updater::haAtualizacaoPorInstalar(), ready);
        if (ready) {
            QCOMPARE(events(event).first()["versao"].toString(), kNext);
            // The exact list proves both halves: the two old installers are gone, and only the new
            // one and its record remain.
            QCOMPARE(folderFiles(), QStringList({name, "pronta.json"}));
            const auto j = record();
            QCOMPARE(QString::fromStdString(j["versao"]), kNext);
            // Canonical paths are compared, so a different spelling of the same place, for example
            // through a link, does not fail the test.
            QCOMPARE(QFileInfo(QString::fromStdString(j["ficheiro"])).canonicalFilePath(),
                     QFileInfo(statefile::path("atualizacao") + "/" + name).canonicalFilePath());
            QCOMPARE(j["tentativas"].get<int>(), 0);
        } else {
            // Nothing that failed a check is kept in the folder, not even in part.
            QCOMPARE(folderFiles(), QStringList({"OLD.EXE", "Teluma-Setup-0.0.10.exe"}));
            // With nothing else kept there, the folder made for the download goes too.
            QVERIFY(QDir(statefile::path("atualizacao")).removeRecursively());
            restoreSession();
            QVERIFY(offer(installerUrl(query)));
            run(Updater::descarregarEmSilencio());
            // On failure the message lists the files still in the folder.
            QVERIFY2(!QFileInfo::exists(statefile::path("atualizacao")), qPrintable(folderFiles().join(' ')));
        }
    }

    // A download is bounded in time and size, and leaves nothing behind when it is cut.
    void boundedDownloads_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("stall");
        QTest::newRow("stalls past the deadline") << "" << true;
        // 24117248 bytes are 23 MiB: enough to pass the 20 MiB minimum but over the 22 MiB cap set
        // below, so the cap is what stops this download.
        QTest::newRow("grows past the cap") << "?size=24117248" << false;
    }
    void boundedDownloads() {
        QFETCH(QString, query);
        QFETCH(bool, stall);
        // The limits are lowered before the updater runs, so that neither row has to wait for the
        // real ones.
        Updater::limits.downloadMs = 1500;
        Updater::limits.maxBytes = 22 * 1024 * 1024;
        // The simulator sends the file in slow drips. Data keeps coming, so only a limit on the
        // whole download can end it.
        if (stall) sim.override({{"path", "/downloads/Teluma-Setup-" + kNext + ".exe"}, {"trickleMs", 50}});
        QVERIFY(offer(installerUrl(query)));
        QElapsedTimer t;
        t.start();
        run(Updater::descarregarEmSilencio());
        // Ten seconds is far above the 1.5 s deadline, which leaves room for a slow machine yet
        // still catches a download that is not cut.
        QVERIFY(t.elapsed() < 10000);
        QCOMPARE(downloads(), 1);
        QVERIFY(!Updater::haAtualizacaoPorInstalar());
        QCOMPARE(folderFiles(), QStringList());
    }

    // A complete file recorded for the offered version is not fetched again; one of exactly
    // 20 MiB does not count as complete.
    void alreadyDownloaded_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("fetches");
        QTest::newRow("bigger than 20 MiB") << "" << 1;
        // Two rules meet at this size: a fresh download of exactly 20 MiB is accepted, but when
        // looking for an earlier one the file must be larger, so it is fetched a second time.
        QTest::newRow("exactly 20 MiB") << "?size=20971520" << 2;
    }
    void alreadyDownloaded() {
        QFETCH(QString, query);
        QFETCH(int, fetches);
        QVERIFY(offer(installerUrl(query)));
        run(Updater::descarregarEmSilencio());
        // Both rows are ready after the first run; they differ only in what the second run does.
        QVERIFY(Updater::haAtualizacaoPorInstalar());
        run(Updater::descarregarEmSilencio());
        QCOMPARE(downloads(), fetches);
    }

    // Each attempt is counted before anything is started; the third gives up, and none of them
    // starts anything on this system.
    void attemptsRunOut() {
        const QString file = statefile::path("atualizacao") + "/Teluma-Setup-" + kNext + ".exe";
        // The smallest size that still counts as an installer is enough here.
        writeInstaller(file, Updater::kMinBytes);
        QVERIFY(writeRecord(readyRecord(file)));
        // The record holds 0, 1 and 2 when readiness is asked, and 1, 2 and 3 after each attempt.
        // At 3 the update stops being ready, which is checked after the loop.
        for (int i = 1; i <= 3; ++i) {
            QVERIFY(Updater::haAtualizacaoPorInstalar());
            QCOMPARE(run(Updater::instalarAgora()), false);
            QCOMPARE(record()["tentativas"].get<int>(), i);
        }
        QTRY_COMPARE(events("pc_update_desistiu").size(), 1);
        QCOMPARE(events("pc_update_desistiu").first()["tentativas"].toInt(), 3);
        QCOMPARE(events("pc_update_desistiu").first()["versao"].toString(), kNext);
        QVERIFY(!Updater::haAtualizacaoPorInstalar());
        // A fourth call neither raises the count nor reports again.
        QCOMPARE(run(Updater::instalarAgora()), false);
        QCOMPARE(record()["tentativas"].get<int>(), 3);
        // A second event would arrive late, so time is allowed before the count is checked once
        // more.
        QTest::qWait(200);
        QCOMPARE(events("pc_update_desistiu").size(), 1);
    }

    // Records that are broken or point anywhere but an installer in the update folder are never
    // ready, and nothing outside the folder is touched.
    void badRecords_data() {
        QTest::addColumn<QByteArray>("json"); // %IN% = an installer in the folder, %OUT% = one outside
        QTest::addColumn<bool>("ready");
        QTest::newRow("good") << QByteArray(R"({"versao":"0.0.12","ficheiro":"%IN%","tentativas":0})")
                              << true;
        // Read as a number, 5 would be past the three attempts and the update would not be ready;
        // as text it counts as 0.
        QTest::newRow("attempts as text count as none")
            << QByteArray(R"({"versao":"0.0.12","ficheiro":"%IN%","tentativas":"5"})") << true;
        QTest::newRow("broken") << QByteArray(R"({"versao":"0.0.12","ficheiro":)") << false;
        QTest::newRow("not an object") << QByteArray(R"(["0.0.12"])") << false;
        QTest::newRow("no version") << QByteArray(R"({"ficheiro":"%IN%","tentativas":0})") << false;
        QTest::newRow("outside the folder")
            << QByteArray(R"({"versao":"0.0.12","ficheiro":"%OUT%","tentativas":0})") << false;
        // The path begins with the folder's own name but leads out of it, so comparing the start
        // of the text would not be enough.
        QTest::newRow("climbs out")
            << QByteArray(R"({"versao":"0.0.12","ficheiro":"%DIR%/../outside.exe","tentativas":0})") << false;
        // The link itself lies in the folder and only its target is outside, so links have to be
        // followed before the place is judged.
        QTest::newRow("link out") << QByteArray(R"({"versao":"0.0.12","ficheiro":"%LINK%","tentativas":0})")
                                  << false;
        QTest::newRow("relative") << QByteArray(R"({"versao":"0.0.12","ficheiro":"Teluma-Setup-0.0.12.exe"})")
                                  << false;
    }
    void badRecords() {
        QFETCH(QByteArray, json);
        QFETCH(bool, ready);
        const QString inside = statefile::path("atualizacao") + "/Teluma-Setup-0.0.12.exe";
        const QString outside = statefile::dataDir() + "/outside.exe";
        const QString link = statefile::path("atualizacao") + "/Link-0.0.12.exe";
        writeInstaller(inside, Updater::kMinBytes);
        writeInstaller(outside, Updater::kMinBytes);
        // QFile::link takes the target first and the name of the new link second.
        QVERIFY(QFile::link(outside, link));
        json.replace("%IN%", inside.toUtf8())
            .replace("%OUT%", outside.toUtf8())
            .replace("%DIR%", statefile::path("atualizacao").toUtf8())
            .replace("%LINK%", link.toUtf8());
        QVERIFY(writeRecord(json));
        QCOMPARE(Updater::haAtualizacaoPorInstalar(), ready);
        // Exit and clean-up are both run on every record, including the bad ones, as these are the
        // steps that could start or delete a file.
        run(Updater::aoSair());
        // The installer passed in is the one to keep. Should the clean-up remove the link, its
        // target must still survive.
        Updater::limparAntigos(inside);
        QVERIFY(QFileInfo::exists(outside));
        QCOMPARE(readFile(outside).size(), Updater::kMinBytes);
    }

    // The new build finding its own version recorded removes the whole update folder.
    void installedBuildCleansUp() {
        const QString file = statefile::path("atualizacao") + "/Teluma-Setup-0.0.11.exe";
        writeInstaller(file, Updater::kMinBytes);
        // The version is that of the running build and one attempt is counted, as after an
        // installation that worked.
        QVERIFY(writeRecord(R"({"versao":"0.0.11","ficheiro":")" + file.toUtf8() + R"(","tentativas":1})"));
        // Asking is what triggers the clean-up: this call answers false and also deletes the
        // folder, so the two checks must stay in this order.
        QVERIFY(!Updater::haAtualizacaoPorInstalar());
        QVERIFY(!QFileInfo::exists(statefile::path("atualizacao")));
    }

    // Leaving with a ready installer makes its attempt before the application ends.
    void exitHandsOver() {
        const QString file = statefile::path("atualizacao") + "/Teluma-Setup-" + kNext + ".exe";
        writeInstaller(file, Updater::kMinBytes);
        QVERIFY(writeRecord(readyRecord(file)));
        bool quit = false;
        // The quit step is a replaceable function. Here it only sets a flag, so the test process
        // goes on and can look at the record.
        AppExit::quit = [&] { quit = true; };
        AppExit::leave();
        // leave() does not wait for the hand-off, so the flag is polled. The attempt is read only
        // after quit was called, when it must already be on disk.
        QTRY_VERIFY(quit);
        QCOMPARE(record()["tentativas"].get<int>(), 1);
    }
};

// Timers and network need an event loop, but nothing here needs a display.
QTEST_GUILESS_MAIN(TestUpdater)
#include "test_updater.moc"
