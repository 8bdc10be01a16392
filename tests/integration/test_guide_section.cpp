// The "Guia" section's state against the simulator: channels and the first guide, which rows
// offer replay, late guides of an earlier channel dropped, a guide that fails or never comes,
// replay through the catch-up address into the full-page player and replay refused; and the
// channel-guide sheet fed by the live section's "Guia do canal".
#include "client.h"
#include "panel/gateway.h"
#include "panel_sim.h"
#include "screens/direto.h"
#include "screens/guide_section.h"
#include "services.h"
#include "shell/navigator.h"

#include <QAbstractItemModelTester>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <memory>

namespace {
const char* kOneListing = R"({"epg_listings":[{"title":"QQ==","start":"2024-05-12 20:00:00",
    "end":"2024-05-12 21:00:00","start_timestamp":"1715544000","stop_timestamp":"1715547600"}]})";
}

class TestGuideSection : public SignedInFixture {
    Q_OBJECT

    std::unique_ptr<GuideSectionState> opened(Navigator* nav = nullptr) {
        auto st = std::make_unique<GuideSectionState>();
        st->setNavigator(nav);
        run(st->start());
        return st;
    }

    int rowWithReplay(GuideSectionState& st) {
        for (int i = 0; i < st.rows()->rowCount(); ++i)
            if (st.rows()->replayAt(i)) return i;
        return -1;
    }

    int lineOf(GuideSectionState& st, bool archive) {
        const auto& all = st.channels()->channels();
        for (int i = 0; i < all.size(); ++i)
            if (all[i].tvArchive == archive) return i;
        return -1;
    }

  private slots:
    void initTestCase() { QVERIFY(startSignedIn()); }
    void init() { restoreSession(); }

    // All channels, the first selected with its day guide; past programmes of an archive
    // channel offer replay, those still to come do not, and no programme of a channel without
    // archive does.
    void channelsGuideAndReplayFlags() {
        auto st = std::make_unique<GuideSectionState>();
        QAbstractItemModelTester tester(st->rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(st->loadingChannels());
        run(st->start());
        QVERIFY(!st->loadingChannels());
        QCOMPARE(st->channels()->rowCount(), 156);
        QCOMPARE(st->selectedId(), QStringLiteral("1001"));
        QVERIFY(!st->loadingGuide());
        const auto& rows = st->rows()->entries();
        QVERIFY(rows.size() > 10);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        int past = 0;
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(st->rows()->replayAt(i), rows[i].isPastAt(now));
            past += rows[i].isPastAt(now);
        }
        QVERIFY(past > 0 && past < rows.size());
        QVERIFY(std::any_of(rows.begin(), rows.end(), [](const EpgEntry& e) { return e.nowPlaying; }));

        const int plain = lineOf(*st, false);
        QVERIFY(plain > 0);
        run(st->selectChannel(st->channels()->channels().at(plain)));
        QVERIFY(st->rows()->rowCount() > 0);
        QCOMPARE(rowWithReplay(*st), -1);
    }

    // A programme without a Unix stop time never offers replay, even on an archive channel.
    void noStopTimeNoReplay() {
        sim.override({{"path", "/api/v1/xt"},
                      {"action", "get_simple_data_table"},
                      {"body", R"({"epg_listings":[{"title":"QQ==","start":"2024-05-12 20:00:00",
                                   "start_timestamp":"1715544000"}]})"}});
        auto st = opened();
        QCOMPARE(st->rows()->rowCount(), 1);
        QVERIFY(!st->rows()->replayAt(0));
        st->replay(0); // a row without the flag does nothing
        QCOMPARE(st->message(), QString());
    }

    // Channel A, then B before A's guide arrives: only B's guide is shown, whichever comes first.
    void laterChoiceWins() {
        auto st = opened();
        const XtItem a = st->channels()->channels().at(1);
        const XtItem b = st->channels()->channels().at(2);
        sim.override({{"path", "/api/v1/xt"},
                      {"action", "get_simple_data_table"},
                      {"query", "stream_id=" + a.id},
                      {"delayMs", 600},
                      {"body", kOneListing}});
        auto first = st->selectChannel(a);
        run(st->selectChannel(b));
        QCOMPARE(st->selectedId(), b.id);
        const auto bRows = st->rows()->entries();
        QVERIFY(bRows.size() > 1);
        run(std::move(first));
        QCOMPARE(st->selectedId(), b.id);
        QCOMPARE(st->rows()->entries(), bRows);
        QVERIFY(!st->loadingGuide());
    }

    // A guide that fails, or does not come in time, is an empty guide; channels that do not
    // come leave the indicator up.
    void failures_data() {
        QTest::addColumn<QJsonObject>("rule");
        QTest::newRow("guide 500") << QJsonObject{
            {"action", "get_simple_data_table"}, {"status", 500}, {"body", "x"}};
        QTest::newRow("guide too slow")
            << QJsonObject{{"action", "get_simple_data_table"}, {"delayMs", 1500}};
        QTest::newRow("channels 502") << QJsonObject{{"action", "get_live_streams"}, {"status", 502}};
    }
    void failures() {
        QFETCH(QJsonObject, rule);
        rule["path"] = "/api/v1/xt";
        sim.override(rule);
        Gateway::timeouts.dayEpg = 500;
        auto st = opened();
        if (rule["action"] == "get_live_streams") {
            QVERIFY(st->loadingChannels());
            QCOMPARE(st->channels()->rowCount(), 0);
            return;
        }
        QVERIFY(!st->loadingChannels());
        QVERIFY(!st->loadingGuide());
        QCOMPARE(st->rows()->rowCount(), 0);
    }

    // A past programme: the message while the address is asked, then the full-page player with
    // the channel and programme as title, the address the panel gave, live, no resume id.
    void replayOpensThePlayer() {
        Navigator nav;
        QSignalSpy pushed(&nav, &Navigator::pushed);
        auto st = opened(&nav);
        const int row = rowWithReplay(*st);
        QVERIFY(row >= 0);
        const EpgEntry e = st->rows()->entries().at(row);
        sim.override({{"path", "/api/v1/stream"}, {"delayMs", 300}});
        st->replay(row);
        QCOMPARE(st->message(), QStringLiteral("A preparar o replay…"));
        QVERIFY(pushed.wait(5000));
        QCOMPARE(st->message(), QString());
        QCOMPARE(pushed.first().at(0).toString(), QStringLiteral("PlayerScreen"));
        const QVariantMap props = pushed.first().at(1).toMap();
        QCOMPARE(props["title"].toString(), QStringLiteral("Lusa 1 · ") + e.title);
        QVERIFY(props["url"].toString().contains("/media/timeshift/1001.mp4?start=" + e.catchupStart()));
        QCOMPARE(props["live"].toBool(), true);
        QCOMPARE(props["replay"].toBool(), true); // it ends by itself: no failure when it does
        QCOMPARE(props["inline"].toBool(), false);
        QVERIFY(!props.contains("itemId"));
        // The desktop's media controls tell the programme from its channel.
        QCOMPARE(props["channelName"].toString(), QStringLiteral("Lusa 1"));
        QCOMPARE(props["programme"].toString(), e.title);
        QVERIFY(props["art"].toString().startsWith("https://"));

        // Asked exactly as the timeshift address wants it.
        const auto sent = sim.requests("/api/v1/stream");
        QCOMPARE(sent.size(), 1);
        const QUrlQuery q(sent.first().toObject()["query"].toString());
        QCOMPARE(q.queryItemValue("type"), QStringLiteral("timeshift"));
        QCOMPARE(q.queryItemValue("id"), QStringLiteral("1001"));
        QVERIFY(sent.first().toObject()["query"].toString().contains(
            "start=" + QString(e.catchupStart()).replace(':', "%3A") + "&"));
        QCOMPARE(q.queryItemValue("duration").toLongLong(), (e.stopTs - e.startTs) / 60);
    }

    // The panel refuses, or the programme cannot be asked for at all: the message says so and
    // no page opens. A second replay replaces the first one's message.
    void replayRefused() {
        Navigator nav;
        QSignalSpy pushed(&nav, &Navigator::pushed);
        auto st = opened(&nav);
        const int row = rowWithReplay(*st);
        QVERIFY(row >= 0);
        sim.override({{"path", "/api/v1/stream"}, {"status", 404}, {"delayMs", 200}});
        st->replay(row);
        st->replay(row);
        QCOMPARE(st->message(), QStringLiteral("A preparar o replay…"));
        QTRY_COMPARE_WITH_TIMEOUT(st->message(), QStringLiteral("Replay indisponível para este programa."),
                                  5000);
        QTest::qWait(300); // the second answer too
        QCOMPARE(st->message(), QStringLiteral("Replay indisponível para este programa."));
        QCOMPARE(pushed.size(), 0);
        QCOMPARE(sim.requests("/api/v1/stream").size(), 2);
        // The bar goes away by itself.
        QTRY_COMPARE_WITH_TIMEOUT(st->message(), QString(), GuideSectionState::kMessageMs + 2000);
    }

    // "Guia do canal" hands the sheet the stage's channel and the guide it holds, without replay.
    void channelGuideSheet() {
        auto live = std::make_unique<DiretoState>();
        ChannelGuideState sheet;
        QSignalSpy opened(&sheet, &ChannelGuideState::opened);
        sheet.setSource(live.get());
        run(live->start());
        QTRY_VERIFY_WITH_TIMEOUT(!live->guideDay().isEmpty(), 5000);
        live->showChannelGuide();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(sheet.channelQml()["name"].toString(), QStringLiteral("Lusa 1"));
        QCOMPARE(sheet.rows()->entries(), live->guideDay());
        for (int i = 0; i < sheet.rows()->rowCount(); ++i)
            QVERIFY(!sheet.rows()->replayAt(i));
        int guides = 0; // the stage's own: none for the sheet
        for (const auto& r : sim.requests("/api/v1/xt"))
            guides += r.toObject()["query"].toString().contains("get_simple_data_table");
        QCOMPARE(guides, 1);
    }
};

QTEST_MAIN(TestGuideSection)
#include "test_guide_section.moc"
