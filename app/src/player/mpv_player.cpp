#include "player/mpv_player.h"

#include "core/config.h"
#include "player/mpv_names.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <clocale>
#include <cmath>
#include <cstring>
#include <mpv/client.h>

Q_LOGGING_CATEGORY(lcLeitor, "teluma.leitor")

QList<std::pair<QString, QString>> Leitor::opcoesExtra;

namespace {

std::atomic<int> g_nucleos{0};

// Answer given to waits whose player went away before mpv replied.
constexpr int kCancelado = -1000;

void destruirNucleo(mpv_handle* h) {
    // Shutting a core down joins its threads (demuxer, audio): never on the GUI or render
    // thread, where it would cost a frame or more.
    QThreadPool::globalInstance()->start([h] {
        mpv_terminate_destroy(h);
        --g_nucleos;
    });
}

// A resumed coroutine runs from the event loop, never inside our event drain: it may close the
// very player whose events are being read.
void retomarDepois(std::coroutine_handle<> h) {
    QMetaObject::invokeMethod(
        qApp, [h] { h.resume(); }, Qt::QueuedConnection);
}

} // namespace

struct Leitor::Espera {
    std::coroutine_handle<> h;
    Resposta r;
    bool feito = false;
};

class Leitor::Aguardar {
  public:
    explicit Aguardar(std::shared_ptr<Espera> e) : m_e(std::move(e)) {}
    bool await_ready() const noexcept { return m_e->feito; }
    void await_suspend(std::coroutine_handle<> h) noexcept { m_e->h = h; }
    Resposta await_resume() const { return m_e->r; }

  private:
    std::shared_ptr<Espera> m_e;
};

int Leitor::nucleosVivos() { return g_nucleos.load(); }

Leitor::Leitor(QObject* parent) : QObject(parent) {
    // mpv refuses to start under a numeric locale other than "C". The program sets it once at
    // start, before any other thread runs (setlocale is not thread-safe); this only covers hosts
    // that did not, such as the tests.
    if (std::strcmp(std::setlocale(LC_NUMERIC, nullptr), "C") != 0) std::setlocale(LC_NUMERIC, "C");
    mpv_handle* h = mpv_create();
    if (!h) qFatal("mpv_create failed");
    ++g_nucleos;
    m_mpv = std::shared_ptr<mpv_handle>(h, destruirNucleo);

    auto opcao = [h](const char* nome, const QByteArray& valor) {
        if (mpv_set_option_string(h, nome, valor.constData()) < 0)
            qCWarning(lcLeitor) << "opção recusada:" << nome;
    };
    // A private, predictable player: no user configuration, scripts, on-screen controller or
    // downloader helpers, and no key bindings of its own (the page has its controls).
    opcao(mpvprop::kConfig, "no");
    opcao(mpvprop::kLoadScripts, "no");
    opcao(mpvprop::kOsc, "no");
    opcao(mpvprop::kYtdl, "no");
    opcao(mpvprop::kTerminal, "no");
    opcao(mpvprop::kInputDefaultBindings, "no");
    opcao(mpvprop::kInputVoKeyboard, "no");
    opcao(mpvprop::kVo, "libmpv");
    // Decoding stays mpv's default (software) unless the screen sets `hwdec`; no GPU decoder
    // interop is probed for drawing either (on PCs without one it only costs start-up time).
    opcao(mpvprop::kGpuHwdecInterop, "no");
    opcao(mpvprop::kKeepOpen, "yes");
    // Streams over HTTPS are verified like every other connection of the client.
    opcao(mpvprop::kTlsVerify, "yes");
    const QString ca = Config::get().caFile;
    if (!ca.isEmpty()) opcao(mpvprop::kTlsCaFile, ca.toUtf8());
    // Subtitles: white semi-bold 32 px text without a box, outlined by a soft black shadow,
    // centred 16 px from the sides and 24 px above the bottom.
    opcao(mpvprop::kSubFontSize, "32");
    opcao(mpvprop::kSubScaleByWindow, "no");
    opcao(mpvprop::kSubBold, "yes");
    opcao(mpvprop::kSubColor, "#FFFFFFFF");
    opcao(mpvprop::kSubBackColor, "#00000000");
    opcao(mpvprop::kSubBorderColor, "#CC000000");
    opcao(mpvprop::kSubBorderSize, "1.3");
    opcao(mpvprop::kSubShadowColor, "#CC000000");
    opcao(mpvprop::kSubShadowOffset, "1.3");
    opcao(mpvprop::kSubBlur, "0.7");
    opcao(mpvprop::kSubMarginX, "16");
    opcao(mpvprop::kSubMarginY, "24");
    opcao(mpvprop::kSubAlignX, "center");
    opcao(mpvprop::kSubSpacing, "0.4");
    for (const auto& [nome, valor] : opcoesExtra) opcao(nome.toUtf8().constData(), valor.toUtf8());

    if (mpv_initialize(h) < 0) qCWarning(lcLeitor) << "o leitor não arrancou";
    mpv_request_log_messages(h, "error");
    using mpvprop::Observed;
    for (Observed id : {Observed::Pause, Observed::Mute, Observed::TimePos, Observed::Duration,
                        Observed::Seekable, Observed::PausedForCache})
        observe(id);
    // The volume is observed from the first write on (see definirNumero), so the default of a
    // fresh core is never reported as a change of the user's volume.

    mpv_set_wakeup_callback(
        h,
        [](void* ctx) {
            // Called on mpv's threads: only post. mpv holds its wakeup lock here, and the
            // destructor clears the callback under the same lock, so `ctx` is alive.
            QMetaObject::invokeMethod(static_cast<Leitor*>(ctx), &Leitor::drenar, Qt::QueuedConnection);
        },
        this);
}

Leitor::~Leitor() {
    mpv_handle* h = m_mpv.get();
    mpv_set_wakeup_callback(h, nullptr, nullptr);
    // Silence now: the renderer may hold the core a little longer than this object lives.
    const char* parar[] = {mpvcmd::kStop, nullptr};
    mpv_command_async(h, 0, parar);
    for (auto it = m_esperas.begin(); it != m_esperas.end(); ++it) {
        const auto& e = it.value();
        e->r = {kCancelado, {}};
        e->feito = true;
        if (e->h) retomarDepois(e->h);
    }
    m_esperas.clear();
}

void Leitor::observe(mpvprop::Observed id) {
    const mpvprop::ObservedProperty& p = mpvprop::observed(id);
    mpv_observe_property(m_mpv.get(), static_cast<quint64>(p.id), p.name, p.format);
}

Leitor::Aguardar Leitor::esperar(quint64 id) {
    auto e = std::make_shared<Espera>();
    m_esperas.insert(id, e);
    return Aguardar(e);
}

void Leitor::responder(quint64 id, Resposta r) {
    auto e = m_esperas.take(id);
    if (!e) return;
    e->r = std::move(r);
    e->feito = true;
    if (e->h) retomarDepois(e->h);
}

QCoro::Task<Leitor::Resposta> Leitor::definir(QString nome, QString valor) {
    const quint64 id = ++m_proximoId;
    QByteArray n = nome.toUtf8(), v = valor.toUtf8();
    char* texto = v.data();
    const int e = mpv_set_property_async(m_mpv.get(), id, n.constData(), MPV_FORMAT_STRING, &texto);
    if (e < 0) co_return Resposta{e, {}};
    // Nothing of `this` is touched after the wait: the player may be gone by then.
    co_return co_await esperar(id);
}

QCoro::Task<Leitor::Resposta> Leitor::definirNumero(QString nome, double valor) {
    const quint64 id = ++m_proximoId;
    QByteArray n = nome.toUtf8();
    const bool volume = nome == QLatin1String(mpvprop::kVolume);
    const int e = mpv_set_property_async(m_mpv.get(), id, n.constData(), MPV_FORMAT_DOUBLE, &valor);
    if (e < 0) co_return Resposta{e, {}};
    if (volume && !m_volumeObservado) {
        m_volumeObservado = true;
        // mpv reports the current value at once when a property is first observed; by now the
        // write above is ahead of that report in mpv's queue.
        observe(mpvprop::Observed::Volume);
    }
    co_return co_await esperar(id);
}

QCoro::Task<Leitor::Resposta> Leitor::ler(QString nome) {
    const quint64 id = ++m_proximoId;
    QByteArray n = nome.toUtf8();
    const int e = mpv_get_property_async(m_mpv.get(), id, n.constData(), MPV_FORMAT_STRING);
    if (e < 0) co_return Resposta{e, {}};
    co_return co_await esperar(id);
}

QCoro::Task<Leitor::Resposta> Leitor::comando(QStringList args) {
    const quint64 id = ++m_proximoId;
    QList<QByteArray> bytes;
    std::vector<const char*> argv;
    for (const QString& a : args) bytes.append(a.toUtf8());
    for (const QByteArray& b : bytes) argv.push_back(b.constData());
    argv.push_back(nullptr);
    const int e = mpv_command_async(m_mpv.get(), id, argv.data());
    if (e < 0) co_return Resposta{e, {}};
    co_return co_await esperar(id);
}

QCoro::Task<bool> Leitor::abrir(QString url) {
    QPointer<Leitor> self(this);
    if (m_videoLigado && !m_videoPronto) {
        const quint64 id = ++m_proximoId;
        m_esperaVideo = id;
        QTimer::singleShot(kEsperaVideoMs, this, [this, id] {
            if (m_esperaVideo == id) {
                qCWarning(lcLeitor) << "sem saída de vídeo ao fim de" << kEsperaVideoMs << "ms; abre mesmo assim";
                m_esperaVideo.reset();
                responder(id, {});
            }
        });
        co_await esperar(id);
        if (!self) co_return false;
    }
    const quint64 id = ++m_proximoId;
    m_esperaCarga = id;
    auto espera = esperar(id);
    QByteArray u = url.toUtf8();
    const char* argv[] = {mpvcmd::kLoadfile, u.constData(), nullptr};
    const int e = mpv_command_async(m_mpv.get(), 0, argv);
    if (e < 0) {
        m_esperaCarga.reset();
        m_esperas.remove(id);
        emit erro(QString::fromUtf8(mpv_error_string(e)));
        co_return false;
    }
    const Resposta r = co_await espera;
    co_return r.erro == 0;
}

void Leitor::videoLigado() { m_videoLigado = true; }

void Leitor::videoPronto() {
    if (m_videoPronto) return;
    m_videoPronto = true;
    emit videoProntoChanged();
    if (m_esperaVideo) {
        const quint64 id = *m_esperaVideo;
        m_esperaVideo.reset();
        responder(id, {});
    }
}

void Leitor::drenar() {
    // Bounded: a flood of events yields to the event loop and continues in the next pass.
    for (int i = 0; i < 200; ++i) {
        mpv_event* e = mpv_wait_event(m_mpv.get(), 0);
        if (!e || e->event_id == MPV_EVENT_NONE) return;
        QPointer<Leitor> self(this);
        tratar(*e);
        if (!self) return;
    }
    QMetaObject::invokeMethod(this, &Leitor::drenar, Qt::QueuedConnection);
}

void Leitor::setEsperaDados(bool v) {
    if (m_esperaDados == v) return;
    m_esperaDados = v;
    updatePlaybackState();
}

void Leitor::updatePlaybackState() {
    PlaybackState s;
    if (m_terminado)
        s = m_falhou ? PlaybackState::Failed : PlaybackState::Idle;
    else if (!m_carregado || m_esperaDados)
        s = PlaybackState::Loading;
    else
        s = m_pausa ? PlaybackState::Paused : PlaybackState::Playing;
    if (s == m_playbackState) return;
    m_playbackState = s;
    emit playbackStateChanged();
}

void Leitor::tratar(const mpv_event& e) {
    switch (e.event_id) {
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* p = static_cast<const mpv_event_property*>(e.data);
        const bool temFlag = p->format == MPV_FORMAT_FLAG && p->data;
        const bool temNum = p->format == MPV_FORMAT_DOUBLE && p->data;
        const bool flag = temFlag && *static_cast<int*>(p->data) != 0;
        const double num = temNum ? *static_cast<double*>(p->data) : 0.0;
        switch (static_cast<mpvprop::Observed>(e.reply_userdata)) {
        case mpvprop::Observed::Pause:
            if (m_pausa != flag) {
                m_pausa = flag;
                emit pausaChanged();
                updatePlaybackState();
            }
            break;
        case mpvprop::Observed::Volume:
            if (temNum && num != m_volume) {
                m_volume = num;
                emit volumeChanged(num);
            }
            break;
        case mpvprop::Observed::Mute:
            if (m_mudo != flag) {
                m_mudo = flag;
                emit mudoChanged();
            }
            break;
        case mpvprop::Observed::TimePos: {
            m_posicaoExata = num;
            // Whole seconds, or a jump: what the clock and the bar can show.
            if (std::floor(num) != std::floor(m_posicao) || std::abs(num - m_posicao) > 1.0 || !temNum) {
                m_posicao = num;
                emit posicaoChanged();
            }
            break;
        }
        case mpvprop::Observed::Duration:
            if (num != m_duracao) {
                m_duracao = num;
                emit duracaoChanged();
            }
            break;
        case mpvprop::Observed::Seekable:
            if (m_pesquisavel != flag) {
                m_pesquisavel = flag;
                emit pesquisavelChanged();
            }
            break;
        case mpvprop::Observed::PausedForCache:
            setEsperaDados(flag);
            break;
        }
        break;
    }
    case MPV_EVENT_SET_PROPERTY_REPLY:
    case MPV_EVENT_COMMAND_REPLY:
        if (e.reply_userdata) responder(e.reply_userdata, {e.error, {}});
        break;
    case MPV_EVENT_GET_PROPERTY_REPLY: {
        Resposta r{e.error, {}};
        const auto* p = static_cast<const mpv_event_property*>(e.data);
        if (e.error >= 0 && p && p->format == MPV_FORMAT_STRING && p->data)
            r.texto = QString::fromUtf8(*static_cast<char**>(p->data));
        responder(e.reply_userdata, r);
        break;
    }
    case MPV_EVENT_FILE_LOADED:
        m_carregado = true;
        m_terminado = false;
        updatePlaybackState();
        if (m_esperaCarga) {
            const quint64 id = *m_esperaCarga;
            m_esperaCarga.reset();
            responder(id, {});
        }
        break;
    case MPV_EVENT_END_FILE: {
        const auto* f = static_cast<const mpv_event_end_file*>(e.data);
        m_terminado = true;
        m_carregado = false;
        m_falhou = f && f->reason == MPV_END_FILE_REASON_ERROR;
        updatePlaybackState();
        int codigo = -1;
        if (m_falhou) {
            codigo = f->error;
            emit erro(QString::fromUtf8(mpv_error_string(f->error)));
        }
        if (m_esperaCarga) {
            const quint64 id = *m_esperaCarga;
            m_esperaCarga.reset();
            responder(id, {codigo < 0 ? codigo : -1, {}});
        }
        break;
    }
    case MPV_EVENT_LOG_MESSAGE: {
        const auto* m = static_cast<const mpv_event_log_message*>(e.data);
        if (m && m->log_level <= MPV_LOG_LEVEL_ERROR) {
            QString texto = QString::fromUtf8(m->text).trimmed();
            const QString prefixo = QString::fromUtf8(m->prefix);
            if (!prefixo.isEmpty()) texto = prefixo + QStringLiteral(": ") + texto;
            emit erro(texto);
        }
        break;
    }
    default:
        break;
    }
}

void Leitor::alternarPausa() { definirPausa(!m_pausa); }

void Leitor::definirPausa(bool p) {
    definir(QLatin1String(mpvprop::kPause), p ? QStringLiteral("yes") : QStringLiteral("no"));
}

void Leitor::alterarVolume(double v) {
    v = std::clamp(v, 0.0, 100.0);
    definirNumero(QLatin1String(mpvprop::kVolume), v);
    if (m_mudo && v > 0) definir(QLatin1String(mpvprop::kMute), QStringLiteral("no"));
}

void Leitor::alternarMudo() {
    definir(QLatin1String(mpvprop::kMute), m_mudo ? QStringLiteral("no") : QStringLiteral("yes"));
}

void Leitor::saltar(double segundos) {
    if (!m_pesquisavel) return;
    comando({QLatin1String(mpvcmd::kSeek), QString::number(segundos), QLatin1String(mpvcmd::kSeekRelative)});
}

void Leitor::irPara(double segundos) {
    if (!m_pesquisavel) return;
    comando({QLatin1String(mpvcmd::kSeek), QString::number(std::max(0.0, segundos)),
             QLatin1String(mpvcmd::kSeekAbsolute)});
}
