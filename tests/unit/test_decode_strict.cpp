// The decoders of panel replies must refuse anything that is not JSON, wherever the fault hides,
// and accept everything that is. Each case here is an input the fuzzers found handled wrongly.
#include "core/json.h"
#include "model/xt_decode.h"
#include "support/services.h"

#include <QTest>

class TestDecodeStrict : public QObject {
    Q_OBJECT
  private slots:
    void init() { resetAllServices(); }

    // A broken value in a member the catalogue decoders do not use must still fail the reply:
    // the streaming reader skips such members without looking inside.
    void brokenJsonInSkippedMembers_data() {
        QTest::addColumn<QByteArray>("element");
        QTest::newRow("bad literal") << QByteArray("{\"stream_id\":1,\"rating\":tru}");
        QTest::newRow("bad number") << QByteArray("{\"stream_id\":1,\"num\":01}");
        QTest::newRow("bad escape") << QByteArray("{\"stream_id\":1,\"stream_type\":\"mo\\xvie\"}");
        QTest::newRow("missing colon in nested object") << QByteArray("{\"stream_id\":1,\"info\":{\"a\" 1}}");
        QTest::newRow("missing comma in nested array") << QByteArray("{\"stream_id\":1,\"ids\":[1 2]}");
        QTest::newRow("broken object taken as the name")
            << QByteArray("{\"stream_id\":1,\"name\":{\"pt\":\"A\"\"b\":1}}");
    }
    void brokenJsonInSkippedMembers() {
        QFETCH(QByteArray, element);
        const QByteArray reply = "[" + element + "]";
        QVERIFY(!parseJson(reply)); // the text-form reader agrees it is not JSON
        QVERIFY(!decodeItems(QStringLiteral("movie"), reply).isOk());
        // The same element as a category: its unused members are just as unchecked.
        QVERIFY(!decodeCategories(reply).isOk());
    }

    // The other side: valid but unusual members still decode, with their text forms.
    void unusualValidMembers() {
        const QByteArray reply = "[{\"stream_id\":7,\"name\":{\"pt\":\"Ação\",\"n\":[1,{\"x\":null}]},"
                                 "\"extra\":{\"deep\":[[[]]],\"t\":true},\"tl_url\":\"u\"}]";
        auto r = decodeItems(QStringLiteral("live"), reply);
        QVERIFY2(r.isOk(), qPrintable(r.error));
        QCOMPARE(r.value->size(), 1);
        QCOMPARE(r.value->first().name, QString::fromUtf8("{\"pt\":\"Ação\",\"n\":[1,{\"x\":null}]}"));
        QCOMPARE(r.value->first().url, QStringLiteral("u"));
    }

    // A root true/false/null followed by blanks is JSON; On-Demand alone calls it a type error
    // (a null followed by a carriage return was found by the category fuzzer).
    void rootLiteralWithTrailingBlanks() {
        auto t = parseJson("true    ");
        QVERIFY(t && t->isTrue());
        auto f = parseJson("false\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t ");
        QVERIFY(f && f->type == JNode::Bool && !f->boolean && f->text == QLatin1String("false"));
        for (const char* n : {"null\r", "null \n", "null"}) {
            auto v = parseJson(n);
            QVERIFY2(v && v->type == JNode::Null, n);
        }
    }

    // The text form of a container is JSON again, even when its strings hold control characters.
    void containerTextFormReadsBack() {
        const QByteArray json = "{\"a\":\"linha\\nnova\\ttab\\u0001\",\"b\":[\"\\\"x\\\\\"],\"c\":{}}";
        auto root = parseJson(json);
        QVERIFY(root);
        auto again = parseJson(root->text.toUtf8());
        QVERIFY2(again, qPrintable(root->text));
        QCOMPARE(again->text, root->text);
        QCOMPARE(again->get(u"a")->text, QStringLiteral("linha\nnova\ttab\x01"));
    }
};

QTEST_GUILESS_MAIN(TestDecodeStrict)
#include "test_decode_strict.moc"
