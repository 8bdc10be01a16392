// Data directory, last channel, volume and track language stores, and the atomic replacement of
// state files.
#include "core/statefile.h"
#include "services/favorites.h"
#include "services/som.h"
#include "services/track_language.h"
#include "support/files.h"
#include "support/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Checks that the small stores for last channel, volume and track language load, clean up and save
// their JSON files, and that such files are replaced whole. One temporary folder serves the whole
// run, and init() empties the data directory inside it before each test and data row. The stores
// keep their values in static members, so a test either writes a file by hand, loads it and looks
// at the member, or calls a setter and compares the exact bytes on disk. Functions ending in _data
// supply the rows for the test of the same name.
class TestStores : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;

  private slots:
    void init() {
        // Must come before the next line: dataDir() is derived from this variable, and without it
        // the recursive removal would hit the user's own data directory.
        qputenv("LOCALAPPDATA", tmp.path().toUtf8());
        QDir(statefile::dataDir()).removeRecursively();
        resetAllServices();
    }

    // The path is worked out from the environment at each call, so changing the variable in the
    // middle of a run takes effect at once.
    void dataDirectoryFollowsLocalAppData() {
        QCOMPARE(statefile::dataDir(), tmp.path() + "/Teluma");
        QVERIFY(!QFileInfo::exists(statefile::dataDir())); // nothing is created before a write
        qunsetenv("LOCALAPPDATA");
        // Without LOCALAPPDATA the base is XDG_DATA_HOME, or ~/.local/share when that is unset.
        // The expected path goes through cleanPath, so a trailing slash in the variable makes no
        // difference.
        const QString xdg = qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + "/.local/share");
        QCOMPARE(statefile::dataDir(), QDir::cleanPath(xdg) + "/Teluma");
        qputenv("LOCALAPPDATA", tmp.path().toUtf8());
    }

    void lastChannel_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("expected"); // empty = absent
        QTest::newRow("string id") << QByteArray("{\"id\":\"1234\"}") << "1234";
        QTest::newRow("number id ignored") << QByteArray("{\"id\":1234}") << "";
        QTest::newRow("not an object") << QByteArray("[\"1234\"]") << "";
        QTest::newRow("broken json") << QByteArray("{\"id\":\"12") << "";
    }
    void lastChannel() {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        QVERIFY(writeFile(statefile::path("ultimo_canal.json"), file));
        UltimoCanal::carregar();
        // An absent id and an empty one look the same here, because value_or turns absence into an
        // empty string.
        QCOMPARE(UltimoCanal::id.value_or(QString()), expected);
    }

    void lastChannelWritesOnlyOnChange() {
        UltimoCanal::guardar("77");
        {
            const QByteArray expected = "{\"id\":\"77\"}";
            QCOMPARE(readFile(statefile::path("ultimo_canal.json")), expected);
        }
        // Put something else in the file: selecting the same channel again must not touch it.
        QVERIFY(writeFile(statefile::path("ultimo_canal.json"), "sentinel"));
        // The store compares with the id it holds in memory, not with the file, so the sentinel
        // survives. A write here would have replaced it.
        UltimoCanal::guardar("77");
        QCOMPARE(readFile(statefile::path("ultimo_canal.json")), QByteArray("sentinel"));
        UltimoCanal::guardar("78");
        {
            const QByteArray expected = "{\"id\":\"78\"}";
            QCOMPARE(readFile(statefile::path("ultimo_canal.json")), expected);
        }
    }

    // Numbers are brought into 0 to 100, so 150 loads as 100 and -3 as 0. A value of another type
    // or a file that does not parse leaves the default volume.
    void volumeLoad_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<double>("expected");
        QTest::newRow("real") << QByteArray("{\"vol\":57.0}") << 57.0;
        QTest::newRow("integer") << QByteArray("{\"vol\":33}") << 33.0;
        QTest::newRow("clamped high") << QByteArray("{\"vol\":150}") << 100.0;
        QTest::newRow("clamped low") << QByteArray("{\"vol\":-3}") << 0.0;
        QTest::newRow("string ignored") << QByteArray("{\"vol\":\"50\"}") << Som::kDefaultVol;
        QTest::newRow("broken ignored") << QByteArray("{\"vol\":") << Som::kDefaultVol;
    }
    void volumeLoad() {
        QFETCH(QByteArray, file);
        QFETCH(double, expected);
        QVERIFY(writeFile(statefile::path("som.json"), file));
        Som::carregar();
        QCOMPARE(Som::vol, expected);
    }

    void volumeSaveRules() {
        // Set directly, the member gives a known starting point without scheduling a write.
        Som::vol = 40.0;
        Som::guardar(40.3); // under half a step: ignored
        QCOMPARE(Som::vol, 40.0);
        QVERIFY(!Som::pending());
        Som::guardar(0); // muting is never remembered
        QCOMPARE(Som::vol, 40.0);
        QVERIFY(!Som::pending());
        // A change of exactly 0.5 counts, so the limit is inclusive. Both 40.0 and 40.5 are exact
        // in binary, so rounding cannot tip the comparison.
        Som::guardar(40.5);
        QCOMPARE(Som::vol, 40.5);
        QVERIFY(Som::pending());
        Som::gravarJa(); // closing the player writes at once and cancels the timer
        QVERIFY(!Som::pending());
        {
            const QByteArray expected = "{\"vol\":40.5}";
            QCOMPARE(readFile(statefile::path("som.json")), expected);
        }
        Som::guardar(120);
        Som::gravarJa();
        {
            // 120 is limited to 100, and a whole number is still written with its decimal, as
            // 100.0.
            const QByteArray expected = "{\"vol\":100.0}";
            QCOMPARE(readFile(statefile::path("som.json")), expected);
        }
    }

    // Each change restarts the 700 ms wait. The calls fall at about 0, 300 and 600 ms, so a timer
    // that kept running from the first one would have written by 700 ms and failed the check at
    // 900. qWait keeps the event loop turning, which lets the timer fire.
    void volumeDebounceWritesOnceAfterTheLastChange() {
        Som::guardar(10);
        QTest::qWait(300);
        Som::guardar(20);
        QTest::qWait(300);
        Som::guardar(30);
        QTest::qWait(300);
        QVERIFY(
            !QFile::exists(statefile::path("som.json"))); // 900 ms in, still within 700 ms of the last change
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(statefile::path("som.json")), 2000);
        {
            // Only the last value reaches the disk; 10 and 20 are never seen there.
            const QByteArray expected = "{\"vol\":30.0}";
            QCOMPARE(readFile(statefile::path("som.json")), expected);
        }
    }

    // Streams name a language in any ISO 639 form; the player compares them literally, so every
    // form of one language must come out the same.
    void languageCodes_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("normal");
        QTest::newRow("639-1") << "de"
                               << "deu";
        QTest::newRow("639-2/B") << "ger"
                                 << "deu";
        QTest::newRow("639-2/T") << "deu"
                                 << "deu";
        QTest::newRow("B and T, French") << "fre"
                                         << "fra";
        QTest::newRow("Portuguese, upper case") << "POR"
                                                << "por";
        QTest::newRow("with a region") << "pt-BR"
                                       << "por";
        QTest::newRow("with an underscore") << "en_US"
                                            << "eng";
        QTest::newRow("spaces") << " eng "
                                << "eng";
        QTest::newRow("unlisted three letters kept") << "tet"
                                                     << "tet";
        QTest::newRow("unlisted two letters dropped") << "xx"
                                                      << "";
        // Three letters long like "tet", yet dropped, because it says the language is unknown.
        QTest::newRow("undetermined") << "und"
                                      << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("not a code") << "Português"
                                    << "";
        QTest::newRow("digits") << "d3u"
                                << "";
    }
    void languageCodes() {
        QFETCH(QString, code);
        QFETCH(QString, normal);
        QCOMPARE(TrackLanguage::normalise(code), normal);
    }

    // What the player is told to prefer: every form a stream may use, the kept one first.
    void languageForms() {
        // The order is the kept three-letter form, the other three-letter form, then the
        // two-letter one. Portuguese has a single three-letter code, so its list has two entries;
        // an unlisted code stands alone and no language gives an empty list.
        QCOMPARE(TrackLanguage::forms("ger"), (QStringList{"deu", "ger", "de"}));
        QCOMPARE(TrackLanguage::forms("pt-PT"), (QStringList{"por", "pt"}));
        QCOMPARE(TrackLanguage::forms("tet"), QStringList{"tet"});
        QCOMPARE(TrackLanguage::forms("und"), QStringList{});
    }

    void trackLanguageFile_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("audio");    // "-" = absent
        QTest::addColumn<QString>("subtitle"); // "-" = absent, "" = none chosen
        QTest::newRow("both") << QByteArray(R"({"audio":"por","subtitle":"eng"})") << "por"
                              << "eng";
        QTest::newRow("old forms normalised") << QByteArray(R"({"audio":"ger","subtitle":"fr"})") << "deu"
                                              << "fra";
        QTest::newRow("no subtitles chosen") << QByteArray(R"({"subtitle":""})") << "-"
                                             << "";
        QTest::newRow("wrong types") << QByteArray(R"({"audio":1,"subtitle":null})") << "-"
                                     << "-";
        QTest::newRow("not a language") << QByteArray(R"({"audio":"xx","subtitle":"??"})") << "-"
                                        << "-";
        QTest::newRow("broken") << QByteArray("{\"audio\":") << "-"
                                << "-";
    }
    void trackLanguageFile() {
        QFETCH(QByteArray, file);
        QFETCH(QString, audio);
        QFETCH(QString, subtitle);
        QVERIFY(writeFile(TrackLanguage::_file(), file));
        TrackLanguage::load();
        QCOMPARE(TrackLanguage::audio.value_or("-"), audio);
        QCOMPARE(TrackLanguage::subtitle.value_or("-"), subtitle);
    }

    void trackLanguageWritesOnlyOnChange() {
        TrackLanguage::setAudio("ger");
        TrackLanguage::setNoSubtitles();
        QCOMPARE(readFile(TrackLanguage::_file()), QByteArray(R"({"audio":"deu","subtitle":""})"));
        QVERIFY(writeFile(TrackLanguage::_file(), "sentinel"));
        TrackLanguage::setAudio("de");     // the same language
        // "und" normalises to nothing, and must leave the earlier choice of no subtitles alone
        // instead of counting as a new one.
        TrackLanguage::setSubtitle("und"); // no language: no choice
        QCOMPARE(readFile(TrackLanguage::_file()), QByteArray("sentinel"));
        TrackLanguage::setSubtitle("en");
        // The audio choice comes from memory, since the file held only the sentinel before this
        // write.
        QCOMPARE(readFile(TrackLanguage::_file()), QByteArray(R"({"audio":"deu","subtitle":"eng"})"));
    }

    void atomicReplaceKeepsOldContentOnFailure() {
        const QString path = statefile::path("favs.json");
        QVERIFY(statefile::write(path, "old"));
        // A directory that refuses new files: the temporary file cannot be made, so the
        // write fails and the old content stays whole.
        QFile::setPermissions(statefile::dataDir(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // Root can write despite the permission bits, so the failing write cannot be provoked
        // there and those two checks are skipped.
        const bool root = QFileInfo(statefile::dataDir()).isWritable();
        if (!root) QVERIFY(!statefile::write(path, "new"));
        // Write permission has to return before the next write, and so that the temporary folder
        // can be emptied afterwards.
        QFile::setPermissions(statefile::dataDir(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (!root) QCOMPARE(readFile(path), QByteArray("old"));
        QVERIFY(statefile::write(path, "new"));
        QCOMPARE(readFile(path), QByteArray("new"));
        // No temporary files are left beside it.
        QCOMPARE(QDir(statefile::dataDir()).entryList(QDir::Files), QStringList{"favs.json"});
    }

    void secretFilesAreUserOnly() {
        const QString path = statefile::path("vpn.conf");
        // The third argument asks for a file that only its user can read.
        QVERIFY(statefile::write(path, "secret", true));
        const auto perms = QFile::permissions(path);
        // Mode 0600 passes, while 0644 fails on its group and other read bits.
        QVERIFY(!(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther)));
    }
};

// No window is needed, but the core application supplies the event loop that the volume timer
// depends on.
QTEST_GUILESS_MAIN(TestStores)
#include "test_stores.moc"
