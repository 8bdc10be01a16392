// Checks the SDK's Qt under Wine: the TLS backend is Windows' own (schannel); an HTTPS request
// to a server whose certificate only the given CA vouches for is refused without that CA and
// succeeds with it; text can be drawn (fonts found, the raster engine works). Prints what it
// found; exits 0 only when all hold.
//   qt_check <https URL> <CA file>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QSslConfiguration>
#include <QSslSocket>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: qt_check <https URL> <CA file>\n");
        return 2;
    }
    int failures = 0;

    const QString backend = QSslSocket::activeBackend();
    std::printf("Qt %s, TLS backend %s\n", qVersion(), qPrintable(backend));
    if (backend != QStringLiteral("schannel")) ++failures;

    QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        painter.setPen(Qt::white);
        painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Teluma ção"));
    }
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            lit += qGray(image.pixel(x, y)) > 128;
    std::printf("text drawn: %d light pixels\n", lit);
    if (lit == 0) ++failures;

    QFile caFile(QString::fromLocal8Bit(argv[2]));
    caFile.open(QIODevice::ReadOnly);
    const QList<QSslCertificate> ca = QSslCertificate::fromData(caFile.readAll());
    const QUrl url(QString::fromLocal8Bit(argv[1]));
    QNetworkAccessManager network;
    // First without the CA (must be refused), then with it (must succeed).
    auto get = [&](bool withCa) {
        QNetworkRequest request(url);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        if (withCa) tls.setCaCertificates(ca);
        request.setSslConfiguration(tls);
        // A fresh connection each time: Qt would otherwise reuse the first one's TLS session.
        network.clearConnectionCache();
        QNetworkReply* reply = network.get(request);
        QObject::connect(reply, &QNetworkReply::finished, &app, [&, reply, withCa] {
            const QByteArray body = reply->readAll();
            const bool ok = reply->error() == QNetworkReply::NoError && !body.isEmpty();
            std::printf("HTTPS %s the CA: %s\n", withCa ? "with" : "without",
                        ok ? "ok" : qPrintable(reply->errorString()));
            if (ok != withCa) ++failures;
            reply->deleteLater();
            app.exit();
        });
        app.exec();
    };
    get(false);
    get(true);
    return failures == 0 ? 0 : 1;
}
