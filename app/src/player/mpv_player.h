// Leitor: one libmpv player. Everything is asynchronous: the GUI thread never blocks on mpv
// (a blocking call while the render thread draws can deadlock), so properties are observed and
// cached from events, writes and commands are sent with the async calls and awaited as
// coroutines, and mpv's wakeups are turned into a queued drain of its event queue.
//
// The mpv core is shared with the video item's renderer (the render context must be freed
// before the core goes), so the handle is reference counted; the last owner destroys the core
// on a worker thread, where its shutdown cannot stall a frame.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <coroutine>
#include <cstdint>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

struct mpv_handle;
struct mpv_event;
namespace mpvprop {
enum class Observed : std::uint64_t; // player/mpv_names.h
}

class Leitor : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Criado pelo ecrã do leitor.")
    Q_PROPERTY(bool pausa READ pausa NOTIFY pausaChanged)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(bool mudo READ mudo NOTIFY mudoChanged)
    // Seconds. Changes at most once per whole second of playback (or on a jump), which is all
    // the controls show, so a playing stream does not redraw the page 60 times a second.
    Q_PROPERTY(double posicao READ posicao NOTIFY posicaoChanged)
    Q_PROPERTY(double duracao READ duracao NOTIFY duracaoChanged)
    Q_PROPERTY(bool pesquisavel READ pesquisavel NOTIFY pesquisavelChanged)
    Q_PROPERTY(PlaybackState playbackState READ playbackState NOTIFY playbackStateChanged)
    // Read-only views of playbackState: Playing, Loading and Failed.
    Q_PROPERTY(bool aReproduzir READ aReproduzir NOTIFY playbackStateChanged)
    Q_PROPERTY(bool aCarregar READ aCarregar NOTIFY playbackStateChanged)
    Q_PROPERTY(bool falhou READ falhou NOTIFY playbackStateChanged)

  public:
    // What the player is doing. A new player is Loading: it exists to open one stream, and the
    // page shows that it is on its way from the start.
    enum class PlaybackState {
        Idle,    // the stream ended or was stopped without an error
        Loading, // opening, or waiting for data
        Playing, // loaded, not paused, not waiting for data
        Paused,  // loaded and paused, not waiting for data
        Failed,  // the stream could not be played (it failed to open, or broke off with an error)
    };
    Q_ENUM(PlaybackState)

    // Options every player gets before it starts, after the built-in ones. The product sets
    // none; tests use {"vo","null"},{"ao","null"} so nothing is drawn or heard.
    static QList<std::pair<QString, QString>> opcoesExtra;
    // How many mpv cores exist right now (the item's renderer may keep one a moment longer).
    static int nucleosVivos();

    // The answer to an async write, command or read: mpv's error code (0 = success) and, for a
    // read, the value as text.
    struct Resposta {
        int erro = 0;
        QString texto;
        bool ok() const { return erro >= 0; }
    };

    explicit Leitor(QObject* parent = nullptr);
    // Stops playback at once; the core itself goes when its last owner lets go.
    ~Leitor() override;

    std::shared_ptr<mpv_handle> nucleo() const { return m_mpv; }

    bool pausa() const { return m_pausa; }
    double volume() const { return m_volume; }
    bool mudo() const { return m_mudo; }
    double posicao() const { return m_posicao; }
    double duracao() const { return m_duracao; }
    bool pesquisavel() const { return m_pesquisavel; }
    bool carregado() const { return m_carregado; }
    PlaybackState playbackState() const { return m_playbackState; }
    bool aReproduzir() const { return m_playbackState == PlaybackState::Playing; }
    bool aCarregar() const { return m_playbackState == PlaybackState::Loading; }
    bool falhou() const { return m_playbackState == PlaybackState::Failed; }
    // Exact (not rate-limited) position, for the resume saves.
    double posicaoExata() const { return m_posicaoExata; }

    // Async property writes and reads; the reply comes from mpv's event queue.
    QCoro::Task<Resposta> definir(QString nome, QString valor);
    QCoro::Task<Resposta> definirNumero(QString nome, double valor);
    QCoro::Task<Resposta> ler(QString nome);
    QCoro::Task<Resposta> comando(QStringList args);
    // Opens `url` (playback starts by itself) and completes when it is loaded (true) or failed
    // to load (false). A video item that is attached must have its renderer ready first: the
    // wait for it is capped at `kEsperaVideoMs`, after which the stream opens anyway.
    QCoro::Task<bool> abrir(QString url);
    static constexpr int kEsperaVideoMs = 3000;

    // Controls (fire and forget).
    Q_INVOKABLE void alternarPausa();
    Q_INVOKABLE void definirPausa(bool p);
    Q_INVOKABLE void alterarVolume(double v); // clamped to 0..100
    Q_INVOKABLE void alternarMudo();
    Q_INVOKABLE void saltar(double segundos); // relative
    Q_INVOKABLE void irPara(double segundos); // absolute

    // The video item: attached when it is created, ready once its render context exists.
    void videoLigado();
    void videoPronto();

  signals:
    void pausaChanged();
    void volumeChanged(double volume);
    void mudoChanged();
    void posicaoChanged();
    void duracaoChanged();
    void pesquisavelChanged();
    void playbackStateChanged();
    // An error the player reported (an error log line, or a stream that failed to load).
    void erro(const QString& mensagem);
    void videoProntoChanged();

  private:
    struct Espera;
    class Aguardar;
    friend class Aguardar;

    void drenar();
    void tratar(const mpv_event& e);
    Aguardar esperar(quint64 id);
    void responder(quint64 id, Resposta r);
    void setEsperaDados(bool v);
    void observe(mpvprop::Observed id);
    // Derives the state from what mpv reported (loaded, ended, failed, paused, waiting for
    // data) and announces it when it changed.
    void updatePlaybackState();

    std::shared_ptr<mpv_handle> m_mpv;
    quint64 m_proximoId = 1000;
    QHash<quint64, std::shared_ptr<Espera>> m_esperas;
    std::optional<quint64> m_esperaCarga; // the wait of `abrir`, answered by load events
    std::optional<quint64> m_esperaVideo; // the wait of `abrir` for the video output
    bool m_volumeObservado = false;

    bool m_pausa = false;
    double m_volume = 100;
    bool m_mudo = false;
    double m_posicao = 0;
    double m_posicaoExata = 0;
    double m_duracao = 0;
    bool m_pesquisavel = false;
    bool m_carregado = false;
    bool m_terminado = false;
    bool m_falhou = false; // how the stream ended, when it has
    bool m_esperaDados = false;
    PlaybackState m_playbackState = PlaybackState::Loading;
    bool m_videoLigado = false;
    bool m_videoPronto = false;
};
