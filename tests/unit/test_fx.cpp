// The accent colour: readability on the dark background, the colours derived from it, and the
// reading of the system registry's two accent values.
#include "services/theme.h"
#include "services/theme_qml.h"
#include "support/services.h"

#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorotask.h>

// The colours are static members of Fx, shared by all the cases, which is why init() resets the
// services before each row. FxQml objects are a view of the same state for QML.
class TstFx : public QObject {
    Q_OBJECT
  private slots:
    void init() { resetAllServices(); }

    void aplicarAcento_data() {
        QTest::addColumn<QColor>("entry");
        QTest::addColumn<QColor>("accent");
        QTest::addColumn<QColor>("onAccent");
        // Each channel keeps 55 % of the accent's value: for #4CC2FF, 76, 194 and 255 become 42,
        // 107 and 140, which is #2A6B8C.
        QTest::addColumn<QColor>("accentDeep");
        // Too dark to read: lightened in 0.04 steps until the contrast reaches 2.2 (9 steps).
        QTest::newRow("navy") << QColor("#000080") << QColor("#3939FF") << QColor(Qt::white)
                              << QColor("#1F1F8C");
        // Nine steps of 0.04 raise the lightness to 0.36, and 0.36 × 255 rounds to 92, or 5C, in
        // each channel.
        QTest::newRow("black") << QColor("#000000") << QColor("#5C5C5C") << QColor(Qt::white)
                               << QColor("#333333");
        // Readable already: kept as given.
        QTest::newRow("default") << QColor("#4CC2FF") << QColor("#4CC2FF") << QColor(Qt::black)
                                 << QColor("#2A6B8C");
        // Readable but dark: white text on it.
        QTest::newRow("dark red") << QColor("#C0392B") << QColor("#C0392B") << QColor(Qt::white)
                                  << QColor("#6A1F18");
    }
    void aplicarAcento() {
        QFETCH(QColor, entry);
        QFETCH(QColor, accent);
        QFETCH(QColor, onAccent);
        QFETCH(QColor, accentDeep);
        Fx::aplicarAcento(entry);
        // Compares the eight-bit names because QColor's own equality also looks at the colour
        // model and at 16-bit channels, which may differ for a lightened colour that looks the
        // same.
        QCOMPARE(Fx::accent.name(QColor::HexArgb), accent.name(QColor::HexArgb));
        QCOMPARE(Fx::onAccent.name(QColor::HexArgb), onAccent.name(QColor::HexArgb));
        QCOMPARE(Fx::accentDeep.name(QColor::HexArgb), accentDeep.name(QColor::HexArgb));
        // The rule behind every row: whatever colour comes in, the accent kept reaches a contrast
        // of at least 2.2.
        QVERIFY(Fx::contrast(Fx::accent) >= 2.2);
    }

    void accentDeepKeepsPartialTransparency() {
        // The deep colour moves 45 % of the way towards opaque black: opacity grows, never falls.
        QColor middle("#4CC2FF");
        middle.setAlphaF(0.5f);
        Fx::aplicarAcento(middle);
        QVERIFY(qAbs(Fx::accent.alphaF() - 0.5f) < 0.01f);
        // 0.5 + 0.45 × (1 − 0.5) = 0.725. The tolerance allows for the limited precision in which
        // QColor stores opacity.
        QVERIFY(qAbs(Fx::accentDeep.alphaF() - 0.725f) < 0.01f);
    }

    void initialValuesWithoutSystemAccent() {
        // On a system without an accent colour the start-up keeps the defaults untouched.
        QCoro::waitFor(Fx::initFromSystem());
        QCOMPARE(Fx::accent, QColor("#4CC2FF"));
        QCOMPARE(Fx::onAccent, QColor(Qt::black));
        // This default differs from the #2A6B8C that aplicarAcento derives from the same accent,
        // so it also shows that the derivation did not run.
        QCOMPARE(Fx::accentDeep, QColor("#1E6A80"));
        QCOMPARE(Fx::_doSistema, QColor("#4CC2FF"));
    }

    // Another accent, such as a brand's, does not overwrite the stored system colour. Restoring
    // derives the dependent colours again, so onAccent returns to white.
    void reporAcentoDoSistema() {
        Fx::_doSistema = QColor("#C0392B");
        Fx::aplicarAcento(QColor("#00FF00"));
        Fx::reporAcentoDoSistema();
        QCOMPARE(Fx::accent, QColor("#C0392B"));
        QCOMPARE(Fx::onAccent, QColor(Qt::white));
    }

    void brilho() {
        const QColor c = Fx::brilho(0.1);
        // rgb() reports full opacity whatever the alpha is, so this checks the hue alone and the
        // next line checks the opacity.
        QCOMPARE(c.rgb(), QColor("#4CC2FF").rgb());
        QVERIFY(qAbs(c.alphaF() - 0.1f) < 0.005f);
    }

    void record_data() {
        QTest::addColumn<QString>("exit");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("expected"); // "" = nothing

        // Laid out like the output of the system's registry query, with blank lines and the key
        // path around the value; %1 takes the hexadecimal digits.
        const QString menu = QStringLiteral(
            "\r\nHKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Accent\r\n"
            "    AccentColorMenu    REG_DWORD    0x%1\r\n\r\n");
        const QString dwm = QStringLiteral("\r\nHKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\DWM\r\n"
                                           "    ColorizationColor    REG_DWORD    0x%1\r\n\r\n");
        // Read as alpha, blue, green, red: FF 00 00 FF has its last byte as red, giving #ff0000.
        QTest::newRow("AccentColorMenu abgr") << menu.arg("FF0000FF") << "abgr"
                                              << "#ffff0000";
        // The alpha byte C4 is dropped and the result is opaque.
        QTest::newRow("ColorizationColor argb") << dwm.arg("C40078D4") << "argb"
                                                << "#ff0078d4";
        // The bytes are blue d4, green 78 and red 00, so the order swaps them into 0078d4.
        QTest::newRow("lower-case digits") << menu.arg("ffd47800") << "abgr"
                                           << "#ff0078d4";
        QTest::newRow("no number")
            << QStringLiteral("ERROR: The system was unable to find the specified registry key or value.")
            << "abgr"
            << "";
        // Nine digits do not fit in 32 bits and must be refused. Cutting them to the last eight
        // would give FF0000FF, which the first row accepts as red.
        QTest::newRow("wider than 32 bits") << menu.arg("1FF0000FF") << "abgr"
                                            << "";
    }
    void record() {
        QFETCH(QString, exit);
        QFETCH(QString, order);
        QFETCH(QString, expected);
        const auto c = Fx::accentFromRegOutput(exit, order);
        // An empty expectation means that no colour is returned at all, which is not the same as
        // black.
        if (expected.isEmpty()) {
            QVERIFY(!c);
        } else {
            QVERIFY(c);
            QCOMPARE(c->name(QColor::HexArgb), expected);
        }
    }

    // The position in the list and the byte order paired with each name are both fixed here.
    // Swapping the two orders would exchange red and blue.
    void sourcesByOrder() {
        const auto& f = Fx::sources();
        QCOMPARE(f.size(), 2);
        QCOMPARE(QString(f[0].value), QStringLiteral("AccentColorMenu"));
        QCOMPARE(QString(f[0].order), QStringLiteral("abgr"));
        QCOMPARE(QString(f[1].value), QStringLiteral("ColorizationColor"));
        QCOMPARE(QString(f[1].order), QStringLiteral("argb"));
    }

    void qmlFollowsAccent() {
        // Every QML engine's Fx re-emits, so bindings follow a brand's accent at once.
        FxQml a, b;
        // The spies must be attached before the change. One signal covers all the derived colours,
        // so each object emits exactly once per accent.
        QSignalSpy sa(&a, &FxQml::colorsChanged), sb(&b, &FxQml::colorsChanged);
        Fx::aplicarAcento(QColor("#C0392B"));
        QCOMPARE(sa.count(), 1);
        QCOMPARE(sb.count(), 1);
        QCOMPARE(a.accent(), QColor("#C0392B"));
        QCOMPARE(a.onAccent(), QColor(Qt::white));
        // The QML side must give the same opacity as the static function, not a calculation of its
        // own.
        QCOMPARE(b.brilho(0.28).alphaF(), Fx::brilho(0.28).alphaF());
    }
};

QTEST_GUILESS_MAIN(TstFx)
#include "test_fx.moc"
