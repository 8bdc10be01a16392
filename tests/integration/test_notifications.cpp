// New-content notifications: notif.json (first run, damaged files), the fresh additions from
// the simulator's catalogues, what is announced and what is seen, and the desktop notification
// as a listener on a private session bus receives it.
#include "client.h"
#include "core/statefile.h"
#include "shell/notifications.h"
#include "shell/session_bus.h"
#include "support/files.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QJsonArray>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <nlohmann/json.hpp>

// Stands for the desktop's notification service and records what arrives.
class NotificationListener : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
  public:
    struct Received {
        QString app, summary, body;
    };
    QList<Received> received;
    bool markup = false;

  public slots:
    QStringList GetCapabilities() {
        return markup ? QStringList{"body", "body-markup"} : QStringList{"body"};
    }
    uint Notify(const QString& app, uint, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap&, int) {
        received.append({app, summary, body});
        return uint(received.size());
    }
};

namespace {
constexpr qint64 kNow = 1800000000;

nlohmann::json saved() {
    return nlohmann::json::parse(readFile(statefile::path("notif.json")).toStdString(), nullptr, false);
}
} // namespace

class TestNotifications : public SignedInFixture {
    Q_OBJECT
    QProcess bus;
    NotificationListener listener;

    QCoro::Task<void> start(qint64 lastSeen, qint64 lastAnnounced) {
        nlohmann::ordered_json j;
        j["lastSeen"] = lastSeen;
        j["lastAnnounced"] = lastAnnounced;
        if (!writeFile(statefile::path("notif.json"), QByteArray::fromStdString(j.dump())))
            qFatal("cannot write the notifications file");
        co_await ContentNotifications::init();
    }

  private slots:
    void initTestCase() {
        // A session bus of our own, so nothing reaches the desktop of whoever runs the tests.
        bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        QVERIFY(bus.waitForStarted());
        QVERIFY(bus.waitForReadyRead(10000));
        const QByteArray address = bus.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QDBusConnection listenerBus = QDBusConnection::connectToBus(QString::fromUtf8(address), "listener");
        QVERIFY(listenerBus.isConnected());
        QVERIFY(listenerBus.registerService("org.freedesktop.Notifications"));
        QVERIFY(listenerBus.registerObject("/org/freedesktop/Notifications", &listener,
                                           QDBusConnection::ExportAllSlots));
        QVERIFY(sim.start({"--recent", "75"}));
        useSimulator(sim, tmp.path());
        QVERIFY(signIn(sim));
        token = *Gateway::token;
    }
    void cleanupTestCase() {
        QDBusConnection::disconnectFromBus("listener");
        bus.kill();
        bus.waitForFinished();
    }
    void init() {
        restoreSession();
        QDir(statefile::dataDir()).removeRecursively();
        listener.received.clear();
        listener.markup = false;
        ContentNotifications::clock = [] { return kNow; };
    }

    // A first run, or a file that cannot be trusted, counts the last seven days as new.
    void startingPoint_data() {
        QTest::addColumn<QByteArray>("file"); // "" = no file
        QTest::addColumn<qint64>("seen");
        QTest::addColumn<qint64>("announced");
        const qint64 week = kNow - 604800;
        QTest::newRow("first run") << QByteArray() << week << week;
        QTest::newRow("kept") << QByteArray(R"({"lastSeen":100,"lastAnnounced":200})") << qint64(100)
                              << qint64(200);
        QTest::newRow("broken") << QByteArray(R"({"lastSeen":100,)") << week << week;
        QTest::newRow("not an object") << QByteArray("[100,200]") << week << week;
        QTest::newRow("numbers as text")
            << QByteArray(R"({"lastSeen":"100","lastAnnounced":"200"})") << week << week;
        QTest::newRow("announced unusable")
            << QByteArray(R"({"lastSeen":100,"lastAnnounced":2.5})") << qint64(100) << qint64(100);
    }
    void startingPoint() {
        QFETCH(QByteArray, file);
        QFETCH(qint64, seen);
        QFETCH(qint64, announced);
        if (!file.isEmpty()) QVERIFY(writeFile(statefile::path("notif.json"), file));
        run(ContentNotifications::init());
        QCOMPARE(ContentNotifications::_lastSeen, seen);
        QCOMPARE(ContentNotifications::_lastAnnounced, announced);
        // Written back whole, in its order.
        QCOMPARE(readFile(statefile::path("notif.json")),
                 QByteArray(R"({"lastSeen":)") + QByteArray::number(seen) + R"(,"lastAnnounced":)" +
                     QByteArray::number(announced) + "}");
    }

    // 100 additions in the last week: the newest 60 count, newest first; announcing marks them
    // all, and the bell still counts them until it is opened.
    void freshAnnouncedSeen() {
        ContentNotifications::clock = nullptr;
        run(ContentNotifications::init());
        run(ContentNotifications::refresh());
        QVERIFY(ContentNotifications::loaded);
        const QList<XtItem> fresh = ContentNotifications::items();
        QCOMPARE(fresh.size(), 60);
        for (int i = 1; i < fresh.size(); ++i)
            QVERIFY(fresh[i - 1].added >= fresh[i].added);
        QVERIFY(std::any_of(fresh.begin(), fresh.end(), [](const XtItem& x) { return x.kind == "series"; }));
        QCOMPARE(ContentNotifications::porAnunciar().size(), 60);
        ContentNotifications::markAnnounced();
        QCOMPARE(ContentNotifications::_lastAnnounced, fresh.first().added);
        QCOMPARE(saved()["lastAnnounced"].get<qint64>(), fresh.first().added);
        QVERIFY(ContentNotifications::porAnunciar().isEmpty());
        QCOMPARE(ContentNotifications::count(), 60);
        const qint64 announced = ContentNotifications::_lastAnnounced;
        ContentNotifications::markSeen();
        QCOMPARE(ContentNotifications::count(), 0);
        QVERIFY(ContentNotifications::_lastSeen >= fresh.first().added);
        QCOMPARE(ContentNotifications::_lastAnnounced, announced);
        // A refresh now finds nothing unseen.
        run(ContentNotifications::refresh());
        QCOMPARE(ContentNotifications::count(), 0);
    }

    // Undated items and items not later than lastSeen never count; a failed catalogue is empty.
    void onlyLaterAdditions() {
        run(start(kNow - 1000, kNow - 1000));
        const QString movies = QStringLiteral(R"([{"stream_id":1,"name":"Sem data","added":0},
            {"stream_id":2,"name":"Novo","added":"%1"},{"stream_id":3,"name":"Visto","added":%2},
            {"stream_id":4,"name":"Texto","added":"ontem"}])")
                                   .arg(kNow - 10)
                                   .arg(kNow - 1000);
        sim.override({{"path", "/api/v1/xt"}, {"action", "get_vod_streams"}, {"body", movies}});
        sim.override({{"path", "/api/v1/xt"}, {"action", "get_series"}, {"status", 500}});
        run(ContentNotifications::refresh());
        QCOMPARE(ContentNotifications::count(), 1);
        QCOMPARE(ContentNotifications::items().first().name, QStringLiteral("Novo"));
        // Announced before: counted on the bell, not announced again.
        run(start(kNow - 1000, kNow - 5));
        QCOMPARE(ContentNotifications::count(), 1);
        QVERIFY(ContentNotifications::porAnunciar().isEmpty());
    }

    // An addition dated in milliseconds is read as such, and a date beyond tomorrow is never
    // taken: neither may move the marks past additions still to come. A mark already left in
    // the future by an older client goes back to now when the file is read.
    void datesOutOfRange() {
        run(start(kNow - 1000, kNow - 1000));
        const QString movies = QStringLiteral(R"([{"stream_id":1,"name":"Em milissegundos","added":"%1"},
            {"stream_id":2,"name":"Do futuro","added":%2},{"stream_id":3,"name":"Normal","added":%3}])")
                                   .arg((kNow - 20) * 1000 + 123)
                                   .arg(kNow + 5 * 86400)
                                   .arg(kNow - 10);
        sim.override({{"path", "/api/v1/xt"}, {"action", "get_vod_streams"}, {"body", movies}});
        sim.override({{"path", "/api/v1/xt"}, {"action", "get_series"}, {"status", 500}});
        run(ContentNotifications::refresh());
        QStringList names;
        for (const XtItem& x : ContentNotifications::porAnunciar())
            names << x.name;
        QCOMPARE(names, QStringList({"Normal", "Em milissegundos"}));
        ContentNotifications::markAnnounced();
        QCOMPARE(ContentNotifications::_lastAnnounced, kNow - 10);

        // The mark an earlier client stored from a millisecond date.
        ContentNotifications::reset();
        ContentNotifications::clock = [] { return kNow; };
        run(start(kNow - 1000, (kNow - 20) * 1000));
        QCOMPARE(ContentNotifications::_lastAnnounced, kNow);
        QCOMPARE(ContentNotifications::_lastSeen, kNow - 1000);
        QCOMPARE(saved()["lastAnnounced"].get<qint64>(), kNow);
        ContentNotifications::clock = [] { return kNow + 3600; };
        const QString later =
            QStringLiteral(R"([{"stream_id":4,"name":"Depois","added":%1}])").arg(kNow + 60);
        QVERIFY(sim.reset());
        sim.override({{"path", "/api/v1/xt"}, {"action", "get_vod_streams"}, {"body", later}});
        run(ContentNotifications::refresh());
        QCOMPARE(ContentNotifications::porAnunciar().size(), 1);
    }

    // Refreshes asked for while one runs (start-up, the bell, the prompt) wait for it rather
    // than fetch both whole catalogues again; one asked for afterwards fetches anew.
    void refreshesShareOneFetch() {
        run(start(kNow - 604800, kNow - 604800));
        QVERIFY(sim.reset());
        const auto wholeCatalogues = [this] {
            int n = 0;
            for (const QJsonValue& r : sim.requests("/api/v1/xt")) {
                const QString q = r.toObject()["query"].toString();
                if ((q.contains("action=get_vod_streams") || q.contains("action=get_series")) &&
                    !q.contains("category_id"))
                    ++n;
            }
            return n;
        };
        int done = 0;
        const auto one = [&done]() -> QCoro::Task<void> {
            co_await ContentNotifications::refresh();
            ++done;
        };
        one();
        one();
        one();
        QTRY_COMPARE_WITH_TIMEOUT(done, 3, 30000);
        QVERIFY(ContentNotifications::loaded);
        QCOMPARE(wholeCatalogues(), 2);
        run(ContentNotifications::refresh());
        QCOMPARE(wholeCatalogues(), 4);
    }

    // What reaches the desktop's notification service: titles, the default body, and names from
    // the panel kept as plain text whether or not the service reads markup.
    void desktopNotification_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("markup");
        QTest::addColumn<QString>("summary"); // "" = nothing sent
        QTest::addColumn<QString>("shown");
        QTest::newRow("one") << 1 << "Filme A" << false << "Chegou 1 novidade"
                             << "Filme A";
        QTest::newRow("several, no names") << 3 << "" << false << "Chegaram 3 novidades"
                                           << "Filmes e series novos no catalogo.";
        QTest::newRow("markup read") << 2 << "<b>A</b> & \"$B`" << true << "Chegaram 2 novidades"
                                     << "&lt;b&gt;A&lt;/b&gt; &amp; &quot;$B`";
        QTest::newRow("markup not read") << 2 << "<b>A</b> & B" << false << "Chegaram 2 novidades"
                                         << "<b>A</b> & B";
        QTest::newRow("none") << 0 << "x" << false << ""
                              << "";
    }
    void desktopNotification() {
        QFETCH(int, count);
        QFETCH(QString, body);
        QFETCH(bool, markup);
        QFETCH(QString, summary);
        QFETCH(QString, shown);
        listener.markup = markup;
        run(ContentNotifications::toastWindows(count, body));
        if (summary.isEmpty()) {
            QTest::qWait(200);
            QCOMPARE(listener.received.size(), 0);
            return;
        }
        QTRY_COMPARE(listener.received.size(), 1);
        QCOMPARE(listener.received[0].app, QStringLiteral("Teluma"));
        QCOMPARE(listener.received[0].summary, summary);
        QCOMPARE(listener.received[0].body, shown);
    }

    // A session that names no bus gets no notification, and no bus is started for it: libdbus's
    // autolaunch forks this process and blocked the UI thread for good when the child stalled.
    void sessionWithoutBus_data() {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QString>("runtimeBus"); // what $XDG_RUNTIME_DIR/bus is
        QTest::addColumn<bool>("announced");
        QTest::newRow("address given") << QByteArray("unix:path=/nowhere") << "none" << true;
        QTest::newRow("autolaunch address") << QByteArray("autolaunch:") << "socket" << false;
        QTest::newRow("autolaunch among others") << QByteArray("unix:path=/x;autolaunch:") << "none" << false;
        QTest::newRow("runtime folder's socket") << QByteArray() << "socket" << true;
        QTest::newRow("runtime folder's plain file") << QByteArray() << "file" << false;
        QTest::newRow("runtime folder without one") << QByteArray() << "none" << false;
        QTest::newRow("no runtime folder") << QByteArray() << "" << false;
    }
    void sessionWithoutBus() {
        QFETCH(QByteArray, address);
        QFETCH(QString, runtimeBus);
        QFETCH(bool, announced);
        struct Restore {
            QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS"), runtime = qgetenv("XDG_RUNTIME_DIR");
            ~Restore() {
                qputenv("DBUS_SESSION_BUS_ADDRESS", address);
                qputenv("XDG_RUNTIME_DIR", runtime);
            }
        } restore;
        QTemporaryDir runtime;
        QLocalServer socket;
        if (runtimeBus == "socket") QVERIFY(socket.listen(runtime.filePath("bus")));
        if (runtimeBus == "file") QVERIFY(writeFile(runtime.filePath("bus"), "x"));
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        qputenv("XDG_RUNTIME_DIR", runtimeBus.isEmpty() ? QByteArray() : runtime.path().toUtf8());
        QCOMPARE(sessionbus::announced(), announced);
        if (announced) return;
        QVERIFY(!sessionbus::connection());
        run(ContentNotifications::toastWindows(1, QStringLiteral("Filme A")));
        QTest::qWait(200);
        QCOMPARE(listener.received.size(), 0);
    }

    // The toast script's texts cannot end their string or expand anything.
    void toastText() {
        QCOMPARE(ContentNotifications::esc(QStringLiteral("a\\b\"c$d`e\nf\u201Cg\u201Dh\u201E")),
                 QStringLiteral("a b'c d e f'g'h'"));
    }
};

QTEST_GUILESS_MAIN(TestNotifications)
#include "test_notifications.moc"
