// The "Rádio" section's state against the simulator: the stations of the radio categories,
// once each, the count, a service without radio, the indicator that stays when the categories
// fail, and a station opened in the full-page player as a non-live item keyed by its id.
#include "client.h"
#include "panel/gateway.h"
#include "panel_sim.h"
#include "screens/radio_section.h"
#include "services.h"
#include "shell/navigator.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

class TestRadioSection : public SignedInFixture {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(startSignedIn()); }
    void init() { restoreSession(); }

    // 12 stations in "Rádios Portugal", 12 in "Antena FM" plus one of the first listed again.
    void stationsOnce() {
        RadioSectionState st;
        QCOMPARE(st.count(), QStringLiteral("0 estações"));
        run(st.start());
        QVERIFY(!st.loading());
        QCOMPARE(st.count(), QStringLiteral("24 estações"));
        const auto& all = st.stations()->channels();
        QCOMPARE(all.first().id, QStringLiteral("1133"));
        QCOMPARE(all.last().id, QStringLiteral("1156"));
        QStringList ids;
        for (const XtItem& s : all)
            ids << s.id;
        ids.removeDuplicates();
        QCOMPARE(ids.size(), 24);
    }

    void noRadioCategories() {
        sim.override({{"path", "/api/v1/xt"},
                      {"action", "get_live_categories"},
                      {"body", R"([{"category_id":1,"category_name":"Generalistas"},
                                   {"category_id":2,"category_name":"FMX Música"}])"}});
        RadioSectionState st;
        run(st.start());
        QVERIFY(!st.loading());
        QCOMPARE(st.count(), QStringLiteral("0 estações"));
    }

    void categoriesFailKeepTheIndicator() {
        sim.override({{"path", "/api/v1/xt"}, {"action", "get_live_categories"}, {"status", 503}});
        RadioSectionState st;
        run(st.start());
        QVERIFY(st.loading());
    }

    // Not live, keyed by the station's id (its resume position); a station without address
    // does nothing.
    void playing() {
        sim.override({{"path", "/api/v1/xt"},
                      {"action", "get_live_streams"},
                      {"query", "category_id=13"},
                      {"body", "[{\"stream_id\":9,\"name\":\"Muda\"},"
                               "{\"stream_id\":10,\"name\":\"Onda FM\",\"tl_url\":\"https://x/10.m3u8\"}]"}});
        Navigator nav;
        QSignalSpy pushed(&nav, &Navigator::pushed);
        RadioSectionState st;
        st.setNavigator(&nav);
        run(st.start());
        const int silent = st.stations()->lineOf(QStringLiteral("9"));
        QVERIFY(silent >= 0);
        st.play(silent);
        QCOMPARE(pushed.size(), 0);
        st.play(st.stations()->lineOf(QStringLiteral("10")));
        QCOMPARE(pushed.size(), 1);
        QCOMPARE(pushed[0][0].toString(), QStringLiteral("PlayerScreen"));
        const QVariantMap p = pushed[0][1].toMap();
        QCOMPARE(p["title"].toString(), QStringLiteral("Onda FM"));
        QCOMPARE(p["url"].toString(), QStringLiteral("https://x/10.m3u8"));
        QCOMPARE(p["live"].toBool(), false);
        QCOMPARE(p["itemId"].toString(), QStringLiteral("10"));
        QCOMPARE(p["inline"].toBool(), false);
    }
};

QTEST_GUILESS_MAIN(TestRadioSection)
#include "test_radio_section.moc"
