// MpvVideo: draws a Leitor's video in the Qt Quick scene through libmpv's OpenGL render API.
// The render context is created lazily on the render thread (with its GL context current) and
// freed there before the renderer lets go of the core. mpv's "new frame" callback only posts a
// repaint request to the GUI thread.
#pragma once

#include "player/mpv_player.h"

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>

class MpvVideo : public QQuickFramebufferObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MpvPlayer* player READ player WRITE setPlayer NOTIFY playerChanged)
    // True once the first video frame of the stream has been drawn (false again while a zap's
    // next stream has none yet).
    Q_PROPERTY(bool withImage READ withImage NOTIFY withImageChanged)

  public:
    explicit MpvVideo(QQuickItem* parent = nullptr);
    Renderer* createRenderer() const override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

    MpvPlayer* player() const { return m_player; }
    void setPlayer(MpvPlayer* l);
    bool withImage() const { return m_withImage; }
    // Counts the streams the player began; the renderer reports each one's first frame.
    int streamGeneration() const { return m_streamGeneration; }
    // While the player opens its lost stream again, the last picture stays (read by the
    // renderer at its synchronisation).
    bool holdsPicture() const { return m_player && m_player->reconnecting(); }

    // From the renderer, on the GUI thread.
    void _renderReady();
    void _firstImage();

  signals:
    void playerChanged();
    void withImageChanged();
    // The first frame of the stream reached the screen.
    void firstImage();

  private:
    void streamStarted();
    QPointer<MpvPlayer> m_player;
    bool m_withImage = false;
    int m_streamGeneration = 0;
};
