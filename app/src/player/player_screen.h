// The player screen's state: one Leitor, the opening sequence (tunnel wait, proxy, decoding,
// volume, subscriptions, open, play event, resume or deinterlacing), the periodic resume save
// for catalogue items, and the close path. The QML page (PlayerScreen.qml) lays out the video
// and its controls; this class decides what the player does and what the panel hears.
#pragma once

#include "player/mpv_player.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <qcoro/qcorotask.h>

class PlayerScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Construction fields, set once by the page before iniciar().
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY camposChanged)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY camposChanged)
    Q_PROPERTY(bool live READ live WRITE setLive NOTIFY camposChanged)
    Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY camposChanged)
    Q_PROPERTY(bool emLinha READ emLinha WRITE setEmLinha NOTIFY camposChanged)
    Q_PROPERTY(Leitor* leitor READ leitor CONSTANT)
    // The opening sequence's steps as they ran ("espera-vpn", "http-proxy", "hwdec", "volume",
    // "subscricoes", "abrir", "play", "retoma", "deinterlace", "vf_check").
    Q_PROPERTY(QStringList passos READ passos NOTIFY passosChanged)

  public:
    static constexpr int kRetomaMs = 15000;
    static constexpr int kMaxErro = 300;
    static inline const QString kProxy = QStringLiteral("http://127.0.0.1:25344");
    // The resume save period; only tests change it.
    static int periodoRetomaMs;

    explicit PlayerScreenState(QObject* parent = nullptr);
    // Close: last resume save, subscriptions cancelled, volume written now, player released.
    ~PlayerScreenState() override;

    QString title() const { return m_title; }
    void setTitle(const QString& v) { m_title = v; emit camposChanged(); }
    QString url() const { return m_url; }
    void setUrl(const QString& v) { m_url = v; emit camposChanged(); }
    bool live() const { return m_live; }
    void setLive(bool v) { m_live = v; emit camposChanged(); }
    QString itemId() const { return m_id; }
    void setItemId(const QString& v) { m_id = v; emit camposChanged(); }
    bool emLinha() const { return m_emLinha; }
    void setEmLinha(bool v) { m_emLinha = v; emit camposChanged(); }
    Leitor* leitor() const { return m_leitor.get(); }
    QStringList passos() const { return m_passos; }
    bool retomaAtiva() const { return m_retoma.isActive(); }

    // Start: a full page stops the live preview first; then the sequence runs in the
    // background (the page is shown at once).
    Q_INVOKABLE void iniciar();
    QCoro::Task<void> _abrir();
    // One resume save from the player's position, when position and duration are both known.
    void _guardarRetoma();

    // "msg" of a player_error event: the first 300 characters, never half a character.
    static QString cortarErro(const QString& msg);

  signals:
    void camposChanged();
    void passosChanged();
    // The sequence finished (the stream was handed to the player and the follow-ups ran).
    void aberto();

  private:
    void passo(const QString& p);
    void atualizarEcra();

    QString m_title, m_url, m_id;
    bool m_live = false;
    bool m_emLinha = false;
    bool m_iniciado = false;
    std::unique_ptr<Leitor> m_leitor;
    QTimer m_retoma;
    QList<QMetaObject::Connection> m_subscricoes;
    QStringList m_passos;
};
