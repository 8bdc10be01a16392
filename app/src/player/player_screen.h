// The player screen's state: one Leitor, the opening sequence (tunnel wait, proxy, decoding,
// volume, subscriptions, open, play event, resume or deinterlacing), the periodic resume save
// for catalogue items, and the close path. The QML page (PlayerScreen.qml) lays out the video
// and its controls; this class decides what the player does and what the panel hears.
//
// A live channel opened from a list can change channel where the picture is (zapping): up and
// down that list, back to the previous channel, or by number. A zap replaces the stream on the
// same player (same core: the volume and the tracks' choices stay), so the page, its full
// screen and its controls stay as they are.
#pragma once

#include "player/mpv_player.h"

#include "model/xt_decode.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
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
    Q_PROPERTY(QString channelName MEMBER m_channelName NOTIFY fieldsChanged)
    Q_PROPERTY(QString programme MEMBER m_programme NOTIFY fieldsChanged)
    Q_PROPERTY(QString art MEMBER m_art NOTIFY fieldsChanged)
    Q_PROPERTY(MpvPlayer* player READ player CONSTANT)
    // The opening sequence's steps as they ran ("vpn-wait", "http-proxy", "hwdec", "volume",
    // "subscriptions", "open", "play", "resume", "deinterlace", "vf_check").
    Q_PROPERTY(QStringList steps READ steps NOTIFY stepsChanged)

    // ---- zapping ----
    // The list the channel was opened from: rows with the roles "channelId", "channel" (the
    // item as a map) and "number" (the number the keypad finds it by). Null: no zapping.
    // (An item model; QObject* for QML, whose type information in Qt 6.4 has no QAbstractItemModel.)
    Q_PROPERTY(QObject* channels READ channelsObject WRITE setChannelsObject NOTIFY channelsChanged)
    // The list's heading over the picture ("Desporto", "Favoritos").
    Q_PROPERTY(QString channelsName READ channelsName WRITE setChannelsName NOTIFY channelsChanged)
    // The channel playing (given at construction, then the one zapped to).
    Q_PROPERTY(QString channelId READ channelId WRITE setChannelId NOTIFY channelChanged)
    Q_PROPERTY(QVariantMap channel READ channelQml NOTIFY channelChanged)
    Q_PROPERTY(int channelLine READ channelLine NOTIFY channelChanged)
    Q_PROPERTY(QString channelNumber READ channelNumber NOTIFY channelChanged)
    Q_PROPERTY(bool canZap READ canZap NOTIFY channelsChanged)
    // The digits typed so far ("" when none); `typedMatches` is false once no channel can match.
    Q_PROPERTY(QString typed READ typed NOTIFY typedChanged)
    Q_PROPERTY(bool typedMatches READ typedMatches NOTIFY typedChanged)
    // How long the info bar stays over the picture (ms).
    Q_PROPERTY(int infoBarMs READ infoBarMs CONSTANT)

  public:
    static constexpr int kResumeMs = 15000;
    static constexpr int kMaxError = 300;
    static inline const QString kProxy = QStringLiteral("http://127.0.0.1:25344");
    // The resume save period; only tests change it.
    static int resumePeriodMs;
    // How long the keypad waits for the next digit, and how long the info bar stays (ms); tests
    // shorten them.
    static constexpr int kDigitWaitMs = 2000;
    static constexpr int kInfoBarMs = 5000;
    static int digitWaitMs;
    static int infoBarPeriodMs;
    static constexpr int kMaxDigits = 5;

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
        emit channelsChanged(); // canZap
    }
    bool replay() const { return m_replay; }
    void setReplay(bool v) {
        m_replay = v;
        emit fieldsChanged();
        emit channelsChanged(); // canZap
    }
    QString itemId() const { return m_id; }
    void setItemId(const QString& v) {
        m_id = v;
        emit fieldsChanged();
    }
    QString channelName() const { return m_channelName; }
    QString programme() const { return m_programme; }
    QString art() const { return m_art; }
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

    QAbstractItemModel* channels() const { return m_channels; }
    void setChannels(QAbstractItemModel* m);
    QObject* channelsObject() const { return m_channels; }
    void setChannelsObject(QObject* m) { setChannels(qobject_cast<QAbstractItemModel*>(m)); }
    QString channelsName() const { return m_channelsName; }
    void setChannelsName(const QString& v);
    QString channelId() const { return m_channelId; }
    void setChannelId(const QString& id);
    QVariantMap channelQml() const;
    int channelLine() const;
    QString channelNumber() const;
    bool canZap() const { return m_channels && m_live && !m_replay && m_channels->rowCount() > 0; }
    QString typed() const { return m_typed; }
    bool typedMatches() const { return m_typedMatches; }
    int infoBarMs() const { return infoBarPeriodMs; }

    // Channel up (+1) or down (-1) the list, wrapping round at its ends.
    Q_INVOKABLE void zapBy(int step);
    // Back to the channel watched before the last zap; false when there is none.
    Q_INVOKABLE bool zapPrevious();
    // The channel of row `line`.
    Q_INVOKABLE void zapToLine(int line);
    // One digit of a channel number. A 0 with nothing typed is the previous channel. Each digit
    // restarts the wait; once only one channel can match it is tuned at once, and when the wait
    // ends the channel whose number is the one typed (if any).
    Q_INVOKABLE void typeDigit(int digit);
    // Backspace while typing: the last digit goes; false when nothing was typed.
    Q_INVOKABLE bool eraseDigit();
    // Enter while typing: the number typed now, without waiting.
    Q_INVOKABLE bool confirmTyped();
    // Esc while typing: nothing is tuned.
    Q_INVOKABLE bool cancelTyped();

  signals:
    void fieldsChanged();
    void stepsChanged();
    // The sequence finished (the stream was handed to the player and the follow-ups ran).
    void open();
    void channelsChanged();
    void channelChanged();
    void typedChanged();
    // A zap changed the channel (already saved as the last channel), or asked for the one
    // playing: the info bar shows. `channel` is the item as a map.
    void zapped(const QVariantMap& channel);

  private:
    void step(const QString& p);
    void refreshScreen();
    // Zapping helpers.
    int role(const char* name) const;
    std::optional<XtItem> itemAt(int line) const;
    int lineOfId(const QString& id) const;
    void zapTo(const XtItem& channel);
    QCoro::Task<void> zapOpen();
    // The rows whose number begins with `digits`, and the one whose number is exactly it (-1).
    struct Matches {
        int count = 0;
        int first = -1;
        int exact = -1;
    };
    Matches matches(const QString& digits) const;
    void setTyped(const QString& t, bool matches);
    void typingEnded();

    QString m_title, m_url, m_id;
    QString m_channelName, m_programme, m_art;
    bool m_live = false;
    bool m_replay = false;
    bool m_inlineMode = false;
    bool m_started = false;
    bool m_closed = false;
    std::unique_ptr<MpvPlayer> m_player;
    QTimer m_resume;
    QList<QMetaObject::Connection> m_subscriptions;
    QStringList m_steps;

    QPointer<QAbstractItemModel> m_channels;
    QString m_channelsName;
    QString m_channelId;
    QString m_previousId;
    std::optional<XtItem> m_channel; // the one zapped to (before that, read from the list)
    bool m_streamAsked = false;      // the sequence reached its open step
    bool m_viaVpn = false;
    quint64 m_zapGeneration = 0;
    QString m_typed;
    bool m_typedMatches = true;
    QTimer m_digitWait;
};
