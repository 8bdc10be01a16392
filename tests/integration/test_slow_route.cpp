// One panel route that answers one byte a second, far more requests on it than there are
// connections to the panel, and the live section loading and playing at the same time: nothing
// else waits for that route, its own requests get their whole deadline once they leave, and a
// short guide that never left this PC is asked again later instead of being kept as "no guide".
// Also: failures before any request reached the panel are never kept as its answer.
#include "client.h"
#include "core/statefile.h"
#include "panel/gateway.h"
#include "panel_sim.h"
#include "player/mpv_names.h"
#include "player/mpv_player.h"
#include "player/player_screen.h"
#include "screens/direto.h"
#include "services.h"
#include "services/som.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>
#include <algorithm>
#include <memory>
#include <vector>

namespace {
// Six connections per route and host; three times as many requests on the slow route.
constexpr int kHeldRequests = 18;

QString channel(int i) {
    return QString::number(1001 + i);
}

QStringList eventTypes(const QJsonArray& requests) {
    QStringList out;
    for (const QJsonValue& r : requests)
        out << QJsonDocument::fromJson(r.toObject()["body"].toString().toUtf8()).object()["type"].toString();
    return out;
}

// The stream ids of the short-guide requests the simulator received.
QSet<QString> shortGuidesAsked(const QJsonArray& requests) {
    QSet<QString> out;
    for (const QJsonValue& r : requests) {
        const QUrlQuery q(r.toObject()["query"].toString());
        if (q.queryItemValue("action") == "get_short_epg") out.insert(q.queryItemValue("stream_id"));
    }
    return out;
}
} // namespace

class TestSlowRoute : public SignedInFixture {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY(startSignedIn());
        MpvPlayer::extraOptions = {{mpvprop::kVo, "null"}, {mpvprop::kAo, "null"}};
    }

    void init() {
        restoreSession();
        QDir(statefile::dataDir()).removeRecursively();
    }

    void cleanup() {
        resetAllServices();
        QTRY_COMPARE_WITH_TIMEOUT(MpvPlayer::liveCores(), 0, 10000);
    }

    void slowRouteHoldsUpNothingElse() {
        // The short guide trickles: each of its requests fails at its deadline, 6 s after the row
        // asked. The first six leave at once; the other twelve wait for a connection until that
        // same deadline, and are never sent.
        Gateway::timeouts.shortEpg = 6000;
        QVERIFY(sim.override({{"path", "/api/v1/xt"}, {"action", "get_short_epg"}, {"trickleMs", 1000}}));

        // The channel list's rows ask for their current programmes…
        std::vector<std::unique_ptr<ChannelRowState>> rows;
        int rowsDone = 0;
        for (int i = 0; i < kHeldRequests; ++i) {
            rows.push_back(std::make_unique<ChannelRowState>());
            connect(rows.back().get(), &ChannelRowState::nowChanged, this, [&] { ++rowsDone; });
            rows.back()->setChannelId(channel(i));
        }
        // …while the section loads its categories, channels and the first channel's day guide,
        // and the stage plays it, which sends its events.
        auto live = std::make_unique<DiretoState>();
        live->launch();
        QVERIFY(QTest::qWaitFor([&] { return !live->aCarregar() && !live->guideDay().isEmpty(); }, 30000));
        auto stage = std::make_unique<PlayerScreenState>();
        stage->setTitle(live->palcoQml()["name"].toString());
        stage->setUrl(live->palcoQml()["url"].toString());
        stage->setLive(true);
        stage->setInlineMode(true);
        QSignalSpy opened(stage.get(), &PlayerScreenState::open);
        stage->launch();
        QVERIFY(opened.wait(30000));
        emit stage->player()->errorReported(QStringLiteral("falha de teste"));
        // A category click loads at once.
        live->chooseCategory(QStringLiteral("3"));
        QVERIFY(QTest::qWaitFor([&] { return !live->aCarregar() && live->channels().size() == 12; }, 30000));
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QStringList types = eventTypes(sim.requests("/api/v1/event"));
                return types.contains("play") && types.contains("vf_check") && types.contains("player_error");
            },
            30000));
        // All of that while not one row had its answer: nothing waited behind the slow route.
        QCOMPARE(rowsDone, 0);
        QCOMPARE(shortGuidesAsked(sim.requests("/api/v1/xt")).size(), 6);

        QVERIFY(QTest::qWaitFor([&] { return rowsDone == kHeldRequests; }, 10000));
        for (const auto& row : rows) {
            QVERIFY(row->start().isEmpty());
            QCOMPARE(row->info(), QStringLiteral("Sem informação"));
        }
        // Only the first six reached the panel.
        const QSet<QString> reached = shortGuidesAsked(sim.requests("/api/v1/xt"));
        QCOMPARE(reached.size(), 6);

        // The route answers again. Rows built anew for the same channels: the panel's own
        // failures stay known as "no guide", the others are asked now and show their programme.
        QVERIFY(sim.reset());
        std::vector<std::unique_ptr<ChannelRowState>> again;
        for (int i = 0; i < kHeldRequests; ++i) {
            again.push_back(std::make_unique<ChannelRowState>());
            again.back()->setChannelId(channel(i));
        }
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(again.begin(), again.end(), [](const auto& r) { return r->arrived(); }), 15000);
        const QSet<QString> askedAgain = shortGuidesAsked(sim.requests("/api/v1/xt"));
        QCOMPARE(askedAgain.size(), kHeldRequests - 6);
        for (const auto& row : again) {
            QCOMPARE(askedAgain.contains(row->channelId()), !reached.contains(row->channelId()));
            QCOMPARE(row->start().isEmpty(), reached.contains(row->channelId()));
        }
    }

    // The list scrolled while the short guide trickles: every row on screen shows its line or
    // "Sem informação" within the short guide's time-out of appearing. The newest rows are asked
    // first, and rows scrolled away before their request left never reach the panel.
    void rowsOnScreenAnswerInTime() {
        constexpr int kDeadlineMs = 4000;
        Gateway::timeouts.shortEpg = kDeadlineMs;
        QVERIFY(sim.override({{"path", "/api/v1/xt"}, {"action", "get_short_epg"}, {"trickleMs", 1000}}));
        struct Row {
            std::unique_ptr<ChannelRowState> state = std::make_unique<ChannelRowState>();
            QElapsedTimer shown;
            qint64 waitedMs = -1;
        };
        std::vector<std::unique_ptr<Row>> rows;
        const auto show = [&](int from, int to) {
            for (int i = from; i < to; ++i) {
                auto row = std::make_unique<Row>();
                Row* r = row.get();
                connect(r->state.get(), &ChannelRowState::nowChanged, this, [r] {
                    if (r->waitedMs < 0) r->waitedMs = r->shown.elapsed();
                });
                r->shown.start();
                r->state->setChannelId(channel(i));
                rows.push_back(std::move(row));
            }
        };
        show(0, 18); // the first screen: six leave, twelve wait
        QTest::qWait(1500);
        rows.erase(rows.begin(), rows.begin() + 12); // scrolled down a screen…
        show(18, 30);                                // …and these came into view
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(rows.begin(), rows.end(), [](const auto& r) { return r->waitedMs >= 0; }),
            3 * kDeadlineMs);
        qint64 longest = 0;
        for (const auto& r : rows) {
            longest = std::max(longest, r->waitedMs);
            QVERIFY(r->state->info() != QStringLiteral("A carregar…"));
        }
        qInfo("longest wait of a row on screen: %lld ms (time-out %d ms)", longest, kDeadlineMs);
        QVERIFY2(longest <= kDeadlineMs + 500, qPrintable(QString::number(longest)));
        // Rows 6 to 11 were still waiting when they left the view.
        const QSet<QString> asked = shortGuidesAsked(sim.requests("/api/v1/xt"));
        for (int i = 6; i < 12; ++i)
            QVERIFY2(!asked.contains(channel(i)), qPrintable(channel(i)));
    }

    // A panel that cannot be reached at all: no answer is kept, neither "no guide" for a channel
    // nor the fallback profile, so both are asked again once the panel is back.
    void unreachablePanelLeavesNothingKept() {
        QTcpServer closed; // a port that was free a moment ago and refuses connections now
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        Config c = Config::get();
        const Config real = c;
        c.panelUrl = QStringLiteral("https://127.0.0.1:%1").arg(port);
        Config::set(c);
        QVERIFY(!run(Gateway::nowNext(channel(0))).now.has_value());
        QCOMPARE(run(Gateway::perfilAtivo()), QStringLiteral("default"));

        Config::set(real);
        QVERIFY(sim.override({{"path", "/api/v1/config"},
                              {"body", QJsonObject{{"config", QJsonObject{{"activeId", "kids"}}}}}}));
        QVERIFY(run(Gateway::nowNext(channel(0))).now.has_value());
        QCOMPARE(run(Gateway::perfilAtivo()), QStringLiteral("kids"));
    }
};

QTEST_MAIN(TestSlowRoute)
#include "test_slow_route.moc"
