// Reading panel replies: the text-form rules of items and categories, and the JSON reader of
// small replies.
#include "core/json.h"
#include "model/xt_decode.h"
#include "support/services.h"

#include <QTest>

// Feeds hand-written JSON bytes straight to the decoders and compares the fields that come out,
// with no window. Each slot ending in _data fills a table, and Qt Test runs the slot of the same
// base name once per row. The checks go from single elements to whole lists and a large catalogue,
// then down to the JSON tree and the charset step that comes before parsing. What a reply lacks
// matters as much as what it holds: null, missing, empty and unreadable values each have their own
// expected result.
class TestDecode : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test calls this before every row as well as every plain test, so no row sees services
    // touched by the one before.
    void init() { resetAllServices(); }

    void item_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("icon"); // "<none>" = absent
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("added");
        QTest::addColumn<bool>("archive");
        const QString none = "<none>";
        QTest::newRow("numbers as text")
            << "live"
            << QByteArray("{\"stream_id\":1234,\"name\":\"RTP\",\"stream_icon\":\"http://i/"
                          "1.png\",\"added\":1700000000,\"tv_archive\":1}")
            << "1234"
            << "http://i/1.png"
            << "RTP" << qint64(1700000000) << true;
        // An empty stream_icon still counts as the choice, so the cover is not tried and the icon
        // ends up absent. Only a null one, as in the next row, lets the cover in.
        QTest::newRow("empty icon chosen then rejected")
            << "movie" << QByteArray("{\"stream_id\":\"5\",\"stream_icon\":\"\",\"cover\":\"http://c\"}")
            << "5" << none << "" << qint64(0) << false;
        QTest::newRow("null icon falls to cover")
            << "movie" << QByteArray("{\"stream_id\":\"5\",\"stream_icon\":null,\"cover\":\"http://c\"}")
            << "5"
            << "http://c"
            << "" << qint64(0) << false;
        QTest::newRow("last_modified as numeric string")
            << "series" << QByteArray("{\"series_id\":9,\"last_modified\":\"1690000000\"}") << "9" << none
            << "" << qint64(1690000000) << false;
        // 1765000000123 becomes 1765000000: the time is kept in whole seconds and the last 123 ms
        // are dropped.
        QTest::newRow("added in milliseconds")
            << "movie" << QByteArray("{\"stream_id\":1,\"added\":\"1765000000123\"}") << "1" << none << ""
            << qint64(1765000000) << false;
        // An added that is present but unreadable gives 0; the 5 in last_modified must not stand
        // in for it.
        QTest::newRow("added of letters")
            << "movie" << QByteArray("{\"stream_id\":1,\"added\":\"ontem\",\"last_modified\":\"5\"}") << "1"
            << none << "" << qint64(0) << false;
        // The stream_id comes first in the text, so this also shows that the order of the keys
        // does not decide.
        QTest::newRow("series id wins over stream id")
            << "series" << QByteArray("{\"stream_id\":1,\"series_id\":2}") << "2" << none << "" << qint64(0)
            << false;
        // A missing id becomes the four letters "null", while a null name becomes empty text: the
        // two fields follow different rules.
        QTest::newRow("missing id is null")
            << "live" << QByteArray("{\"name\":null}") << "null" << none << "" << qint64(0) << false;
        QTest::newRow("archive string 1") << "live" << QByteArray("{\"stream_id\":1,\"tv_archive\":\"1\"}")
                                          << "1" << none << "" << qint64(0) << true;
        // Only a 1 turns the archive on, as number or text; the word true does not.
        QTest::newRow("archive string true")
            << "live" << QByteArray("{\"stream_id\":1,\"tv_archive\":\"true\"}") << "1" << none << ""
            << qint64(0) << false;
        QTest::newRow("archive 0") << "live" << QByteArray("{\"stream_id\":1,\"tv_archive\":0}") << "1"
                                   << none << "" << qint64(0) << false;
        QTest::newRow("archive null") << "live" << QByteArray("{\"stream_id\":1,\"tv_archive\":null}") << "1"
                                      << none << "" << qint64(0) << false;
        QTest::newRow("escaped unicode name")
            << "live" << QByteArray("{\"stream_id\":1,\"name\":\"R\\u00e1dio \\\"X\\\"\"}") << "1" << none
            << QString::fromUtf8("Rádio \"X\"") << qint64(0) << false;
        // A kind nobody knows is not an error: it takes its id from series_id, 3 here, even with a
        // stream_id beside it.
        QTest::newRow("unknown kind reads series_id")
            << "outra" << QByteArray("{\"stream_id\":1,\"series_id\":3}") << "3" << none << "" << qint64(0)
            << false;
    }
    void item() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, json);
        auto r = XtItem::fromJson(kind, json);
        QVERIFY2(r.isOk(), qPrintable(r.error));
        const XtItem& it = *r.value;
        QTEST(it.id, "id");
        QTEST(it.icon.value_or("<none>"), "icon");
        QTEST(it.name, "name");
        QTEST(it.added, "added");
        QTEST(it.tvArchive, "archive");
        QCOMPARE(it.kind, kind);
    }

    // A live channel's number: a whole number from 1 on, as a number or numeric text; anything
    // else, and every number of another kind, is none (0).
    void channelNumber_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("num");
        QTest::addColumn<int>("number");
        QTest::newRow("number") << "live" << QByteArray("301") << 301;
        QTest::newRow("numeric text") << "live" << QByteArray("\"7\"") << 7;
        QTest::newRow("letters") << "live" << QByteArray("\"sete\"") << 0;
        // A fraction is refused whole, not cut down to 1.
        QTest::newRow("fraction") << "live" << QByteArray("1.5") << 0;
        QTest::newRow("zero") << "live" << QByteArray("0") << 0;
        QTest::newRow("negative") << "live" << QByteArray("-4") << 0;
        QTest::newRow("too long") << "live" << QByteArray("100000") << 0;
        QTest::newRow("null") << "live" << QByteArray("null") << 0;
        QTest::newRow("a movie's") << "movie" << QByteArray("12") << 0;
    }
    void channelNumber() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, num);
        // The row's bytes are pasted in as raw JSON, so a text value brings its own quotes: "7" in
        // quotes gives "num":"7", while 301 stays a number.
        auto r = XtItem::fromJson(kind, "{\"stream_id\":1,\"num\":" + num + "}");
        QVERIFY2(r.isOk(), qPrintable(r.error));
        QTEST(r.value->number, "number");
        // With no num at all the result is 0 too, the same as for a refused one.
        QCOMPARE(XtItem::fromJson(kind, "{\"stream_id\":1}").value->number, 0);
    }

    void itemLists() {
        const QByteArray two = "[{\"stream_id\":1,\"tl_url\":\"https://s/1\"},{\"stream_id\":2}]";
        auto ok = decodeItems("live", two);
        QVERIFY(ok.isOk());
        QCOMPARE(ok.value->size(), 2);
        QCOMPARE(ok.value->at(0).url, QString("https://s/1"));
        QCOMPARE(ok.value->at(1).url, QString());

        // An object in place of the list is read as an empty list, not as a failure, so isOk alone
        // does not tell a caller that the panel answered with an error.
        const QByteArray errorObject = "{\"error\":\"x\"}";
        auto notArray = decodeItems("movie", errorObject);
        QVERIFY(notArray.isOk());
        QVERIFY(notArray.value->isEmpty());

        // One bad element fails the whole reply: the good entry before the 3 is not handed back on
        // its own.
        const QByteArray nonObjectElement = "[{\"stream_id\":1}, 3]";
        const QByteArray trailing = "[{\"stream_id\":1}] trailing";
        const QByteArray brokenObject = "{\"a\":";
        QVERIFY(!decodeItems("live", nonObjectElement).isOk());
        QVERIFY(!decodeItems("live", trailing).isOk());
        QVERIFY(!decodeItems("live", "<html>").isOk());
        QVERIFY(!decodeItems("live", brokenObject).isOk()); // broken even when not an array
    }

    // The catalogue's buffers start from a guess of the reply's size; replies of tiny elements
    // (more entries than guessed) and of long names (more kept text than guessed) grow them many
    // times, and every entry must still read back whole.
    void catalogueOutgrowsItsGuess_data() {
        // Length 0 leaves the name key out altogether, so an element is as short as
        // {"stream_id":0}, 15 bytes; length 300 makes 6,000,000 bytes of names over the 20000
        // entries.
        QTest::addColumn<int>("nameLength");
        QTest::newRow("tiny elements") << 0;
        QTest::newRow("long names") << 300;
    }
    void catalogueOutgrowsItsGuess() {
        QFETCH(int, nameLength);
        const int count = 20000;
        QByteArray reply = "[";
        for (int i = 0; i < count; ++i) {
            if (i) reply += ',';
            reply += "{\"stream_id\":" + QByteArray::number(i);
            // The letter changes from entry to entry, so text read from a neighbour's place shows
            // up as a wrong name.
            if (nameLength) reply += ",\"name\":\"" + QByteArray(nameLength, char('a' + i % 26)) + "\"";
            reply += '}';
        }
        reply += ']';
        auto r = XtCatalogue::decode("movie", reply);
        QVERIFY2(r.isOk(), qPrintable(r.error));
        const XtCatalogue& c = *r.value;
        QCOMPARE(c.size(), count);
        // A step of 997 looks at 21 entries, 0 to 19940. Since 997 % 26 is 9, consecutive samples
        // have different letters: entry 0 is all "a", entry 997 all "j".
        for (int i = 0; i < count; i += 997) {
            QCOMPARE(c.id(i), QString::number(i));
            QCOMPARE(c.name(i), QString(nameLength, QChar('a' + i % 26)));
        }
        // The step stops short of the end, so the last entry, 19999, is checked by itself.
        QCOMPARE(c.id(count - 1), QString::number(count - 1));
        // Nothing held beyond what was kept.
        qsizetype texts = 0;
        // Id and name are the only texts these replies carry. Without names the sum is 88890, the
        // digits of 0 to 19999; the comparison below is exact, so any spare room counted in
        // bytesHeld fails it.
        for (int i = 0; i < count; ++i)
            texts += qsizetype(c.entry(i).id.size + c.entry(i).name.size);
        QCOMPARE(c.bytesHeld(), texts + count * qsizetype(sizeof(XtCatalogue::Entry)));
    }

    void categories() {
        const QByteArray reply =
            "[{\"category_id\":12,\"category_name\":\"Desporto\"},{\"category_id\":\"x\"}]";
        auto r = decodeCategories(reply);
        QVERIFY(r.isOk());
        QCOMPARE(r.value->size(), 2);
        QCOMPARE(r.value->at(0), (XtCat{"12", "Desporto"}));
        // A category without a name is called "null", unlike an item, whose null name is empty.
        QCOMPARE(r.value->at(1), (XtCat{"x", "null"}));
        QVERIFY(decodeCategories("{}").value->isEmpty());
        QVERIFY(!decodeCategories("[\"x\"]").isOk());
    }

    void textForms() {
        // Numbers must keep the spelling they arrived with: 57.0 does not become 57, nor -1e3
        // become -1000. The nested list has no spaces, so its text form can be compared exactly.
        const QByteArray reply =
            "{\"a\":57.0,\"b\":\"x\",\"c\":null,\"d\":true,\"e\":[1,{\"f\":2}],\"g\":-1e3}";
        const QString arrayText = "[1,{\"f\":2}]";
        auto j = parseJson(reply);
        QVERIFY(j && j->isObject());
        QCOMPARE(j->textOf(u"a").value(), QString("57.0"));
        QCOMPARE(j->textOf(u"b").value(), QString("x"));
        QCOMPARE(j->textOf(u"c").value(), QString("null"));
        QCOMPARE(j->textOf(u"d").value(), QString("true"));
        QCOMPARE(j->textOf(u"e").value(), arrayText);
        QCOMPARE(j->textOf(u"g").value(), QString("-1e3"));
        // A missing key gives no value, whereas a key holding null gives the text "null".
        QVERIFY(!j->textOf(u"zz").has_value());
        QVERIFY(j->get(u"d")->isTrue());

        QString err;
        // A complete value followed by anything but the end is refused, and the reason is written
        // to err.
        QVERIFY(!parseJson("{} x", &err));
        QVERIFY(!err.isEmpty());
        QVERIFY(!parseJson("").has_value());
        // A bare string or number is a valid document by itself; a string's text comes without its
        // quotes.
        QCOMPARE(parseJson("\"só\"")->text, QString::fromUtf8("só"));
        QCOMPARE(parseJson("12")->text, QString("12"));
        // Nesting deeper than any real reply is refused instead of exhausting the stack.
        QVERIFY(!parseJson(QByteArray(100000, '[') + QByteArray(100000, ']')).has_value());
    }

    void bodyCharset_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        // The same word in two encodings: "á" is two bytes in UTF-8 and one in Latin-1, where that
        // lone byte before the "d" is not valid UTF-8. The quotes belong to the body, which has to
        // parse as JSON.
        const QByteArray utf8 = QString::fromUtf8("\"Rádio\"").toUtf8();
        const QByteArray latin1 = QString::fromUtf8("\"Rádio\"").toLatin1();
        QTest::newRow("json without charset is utf-8") << QByteArray("application/json") << utf8 << "Rádio";
        QTest::newRow("declared utf-8") << QByteArray("text/plain; charset=UTF-8") << utf8 << "Rádio";
        // A declared charset wins over the UTF-8 that a JSON type gets by default.
        QTest::newRow("declared latin-1")
            << QByteArray("application/json; charset=iso-8859-1") << latin1 << "Rádio";
        QTest::newRow("other type is latin-1") << QByteArray("text/html") << latin1 << "Rádio";
    }
    void bodyCharset() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        // The conversion has to come first: parseJson gets only bytes and never sees the content
        // type.
        auto j = parseJson(bodyAsUtf8(body, contentType));
        QVERIFY(j);
        QCOMPARE(j->text, text);
    }
};

// Runs on a core application without a GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestDecode)
#include "test_decode.moc"
