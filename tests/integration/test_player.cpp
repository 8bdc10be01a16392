// The player screen's state with real libmpv (no video or audio output) on the simulator's
// streams: the opening sequence and its order, the tunnel's proxy, resume positions, the
// volume kept on close, error events, and the stage stopped by a full-page player.
#include "client.h"
#include "panel_sim.h"
#include "player/mpv_player.h"
#include "player/player_screen.h"
#include "services.h"
#include "services/palco.h"
#include "services/som.h"
#include "vpn/win_vpn.h"

#include <memory>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kSn = "WIN-0123-4567-89AB";

QJsonObject corpo(const QJsonValue& r) {
    return QJsonDocument::fromJson(r.toObject()["body"].toString().toUtf8()).object();
}

} // namespace

class TestPlayer : public QObject {
    Q_OBJECT
    PanelSim sim;
    QTemporaryDir tmp;
    int marco = 0; // events recorded before the case began

    QString media(const QString& p) const { return sim.baseUrl() + "/media/" + p; }

    // The events of this case, as {type, data}.
    QList<QPair<QString, QJsonObject>> eventos() {
        QList<QPair<QString, QJsonObject>> out;
        const QJsonArray todos = sim.requests("/api/v1/event");
        for (qsizetype i = marco; i < todos.size(); ++i) {
            const QJsonObject b = corpo(todos[i]);
            out.append({b["type"].toString(), b["data"].toObject()});
        }
        return out;
    }
    QList<QJsonObject> eventos(const QString& tipo) {
        QList<QJsonObject> out;
        for (const auto& [t, d] : eventos())
            if (t == tipo) out << d;
        return out;
    }

    std::unique_ptr<PlayerScreenState> ecra(const QString& url, bool live, const QString& id = {},
                                            bool emLinha = false) {
        auto s = std::make_unique<PlayerScreenState>();
        s->setTitle(live ? "Canal de Teste" : "Filme de Teste");
        s->setUrl(url);
        s->setLive(live);
        s->setItemId(id);
        s->setEmLinha(emLinha);
        return s;
    }

    // Starts the screen and waits for its opening sequence to finish.
    static bool abrir(PlayerScreenState& s) {
        QSignalSpy fim(&s, &PlayerScreenState::aberto);
        s.iniciar();
        return fim.wait(30000);
    }

  private slots:
    void initTestCase() {
        QVERIFY(sim.start());
        QVERIFY(QFile::exists(TELUMA_TUNNEL_STANDIN));
        qputenv("TELUMA_TUNNEL_PROGRAM", TELUMA_TUNNEL_STANDIN);
        useSimulator(sim, tmp.path());
        qputenv("TELUMA_TUNNEL_LOG", (tmp.path() + "/tunnel.log").toUtf8());
        Leitor::opcoesExtra = {{"vo", "null"}, {"ao", "null"}};
    }

    void init() {
        QVERIFY(sim.reset());
        resetAllServices();
        QFile::remove(Som::_file());
        QVERIFY(signIn(sim));
        marco = int(sim.requests("/api/v1/event").size());
    }

    void cleanup() {
        run(WinVpn::down());
        resetAllServices();
        // Every core is gone shortly after its screen.
        QTRY_COMPARE_WITH_TIMEOUT(Leitor::nucleosVivos(), 0, 10000);
    }

    void liveOpensInOrder() {
        auto s = ecra(media("live/1001.m3u8"), true, {}, true);
        QVERIFY(abrir(*s));
        QCOMPARE(s->passos(),
                 (QStringList{"hwdec", "volume", "subscricoes", "abrir", "play", "deinterlace", "vf_check"}));
        QVERIFY(s->leitor()->carregado());
        QVERIFY(!s->leitor()->falhou());
        QCOMPARE(s->leitor()->volume(), Som::kDefaultVol);

        // Events go out without waiting for the panel.
        QTRY_COMPARE(eventos().size(), 2);
        const auto ev = eventos();
        QCOMPARE(ev[0].first, QString("play"));
        QCOMPARE(ev[0].second["title"].toString(), QString("Canal de Teste"));
        QCOMPARE(ev[0].second["viaVpn"], QJsonValue(false));
        QCOMPARE(ev[1].first, QString("vf_check"));
        QVERIFY(!ev[1].second["vf"].toString().isEmpty());

        // Played directly, verified against the configured CA, with no proxy.
        QCOMPARE(run(s->leitor()->ler("http-proxy")).texto, QString());
        QCOMPARE(run(s->leitor()->ler("tls-verify")).texto, QString("yes"));
        QCOMPARE(run(s->leitor()->ler("deinterlace")).texto, QString("yes"));
        QVERIFY(!sim.requests("/media/live/1001.m3u8").isEmpty());
        // A live stream never asks for or keeps a resume position.
        s.reset();
        QCOMPARE(sim.requests("/api/v1/resume").size(), 0);
    }

    void liveIgnoresAnId() {
        auto s = ecra(media("live/1002.m3u8"), true, "1002");
        QVERIFY(abrir(*s));
        QVERIFY(!s->passos().contains("retoma"));
        QVERIFY(!s->retomaAtiva());
        s.reset();
        QCOMPARE(sim.requests("/api/v1/resume").size(), 0);
    }

    void resumeThresholds_data() {
        QTest::addColumn<int>("guardado");
        QTest::addColumn<bool>("retoma");
        QTest::newRow("10 000 ms starts at 0") << 10000 << false;
        QTest::newRow("10 001 ms resumes") << 10001 << true;
    }
    void resumeThresholds() {
        QFETCH(int, guardado);
        QFETCH(bool, retoma);
        sim.override({{"path", "/api/v1/resume"},
                      {"times", 1},
                      {"body", QString("{\"positionMs\":%1}").arg(guardado)}});
        auto s = ecra(media("vod/20001.mp4"), false, "20001");
        QVERIFY(abrir(*s));
        QCOMPARE(s->passos(), (QStringList{"volume", "subscricoes", "abrir", "play", "retoma"}));
        QVERIFY(s->retomaAtiva());
        QCOMPARE(sim.requests("/api/v1/resume")[0].toObject()["method"].toString(), QString("GET"));
        QTRY_VERIFY_WITH_TIMEOUT(s->leitor()->posicaoExata() > 0.5, 15000);
        if (retoma)
            QVERIFY2(s->leitor()->posicaoExata() >= 10.0,
                     qPrintable(QString::number(s->leitor()->posicaoExata())));
        else
            QVERIFY2(s->leitor()->posicaoExata() < 5.0,
                     qPrintable(QString::number(s->leitor()->posicaoExata())));
    }

    // Saves every period while playing, and once more when the screen closes.
    void resumeSavesAndFinalSave() {
        PlayerScreenState::periodoRetomaMs = 500;
        auto s = ecra(media("vod/20002.mp4"), false, "20002");
        QVERIFY(abrir(*s));
        auto guardados = [&] {
            QList<QJsonObject> out;
            for (const auto& r : sim.requests("/api/v1/resume"))
                if (r.toObject()["method"].toString() == "POST") out << corpo(r);
            return out;
        };
        QTRY_VERIFY_WITH_TIMEOUT(guardados().size() >= 2, 10000);
        const QJsonObject g = guardados().last();
        QVERIFY(g["id"].toString().endsWith(":20002"));
        QVERIFY(g["positionMs"].toInteger() > 0);
        QVERIFY(qAbs(g["durationMs"].toInteger() - 180000) < 2000);

        QTRY_VERIFY_WITH_TIMEOUT(s->leitor()->posicaoExata() > 2.0, 10000);
        const auto antes = guardados().size();
        const qint64 pos = qint64(s->leitor()->posicaoExata() * 1000);
        s.reset();
        QTRY_COMPARE_WITH_TIMEOUT(guardados().size(), antes + 1, 5000);
        QVERIFY(guardados().last()["positionMs"].toInteger() >= pos);
    }

    // The tunnel in use: the proxy is set before the stream opens and the stream crosses it.
    void vpnInUseSetsTheProxy() {
        WinVpn::timing.probeInterval = 100;
        sim.setVpn({{"voucher", "V1"}});
        Gateway::sn = kSn;
        QFile::remove(tmp.path() + "/tunnel.log");
        QCOMPARE(run(WinVpn::up(kSn, "V1")), std::nullopt);
        QVERIFY(WinVpn::inUse());

        auto s = ecra(media("live/1003.m3u8"), true);
        QVERIFY(abrir(*s));
        QCOMPARE(s->passos().mid(0, 2), (QStringList{"http-proxy", "hwdec"}));
        QCOMPARE(run(s->leitor()->ler("http-proxy")).texto, PlayerScreenState::kProxy);
        QTRY_COMPARE(eventos("play").size(), 1);
        QCOMPARE(eventos("play").value(0)["viaVpn"], QJsonValue(true));
        const QByteArray log = readFile(tmp.path() + "/tunnel.log");
        QVERIFY2(log.contains("CONNECT " + QUrl(sim.baseUrl()).authority().toUtf8()), log);
        // Closing the player leaves the tunnel up for the next stream.
        s.reset();
        QVERIFY(WinVpn::inUse());
    }

    // Wanted but not ready: up to the tunnel's wait, then directly, reported as such.
    void vpnWantedNotReadyWaitsThenPlaysDirect() {
        WinVpn::wanted = true;
        auto s = ecra(media("live/1004.m3u8"), true);
        QElapsedTimer t;
        t.start();
        QSignalSpy passos(s.get(), &PlayerScreenState::passosChanged);
        s->iniciar();
        QTRY_VERIFY_WITH_TIMEOUT(s->passos().contains("volume"), 10000);
        // Coarse timers may fire up to 5 % early.
        QVERIFY2(t.elapsed() >= WinVpn::timing.waitReady * 95 / 100,
                 qPrintable(QString::number(t.elapsed())));
        QTRY_VERIFY_WITH_TIMEOUT(s->passos().contains("vf_check"), 30000);
        QCOMPARE(s->passos().first(), QString("espera-vpn"));
        QVERIFY(!s->passos().contains("http-proxy"));
        QTRY_COMPARE(eventos("play").size(), 1);
        QCOMPARE(eventos("play").value(0)["viaVpn"], QJsonValue(false));
        WinVpn::wanted = false;
    }

    // Not wanted: no wait at all.
    void noVpnNoWait() {
        auto s = ecra(media("live/1001.m3u8"), true);
        s->iniciar();
        QTRY_VERIFY_WITH_TIMEOUT(s->passos().contains("volume"), 2000); // well under the 3 s wait
        QVERIFY(!s->passos().contains("espera-vpn"));
    }

    // A volume change still in its debounce is written when the screen closes.
    void volumeWrittenOnClose() {
        auto s = ecra(media("vod/20003.mp4"), false);
        QVERIFY(abrir(*s));
        QVERIFY(!QFile::exists(Som::_file()));
        s->leitor()->alterarVolume(35);
        QTRY_VERIFY(Som::pendente());
        QCOMPARE(Som::vol, 35.0);
        QTest::qWait(200);
        QVERIFY(!QFile::exists(Som::_file()));
        s.reset();
        QVERIFY(!Som::pendente());
        Som::vol = 0;
        Som::carregar();
        QCOMPARE(Som::vol, 35.0);
        // The next player starts at the saved volume.
        auto s2 = ecra(media("vod/20003.mp4"), false);
        QVERIFY(abrir(*s2));
        QCOMPARE(run(s2->leitor()->ler("volume")).texto.toDouble(), 35.0);
    }

    void errorsAreReported() {
        auto s = ecra(media("vod/nao-existe.mp4"), false);
        QVERIFY(abrir(*s)); // a stream that fails still completes the sequence
        QVERIFY(s->leitor()->falhou());
        QTRY_VERIFY_WITH_TIMEOUT(!eventos("player_error").isEmpty(), 5000);
        const QJsonObject e = eventos("player_error").first();
        QCOMPARE(e["title"].toString(), QString("Filme de Teste"));
        QCOMPARE(e["live"], QJsonValue(false));
        QVERIFY(!e["msg"].toString().isEmpty());

        // A long message goes out as its first 300 characters.
        const int antes = int(eventos("player_error").size());
        emit s->leitor()->erro(QString(1000, QChar('x')));
        QTRY_COMPARE(eventos("player_error").size(), antes + 1);
        QCOMPARE(eventos("player_error").last()["msg"].toString(), QString(300, QChar('x')));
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
        QCOMPARE(PlayerScreenState::cortarErro(msg).size(), tamanho);
    }

    // A full page stops the stage's preview after the current frame; the stage's own player
    // does not.
    void fullPageStopsTheStage() {
        int paragens = 0;
        int dono = 0;
        Palco::registar(&dono, [&] { ++paragens; });
        auto inline_ = ecra(media("live/1001.m3u8"), true, {}, true);
        inline_->iniciar();
        QTest::qWait(50);
        QCOMPARE(paragens, 0);
        auto pagina = ecra(media("live/1001.m3u8"), true);
        pagina->iniciar();
        QCOMPARE(paragens, 0); // not inside the current frame
        QTRY_COMPARE(paragens, 1);
        Palco::retirar(&dono);
    }
};

QTEST_MAIN(TestPlayer)
#include "test_player.moc"
