// Branding: colour and image checks, and the panel's brand applied, saved and restored, with
// the logo downloaded from the simulator.
#include "client.h"
#include "core/config.h"
#include "core/rede.h"
#include "core/statefile.h"
#include "panel/gateway.h"
#include "panel_sim.h"
#include "services.h"
#include "services/brand.h"
#include "services/som.h"
#include "services/theme.h"
#include "support/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

namespace {} // namespace

// Drives the panel's brand against a simulator that plays the panel, plus two table tests for
// colour parsing and image signatures. The brand cases share one path: give the simulator a brand
// object, run a hello, then check the static state of Brand and Fx, the files in the data folder
// and the simulator's request log. That state is global, so init() rebuilds it before each test
// function and data row. A next start is imitated by resetAllServices() and then
// Brand::carregar(), with the files left in place.
class TestBrand : public QObject {
    Q_OBJECT
    PanelSim sim;
    QTemporaryDir tmp;

    QJsonObject brand(const QString& name) const {
        return {{"name", name},
                {"accent", "#C0392B"},
                {"logo", sim.baseUrl() + "/img/brand/logo.png"},
                {"support", "Apoio: 800 000 000"}};
    }
    int logoDownloads() { return int(sim.requests("/img/brand/logo.png").size()); }
    // QCOMPARE returns only from this helper: after a failed hello the case counts as failed, but
    // its remaining lines still run.
    void hello() { QCOMPARE(run(Gateway::connect(true)), std::nullopt); }

  private slots:
    void initTestCase() {
        // If this fails, Qt Test runs none of the cases.
        QVERIFY(sim.start());
        useSimulator(sim, tmp.path());
    }

    void init() {
        sim.reset();
        resetAllServices();
        QDir(statefile::dataDir()).removeRecursively();
        sim.setBrand(QJsonValue::Null); // the sign-in's own hello must not brand anything
        QCOMPARE(run(Gateway::login("demo", "demo")), std::nullopt); // device known from here on
        // Must come after the sign-in, so that versao counts from 0 and the cases can expect exact
        // values.
        Brand::reset();
        Fx::reset();
    }

    void colours_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("hex"); // "" = no colour
        QTest::newRow("lower case with #") << "#4cc2ff"
                                           << "#4CC2FF";
        QTest::newRow("bare") << "4CC2FF"
                              << "#4CC2FF";
        QTest::newRow("with alpha") << "FF4CC2FF"
                                    << "#4CC2FF";
        QTest::newRow("spaces") << "  #4CC2FF "
                                << "#4CC2FF";
        QTest::newRow("five digits") << "4CC2F"
                                     << "";
        QTest::newRow("not hexadecimal") << "GGHHII"
                                         << "";
        // The first two of eight digits are the alpha: 1A is 26 and is refused, while 20 in the
        // next row is 32 and passes.
        QTest::newRow("alpha 26") << "1A4CC2FF"
                                  << "";
        QTest::newRow("alpha 32") << "204CC2FF"
                                  << "#4CC2FF";
        QTest::newRow("empty") << ""
                               << "";
    }
    void colours() {
        QFETCH(QString, value);
        QFETCH(QString, hex);
        const auto c = Brand::cor(value);
        QCOMPARE(c.has_value(), !hex.isEmpty());
        if (c) {
            QCOMPARE(Brand::hex(*c), hex);
            // Six digits carry no alpha and must come out opaque. The alpha kept from an
            // eight-digit value is not checked.
            if (value.trimmed().remove('#').size() == 6) QCOMPARE(c->alpha(), 255);
        }
    }

    void imageSignatures_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("image");
        // Brings the png and jpeg rows to 12 bytes, four of signature and eight of filler. The
        // last row has a right start but only 6 bytes, and is refused.
        const QByteArray pad(8, 'x');
        QTest::newRow("png") << QByteArray("\x89PNG") + pad << true;
        QTest::newRow("jpeg") << QByteArray("\xff\xd8\xff\xe0") + pad << true;
        QTest::newRow("gif") << QByteArray("GIF89a") + pad << true;
        QTest::newRow("bmp") << QByteArray("BM") + pad + "xx" << true;
        // The length is given because the text holds zero bytes; without it QByteArray would stop
        // after "RIFF".
        QTest::newRow("webp") << QByteArray("RIFF\0\0\0\0WEBP", 12) << true;
        QTest::newRow("riff not webp") << QByteArray("RIFF\0\0\0\0WAVE", 12) << false;
        QTest::newRow("html") << QByteArray("<!doctype html><html>") << false;
        QTest::newRow("short png") << QByteArray("\x89PNG\r\n") << false;
    }
    void imageSignatures() {
        QFETCH(QByteArray, bytes);
        QTEST(Brand::pareceImagem(bytes), "image");
    }

    void panelBrandIsAppliedSavedAndRestored() {
        sim.setBrand(brand("  Lusa TV"));
        hello();
        QCOMPARE(Brand::nome.value_or(""), QString("Lusa TV"));
        QCOMPARE(Brand::suporte.value_or(""), QString("Apoio: 800 000 000"));
        QCOMPARE(Brand::versao, 1);
        QCOMPARE(Fx::accent, QColor("#C0392B"));
        QCOMPARE(Fx::onAccent, QColor(Qt::white));
        QCOMPARE(logoDownloads(), 1);
        QVERIFY(Brand::imagemLogo.has_value());
        QVERIFY(Brand::pareceImagem(readFile(statefile::path("brand_logo.img"))));
        const QByteArray saved = readFile(statefile::path("brand.json"));
        // Compared byte for byte, so key order and spacing count too. The name is saved without
        // its leading blanks, and logo_ok repeats the address once its download has worked.
        const QByteArray expected = "{\"name\":\"Lusa TV\",\"accent\":\"#C0392B\",\"logo\":\"" +
                                    (sim.baseUrl() + "/img/brand/logo.png").toUtf8() + "\",\"logo_ok\":\"" +
                                    (sim.baseUrl() + "/img/brand/logo.png").toUtf8() +
                                    "\",\"support\":\"Apoio: 800 000 000\"}";
        QCOMPARE(saved, expected);

        // The next start shows the same brand before the panel answers.
        resetAllServices();
        Brand::carregar();
        QCOMPARE(Brand::nome.value_or(""), QString("Lusa TV"));
        QCOMPARE(Fx::accent, QColor("#C0392B"));
        QVERIFY(Brand::logoOk.has_value());
        // Restoring from disk does not count as a change; only the hello above had raised versao
        // to 1.
        QCOMPARE(Brand::versao, 0);
    }

    void sameBrandChangesNothingButIsSaved() {
        sim.setBrand(brand("Lusa TV"));
        hello();
        // With the file gone, finding it again at the end proves that the second hello wrote it
        // although nothing had changed.
        QFile::remove(statefile::path("brand.json"));
        hello();
        QCOMPARE(Brand::versao, 1);
        QCOMPARE(logoDownloads(), 1); // same address: not downloaded again
        QVERIFY(QFile::exists(statefile::path("brand.json")));
    }

    void missingNameClearsIt() {
        sim.setBrand(brand("Lusa TV"));
        hello();
        QJsonObject b = brand("x");
        b.remove("name");
        b.remove("accent");
        sim.setBrand(b);
        hello();
        QVERIFY(!Brand::nome.has_value());
        QCOMPARE(Brand::nameOrTeluma(), QString("Teluma"));
        // Name and accent both went, yet versao rises by one: it goes up once per hello, not once
        // per field.
        QCOMPARE(Brand::versao, 2);
        QCOMPARE(Fx::accent, Fx::_doSistema); // back to the system accent
        QVERIFY(readFile(statefile::path("brand.json")).startsWith("{\"name\":null,\"accent\":null"));
    }

    void badLogosKeepTheOldOne_data() {
        QTest::addColumn<QJsonObject>("override");
        QTest::newRow("63 bytes") << QJsonObject{
            {"status", 200}, {"body", QString(63, 'x')}, {"contentType", "image/png"}};
        QTest::newRow("html page with 200")
            << QJsonObject{{"status", 200},
                           {"body", "<!doctype html><html><body>" + QString(100, 'a') + "</body></html>"},
                           {"contentType", "text/html"}};
        QTest::newRow("too big") << QJsonObject{
            {"status", 200}, {"body", "\x89PNG" + QString(4194305, 'x')}, {"contentType", "image/png"}};
        QTest::newRow("404") << QJsonObject{{"status", 404}, {"body", "no"}};
    }
    void badLogosKeepTheOldOne() {
        QFETCH(QJsonObject, override);
        sim.setBrand(brand("Lusa TV"));
        hello();
        const QByteArray good = readFile(statefile::path("brand_logo.img"));
        const auto okBefore = Brand::logoOk;
        QJsonObject b = brand("Lusa TV");
        // A new address is needed, since a logo already held under the same address is not
        // requested again and the bad reply would never be met.
        b["logo"] = sim.baseUrl() + "/img/brand/other.png";
        sim.setBrand(b);
        override["path"] = "/img/brand/other.png";
        sim.override(override);
        hello();
        QCOMPARE(Brand::logoOk, okBefore);
        QCOMPARE(readFile(statefile::path("brand_logo.img")), good);
        QCOMPARE(Brand::versao, 1); // nothing visible changed
    }

    void deletedLogoIsDownloadedAgain() {
        sim.setBrand(brand("Lusa TV"));
        hello();
        QFile::remove(statefile::path("brand_logo.img"));
        resetAllServices(); // the next start
        Brand::carregar();
        // brand.json still names the logo, but without the image file it is not taken as held,
        // which is what makes the next hello fetch it.
        QVERIFY(!Brand::logoOk.has_value());
        hello();
        QCOMPARE(logoDownloads(), 2);
        QVERIFY(QFile::exists(statefile::path("brand_logo.img")));
    }

    void noBrandObjectChangesNothing() {
        sim.setBrand(QJsonValue::Null);
        hello();
        QCOMPARE(Brand::versao, 0);
        // init() emptied the data folder, so this also shows that the sign-in without a brand
        // saved nothing.
        QVERIFY(!QFile::exists(statefile::path("brand.json")));
    }
};

// Runs on a QCoreApplication, without a display. QColor works there; a case that needs QPixmap or
// a window would require QTEST_MAIN.
QTEST_GUILESS_MAIN(TestBrand)
#include "test_brand.moc"
