// The "Direto" section's state against the simulator: the start that restores or picks the
// channel and stages it, category and favourites chips, failed requests, late guides, the
// stage's actions and the stop hook through Palco; and what the stage and a row make of a
// guide (current programme, next three, the row's information text).
#include "client.h"
#include "core/statefile.h"
#include "panel/gateway.h"
#include "panel_sim.h"
#include "screens/direto.h"
#include "services.h"
#include "services/favorites.h"
#include "services/palco.h"
#include "services/som.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
EpgEntry entry(const QString& title, bool now = false) {
    EpgEntry e;
    e.title = title;
    e.start = QStringLiteral("20:00");
    e.nowPlaying = now;
    return e;
}

QStringList titles(const QList<EpgEntry>& l) {
    QStringList r;
    for (const EpgEntry& e : l)
        r << e.title;
    return r;
}

QStringList ids(const QList<XtItem>& l) {
    QStringList r;
    for (const XtItem& c : l)
        r << c.id;
    return r;
}

// Stands in for the stage player's video view.
class ViewFake : public QQuickItem {
    Q_OBJECT
  public:
    int requests = 0;
    Q_INVOKABLE void enterFullScreen() { ++requests; }
};
} // namespace

class TestLive : public SignedInFixture {
    Q_OBJECT

    // The section as the home screen builds it, started and with its first guide in.
    std::unique_ptr<DiretoState> openSection() {
        auto st = std::make_unique<DiretoState>();
        run(st->start());
        if (st->hasSelected() && !QTest::qWaitFor([&] { return !st->guideDay().isEmpty(); }, 5000))
            qWarning("the first channel's guide did not arrive");
        return st;
    }

    // Requests for `action`, and only those for channel `id` when one is given.
    int requests(const QString& action, const QString& id = {}) {
        int n = 0;
        for (const auto& r : sim.requests("/api/v1/xt")) {
            const QString q = r.toObject()["query"].toString();
            n += q.contains("action=" + action) &&
                 (id.isEmpty() || q.contains("stream_id=" + id + "&") || q.endsWith("stream_id=" + id));
        }
        return n;
    }

    // A guide reply for one channel that the simulator would never send: one programme "A".
    void guideA(const QString& action, const QString& id, int delayMs) {
        sim.override({{"path", "/api/v1/xt"},
                      {"action", action},
                      {"query", "stream_id=" + id},
                      {"delayMs", delayMs},
                      {"times", 1},
                      {"body", "{\"epg_listings\":[{\"title\":\"QQ==\",\"start\":\"2024-05-12 20:00:00\","
                               "\"now_playing\":1}]}"}});
    }

  private slots:
    void initTestCase() { QVERIFY(startSignedIn()); }

    void init() {
        restoreSession();
        QDir(statefile::dataDir()).removeRecursively();
    }

    // First start: "Todos" first, every channel listed, the first one selected, staged and
    // remembered on disk, and its guide on the stage.
    void firstStartStagesTheFirstChannel() {
        auto st = std::make_unique<DiretoState>();
        QAbstractItemModelTester tester(st->list(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(st->aCarregar());
        QCOMPARE(st->count(), QStringLiteral("0 canais"));
        run(st->start());

        QCOMPARE(st->categories().size(), 14);
        QCOMPARE(st->categories().first(), (XtCat{"*", "Todos"}));
        QCOMPARE(st->category(), QStringLiteral("*"));
        QVERIFY(!st->aCarregar());
        QCOMPARE(st->count(), QStringLiteral("156 canais"));
        QCOMPARE(st->list()->rowCount(), 156);
        QCOMPARE(st->selectedId(), QStringLiteral("1001"));
        QCOMPARE(st->inPalco(), st->selected());
        QCOMPARE(st->palcoQml()["url"].toString(), st->channels().first().url);
        QCOMPARE(UltimoCanal::id, std::optional<QString>("1001"));
        QFile f(statefile::path("ultimo_canal.json"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("{\"id\":\"1001\"}"));

        QTRY_VERIFY(!st->guideDay().isEmpty());
        const auto p = live::schedule(st->guideDay());
        QVERIFY(p.current && p.current->nowPlaying);
        QCOMPARE(st->currentQml()["title"].toString(), p.current->title);
        QCOMPARE(st->followingQml().size(), 3);
        QVERIFY(st->followingQml().at(2).isValid());
    }

    // The last channel is found in "Todos" and preferred; a category without it moves the
    // selection to its first channel, and that choice is remembered in turn.
    void lastChannelIsRestored() {
        UltimoCanal::guardar(QStringLiteral("1042"));
        auto st = openSection();
        QCOMPARE(st->selectedId(), QStringLiteral("1042"));
        QCOMPARE(st->palcoId(), QStringLiteral("1042"));

        st->chooseCategory(QStringLiteral("1"));
        QTRY_VERIFY(!st->aCarregar());
        QTRY_COMPARE(st->selectedId(), QStringLiteral("1001"));
        QCOMPARE(st->palcoId(), QStringLiteral("1001"));
        QCOMPARE(*UltimoCanal::id, QStringLiteral("1001"));
        QCOMPARE(st->count(), QStringLiteral("12 canais"));
        QString q;
        for (const auto& r : sim.requests("/api/v1/xt"))
            if (r.toObject()["query"].toString().contains("get_live_streams"))
                q = r.toObject()["query"].toString();
        QVERIFY(q.endsWith("category_id=1"));
    }

    // The selected chip again: a fresh request, the same channel staged without a change (so
    // the preview player keeps running); a stopped preview starts again.
    void sameCategoryAgainKeepsTheStage() {
        auto st = openSection();
        st->select(4);
        QCOMPARE(st->palcoId(), QStringLiteral("1005"));
        QSignalSpy palco(st.get(), &DiretoState::palcoChanged);
        const int before = requests("get_live_streams");

        st->chooseCategory(QStringLiteral("*"));
        QTRY_COMPARE(requests("get_live_streams"), before + 1);
        QTRY_VERIFY(!st->aCarregar());
        QTest::qWait(50);
        QCOMPARE(st->selectedId(), QStringLiteral("1005"));
        QCOMPARE(st->palcoId(), QStringLiteral("1005"));
        QCOMPARE(palco.size(), 0);

        st->stop();
        QVERIFY(!st->hasPalco());
        QCOMPARE(st->selectedId(), QStringLiteral("1005"));
        st->chooseCategory(QStringLiteral("*"));
        QTRY_COMPARE(st->palcoId(), QStringLiteral("1005"));
    }

    // The first list is asked for while the categories are still on their way (they are held
    // here), and shown only once they are in.
    void firstListBesideTheCategories() {
        sim.override(
            {{"path", "/api/v1/xt"}, {"action", "get_live_categories"}, {"delayMs", 1500}, {"times", 1}});
        auto st = std::make_unique<DiretoState>();
        st->launch();
        QTRY_VERIFY_WITH_TIMEOUT(requests("get_live_streams") == 1 && st->categories().isEmpty(), 1400);
        QTest::qWait(300); // the list's answer is in by now, and still waits for the categories
        QVERIFY(st->aCarregar());
        QVERIFY(st->channels().isEmpty());
        QTRY_VERIFY(!st->aCarregar());
        QCOMPARE(st->categories().size(), 14);
        QCOMPARE(st->channels().size(), 156);
        QCOMPARE(st->selectedId(), QStringLiteral("1001"));
        QCOMPARE(requests("get_live_streams"), 1);
    }

    // Built by QML, the section sends its first requests as soon as its state object exists,
    // while the screen around it is still being built (not once it is complete).
    void startsWhileTheScreenIsBuilt() {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent c(&engine);
        c.setData("import Teluma\nDiretoState {}", QUrl());
        std::unique_ptr<QObject> made(c.beginCreate(engine.rootContext()));
        QVERIFY2(made, qPrintable(c.errorString()));
        QTRY_VERIFY(requests("get_live_categories") == 1 && requests("get_live_streams") == 1);
        c.completeCreate();
        auto* st = qobject_cast<DiretoState*>(made.get());
        QVERIFY(st);
        QTRY_VERIFY(!st->aCarregar());
        QCOMPARE(st->selectedId(), QStringLiteral("1001"));
    }

    // No categories: no chips, nothing of the first list shown (it was asked for beside them),
    // the indicator stays, also in favourites mode.
    void failedCategories() {
        sim.override({{"path", "/api/v1/xt"}, {"action", "get_live_categories"}, {"status", 502}});
        auto st = openSection();
        QVERIFY(st->categories().isEmpty());
        QVERIFY(st->aCarregar());
        QTest::qWait(300); // the list's answer has come and gone
        QVERIFY(st->channels().isEmpty());
        QCOMPARE(st->list()->rowCount(), 0);
        QVERIFY(!st->hasPalco());
        st->chooseFavorites();
        QVERIFY(st->aCarregar());
        QVERIFY(!st->hasSelected());
    }

    // A failed channel load keeps the indicator and the previous selection and stage, until a
    // chip starts a load that works.
    void failedChannelLoad() {
        auto st = openSection();
        st->select(2);
        sim.override({{"path", "/api/v1/xt"}, {"action", "get_live_streams"}, {"status", 500}, {"times", 1}});
        st->chooseCategory(QStringLiteral("3"));
        QTRY_COMPARE(requests("get_live_streams"), 2);
        QTest::qWait(100);
        QVERIFY(st->aCarregar());
        QCOMPARE(st->selectedId(), QStringLiteral("1003"));
        QCOMPARE(st->palcoId(), QStringLiteral("1003"));
        QCOMPARE(st->channels().size(), 156);

        st->chooseCategory(QStringLiteral("3"));
        QTRY_VERIFY(!st->aCarregar());
        QCOMPARE(st->channels().size(), 12);
        QCOMPARE(st->selectedId(), QStringLiteral("1025"));
    }

    // Favourites mode lists the live favourites in the order added, reread at each redraw:
    // un-favouriting shows only after the next one. Its chip fetches nothing.
    void favoritesMode() {
        auto st = openSection();
        QSignalSpy mode(st.get(), &DiretoState::favoritesModeChanged);
        st->chooseFavorites();
        QCOMPARE(st->count(), QStringLiteral("0 favoritos"));
        QCOMPARE(st->list()->rowCount(), 0);
        st->chooseFavorites();
        QCOMPARE(mode.size(), 1);

        const XtItem a = st->channels().at(7), b = st->channels().at(3);
        run(Favorites::toggle(a));
        run(Favorites::toggle(b));
        XtItem movie = a;
        movie.kind = QStringLiteral("movie");
        movie.id = QStringLiteral("20001");
        run(Favorites::toggle(movie));
        QCOMPARE(st->count(), QStringLiteral("0 favoritos")); // not redrawn yet
        st->watch();
        QCOMPARE(st->count(), QStringLiteral("2 favoritos"));
        QCOMPARE(ids(st->list()->channels()), QStringList({a.id, b.id}));

        st->select(1);
        QCOMPARE(st->selectedId(), b.id);
        run(Favorites::toggle(b));
        QCOMPARE(st->list()->rowCount(), 2);
        st->select(0);
        QCOMPARE(st->count(), QStringLiteral("1 favoritos"));
        QCOMPARE(ids(st->list()->channels()), QStringList{a.id});
        QCOMPARE(requests("get_live_streams"), 1); // nothing listed was fetched again

        st->chooseCategory(QStringLiteral("*"));
        QVERIFY(!st->favoritesMode());
        QTRY_COMPARE(st->count(), QStringLiteral("156 canais"));
    }

    // A guide that comes back after a later selection is dropped.
    void lateGuideIsDropped() {
        guideA("get_simple_data_table", "1001", 700);
        auto st = std::make_unique<DiretoState>();
        run(st->start());
        QCOMPARE(st->selectedId(), QStringLiteral("1001"));
        QVERIFY(st->guideDay().isEmpty());
        st->select(1);
        QTRY_VERIFY(!st->guideDay().isEmpty());
        const QList<EpgEntry> dia1002 = st->guideDay();
        QTest::qWait(1000); // the answer for 1001 is in by now
        // One request per selection. Counted per channel: the previous case's last guide may
        // reach the panel only after this case began.
        QCOMPARE(requests("get_simple_data_table", "1001"), 1);
        QCOMPARE(requests("get_simple_data_table", "1002"), 1);
        QCOMPARE(titles(st->guideDay()), titles(dia1002));
        QVERIFY(!titles(st->guideDay()).contains("A"));
    }

    // The stage's actions. Watch stages the selection; full screen hands the running view
    // over when there is one, else it starts the preview; each remembers the channel.
    void stageActions() {
        auto st = openSection();
        st->select(5);
        st->stop();
        QVERIFY(!st->hasPalco());
        QCOMPARE(st->selectedId(), QStringLiteral("1006"));
        st->watch();
        QCOMPARE(st->palcoId(), QStringLiteral("1006"));

        st->stop();
        UltimoCanal::guardar(QStringLiteral("1100"));
        st->fullScreen();
        QCOMPARE(st->palcoId(), QStringLiteral("1006"));
        QCOMPARE(*UltimoCanal::id, QStringLiteral("1006"));

        ViewFake vista;
        st->pega()->setVista(&vista);
        QSignalSpy palco(st.get(), &DiretoState::palcoChanged);
        st->fullScreen();
        QCOMPARE(vista.requests, 1);
        QCOMPARE(palco.size(), 0);

        QSignalSpy guide(st.get(), &DiretoState::channelGuideRequested);
        st->showChannelGuide();
        QCOMPARE(guide.size(), 1);
        QCOMPARE(guide.at(0).at(0).value<XtItem>(), *st->selected());
        QCOMPARE(guide.at(0).at(1).value<QList<EpgEntry>>(), st->guideDay());
    }

    // The stop hook runs after the frame, clears the stage and keeps the selection; two calls
    // in one frame run it twice, the second finding nothing staged. After the section is gone
    // Palco does nothing, and a section that goes leaves a newer section's hook alone.
    void stopHookThroughPalco() {
        auto st = openSection();
        QSignalSpy palco(st.get(), &DiretoState::palcoChanged);
        Palco::desligar();
        Palco::desligar();
        QVERIFY(st->hasPalco()); // not before the frame is over
        QTRY_VERIFY(!st->hasPalco());
        QTest::qWait(20);
        QCOMPARE(palco.size(), 1);
        QCOMPARE(st->selectedId(), QStringLiteral("1001"));

        st->watch();
        auto other = std::make_unique<DiretoState>();
        other->watch(); // nothing selected: nothing staged
        QVERIFY(!other->hasPalco());
        other.reset();
        QVERIFY(!Palco::aoDesligar); // the newer section withdrew its own hook on the way out

        auto fresh = std::make_unique<DiretoState>();
        st.reset(); // not the owner any more: the newer hook stays
        QVERIFY(Palco::aoDesligar);
        // Closed within the frame in which the stop was asked: the call finds nothing.
        Palco::desligar();
        fresh.reset();
        QVERIFY(!Palco::aoDesligar);
        QTest::qWait(20);
        Palco::desligar();
    }

    // A row asks for its channel's now/next, and one that comes to show another channel drops
    // the late answer for the old one.
    void rowNowNext() {
        ChannelRowState line;
        QCOMPARE(line.info(), QStringLiteral("A carregar…"));
        guideA("get_short_epg", "1001", 600);
        line.setChannelId(QStringLiteral("1001"));
        line.setChannelId(QStringLiteral("1002"));
        QTRY_VERIFY(line.arrived());
        QVERIFY(!line.start().isEmpty());
        const QString info = line.info();
        QVERIFY(info != "A" && info != "Sem informação");
        QTest::qWait(800);
        QCOMPARE(line.info(), info);

        // A channel unknown to the panel: no current programme.
        line.setChannelId(QStringLiteral("999999"));
        QVERIFY(!line.arrived());
        QTRY_COMPARE(line.info(), QStringLiteral("Sem informação"));
        QCOMPARE(line.start(), QString());
    }

    // While the screen stays open the progress bars move on: the stage and each row with a
    // current programme are redrawn on the progress clock.
    void progressMovesOn() {
        auto st = openSection();
        QTRY_VERIFY(!st->guideDay().isEmpty());
        ChannelRowState line;
        line.setChannelId(QStringLiteral("1001"));
        QTRY_VERIFY(line.arrived());
        QSignalSpy palco(st.get(), &DiretoState::guideChanged);
        QSignalSpy queue(&line, &ChannelRowState::nowChanged);
        progressClock()->start(50);
        QVERIFY(palco.wait(2000));
        QTRY_VERIFY(queue.count() > 0);
        progressClock()->start(30000);
    }

    // When the row's programme ends it moves on to what the day guide has on air now (by the
    // guide's times, not its stale "playing" mark), asking once per finished programme.
    void rowMovesOnWhenTheProgrammeEnds() {
        const QDate day(2024, 5, 12);
        const auto ts = [&](int h) { return QDateTime(day, QTime(h, 0)).toSecsSinceEpoch(); };
        sim.override({{"path", "/api/v1/xt"},
                      {"action", "get_short_epg"},
                      {"query", "stream_id=1001"},
                      {"times", 1},
                      {"body", "{\"epg_listings\":[{\"title\":\"Cinema à Noite\",\"start\":\"2024-05-12 "
                               "11:00:00\",\"end\":\"2024-05-12 12:00:00\"}]}"}});
        const QString dayGuide =
            QStringLiteral("{\"epg_listings\":["
                           "{\"title\":\"Cinema à Noite\",\"start\":\"2024-05-12 11:00:00\","
                           "\"end\":\"2024-05-12 12:00:00\",\"start_timestamp\":\"%1\","
                           "\"stop_timestamp\":\"%2\",\"now_playing\":1},"
                           "{\"title\":\"Telejornal\",\"start\":\"2024-05-12 12:00:00\","
                           "\"end\":\"2024-05-12 13:00:00\",\"start_timestamp\":\"%2\","
                           "\"stop_timestamp\":\"%3\"}]}")
                .arg(ts(11))
                .arg(ts(12))
                .arg(ts(13));
        sim.override({{"path", "/api/v1/xt"},
                      {"action", "get_simple_data_table"},
                      {"query", "stream_id=1001"},
                      {"times", -1},
                      {"body", dayGuide}});

        ChannelRowState line;
        QDateTime t(day, QTime(11, 59, 30));
        line.now = [&t] { return t; };
        line.setChannelId(QStringLiteral("1001"));
        QTRY_COMPARE(line.info(), QStringLiteral("Cinema à Noite"));
        QCOMPARE(line.start(), QStringLiteral("11:00"));
        QVERIFY(line.progress() > 0.9 && line.progress() < 1.0);

        line.tick(); // still on air
        QTest::qWait(200);
        QCOMPARE(requests("get_simple_data_table"), 0);

        t = QDateTime(day, QTime(12, 0, 10));
        line.tick();
        QTRY_COMPARE(line.info(), QStringLiteral("Telejornal"));
        QCOMPARE(line.start(), QStringLiteral("12:00"));
        QCOMPARE(line.progress(), 0.0);
        line.tick();
        QTest::qWait(200);
        QCOMPARE(requests("get_simple_data_table"), 1);

        // Past the last programme the guide knows: asked once, and the row keeps what it has.
        t = QDateTime(day, QTime(13, 5));
        line.tick();
        QTRY_COMPARE(requests("get_simple_data_table"), 2);
        line.tick();
        QTest::qWait(200);
        QCOMPARE(requests("get_simple_data_table"), 2);
        QCOMPARE(line.info(), QStringLiteral("Telejornal"));
    }

    void rowProgrammeEnd_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<bool>("ended");
        QTest::newRow("on air") << "11:00"
                                << "12:00" << QTime(11, 59) << false;
        QTest::newRow("at its end") << "11:00"
                                    << "12:00" << QTime(12, 0) << true;
        QTest::newRow("across midnight, on air") << "23:30"
                                                 << "00:30" << QTime(0, 10) << false;
        QTest::newRow("across midnight, over") << "23:30"
                                               << "00:30" << QTime(0, 45) << true;
        QTest::newRow("no end") << "11:00"
                                << "" << QTime(15, 0) << false;
    }
    void rowProgrammeEnd() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QTime, time);
        EpgEntry e;
        e.start = start;
        e.end = end;
        QTEST(ChannelRowState::hasEnded(e, time), "ended");
    }

    void currentAndNext_data() {
        QTest::addColumn<QList<EpgEntry>>("day");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("following");
        QTest::newRow("empty guide") << QList<EpgEntry>{} << QString() << QStringList{};
        QTest::newRow("nothing playing")
            << QList<EpgEntry>{entry("A"), entry("B"), entry("C")} << "A" << QStringList{};
        QTest::newRow("one after") << QList<EpgEntry>{entry("A"), entry("B", true), entry("C")} << "B"
                                   << QStringList{"C"};
        QTest::newRow("at most three")
            << QList<EpgEntry>{entry("A", true), entry("B"), entry("C"), entry("D"), entry("E")} << "A"
            << QStringList{"B", "C", "D"};
        QTest::newRow("first marked wins")
            << QList<EpgEntry>{entry("A"), entry("B", true), entry("C", true)} << "B" << QStringList{"C"};
        QTest::newRow("last is playing")
            << QList<EpgEntry>{entry("A"), entry("B", true)} << "B" << QStringList{};
    }
    void currentAndNext() {
        QFETCH(QList<EpgEntry>, day);
        QFETCH(QString, current);
        QFETCH(QStringList, following);
        const auto p = live::schedule(day);
        QCOMPARE(p.current ? p.current->title : QString(), current);
        QCOMPARE(titles(p.following), following);
    }

    void rowInfoText_data() {
        QTest::addColumn<std::optional<NowNext>>("now");
        QTest::addColumn<QString>("text");
        QTest::newRow("not arrived") << std::optional<NowNext>{} << "A carregar…";
        QTest::newRow("no programme") << std::optional<NowNext>{NowNext{}} << "Sem informação";
        QTest::newRow("untitled") << std::optional<NowNext>{NowNext{entry(""), {}}} << "Sem informação";
        QTest::newRow("titled") << std::optional<NowNext>{NowNext{entry("Jornal da Noite"), {}}}
                                << "Jornal da Noite";
    }
    void rowInfoText() {
        QFETCH(std::optional<NowNext>, now);
        QFETCH(QString, text);
        QCOMPARE(live::infoDe(now), text);
    }
};

QTEST_MAIN(TestLive)
#include "test_direto.moc"
