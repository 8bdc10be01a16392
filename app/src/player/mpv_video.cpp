#include "player/mpv_video.h"
#include "core/log.h"

#include "player/mpv_names.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QQuickWindow>
#include <mpv/client.h>
#include <mpv/render_gl.h>

namespace {

void* procAddress(void*, const char* name) {
    QOpenGLContext* ctx = QOpenGLContext::currentContext();
    return ctx ? reinterpret_cast<void*>(ctx->getProcAddress(QByteArray(name))) : nullptr;
}

// Lives on the GUI thread and outlives every callback of the render context that points at
// it: the renderer frees the context first and only then schedules this object's deletion.
class Bridge : public QObject {
  public:
    explicit Bridge(MpvVideo* item) : m_item(item) {}
    void requestImage() {
        if (m_item) m_item->update();
    }
    void ready() {
        if (m_item) m_item->_renderReady();
    }
    void first() {
        if (m_item) m_item->_firstImage();
    }

  private:
    QPointer<MpvVideo> m_item;
};

class MpvRenderer : public QQuickFramebufferObject::Renderer {
  public:
    MpvRenderer(MpvVideo* item, std::shared_ptr<mpv_handle> core) : m_core(std::move(core)) {
        m_bridge = new Bridge(item);
        m_bridge->moveToThread(item->thread());
        // The renderer lets it go with deleteLater, from the render thread; a window closed
        // after the last pass of the event loop (the end of the program) would leave it for
        // good. As the application's child it goes with the application at the latest. The
        // parent is set on the bridge's own thread (a parent's children change only there);
        // a bridge deleted first takes the queued call with it.
        QMetaObject::invokeMethod(
            m_bridge, [b = m_bridge] { b->setParent(QCoreApplication::instance()); }, Qt::QueuedConnection);
        if (!m_core) return; // no player attached: draws nothing
        mpv_opengl_init_params gl{procAddress, nullptr};
        int advanced = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
            {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (mpv_render_context_create(&m_ctx, m_core.get(), params) < 0) {
            qCWarning(lcPlayer) << "no render context for the video";
            m_ctx = nullptr;
            return;
        }
        mpv_render_context_set_update_callback(
            m_ctx,
            [](void* p) {
                QMetaObject::invokeMethod(static_cast<Bridge*>(p), &Bridge::requestImage,
                                          Qt::QueuedConnection);
            },
            m_bridge);
        QMetaObject::invokeMethod(m_bridge, &Bridge::ready, Qt::QueuedConnection);
    }

    ~MpvRenderer() override {
        // The context goes before the core can (the core may go right after, with m_nucleo).
        if (m_ctx) mpv_render_context_free(m_ctx);
        m_bridge->deleteLater();
    }

    QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override {
        return new QOpenGLFramebufferObject(size);
    }

    // With the GUI thread waiting: a stream begun since the last first frame gets its own.
    void synchronize(QQuickFramebufferObject* item) override {
        m_hold = static_cast<MpvVideo*>(item)->holdsPicture();
        const int generation = static_cast<MpvVideo*>(item)->streamGeneration();
        if (generation != m_generation) {
            m_generation = generation;
            m_first = false;
        }
    }

    void render() override {
        if (!m_ctx) return;
        QOpenGLFramebufferObject* fbo = framebufferObject();
        mpv_opengl_fbo target{static_cast<int>(fbo->handle()), fbo->width(), fbo->height(), 0};
        int flip = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &target},
            {MPV_RENDER_PARAM_FLIP_Y, &flip},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        const bool newFrame = mpv_render_context_update(m_ctx) & MPV_RENDER_UPDATE_FRAME;
        // Reopening a lost stream: each attempt has no video until it plays, and mpv would draw
        // black over the last picture. Left undrawn, the framebuffer keeps that picture under
        // the notice until the stream is back.
        if (m_hold && !hasVideo()) return;
        mpv_render_context_render(m_ctx, params);
        // A frame that carries video (mpv also asks to draw before there is any).
        if (newFrame && !m_first && hasVideo()) {
            m_first = true;
            QMetaObject::invokeMethod(m_bridge, &Bridge::first, Qt::QueuedConnection);
        }
    }

  private:
    bool hasVideo() const {
        int64_t w = 0;
        return mpv_get_property(m_core.get(), mpvprop::kWidth, MPV_FORMAT_INT64, &w) >= 0 && w > 0;
    }

    std::shared_ptr<mpv_handle> m_core;
    mpv_render_context* m_ctx = nullptr;
    bool m_hold = false;
    Bridge* m_bridge = nullptr;
    bool m_first = false;
    int m_generation = 0;
};

} // namespace

MpvVideo::MpvVideo(QQuickItem* parent) : QQuickFramebufferObject(parent) {}

void MpvVideo::setPlayer(MpvPlayer* l) {
    if (m_player == l) return;
    if (m_player) disconnect(m_player, nullptr, this, nullptr);
    m_player = l;
    if (l) {
        l->videoAttached();
        connect(l, &MpvPlayer::streamStarted, this, &MpvVideo::streamStarted);
    }
    emit playerChanged();
    update();
}

QQuickFramebufferObject::Renderer* MpvVideo::createRenderer() const {
    auto* self = const_cast<MpvVideo*>(this);
    return new MpvRenderer(self, m_player ? m_player->core() : nullptr);
}

void MpvVideo::itemChange(ItemChange change, const ItemChangeData& value) {
    // Out of its window (a stage player thrown away by the next click), the renderer and its
    // render context go at the next frame: a stream opened after that has no video output.
    if (change == ItemSceneChange && m_player) m_player->videoInWindow(value.window != nullptr);
    QQuickFramebufferObject::itemChange(change, value);
}

void MpvVideo::streamStarted() {
    ++m_streamGeneration;
    if (m_withImage) {
        m_withImage = false;
        emit withImageChanged();
    }
    update();
}

void MpvVideo::_renderReady() {
    if (m_player) m_player->videoReady();
}

void MpvVideo::_firstImage() {
    if (m_withImage) return;
    m_withImage = true;
    // Info level (off unless asked for): the start-up benchmark waits for this line.
    qCInfo(lcPlayer) << "first picture";
    emit withImageChanged();
    emit firstImage();
}
