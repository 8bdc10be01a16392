// Smoke test of the shipped program: teluma_pc started on a PC the panel knows, with a
// remembered channel, reaches the home screen and its stage plays that channel. It runs on an X
// server of its own (other tests draw windows on the shared one at the same time), whose picture
// is taken (ImageMagick's import) and must show the video; with TELUMA_SCREENSHOTS set it is
// kept there.
#include "client.h"
#include "panel_sim.h"
#include "services.h"
#include "shell/single_instance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestSmoke : public QObject {
    Q_OBJECT
    PanelSim sim;
    QTemporaryDir tmp;

    QProcess xvfb;
    QString screenRoot; // ":N", the private X server's display

  private slots:
    void initTestCase() {
        QVERIFY(sim.start());
        // -displayfd: the server picks a free display number and writes it once it is ready.
        xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
        QVERIFY(xvfb.waitForStarted());
        QByteArray numero;
        while (!numero.contains('\n') && xvfb.waitForReadyRead(10000))
            numero += xvfb.readAllStandardOutput();
        QVERIFY2(!numero.trimmed().isEmpty(), "Xvfb did not start");
        screenRoot = ":" + QString::fromLatin1(numero.trimmed());
    }

    void cleanupTestCase() {
        xvfb.terminate();
        xvfb.waitForFinished(5000);
    }

    void stagePlaysTheRememberedChannel() {
        // The program inherits this environment, so it talks to the simulator as this PC.
        useSimulator(sim, tmp.path(), "00112233445566778899aabbccddeeff");
        resetAllServices();
        // The serial this machine id gives, known to the panel: no sign-in screen.
        QVERIFY(sim.addDevice(QCoro::waitFor(Gateway::deviceSn())));
        QDir().mkpath(tmp.path() + "/data/Teluma");
        QFile last(tmp.path() + "/data/Teluma/ultimo_canal.json");
        QVERIFY(last.open(QIODevice::WriteOnly));
        last.write("{\"id\":\"1007\"}");
        last.close();

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", screenRoot);
        env.insert("QT_LOGGING_RULES", "teluma.player.info=true");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(TELUMA_PC, {});
        QVERIFY(p.waitForStarted());

        QByteArray exit;
        QElapsedTimer t;
        t.start();
        while (!exit.contains("first picture") && t.elapsed() < 60000 && p.state() == QProcess::Running) {
            p.waitForReadyRead(200);
            exit += p.readAll();
        }
        QVERIFY2(exit.contains("first picture"), exit.right(3000).constData());
        // The stream is the remembered channel's, not the first of the list.
        QVERIFY(!sim.requests("/media/live/1007.m3u8").isEmpty());
        QVERIFY(sim.requests("/media/live/1001.m3u8").isEmpty());

        QTest::qWait(1500); // a few frames on, controls faded
        const QString photo = tmp.path() + "/smoke.png";
        QProcess capture;
        capture.setProcessEnvironment(env);
        capture.start("import", {"-window", "root", "-crop", "1280x720+10+10", photo});
        QVERIFY(capture.waitForFinished(20000));
        QCOMPARE(capture.exitCode(), 0);
        QImage img(photo);
        QVERIFY(!img.isNull());
        // The stage (right of the 410 px list) shows the video's colour bars.
        int colored = 0, total = 0;
        for (int y = 120; y < 420; y += 10)
            for (int x = 560; x < 1220; x += 10, ++total) {
                const QColor c = img.pixelColor(x, y);
                if (c.saturation() > 120 && c.value() > 120) ++colored;
            }
        QVERIFY2(colored > total / 5, qPrintable(QString("%1 of %2").arg(colored).arg(total)));
        const QString folder = qEnvironmentVariable("TELUMA_SCREENSHOTS");
        if (!folder.isEmpty()) {
            QFile::remove(folder + "/arranque-palco.png");
            QVERIFY(QFile::copy(photo, folder + "/arranque-palco.png"));
        }

        p.terminate();
        if (!p.waitForFinished(5000)) p.kill();
    }

    // One program per user: a socket left by a program that crashed is taken over, and a second
    // start asks the running program to come to the front and ends at once, with 0.
    void secondStartHandsOver() {
        QVERIFY(sim.reset());
        useSimulator(sim, tmp.path(), "00112233445566778899aabbccddeeff");
        QVERIFY(sim.addDevice(QCoro::waitFor(Gateway::deviceSn())));
        const QString runtime = tmp.path() + "/run";
        QVERIFY(QDir().mkpath(runtime));
        QFile::setPermissions(runtime,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        const QString name = SingleInstance::serverName();
        QVERIFY(name.startsWith(runtime + "/teluma-"));
        // A socket nobody listens on, as a crash leaves it.
        QProcess stale;
        stale.start("python3",
                    {"-c", "import socket,sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])", name});
        QVERIFY(stale.waitForFinished(10000));
        QVERIFY(QFile::exists(name));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", screenRoot);
        env.insert("QT_LOGGING_RULES", "teluma.instance.info=true");
        QProcess first;
        first.setProcessEnvironment(env);
        first.setProcessChannelMode(QProcess::MergedChannels);
        first.start(TELUMA_PC, {});
        QVERIFY(first.waitForStarted());
        QByteArray log;
        const auto waitFor = [&](const char* line) {
            QElapsedTimer t;
            t.start();
            while (!log.contains(line) && t.elapsed() < 30000 && first.state() == QProcess::Running) {
                first.waitForReadyRead(100);
                log += first.readAll();
            }
            return log.contains(line);
        };
        // Listening where the dead socket was (replaced in place, or removed first).
        QVERIFY2(waitFor("hand over to this one") || log.contains("took over a socket left"),
                 log.constData());

        QProcess second;
        second.setProcessEnvironment(env);
        second.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer took;
        took.start();
        second.start(TELUMA_PC, {});
        QVERIFY(second.waitForFinished(15000));
        qInfo() << "the second start ended after" << took.elapsed() << "ms";
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(waitFor("raised by a second start"), log.constData());
        QCOMPARE(first.state(), QProcess::Running);
        // The second start made no request of its own: one hello, the first program's (which may
        // still be on its way on a busy machine).
        QTRY_COMPARE_WITH_TIMEOUT(sim.requests("/api/v1/pc/hello").size(), 1, 30000);
        QTest::qWait(300);
        QCOMPARE(sim.requests("/api/v1/pc/hello").size(), 1);

        first.terminate();
        if (!first.waitForFinished(5000)) first.kill();
        qunsetenv("XDG_RUNTIME_DIR");
    }
};

QTEST_GUILESS_MAIN(TestSmoke)
#include "test_smoke.moc"
