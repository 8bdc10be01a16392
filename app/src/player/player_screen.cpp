#include "player/player_screen.h"

#include "player/keep_awake.h"
#include "player/mpv_names.h"
#include "panel/gateway.h"
#include "services/palco.h"
#include "services/som.h"
#include "vpn/win_vpn.h"

#include <QGuiApplication>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLeitor)

int PlayerScreenState::periodoRetomaMs = PlayerScreenState::kRetomaMs;

PlayerScreenState::PlayerScreenState(QObject* parent) : QObject(parent), m_leitor(std::make_unique<Leitor>()) {
    m_retoma.setTimerType(Qt::CoarseTimer);
    connect(&m_retoma, &QTimer::timeout, this, &PlayerScreenState::_guardarRetoma);
    connect(m_leitor.get(), &Leitor::playbackStateChanged, this, &PlayerScreenState::atualizarEcra);
    // A full page pauses when the application is suspended; the stage's preview does not.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (!m_emLinha && (s == Qt::ApplicationSuspended || s == Qt::ApplicationHidden))
            m_leitor->definirPausa(true);
    });
}

PlayerScreenState::~PlayerScreenState() {
    m_retoma.stop();
    if (!m_id.isEmpty() && !m_live) _guardarRetoma();
    for (const auto& c : m_subscricoes) disconnect(c);
    m_subscricoes.clear();
    Som::gravarJa();
    EcraAcordado::largar(this);
    // The tunnel is left as it is: it stays up for the next stream.
    m_leitor.reset();
}

void PlayerScreenState::passo(const QString& p) {
    m_passos << p;
    emit passosChanged();
}

void PlayerScreenState::atualizarEcra() {
    if (m_leitor->aReproduzir())
        EcraAcordado::pedir(this);
    else
        EcraAcordado::largar(this);
}

void PlayerScreenState::iniciar() {
    if (m_iniciado) return;
    m_iniciado = true;
    if (!m_emLinha) Palco::desligar();
    _abrir();
}

QString PlayerScreenState::cortarErro(const QString& msg) {
    if (msg.size() <= kMaxErro) return msg;
    int n = kMaxErro;
    if (msg.at(n - 1).isHighSurrogate()) --n;
    return msg.left(n);
}

QCoro::Task<void> PlayerScreenState::_abrir() {
    QPointer<PlayerScreenState> self(this);
    Leitor* l = m_leitor.get();

    if (WinVpn::wanted && !WinVpn::inUse()) {
        passo(QStringLiteral("espera-vpn"));
        co_await WinVpn::waitReady();
        if (!self) co_return;
    }
    bool viaProxy = false;
    if (WinVpn::inUse()) {
        passo(QStringLiteral("http-proxy"));
        const auto r = co_await l->definir(QLatin1String(mpvprop::kHttpProxy), kProxy);
        if (!self) co_return;
        viaProxy = r.ok();
    }
    if (m_live) {
        passo(QStringLiteral("hwdec"));
        co_await l->definir(QLatin1String(mpvprop::kHwdec), QStringLiteral("no"));
        if (!self) co_return;
    }
    passo(QStringLiteral("volume"));
    co_await l->definirNumero(QLatin1String(mpvprop::kVolume), Som::vol);
    if (!self) co_return;

    passo(QStringLiteral("subscricoes"));
    m_subscricoes << connect(l, &Leitor::volumeChanged, this, [](double v) { Som::guardar(v); });
    m_subscricoes << connect(l, &Leitor::erro, this, [this](const QString& msg) {
        qCWarning(lcLeitor) << "erro do leitor:" << cortarErro(msg);
        nlohmann::ordered_json d;
        d["msg"] = cortarErro(msg).toStdString();
        d["title"] = m_title.toStdString();
        d["live"] = m_live;
        Gateway::event(QStringLiteral("player_error"), d);
    });

    passo(QStringLiteral("abrir"));
    // Reported as through the tunnel only when the stream really goes through it.
    const bool viaVpn = viaProxy && WinVpn::inUse();
    co_await l->abrir(m_url);
    if (!self) co_return;

    passo(QStringLiteral("play"));
    nlohmann::ordered_json play;
    play["title"] = m_title.toStdString();
    play["viaVpn"] = viaVpn;
    Gateway::event(QStringLiteral("play"), play);

    if (!m_id.isEmpty() && !m_live) {
        passo(QStringLiteral("retoma"));
        const std::optional<qint64> pos = co_await Gateway::retomaDe(m_id);
        if (!self) co_return;
        if (pos)
            l->comando({QLatin1String(mpvcmd::kSeek), QString::number(double(*pos) / 1000.0, 'f', 3),
                        QLatin1String(mpvcmd::kSeekAbsolute)});
        m_retoma.start(periodoRetomaMs);
    }
    if (m_live) {
        passo(QStringLiteral("deinterlace"));
        co_await l->definir(QLatin1String(mpvprop::kDeinterlace), QStringLiteral("yes"));
        if (!self) co_return;
        const auto vf = co_await l->ler(QLatin1String(mpvprop::kVf));
        if (!self) co_return;
        passo(QStringLiteral("vf_check"));
        nlohmann::ordered_json d;
        d["vf"] = (!vf.ok() ? QStringLiteral("?") : vf.texto.isEmpty() ? QStringLiteral("(vazio)") : vf.texto).toStdString();
        Gateway::event(QStringLiteral("vf_check"), d);
    }
    emit aberto();
}

void PlayerScreenState::_guardarRetoma() {
    const qint64 pos = qint64(m_leitor->posicaoExata() * 1000.0);
    const qint64 dur = qint64(m_leitor->duracao() * 1000.0);
    if (pos > 0 && dur > 0) Gateway::guardarRetoma(m_id, pos, dur);
}
