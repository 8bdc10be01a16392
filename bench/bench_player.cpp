// How fast a channel starts. For each round, on streams the simulator has already prepared:
//   open   — a player page created in a window until its first frame is drawn, against the
//            mpv program opening the same stream (its own log's "first video frame ... shown"
//            time, which counts from its start-up);
//   switch — the running player replaced by one for another channel (what the stage does on a
//            click) until the new first frame, against the mpv program opening that stream.
//   cold start — the program teluma_pc started on a known PC until its live stage shows the
//            first frame, against the mpv program started on the same channel until its first
//            frame (both wall time from the start of the process).
// Figures are medians over the rounds, printed as ratios against the anchor of the same run.
// Needs an X display (bench/player runs it under Xvfb) and the mpv program.
#include "client.h"
#include "panel_sim.h"
#include "player/mpv_player.h"
#include "player/mpv_video.h"

#include <algorithm>
#include <cstdio>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(TelumaPlugin)

namespace {

double mediana(QList<double> v) {
    std::sort(v.begin(), v.end());
    if (v.isEmpty()) return 0;
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

MpvVideo* videoDe(QQuickItem* raiz) {
    if (auto* v = qobject_cast<MpvVideo*>(raiz)) return v;
    for (QQuickItem* f : raiz->childItems())
        if (auto* v = videoDe(f)) return v;
    return nullptr;
}

// The mpv program's own time from its start to the first frame on screen, in ms (-1 = none).
double anchorMpv(const QString& url, const QString& ca) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("mpv", {"--no-config", "--msg-time", "--msg-level=all=v", "--vo=gpu", "--gpu-api=opengl",
                    "--gpu-context=x11egl", "--ao=null", "--hwdec=no", "--tls-verify=yes",
                    "--tls-ca-file=" + ca, "--frames=1", "--geometry=1280x720", url});
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    static const QRegularExpression linha(
        R"(\[\s*([0-9.]+)\]\s+\[cplayer\] first video frame after restart shown)");
    const auto m = linha.match(QString::fromUtf8(p.readAll()));
    return m.hasMatch() ? m.captured(1).toDouble() * 1000.0 : -1;
}

// Wall time from starting `programa` until a line of its output matches `marca`, in ms.
double ateLinha(const QString& programa, const QStringList& args, const QProcessEnvironment& env,
                const QRegularExpression& marca) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(programa, args);
    double ms = -1;
    QByteArray resto;
    while (ms < 0 && t.elapsed() < 60000 && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(100);
        resto += p.readAll();
        if (QString::fromUtf8(resto).contains(marca)) ms = t.nsecsElapsed() / 1e6;
    }
    p.kill();
    p.waitForFinished();
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    const int rondas =
        qEnvironmentVariableIntValue("BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("BENCH_ROUNDS") : 5;

    PanelSim sim;
    QTemporaryDir tmp;
    if (!sim.start()) return 1;
    // The program started below inherits this environment: same simulator, same PC.
    useSimulator(sim, tmp.path());
    if (!signIn(sim)) return 1;
    Leitor::opcoesExtra = {{"ao", "null"}};

    // Two channels per round; each is prepared by the simulator before anything is timed.
    QList<int> canais;
    for (int i = 0; i < 2 * rondas; ++i)
        canais << 1020 + i;
    for (int c : canais)
        sim.get(QString("/media/live/%1.m3u8").arg(c));
    auto url = [&](int c) { return sim.baseUrl() + QString("/media/live/%1.m3u8").arg(c); };

    QQmlEngine engine;
    engine.addImportPath("qrc:/qt/qml");
    QQmlComponent janelaC(&engine);
    janelaC.setData("import QtQuick\nWindow { width: 1280; height: 720; color: 'black'; visible: true }",
                    QUrl("qrc:/bench/Janela.qml"));
    std::unique_ptr<QQuickWindow> janela(qobject_cast<QQuickWindow*>(janelaC.create()));
    if (!janela || !QTest::qWaitForWindowExposed(janela.get())) return 1;
    QQmlComponent leitorC(&engine);
    leitorC.setData("import QtQuick\nimport Teluma\n"
                    "PlayerScreen { anchors.fill: parent; inline: true; live: true; title: 'Canal' }",
                    QUrl("qrc:/bench/Leitor.qml"));

    // Creates a player for `u` in the window and returns the ms until its first frame.
    QQuickItem* atual = nullptr;
    auto abrir = [&](const QString& u, bool trocar) -> double {
        QElapsedTimer t;
        t.start();
        if (trocar && atual) {
            delete atual;
            atual = nullptr;
        }
        auto* item = qobject_cast<QQuickItem*>(leitorC.beginCreate(engine.rootContext()));
        item->setProperty("url", u);
        item->setParentItem(janela->contentItem());
        leitorC.completeCreate();
        MpvVideo* v = videoDe(item);
        QSignalSpy primeira(v, &MpvVideo::primeiraImagem);
        const bool ok = primeira.count() > 0 || primeira.wait(30000);
        const double ms = t.nsecsElapsed() / 1e6;
        if (!trocar && atual) delete atual;
        atual = item;
        return ok ? ms : -1;
    };

    QList<double> abrirNos, abrirMpv, trocarNos, trocarMpv;
    for (int r = 0; r < rondas; ++r) {
        const int a = canais[2 * r], b = canais[2 * r + 1];
        // The anchor runs first on odd rounds, second on even ones, so neither side always
        // meets a colder cache.
        const bool mpvPrimeiro = r % 2;
        if (mpvPrimeiro) abrirMpv << anchorMpv(url(a), sim.caFile());
        delete atual;
        atual = nullptr;
        QTest::qWait(300); // the previous core is gone
        abrirNos << abrir(url(a), false);
        if (!mpvPrimeiro) abrirMpv << anchorMpv(url(a), sim.caFile());
        QTest::qWait(1500); // playing steadily before the switch
        trocarNos << abrir(url(b), true);
        trocarMpv << anchorMpv(url(b), sim.caFile());
        std::printf("round %d: open %.0f ms (mpv %.0f ms), switch %.0f ms (mpv %.0f ms)\n", r + 1,
                    abrirNos.last(), abrirMpv.last(), trocarNos.last(), trocarMpv.last());
        std::fflush(stdout);
    }
    delete atual;
    janela.reset();

    // Cold start of the whole program on a PC the panel knows (no sign-in screen), to the
    // stage playing the first channel; the stage's stream was prepared before.
    QList<double> arranqueNos, arranqueMpv;
    const QString teluma = QCoreApplication::applicationDirPath() + "/../host/teluma_pc";
    sim.get("/media/live/1001.m3u8");
    for (int r = 0; r < rondas; ++r) {
        QTemporaryDir dados;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LOCALAPPDATA", dados.path()); // a cold start: no state from earlier rounds
        env.insert("QT_LOGGING_RULES", "teluma.leitor.info=true");
        env.insert("QT_QPA_PLATFORM", "xcb");
        sim.addDevice(Gateway::sn.value_or(QString()));
        arranqueNos << ateLinha(teluma, {}, env, QRegularExpression("primeira imagem"));
        arranqueMpv << ateLinha("mpv",
                                {"--no-config", "--msg-level=all=v", "--vo=gpu", "--gpu-api=opengl",
                                 "--gpu-context=x11egl", "--ao=null", "--hwdec=no", "--tls-verify=yes",
                                 "--tls-ca-file=" + sim.caFile(), "--geometry=1280x720", url(1001)},
                                env, QRegularExpression("first video frame after restart shown"));
        std::printf(
            "round %d: cold start to a playing stage %.0f ms (mpv program to its first frame %.0f ms)\n",
            r + 1, arranqueNos.last(), arranqueMpv.last());
        std::fflush(stdout);
    }

    const double an = mediana(abrirNos), am = mediana(abrirMpv), tn = mediana(trocarNos),
                 tm = mediana(trocarMpv);
    std::printf("\nfirst frame, new player:   %.0f ms  vs mpv program %.0f ms  ratio %.2fx  (goal <= 1.2x)\n",
                an, am, an / am);
    std::printf("first frame after switch:  %.0f ms  vs mpv program %.0f ms  ratio %.2fx  (goal <= 1.3x)\n",
                tn, tm, tn / tm);
    const double cn = mediana(arranqueNos), cm = mediana(arranqueMpv);
    std::printf("cold start to playing stage: %.0f ms  vs mpv program %.0f ms  ratio %.2fx\n", cn, cm,
                cn / cm);
    return 0;
}
