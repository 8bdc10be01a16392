// The player screen's state with real libmpv (no video or audio output) on the simulator's
// streams: the opening sequence and its order, the tunnel's proxy, resume positions, the
// volume kept on close, error events, and the stage stopped by a full-page player.
#include "client.h"
#include "core/statefile.h"
#include "panel/gateway.h"
#include "panel_sim.h"
#include "player/mpv_names.h"
#include "player/mpv_player.h"
#include "player/player_screen.h"
#include "services.h"
#include "services/palco.h"
#include "services/som.h"
#include "services/track_language.h"
#include "vpn/win_vpn.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

namespace {

const QString kSn = "WIN-0123-4567-89AB";

QJsonObject body(const QJsonValue& r) {
    return QJsonDocument::fromJson(r.toObject()["body"].toString().toUtf8()).object();
}

} // namespace

class TestPlayer : public QObject {
    Q_OBJECT
    PanelSim sim;
    QTemporaryDir tmp;
    int milestone = 0; // events recorded before the case began

    QString media(const QString& p) const { return sim.baseUrl() + "/media/" + p; }

    // The events of this case, as {type, data}.
    QList<QPair<QString, QJsonObject>> events() {
        QList<QPair<QString, QJsonObject>> out;
        const QJsonArray all = sim.requests("/api/v1/event");
        for (qsizetype i = milestone; i < all.size(); ++i) {
            const QJsonObject b = body(all[i]);
            out.append({b["type"].toString(), b["data"].toObject()});
        }
        return out;
    }
    QList<QJsonObject> events(const QString& kind) {
        QList<QJsonObject> out;
        for (const auto& [t, d] : events())
            if (t == kind) out << d;
        return out;
    }

    std::unique_ptr<PlayerScreenState> screenRoot(const QString& url, bool live, const QString& id = {},
                                                  bool inlineMode = false) {
        auto s = std::make_unique<PlayerScreenState>();
        s->setTitle(live ? "Canal de Teste" : "Filme de Teste");
        s->setUrl(url);
        s->setLive(live);
        s->setItemId(id);
        s->setInlineMode(inlineMode);
        return s;
    }

    // Starts the screen and waits for its opening sequence to finish.
    static bool open(PlayerScreenState& s) {
        QSignalSpy end(&s, &PlayerScreenState::open);
        s.launch();
        return end.wait(30000);
    }

  private slots:
    void initTestCase() {
        QVERIFY(sim.start());
        QVERIFY(QFile::exists(TELUMA_TUNNEL_STANDIN));
        qputenv("TELUMA_TUNNEL_PROGRAM", TELUMA_TUNNEL_STANDIN);
        useSimulator(sim, tmp.path());
        qputenv("TELUMA_TUNNEL_LOG", (tmp.path() + "/tunnel.log").toUtf8());
        MpvPlayer::extraOptions = {{mpvprop::kVo, "null"}, {mpvprop::kAo, "null"}};
    }

    void init() {
        QVERIFY(sim.reset());
        resetAllServices();
        QFile::remove(statefile::path("som.json"));
        QVERIFY(signIn(sim));
        milestone = int(sim.requests("/api/v1/event").size());
    }

    void cleanup() {
        run(WinVpn::down());
        resetAllServices();
        // Every core is gone shortly after its screen.
        QTRY_COMPARE_WITH_TIMEOUT(MpvPlayer::liveCores(), 0, 10000);
    }

    void liveOpensInOrder() {
        auto s = screenRoot(media("live/1001.m3u8"), true, {}, true);
        QVERIFY(open(*s));
        QCOMPARE(s->steps(), (QStringList{"hwdec", "volume", "subscriptions", "open", "play", "deinterlace",
                                          "vf_check"}));
        QVERIFY(s->player()->loaded());
        QVERIFY(!s->player()->failed());
        QCOMPARE(s->player()->volume(), Som::kDefaultVol);

        // Events go out without waiting for the panel, each on its own request: they may reach
        // it in either order (the steps above give the order they were sent in).
        QTRY_COMPARE(events().size(), 2);
        auto ev = events();
        std::sort(ev.begin(), ev.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        QCOMPARE(ev[0].first, QString("play"));
        QCOMPARE(ev[0].second["title"].toString(), QString("Canal de Teste"));
        QCOMPARE(ev[0].second["viaVpn"], QJsonValue(false));
        QCOMPARE(ev[1].first, QString("vf_check"));
        QVERIFY(!ev[1].second["vf"].toString().isEmpty());

        // Played directly, verified against the configured CA, with no proxy.
        QCOMPARE(run(s->player()->read(mpvprop::kHttpProxy)).text, QString());
        QCOMPARE(run(s->player()->read(mpvprop::kTlsVerify)).text, QString("yes"));
        QCOMPARE(run(s->player()->read(mpvprop::kDeinterlace)).text, QString("yes"));
        QVERIFY(!sim.requests("/media/live/1001.m3u8").isEmpty());
        // A live stream never asks for or keeps a resume position.
        s.reset();
        QCOMPARE(sim.requests("/api/v1/resume").size(), 0);
    }

    void liveIgnoresAnId() {
        auto s = screenRoot(media("live/1002.m3u8"), true, "1002");
        QVERIFY(open(*s));
        QVERIFY(!s->steps().contains("resume"));
        QVERIFY(!s->resumeActive());
        s.reset();
        QCOMPARE(sim.requests("/api/v1/resume").size(), 0);
    }

    void resumeThresholds_data() {
        QTest::addColumn<int>("saved");
        QTest::addColumn<bool>("resume");
        QTest::newRow("10 000 ms starts at 0") << 10000 << false;
        QTest::newRow("10 001 ms resumes") << 10001 << true;
    }
    void resumeThresholds() {
        QFETCH(int, saved);
        QFETCH(bool, resume);
        sim.override(
            {{"path", "/api/v1/resume"}, {"times", 1}, {"body", QString("{\"positionMs\":%1}").arg(saved)}});
        auto s = screenRoot(media("vod/20001.mp4"), false, "20001");
        QVERIFY(open(*s));
        QCOMPARE(s->steps(), (QStringList{"volume", "subscriptions", "open", "play", "resume"}));
        QVERIFY(s->resumeActive());
        QCOMPARE(sim.requests("/api/v1/resume")[0].toObject()["method"].toString(), QString("GET"));
        QTRY_VERIFY_WITH_TIMEOUT(s->player()->exactPosition() > 0.5, 15000);
        if (resume)
            QVERIFY2(s->player()->exactPosition() >= 10.0,
                     qPrintable(QString::number(s->player()->exactPosition())));
        else
            QVERIFY2(s->player()->exactPosition() < 5.0,
                     qPrintable(QString::number(s->player()->exactPosition())));
    }

    // Saves every period while playing, and once more when the screen closes.
    void resumeSavesAndFinalSave() {
        PlayerScreenState::resumePeriodMs = 500;
        auto s = screenRoot(media("vod/20002.mp4"), false, "20002");
        QVERIFY(open(*s));
        auto savedList = [&] {
            QList<QJsonObject> out;
            for (const auto& r : sim.requests("/api/v1/resume"))
                if (r.toObject()["method"].toString() == "POST") out << body(r);
            return out;
        };
        QTRY_VERIFY_WITH_TIMEOUT(savedList().size() >= 2, 10000);
        const QJsonObject g = savedList().last();
        QVERIFY(g["id"].toString().endsWith(":20002"));
        QVERIFY(g["positionMs"].toInteger() > 0);
        QVERIFY(qAbs(g["durationMs"].toInteger() - 180000) < 2000);

        QTRY_VERIFY_WITH_TIMEOUT(s->player()->exactPosition() > 2.0, 10000);
        const auto before = savedList().size();
        const qint64 pos = qint64(s->player()->exactPosition() * 1000);
        s.reset();
        // The final save is the last one; on a slow machine a periodic save may still land
        // between the count above and the close.
        QTRY_VERIFY_WITH_TIMEOUT(
            savedList().size() >= before + 1 && savedList().last()["positionMs"].toInteger() >= pos, 5000);
    }

    // The tunnel in use: the proxy is set before the stream opens and the stream crosses it.
    void vpnInUseSetsTheProxy() {
        WinVpn::timing.probeInterval = 100;
        sim.setVpn({{"voucher", "V1"}});
        Gateway::sn = kSn;
        QFile::remove(tmp.path() + "/tunnel.log");
        QCOMPARE(run(WinVpn::up(kSn, "V1")), std::nullopt);
        QVERIFY(WinVpn::inUse());

        auto s = screenRoot(media("live/1003.m3u8"), true);
        QVERIFY(open(*s));
        QCOMPARE(s->steps().mid(0, 2), (QStringList{"http-proxy", "hwdec"}));
        QCOMPARE(run(s->player()->read(mpvprop::kHttpProxy)).text, PlayerScreenState::kProxy);
        QTRY_COMPARE(events("play").size(), 1);
        QCOMPARE(events("play").value(0)["viaVpn"], QJsonValue(true));
        const QByteArray log = readFile(tmp.path() + "/tunnel.log");
        QVERIFY2(log.contains("CONNECT " + QUrl(sim.baseUrl()).authority().toUtf8()), log);
        // Closing the player leaves the tunnel up for the next stream.
        s.reset();
        QVERIFY(WinVpn::inUse());
    }

    // Wanted but not ready: up to the tunnel's wait, then directly, reported as such.
    void vpnWantedNotReadyWaitsThenPlaysDirect() {
        WinVpn::wanted = true;
        auto s = screenRoot(media("live/1004.m3u8"), true);
        QElapsedTimer t;
        t.start();
        QSignalSpy steps(s.get(), &PlayerScreenState::stepsChanged);
        s->launch();
        QTRY_VERIFY_WITH_TIMEOUT(s->steps().contains("volume"), 10000);
        // Coarse timers may fire up to 5 % early.
        QVERIFY2(t.elapsed() >= WinVpn::timing.waitReady * 95 / 100,
                 qPrintable(QString::number(t.elapsed())));
        QTRY_VERIFY_WITH_TIMEOUT(s->steps().contains("vf_check"), 30000);
        QCOMPARE(s->steps().first(), QString("vpn-wait"));
        QVERIFY(!s->steps().contains("http-proxy"));
        QTRY_COMPARE(events("play").size(), 1);
        QCOMPARE(events("play").value(0)["viaVpn"], QJsonValue(false));
        WinVpn::wanted = false;
    }

    // Not wanted: no wait at all.
    void noVpnNoWait() {
        auto s = screenRoot(media("live/1001.m3u8"), true);
        s->launch();
        QTRY_VERIFY_WITH_TIMEOUT(s->steps().contains("volume"), 2000); // well under the 3 s wait
        QVERIFY(!s->steps().contains("vpn-wait"));
    }

    // A volume change still in its debounce is written when the screen closes.
    void volumeWrittenOnClose() {
        auto s = screenRoot(media("vod/20003.mp4"), false);
        QVERIFY(open(*s));
        QVERIFY(!QFile::exists(statefile::path("som.json")));
        s->player()->changeVolume(35);
        QTRY_VERIFY(Som::pending());
        QCOMPARE(Som::vol, 35.0);
        QTest::qWait(200);
        QVERIFY(!QFile::exists(statefile::path("som.json")));
        s.reset();
        QVERIFY(!Som::pending());
        Som::vol = 0;
        Som::carregar();
        QCOMPARE(Som::vol, 35.0);
        // The next player starts at the saved volume.
        auto s2 = screenRoot(media("vod/20003.mp4"), false);
        QVERIFY(open(*s2));
        QCOMPARE(run(s2->player()->read(mpvprop::kVolume)).text.toDouble(), 35.0);
    }

    void errorsAreReported() {
        auto s = screenRoot(media("vod/nao-existe.mp4"), false);
        QSignalSpy reported(s->player(), &MpvPlayer::errorReported);
        QVERIFY(open(*s)); // a stream that fails still completes the sequence
        QVERIFY(s->player()->failed());
        // A failed open reports each of mpv's messages ("Failed to open …", "loading failed"),
        // each one event; all of them have reached the panel before the count below is taken.
        QVERIFY(reported.count() >= 1);
        QTRY_COMPARE_WITH_TIMEOUT(int(events("player_error").size()), int(reported.count()), 5000);
        const QJsonObject e = events("player_error").first();
        QCOMPARE(e["title"].toString(), QString("Filme de Teste"));
        QCOMPARE(e["live"], QJsonValue(false));
        QVERIFY(!e["msg"].toString().isEmpty());

        // A long message goes out as its first 300 characters.
        const int before = int(reported.count());
        emit s->player()->errorReported(QString(1000, QChar('x')));
        QTRY_COMPARE(events("player_error").size(), before + 1);
        QCOMPARE(events("player_error").last()["msg"].toString(), QString(300, QChar('x')));
    }

    // The playback state from a new player to where its stream leads, through the states a
    // page shows: a spinner while Loading, the failure message once Failed.
    void playbackStateFollowsTheStream_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<MpvPlayer::PlaybackState>("end");
        QTest::newRow("good stream plays") << "vod/20004.mp4" << MpvPlayer::PlaybackState::Playing;
        QTest::newRow("missing stream fails") << "vod/nao-existe.mp4" << MpvPlayer::PlaybackState::Failed;
    }
    void playbackStateFollowsTheStream() {
        QFETCH(QString, path);
        QFETCH(MpvPlayer::PlaybackState, end);
        using S = MpvPlayer::PlaybackState;
        auto s = screenRoot(media(path), false);
        MpvPlayer* l = s->player();
        QCOMPARE(l->playbackState(), S::Loading);
        QVERIFY(l->loading());
        QList<S> seen;
        connect(l, &MpvPlayer::playbackStateChanged, this, [&] { seen << l->playbackState(); });
        s->launch();
        QTRY_COMPARE_WITH_TIMEOUT(l->playbackState(), end, 15000);
        QVERIFY(!seen.contains(S::Idle));
        QCOMPARE(seen.contains(S::Playing), end == S::Playing);
        // The boolean views follow the one state.
        QCOMPARE(l->playing(), end == S::Playing);
        QCOMPARE(l->failed(), end == S::Failed);
        QVERIFY(!l->loading());
        if (end != S::Playing) return;

        // Pausing a playing stream, and playing it again.
        l->setPause(true);
        QTRY_COMPARE(l->playbackState(), S::Paused);
        QVERIFY(!l->playing() && !l->loading() && !l->failed());
        l->setPause(false);
        QTRY_COMPARE(l->playbackState(), S::Playing);
        // Stopped without an error: nothing loaded, nothing failed.
        run(l->command({mpvcmd::kStop}));
        QTRY_COMPARE(l->playbackState(), S::Idle);
        QVERIFY(!l->playing() && !l->loading() && !l->failed());
    }

    // Every kind of stream the panel serves starts, with what it carries: the live kinds (a
    // catch-up replay opens as one) probe only half a second before they play, which must still
    // find every track of a stream, a sound-only station's included.
    void everyKindStarts_data() {
        QTest::addColumn<QString>("path"); // under /media/; "radio" for the panel's first station
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("video");
        QTest::addColumn<int>("audio");
        QTest::addColumn<int>("subtitles");
        QTest::newRow("live HLS") << "live/1001.m3u8" << true << true << 1 << 0;
        QTest::newRow("live MPEG-TS") << "live/1040.ts" << true << true << 1 << 0;
        QTest::newRow("live MPEG-TS, two sound tracks and a DVB subtitle")
            << "live/1041.ts" << true << true << 2 << 1;
        QTest::newRow("radio station, sound only (HLS)") << "radio" << true << false << 1 << 0;
        QTest::newRow("catch-up replay") << "timeshift/1001.mp4" << true << true << 1 << 0;
        QTest::newRow("film") << "vod/20001.mp4" << false << true << 1 << 0;
    }
    void everyKindStarts() {
        QFETCH(QString, path);
        QFETCH(bool, live);
        QFETCH(bool, video);
        QFETCH(int, audio);
        QFETCH(int, subtitles);
        QString url = media(path);
        if (path == "radio") {
            const auto stations = QCoro::waitFor(Gateway::radio());
            QVERIFY(stations.isOk() && !stations.value->isEmpty());
            url = stations.value->first().url;
        }
        auto s = screenRoot(url, live, {}, live);
        QVERIFY(open(*s));
        MpvPlayer* l = s->player();
        QTRY_VERIFY_WITH_TIMEOUT(l->playing(), 20000);
        if (live) QCOMPARE(run(l->read(mpvprop::kLavfAnalyzeDuration)).text.toDouble(), 0.5);
        const double from = l->exactPosition();
        QTRY_VERIFY_WITH_TIMEOUT(l->exactPosition() > from + 1, 10000);
        QTRY_COMPARE(l->audioTracks().size(), audio);
        QCOMPARE(l->subtitleTracks().size(), subtitles + 1); // after "Sem legendas"
        QCOMPARE(!run(l->read("current-tracks/video/codec")).text.isEmpty(), video);
        QVERIFY(!l->failed());
    }

    // A zap opens the next stream in the remembered languages from its first packet: not in the
    // track the menu picked by number on the channel before (mpv keeps that number for every
    // later file), and "no subtitles" shows none even for a moment.
    void zapOpensInTheRememberedLanguages() {
        TrackLanguage::reset();
        MpvPlayer p;
        QVERIFY(QCoro::waitFor(p.open(media("live/1041.ts"))));
        QTRY_COMPARE(p.audioTracks().size(), 2);
        p.selectAudio(2); // English, by its number
        p.selectSubtitle(1);
        // Both choices reported before the new stream is watched: a late report of the old
        // stream's subtitle would read as the new one's.
        QTRY_VERIFY(p.audioTracks()[1].toMap().value("selected").toBool() && p.subtitleTracks().size() > 1 &&
                    p.subtitleTracks()[1].toMap().value("selected").toBool());
        QCOMPARE(TrackLanguage::audio, QString("eng"));
        // Chosen on another page since: Portuguese sound, no subtitles.
        TrackLanguage::setAudio("por");
        TrackLanguage::setNoSubtitles();
        QStringList seen; // every selection the new stream reports
        connect(&p, &MpvPlayer::tracksChanged, this, [&] {
            QString sound, subtitle;
            for (const QVariant& t : p.audioTracks())
                if (t.toMap().value("selected").toBool()) sound = t.toMap().value("label").toString();
            for (const QVariant& t : p.subtitleTracks())
                if (t.toMap().value("selected").toBool()) subtitle = t.toMap().value("label").toString();
            const QString now = sound + ";" + subtitle;
            // None before the stream has chosen (or between the streams).
            if (!sound.isEmpty() && (seen.isEmpty() || seen.last() != now)) seen << now;
        });
        QVERIFY(QCoro::waitFor(p.open(media("live/1041.ts"))));
        QTRY_COMPARE(p.audioTracks().size(), 2);
        QTest::qWait(500);
        QVERIFY2(!seen.isEmpty() && seen.join("").count("Português") == seen.size() &&
                     seen.join("").count("Sem legendas") == seen.size(),
                 qPrintable(seen.join(" | ")));
        TrackLanguage::reset();
    }

    // A live stream that the server ends (and keeps closing) is opened again, never left as a
    // frozen picture, and reported once, when the reconnecting gives up; a stream with a known
    // length that plays to its end (a catch-up programme) simply ends.
    void liveStreamThatEnds() {
        QVERIFY(sim.setFault("live/1040", "close", 2000, -1));
        auto live = screenRoot(media("live/1040.ts"), true, {}, true);
        live->player()->setReconnectPolicy({250, 1000, 4000});
        QVERIFY(open(*live));
        QVERIFY(live->player()->loaded());
        QTRY_VERIFY_WITH_TIMEOUT(live->player()->reconnecting(), 15000);
        QVERIFY(!live->player()->failed());
        QTRY_VERIFY_WITH_TIMEOUT(live->player()->failed(), 40000);
        QVERIFY(!live->player()->reconnecting());
        QTRY_VERIFY_WITH_TIMEOUT(!events("player_error").isEmpty(), 5000);
        QTest::qWait(500);
        const QList<QJsonObject> errors = events("player_error");
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0]["msg"].toString().startsWith(QLatin1String(MpvPlayer::kGaveUp)),
                 qPrintable(errors[0]["msg"].toString()));
        QCOMPARE(errors[0]["live"], QJsonValue(true));
        live.reset();
        QTRY_COMPARE_WITH_TIMEOUT(MpvPlayer::liveCores(), 0, 10000);

        const int before = int(events("player_error").size());
        auto replay = screenRoot(media("timeshift/1001.mp4"), true);
        replay->setReplay(true);
        QVERIFY(open(*replay));
        MpvPlayer* l = replay->player();
        QTRY_VERIFY_WITH_TIMEOUT(l->duration() > 0 && l->seekable(), 10000);
        l->goTo(l->duration() - 1);
        // Played to its end: it rests there, paused, with nothing reported.
        QTRY_VERIFY_WITH_TIMEOUT(l->pause() && l->exactPosition() > l->duration() - 1.5, 15000);
        QTest::qWait(500);
        QVERIFY(!l->failed());
        QCOMPARE(events("player_error").size(), before);
    }

    void errorCut_data() {
        QTest::addColumn<QString>("msg");
        QTest::addColumn<int>("tamanho");
        QTest::newRow("short kept") << QString("erro") << 4;
        QTest::newRow("exactly 300") << QString(300, QChar('a')) << 300;
        QTest::newRow("1000 cut") << QString(1000, QChar('a')) << 300;
        // A character outside the basic plane straddling the cut is left out whole.
        QTest::newRow("no half character") << QString(299, QChar('a')) + QString::fromUtf8("😀") + "b" << 299;
    }
    void errorCut() {
        QFETCH(QString, msg);
        QFETCH(int, tamanho);
        QCOMPARE(PlayerScreenState::cutError(msg).size(), tamanho);
    }

    // A full page stops the stage's preview after the current frame; the stage's own player
    // does not.
    // A player closed while a step of its opening waits on mpv (a zap, a page left) ends the
    // sequence there and then: no coroutine stays suspended on the gone player, which would be
    // memory lost on every zap, and nothing after the step runs or reaches the panel.
    void closedMidOpeningLeavesNothingWaiting_data() {
        QTest::addColumn<QString>("closeAt");
        QTest::newRow("volume write") << "volume";
        QTest::newRow("stream opening") << "open";
        QTest::newRow("deinterlacing") << "deinterlace";
    }
    void closedMidOpeningLeavesNothingWaiting() {
        QFETCH(QString, closeAt);
        auto s = screenRoot(media("live/1001.m3u8"), true, {}, true);
        QSignalSpy open(s.get(), &PlayerScreenState::open);
        QStringList stepsRun;
        int waitsLeft = -1;
        QObject closer;
        // The step is announced just before its wait begins: the close is queued then, so it
        // runs while the step is waiting for mpv's answer (queued ahead of mpv's wakeup).
        connect(s.get(), &PlayerScreenState::stepsChanged, &closer, [&] {
            if (s->steps().constLast() != closeAt) return;
            QMetaObject::invokeMethod(
                &closer,
                [&] {
                    stepsRun = s->steps();
                    s.reset();
                    waitsLeft = MpvPlayer::liveWaits(); // before any later pass of the loop
                },
                Qt::QueuedConnection);
        });
        s->launch();
        QTRY_VERIFY(!s);
        QCOMPARE(stepsRun.constLast(), closeAt);
        QCOMPARE(waitsLeft, 0);
        // Only the play event of a stream that was opened goes out, and nothing after.
        const qsizetype plays = closeAt == "deinterlace" ? 1 : 0;
        QTRY_COMPARE(events("play").size(), plays);
        QTest::qWait(300);
        QCOMPARE(events("play").size(), plays);
        QCOMPARE(events("vf_check").size(), 0);
        QCOMPARE(open.size(), 0);
    }

    // A player waiting for the stream while the one holding it stops, closed in the very moment
    // that stream's end frees it: it takes nothing with it. (It took the stream as it was being
    // destroyed, and the next player to open read the freed one.)
    void closedAsTheStreamFreesTakesNothing() {
        auto holder = std::make_unique<MpvPlayer>();
        QVERIFY(QCoro::waitFor(holder->open(media("live/1001.m3u8"))));
        QCOMPARE(MpvPlayer::streamsHeld(), 1);

        auto waiting = std::make_unique<MpvPlayer>();
        bool closed = false;
        // The holder's end of file frees the stream and answers the waiting player, then
        // reports its new state: the waiting player is closed right there, before it resumes.
        connect(holder.get(), &MpvPlayer::playbackStateChanged, this, [&] {
            if (waiting && MpvPlayer::streamsHeld() == 0) {
                waiting.reset();
                closed = true;
            }
        });
        QCoro::Task<bool> opening = waiting->open(media("live/1002.m3u8")); // stops the holder
        QTRY_VERIFY(closed);
        QCOMPARE(MpvPlayer::streamsHeld(), 0);

        // The next player takes the stream as usual.
        auto next = std::make_unique<MpvPlayer>();
        QVERIFY(QCoro::waitFor(next->open(media("live/1003.m3u8"))));
        QCOMPARE(MpvPlayer::streamsHeld(), 1);
    }

    // Quick clicks on the stage: a player waiting for the stream is clicked past, and the next
    // one takes the stream as the first one's end frees it, before the waiting player looks
    // again. That player must leave the newer stream alone (it stopped it, and the last click
    // showed no picture).
    void clickedPastLeavesTheNewerStream() {
        auto holder = std::make_unique<MpvPlayer>();
        QVERIFY(QCoro::waitFor(holder->open(media("live/1001.m3u8"))));
        auto past = std::make_unique<MpvPlayer>();
        auto next = std::make_unique<MpvPlayer>();
        std::optional<QCoro::Task<bool>> nextOpening;
        connect(holder.get(), &MpvPlayer::playbackStateChanged, this, [&] {
            if (!nextOpening && MpvPlayer::streamsHeld() == 0)
                nextOpening.emplace(next->open(media("live/1003.m3u8")));
        });
        QCoro::Task<bool> pastOpening = past->open(media("live/1002.m3u8")); // stops the holder
        past->videoInWindow(false);
        QTRY_VERIFY(nextOpening);
        QVERIFY(!QCoro::waitFor(std::move(pastOpening)));
        QVERIFY(QCoro::waitFor(std::move(*nextOpening)));
        QTRY_VERIFY(next->playing());
        QTest::qWait(300);
        QVERIFY(next->playing());
        QCOMPARE(MpvPlayer::streamsHeld(), 1);
    }

    void fullPageStopsTheStage() {
        int stops = 0;
        int hookOwner = 0;
        Palco::registerHook(&hookOwner, [&] { ++stops; });
        auto inline_ = screenRoot(media("live/1001.m3u8"), true, {}, true);
        inline_->launch();
        QTest::qWait(50);
        QCOMPARE(stops, 0);
        auto page = screenRoot(media("live/1001.m3u8"), true);
        page->launch();
        QCOMPARE(stops, 0); // not inside the current frame
        QTRY_COMPARE(stops, 1);
        Palco::withdraw(&hookOwner);
    }
};

QTEST_MAIN(TestPlayer)
#include "test_player.moc"
