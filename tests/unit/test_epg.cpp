// Guide listings: times as written, progress across midnight, base64 titles, catch-up starts.
#include "core/json.h"
#include "model/epg.h"
#include "support/services.h"

#include <QTest>

namespace {
// Builds an entry from its two clock times alone. They pass through epg::hhmm, so a row may give a
// full date and time or just the time.
EpgEntry entry(const QString& start, const QString& end) {
    EpgEntry e;
    e.start = epg::hhmm(start);
    e.end = epg::hhmm(end);
    return e;
}
} // namespace

class TestEpg : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test calls this before every test and every data row, so no row sees service state left
    // by another.
    void init() { resetAllServices(); }

    void progress_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<double>("expected");
        // 20:30 to 21:15 lasts 45 minutes, and 20:51 is 21 minutes into it.
        QTest::newRow("under way") << "2024-05-12 20:30:00"
                                   << "2024-05-12 21:15:00" << QTime(20, 51) << 21.0 / 45.0;
        QTest::newRow("seconds ignored") << "20:30"
                                         << "21:15" << QTime(20, 51, 59) << 21.0 / 45.0;
        QTest::newRow("already over") << "20:30"
                                      << "21:15" << QTime(23, 0) << 1.0;
        // The entry has no date, so 20:00 can be read as 1410 minutes after 20:30, beyond the 45
        // it lasts. The result is full, not 0.
        QTest::newRow("not started") << "20:30"
                                     << "21:15" << QTime(20, 0) << 1.0;
        // An end before the start belongs to the next day: the show lasts 60 minutes and midnight
        // is 30 minutes in.
        QTest::newRow("across midnight") << "23:30"
                                         << "00:30" << QTime(0, 0) << 0.5;
        // A length of zero must give 1, not a division by zero.
        QTest::newRow("zero length") << "10:00"
                                     << "10:00" << QTime(10, 0) << 1.0;
        // Unix seconds hold no clock time, and without a start the progress is 0.
        QTest::newRow("no times") << "1715541000"
                                  << "21:15" << QTime(20, 0) << 0.0;
    }
    void progress() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QTime, now);
        QFETCH(double, expected);
        // Fractions such as 21/45 are not exact in a double, hence the tolerance.
        QVERIFY(qAbs(entry(start, end).progressAt(now) - expected) < 1e-9);
    }

    // A title is decoded only if it is padded base64 whose bytes are valid UTF-8; otherwise it
    // comes back untouched. Trimming applies to decoded text only, as the row with spaces shows.
    void decode_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("base64 utf-8, trimmed")
            << QString(QByteArray(" Notícias da noite ").toBase64()) << "Notícias da noite";
        QTest::newRow("url-safe alphabet") << "w6k-Pj8=" << QString::fromUtf8("é>>?");
        QTest::newRow("standard alphabet") << "w6k+Pj8=" << QString::fromUtf8("é>>?");
        // Ten characters are not a multiple of four, so this cannot be padded base64.
        QTest::newRow("plain text wrong length") << "Telejornal"
                                                 << "Telejornal";
        QTest::newRow("plain with spaces") << "  O Preço Certo "
                                           << "  O Preço Certo ";
        QTest::newRow("unpadded base64") << "YWJjZA"
                                         << "YWJjZA";
        QTest::newRow("valid base64, not utf-8") << QString(QByteArray("\xff\xfe\xfd").toBase64())
                                                 << QString(QByteArray("\xff\xfe\xfd").toBase64());
        // A plain title of this shape cannot be told from an encoded one, so it is decoded.
        QTest::newRow("happens to be base64") << "TVB1"
                                              << "MPu";
        // These four letters decode to the bytes 36 8B DA. 8B cannot start a UTF-8 character, so
        // the title stays.
        QTest::newRow("base64 of bytes that are not utf-8") << "Nova"
                                                            << "Nova";
    }
    void decode() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(epg::dec(in), out);
    }

    void catchupStart_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<qint64>("ts");
        QTest::addColumn<QString>("expected");
        QTest::newRow("date and time") << "2024-05-12 20:30:00" << qint64(0) << "2024-05-12:20-30";
        // The digits are copied as written; the Z does not move the time to the local zone.
        QTest::newRow("iso with zone, unconverted")
            << "2024-05-12T07:05:00Z" << qint64(0) << "2024-05-12:07-05";
        QTest::newRow("nothing") << "" << qint64(0) << "";
        // Built from local time so that the expected text holds in whatever time zone the test
        // runs.
        const qint64 ts = QDateTime(QDate(2024, 1, 2), QTime(3, 4)).toSecsSinceEpoch(); // local time
        QTest::newRow("unix start in local time") << "1704164640" << ts << "2024-01-02:03-04";
    }
    void catchupStart() {
        QFETCH(QString, raw);
        QFETCH(qint64, ts);
        EpgEntry e;
        e.startRaw = raw;
        e.startTs = ts;
        QTEST(e.catchupStart(), "expected");
    }

    void listingForms() {
        const QByteArray listing =
            "{\"start\":\"2024-05-12 20:30:00\",\"stop\":\"2024-05-12 21:15:00\",\"title\":\"" +
            QByteArray("Jornal").toBase64() +
            "\",\"now_playing\":1,\"start_timestamp\":\"1715545800\",\"end_timestamp\":1715548500}";
        // One timestamp is quoted and the other is a number; the day guide (true) must read both.
        const auto j = parseJson(listing);
        QVERIFY(j);
        const EpgEntry day = EpgEntry::fromListing(*j, true);
        QCOMPARE(day.start, QString("20:30"));
        QCOMPARE(day.end, QString("21:15")); // from "stop" in the day guide
        QCOMPARE(day.title, QString("Jornal"));
        QVERIFY(day.nowPlaying);
        QCOMPARE(day.startRaw, QString("2024-05-12 20:30:00"));
        QCOMPARE(day.startTs, 1715545800);
        QCOMPARE(day.stopTs, 1715548500);
        const EpgEntry brief = EpgEntry::fromListing(*j, false);
        QCOMPARE(brief.end, QString()); // the short guide reads "end" only
        QCOMPARE(brief.startTs, 0);
        QCOMPARE(brief.startRaw, QString());
    }

    void past() {
        EpgEntry e;
        QVERIFY(!e.isPastAt(QDateTime::currentMSecsSinceEpoch())); // no stop time: never past
        // The stop time is in seconds and the argument in milliseconds. The exact stop instant,
        // 1000000 ms, is not past yet; one millisecond later is.
        e.stopTs = 1000;
        QVERIFY(e.isPastAt(1000 * 1000 + 1));
        QVERIFY(!e.isPastAt(1000 * 1000));
    }
};

QTEST_GUILESS_MAIN(TestEpg)
#include "test_epg.moc"
