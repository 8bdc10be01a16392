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
    Q_PROPERTY(Leitor* leitor READ leitor WRITE setLeitor NOTIFY leitorChanged)
    // True once the first video frame has been drawn.
    Q_PROPERTY(bool comImagem READ comImagem NOTIFY comImagemChanged)

  public:
    explicit MpvVideo(QQuickItem* parent = nullptr);
    Renderer* createRenderer() const override;

    Leitor* leitor() const { return m_leitor; }
    void setLeitor(Leitor* l);
    bool comImagem() const { return m_comImagem; }

    // From the renderer, on the GUI thread.
    void _renderPronto();
    void _primeiraImagem();

  signals:
    void leitorChanged();
    void comImagemChanged();
    // The first frame of the stream reached the screen.
    void primeiraImagem();

  private:
    QPointer<Leitor> m_leitor;
    bool m_comImagem = false;
};
