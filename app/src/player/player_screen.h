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
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY fieldsChanged)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY fieldsChanged)
    Q_PROPERTY(bool live READ live WRITE setLive NOTIFY fieldsChanged)
    // A catch-up programme: live, but with an end of its own (see MpvPlayer::setEndless).
    Q_PROPERTY(bool replay READ replay WRITE setReplay NOTIFY fieldsChanged)
    Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY fieldsChanged)
    Q_PROPERTY(bool inlineMode READ inlineMode WRITE setInlineMode NOTIFY fieldsChanged)
    // What the desktop's media controls show (see player/mpris.h): the channel or station, the
    // programme on air (live), and the remote address of the logo or poster.
    Q_PROPERTY(QString channel MEMBER m_channel NOTIFY fieldsChanged)
    Q_PROPERTY(QString programme MEMBER m_programme NOTIFY fieldsChanged)
    Q_PROPERTY(QString art MEMBER m_art NOTIFY fieldsChanged)
    // Set by whoever switches channels for this player: the media keys' next and previous then
    // come as channelStepRequested(+1 / -1). Without it they do nothing.
    Q_PROPERTY(bool channelSwitching MEMBER m_channelSwitching NOTIFY fieldsChanged)
    Q_PROPERTY(MpvPlayer* player READ player CONSTANT)
    // The opening sequence's steps as they ran ("vpn-wait", "http-proxy", "hwdec", "volume",
    // "subscriptions", "open", "play", "resume", "deinterlace", "vf_check").
    Q_PROPERTY(QStringList steps READ steps NOTIFY stepsChanged)

  public:
    static constexpr int kResumeMs = 15000;
    static constexpr int kMaxError = 300;
    static inline const QString kProxy = QStringLiteral("http://127.0.0.1:25344");
    // The resume save period; only tests change it.
    static int resumePeriodMs;

    explicit PlayerScreenState(QObject* parent = nullptr);
    // Close: last resume save, subscriptions cancelled, volume written now, player released.
    ~PlayerScreenState() override;

    QString title() const { return m_title; }
    void setTitle(const QString& v) {
        m_title = v;
        emit fieldsChanged();
    }
    QString url() const { return m_url; }
    void setUrl(const QString& v) {
        m_url = v;
        emit fieldsChanged();
    }
    bool live() const { return m_live; }
    void setLive(bool v) {
        m_live = v;
        emit fieldsChanged();
    }
    bool replay() const { return m_replay; }
    void setReplay(bool v) {
        m_replay = v;
        emit fieldsChanged();
    }
    QString itemId() const { return m_id; }
    void setItemId(const QString& v) {
        m_id = v;
        emit fieldsChanged();
    }
    QString channel() const { return m_channel; }
    QString programme() const { return m_programme; }
    QString art() const { return m_art; }
    bool channelSwitching() const { return m_channelSwitching; }
    bool inlineMode() const { return m_inlineMode; }
    void setInlineMode(bool v) {
        m_inlineMode = v;
        emit fieldsChanged();
    }
    MpvPlayer* player() const { return m_player.get(); }
    QStringList steps() const { return m_steps; }
    bool resumeActive() const { return m_resume.isActive(); }

    // Start: a full page stops the live preview first; then the sequence runs in the
    // background (the page is shown at once).
    Q_INVOKABLE void launch();
    QCoro::Task<void> openStream();
    // One resume save from the player's position, when position and duration are both known.
    void _guardarRetoma();

    // "msg" of a player_error event: the first 300 characters, never half a character.
    static QString cutError(const QString& msg);

  signals:
    void fieldsChanged();
    void stepsChanged();
    // The sequence finished (the stream was handed to the player and the follow-ups ran).
    void open();
    // Channel up (+1) or down (-1), asked from outside the page (the desktop's media keys).
    void channelStepRequested(int step);

  private:
    void step(const QString& p);
    void refreshScreen();

    QString m_title, m_url, m_id;
    QString m_channel, m_programme, m_art;
    bool m_channelSwitching = false;
    bool m_live = false;
    bool m_replay = false;
    bool m_inlineMode = false;
    bool m_started = false;
    bool m_closed = false;
    std::unique_ptr<MpvPlayer> m_player;
    QTimer m_resume;
    QList<QMetaObject::Connection> m_subscriptions;
    QStringList m_steps;
};
